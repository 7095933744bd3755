#include "foundation/NaRotationAngles.h"

#include <cmath>

#include "foundation/Na3DTMatrix.h"

namespace {

// Arc cosine that tolerates arguments pushed past +-1 by rounding.
double clampedAcos(double c) {
    if (c > 1.0) return 0.0;
    if (c < -1.0) return NaPi;
    return std::acos(c);
}

// Zero counts as positive.
double sign(double v) {
    return v < 0.0 ? -1.0 : 1.0;
}

}  // namespace

bool getRotateAnglesZToDirection(double& ax, double& ay, const Na3DPoint& d) {
    const double len = d.length();
    if (len < NaEpsilon) return false;
    const Na3DPoint u = d * (1.0 / len);
    const double h = std::sqrt(u.x * u.x + u.z * u.z);
    ay = h < NaEpsilon ? 0.0 : sign(u.x) * clampedAcos(u.z / h);
    ax = -sign(u.y) * clampedAcos(h);
    return true;
}

bool getRotateAnglesZToDirectionByYZ(double& ay, double& az, const Na3DPoint& d) {
    const double h = std::sqrt(d.x * d.x + d.y * d.y);
    // Along Z when its part across Z is below NaEpsilon of its length, whatever that length.
    if (h < NaEpsilon * d.length() || h == 0) {
        az = 0.0;
        ay = d.z >= 0.0 ? 0.0 : NaPi;
        return true;
    }
    ay = clampedAcos(d.z / d.length());
    const double c = d.x / h;
    if (c >= 1.0) {
        az = 0.0;
    } else if (c <= -1.0) {
        az = NaPi;
    } else {
        az = sign(d.y) * std::acos(c);
    }
    return true;
}

bool getRotateAnglesZToDirectionByXZ(double& ax, double& az, const Na3DPoint& d) {
    const double h = std::sqrt(d.x * d.x + d.y * d.y);
    // Along Z when its part across Z is below NaEpsilon of its length, whatever that length.
    if (h < NaEpsilon * d.length() || h == 0) {
        ax = az = d.z > 0.0 ? 0.0 : NaPi;
        return true;
    }
    az = clampedAcos(-d.y / h);
    if (d.x < 0.0) az = NaTwoPi - az;
    ax = clampedAcos(d.z / d.length());
    return true;
}

bool getRotateAnglesXToDirection(double& ay, double& az, const Na3DPoint& d) {
    const double len = d.length();
    if (len < NaEpsilon) return false;
    const Na3DPoint u = d * (1.0 / len);
    const double h = std::sqrt(u.x * u.x + u.y * u.y);
    az = h < NaEpsilon ? 0.0 : sign(u.y) * clampedAcos(u.x / h);
    ay = -sign(u.z) * clampedAcos(h);
    return true;
}

bool getRotateAnglesFromAxes(double& ax, double& ay, double& az, const Na3DPoint& xDir,
                             const Na3DPoint& zDir) {
    const double lx = xDir.length();
    const double lz = zDir.length();
    if (lx < 1e-6 || lz < 1e-6) {
        ax = ay = az = 0.0;
        return false;
    }
    const Na3DPoint x = xDir * (1.0 / lx);
    const Na3DPoint z0 = zDir * (1.0 / lz);
    Na3DPoint y = crossProduct(z0, x);
    if (y == Na3DPoint()) return false;
    y.normalize();
    const Na3DPoint z = crossProduct(x, y);

    // Y and Z rotations that carry +X onto x.
    double rx, ry, rz;
    const double h = std::sqrt(x.x * x.x + x.y * x.y);
    if (h < NaEpsilon) {
        ry = -sign(x.z) * NaHalfPi;
        rz = 0.0;
    } else {
        rz = sign(x.y) * clampedAcos(x.x / h);
        ry = -sign(x.z) * clampedAcos(h);
    }
    // Undo them on z; what is left is the rotation about X.
    Na3DTMatrix undo;
    setInverseRotateXYZMatrix(undo, 0.0, ry, rz);
    Na3DHVector zv, zr;
    zv.set(z);
    undo.transformVector(zr, zv);
    const double zl = std::sqrt(zr.x * zr.x + zr.y * zr.y + zr.z * zr.z);
    const double t = zl > 0.0 ? clampedAcos(zr.z / zl) : 0.0;
    rx = -sign(zr.y) * t;

    // (pi, pi, pi) is the identity: report it as (0, 0, 0).
    if (std::fabs(std::fabs(rx) - NaPi) < 1e-9 && std::fabs(std::fabs(ry) - NaPi) < 1e-9 &&
        std::fabs(std::fabs(rz) - NaPi) < 1e-9) {
        rx = ry = rz = 0.0;
    }
    ax = rx;
    ay = ry;
    az = rz;
    return true;
}

bool getRotateAnglesAboutAxis(double& ax, double& ay, double& az, double angle,
                              const Na3DPoint& axis) {
    Na3DTMatrix r;
    if (!setRotateAxisMatrix(r, angle, axis)) return false;
    Na3DHVector xCol, zCol;
    r.getXAxis(xCol, 1.0);
    r.getZAxis(zCol, 1.0);
    return getRotateAnglesFromAxes(ax, ay, az, Na3DPoint(xCol), Na3DPoint(zCol));
}
