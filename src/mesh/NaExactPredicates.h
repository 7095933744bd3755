#pragma once

#include "foundation/Na2DPoint.h"

// Exact planar predicates on double coordinates. A floating-point evaluation with an error bound
// decides almost every call; when it cannot, the value is recomputed exactly as a sum of
// non-overlapping doubles (error-free sums and products), so the sign is that of the exact
// rational value of the inputs. No shared state: safe on any thread.

// +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 collinear.
int orient2DSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c);

// For a counter-clockwise triangle a, b, c: +1 when d lies strictly inside its circumcircle,
// -1 strictly outside, 0 on it. The sign flips for a clockwise triangle.
int inCircleSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                 const Na2DPoint& d);
