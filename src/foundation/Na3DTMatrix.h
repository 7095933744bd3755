#pragma once

#include "foundation/Na3DHVector.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaMatrix.h"

// The affine 4x4 transform of the system. It maps column vectors: a point p goes to
// M * (p.x, p.y, p.z, 1); the translation is in the last column (m03, m13, m23) and every
// builder leaves the last row (0, 0, 0, 1). A * B applies B first.
//
// A new matrix is all zero, not the identity: fill it with a builder before use. The 16
// elements live in the object itself (no heap allocation), so transforms are cheap to create
// and copy; the base's storage is borrowed from that array and therefore cannot be resized.
class Na3DTMatrix : public NaMatrix<double> {
public:
    Na3DTMatrix() : NaMatrix<double>(4, 4, m_values, BorrowStorage{}) {}
    Na3DTMatrix(const Na3DTMatrix& other) : NaMatrix<double>(4, 4, m_values, BorrowStorage{}) {
        for (int i = 0; i < 16; ++i) m_values[i] = other.m_values[i];
    }
    // Sixteen elements given row by row.
    Na3DTMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                double m32, double m33);
    ~Na3DTMatrix() override = default;

    Na3DTMatrix& operator=(const Na3DTMatrix& other) {
        for (int i = 0; i < 16; ++i) m_values[i] = other.m_values[i];
        return *this;
    }
    // Assignment from a general matrix: only a 4x4 source fits (otherwise NaException<int>).
    using NaMatrix<double>::operator=;

    // Element (r, c) without bounds checks; the 16 values are row by row.
    double get(int r, int c) const { return m_values[r * 4 + c]; }
    void set(int r, int c, double v) { m_values[r * 4 + c] = v; }
    const double* values() const { return m_values; }

    // out = M * (in.x, in.y, in.z, 1) with the first three rows; out.w = 1, in.w is ignored.
    // in and out may be the same vector.
    void transformPoint(Na3DHVector& out, const Na3DHVector& in) const {
        const double* m = m_values;
        const double x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3];
        const double y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7];
        const double z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11];
        out.x = x;
        out.y = y;
        out.z = z;
        out.w = 1.0;
    }
    // Same for a Na3DPoint, in place allowed.
    void transformPoint(Na3DPoint& out, const Na3DPoint& in) const {
        const double* m = m_values;
        const double x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3];
        const double y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7];
        const double z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11];
        out.x = x;
        out.y = y;
        out.z = z;
    }
    // Upper-left 3x3 block times (in.x, in.y, in.z), no translation; out.w = 1.
    void transformVector(Na3DHVector& out, const Na3DHVector& in) const {
        transform3(out, in.x, in.y, in.z, 0.0);
    }
    void transformVectorXY(Na3DHVector& out, const Na3DHVector& in) const {
        transform3(out, in.x, in.y, 0.0, 0.0);
    }
    void transformVectorYZ(Na3DHVector& out, const Na3DHVector& in) const {
        transform3(out, 0.0, in.y, in.z, 0.0);
    }
    void transformVectorXZ(Na3DHVector& out, const Na3DHVector& in) const {
        transform3(out, in.x, 0.0, in.z, 0.0);
    }
    // M * (0, y, z, 1) with translation; out.w = 1.
    void transformPointYZ(Na3DHVector& out, const Na3DHVector& in) const {
        transform3(out, 0.0, in.y, in.z, 1.0);
    }

    // Column 0, 1 or 2 (image of a unit axis, no translation) times factor; w = 1.
    void getXAxis(Na3DHVector& out, double factor) const { getColumn(out, 0, factor); }
    void getYAxis(Na3DHVector& out, double factor) const { getColumn(out, 1, factor); }
    void getZAxis(Na3DHVector& out, double factor) const { getColumn(out, 2, factor); }
    // Translation column; w = 1.
    void getOrigin(Na3DHVector& out) const { getColumn(out, 3, 1.0); }
    // Origin + t * column; w = 1.
    void getPointOnXAxis(Na3DHVector& out, double t) const { getPointOnAxis(out, 0, t); }
    void getPointOnYAxis(Na3DHVector& out, double t) const { getPointOnAxis(out, 1, t); }
    void getPointOnZAxis(Na3DHVector& out, double t) const { getPointOnAxis(out, 2, t); }

    // Gauss-Jordan with partial pivoting. Writes the inverse and returns true; returns false
    // and leaves out untouched when a pivot's magnitude is below 1e-11.
    bool getInverse(Na3DTMatrix& out) const;

private:
    void transform3(Na3DHVector& out, double x, double y, double z, double w) const {
        const double* m = m_values;
        const double rx = m[0] * x + m[1] * y + m[2] * z + m[3] * w;
        const double ry = m[4] * x + m[5] * y + m[6] * z + m[7] * w;
        const double rz = m[8] * x + m[9] * y + m[10] * z + m[11] * w;
        out.x = rx;
        out.y = ry;
        out.z = rz;
        out.w = 1.0;
    }
    void getColumn(Na3DHVector& out, int c, double factor) const {
        out.x = m_values[c] * factor;
        out.y = m_values[4 + c] * factor;
        out.z = m_values[8 + c] * factor;
        out.w = 1.0;
    }
    void getPointOnAxis(Na3DHVector& out, int c, double t) const {
        out.x = m_values[3] + m_values[c] * t;
        out.y = m_values[7] + m_values[4 + c] * t;
        out.z = m_values[11] + m_values[8 + c] * t;
        out.w = 1.0;
    }

    double m_values[16] = {};
};

// A * B (B applied first).
Na3DTMatrix operator*(const Na3DTMatrix& a, const Na3DTMatrix& b);
// Full 4x4 product with w included and no division.
Na3DHVector operator*(const Na3DTMatrix& m, const Na3DHVector& v);

// Builders. Each overwrites all 16 elements when it succeeds. Angles are radians.
void setIdentityMatrix(Na3DTMatrix& m);
void setTranslateMatrix(Na3DTMatrix& m, double x, double y, double z);
void setScaleMatrix(Na3DTMatrix& m, double sx, double sy, double sz);
// Code 1 mirrors x, 2 mirrors y, 3 mirrors z; any other code returns false, m unchanged.
bool setMirrorMatrix(Na3DTMatrix& m, int code);
// x' = x + a*y, y' = y + b*z, z' = c*x + z.
void setShearMatrix(Na3DTMatrix& m, double a, double b, double c);
// Inverse of setShearMatrix; defined only where 1 + a*b*c is not 0 (no check).
void setInverseShearMatrix(Na3DTMatrix& m, double a, double b, double c);
// Rz(az) * Ry(ay) * Rx(ax): about X first, then Y, then Z.
void setRotateXYZMatrix(Na3DTMatrix& m, double ax, double ay, double az);
// Rx(ax) * Ry(ay) * Rz(az): about Z first, then Y, then X.
void setRotateZYXMatrix(Na3DTMatrix& m, double ax, double ay, double az);
// Rx(-ax) * Ry(-ay) * Rz(-az): the inverse of setRotateXYZMatrix with the same angles.
void setInverseRotateXYZMatrix(Na3DTMatrix& m, double ax, double ay, double az);
// Right-handed rotation by angle about the axis through the origin; false and m unchanged when
// the axis is shorter than NaEpsilon.
bool setRotateAxisMatrix(Na3DTMatrix& m, double angle, const Na3DPoint& axis);
// Rotation about a x b turning direction a onto b; false and the identity when either is
// shorter than 1e-9 or they are parallel or opposite.
bool setRotateVectorToVectorMatrix(Na3DTMatrix& m, const Na3DPoint& a, const Na3DPoint& b);
