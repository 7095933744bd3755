#pragma once
// Changing the degree or the closed flag of a curve, or of one direction of a surface, as the
// property dialogs ask: raising the degree elevates it (shape kept), closing a curve whose ends
// meet keeps its shape, opening keeps it, any other change rebuilds uniform knots over the same
// control points.

#include <vector>

#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace NaShapeRestructure {

// Moves the curve towards degree q and the closed flag `closed` by the first rule that applies
// (nothing, open, close in place, elevate, uniform rebuild). A step the kernel refuses leaves
// the curve as it was.
void restructureCurve(Na3DNurbsCurve& curve, int q, bool closed);

// Closes an open curve whose first and last control points coincide: n - 1 points, periodic
// knots continuing the end intervals. False (unchanged) when the curve cannot be stored so.
bool closeCurveInPlace(Na3DNurbsCurve& curve);
// Uniform knots over the same control points with degree min(q, n - 1) and the closed flag.
bool rebuildCurveUniform(Na3DNurbsCurve& curve, int q, bool closed);

// Whether every row (dir 1) or column (dir 2) begins and ends with the same control point (the
// weighted coordinates within NaEpsilon for a surface of 1 to 1024 units, the same share of a
// smaller or larger one; the weights within NaEpsilon).
bool directionEndsMeet(const Na3DNurbsSurface& surface, int dir);
// Opens a closed direction without changing the shape: one more row or column, first and last
// equal.
bool openSurfaceDirection(Na3DNurbsSurface& surface, int dir);
// Closes an open direction whose ends meet (see directionEndsMeet), keeping the shape.
bool closeSurfaceDirection(Na3DNurbsSurface& surface, int dir);

// The surface dialog's geometry change for requested degrees and closed flags (the current value
// where a field was left mixed). The first rule that applies: raise degrees (shape kept), open or
// close one direction, rebuild changed directions uniformly, or nothing.
void restructureSurface(Na3DNurbsSurface& surface, int degreeU, int degreeV, bool closedU,
                        bool closedV);

// The knots of a uniform rebuild: closed, m = n + 2p + 1 values k / m; open, p zeros, k / (n - p)
// for k = 0 .. n - p, p ones.
std::vector<double> uniformKnots(int n, int p, bool closed);

}  // namespace NaShapeRestructure
