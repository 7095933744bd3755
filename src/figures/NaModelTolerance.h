#pragma once

// The figures' and commands' tolerances that were written for models of 1 to 1000 units
// (NaEpsilon, the points' 1e-7), carried to a model of any size.
//
// A judgement "these two points are one", "this side is too short", "this volume is none" made
// with such a constant holds only for the sizes it was written for: a part drawn in metres has
// distinct points closer than NaEpsilon, and a site drawn in millimetres has rounding noise above
// it. Inside the model's frame (NaModelFrame::into(box, 1, 1000): the model scaled by a power of
// two into that range) the constant means what it was written to mean; these functions give the
// same tolerance taken back out of that frame. For a model of 1 to 1000 units the frame's scale
// is 1 and every tolerance is the constant itself, bit for bit; for any other model it is in
// proportion to the model's size, and being a power of two apart it changes no digit of the
// operands it is compared with.
//
// `size` is the model's size along the judgement's rounding: its box's extent for a judgement of
// differences (lengths, sides, distances), the largest magnitude of its coordinates for one of
// sums over positions (a volume summed from the origin). A size of 0 or one that is not finite
// has no scale and leaves the tolerance as written.

#include <algorithm>
#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaModelScale.h"

// The range of model sizes the constant tolerances were written for.
inline constexpr double kNaToleranceSmallestSize = 1.0;
inline constexpr double kNaToleranceLargestSize = 1000.0;

// The power of two that brings a model of the given size into the range above (1 for a model
// already in it, asked first: the kernels ask this in their loops).
inline double naToleranceFrameScale(double size) {
    if (size >= kNaToleranceSmallestSize && size <= kNaToleranceLargestSize) return 1.0;
    return naPowerOfTwoScale(size, kNaToleranceSmallestSize, kNaToleranceLargestSize);
}

// A length tolerance for a model of the given size.
inline double naLengthTolerance(double tolerance, double size) {
    return tolerance / naToleranceFrameScale(size);
}

// An area tolerance (a cross product, a triangle's area) for a model of the given size.
inline double naAreaTolerance(double tolerance, double size) {
    const double s = naToleranceFrameScale(size);
    return tolerance / (s * s);
}

// A volume tolerance (a triple product) for a model of the given size.
inline double naVolumeTolerance(double tolerance, double size) {
    const double s = naToleranceFrameScale(size);
    return tolerance / (s * s * s);
}

// Whether two points agree within `tolerance` in every coordinate (each difference strictly
// less), the rule of the points' equality with a tolerance of one's own.
inline bool naSameWithin(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
           std::fabs(a.z - b.z) < tolerance;
}

// Directions judged as naDirection judges them (no direction where v is no longer than `share`
// of `reference`, a length of the operands v was made from), but made with the arithmetic of
// Na3DPoint::normalized() and Na3DPoint::setLength(), so that a vector those gave before comes
// out with the same digits.

// The unit vector along v, or (0, 0, 0).
inline Na3DPoint naUnit(const Na3DPoint& v, double reference, double share = 1e-12) {
    const double len = v.length();
    if (!(len > share * reference) || !(len > 0) || !std::isfinite(len)) return Na3DPoint();
    const double f = 1.0 / len;
    return Na3DPoint(v.x * f, v.y * f, v.z * f);
}

// v scaled to the given length (a negative one turns it round), or (0, 0, 0).
inline Na3DPoint naWithLength(const Na3DPoint& v, double length, double reference,
                              double share = 1e-12) {
    const double len = v.length();
    if (!(len > share * reference) || !(len > 0) || !std::isfinite(len)) return Na3DPoint();
    const double f = length / len;
    return Na3DPoint(v.x * f, v.y * f, v.z * f);
}

// The unit normal of the triangle (p0, p1, p2) by the right-hand rule, with the arithmetic of
// (p1 - p0) x (p2 - p0) normalized(): (0, 0, 0) for a triangle without a plane, one whose cross
// product is no longer than 1e-12 of the product of the two sides it is made of (the sine of the
// angle at p0 below 1e-12: what rounding leaves of three points in a line). Drawing passes ask
// this of every triangle: the judgement is made on squares, before the one square root.
inline Na3DPoint naUnitNormal(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2) {
    const Na3DPoint a = p1 - p0, b = p2 - p0;
    const Na3DPoint n = crossProduct(a, b);
    const double nn = n.squaredLength();
    if (!(nn > 1e-24 * (a.squaredLength() * b.squaredLength())) || !std::isfinite(nn))
        return Na3DPoint();
    const double f = 1.0 / std::sqrt(nn);
    return Na3DPoint(n.x * f, n.y * f, n.z * f);
}
inline Na3DPoint naUnitNormal(const Na3DTriangle& t) {
    return naUnitNormal(t.getPoint0(), t.getPoint1(), t.getPoint2());
}

// Whether a control point's move is none: every coordinate below the points' 1e-7 as it stands
// for a figure of the given size (its box's extent). A move the same drag makes of a part drawn
// in metres is kept as the one it makes of the part drawn in millimetres.
inline bool naNoMove(const Na3DPoint& move, double size) {
    return naSameWithin(move, Na3DPoint(), naLengthTolerance(1e-7, size));
}

// The largest extent of a box given as max x, y, z, min x, y, z; 0 for an empty one.
inline double naExtentOf(double maxX, double maxY, double maxZ, double minX, double minY,
                         double minZ) {
    const double e = std::max({maxX - minX, maxY - minY, maxZ - minZ});
    return e > 0 ? e : 0.0;
}
