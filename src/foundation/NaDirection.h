#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

// Directions judged against the lengths they were made from (a share of a size, NaTolerance.h),
// so that a small part and a large site keep the directions the same shape has at unit size.
// They are made with the arithmetic of Na3DPoint::normalized() and setLength(), so that a vector
// those gave comes out with the same digits.

// The unit vector along v, or (0, 0, 0) when v is no longer than `share` of `reference`, a length
// of the operands v was made from (a side for a difference, the product of two sides for a cross
// product): shorter than that, v is what rounding left and has no direction. Also (0, 0, 0) for a
// v that is not finite.
inline Na3DPoint naDirection(const Na3DPoint& v, double reference, double share = 1e-12) {
    const double len = v.length();
    if (!(len > share * reference) || !(len > 0) || !std::isfinite(len)) return Na3DPoint();
    const double f = 1.0 / len;
    return Na3DPoint(v.x * f, v.y * f, v.z * f);
}

// v scaled to the given length (a negative one turns it round), or (0, 0, 0) where it has no
// direction as naDirection judges.
inline Na3DPoint naWithLength(const Na3DPoint& v, double length, double reference,
                              double share = 1e-12) {
    const double len = v.length();
    if (!(len > share * reference) || !(len > 0) || !std::isfinite(len)) return Na3DPoint();
    const double f = length / len;
    return Na3DPoint(v.x * f, v.y * f, v.z * f);
}

// The unit normal of the triangle (p0, p1, p2) by the right-hand rule, with the arithmetic of
// (p1 - p0) x (p2 - p0) normalized(): (0, 0, 0) for a triangle without a plane, one whose cross
// product is no longer than `share` of the product of the two sides it is made of (the sine of
// the angle at p0 below `share`: what rounding leaves of three points in a line). Drawing passes
// ask this of every triangle: the judgement is made on squares, before the one square root.
inline Na3DPoint naTriangleUnitNormal(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2,
                                      double share = 1e-12) {
    const Na3DPoint a = p1 - p0, b = p2 - p0;
    const Na3DPoint n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const double nn = n.squaredLength();
    if (!(nn > share * share * (a.squaredLength() * b.squaredLength())) || !std::isfinite(nn))
        return Na3DPoint();
    const double f = 1.0 / std::sqrt(nn);
    return Na3DPoint(n.x * f, n.y * f, n.z * f);
}
inline Na3DPoint naTriangleUnitNormal(const Na3DTriangle& t, double share = 1e-12) {
    return naTriangleUnitNormal(t.getPoint0(), t.getPoint1(), t.getPoint2(), share);
}

// v multiplied by the power of two that brings its largest component into [1, 2): the same
// direction, for a routine that uses only the direction of what it is given (v / |v|) but refuses
// a vector shorter than some length. Scaling by a power of two is exact, so such a routine gives
// every digit it gives for v itself. The zero vector and a v that is not finite come back as
// they are.
inline Na3DPoint naScaledDirection(const Na3DPoint& v) {
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // A vector of ordinary length is given as it is: scaling it would change no digit of what
    // such a routine gives, and costs a little on paths that run per point.
    if (m >= 0x1p-8 && m <= 0x1p8) return v;
    if (!(m > 0) || !std::isfinite(m)) return v;
    const double f = std::ldexp(1.0, -std::ilogb(m));
    return Na3DPoint(v.x * f, v.y * f, v.z * f);
}

// The unit vector along v however short v is (a step of a path around a part drawn in metres):
// exactly what normalizing v gives wherever that gives one; the zero vector for the zero vector.
inline Na3DPoint naUnitDirection(const Na3DPoint& v) {
    return naScaledDirection(v).normalized();
}

// The unit vector along v, judged against v's own length: (0, 0, 0) only for a v that is exactly
// zero or not finite. For a direction the user gives (an axis, a mirror normal, a vector typed or
// picked), whose length says nothing about whether it has a direction. Components far below the
// double range are brought up first, so that no square underflows.
inline Na3DPoint naUnitOf(const Na3DPoint& v) {
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0) || !std::isfinite(m)) return Na3DPoint();
    const Na3DPoint w(v.x / m, v.y / m, v.z / m);
    const double len = w.length();
    return Na3DPoint(w.x / len, w.y / len, w.z / len);
}
