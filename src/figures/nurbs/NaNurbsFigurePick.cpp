/*
 * Turns a mouse ray into one point on a curve or surface. Both picks first refuse a figure of
 * another kind or one without geometry, answer the control-point mean in mode 2, and otherwise
 * look for the ray's meeting with the shape, snapping to a control point in mode 1. Only the
 * return value tells a hit, because the element number is already set before the ray is tested.
 */
#include "figures/nurbs/NaNurbsFigurePick.h"

#include <limits>
#include <vector>

#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "view/Na3DView.h"

namespace NaNurbsFigurePick {

namespace {

Na3DPoint mean(const std::vector<Na3DPoint>& points) {
    Na3DPoint sum;
    for (const Na3DPoint& p : points) sum += p;
    return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// `start` is an exclusive limit: when no point lies nearer than it, or the list is empty, `to`
// itself comes back and the pick stays where it was. Of equally near points the first wins:
// distances 5, 2, 2 give the second point.
Na3DPoint nearestOf(const std::vector<Na3DPoint>& points, const Na3DPoint& to, double start) {
    Na3DPoint best = to;
    double bestDistance = start;
    for (const Na3DPoint& p : points) {
        const double d = (p - to).length();
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

}  // namespace

bool pickCurve(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
               Na3DViewFigureBase* figure, const Na3DSegment& ray,
               Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    (void)normal;
    auto* f = dynamic_cast<Na3DViewNurbsCurve*>(figure);
    const Na3DNurbsCurve* c = f ? f->curve() : nullptr;
    if (!c || c->isEmpty()) return false;
    element = 1;
    std::vector<Na3DPoint> controls;
    f->getControlPoints(controls);
    if (view.figurePointMode == 2) {
        point = mean(controls);
        return true;
    }
    double b = 0, t = 0;
    if (!NaCurveSurfaceOps::getNearestParams(b, t, ray, *c)) return false;
    Na3DPoint onCurve;
    if (!c->getPoint(onCurve, t)) return false;
    const double s = spot.getSpotSize(onCurve);
    const Na3DPoint D = ray.getVector();
    const Na3DPoint Rq = ray.getPoint0() + D * b;
    // Rq is the ray's start plus b times D, so the dot product is b times the squared length of D
    // and is negative just when b is. With D = (0,0,2) and b = -0.5 it is -2: the nearest place
    // lies behind the start of the ray and is refused.
    if ((Rq - onCurve).length() > s || dotProduct(Rq - ray.getPoint0(), D) < 0) return false;
    point = onCurve;
    // The infinite limit lets the snap reach a control point however far it lies from the curve.
    if (view.figurePointMode == 1 && f->m_drawControlPolygon)
        point = nearestOf(controls, onCurve, std::numeric_limits<double>::infinity());
    return true;
}

bool pickSurface(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                 Na3DViewFigureBase* figure, const Na3DSegment& ray,
                 Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    (void)spot;
    auto* f = dynamic_cast<Na3DViewNurbsSurface*>(figure);
    const Na3DNurbsSurface* s = f ? f->surface() : nullptr;
    if (!s || s->isEmpty()) return false;
    element = 1;
    std::vector<Na3DPoint> controls;
    f->getCharacteristicPoints(controls);
    if (view.figurePointMode == 2) {
        point = mean(controls);
        return true;
    }
    std::vector<double> us, vs;
    if (!NaCurveSurfaceOps::intersectSurfaceSegment(us, vs, *s, ray)) return false;
    double best = NaHugeValue;
    bool hit = false;
    for (size_t k = 0; k < us.size(); ++k) {
        Na3DPoint p, n;
        // A crossing that cannot be evaluated is passed over, so the pick can still miss although
        // parameters were found.
        if (!s->getPointAndNormal(p, n, us[k], vs[k])) continue;
        const double d = (p - ray.getPoint0()).length();
        // Point and normal are taken together, so both belong to the crossing nearest to the ray's
        // start.
        if (d < best) {
            best = d;
            point = p;
            normal = n;
            hit = true;
        }
    }
    if (!hit) return false;
    // Snapping moves only the point; the normal remains that of the crossing.
    if (view.figurePointMode == 1 && f->m_controlPolygonDisplay)
        point = nearestOf(controls, point, NaHugeValue);
    return true;
}

}  // namespace NaNurbsFigurePick
