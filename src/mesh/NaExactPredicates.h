#pragma once

#include <cmath>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"

// Exact planar predicates on double coordinates. A floating-point evaluation with an error bound
// decides almost every call; when it cannot, the value is recomputed exactly as a sum of
// non-overlapping doubles (error-free sums and products), so the sign is that of the exact
// rational value of the inputs. No shared state: safe on any thread.

// The exact evaluations behind the two planar tests below, for what their filters leave open.
int orient2DSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c);
int inCircleSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                      const Na2DPoint& d);

// +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 collinear. (The filter is inline: the
// triangulation asks millions of these.)
inline int orient2DSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    const double left = (b.x - a.x) * (c.y - a.y);
    const double right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    const double bound = 1e-15 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return orient2DSignExact(a, b, c);
}

// For a counter-clockwise triangle a, b, c: +1 when d lies strictly inside its circumcircle,
// -1 strictly outside, 0 on it. The sign flips for a clockwise triangle.
inline int inCircleSign(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                        const Na2DPoint& d) {
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y,
                 cdx = c.x - d.x, cdy = c.y - d.y;
    const double bc1 = bdx * cdy, bc2 = cdx * bdy, ca1 = cdx * ady, ca2 = adx * cdy,
                 ab1 = adx * bdy, ab2 = bdx * ady;
    const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy,
                 clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bc1 - bc2) + blift * (ca1 - ca2) + clift * (ab1 - ab2);
    const double permanent = (std::fabs(bc1) + std::fabs(bc2)) * alift +
                             (std::fabs(ca1) + std::fabs(ca2)) * blift +
                             (std::fabs(ab1) + std::fabs(ab2)) * clift;
    const double bound = 4e-15 * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return inCircleSignExact(a, b, c, d);
}

// The sign of ((b - a) x (c - a)) . (d - a): +1 when d lies on the side of the plane through a,
// b, c towards the normal (b - a) x (c - a), -1 on the other side, 0 in the plane. When value is
// given it receives the floating-point value of the determinant (its sign may differ from the
// exact sign when that is close to 0).
int orient3DSign(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& d,
                 double* value = nullptr);
