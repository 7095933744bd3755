#pragma once

#include "foundation/Na3DPoint.h"

// Ray crossings shared by the ray tracer, picking, 3D paint, hidden-line removal and the mesh
// figure. Both report a miss by false and then leave their outputs unwritten.

// origin + t * direction = u * p0 + v * p1 + (1 - u - v) * p2, solved by Cramer's rule with
// e1 = p0 - p2 and e2 = p1 - p2. A ray within 5e-7 of the triangle's plane in direction,
// |direction . (e1 x e2)| < 5e-7 |direction| |e1 x e2|, is a miss, as is t < 0; t = 0 (the
// origin on the triangle) is a hit. The test holds for a triangle and a ray of any size, as for
// ones of unit size. u and v are not limited to the triangle: callers test them. t is in units of
// the direction's length.
bool intersectRayTriangle(double& t, double& u, double& v, const Na3DPoint& origin,
                          const Na3DPoint& direction, const Na3DPoint& p0, const Na3DPoint& p1,
                          const Na3DPoint& p2);

// The ray against the plane a x + b y + c z + d = 0: a ray within 5e-7 of the plane in direction,
// |(a, b, c) . direction| < 5e-7 |(a, b, c)| |direction|, is a miss, whatever the lengths of the
// normal and the direction; otherwise true when t >= 0 (t = 0 included).
bool intersectRayPlane(double& t, const Na3DPoint& origin, const Na3DPoint& direction, double a,
                       double b, double c, double d);

// The largest and smallest of four values.
inline void maxMin4(double& max, double& min, double a, double b, double c, double d) {
    maxMin3(max, min, a, b, c);
    if (d > max) max = d;
    if (d < min) min = d;
}
