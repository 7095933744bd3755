#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/Na3DPoint.h"
#include "foundation/NaModelScale.h"
#include "foundation/NaReadableNumber.h"

// What rounding leaves behind, judged against the numbers a value was made from rather than by a
// length in model units, so that the same judgement holds for a part drawn in metres and for a
// site drawn in millimetres at survey coordinates:
//
// - a coordinate that only rounding kept from being 0 (a point turned into another coordinate
//   system, a pick on a plane through the origin) is set to exactly 0;
// - a value read back from a field is "the one shown" only when it differs from it by rounding,
//   never when it lies within some fixed distance of it;
// - two points are "the same point" only when they differ by rounding at their coordinates.

// The largest magnitude of the point's coordinates (0 for a point with a coordinate that is not
// finite, which has no magnitude to judge by).
inline double naLargestCoordinate(const Na3DPoint& p) {
    const double m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return std::isfinite(m) ? m : 0.0;
}

// What a few steps of double arithmetic on numbers of `magnitude` can leave behind: 2^-46 of the
// magnitude (about 1.4e-14, some 64 units in the last place). 0 for 0 or for what is not finite.
// Cheap enough for a per-point test.
inline double naRoundingAllowance(double magnitude) {
    const double m = std::fabs(magnitude);
    return std::isfinite(m) ? m * 0x1p-46 : 0.0;
}

// A limit written for models of a few units or more (a move taken as none, points taken as one),
// for a model of `size` (its box's extent) whose coordinates reach `magnitude`: `limit` times the
// size below a size of 1, so that a part drawn in metres is judged as the same part drawn in
// millimetres; `limit` as it stands from a size of 1 up, where it is already small beside the
// model (results there stay as they were); never below the rounding allowance at `magnitude`.
inline double naModelLimit(double limit, double size, double magnitude) {
    const double share = size > 0 && size < 1 ? size : 1.0;
    return std::max(limit * share, naRoundingAllowance(magnitude));
}

// Sets to exactly 0 every coordinate of p no larger than the rounding allowance at `magnitude`,
// the largest magnitude among the numbers p was computed from (p's own coordinates included by
// the caller where they may be the largest).
inline void naZeroRounding(Na3DPoint& p, double magnitude) {
    const double limit = naRoundingAllowance(magnitude);
    if (std::fabs(p.x) <= limit) p.x = 0;
    if (std::fabs(p.y) <= limit) p.y = 0;
    if (std::fabs(p.z) <= limit) p.z = 0;
}

// Whether a and b are the same value but for rounding: they differ by no more than four units in
// the last place of the larger (a value shown in a field and read back, an angle turned into
// degrees and back). Any difference a user can type is more than that.
inline bool naSameButForRounding(double a, double b) {
    if (a == b) return true;
    const double d = std::fabs(a - b);
    return d <= 4 * naResolutionAt(std::max(std::fabs(a), std::fabs(b)));
}

// The same for a field that shows `shown` as a single-precision value (naReadableFloat) and is read
// back in single precision: `field` is what the field shows, not a typed value, when it is the
// float that text reads back as. Any other difference was typed, however small.
inline bool naSameAsShownInSingle(double field, double shown) {
    if (field == shown) return true;
    const std::string text = naReadableFloat(static_cast<float>(shown));
    return static_cast<float>(field) == static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Whether two points are the same point but for rounding at their coordinates.
inline bool naSamePointButForRounding(const Na3DPoint& a, const Na3DPoint& b) {
    const double limit =
        naRoundingAllowance(std::max(naLargestCoordinate(a), naLargestCoordinate(b)));
    return std::fabs(a.x - b.x) <= limit && std::fabs(a.y - b.y) <= limit &&
           std::fabs(a.z - b.z) <= limit;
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
