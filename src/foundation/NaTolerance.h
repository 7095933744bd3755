#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"

// Tolerances that hold alike whatever units a model is drawn in: a part of a few millimetres
// drawn in metres, a site of kilometres drawn in millimetres at survey coordinates. A judgement
// of geometry (flat, parallel, inside, too short, one point) is made with four quantities, each
// with one law:
//
// 1. Size. A model's box (NaPointBounds, or a kernel box of six doubles: max x, y, z, min x, y,
//    z) has an extent, its longest side: the size of what differences judge (lengths,
//    distances, sides). The largest magnitude of its coordinates (naLargestCoordinate for one
//    point) is the size of what rounding acts on: a part far from the origin has a small extent
//    and a large magnitude.
// 2. Rounding at a magnitude. One step of double arithmetic on numbers up to m is off by at most
//    m * 2^-52, so `steps` of them by naRoundingAllowance(m, steps) = steps * 2^-52 * m (a float
//    step: naRoundingAllowance<float>). Values closer than that are one value.
// 3. A share of a size: share * size, a tolerance in proportion to what it judges, written out
//    where it is judged (a vector made of lengths L has no direction below 1e-12 * L; a
//    triangle's corners join within 1e-4 of its shortest side).
// 4. A frame. The program's constants (NaEpsilon, NaPointEqualLimit, the points' 1e-7) were
//    written for models of ordinary size, 1 to 1024 units across. A model of another size is
//    worked on as if scaled by the power of two that brings it into that range
//    (naPowerOfTwoScale), which is exact in binary; a constant carried back out of that frame is
//    the constant times the inverse power, naModelUnit(size): naLengthTolerance,
//    naAreaTolerance, naVolumeTolerance. NaModelFrame also moves the model near the origin, for
//    a kernel that works on the points themselves in the frame. A kernel whose tolerances hang
//    together in another range of sizes names that range and goes through the same law (the
//    Boolean operations work at 512 to 2048 units, a mesh's divide, cut corner, fillet and push
//    at 512 to 1024, a drawing's segment ends join within NaEpsilon at 1 to 20 units, the
//    polygoniser's lengths suit cells of 2 to 4 units).
//
// Two points agree within a tolerance t when they differ by less than t on every axis
// (naSameWithin), the rule the points' operator== applies with NaPointEqualLimit.

// ---- 1. Size -----------------------------------------------------------------------------------

// The largest magnitude of p's coordinates.
inline double naLargestCoordinate(const Na3DPoint& p) {
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The longest side of a kernel box (max x, y, z, min x, y, z); 0 for an empty box (a maximum
// below its minimum).
inline double naBoxExtent(const double* box) {
    if (!(box[0] >= box[3])) return 0.0;
    return std::max({0.0, box[0] - box[3], box[1] - box[4], box[2] - box[5]});
}

// The largest magnitude of a coordinate of a kernel box: that of its two corners; 0 for an empty
// box.
inline double naBoxMagnitude(const double* box) {
    if (!(box[0] >= box[3])) return 0.0;
    return std::max(naLargestCoordinate(Na3DPoint(box[0], box[1], box[2])),
                    naLargestCoordinate(Na3DPoint(box[3], box[4], box[5])));
}

// A box grown point by point, kept as a kernel box. Empty until a point is added; an empty box
// has extent, diagonal and magnitude 0.
class NaPointBounds {
public:
    NaPointBounds() = default;

    void add(const Na3DPoint& p) { add(p.x, p.y, p.z); }
    void add(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (size_t k = 0; k < 3; ++k) {
            m_box[3 + k] = std::min(m_box[3 + k], v[k]);
            m_box[k] = std::max(m_box[k], v[k]);
        }
    }
    void add(const NaPointBounds& b) {
        for (size_t k = 0; k < 3; ++k) {
            m_box[3 + k] = std::min(m_box[3 + k], b.m_box[3 + k]);
            m_box[k] = std::max(m_box[k], b.m_box[k]);
        }
    }

    // A box over a range of Na3DPoint (or over what `point(element)` gives for each element).
    template <class Range>
    static NaPointBounds of(const Range& points) {
        NaPointBounds box;
        for (const Na3DPoint& p : points) box.add(p);
        return box;
    }
    template <class Range, class PointOf>
    static NaPointBounds of(const Range& elements, PointOf point) {
        NaPointBounds box;
        for (const auto& e : elements) box.add(point(e));
        return box;
    }

    bool empty() const { return !(m_box[3] <= m_box[0]); }
    Na3DPoint lo() const { return Na3DPoint(m_box[3], m_box[4], m_box[5]); }
    Na3DPoint hi() const { return Na3DPoint(m_box[0], m_box[1], m_box[2]); }
    double lo(size_t axis) const { return m_box[3 + axis]; }
    double hi(size_t axis) const { return m_box[axis]; }

    // The longest side of the box (naBoxExtent).
    double extent() const { return naBoxExtent(m_box); }
    // The length of the box's diagonal.
    double diagonal() const {
        if (empty()) return 0.0;
        const double dx = m_box[0] - m_box[3], dy = m_box[1] - m_box[4], dz = m_box[2] - m_box[5];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The largest magnitude of any coordinate in the box (naBoxMagnitude).
    double largestMagnitude() const { return naBoxMagnitude(m_box); }

private:
    double m_box[6] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
};

// An extent a kernel's tolerances may be scaled by: the extent itself, but not less than a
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
// Of a kernel box; 0 for an empty one.
inline double naResolvedExtent(const double* box) {
    const double e = naBoxExtent(box);
    if (e >= 1) return e;  // more than a billionth of any coordinates it holds
    return naResolvedExtent(e, naBoxMagnitude(box));
}

// ---- 2. Rounding at a magnitude ----------------------------------------------------------------

// What `steps` steps of arithmetic in `Real` (double, or float) on numbers of `magnitude` can
// leave behind: steps * epsilon * |magnitude|. The usual 64 steps of doubles are 2^-46 of the
// magnitude (about 1.4e-14). 0 for what is not finite. Cheap enough for a per-point test.
template <class Real = double>
inline double naRoundingAllowance(double magnitude, double steps = 64) {
    const double m = std::fabs(magnitude);
    return std::isfinite(m) ? m * (steps * double(std::numeric_limits<Real>::epsilon())) : 0.0;
}

// Sets to exactly 0 every coordinate of p no larger than the rounding allowance at `magnitude`,
// the largest magnitude among the numbers p was computed from (p's own coordinates included by
// the caller where they may be the largest): a point turned into another coordinate system, a
// pick on a plane through the origin.
inline void naZeroRounding(Na3DPoint& p, double magnitude) {
    const double limit = naRoundingAllowance(magnitude);
    if (std::fabs(p.x) <= limit) p.x = 0;
    if (std::fabs(p.y) <= limit) p.y = 0;
    if (std::fabs(p.z) <= limit) p.z = 0;
}

// Whether a and b are the same value but for rounding: they differ by no more than four steps
// at the larger (a value shown in a field and read back, an angle turned into degrees and back).
// Any difference a user can type is more than that.
inline bool naSameButForRounding(double a, double b) {
    if (a == b) return true;
    return std::fabs(a - b) <= naRoundingAllowance(std::max(std::fabs(a), std::fabs(b)), 4);
}

// ---- 3. A share of a size ----------------------------------------------------------------------

// Whether a product of two vectors a and b (a cross product's squared length, or a dot product
// squared), given as `product2`, is at most `share` of the product of their lengths: for a cross
// product, whether the sine of their angle is at most `share`; for a dot product, its cosine.
// Squared throughout, so that no root is taken. True for a zero vector and for what is not a
// number, which have no angle to tell.
inline bool naAtMostShareOfLengths(double product2, double share, double a2, double b2) {
    return !(product2 > share * share * a2 * b2);
}

// ---- 4. A frame --------------------------------------------------------------------------------

// The sizes the program's constants were written for.
inline constexpr double kNaToleranceSmallestSize = 1.0;
inline constexpr double kNaToleranceLargestSize = 1024.0;

// The power of two by which a length `size` is multiplied to lie within [smallest, largest]
// (largest at least twice smallest): 1 for a size already there, and for one that is 0,
// negative or not finite, which has no scale to bring anywhere. Scaling by it changes no digit
// of a coordinate.
inline double naPowerOfTwoScale(double size, double smallest = kNaToleranceSmallestSize,
                                double largest = kNaToleranceLargestSize) {
    if (size >= smallest && size <= largest) return 1.0;  // the usual case, without the logarithm
    if (!(size > 0) || !std::isfinite(size)) return 1.0;
    // size = f * 2^e with f in [1, 2).
    const int e = std::ilogb(size);
    double scale = 1.0;
    if (size < smallest) {
        scale = std::ldexp(1.0, std::ilogb(smallest) - e);
        while (size * scale < smallest) scale *= 2;
    } else {
        scale = std::ldexp(1.0, std::ilogb(largest) - e);
        while (size * scale > largest) scale /= 2;
    }
    return scale;
}

// The length that one unit written for models of ordinary size stands for in a model of `size`
// (the extent of its box, or the length of what a judgement compares): 1 for a model of 1 to
// 1024 units, the power of two in proportion to the model's size otherwise.
inline double naModelUnit(double size) {
    return 1.0 / naPowerOfTwoScale(size);
}

// A length tolerance written for models of ordinary size (NaEpsilon, the points' 1e-7), for a
// model of the given size: `size` is its box's extent for a judgement of differences (lengths,
// sides, distances), the largest magnitude of its coordinates for one of sums over positions.
// For a model of 1 to 1024 units it is the constant itself, bit for bit; for any other it is in
// proportion to the model's size, and being a power of two apart it changes no digit of what it
// is compared with.
inline double naLengthTolerance(double tolerance, double size) {
    return tolerance / naPowerOfTwoScale(size);
}
// The same, never below the rounding allowance at `magnitude`, the largest coordinate of what it
// judges: a limit that still tells apart what rounding leaves on a part far from the origin.
inline double naLengthTolerance(double tolerance, double size, double magnitude) {
    return std::max(naLengthTolerance(tolerance, size), naRoundingAllowance(magnitude));
}

// An area tolerance (a cross product, a triangle's area) for a model of the given size.
inline double naAreaTolerance(double tolerance, double size) {
    const double s = naPowerOfTwoScale(size);
    return tolerance / (s * s);
}

// A volume tolerance (a triple product) for a model of the given size.
inline double naVolumeTolerance(double tolerance, double size) {
    const double s = naPowerOfTwoScale(size);
    return tolerance / (s * s * s);
}

// A move and a power-of-two scale that bring a model into the range a kernel's tolerances were
// written for: inside the frame a point is (p - origin) * scale. The origin moves only along an
// axis on which the box lies wholly on one side of 0 with its far side at most twice its near
// side; there it is the box's middle, and for every coordinate x of the box, x - origin is exact
// (the two lie within a factor of 2 of each other), so both ways are exact for every point of the
// box. (A box nearer 0 needs no move: its coordinates are no larger than its extent.)
class NaModelFrame {
public:
    // The identity.
    NaModelFrame() = default;

    // The frame that brings `box`'s longest side into [smallest, largest].
    static NaModelFrame into(const NaPointBounds& box, double smallest = kNaToleranceSmallestSize,
                             double largest = kNaToleranceLargestSize) {
        NaModelFrame frame;
        if (box.empty()) return frame;
        frame.m_scale = naPowerOfTwoScale(box.extent(), smallest, largest);
        double origin[3] = {0, 0, 0};
        for (size_t k = 0; k < 3; ++k) {
            const double lo = box.lo(k), hi = box.hi(k);
            if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
            const bool away = (lo > 0 && hi <= 2 * lo) || (hi < 0 && lo >= 2 * hi);
            if (away) origin[k] = std::clamp(lo + (hi - lo) / 2, lo, hi);
        }
        frame.m_origin = Na3DPoint(origin[0], origin[1], origin[2]);
        return frame;
    }

    // The frame that scales by `scale` (a power of two) about the origin, and moves nowhere.
    static NaModelFrame scaling(double scale) {
        NaModelFrame frame;
        frame.m_scale = scale;
        return frame;
    }

    double scale() const { return m_scale; }
    const Na3DPoint& origin() const { return m_origin; }
    bool moves() const { return m_origin.x != 0 || m_origin.y != 0 || m_origin.z != 0; }
    bool isIdentity() const {
        return m_scale == 1.0 && m_origin.x == 0 && m_origin.y == 0 && m_origin.z == 0;
    }

    Na3DPoint toFrame(const Na3DPoint& p) const {
        return Na3DPoint((p.x - m_origin.x) * m_scale, (p.y - m_origin.y) * m_scale,
                         (p.z - m_origin.z) * m_scale);
    }
    Na3DPoint fromFrame(const Na3DPoint& q) const {
        return Na3DPoint(q.x / m_scale + m_origin.x, q.y / m_scale + m_origin.y,
                         q.z / m_scale + m_origin.z);
    }
    // A length into and out of the frame.
    double lengthToFrame(double length) const { return length * m_scale; }
    double lengthFromFrame(double length) const { return length / m_scale; }

private:
    double m_scale = 1.0;
    Na3DPoint m_origin;
};

// ---- Points within a tolerance -----------------------------------------------------------------

// Whether a and b differ by less than `tolerance` on every axis, as operator== does with
// NaPointEqualLimit; equal points are within any tolerance, 0 included.
inline bool naSameWithin(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
    auto within = [tolerance](double u, double v) {
        const double d = std::fabs(u - v);
        return d < tolerance || d == 0;
    };
    return within(a.x, b.x) && within(a.y, b.y) && within(a.z, b.z);
}

// Whether a and b are the same point but for rounding at their coordinates (two computations of
// one point, a point picked twice).
inline bool naSamePointButForRounding(const Na3DPoint& a, const Na3DPoint& b) {
    return naSameWithin(
        a, b, naRoundingAllowance(std::max(naLargestCoordinate(a), naLargestCoordinate(b))));
}

// Whether a and b are the same point by the kernel's point equality, measured against what their
// coordinates resolve: within 1e-7 on every axis for coordinates of unit size and more (as
// operator== takes them), within 1e-7 of the coordinates' own magnitude where that is smaller
// (a part of a few millimetres drawn in metres, near the origin). The points of a small part are
// told apart as those of the same part at unit size.
inline bool naSamePoint(const Na3DPoint& a, const Na3DPoint& b) {
    // Points apart by 1e-7 on some axis (operator==) are apart whatever their coordinates: most
    // points are told apart by that alone.
    if (!(a == b)) return false;
    const double m = std::max(naLargestCoordinate(a), naLargestCoordinate(b));
    return m >= 1 || naSameWithin(a, b, NaPointEqualLimit * m);
}

// ---- Boxes in single precision -----------------------------------------------------------------

// The least float not below v, and the greatest not above it: a box in floats made of these
// holds the box in doubles it was made from.
inline float naFloatAtLeast(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}
inline float naFloatAtMost(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
