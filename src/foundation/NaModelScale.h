#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"

// A model's scale, for the judgements of geometry that must hold alike whatever units the model is
// drawn in (a part of a few millimetres drawn in metres, a site of kilometres drawn in
// millimetres). Two ways are offered, and every kernel uses these rather than a box of its own:
//
// - A tolerance in proportion to what it judges: a share of the box's diagonal or extent.
// - For a kernel whose many tolerances hang together and suit models of a certain range of sizes,
//   a frame: the model moved and scaled by a power of two into that range, worked on there, and
//   the result mapped back. The frame's move and scale are exact in binary, so a point that the
//   kernel does not touch comes back with every digit it had.

// A box grown point by point. Empty until a point is added; an empty box has extent and diagonal 0.
class NaPointBounds {
public:
    NaPointBounds() = default;

    void add(const Na3DPoint& p) { add(p.x, p.y, p.z); }
    void add(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (size_t k = 0; k < 3; ++k) {
            m_lo[k] = std::min(m_lo[k], v[k]);
            m_hi[k] = std::max(m_hi[k], v[k]);
        }
    }
    void add(const NaPointBounds& b) {
        for (size_t k = 0; k < 3; ++k) {
            m_lo[k] = std::min(m_lo[k], b.m_lo[k]);
            m_hi[k] = std::max(m_hi[k], b.m_hi[k]);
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

    bool empty() const { return !(m_lo[0] <= m_hi[0]); }
    Na3DPoint lo() const { return Na3DPoint(m_lo[0], m_lo[1], m_lo[2]); }
    Na3DPoint hi() const { return Na3DPoint(m_hi[0], m_hi[1], m_hi[2]); }
    double lo(size_t axis) const { return m_lo[axis]; }
    double hi(size_t axis) const { return m_hi[axis]; }

    // The longest side of the box; 0 while empty.
    double extent() const {
        if (empty()) return 0.0;
        return std::max({m_hi[0] - m_lo[0], m_hi[1] - m_lo[1], m_hi[2] - m_lo[2]});
    }
    // The length of the box's diagonal; 0 while empty.
    double diagonal() const {
        if (empty()) return 0.0;
        const double dx = m_hi[0] - m_lo[0], dy = m_hi[1] - m_lo[1], dz = m_hi[2] - m_lo[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The largest magnitude of any coordinate in the box: with the extent, it says what a double
    // resolves there (see naResolutionAt). 0 while empty.
    double largestMagnitude() const {
        if (empty()) return 0.0;
        double m = 0;
        for (size_t k = 0; k < 3; ++k) m = std::max({m, std::fabs(m_lo[k]), std::fabs(m_hi[k])});
        return m;
    }

private:
    double m_lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double m_hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

// The spacing of doubles at a coordinate of the given magnitude (its unit in the last place): the
// finest distance that two coordinates there can differ by. 0 for 0, or for what is not finite.
inline double naResolutionAt(double magnitude) {
    const double m = std::fabs(magnitude);
    if (!(m > 0) || !std::isfinite(m)) return 0.0;
    return std::nextafter(m, HUGE_VAL) - m;
}

// The power of two by which a length `extent` is multiplied to lie within [smallest, largest]
// (largest at least twice smallest). 1 for a length that is 0, negative or not finite, which
// has no scale to bring anywhere. Scaling by it changes no digit of a coordinate.
inline double naPowerOfTwoScale(double extent, double smallest, double largest) {
    if (!(extent > 0) || !std::isfinite(extent)) return 1.0;
    // extent = f * 2^e with f in [1, 2).
    const int e = std::ilogb(extent);
    double scale = 1.0;
    if (extent < smallest) {
        scale = std::ldexp(1.0, std::ilogb(smallest) - e);
        while (extent * scale < smallest) scale *= 2;
    } else if (extent > largest) {
        scale = std::ldexp(1.0, std::ilogb(largest) - e);
        while (extent * scale > largest) scale /= 2;
    }
    return scale;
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
    static NaModelFrame into(const NaPointBounds& box, double smallest, double largest) {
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
    // A length, an area and a volume into and out of the frame.
    double lengthToFrame(double length) const { return length * m_scale; }
    double lengthFromFrame(double length) const { return length / m_scale; }

private:
    double m_scale = 1.0;
    Na3DPoint m_origin;
};

// Tolerances written for models of ordinary size (NaEpsilon, the points' 1e-7), carried to a model
// of any size. Inside the model's frame (the model scaled by a power of two into 1 to 1000 units)
// such a constant means what it was written to mean; these give the same tolerance taken back out
// of that frame. For a model of 1 to 1000 units the scale is 1 and the tolerance is the constant
// itself, bit for bit; for any other it is in proportion to the model's size, and being a power of
// two apart it changes no digit of what it is compared with.
//
// `size` is the model's size along the judgement's rounding: its box's extent for a judgement of
// differences (lengths, sides, distances), the largest magnitude of its coordinates for one of
// sums over positions. A size of 0 or one that is not finite leaves the tolerance as written.
inline constexpr double kNaToleranceSmallestSize = 1.0;
inline constexpr double kNaToleranceLargestSize = 1000.0;

// The power of two that brings a model of the given size into the range above (1 for a model
// already in it, asked first: kernels ask this in their loops).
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
// less): the points' equality with a tolerance of one's own.
inline bool naSameWithin(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
           std::fabs(a.z - b.z) < tolerance;
}

// Whether b starts where a ends, within 1e-7 as it stands for segments of their lengths: how a
// chain of segments taken from a polyline tells whether it runs in order or backwards.
inline bool naSegmentsFollow(const Na3DSegment& a, const Na3DSegment& b) {
    const double size = std::max((a.getPoint1() - a.getPoint0()).length(),
                                 (b.getPoint1() - b.getPoint0()).length());
    return naSameWithin(a.getPoint1(), b.getPoint0(), naLengthTolerance(1e-7, size));
}

// Directions judged against the lengths they were made from, so that a small part and a large site
// keep the directions the same shape has at unit size. They are made with the arithmetic of
// Na3DPoint::normalized() and setLength(), so that a vector those gave comes out with the same
// digits.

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
