#pragma once
// The library of free functions on NURBS curves and surfaces: knot insertion and removal,
// degree elevation, seam shifting, arcs, interpolation, splitting, intersections, nearest
// points and the numerical helpers behind them.
//
// Conventions. Outputs come first; functions return bool (false: refused or nothing found,
// outputs untouched unless a comment says otherwise) and never throw. Functions that change a
// curve or surface work on copies and store their result once, at the end, through setData or
// the data constructor, so the cached box is always rebuilt. A surface direction argument of 1
// means u, any other value v. Closed curves and directions use the periodic layout: n distinct
// points stored once and n + 2p + 1 knots whose intervals repeat with period n.

#include <vector>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaMatrix.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaKnotBasis.h"

namespace NaCurveSurfaceOps {

// ---- Knot insertion and removal ------------------------------------------------------------

// Inserts t r times without changing the shape. r is clamped to p - s (s the current
// multiplicity of t). False (curve unchanged) on an empty curve, t more than 1e-9 outside the
// range, r < 1, t already of multiplicity p or more, or a closed curve not in periodic layout.
bool insertCurveKnot(Na3DNurbsCurve& curve, const double& t, int r);
bool insertSurfaceKnot(Na3DNurbsSurface& surface, const double& t, int r, int dir);
// Inserts every value of an ascending list, a value listed k times k times, in one pass over the
// points (the same curve as inserting them one by one). False (curve unchanged) on an empty
// curve, a value outside the range or out of order, a knot that would pass multiplicity p, or a
// closed curve not in periodic layout.
bool insertCurveKnots(Na3DNurbsCurve& curve, const std::vector<double>& values);
bool insertSurfaceKnots(Na3DNurbsSurface& surface, const std::vector<double>& values, int dir);

// Removes the interior knot t up to count times; unforced removals stop where the shape would
// change by 1e-9 or more (for a curve of 1 to 1024 units; by the same share of a smaller or
// larger one). On true, count holds the number removed (>= 1). False when t is no
// interior knot (count untouched) or when nothing could be removed (count = min(count, s)).
bool removeCurveKnot(Na3DNurbsCurve& curve, const double& t, int& count, bool forced);
// Forced removal from every row or column of direction dir; count receives the number removed
// from the last line. Lines that refuse keep their data; the first line decides the knots.
void removeSurfaceKnot(Na3DNurbsSurface& surface, const double& t, int& count, int dir);

// ---- Degree elevation ----------------------------------------------------------------------

// Raises the degree by t (t >= 1) through Bezier decomposition; every interior knot of the
// result has multiplicity p + t. False when t < 1 or the curve is empty.
bool elevateCurveDegree(Na3DNurbsCurve& curve, int t);
bool elevateSurfaceDegree(Na3DNurbsSurface& surface, int t, int dir);

// ---- Seams and u/v exchange -------------------------------------------------------------------

// Moves the seam of a closed curve by one control point: shift 0 moves the first point to the
// end, shift 1 the last point to the front. False for open curves or other shift values.
bool shiftClosedCurveSeam(Na3DNurbsCurve& curve, int shift);
bool shiftClosedSurfaceSeam(Na3DNurbsSurface& surface, int shift, const int& dir);
// S'(u, v) = S(v, u). Always true.
bool swapSurfaceUV(Na3DNurbsSurface& surface);

// ---- Arcs, lines and reparameterisation ------------------------------------------------------

// The most turns an arc may wind round its circle.
inline constexpr double kMaxArcTurns = 100.0;

// An exact circular arc (rational quadratic) from centre + startVector turning by angle about
// axis; a full circle (angle 2 pi within NaAngleEpsilon) is stored closed. Negative angles turn
// the other way and still get increasing knots. False, the curve untouched, for a zero axis or
// start vector, for a value that is not finite, or for more than kMaxArcTurns turns.
bool makeArcCurve(Na3DNurbsCurve& curve, const Na3DPoint& centre, const Na3DPoint& axis,
                  const Na3DPoint& startVector, double angle);
void makeLineCurve(Na3DNurbsCurve& curve, const Na3DSegment& segment);
// Maps the knots linearly so that the range becomes [a, b]. False when b <= a or the range is
// shorter than 1e-9.
bool reparameterizeCurve(Na3DNurbsCurve& curve, double a, double b);

// ---- Cubic interpolation ----------------------------------------------------------------------

// The C2 cubic through the points (weight 1). Coincident consecutive points are dropped first
// (a closed list also drops a last point equal to its first). False when fewer than two
// distinct points remain (three for a closed curve), when the system is singular, or when
// setData refuses.
bool makeInterpolatingCurve(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& points,
                            bool closed);
bool interpolateCubicCurve(std::vector<Na3DHPoint>& controlPoints, std::vector<double>& knots,
                           const std::vector<Na3DHPoint>& points, bool closed);
bool interpolateCubicControlPoints(std::vector<Na3DHPoint>& controlPoints,
                                   const std::vector<double>& params,
                                   const std::vector<Na3DHPoint>& points, bool closed);
void getCentripetalParameters(std::vector<double>& params, const std::vector<Na3DHPoint>& points,
                              bool closed);
bool getCubicInterpolationCoefficients(std::vector<double>& a, std::vector<double>& b,
                                       std::vector<double>& c, const std::vector<double>& params);
bool getPeriodicCubicInterpolationCoefficients(std::vector<double>& a, std::vector<double>& b,
                                               std::vector<double>& c,
                                               const std::vector<double>& params);
bool decomposeTridiagonal(std::vector<double>& u, std::vector<double>& l,
                          const std::vector<double>& a, const std::vector<double>& b,
                          const std::vector<double>& c);
bool solveTridiagonalControlPoints(std::vector<Na3DHPoint>& controlPoints, const Na3DHPoint& d1,
                                   const Na3DHPoint& dEnd, const std::vector<Na3DHPoint>& points,
                                   const std::vector<double>& u, const std::vector<double>& l,
                                   const std::vector<double>& c);
bool luDecompose(NaMatrix<double>& m, std::vector<int>& perm);
bool luBackSubstitute(std::vector<double>& x, const NaMatrix<double>& m,
                      const std::vector<double>& rhs, const std::vector<int>& perm);
bool solveCyclicControlPoints(std::vector<Na3DHPoint>& controlPoints,
                              const std::vector<Na3DHPoint>& points, const std::vector<double>& a,
                              const std::vector<double>& b, const std::vector<double>& c);
// Control point after the first data point and before the last, from the parabolas through the
// first and the last three points. False for mismatched sizes, fewer than four entries or
// coinciding parameters.
bool getParabolicEndControlPoints(Na3DHPoint& first, Na3DHPoint& last,
                                  const std::vector<Na3DHPoint>& points,
                                  const std::vector<double>& params);

// ---- Curve through points within a tolerance ---------------------------------------------------

// The interpolating cubic with interior knots removed while every point stays within tolerance.
// A pass whose measured error breaks the tolerance is undone, so the result always meets it.
bool makeCurveFromPoints(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& points, bool closed,
                         double tolerance);
double getKnotRemovalError(int r, const Na3DNurbsCurve& curve);
double evaluateOneBasisFunction(const Na3DNurbsCurve& curve, int i, double u);

// ---- Splitting and opening ------------------------------------------------------------------

// Cuts the curve at the break points named by ascending interior knot indexes; appends new open
// clamped curves (owned by the caller).
void splitCurveAtKnots(std::vector<Na3DNurbsCurve*>& pieces, const std::vector<int>& cuts,
                       const Na3DNurbsCurve& curve);
// Replaces a closed curve by the open curve of the same shape starting at its seam.
bool openClosedCurve(Na3DNurbsCurve& curve);

// ---- Nearest parameters and Newton refinements -------------------------------------------------

double determinant4x4(double a00, double a01, double a02, double a03, double a10, double a11,
                      double a12, double a13, double a20, double a21, double a22, double a23,
                      double a30, double a31, double a32, double a33);
// Global search for the parameter of the curve point nearest to P.
bool getNearestCurveParam(double& t, const Na3DPoint& P, const Na3DNurbsCurve& curve);
// Local Newton search from start. False (outputs untouched) when the start lies outside the
// range or 20 steps pass without meeting a stop rule.
bool refineNearestCurveParam(double& t, Na3DPoint& foot, const Na3DPoint& P,
                             const Na3DNurbsCurve& curve, double start);
bool refineCurveLineCrossing(double& t, const Na3DNurbsCurve& curve, const Na3DSegment& segment);
bool refineCurvePlaneCrossing(double& t, const Na3DNurbsCurve& curve, const Na3DTriangle& tri);
bool refineCurveCurveCrossing(double& s, double& t, const Na3DNurbsCurve& c1,
                              const Na3DNurbsCurve& c2);
bool refineSurfaceLineCrossing(double& u, double& v, const Na3DNurbsSurface& surface,
                               const Na3DSegment& segment);
bool refineSurfaceCurveCrossing(double& u, double& v, double& t, const Na3DNurbsSurface& surface,
                                const Na3DNurbsCurve& curve);

// ---- Curve intersections -----------------------------------------------------------------------

bool intersectCurveSegment(std::vector<double>& params, const Na3DNurbsCurve& curve,
                           const Na3DSegment& segment);
bool intersectCurves(std::vector<double>& params1, std::vector<double>& params2,
                     const Na3DNurbsCurve& c1, const Na3DNurbsCurve& c2);
bool intersectCurveTrianglePlane(std::vector<double>& params, const Na3DNurbsCurve& curve,
                                 const Na3DTriangle& tri);
// Nearest points of a segment (parameter 0..1) and a curve. Always true for a curve with a range.
bool getNearestParams(double& segmentParam, double& curveParam, const Na3DSegment& segment,
                      const Na3DNurbsCurve& curve);

// ---- Surface intersections and point inversion -------------------------------------------------

bool intersectSurfaceSegment(std::vector<double>& us, std::vector<double>& vs,
                             const Na3DNurbsSurface& surface, const Na3DSegment& segment);
bool intersectSurfaceCurve(std::vector<double>& us, std::vector<double>& vs,
                           std::vector<double>& ts, const Na3DNurbsSurface& surface,
                           const Na3DNurbsCurve& curve);
// Point inversion: the (u, v) of the surface point nearest to (x, y, z). False (outputs
// untouched) when no Newton start and no boundary curve produced a point.
bool getNearestSurfaceParams(double& u, double& v, double x, double y, double z,
                             const Na3DNurbsSurface& surface);
// The parameter t of a trim curve (in the surface's parameter plane) whose surface point is
// nearest to P, by a Newton search from t. See the definition for the two kinds of false.
bool projectPointOntoTrimCurve(Na3DPoint& surfacePoint, const Na3DPoint& P,
                               const Na2DNurbsCurve& trim, double& t,
                               const Na3DNurbsSurface& surface);

// ---- Bezier pieces and knot unification ------------------------------------------------------

bool elevateBezierDegree(std::vector<Na3DHPoint>& out, const std::vector<Na3DHPoint>& polygon,
                         int q);
bool removeCollapsedBezierSegments(Na3DNurbsCurve& curve);
bool collectKnotsToUnifyCurves(std::vector<std::vector<double>>& out,
                               const std::vector<std::vector<double>>& knotVectors, int p);

// ---- Surface split ----------------------------------------------------------------------------

void splitSurfaceAtKnots(std::vector<Na3DNurbsSurface*>& pieces, const std::vector<int>& cuts,
                         const Na3DNurbsSurface& surface, int dir);

}  // namespace NaCurveSurfaceOps
