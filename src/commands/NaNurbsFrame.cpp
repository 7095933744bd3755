#include "commands/NaNurbsFrame.h"

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DHPoint.h"

namespace {

void addControlPoints(NaPointBounds& box, const std::vector<Na3DHPoint>& points) {
    for (const Na3DHPoint& h : points)
        if (h[3] != 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}

std::vector<Na3DHPoint> scaledPoints(std::vector<Na3DHPoint> points, double f) {
    for (Na3DHPoint& h : points) h = Na3DHPoint(h[0] * f, h[1] * f, h[2] * f, h[3]);
    return points;
}

}  // namespace

double naCurvesFrameScale(const std::vector<const Na3DNurbsCurve*>& curves) {
    NaPointBounds box;
    for (const Na3DNurbsCurve* c : curves)
        if (c) addControlPoints(box, c->getHControlPoints());
    return naToleranceFrameScale(box.extent());
}

double naSurfacesFrameScale(const std::vector<const Na3DNurbsSurface*>& surfaces) {
    NaPointBounds box;
    for (const Na3DNurbsSurface* s : surfaces)
        if (s) addControlPoints(box, s->getHControlNet());
    return naToleranceFrameScale(box.extent());
}

Na3DNurbsCurve naScaled(const Na3DNurbsCurve& curve, double f) {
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
