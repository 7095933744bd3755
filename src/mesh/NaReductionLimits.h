#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"

// The judgements of the triangle-count reduction that weigh geometry, taken in proportion to the
// model, so that a model reduces alike whatever units it is drawn in: a part of a few centimetres
// drawn in metres goes the way it goes in millimetres, scaled. (Points closer than the distance
// at which the solid joins them are one point whatever the model's size: that stays the limit of
// what the reduction can hold.)

// Whether a triangle has no plane: the cross product of its sides from c0 (given as `cross`) lies
// within 1e-7 of the zero vector in every coordinate, measured in the units of the triangle's own
// longest side (a cross product scales with the square of the lengths). The build refuses a
// collapse that leaves a triangle so, and the reduced copy's repair collapses the middle corner
// of such a triangle away: the two ask the same.
inline bool naReductionWithoutPlane(const Na3DPoint& cross, const Na3DPoint& c0,
                                    const Na3DPoint& c1, const Na3DPoint& c2) {
    const double limit = 1e-7 * std::max({(c1 - c0).squaredLength(), (c2 - c0).squaredLength(),
                                          (c2 - c1).squaredLength()});
    return std::fabs(cross.x) < limit && std::fabs(cross.y) < limit && std::fabs(cross.z) < limit;
}

// The length below which a side is never collapsed, for a model whose bounding box has the given
// diagonal: a hundred-thousandth of the diagonal, and never more than NaEpsilon (which a model
// over five units across keeps: a small detail of a large model still reduces).
inline double naReductionShortSide(double diagonal) {
    // (A diagonal that is not a number gives NaEpsilon.)
    return std::min(NaEpsilon, 1e-5 * diagonal);
}

// The distance from a plane within which a point lies in it, when the reduced copy asks whether
// the triangles of a cluster lie in one plane: a ten-millionth of the model's diagonal (1e-6 for
// a model ten units across).
inline double naReductionPlanarLimit(double diagonal) {
    return 1e-7 * diagonal;
}
