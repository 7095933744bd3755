#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"

// Containment tests and the intersections of segments and triangles, built on NaLinePlane.h.
//
// Point-in-triangle tests compare the doubled sub-areas A01, A12, A20 (cross-product lengths of
// the point with each edge) and the deviation D = |F - A01 - A12 - A20| from the doubled full
// area F. D is about zero inside the triangle and in its plane and grows when the point leaves
// either; a sub-area below a tolerance puts the point on that edge's line. Being areas, the
// distances these tolerances allow shrink as the triangle grows.
//
// Nothing here throws. Unless said otherwise an output is written only on a true result.

// D <= NaEpsilon / 10; edges included.
bool isPointInTriangle(const Na3DPoint& q, const Na3DTriangle& tri);
// False when any sub-area is below NaEpsilon (edges excluded); otherwise D <= NaEpsilon.
bool isPointInsideTriangle(const Na3DPoint& q, const Na3DTriangle& tri);
// False when D > NaEpsilon; otherwise true with where = 0 inside, 1 on an edge, 2 at a vertex.
bool classifyPointInTriangle(int& where, const Na3DPoint& q, const Na3DTriangle& tri);

// Crossing of the segment (0 <= t <= 1, no slack) with the triangle (D <= NaEpsilon). False
// when |n . d| < NaEpsilon. The point may be written also when the area test fails.
bool intersectSegmentTriangle(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri);
// Crossing of the whole line with the triangle, classified as classifyPointInTriangle does.
// The point is written whenever the line is not parallel to the plane.
bool intersectLineTriangle(Na3DPoint& out, int& where, const Na3DSegment& seg,
                           const Na3DTriangle& tri);

// q on the segment within 2 * NaEpsilon of its line and inside its box widened by NaEpsilon.
// The closed test accepts the ends, the open test rejects them. Degenerate segments: false.
bool isPointOnClosedSegment(const Na3DPoint& q, const Na3DSegment& seg);
bool isPointOnSegment(const Na3DPoint& q, const Na3DSegment& seg);

// Crossing of the interiors of two segments of one plane (both parameters in
// NaEpsilon .. 1 - NaEpsilon); the line distance is not tested. A degenerate segment is tested
// as a point on the other's interior. The point may be written also on a false result.
bool intersectSegmentInteriors(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b);

// Segment in which the plane of `cutting` cuts the triangle `cut`. False with fewer than two
// edge hits (a triangle lying in the plane has none).
bool cutTriangleByPlane(Na3DSegment& out, const Na3DTriangle& cut, const Na3DTriangle& cutting);
// Common segment of two triangles: the overlap of the cuts of each by the other's plane.
bool intersectTriangles(Na3DSegment& out, const Na3DTriangle& first, const Na3DTriangle& second);
// Common part of two collinear segments. False for non-parallel segments or no overlap; the
// result's start may be written also on a false result.
bool overlapCollinearSegments(Na3DSegment& out, const Na3DSegment& first,
                              const Na3DSegment& second);

// Adds s to a list of segments that must not overlap: listed segments on which an end of s
// lies are split there (pieces not longer than NaEpsilon are dropped), then s is appended. A
// listed equal or reversed segment makes it a no-op returning true. A degenerate s only splits
// and returns false. A crossing at a point that is not an end of s splits nothing.
bool addSegmentSplitting(std::vector<Na3DSegment>& list, const Na3DSegment& s);
// Indices of the points ordered along dir (not normalised). Points whose projections differ
// by at most NaEpsilon keep their input order; a point coinciding with an earlier one goes
// before it. Quadratic. False (order untouched) for an empty array.
bool sortPointsAlongDirection(std::vector<int>& order, const std::vector<Na3DPoint*>& points,
                              const Na3DPoint& dir);

// Crossing of the 2D segments P..Q and R..S: s on P..Q, t on R..S. False when parallel
// (|den| < 1e-9); otherwise s and t are written and the result tells whether both lie in
// -1e-9 .. 1.000000001.
bool intersect2DSegments(double& s, double& t, double px, double py, double qx, double qy,
                         double rx, double ry, double sx, double sy);
// Parameter of P on the line A..B when P is within distance tol of it. False when farther, or
// when A and B coincide (no line).
bool getParamOn2DLine(double& t, double px, double py, double ax, double ay, double bx, double by,
                      double tol);
// As getParamOn2DLine, then true only when P also lies within distance tol of the segment
// along it: -tol/L < t < 1 + tol/L. t stays written when this range test fails.
bool getParamOn2DSegment(double& t, double px, double py, double ax, double ay, double bx,
                         double by, double tol);
