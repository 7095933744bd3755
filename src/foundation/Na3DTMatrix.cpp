/*
 * Builds, multiplies and inverts 4x4 transforms held row by row. The rotation builders compose
 * elementary turns from a sine and cosine, and the product operator applies its right factor
 * first, so each chain of factors reads from right to left. The simpler builders write their
 * sixteen elements through one shared helper. Builders that can fail report it by returning false,
 * and their result has to be checked because some leave the target unchanged while another sets
 * the identity.
 */
#include "foundation/Na3DTMatrix.h"

#include <cmath>
#include <utility>

// The base is constructed before m_values, so it is handed only the address of the array; the
// elements get their values afterwards.
Na3DTMatrix::Na3DTMatrix(double m00, double m01, double m02, double m03, double m10, double m11,
                         double m12, double m13, double m20, double m21, double m22, double m23,
                         double m30, double m31, double m32, double m33)
    : NaMatrix<double>(4, 4, m_values, BorrowStorage{}), m_values{m00, m01, m02, m03, m10, m11,
                                                                  m12, m13, m20, m21, m22, m23,
                                                                  m30, m31, m32, m33} {}

// The product is collected in a separate matrix, so a statement such as m = m * b reads only old
// elements of m.
Na3DTMatrix operator*(const Na3DTMatrix& a, const Na3DTMatrix& b) {
    const double* x = a.values();
    const double* y = b.values();
    Na3DTMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.set(i, j,
                  x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j] +
                      x[i * 4 + 3] * y[12 + j]);
        }
    }
    return r;
}

Na3DHVector operator*(const Na3DTMatrix& m, const Na3DHVector& v) {
    const double* e = m.values();
    return Na3DHVector(e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3] * v.w,
                       e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7] * v.w,
                       e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11] * v.w,
                       e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15] * v.w);
}

// Works on a local 4x8 array and writes out only after the last pivot succeeded, so out may be
// this same matrix.
bool Na3DTMatrix::getInverse(Na3DTMatrix& out) const {
    // Rows of [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m_values[r * 4 + c];
            a[r][4 + c] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Partial pivoting: a later row wins only with a strictly larger magnitude.
        int pivotRow = k;
        for (int r = k + 1; r < 4; ++r) {
            if (std::fabs(a[r][k]) > std::fabs(a[pivotRow][k])) pivotRow = r;
        }
        if (pivotRow != k) {
            for (int c = 0; c < 8; ++c) std::swap(a[k][c], a[pivotRow][c]);
        }
        // The limit is absolute, not relative to the size of the elements: a scale matrix with sx
        // = 1e-12 is refused although its rows are independent.
        if (std::fabs(a[k][k]) < 1e-11) return false;
        const double f = 1.0 / a[k][k];
        for (int r = 0; r < 4; ++r) {
            if (r == k) continue;
            // g must be taken before the inner loop, which turns a[r][k] into 0. It includes f
            // because the pivot row is not scaled yet. Rows above and below are both cleared, so
            // no back substitution is needed.
            const double g = a[r][k] * f;
            for (int c = 0; c < 8; ++c) a[r][c] -= g * a[k][c];
        }
        for (int c = 0; c < 8; ++c) a[k][c] *= f;
    }
    // The left half is now the identity and the right half holds the inverse.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.set(r, c, a[r][4 + c]);
    }
    return true;
}

namespace {

// Index i runs row by row: v[7] goes to row 1, column 3, the y translation.
void fill(Na3DTMatrix& m, const double (&v)[16]) {
    for (int i = 0; i < 16; ++i) m.set(i / 4, i % 4, v[i]);
}

// Elementary rotations from a sine and cosine, so that callers can pass values they derived
// from a direction without going through an angle.
Na3DTMatrix rotX(double s, double c) {
    return Na3DTMatrix(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}
Na3DTMatrix rotY(double s, double c) {
    return Na3DTMatrix(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}
Na3DTMatrix rotZ(double s, double c) {
    return Na3DTMatrix(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

}  // namespace

void setIdentityMatrix(Na3DTMatrix& m) {
    fill(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

void setTranslateMatrix(Na3DTMatrix& m, double x, double y, double z) {
    fill(m, {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1});
}

void setScaleMatrix(Na3DTMatrix& m, double sx, double sy, double sz) {
    fill(m, {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1});
}

// A mirror is a scale by -1 on one axis, so its determinant is -1 and it reverses the orientation
// of whatever it maps.
bool setMirrorMatrix(Na3DTMatrix& m, int code) {
    switch (code) {
        case 1:
            setScaleMatrix(m, -1, 1, 1);
            return true;
        case 2:
            setScaleMatrix(m, 1, -1, 1);
            return true;
        case 3:
            setScaleMatrix(m, 1, 1, -1);
            return true;
        default:
            return false;
    }
}

void setShearMatrix(Na3DTMatrix& m, double a, double b, double c) {
    fill(m, {1, a, 0, 0, 0, 1, b, 0, c, 0, 1, 0, 0, 0, 0, 1});
}

void setInverseShearMatrix(Na3DTMatrix& m, double a, double b, double c) {
    // 1 + a*b*c is the determinant of the shear. With a = b = c = 1 it is 2 and d = 0.5; the shear
    // sends (1, 0, 0) to (1, 0, 1), and the matrix below brings that back to (1, 0, 0).
    const double d = 1.0 / (1.0 + a * b * c);
    fill(m,
         {d, -d * a, d * a * b, 0, d * b * c, d, -d * b, 0, -d * c, d * c * a, d, 0, 0, 0, 0, 1});
}

void setRotateXYZMatrix(Na3DTMatrix& m, double ax, double ay, double az) {
    m = rotZ(std::sin(az), std::cos(az)) * rotY(std::sin(ay), std::cos(ay)) *
        rotX(std::sin(ax), std::cos(ax));
}

void setRotateZYXMatrix(Na3DTMatrix& m, double ax, double ay, double az) {
    m = rotX(std::sin(ax), std::cos(ax)) * rotY(std::sin(ay), std::cos(ay)) *
        rotZ(std::sin(az), std::cos(az));
}

void setInverseRotateXYZMatrix(Na3DTMatrix& m, double ax, double ay, double az) {
    // Inverting a product reverses its factors as well as negating each angle, hence X is now
    // leftmost.
    m = rotX(std::sin(-ax), std::cos(-ax)) * rotY(std::sin(-ay), std::cos(-ay)) *
        rotZ(std::sin(-az), std::cos(-az));
}

bool setRotateAxisMatrix(Na3DTMatrix& m, double angle, const Na3DPoint& axis) {
    const double len = axis.length();
    if (len < NaEpsilon) return false;
    const Na3DPoint u = axis * (1.0 / len);
    // Length of the axis' projection onto the YZ plane. Since u has length 1, u.x and d also serve
    // as the sine and cosine of B.
    const double d = std::sqrt(u.y * u.y + u.z * u.z);
    // Rx(A) turns u into the XZ plane, Ry(-B) then onto +Z; Rz rotates; the rest undoes it.
    double sinA = 0.0, cosA = 1.0;
    // An axis along X has no direction in the YZ plane, so dividing by d would fail. A then stays
    // 0, and the Y turn alone carries (1, 0, 0) to (0, 0, 1).
    if (d >= NaEpsilon) {
        sinA = u.y / d;
        cosA = u.z / d;
    }
    const double sinB = u.x;
    const double cosB = d;
    m = rotX(-sinA, cosA) * rotY(sinB, cosB) * rotZ(std::sin(angle), std::cos(angle)) *
        rotY(-sinB, cosB) * rotX(sinA, cosA);
    return true;
}

bool setRotateVectorToVectorMatrix(Na3DTMatrix& m, const Na3DPoint& a, const Na3DPoint& b) {
    const double la = a.length();
    const double lb = b.length();
    if (la < NaNormalizeLimit || lb < NaNormalizeLimit) {
        setIdentityMatrix(m);
        return false;
    }
    const Na3DPoint u = a * (1.0 / la);
    const Na3DPoint v = b * (1.0 / lb);
    Na3DPoint n = crossProduct(u, v);
    const double n2 = n.squaredLength();
    // n2 is the squared sine of the angle between the directions, so the limit means a sine below
    // 1e-9. Opposite directions end here too, because they leave the rotation axis undefined.
    if (n2 < 1e-18) {
        setIdentityMatrix(m);
        return false;
    }
    n *= 1.0 / std::sqrt(n2);
    // F takes u, n x u, n to the unit axes; G takes the axes to v, n x v, n.
    const Na3DPoint nu = crossProduct(n, u);
    // n is a unit vector perpendicular to both u and v, so nu and nv have length 1 without another
    // normalisation.
    const Na3DPoint nv = crossProduct(n, v);
    const Na3DTMatrix f(u.x, u.y, u.z, 0, nu.x, nu.y, nu.z, 0, n.x, n.y, n.z, 0, 0, 0, 0, 1);
    const Na3DTMatrix g(v.x, nv.x, n.x, 0, v.y, nv.y, n.y, 0, v.z, nv.z, n.z, 0, 0, 0, 0, 1);
    // For a = (1, 0, 0) and b = (0, 1, 0), n is (0, 0, 1), f is the identity and g is a quarter
    // turn about Z, which sends a to b.
    m = g * f;
    return true;
}
