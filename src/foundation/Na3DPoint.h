#pragma once

#include <cmath>

#include "foundation/Na3DFigure.h"
#include "foundation/NaConstants.h"

struct Na3DHVector;
class Na2DPoint;

// The 3D point and vector of the whole system (position, direction or displacement).
// A value type: a table pointer and three doubles, copied freely in inner loops; nothing here
// allocates or throws. Degenerate vectors are reported by a false result or the zero vector.
class Na3DPoint : public Na3DFigure {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Na3DPoint() = default;
    Na3DPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    Na3DPoint(const Na3DPoint& p) : Na3DFigure(), x(p.x), y(p.y), z(p.z) {}
    // Takes x, y and z and ignores w (no perspective division).
    explicit Na3DPoint(const Na3DHVector& v);
    // (x, y, 0).
    explicit Na3DPoint(const Na2DPoint& p);
    ~Na3DPoint() override = default;

    // Replaces the point by M * (x, y, z, 1) using the first three rows; returns true.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = minX = x;
        maxY = minY = y;
        maxZ = minZ = z;
    }

    // Sets x, y, z from an array of three doubles.
    virtual void set(const double* v) {
        x = v[0];
        y = v[1];
        z = v[2];
    }
    void set(double px, double py, double pz) {
        x = px;
        y = py;
        z = pz;
    }
    virtual Na3DPoint& operator=(const Na3DPoint& p) {
        x = p.x;
        y = p.y;
        z = p.z;
        return *this;
    }
    virtual Na3DPoint& operator+=(const Na3DPoint& p) {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    virtual Na3DPoint& operator-=(const Na3DPoint& p) {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    virtual Na3DPoint& operator*=(double f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double squaredLength() const { return x * x + y * y + z * z; }

    // Unit vector in the same direction; (0, 0, 0) when the length is below 1e-9. The limit is
    // absolute: a bare vector carries no length to judge it against, and callers everywhere take
    // the zero vector for the rounding left of a degenerate vector at ordinary sizes. A vector
    // made from geometry (a side, a cross product of sides) is judged against the lengths it was
    // made from with naDirection or naTriangleUnitNormal (NaDirection.h) instead, so that a
    // small part's directions are found as the same part's at unit size.
    Na3DPoint normalized() const {
        const double len = length();
        if (len < NaNormalizeLimit) return Na3DPoint();
        const double f = 1.0 / len;
        return Na3DPoint(x * f, y * f, z * f);
    }
    // Scales to unit length in place; unchanged when the length is below 1e-9.
    void normalize() {
        const double len = length();
        if (len < NaNormalizeLimit) return;
        const double f = 1.0 / len;
        x *= f;
        y *= f;
        z *= f;
    }
    // Scales to length len (negative reverses); false and unchanged when shorter than 1e-9.
    bool setLength(double len) {
        const double cur = length();
        if (cur < NaNormalizeLimit) return false;
        const double f = len / cur;
        x *= f;
        y *= f;
        z *= f;
        return true;
    }
    // Scales so that the squared length becomes sq; false and unchanged when the squared
    // length is below 1e-9.
    bool setSquaredLength(double sq) {
        const double cur = squaredLength();
        if (cur < NaNormalizeLimit) return false;
        const double f = std::sqrt(sq / cur);
        x *= f;
        y *= f;
        z *= f;
        return true;
    }
    // Copies coordinate axis (0 x, 1 y, 2 z); false and out untouched for any other axis.
    bool getCoord(double& out, int axis) const {
        switch (axis) {
            case 0:
                out = x;
                return true;
            case 1:
                out = y;
                return true;
            case 2:
                out = z;
                return true;
            default:
                return false;
        }
    }
};

inline Na3DPoint operator+(const Na3DPoint& a, const Na3DPoint& b) {
    return Na3DPoint(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Na3DPoint operator-(const Na3DPoint& a, const Na3DPoint& b) {
    return Na3DPoint(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Na3DPoint operator-(const Na3DPoint& a) {
    return Na3DPoint(-a.x, -a.y, -a.z);
}
inline Na3DPoint operator*(const Na3DPoint& a, double f) {
    return Na3DPoint(a.x * f, a.y * f, a.z * f);
}
inline Na3DPoint operator*(double f, const Na3DPoint& a) {
    return Na3DPoint(a.x * f, a.y * f, a.z * f);
}
inline double dotProduct(const Na3DPoint& a, const Na3DPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Na3DPoint crossProduct(const Na3DPoint& a, const Na3DPoint& b) {
    return Na3DPoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Points are equal when every coordinate differs by strictly less than 1e-7. A vector is tested
// for zero by comparing it with Na3DPoint().
inline bool operator==(const Na3DPoint& a, const Na3DPoint& b) {
    return std::fabs(a.x - b.x) < NaPointEqualLimit && std::fabs(a.y - b.y) < NaPointEqualLimit &&
           std::fabs(a.z - b.z) < NaPointEqualLimit;
}
inline bool operator!=(const Na3DPoint& a, const Na3DPoint& b) {
    return !(a == b);
}

// Writes the largest and the smallest of a, b and c.
inline void maxMin3(double& max, double& min, double a, double b, double c) {
    if (b < a) {
        if (c < a) {
            max = a;
            min = b < c ? b : c;
        } else {
            max = c;
            min = b;
        }
    } else {
        if (c < b) {
            max = b;
            min = a < c ? a : c;
        } else {
            max = c;
            min = a;
        }
    }
}
