// Turning a window point of a view into a 3D point, normal, figure and element; the per-figure
// pick of points, segments, triangles and arcs; region selection.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "view/Na3DViewHost.h"
#include "view/NaPickHelpers.h"

namespace {

// Sets to 0 the coordinates that only rounding kept from 0: judged against the largest
// magnitude of the numbers the point was made from (its own coordinates and those of the ray
// or cursor it came from), so that a picked coordinate a small part really has is kept.
void zeroSmall(Na3DPoint& p, double magnitude) {
    naZeroRounding(p, std::max(magnitude, naLargestCoordinate(p)));
}

// Gives zeroSmall the scale of a point computed from a ray: rounding error grows with the
// coordinates that went into the sum, so a ray end at 50000 allows a larger residue than one at 5.
double rayMagnitude(const Na3DSegment& ray) {
    return std::max(naLargestCoordinate(ray.getPoint0()), naLargestCoordinate(ray.getPoint1()));
}

// The result of testing one segment against the ray within the spot size.
struct EdgeHit {
    bool hit = false;
    // Measured in world units from the edge to the ray; also filled in when the edge was tested
    // but lay beyond the spot size.
    double distance = 0;
    // Set only when hit is true; either the point on the edge or one of its ends, by the point
    // mode.
    Na3DPoint offered;
};

// Finds where the two infinite lines come closest, as parameter a along the edge and b along the
// ray, then accepts the place if it lies on the edge, not behind the ray's start, and within the
// spot size measured at that very place.
EdgeHit testEdge(const Na3DPoint& e0, const Na3DPoint& e1, const Na3DSegment& ray,
                 Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot, int pointMode) {
    EdgeHit r;
    double a = std::nan(""), b = std::nan("");
    Na3DPoint closest;
    getClosestPointsOfLines(a, b, closest, Na3DSegment(e0, e1), ray);
    // Parallel lines leave the parameters unset: the edge is missed.
    if (std::isnan(a) || std::isnan(b)) return r;
    // The edge is limited at both ends with a little slack so that its end points still count. The
    // ray is limited only at its start: b may exceed 1, since the ray's second point just gives
    // its direction here.
    if (a < -NaEpsilon || a > 1 + NaEpsilon || b < -NaEpsilon) return r;
    const Na3DPoint q = e0 + (e1 - e0) * a;
    const double s = spot.getSpotSize(q);
    const Na3DPoint rq = ray.getPoint0() + ray.getVector() * b;
    r.distance = (rq - q).length();
    if (r.distance > s) return r;
    r.hit = true;
    // The hit is decided at q before the end is chosen, so in mode 1 an end far from the pointer
    // may be offered: a = 0.3 gives e0, a = 0.5 or more gives e1.
    r.offered = pointMode == 1 ? (a < 0.5 ? e0 : e1) : q;
    return r;
}

// Whether a point lies within the spot size of the ray and not behind its start.
bool nearRay(const Na3DPoint& p, const Na3DSegment& ray,
             Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    // The tolerance is taken at the point's own depth, so a far point under perspective gets a
    // larger world tolerance for the same number of pixels.
    const double s = spot.getSpotSize(p);
    Na3DPoint foot;
    if (!getFootOnLine(foot, p, ray)) return false;
    if ((foot - p).length() > s) return false;
    // Only the sign counts, so the ray vector need not have unit length; there is no limit at the
    // ray's far end.
    return dotProduct(foot - ray.getPoint0(), ray.getVector()) >= 0;
}

// Rotates a vector about an axis through the origin, angle in radians. When no rotation matrix can
// be set up for the axis, the vector comes back unchanged, so callers get a usable value in either
// case.
Na3DPoint rotateAbout(const Na3DPoint& v, double angle, const Na3DPoint& axis) {
    Na3DTMatrix m;
    if (!setRotateAxisMatrix(m, angle, axis)) return v;
    Na3DHVector in, out;
    in.set(v);
    m.transformVector(out, in);
    return Na3DPoint(out.x, out.y, out.z);
}

}  // namespace

// World length of three pixels at the depth of the point. A one-pixel step is unprojected to a
// world vector v, v is laid at the point and projected back, and the pixels it covers there give
// the scale. If v is 0.02 long and covers 0.5 pixel at the point, the result is 3 * 0.02 / 0.5 =
// 0.12.
double Get3DPointByMouse_oneFigure_GetSpotSize_Normal::getSpotSize(const Na3DPoint& point) {
    const NaOpenGLFrame* f = m_view->frame;
    double sx, sy;
    f->worldToScreen(sx, sy, point);
    Na3DPoint a, b;
    f->screenToWorld(a, sx, sy);
    f->screenToWorld(b, sx + 1, sy);
    const Na3DPoint v = b - a;
    double qx, qy;
    f->worldToScreen(qx, qy, point + v);
    const double pixels = std::sqrt((qx - sx) * (qx - sx) + (qy - sy) * (qy - sy));
    return 3.0 * v.length() / pixels;
}

namespace {
// A static inside a function is built on first use, so pickers may be registered from initialisers
// of other source files whatever order those run in. The map is shared by all views.
std::map<int, Na3DView::FigurePicker>& figurePickers() {
    static std::map<int, Na3DView::FigurePicker> pickers;
    return pickers;
}

// Empty until something is registered; Get3DPointByMouse checks for that before calling it. There
// is a single slot for all views.
Na3DView::SurfacePicker& surfacePicker() {
    static Na3DView::SurfacePicker picker;
    return picker;
}
}  // namespace

void Na3DView::registerSurfacePicker(SurfacePicker picker) {
    surfacePicker() = std::move(picker);
}

// A later registration for the same type replaces the earlier one, and an empty picker removes it,
// which hands the type back to the switch in Get3DPointByMouse_oneFigure.
void Na3DView::registerFigurePicker(int type, FigurePicker picker) {
    if (picker)
        figurePickers()[type] = std::move(picker);
    else
        figurePickers().erase(type);
}

// Tests one figure against the ray and offers a point by figurePointMode: 1 gives an end or corner
// (the centre for a full circle), 2 the centre, other values the place hit. The normal is not
// written for points or in mode 2, so the caller's value stands. On false the outputs must be
// ignored, as the arc case may have written the point already.
bool Na3DView::Get3DPointByMouse_oneFigure(Na3DPoint& point, Na3DPoint& normal, int& element,
                                           Na3DViewFigureBase* figure, const Na3DSegment& ray,
                                           Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    element = 1;
    const NaFigureType type = figure->getType();
    // Looked up before the switch, so a registered picker also overrides the types handled below.
    // It finds element already set to 1.
    if (const auto it = figurePickers().find(type); it != figurePickers().end())
        return it->second(*this, point, normal, element, figure, ray, spot);
    Na3DFigure* geometry = figure->m_geometry;
    const int mode = figurePointMode;

    auto boxCentre = [&] {
        double mx, my, mz, nx, ny, nz;
        figure->getBoundingBox(mx, my, mz, nx, ny, nz);
        return Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
    };

    switch (type) {
        case kFigPoint: {
            auto* p = dynamic_cast<Na3DPoint*>(geometry);
            if (!p || !nearRay(*p, ray, spot)) return false;
            point = *p;
            return true;
        }
        case kFigSegment: {
            auto* s = dynamic_cast<Na3DSegment*>(geometry);
            if (!s) return false;
            // No test against the ray in mode 2, here and in the other cases: being called for
            // this figure is enough. Get3DPointByMouse calls only for figures the frame's pick has
            // named.
            if (mode == 2) {
                point = (s->getPoint0() + s->getPoint1()) * 0.5;
                return true;
            }
            const EdgeHit e = testEdge(s->getPoint0(), s->getPoint1(), ray, spot, mode);
            if (!e.hit) return false;
            point = e.offered;
            // For a segment the normal is its direction, unnormalised, not a perpendicular; the
            // caller may still reverse it.
            normal = s->getPoint1() - s->getPoint0();
            return true;
        }
        case kFigTriangle: {
            auto* t = dynamic_cast<Na3DTriangle*>(geometry);
            if (!t) return false;
            const Na3DPoint* c[3] = {&t->getPoint0(), &t->getPoint1(), &t->getPoint2()};
            if (mode == 2) {
                point = (*c[0] + *c[1] + *c[2]) * (1.0 / 3.0);
                return true;
            }
            // In wire frame a ray through the middle of the triangle is a miss; only its edges
            // count. Among edges within the spot size the one closest to the ray wins, not the one
            // closest to the eye.
            if (viewManager && viewManager->isWireFrame()) {
                double best = NaHugeValue;
                bool hit = false;
                for (int k = 0; k < 3; ++k) {
                    const EdgeHit e = testEdge(*c[k], *c[(k + 1) % 3], ray, spot, mode);
                    if (e.hit && e.distance < best) {
                        best = e.distance;
                        point = e.offered;
                        hit = true;
                    }
                }
                if (!hit) return false;
                normal = t->getNormal();
                return true;
            }
            Na3DPoint crossing;
            int where = 0;
            if (!intersectLineTriangle(crossing, where, ray, *t)) return false;
            point = crossing;
            // The corner nearest to the crossing is offered however far away it is; the spot size
            // plays no part once the ray has hit the face.
            if (mode == 1) {
                double best = NaHugeValue;
                for (const Na3DPoint* corner : c) {
                    const double d = (*corner - crossing).length();
                    if (d < best) {
                        best = d;
                        point = *corner;
                    }
                }
            }
            normal = t->getNormal();
            return true;
        }
        case kFigArc: {
            auto* arc = dynamic_cast<Na3DArc*>(geometry);
            if (!arc) return false;
            const Na3DPoint& C = arc->getCenter();
            if (mode == 2) {
                point = C;
                return true;
            }
            const Na3DPoint& N = arc->getNormal();
            // S runs from the centre to the start of the arc, so its length is the radius and C +
            // S is the start point.
            const Na3DPoint& S = arc->getStartVector();
            const double r = S.length();
            Na3DPoint X;
            if (!intersectLinePlane(X, ray, N, C)) return false;
            // The direction from the centre, however small the arc.
            Na3DPoint v = naScaledDirection(X - C);
            // Stretched to the radius, v leads from the centre to the point of the whole circle
            // nearest the crossing. From here on the test concerns that rim point, not the
            // crossing itself.
            if (!v.setLength(r)) return false;
            if (arc->isFullCircle()) {
                point = C + v;
                // The rim must be near the ray; pointing inside the circle is a miss. This comes
                // before mode 1 replaces the point by the centre, which would otherwise be the
                // point tested.
                if (!nearRay(point, ray, spot)) return false;
                if (mode == 1) point = C;
                normal = N;
                return true;
            }
            const double w = arc->getAngle();
            const Na3DPoint E = rotateAbout(S, w, N);
            // True when the turn from a to b about N is between 0 and 180 degrees, by the sign of
            // its sine. It cannot tell larger turns apart, hence the two cases below.
            auto orient = [&](const Na3DPoint& a, const Na3DPoint& b) {
                return dotProduct(crossProduct(a, b), N) >= 0;
            };
            const bool base = orient(S, E);
            bool inSweep;
            if (w <= NaPi) {
                // Up to half a turn, v is in the sweep when S to v and v to E turn the same way as
                // S to E. With a sweep of 90 degrees, v at 30 passes both tests; v at 135 fails
                // the second, as v to E turns back by 45.
                inSweep = orient(S, v) == base && orient(v, E) == base;
            } else {
                // Beyond half a turn the signs are ambiguous, so the sweep is split at its middle
                // M and v must lie in one half. With a sweep of 270 degrees M is at 135: v at 200
                // is past M and 70 before E, so it is in; v at 300 is past both and is out.
                const Na3DPoint M = rotateAbout(S, w / 2, N);
                const bool want = !base;
                inSweep = (orient(S, v) == want && orient(v, M) == want) ||
                          (orient(v, M) == !want && orient(v, E) == want);
            }
            point = C + v;
            const double s = spot.getSpotSize(point);
            if (!nearRay(point, ray, spot)) return false;
            const bool startNearer = (v - E).squaredLength() > (v - S).squaredLength();
            const Na3DPoint end = startNearer ? S : E;
            if (inSweep) {
                if (mode == 1) point = C + end;
            } else {
                // Outside the sweep the arc can still be hit near an end, within the spot size,
                // and then the end itself is offered in mode 0 too, so that the point never leaves
                // the arc.
                if ((v - end).length() > s) return false;
                point = C + end;
            }
            normal = N;
            return true;
        }
        case kFigLight:
        case kFigMetaBall:
        case kFigEllipsoidMetaBall:
        case kFigLineMetaBall:
        case kFigBoxMetaBall:
        case kFigTorusMetaBall:
        case kFigCylinderMetaBall:
        case kFigPyramidMetaBall:
        case kFigConeMetaBall:
        case kFigJoint:
        case kFigTriangleMesh:
        case kFigPolyline:
        case kFigCameraPath:
        case kFigNurbsCurve:
        case kFigNurbsSurface:
        case kFigSubdivisionSurface:
        case kFigHeightField:
        case kFigPartReference:
        case kFigText:
            // Kinds not picked on their geometry here: only their centre can be offered.
            if (mode != 2) return false;
            point = boxCentre();
            return true;
    }
    // Reached by types that have neither a case above nor a registered picker: they are missed in
    // every mode.
    return false;
}

bool Na3DView::pointUnderMouse(const QPoint& mouse, Na3DPoint& point) {
    // Checked before the casts below, since a negative coordinate turned into unsigned would
    // become a huge positive one.
    if (mouse.x() < 0 || mouse.y() < 0) return false;
    Na3DPoint normal;
    int figure = -1, element = -1;
    return Get3DPointByMouse(point, normal, figure, element, static_cast<unsigned>(mouse.x()),
                             static_cast<unsigned>(mouse.y()));
}

// Tries the sources in a fixed order: the 3D cursor, which when switched on decides alone, then
// the figures, then the drawing plane if no figure gave a point. A figureIndex of -1 with a true
// result means the point came from the cursor, the metaball surface or the drawing plane.
bool Na3DView::Get3DPointByMouse(Na3DPoint& point, Na3DPoint& normal, int& figureIndex,
                                 int& element, unsigned x, unsigned y) {
    figureIndex = -1;
    element = 0;

    if (pickAt3DCursor) {
        Na3DCursorDObject* cursor = viewManager ? viewManager->get3DCursor() : nullptr;
        if (!cursor) return false;
        double ax, ay, az;
        cursor->getAnglesDeg(ax, ay, az);
        Na3DTMatrix r;
        setRotateXYZMatrix(r, ax * 0.0174532925199433, ay * 0.0174532925199433,
                           az * 0.0174532925199433);
        const double h = 0.5 * cursor->m_sizeZ;
        // Column 2 of the rotation is the cursor's own z axis in world space. The normal stays
        // this axis in all three modes, including the one that takes the opposite end.
        normal = Na3DPoint(r.get(0, 2), r.get(1, 2), r.get(2, 2));
        normal.normalize();
        // With an unrotated cursor centred at z = 10 and a z size of 4, the modes 0, 1 and 2 give
        // z = 12, 10 and 8.
        switch (cursorPointMode) {
            case 0:
                point = cursor->m_center + normal * h;
                break;
            case 1:
                point = cursor->m_center;
                break;
            case 2:
                point = cursor->m_center - normal * h;
                break;
            default:
                return false;
        }
        zeroSmall(point, std::max(naLargestCoordinate(cursor->m_center), std::fabs(h)));
        return true;
    }

    Na3DSegment ray;
    frame->screenToRay(ray, x, y);
    // Taken before clipping moves an end of the ray, so the facing tests further down use the full
    // view direction and not a vector that may have shrunk.
    const Na3DPoint D = ray.getVector();

    if (clipMode == 1 || clipMode == 2) {
        const double d0 = getSignedDistanceToPlane(ray.getPoint0(), drawingPlane);
        const double d1 = getSignedDistanceToPlane(ray.getPoint1(), drawingPlane);
        const bool hideAbove = clipMode == 1;
        // With both ends on the hidden side nothing can be picked, not even the drawing plane.
        if (hideAbove ? (d0 > 0 && d1 > 0) : (d0 < 0 && d1 < 0)) return false;
        if (d0 * d1 < 0) {
            Na3DPoint crossing;
            if (intersectLineTrianglePlane(crossing, ray, drawingPlane)) {
                // The end on the hidden side moves to the plane. In clip mode 1, distances 5 at
                // the start and -3 at the end replace the start; -3 and 5 replace the end. A moved
                // start is also where distances to the figures are measured from.
                const bool replaceStart = hideAbove ? d0 > 0 : d0 < 0;
                if (replaceStart)
                    ray.setPoint0(crossing);
                else
                    ray.setPoint1(crossing);
            }
        }
    }

    normal = Na3DPoint(0, 0, 1);

    if (pickOnFigures) {
        std::vector<int> names;
        frame->pickFigures(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true);
        if (frame->lastPassAborted() && !synchronousDrawing) frame->requestDraw();
        CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr;
        const int figureCount = doc ? static_cast<int>(doc->m_figures.size()) : 0;
        // Squared distance from the ray's start to the best point so far; staying infinite means
        // that no candidate gave a point.
        double best = std::numeric_limits<double>::infinity();
        Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(this);
        for (int index : names) {
            if (index < 0) continue;
            if (index < figureCount) {
                // Fresh variables for each candidate, so that a failed or farther pick cannot
                // disturb the best result.
                Na3DPoint p, n;
                int e = 1;
                if (!Get3DPointByMouse_oneFigure(p, n, e, doc->m_figures[index], ray, spot))
                    continue;
                // Measured to the offered point, so in the corner and centre modes it is that
                // point, not the place under the pointer, which decides between overlapping
                // figures. On a tie the earlier name stays.
                const double s = (p - ray.getPoint0()).squaredLength();
                if (s < best) {
                    best = s;
                    point = p;
                    normal = n;
                    figureIndex = index;
                    element = e;
                }
            }
            // Names at or beyond the figure count belong to the polygonised metaball surface;
            // its point lies on the surface itself, not on its polygons.
            else if (doc && surfacePicker()) {
                const Na3DPoint O = ray.getPoint0(), R = ray.getVector();
                double t = 0;
                Na3DPoint n;
                if (!surfacePicker()(*doc, O, R, t, n)) continue;
                // t counts in lengths of R, which is not normalised; multiplying it out gives the
                // same squared world distance that the figures use, so the two can be compared.
                const double s = (R * t).squaredLength();
                if (s < best) {
                    best = s;
                    point = O + R * t;
                    normal = n;
                    // Needed when a figure was the best so far: its index must not stay with a
                    // point of the surface.
                    figureIndex = -1;
                    element = 0;
                }
            }
        }
        if (best < std::numeric_limits<double>::infinity()) {
            zeroSmall(point, rayMagnitude(ray));
            Na3DPoint unit = D;
            unit.normalize();
            // Facing away by the angle, whatever the length of the normal the figure gives.
            if (dotProduct(normal, unit) > NaEpsilon * normal.length() * unit.length())
                normal = normal * -1.0;
            return true;
        }
    }

    if (pickOnDrawingPlane) {
        Na3DPoint crossing;
        if (!intersectLineTrianglePlane(crossing, ray, drawingPlane)) return false;
        if (!naSensiblePlaneCrossing(crossing, ray)) return false;
        // The crossing is computed from the ray and the plane together, so the plane's origin
        // counts towards the rounding scale as well.
        const double magnitude =
            std::max(rayMagnitude(ray), naLargestCoordinate(drawingPlane.getPoint0()));
        // Done before the snap, which works from the crossing; the grid point is a newly computed
        // value and is cleaned again further down.
        zeroSmall(crossing, magnitude);
        point = crossing;
        // A point the grid cannot snap (no spacing, a crossing off the plane) stays where the
        // ray meets the plane, never at the plane's origin.
        double i = 0, j = 0;
        if (drawingPlanePointMode == 1 && planeDrawObject->snapToGrid(i, j, crossing))
            planeDrawObject->getGridPoint(point, i, j);
        figureIndex = -1;
        const Na3DPoint& p0 = drawingPlane.getPoint0();
        normal = crossProduct(drawingPlane.getPoint1() - p0, drawingPlane.getPoint2() - p0);
        // Turns the normal towards the viewer. It is the raw cross product of two plane edges, so
        // its length depends on the plane's three points.
        if (dotProduct(normal, D) > 0) normal = normal * -1.0;
        zeroSmall(point, magnitude);
        return true;
    }
    return false;
}

// Selects the candidates whose characteristic points, projected to the window, all lie inside the
// polygon; a figure only partly enclosed is left out. Indices are appended to result without
// clearing it, and a candidate listed twice is added twice.
void Na3DView::selectFiguresInRegion(std::vector<int>& result,
                                     const std::vector<Na3DPoint>& polygon,
                                     const std::vector<unsigned>& candidates) {
    if (polygon.size() < 3) return;  // encloses nothing
    std::vector<Na3DSegment> loops;
    double pminX = NaHugeValue, pmaxX = -NaHugeValue, pminY = NaHugeValue, pmaxY = -NaHugeValue;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Na3DPoint a(polygon[i].x, polygon[i].y, 0);
        // The remainder joins the last point back to the first, so the polygon must be given
        // without repeating its first point.
        const Na3DPoint& nb = polygon[(i + 1) % polygon.size()];
        loops.emplace_back(a, Na3DPoint(nb.x, nb.y, 0));
        pminX = std::min(pminX, a.x);
        pmaxX = std::max(pmaxX, a.x);
        pminY = std::min(pminY, a.y);
        pmaxY = std::max(pmaxY, a.y);
    }
    CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr;
    if (!doc) return;
    Na3DTMatrix w;
    frame->getWorldToWindowMatrix(w);
    for (unsigned k : candidates) {
        if (k >= doc->m_figures.size()) continue;
        std::vector<Na3DPoint> points;
        doc->m_figures[k]->getCharacteristicPoints(points);
        std::vector<Na3DPoint> window;
        double minX = NaHugeValue, maxX = -NaHugeValue, minY = NaHugeValue, maxY = -NaHugeValue;
        for (const auto& p : points) {
            Na3DHVector v;
            v.set(p);
            const Na3DHVector q = w * v;
            const double div = q.w;
            // A point in the eye's plane has no place in the window: w is nothing there but what
            // rounding of its terms leaves, whatever the size of the scene.
            const double terms = std::fabs(w.get(3, 0) * p.x) + std::fabs(w.get(3, 1) * p.y) +
                                 std::fabs(w.get(3, 2) * p.z) + std::fabs(w.get(3, 3));
            // Only this point is dropped; the figure is judged by its others. With terms of 2000
            // the limit is 2e-9. The negated comparison also drops a div that is not a number.
            if (!(std::fabs(div) > 1e-12 * terms)) continue;
            const Na3DPoint s(q.x / div, q.y / div, 0);
            window.push_back(s);
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
        // The inside flag starts as true, so a figure without a single projected point must not
        // get as far as the loop below.
        if (window.empty()) continue;
        // The box test keeps the inside test's slack, so that a point on the outline stays in.
        const double slack = 100 * NaEpsilon;
        // Quick rejection only: a polygon spanning x from 100 to 200 rules out a figure at 210 to
        // 250 at once, while one at 190 to 250 goes on to the point by point test, which decides.
        if (pminX - slack > maxX || pmaxX + slack < minX || pminY - slack > maxY ||
            pmaxY + slack < minY)
            continue;
        bool inside = true;
        for (const auto& s : window) {
            unsigned place = 0;
            if (!isPointInsideLoops(place, s, loops)) {
                inside = false;
                break;
            }
        }
        if (inside) result.push_back(static_cast<int>(k));
    }
}
