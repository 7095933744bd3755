#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"

// Fills the region that closed, directed loops of segments bound in the plane, with triangles
// of the loops' own points only (no point is added), decided on the exact signs of the given
// coordinates: the triangles are those of the constrained Delaunay triangulation of the region
// (ties between points on one circle decided one way or the other).
//
// Segment k runs from points[starts[k]] to points[ends[k]]; every point starts one segment and
// ends one. With orientation +1 the region lies to the left of its segments (the loops run
// counter-clockwise about it, a loop running the other way bounds a hole); with -1 to the
// right. Each triangle appends its three point indices to first, second and third, its corners
// turning the way the loops run (counter-clockwise for +1). A simple polygon of n points gives
// n - 2 triangles; loops of n points in all, h of them holes and c outer, n + 2h - 2c.
//
// Only a clean arrangement is filled: no two points at one place, two segments meeting only at
// the point one ends and the other starts, and every place inside the region once (the winding
// number about every place 0 or the orientation). Otherwise (loops crossing or touching, a loop
// inside another running the same way, a hole outside every loop) the result is false and
// nothing is appended: the caller decides by another way.
//
// Cost: near n log n for the outlines people draw, grids and circles of points included (a
// Delaunay triangulation by insertion in random rounds, the segments made edges by flips, a
// pass over the triangles, flips back to Delaunay).
bool fillPlanarLoops(const std::vector<Na2DPoint>& points, const std::vector<int>& starts,
                     const std::vector<int>& ends, int orientation, std::vector<int>& first,
                     std::vector<int>& second, std::vector<int>& third);
