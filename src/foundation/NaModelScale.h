#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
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
