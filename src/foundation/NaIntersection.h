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
// either; a sub-area below a tolerance puts the point on that edge's line. The tolerances are
// shares of F, so that every triangle is judged as the same shape of doubled area 1 would be (the
// limits stated are those of a triangle with F = 1): a point is on an edge's line within a share
// of the triangle's height over that edge, whatever the units. A triangle without area contains
// nothing beside its own lines.
//
// Segment tests are measured against the segment: its box's longest side L or its length, and a
// segment is degenerate only when its ends are the same up to rounding. Tolerances on
// parameters are in parameter units.
//
// Nothing here throws. Unless said otherwise an output is written only on a true result.

// D <= NaEpsilon / 10 F; edges included.
bool isPointInTriangle(const Na3DPoint& q, const Na3DTriangle& tri);
// False when any sub-area is at most NaEpsilon F (edges excluded); otherwise D <= NaEpsilon F.
bool isPointInsideTriangle(const Na3DPoint& q, const Na3DTriangle& tri);
// False when D > NaEpsilon F; otherwise true with where = 0 inside, 1 on an edge, 2 at a vertex
// (sub-areas at most NaEpsilon F).
bool classifyPointInTriangle(int& where, const Na3DPoint& q, const Na3DTriangle& tri);

// Crossing of the segment (0 <= t <= 1, no slack) with the triangle (D <= NaEpsilon F). False
// when the sine of the angle between the segment and the plane is below NaEpsilon. The point
// may be written also when the area test fails.
bool intersectSegmentTriangle(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri);
// Crossing of the whole line with the triangle, classified as classifyPointInTriangle does.
// The point is written whenever the line is not parallel to the plane.
bool intersectLineTriangle(Na3DPoint& out, int& where, const Na3DSegment& seg,
                           const Na3DTriangle& tri);

// q on the segment within 2 NaEpsilon L of its line and inside its box widened by NaEpsilon L,
// L the longest side of the segment's box. The closed test accepts the ends (within 1e-7 L on
// each axis), the open test rejects them. Degenerate segments: false.
bool isPointOnClosedSegment(const Na3DPoint& q, const Na3DSegment& seg);
bool isPointOnSegment(const Na3DPoint& q, const Na3DSegment& seg);
// The same with L given: for a caller that measures every length in one unit of its own (a
// frame in which the model has unit size) rather than against each segment.
bool isPointOnClosedSegment(const Na3DPoint& q, const Na3DSegment& seg, double L);
bool isPointOnSegment(const Na3DPoint& q, const Na3DSegment& seg, double L);

// Whether b starts where a ends, within 1e-7 as it stands for segments of their lengths
// (naLengthTolerance): how a chain of segments taken from a polyline tells whether it runs in
// order or backwards.
bool naSegmentsFollow(const Na3DSegment& a, const Na3DSegment& b);

// Crossing of the interiors of two segments of one plane (both parameters in
// NaEpsilon .. 1 - NaEpsilon); the line distance is not tested. A degenerate segment is tested
// as a point on the other's interior. The point may be written also on a false result.
bool intersectSegmentInteriors(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b);

// Segment in which the plane of `cutting` cuts the triangle `cut`. False with fewer than two
// edge hits (a triangle lying in the plane has none). Of three hits (a vertex on the plane) the
// first two apart by more than NaEpsilon of the cut triangle's box are taken.
bool cutTriangleByPlane(Na3DSegment& out, const Na3DTriangle& cut, const Na3DTriangle& cutting);
// Common segment of two triangles: the overlap of the cuts of each by the other's plane.
bool intersectTriangles(Na3DSegment& out, const Na3DTriangle& first, const Na3DTriangle& second);
// Common part of two collinear segments. False for non-parallel segments or no overlap; the
// result's start may be written also on a false result. A segment shorter than NaEpsilon of the
// longer one is taken as a point; ends within 1e-7 of the longer one are the same.
bool overlapCollinearSegments(Na3DSegment& out, const Na3DSegment& first,
                              const Na3DSegment& second);

// Adds s to a list of segments that must not overlap: listed segments on which an end of s
// lies are split there (pieces not longer than NaEpsilon of the split segment are dropped), then
// s is appended. A listed equal or reversed segment (ends within 1e-7 of the longer one's box)
// makes it a no-op returning true. A degenerate s only splits and returns false. A crossing at a
// point that is not an end of s splits nothing.
bool addSegmentSplitting(std::vector<Na3DSegment>& list, const Na3DSegment& s);
// Indices of the points ordered along dir (not normalised). Points whose projections differ
// by at most NaEpsilon |dir| E keep their input order, E the longest side of the points' box; a
// point coinciding with an earlier one (within 1e-7 E) goes before it. Quadratic. False (order
// untouched) for an empty array.
bool sortPointsAlongDirection(std::vector<int>& order, const std::vector<Na3DPoint*>& points,
                              const Na3DPoint& dir);

// Crossing of the 2D segments P..Q and R..S: s on P..Q, t on R..S. False when parallel
// (|den| < 1e-9 for segments of 1 to 1024 units; shorter or longer ones are judged as the same
// segments scaled by the power of two that brings the longer into that range); otherwise s and
// t are written and the result tells whether both lie in -1e-9 .. 1.000000001.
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
