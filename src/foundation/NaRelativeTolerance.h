#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaDirection.h"
#include "foundation/NaModelScale.h"
#include "foundation/NaRoundingLimits.h"
#include "foundation/NaTolerance.h"

// Names that callers still use while they move to the tolerance vocabulary (NaTolerance.h).

inline bool naWithinOnEachAxis(const Na3DPoint& a, const Na3DPoint& b, double limit) {
    return naSameWithin(a, b, limit);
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

inline double naDrawingUnit(double extent) {
    return naModelUnit(extent);
}

inline double naExtentOfBox(const double* box) {
    return naResolvedExtent(box);
}
inline double naExtentOfBoxWith(const double* box, const Na3DPoint& a, const Na3DPoint& b) {
    const double grown[6] = {std::max({box[0], a.x, b.x}), std::max({box[1], a.y, b.y}),
                             std::max({box[2], a.z, b.z}), std::min({box[3], a.x, b.x}),
                             std::min({box[4], a.y, b.y}), std::min({box[5], a.z, b.z})};
    return naResolvedExtent(grown);
}
