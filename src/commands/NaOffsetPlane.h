#pragma once

// The plane the 2D offsets of polylines and of curves' control polygons work in, found from the
// turns of a chain of steps (a polyline's segment directions in list order, or a control
// polygon's sides).
//
// Every judgement here is of an angle, so that the same drawing finds the same plane in metres
// and in millimetres: a turn (the cross product of two consecutive steps) is measured against
// the product of the two steps' lengths, that is by the sine of the angle the chain turns
// through there.

#include <vector>

#include "foundation/Na3DPoint.h"

// The unit normal of the plane of the steps, or false when they do not lie in one plane.
// - A turn whose sine is at most 1e-12 is no turn: what rounding leaves of a straight run.
// - The normal is that of the first turn whose sine reaches NaEpsilon (one that decides a plane
//   well), or of the first turn at all when no turn reaches it.
// - Not planar: a turn whose sine reaches NaEpsilon and whose axis leaves the normal's line by
//   more than NaEpsilon on | |N . c| / |c| - 1 |. Turns of a smaller sine are too slight to judge.
// - The normal is turned over when more of its components are below -NaEpsilon than above it.
// - Without any turn (a straight chain), the plane holds `straight` (the chain's overall
//   direction) and the user coordinate system's Z axis, or its Y axis where that is along
//   `straight`; it is normal to the X axis where `straight` has no length.
bool naOffsetPlaneNormal(Na3DPoint& normal, const std::vector<Na3DPoint>& steps,
                         const Na3DPoint& straight, const Na3DPoint& xAxis, const Na3DPoint& yAxis,
                         const Na3DPoint& zAxis);

// The unit vector a step moves sideways along within the plane of `normal` (step x normal), or
// (0, 0, 0) for a step without a direction (no longer than rounding leaves of its ends).
Na3DPoint naOffsetDirection(const Na3DPoint& step, const Na3DPoint& normal);
