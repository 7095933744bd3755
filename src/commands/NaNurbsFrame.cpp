/*
 * Measures sets of NURBS curves and surfaces and multiplies their control points by a factor. The
 * frame scales start from each figure's own bounding box, the control extents from its weighted
 * points divided by their weights; either way all figures go into one box, so a whole set shares
 * one factor. A caller passes that factor to naScaled before its work and the reciprocal
 * afterwards.
 */
#include "commands/NaNurbsFrame.h"

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DHPoint.h"

namespace {

std::vector<Na3DHPoint> scaledPoints(std::vector<Na3DHPoint> points, double f) {
    // The first three components already hold the weight, so they alone are scaled: (4, 0, 0, 2)
    // stands for x = 2, and with f = 0.5 it becomes (2, 0, 0, 2), x = 1.
    for (Na3DHPoint& h : points) h = Na3DHPoint(h[0] * f, h[1] * f, h[2] * f, h[3]);
    return points;
}

// The cached boxes of the Cartesian control points together.
template <class Figure>
double extentOf(const std::vector<const Figure*>& figures) {
    NaPointBounds box;
    for (const Figure* f : figures) {
        // Null and empty figures are passed over, so they add no corner to the box.
        if (!f || f->isEmpty()) continue;
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        box.add(b[0], b[1], b[2]);
        box.add(b[3], b[4], b[5]);
    }
    return box.extent();
}

template <class Figure, class Points>
double controlExtentOf(const std::vector<const Figure*>& figures, Points points) {
    NaPointBounds box;
    for (const Figure* f : figures)
        if (f)
            for (const Na3DHPoint& h : points(*f)) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return box.extent();
}

}  // namespace

double naCurvesControlExtent(const std::vector<const Na3DNurbsCurve*>& curves) {
    // The return type is spelled out because a lambda without it would return a copy of the whole
    // point vector.
    return controlExtentOf(curves, [](const Na3DNurbsCurve& c) -> const std::vector<Na3DHPoint>& {
        return c.getHControlPoints();
    });
}

double naSurfacesControlExtent(const std::vector<const Na3DNurbsSurface*>& surfaces) {
    return controlExtentOf(surfaces,
                           [](const Na3DNurbsSurface& s) -> const std::vector<Na3DHPoint>& {
                               return s.getHControlNet();
                           });
}

double naCurvesFrameScale(const std::vector<const Na3DNurbsCurve*>& curves) {
    return naPowerOfTwoScale(extentOf(curves));
}

double naSurfacesFrameScale(const std::vector<const Na3DNurbsSurface*>& surfaces) {
    return naPowerOfTwoScale(extentOf(surfaces));
}

Na3DNurbsCurve naScaled(const Na3DNurbsCurve& curve, double f) {
    // The exact comparison is enough, since a factor of 1 comes as exactly 1.
    if (f == 1 || curve.isEmpty()) return curve;
    Na3DNurbsCurve out(curve);
    out.setData(curve.getKnots(), scaledPoints(curve.getHControlPoints(), f), curve.getDegree(),
                curve.isClosed());
    return out;
}

Na3DNurbsSurface naScaled(const Na3DNurbsSurface& surface, double f) {
    if (f == 1 || surface.isEmpty()) return surface;
    Na3DNurbsSurface out(surface);
    out.setData(surface.getKnots(1), surface.getKnots(2), surface.getControlPointCount(1),
                surface.getControlPointCount(2), scaledPoints(surface.getHControlNet(), f),
                surface.getDegree(1), surface.getDegree(2), surface.isClosed(1),
                surface.isClosed(2));
    return out;
}

std::vector<Na3DPoint> naScaled(std::vector<Na3DPoint> points, double f) {
    if (f == 1) return points;
    for (Na3DPoint& p : points) p = p * f;
    return points;
}
