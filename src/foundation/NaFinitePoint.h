#pragma once

#include <cmath>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"

// Whether every coordinate of a point is a number and not infinite: what readers and builders
// check before a point from outside reaches geometry that would spread a NaN through it.
inline bool naIsFinite(const Na2DPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline bool naIsFinite(const Na3DPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
