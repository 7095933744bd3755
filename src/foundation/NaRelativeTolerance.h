#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaModelScale.h"
#include "foundation/NaRoundingLimits.h"

// Tolerances measured against what a test judges: the operands' own lengths, box or area, the
// angle between them, or what a double resolves at their coordinates. Each keeps the value the
// kernel's absolute constant had for operands of unit size (a segment 1 long, a triangle of
// doubled area 1), so that a drawing of a few units is judged as before, and the same drawing in
// metres (a part of a few millimetres) or in millimetres (a site of kilometres) is judged as it
// is at unit size.

// Whether a and b differ by less than `limit` on every axis, as operator== does with its fixed
// limit; equal points are within any limit, 0 included.
inline bool naWithinOnEachAxis(const Na3DPoint& a, const Na3DPoint& b, double limit) {
    auto within = [limit](double u, double v) {
        const double d = std::fabs(u - v);
        return d < limit || d == 0;
    };
    return within(a.x, b.x) && within(a.y, b.y) && within(a.z, b.z);
}

// Whether a product of two vectors a and b (a cross product's squared length, or a dot product
// squared), given as `product2`, is at most `share` of the product of their lengths: for a cross
// product, whether the sine of their angle is at most `share`; for a dot product, its cosine.
// Squared throughout, so that no root is taken. True for a zero vector and for what is not a
// number, which have no angle to tell.
inline bool naAtMostShareOfLengths(double product2, double share, double a2, double b2) {
    return !(product2 > share * share * a2 * b2);
}

// Whether a and b are the same point by the kernel's point equality, measured against what their
// coordinates resolve: within 1e-7 on every axis for coordinates of unit size and more (as
// operator== takes them), within 1e-7 of the coordinates' own magnitude where that is smaller
// (a part of a few millimetres drawn in metres, near the origin). The points of a small part are
// told apart as those of the same part at unit size.
inline bool naSamePoint(const Na3DPoint& a, const Na3DPoint& b) {
    // Points apart by 1e-7 on some axis (operator==) are apart whatever their coordinates; most
    // are, and are told so as fast as before.
    if (!(a == b)) return false;
    const double m = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x),
                               std::fabs(b.y), std::fabs(b.z)});
    return m >= 1 || naWithinOnEachAxis(a, b, NaPointEqualLimit * m);
}

// The factor by which the reach within which the ends of a drawing of segments join (NaEpsilon)
// scales with the drawing's extent E, the longest side of its box: it holds as it is for
// drawings of 1 to 20 units; a smaller drawing (a part of a few millimetres in metres) takes it
// in proportion to E, a larger one (a site in millimetres) in proportion to E / 20, so that ends
// apart by a millionth of its size still join. 1 for an extent that is not a positive finite
// number.
inline double naDrawingToleranceFactor(double extent) {
    if (!(extent > 0) || !std::isfinite(extent)) return 1.0;
    if (extent < 1) return extent;
    if (extent > 20) return extent / 20;
    return 1.0;
}

// The factor by which the limits of a drawing that tell points apart (ends within 1e-7 are the
// same point, points within NaEpsilon of a plane lie in it) scale with the drawing's extent E: 1
// for 1 to 1024 units, as everywhere in the kernel, and the power of two that brings a smaller
// or larger E into that range otherwise (see naPowerOfTwoScale).
inline double naDrawingUnit(double extent) {
    if (extent >= 1 && extent <= 1024) return 1.0;  // the usual case, without the logarithm
    return 1.0 / naPowerOfTwoScale(extent, 1, 1024);
}

// An extent the kernel's tolerances may be scaled by: the extent itself, but not less than a
// billionth of the magnitude of the coordinates it spans. A smaller spread is what rounding
// leaves of a single point (a curve collapsed into a surface's pole, points that differ in
// their last digits), not a model of that size, and is judged as one point there. An extent of
// 0 (one exact point, which has no size at all) stays 0.
inline double naResolvedExtent(double extent, double magnitude) {
    return extent > 0 ? std::max(extent, 1e-9 * magnitude) : extent;
}
inline double naResolvedExtent(const NaPointBounds& box) {
    return naResolvedExtent(box.extent(), box.largestMagnitude());
}

// The resolved extent (naResolvedExtent) of a kernel box (max x, max y, max z, min x, min y,
// min z), and of that box grown by two points, without changing it; 0 for an empty box.
inline double naExtentOfBox(const double* box) {
    if (!(box[0] >= box[3])) return 0;  // empty
    const double e = std::max({0.0, box[0] - box[3], box[1] - box[4], box[2] - box[5]});
    if (e >= 1) return e;  // more than a billionth of any coordinates it holds
    const double m = std::max({std::fabs(box[0]), std::fabs(box[1]), std::fabs(box[2]),
                               std::fabs(box[3]), std::fabs(box[4]), std::fabs(box[5])});
    return naResolvedExtent(e, m);
}
inline double naExtentOfBoxWith(const double* box, const Na3DPoint& a, const Na3DPoint& b) {
    const double grown[6] = {std::max({box[0], a.x, b.x}), std::max({box[1], a.y, b.y}),
                             std::max({box[2], a.z, b.z}), std::min({box[3], a.x, b.x}),
                             std::min({box[4], a.y, b.y}), std::min({box[5], a.z, b.z})};
    return naExtentOfBox(grown);
}
