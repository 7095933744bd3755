#include "figures/mesh/NaMeshPicker.h"

#include <algorithm>
#include <cmath>

#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRayIntersect.h"
#include "view/Na3DViewHost.h"

namespace {

// The nearest triangle that the ray meets at or beyond its start, sides included: its index,
// with the crossing in `point`; -1, with `point` unwritten, when the ray meets none. A mesh and
// its ray scaled alike give the same triangle at any size.
int nearestMeshTriangleOnRay(Na3DPoint& point, const NaTSolidBase<char>& solid,
                             const Na3DSegment& ray) {
    // The slack beyond a side, in barycentric weight: what the area test of a point in a
    // triangle allows on a triangle of unit doubled area, here for a triangle of any size.
    constexpr double kSlack = 2.5e-6;
    const Na3DPoint D = ray.getVector();
    const Na3DPoint& R0 = ray.getPoint0();
    double best = NaHugeValue;
    int found = -1;
    for (int i = 0; i < solid.getTriangleCount(); ++i) {
        Na3DTriangle t;
        solid.getTriangle(t, i);
        double h, u, v;
        if (!intersectRayTriangle(h, u, v, R0, D, t.getPoint0(), t.getPoint1(), t.getPoint2()))
            continue;
        if (u < -kSlack || v < -kSlack || u + v > 1 + kSlack) continue;
        const Na3DPoint c = R0 + D * h;
        const double e = (c - R0).length();
        if (!(e < best)) continue;
        best = e;
        found = i;
        point = c;
    }
    return found;
}

}  // namespace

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
    const int i = nearestMeshTriangleOnRay(point, *s, ray);
    if (i < 0) return false;
    element = i;
    Na3DTriangle t;
    s->getTriangle(t, i);
    normal = t.getNormal();
    if (mode == 1) {
        const Na3DPoint c = point;
        double nearest = NaHugeValue, longest = 0;
        for (const Na3DPoint* k : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()}) {
            const double d = (*k - c).length();
            if (d < nearest) {
                nearest = d;
                point = *k;
            }
        }
        for (const Na3DPoint& side : {t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint1(),
                                      t.getPoint0() - t.getPoint2()})
            longest = std::max(longest, side.length());
        // A corner coordinate that is nothing beside the triangle's size shows as 0.
        const double zero = NaEpsilon * longest;
        if (std::fabs(point.x) < zero) point.x = 0;
        if (std::fabs(point.y) < zero) point.y = 0;
        if (std::fabs(point.z) < zero) point.z = 0;
    }
    return true;
}
