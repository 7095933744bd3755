#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"

// Names that callers still use while they move to the tolerance vocabulary (NaTolerance.h).

// The spacing of doubles at a coordinate of the given magnitude (its unit in the last place).
// 0 for 0, or for what is not finite.
inline double naResolutionAt(double magnitude) {
    const double m = std::fabs(magnitude);
    if (!(m > 0) || !std::isfinite(m)) return 0.0;
    return std::nextafter(m, HUGE_VAL) - m;
}

// The power of two that brings a model of the given size into the ordinary sizes.
inline double naToleranceFrameScale(double size) {
    return naPowerOfTwoScale(size);
}

// Whether b starts where a ends, within 1e-7 as it stands for segments of their lengths: how a
// chain of segments taken from a polyline tells whether it runs in order or backwards.
inline bool naSegmentsFollow(const Na3DSegment& a, const Na3DSegment& b) {
    const double size = std::max((a.getPoint1() - a.getPoint0()).length(),
                                 (b.getPoint1() - b.getPoint0()).length());
    return naSameWithin(a.getPoint1(), b.getPoint0(), naLengthTolerance(1e-7, size));
}
