#pragma once

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"

// Infinite lines, planes and distances.
//
// A line is a Na3DSegment s0..s1 with direction d = s1 - s0; parameter t names s0 + t*d and is
// not limited on whole lines. A plane is a Na3DTriangle (normal (p1-p0) x (p2-p0), not
// normalised) or a point and a normal of any length.
//
// Every tolerance is measured against the operands, so that a part drawn in metres and a site
// drawn in millimetres are judged as the same shape at unit size: "parallel" is a sine of the
// angle between the directions (a product of two vectors against the product of their lengths),
// a distance is a share of the longer segment, and a segment is degenerate, or a vector zero,
// only when its ends are the same up to rounding. For operands of unit length each limit has the
// value stated. Tolerances on the parameter t are in parameter units, whatever the size.
//
// Nothing here throws or allocates. Failure is a false result (or a distance of 0); an output
// is meaningful only after a true result.

// t of the crossing of the segment's line with the triangle's plane. False when the sine of the
// angle between the line and the plane is at most 1e-9 (|n . d| <= 1e-9 |n| |d|), and for a
// triangle without a plane.
bool segmentTrianglePlaneParam(const Na3DTriangle& tri, const Na3DSegment& seg, double& t);
// The crossing anywhere on the line.
bool intersectLineTrianglePlane(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri);
// The crossing with -NaEpsilon <= t <= 1 + NaEpsilon (ends included, with slack).
bool intersectSegmentTrianglePlane(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri);
// The crossing with NaEpsilon <= t <= 1 - NaEpsilon (ends excluded).
bool intersectSegmentInteriorTrianglePlane(Na3DPoint& out, const Na3DSegment& seg,
                                           const Na3DTriangle& tri);
// The line against the plane through planePoint with the given (unnormalised) normal. False
// for a zero direction or normal, and when the sine of the angle between the line and the plane
// is below NaEpsilon (|normal . d| < NaEpsilon |normal| |d|).
bool intersectLinePlane(Na3DPoint& out, const Na3DSegment& seg, const Na3DPoint& normal,
                        const Na3DPoint& planePoint);

// Distance of two lines; 0 when they meet within NaEpsilon of the longer segment's length,
// coincide, or a segment is degenerate. For non-parallel lines (|u x v|^2 >= NaEpsilon * 0.001
// |u|^2 |v|^2, a sine of about 2.2e-4) also writes the parameters s (first line) and t (second
// line) of the closest points and the closest point of the first line; for parallel lines the
// outputs stay untouched and the result is the distance of the first segment's end from the
// second line.
double getClosestPointsOfLines(double& s, double& t, Na3DPoint& closest, const Na3DSegment& a,
                               const Na3DSegment& b);
// Parameters of the closest points, without testing whether the lines meet. False for a
// degenerate segment or when |u x v|^2 < NaEpsilon * 0.01 |u|^2 |v|^2 (a sine below about 7e-4).
bool getLineIntersectionParams(double& s, double& t, const Na3DSegment& a, const Na3DSegment& b);
// True for equal or reversed segments (ends within 1e-7 of the longer segment's length) and when
// the directions u and v make an angle whose sine is below 1e-7 (|u x v| < 1e-7 |u| |v|),
// whatever the lengths of the segments. False when either is degenerate.
bool areSegmentsParallel(const Na3DSegment& a, const Na3DSegment& b);
// Crossing point of two lines within NaEpsilon of the longer segment's length: the closest point
// of the first line, written whenever the lines are not parallel (areSegmentsParallel). False for
// parallel lines, lines passing farther apart and degenerate segments.
bool intersectLines(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b);
// Crossing of two segments within NaEpsilon of the longer one's length in distance and with both
// parameters in -NaEpsilon .. 1 + NaEpsilon. Parallel (even overlapping collinear) segments give
// false.
bool intersectSegments(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b);

// Distance of q from the segment's line. False for a degenerate segment.
bool getDistanceToLine(double& distance, const Na3DPoint& q, const Na3DSegment& seg);
// Foot of the perpendicular from q on the segment's line (not limited to the segment).
bool getFootOnLine(Na3DPoint& out, const Na3DPoint& q, const Na3DSegment& seg);
// Angle between two vectors in 0..pi. False when either is the zero vector (any other has a
// direction, however short).
bool getAngleBetween(double& angle, const Na3DPoint& a, const Na3DPoint& b);

// Signed distance of q from the triangle's plane, positive on the side the normal points to;
// 0 for a triangle without a plane: its sides at p0 make an angle whose sine is below NaEpsilon.
double getSignedDistanceToPlane(const Na3DPoint& q, const Na3DTriangle& tri);
// Orthogonal projection of q on the plane (planePoint, normal). False for the zero normal (one of
// any other length gives its plane).
bool projectPointToPlane(Na3DPoint& out, const Na3DPoint& q, const Na3DPoint& planePoint,
                         const Na3DPoint& normal);
// Line common to two planes as a segment of unit length. False for the zero normal or when the
// planes are parallel (|e1 . e2| > 1 - NaEpsilon for the unit normals).
bool intersectPlanes(Na3DSegment& out, const Na3DPoint& p1, const Na3DPoint& n1,
                     const Na3DPoint& p2, const Na3DPoint& n2);
