#pragma once

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"

// Exact planar predicates on double coordinates. A floating-point evaluation with an error bound
// decides almost every call; when it cannot, the value is recomputed exactly as a sum of
// non-overlapping doubles (error-free sums and products), so the sign is that of the exact
// rational value of the inputs. No shared state: safe on any thread.

// +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 collinear.
int orient2DSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c);

// For a counter-clockwise triangle a, b, c: +1 when d lies strictly inside its circumcircle,
// -1 strictly outside, 0 on it. The sign flips for a clockwise triangle.
int inCircleSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c, const Na2DPoint& d);

// The sign of ((b - a) x (c - a)) . (d - a): +1 when d lies on the side of the plane through a,
// b, c towards the normal (b - a) x (c - a), -1 on the other side, 0 in the plane. When value is
// given it receives the floating-point value of the determinant (its sign may differ from the
// exact sign when that is close to 0).
int orient3DSign(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& d,
                 double* value = nullptr);
