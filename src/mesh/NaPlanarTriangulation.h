#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"
#include "mesh/Na2DHalfEdgeStruct.h"

// How far the constrained triangulation got with the segments.
enum class NaPlanarGraphStatus {
    Clean,          // every segment is an edge (both half-edges carry its value); the outside
                    // was removed when asked
    Unconstrained,  // two segments cross, or a point lies within NaEpsilon of the inside of a
                    // segment: plain Delaunay result, every edge free, nothing removed
    Partial,        // some segment is missing: its end point has no vertex, or its walk met the
                    // boundary or an earlier segment, or a polygon could not be re-triangulated
                    // (a non-triangle face then remains, which getTriangles leaves out). The
                    // other segments are in; the outside was removed only when every segment
                    // at least had its walk.
};

// The limits below (NaEpsilon) are in the units of the caller's plane, which brings its points
// to a size they suit: a trimmed surface's parameter plane, the face planes of the Boolean
// operations and of the cut by a sheet, both worked in frames of about a thousand units.

// Constrained planar triangulation. Segment i runs from points[starts[i]] to points[ends[i]]
// and carries values[i]; every other edge carries freeValue. Triangles that a segment crosses
// are replaced by the constrained Delaunay triangulation of the two sides, so the whole result
// is constrained Delaunay (all decisions by exact predicates on the given coordinates). With
// enclose, four corners are added for the point triangulation and removed with their triangles
// afterwards (after the hull edges are made edges), so the result covers exactly the convex
// hull of the points and keeps every point; callers use it to triangulate collinear or too few
// points. With removeOutside, the triangles outside the segment loops (by crossing parity of a
// ray from each undecided triangle, carried to neighbours across free edges) are removed.
//
// result must be empty. Returns false, result untouched, when the segment vectors differ in
// length, an index lies outside the point list, a coordinate is not finite, or the point
// triangulation fails (fewer than four points without enclose, all points on one line without
// enclose, all points coincident). Otherwise true, with *status (when given) saying whether
// the segments were honoured. Points within NaEpsilon of each other share one vertex, which
// keeps the position and the index (vertex number) of the first of them, exactly as given;
// vertex order is not input order. Segments whose ends share a vertex are ignored.
//
// Thread-safe: every call keeps its state to itself (random draws come from a generator owned
// by the call), and equal input gives equal output.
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

// Inserts points into a triangulation of triangles: each point is located by an exact walk
// from a nearby triangle, splits its triangle (or the edge it lies on, or within NaEpsilon of,
// when that keeps every new triangle proper) and is legalised by exact Lawson flips, so a
// Delaunay triangulation stays Delaunay. Each new vertex gets the matching index as its
// number. Points outside every triangle or within NaEpsilon of a vertex are dropped. False,
// doing nothing, when points is empty, the structure has fewer than three vertices or no
// face, or the vectors differ in length. The random insertion order comes from seed.
bool insertRemainingPoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                           const std::vector<int>& indices, unsigned seed = 1);

// Classifies p against the triangle (a, b, c) within NaEpsilon. False when p is outside (kind
// and which untouched). Otherwise kind 2 at corner `which` (1, 2, 3 for a, b, c), kind 1 on edge
// `which` (1, 2, 3 for a-b, b-c, c-a), or kind 0 strictly inside (which untouched).
bool locatePointInTriangle(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b,
                           const Na2DPoint& c, int& kind, int& which);
