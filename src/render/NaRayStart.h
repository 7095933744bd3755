#pragma once

// Where a ray that leaves a surface starts, and the smallest distance along a ray a part's own
// test can tell from its start: both in proportion to the coordinates the numbers are made of,
// so that a model renders alike whether it is drawn in metres or in millimetres.
//
// A hit point is found along a ray and carries that ray's rounding: some units in the last
// place of the larger of the ray's origin and the hit. A new ray from it (reflected,
// transmitted, toward a parallel light, a photon's next flight, a gather ray) starts that far
// off the surface, along the surface's normal on the side it leaves to: it never meets the
// surface it leaves at its start, and meets everything else as it would from the point itself.
// A solid part (a sphere, a cylinder) takes crossings only beyond the rounding of its own test,
// which is far smaller than that offset.

#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaTolerance.h"

namespace na_ray_start {

// The rounding a point found along a ray from `from` carries (with room to spare).
inline double hitRounding(const Na3DPoint& hit, const Na3DPoint& from) {
    return naRoundingAllowance(naLargestCoordinate(hit) + naLargestCoordinate(from));
}

// The start of a ray along `direction` that leaves the surface of unit normal `normal` at
// `hit`: `rounding` off the surface on the side the ray goes to. Without a normal, along the
// ray itself.
inline Na3DPoint leaving(const Na3DPoint& hit, double rounding, const Na3DPoint& normal,
                         const Na3DPoint& direction) {
    const double facing = dotProduct(normal, direction);
    if (facing == 0 || !std::isfinite(facing)) {
        const double length = direction.length();
        return length > 0 ? hit + direction * (rounding / length) : hit;
    }
    return hit + normal * (facing < 0 ? -rounding : rounding);
}

// The smallest parameter along origin + t * direction that a part's test made from the origin,
// a point of the part `at` and its size (a radius, a length) tells from 0.
inline double partRounding(const Na3DPoint& origin, const Na3DPoint& at, double size,
                           const Na3DPoint& direction) {
    const double length = direction.length();
    if (!(length > 0)) return 0;
    return naRoundingAllowance(
               naLargestCoordinate(origin) + naLargestCoordinate(at) + std::fabs(size), 16) /
           length;
}

}  // namespace na_ray_start
