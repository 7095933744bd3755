#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"
#include "mesh/Na2DHalfEdgeStruct.h"

// How far the constrained triangulation got with the segments.
enum class NaPlanarGraphStatus {
    Clean,          // every segment is an edge chain; the outside was removed when asked
    Unconstrained,  // segments cross, or a point lies inside a segment: plain Delaunay result,
                    // every edge free, nothing removed
    Partial,        // segment insertion stopped part-way (an end point without vertex, a walk
                    // that could not find its way) or a segment was skipped, or a polygon could
                    // not be fully re-triangulated; the outside was not removed
};

// Constrained planar triangulation. Segment i runs from points[starts[i]] to points[ends[i]]
// and carries values[i]; every other edge carries freeValue. With enclose, four far corners are
// added first and removed with their triangles at the end, so the result covers the convex hull
// of the points. With removeOutside, the triangles outside the segment loops (by crossing
// parity) are removed.
//
// result must be empty. Returns false, result untouched, when the segment vectors differ in
// length, an index lies outside the point list, a coordinate is not finite, or the point
// triangulation fails (fewer than four points without enclose, all points on one line without
// enclose, all points coincident). Otherwise true, with *status (when given) saying whether
// the segments were honoured. Points within NaEpsilon of each other share one vertex, which
// keeps the position and the index (vertex number) of the first of them, exactly as given;
// vertex order is not input order. With enclose, the result covers exactly the convex hull of
// the points and keeps every point.
//
// Thread-safe: every call keeps its state to itself (random draws come from a generator owned
// by the call).
bool triangulatePlanarGraph(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                            const std::vector<int>& starts, const std::vector<int>& ends,
                            const std::vector<int>& values, int freeValue, bool removeOutside,
                            bool enclose, NaPlanarGraphStatus* status = nullptr);

// Unconstrained Delaunay triangulation of the points into an empty structure (counter-clockwise
// triangles of positive area, vertex numbers = input indices, positions = the input points).
// Points coinciding within NaEpsilon (or exactly after the kernel's quantisation) share the
// vertex of the lowest index. seed drives the random rotation and insertion order. False,
// result untouched, when the kernel refuses the input or the points are collinear.
bool triangulatePoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                       unsigned seed = 1);

// Inserts points into a triangulation of triangles (incremental insertion with Lawson flips);
// each new vertex gets the matching index as its number. Points outside every triangle or on a
// vertex are dropped. False, doing nothing, when points is empty, the structure has fewer than
// three vertices or the vectors differ in length.
bool insertRemainingPoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                           const std::vector<int>& indices, unsigned seed = 1);

// Classifies p against the triangle (a, b, c) within NaEpsilon. False when p is outside (kind
// and which untouched). Otherwise kind 2 at corner `which` (1, 2, 3 for a, b, c), kind 1 on edge
// `which` (1, 2, 3 for a-b, b-c, c-a), or kind 0 strictly inside (which untouched).
bool locatePointInTriangle(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b,
                           const Na2DPoint& c, int& kind, int& which);
