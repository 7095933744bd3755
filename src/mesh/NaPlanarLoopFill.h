#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"

// Fills the region that closed, directed loops of segments bound in the plane, with triangles
// of the loops' own points only (no point is added), decided on the exact signs of the given
// coordinates: the triangles are those of the constrained Delaunay triangulation of the region
// with every segment an edge (ties between points on one circle decided one way or the other).
//
// Segment k runs from points[starts[k]] to points[ends[k]]; every point starts one segment and
// ends one. The region is the places the loops wind about an odd number of times, as a drawing
// reads whichever way its loops run: a loop inside another bounds a hole, a loop inside a hole
// an island, loops apart are each filled. Each triangle appends its three point indices to
// first, second and third, its corners turning counter-clockwise with orientation +1 and
// clockwise with -1. A simple polygon of n points gives n - 2 triangles.
//
// Loops may touch themselves and each other as drawings do: points at one place (a corner
// shared, a figure of eight), a point on another segment, segments running along each other.
// A segment run along twice (by one loop there and back, or by two loops) bounds nothing, a
// point on a segment becomes a corner of the triangles along it, and of points at one place the
// triangles name the first.
//
// Refused, with nothing appended (false): segments that cross, and so a loop crossing itself or
// another; points that do not form loops.
//
// shape, when given, holds the same points in another frame of the plane (one point each):
// the triangles are then the constrained Delaunay ones there, as long as they turn the same
// way in both frames. The region is always decided in points.
//
// Cost: near n log n for the outlines people draw, grids, circles and long straight runs of
// points included (a Delaunay triangulation by insertion in random rounds, each segment found
// by a walk from its start and made an edge by flips, a pass over the triangles, flips back to
// Delaunay).
bool fillPlanarLoops(const std::vector<Na2DPoint>& points, const std::vector<int>& starts,
                     const std::vector<int>& ends, int orientation, std::vector<int>& first,
                     std::vector<int>& second, std::vector<int>& third,
                     const std::vector<Na2DPoint>* shape = nullptr);

// The same fill of loops lying in one plane in space, its triangles turning the way the loops
// run about it as a whole (seen from the side where their areas add up counter-clockwise). The
// region is decided in the points' coordinates along the two axes nearest the plane, as given,
// so that loops touching in space touch in the fill; the triangles are Delaunay in the plane
// itself. False, with nothing appended, for the refusals above and for points on one line; true
// with nothing appended for loops that enclose nothing.
bool fillLoopsInTheirPlane(const std::vector<Na3DPoint>& points, const std::vector<int>& starts,
                           const std::vector<int>& ends, std::vector<int>& first,
                           std::vector<int>& second, std::vector<int>& third);

// The plane of loops in space as the fill commands take it: through the mean c of the points,
// its normal the sum over the segments of (start - c) x (end - c), at unit length in any units;
// (0, 0, 1) when that sum is zero.
Na3DPoint loopsNormal(const std::vector<Na3DPoint>& points, const std::vector<int>& starts,
                      const std::vector<int>& ends, Na3DPoint& centre);
