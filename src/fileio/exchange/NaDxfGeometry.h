#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Na3DPoint.h"

// What the DXF reader and writer share: the colour index table, the object coordinate system
// (the arbitrary-axis frame of an extrusion direction) and the circular segments of polylines
// given by bulges.

// The packed colour 0x00BBGGRR of a DXF colour number: numbers 1 to 6 and 8 to 16 have colours
// of their own; 7, 256 (BYLAYER), 0 (BYBLOCK), negative numbers and every other number give
// white.
uint32_t dxfColorToRgb(int index);

// The number 1 to 16 whose table colour (7 being white) lies nearest to the packed colour, by
// squared distance; on a tie the lower number wins (pure red is 1, never 10).
int rgbToDxfColor(uint32_t color);

// The object coordinate system of an extrusion direction `n` (need not be a unit vector): a
// 3 × 3 matrix stored row by row whose columns are the OCS axes X and Y and `n` itself, so that
// m · p takes a point given in the OCS into the world. The identity when `n` is (0, 0, 1) within
// 1e-7; otherwise X is (0, 1, 0) × n when both |n.x| and |n.y| are below 1/64, else (0, 0, 1) × n,
// normalised, and Y = n × X.
struct NaOcsMatrix {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool isIdentity() const;
    Na3DPoint column(int k) const { return {m[k], m[3 + k], m[6 + k]}; }
};
NaOcsMatrix makeOcsMatrix(const Na3DPoint& n);

// The plane in which the writer puts a polyline chain: the object coordinate system of its
// normal and its elevation (the plane's OCS z). True when every point lies within a billionth of
// the chain's size (the diagonal of the points' box) of that plane, whatever the drawing's units,
// so that each point's OCS x and y at the elevation give the point back; false otherwise, for no
// points and for points that are not finite. A plane z = constant is taken when the chain lies
// in one, as readers that leave out the object coordinate system still place it right; else the
// plane through the chain's centroid and its two points farthest out, with its normal turned up
// (z above 0; for an upright plane y, then x). A chain along a line lies in the upright plane
// through it, or in x = constant when the line is upright.
bool naDxfChainPlane(const std::vector<Na3DPoint>& points, NaOcsMatrix& ocs, double& elevation);

// p = m · p when `flag` is set; nothing otherwise.
void transformByOcs(Na3DPoint& p, const NaOcsMatrix& m, bool flag);

// The circle of the segment from (x1, y1) to (x2, y2) with bulge b (the tangent of a quarter of
// its sweep, positive for a counter-clockwise turn): its centre, radius and start and end
// angles in radians, with a2 - a1 the signed sweep. False for a straight segment (|b| < 1e-9),
// a chord too short to hold an arc (1e-9 for coordinates of a unit and more, in proportion to
// coordinates below that, never below what rounding at them leaves), or a circle too large to be
// computed.
bool bulgeToArc(double& cx, double& cy, double& r, double& a1, double& a2, double x1, double y1,
                double x2, double y2, double b);

// Appends the points of the segment to `xs` and `ys`: both ends for a straight segment, or the
// points of its arc divided into equal steps of at most `maxAngle` radians, both ends included.
// Nothing for a chord too short to hold an arc (as bulgeToArc judges it) or a maximum angle that
// is not above 0.
void bulgeToPoints(std::vector<double>& xs, std::vector<double>& ys, double x1, double y1,
                   double x2, double y2, double b, double maxAngle);
