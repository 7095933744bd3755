#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaTolerance.h"

// Where an added figure goes: the fields give a position and three rotation angles (degrees,
// Rz·Ry·Rx) in the current user coordinate system, whose matrix U maps user coordinates to the
// world. A local point p lands at M·p with M = U·T(position)·R(angles); a local direction is
// turned by N, the same product without translation.
struct NaPlacement {
    Na3DTMatrix m;
    Na3DTMatrix n;

    Na3DPoint point(double x, double y, double z) const {
        Na3DPoint p(x, y, z);
        m.transformPoint(p, p);
        return p;
    }
    Na3DPoint point(const Na3DPoint& p) const { return point(p.x, p.y, p.z); }
    // N·v as it is, not rescaled.
    Na3DPoint direction(double x, double y, double z) const {
        return Na3DPoint(n.get(0, 0) * x + n.get(0, 1) * y + n.get(0, 2) * z,
                         n.get(1, 0) * x + n.get(1, 1) * y + n.get(1, 2) * z,
                         n.get(2, 0) * x + n.get(2, 1) * y + n.get(2, 2) * z);
    }
};

// The unit vector along v, or (0, 0, 0) for a v that is zero or not finite: the direction of
// anything the tools pick or type, however small the model is drawn. It is v.normalized(),
// every bit of it, where that gives a direction at all (v is first scaled by a power of two,
// which changes no digit, so that the normalisation's fixed shortest length does not apply).
inline Na3DPoint naUnitLength(const Na3DPoint& v) {
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(largest > 0) || !std::isfinite(largest)) return Na3DPoint();
    if (largest >= 1) return v.normalized();
    const double up = std::ldexp(1.0, -std::ilogb(largest));
    return (v * up).normalized();
}

// Whether two points the tools were given are one place: they differ by no more than a few steps
// of doubles at their coordinates (two computations of one point, or one point picked twice).
inline bool naSamePlace(const Na3DPoint& a, const Na3DPoint& b) {
    const double m = std::max(naLargestCoordinate(a), naLargestCoordinate(b));
    return naSameWithin(a, b, naRoundingAllowance(m, 8));
}

// Degrees to radians and back as the dialogs store them.
inline constexpr double kNaDegToRad = 0.0174532925199433;
inline constexpr double kNaRadToDeg = 57.2957795130823;

// M = U·T(x, y, z)·R(ax, ay, az) and N = U·R with its translation column cleared; angles in
// degrees. The float fields are widened before use.
NaPlacement naPlacement(const Na3DTMatrix& ucs, double x, double y, double z, double ax, double ay,
                        double az);
// The identity placement (tests, and figures placed in world coordinates).
NaPlacement naIdentityPlacement();
