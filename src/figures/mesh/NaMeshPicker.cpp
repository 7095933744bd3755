#include "figures/mesh/NaMeshPicker.h"

#include <cmath>

#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "view/Na3DViewHost.h"

bool pickTriangleMesh(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                      Na3DViewFigureBase* figure, const Na3DSegment& ray,
                      Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(figure);
    const NaTPolyMesh* s = mesh ? mesh->getSolid() : nullptr;
    if (!s || s->getPointCount() == 0) return false;
    element = 1;
    const int mode = view.figurePointMode;
    if (mode == 2) {
        Na3DPoint sum;
        for (int i = 0; i < s->getPointCount(); ++i) sum += *s->getPoint(i);
        point = sum * (1.0 / s->getPointCount());
        return true;
    }
    if (mesh->m_drawingMethod == 2) return false;
    const Na3DPoint D = ray.getVector();
    const Na3DPoint& R0 = ray.getPoint0();
    double best = NaHugeValue;
    bool hit = false;

    // ---- Sides, where the faces show as lines.
    const bool wire =
        (view.viewManager && view.viewManager->isWireFrame()) || mesh->m_drawingMethod == 1;
    if (wire) {
        for (int i = 0; i < s->getSideCount(); ++i) {
            const auto* side = s->getSideTag(i);
            const Na3DPoint& e0 = *side->start;
            const Na3DPoint& e1 = *side->end;
            double a = std::nan(""), b = std::nan("");
            Na3DPoint closest;
            getClosestPointsOfLines(a, b, closest, Na3DSegment(e0, e1), ray);
            // A side parallel to the ray leaves the parameters unset: it is missed.
            if (std::isnan(a) || std::isnan(b)) continue;
            if (a < -NaEpsilon || a > 1 + NaEpsilon || b < -NaEpsilon) continue;
            const Na3DPoint q = e0 + (e1 - e0) * a;
            const double d = (R0 + D * b - q).length();
            if (d > spot.getSpotSize(q) || !(d < best)) continue;
            best = d;
            hit = true;
            point = mode == 1 ? (a < 0.5 ? e0 : e1) : q;
            const auto* t = side->firstTriangle ? side->firstTriangle : side->secondTriangle;
            normal = t ? t->geometry().getNormal() : Na3DPoint();
        }
        return hit;
    }

    // ---- Faces: the nearest crossing along the ray.
    for (int i = 0; i < s->getTriangleCount(); ++i) {
        Na3DTriangle t;
        s->getTriangle(t, i);
        Na3DPoint c;
        if (!intersectLineTrianglePlane(c, ray, t) || !isPointInTriangle(c, t)) continue;
        if (dotProduct(c - R0, D) < 0) continue;
        const double e = (c - R0).length();
        if (!(e < best)) continue;
        best = e;
        hit = true;
        element = i;
        normal = t.getNormal();
        point = c;
        if (mode == 1) {
            double nearest = NaHugeValue;
            for (const Na3DPoint* k : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()}) {
                const double d = (*k - c).length();
                if (d < nearest) {
                    nearest = d;
                    point = *k;
                }
            }
        }
    }
    if (hit && mode == 1) {
        if (std::fabs(point.x) < NaEpsilon) point.x = 0;
        if (std::fabs(point.y) < NaEpsilon) point.y = 0;
        if (std::fabs(point.z) < NaEpsilon) point.z = 0;
    }
    return hit;
}
