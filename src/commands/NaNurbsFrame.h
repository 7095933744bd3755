#pragma once

// The curve and surface commands' kernels run on their input scaled by the power of two that
// brings it into the sizes their tolerances, and those of the NURBS operations and the
// intersections they call, were written for (naPowerOfTwoScale: 1 to 1024 units); their result
// is scaled back. Scaling by a power of two changes no digit either way, and an input of 1 to
// 1024 units is not scaled at all.

#include <vector>

#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

// The power of two for the box of the Cartesian control points of all the curves or surfaces.
double naCurvesFrameScale(const std::vector<const Na3DNurbsCurve*>& curves);
double naSurfacesFrameScale(const std::vector<const Na3DNurbsSurface*>& surfaces);

// The extent of the Cartesian control points of all the curves or surfaces, worked out from the
// points themselves (a box cached before a transform may be stale).
double naCurvesControlExtent(const std::vector<const Na3DNurbsCurve*>& curves);
double naSurfacesControlExtent(const std::vector<const Na3DNurbsSurface*>& surfaces);

// The curve or surface with its Cartesian control points multiplied by f (weights and knots as
// they are).
Na3DNurbsCurve naScaled(const Na3DNurbsCurve& curve, double f);
Na3DNurbsSurface naScaled(const Na3DNurbsSurface& surface, double f);

// Points multiplied by f.
std::vector<Na3DPoint> naScaled(std::vector<Na3DPoint> points, double f);
