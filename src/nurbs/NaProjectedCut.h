#pragma once
// Where a line drawn over a view crosses a curve, or the knot lines of a surface, as the user
// sees them: the curve is projected to window coordinates through the view's projection and the
// crossings are found in that plane. Each piece of the drawn line (two consecutive stroke
// points) yields at most one crossing: the one nearest to the piece's start.

#include <functional>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace NaProjectedCut {

// Window position (x, y) of a world point.
using Projection = std::function<void(double& x, double& y, const Na3DPoint& world)>;

// The planar copy of a curve: every control point projected, its weight kept, z = 0.
Na3DNurbsCurve projectCurve(const Na3DNurbsCurve& curve, const Projection& project);

// Curve parameters of the crossings, one per stroke piece that crosses, in piece order.
// strokePoints are the drawn points in space (the starts of the tool's eye rays).
std::vector<double> findCurveCrossings(const Na3DNurbsCurve& curve,
                                       const std::vector<Na3DPoint>& strokePoints,
                                       const Projection& project);

// A crossing of a surface's knot line: the direction the new knot goes into (1 u, 2 v) and its
// value.
struct SurfaceCrossing {
    int dir = 1;
    double param = 0;
};

// Crossings with the surface's iso-lines at every knot occurrence of both directions, one per
// stroke piece (the nearest to the piece's start; u before v, lower knot index and lower start
// first on equal distance), in piece order.
std::vector<SurfaceCrossing> findSurfaceCrossings(const Na3DNurbsSurface& surface,
                                                  const std::vector<Na3DPoint>& strokePoints,
                                                  const Projection& project);

}  // namespace NaProjectedCut
