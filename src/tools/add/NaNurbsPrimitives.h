#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DHPoint.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"

// The control nets of the NURBS primitives of the add dialogs. Rational quadratic circles and
// straight rectangle rings are written in the figure's own frame (Z the axis), raised to degree
// 3, given fixed knot vectors and placed by the placement matrix; the weights never change in
// placement. A net is stored row by row: column i (u, around the axis) and row j (v, along the
// profile) is point i + j * nu.

// ---- shared construction ----

// The weight of the 45-degree corner points of a quarter circle, sqrt(2) * 0.5.
double naW45();
// The nine homogeneous points of four quarter circles of radius m at height z, from the local
// -Y axis counter-clockwise seen from +Z, every weight times w.
std::vector<Na3DHPoint> naCircleRing(double m, double z, double w = 1);
// A closed ring of nine points (the ninth equal to the first) as the twelve control points of a
// closed cubic ring: for each quarter (Q2k + 2 Q2k+1) / 3, (2 Q2k+1 + Q2k+2) / 3, Q2k+2.
std::vector<Na3DHPoint> naElevateRing(const std::vector<Na3DHPoint>& ring);
// Twelve points of weight 1 around the rectangle of full extents a by b at height z, a corner at
// every third point from the third on.
std::vector<Na3DHPoint> naRectangleRing(double a, double b, double z);
// 0, 0, 0, 0.25 ×3, 0.5 ×3, 0.75 ×3, 1 ×3, 1.25 ×3, 1.5 (19 values).
std::vector<double> naClosedCubicKnots();
// Clamped cubic profile vectors of two segments (7 rows) and three (10 rows; its range ends at
// 0.75).
std::vector<double> naTwoSegmentKnots();
std::vector<double> naThreeSegmentKnots();
// A homogeneous point placed by M: divided by its weight, mapped, multiplied again.
Na3DHPoint naPlaceHPoint(const Na3DTMatrix& m, const Na3DHPoint& p);

// The data of one surface before the kernel takes it.
struct NaNurbsNet {
    int nu = 0, nv = 0;
    std::vector<Na3DHPoint> points;
    std::vector<double> knotsU, knotsV;
    int degreeU = 3, degreeV = 3;
    bool closedU = true, closedV = false;
};

// ---- the primitives ----

struct NaNurbsCircleFields {
    NaPlaceFields place;
    float radius = 10;
};
struct NaNurbsSphereFields {
    NaPlaceFields place;
    float radius = 10;
};
// The cylinder and the cone share their fields (the cone stands on its base centre).
struct NaNurbsRevolutionFields {
    NaPlaceFields place;
    float radius = 10, height = 10;
};
struct NaNurbsTorusFields {
    NaPlaceFields place;
    float inner = 7.5f, outer = 15;
};
struct NaNurbsBoxFields {
    NaPlaceFields place;
    float sx = 20, sy = 20, sz = 20;
};
struct NaNurbsPyramidFields {
    NaPlaceFields place;  // the centre of the base
    float side = 10, height = 10;
};
struct NaNurbsPlaneFields {
    NaPlaceFields place;
    float width = 20, depth = 20;  // extents along local X ("横") and Y ("縦")
    int columns = 1, rows = 1;     // divisions along X and Y
};

// The circle's twelve control points, placed.
std::vector<Na3DHPoint> naNurbsCircleNet(const NaNurbsCircleFields& f, const NaPlacement& p);
NaNurbsNet naNurbsSphereNet(const NaNurbsSphereFields& f, const NaPlacement& p);
NaNurbsNet naNurbsCylinderNet(const NaNurbsRevolutionFields& f, const NaPlacement& p);
// Its placement translates to z + h/2: the entered point is the centre of the base.
NaNurbsNet naNurbsConeNet(const NaNurbsRevolutionFields& f, const NaPlacement& p);
NaNurbsNet naNurbsTorusNet(const NaNurbsTorusFields& f, const NaPlacement& p);
NaNurbsNet naNurbsBoxNet(const NaNurbsBoxFields& f, const NaPlacement& p);
NaNurbsNet naNurbsPyramidNet(const NaNurbsPyramidFields& f, const NaPlacement& p);
// A regular grid of (columns + 1) x (rows + 1) points turned about the plane's own centre,
// degrees min(divisions, 3), clamped uniform knots.
NaNurbsNet naNurbsPlaneNet(const NaNurbsPlaneFields& f, const Na3DTMatrix& ucs);
// The plane's knot vector for a division count and a degree.
std::vector<double> naPlaneKnots(int divisions, int degree);
// The plane's control points must fit the budget of a displayed surface.
std::wstring naCheckNurbsPlane(const NaNurbsPlaneFields& f);
