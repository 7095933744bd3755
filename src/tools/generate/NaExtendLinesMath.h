#pragma once

#include "foundation/Na3DPoint.h"

class Na3DNurbsCurve;

// The geometry of the extend lines tool, apart from its handler.

// The end of a straight end dragged along its direction d: the drag start P moves to P + t d,
// t chosen so that the screen movement (dx, dy) is followed along the projection (sx, sy) of d.
// False (nothing moves) when d projects to a point on the screen.
bool naExtendAlongDirection(Na3DPoint& out, const Na3DPoint& start, const Na3DPoint& direction,
                            double sx, double sy, double dx, double dy);

// The signed distance shown for an end at q: |q - origin|, negative when it went back against d.
double naExtensionValue(const Na3DPoint& q, const Na3DPoint& origin, const Na3DPoint& direction);

// An arc's new sweep when its end end is dragged to the angle a (0..pi) from its start vector,
// `negativeSide` when the point lies on the far side of the normal: the candidate a' or a' - 2 pi
// nearer the present sweep, clamped to -2 pi..2 pi.
double naArcEndSweep(double a, bool negativeSide, double sweep);

// The value of Apply: typed anew, it becomes the total and the step; pressed again unchanged, the
// step is added once more. Returns the new total.
double naAccumulateApply(double typed, double& total, double& step);

// A straight piece appended at one end of an open curve, from its end control point to q: p new
// control points spread evenly along the piece and p new end knots a parameter length
// max(|q - end|, 0.001) apart, for any degree p. The curve keeps its shape; the new span is
// straight with a corner at the old end. False, the curve unchanged, for a closed or empty curve.
bool naExtendCurve(Na3DNurbsCurve& curve, const Na3DPoint& q, bool atStart);
