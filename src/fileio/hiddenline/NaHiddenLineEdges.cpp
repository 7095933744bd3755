// Phase 1 of hidden-line removal: the lines each figure kind draws that can be seen, and the
// triangles that can hide them.
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTSolidBase.h"

namespace {

constexpr double kDegree = 0.0174532925199433;
// Silhouette tolerances of the dot products of unit normals with the view direction.
constexpr double kMeshTolerance = 0.0001;
constexpr double kSurfaceTolerance = 0.001;

// The faces on the two sides of an edge face apart along the view direction d: one faces the
// viewer, the other does not.
bool facesApart(double a, double b, double tolerance) {
    return (a < -tolerance && b > -tolerance) || (b < -tolerance && a > -tolerance);
}

}  // namespace

NaModelFrame NaHiddenLineRemoval::judgingFrameOf(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPointBounds box;
    for (Na3DViewFigureBase* f : figures) {
        if (!f || !f->isShown()) continue;
        switch (f->getType()) {
            case kFigSegment:
            case kFigTriangle:
            case kFigTriangleMesh:
            case kFigPolyline:
            case kFigNurbsCurve:
            case kFigNurbsSurface: {
                double b[6];
                f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
                box.add(b[0], b[1], b[2]);
                box.add(b[3], b[4], b[5]);
                break;
            }
            NA_FIG_CASES_METABALL:
            case kFigPoint:
            case kFigLight:
            case kFigCameraPath:
            case kFigSubdivisionSurface:
            case kFigHeightField:
            case kFigJoint:
            case kFigPartReference:
            case kFigArc:
            case kFigText:
                // They draw no line here (see addFigure).
                break;
        }
    }
    // Moved to the model only where it lies farther from the origin than sixteen times its size:
    // nearer, its coordinates hold as many digits of it as the frame's would, and the judgements
    // take the figures' coordinates as they are (scaled by a power of two for a model of another
    // size), as they always have.
    const NaModelFrame frame = NaModelFrame::into(box, 1, 1024);
    if (box.largestMagnitude() <= 16 * box.extent()) return NaModelFrame::scaling(frame.scale());
    return frame;
}

void NaHiddenLineRemoval::extractEdges(const std::vector<Na3DViewFigureBase*>& figures) {
    beginPhase();
    m_frame = judgingFrameOf(figures);
    m_frameMoves = m_frame.moves();
    m_frameIdentity = m_frame.isIdentity();
    judgePlanes();
    const int n = static_cast<int>(figures.size());
    for (int i = 0; i < n; ++i) {
        Na3DViewFigureBase* f = figures[i];
        if (!f || !f->isShown()) continue;
        addFigure(f, i);
        reportItem(0.0, 0.2, i, n);
    }
}

void NaHiddenLineRemoval::addFigure(Na3DViewFigureBase* figure, int owner) {
    switch (figure->getType()) {
        case kFigSegment:
            if (auto* s = dynamic_cast<Na3DSegment*>(figure->m_geometry)) addHiddenLineEdge(*s);
            break;
        case kFigTriangle:
            if (auto* t = dynamic_cast<Na3DTriangle*>(figure->m_geometry)) {
                addHiddenLineEdge(Na3DSegment(t->getPoint0(), t->getPoint1()));
                addHiddenLineEdge(Na3DSegment(t->getPoint1(), t->getPoint2()));
                addHiddenLineEdge(Na3DSegment(t->getPoint2(), t->getPoint0()));
                addOccluder(*t, owner);
            }
            break;
        case kFigTriangleMesh:
            addMesh(figure, owner);
            break;
        case kFigPolyline:
            // Polylines hide nothing.
            if (auto* p = dynamic_cast<NaPolyLine*>(figure->m_geometry))
                for (int i = 0; i < p->getSegmentCount(); ++i)
                    addHiddenLineEdge(p->getSegment(i).first);
            break;
        case kFigNurbsCurve:
            addCurve(static_cast<Na3DViewNurbsCurve*>(figure));
            break;
        case kFigNurbsSurface:
            addSurface(static_cast<Na3DViewNurbsSurface*>(figure), owner);
            break;
        NA_FIG_CASES_METABALL:
        case kFigPoint:
        case kFigLight:
        case kFigCameraPath:
        case kFigSubdivisionSurface:
        case kFigHeightField:
        case kFigJoint:
        case kFigPartReference:
        case kFigArc:
        case kFigText:
            // Points, lights, metaballs, camera paths, subdivision surfaces, height fields,
            // joints, part references, arcs and texts draw no line here.
            break;
    }
}

void NaHiddenLineRemoval::addSolidSides(const NaTSolidBase<char>& solid, bool everySide,
                                        double tolerance, const double* creaseLimit) {
    addFramedSolidSides(solid, NaModelFrame(), everySide, tolerance, creaseLimit);
}

void NaHiddenLineRemoval::addFramedSolidSides(const NaTSolidBase<char>& solid,
                                              const NaModelFrame& frame, bool everySide,
                                              double tolerance, const double* creaseLimit) {
    const bool identity = frame.isIdentity();
    auto back = [&](const Na3DPoint& p) { return identity ? p : frame.fromFrame(p); };
    const int sides = solid.getSideCount();
    for (int i = 0; i < sides; ++i) {
        const NaTSolidBase<char>::SideTag* side = solid.getSideTag(i);
        const Na3DSegment segment(back(*side->start), back(*side->end));
        if (everySide || !side->secondTriangle) {
            addHiddenLineEdge(segment);
            continue;
        }
        // A face's normal is judged against its own sides: the fine triangles of a small part
        // have the normals the same part has drawn large.
        const Na3DTriangle& a = side->firstTriangle->geometry();
        const Na3DTriangle& b = side->secondTriangle->geometry();
        const Na3DPoint nA = naTriangleUnitNormal(a.getPoint0(), a.getPoint1(), a.getPoint2());
        const Na3DPoint nB = naTriangleUnitNormal(b.getPoint0(), b.getPoint1(), b.getPoint2());
        if (creaseLimit && dotProduct(nA, nB) < *creaseLimit) {
            addHiddenLineEdge(segment);
            continue;
        }
        const Na3DPoint d = viewDirectionAt(back(side->midpoint()));
        if (facesApart(dotProduct(nA, d), dotProduct(nB, d), tolerance)) addHiddenLineEdge(segment);
    }
}

void NaHiddenLineRemoval::addMesh(Na3DViewFigureBase* figure, int owner) {
    auto* mesh = static_cast<Na3DViewTPolyMesh*>(figure);
    const NaTPolyMesh* solid = mesh->getSolid();
    if (!solid) return;
    const double limit = std::cos(mesh->m_smoothingAngle * kDegree) + NaEpsilon;
    addSolidSides(*solid, !mesh->isSmoothDrawing(), kMeshTolerance, &limit);
    Na3DTriangle t;
    for (int i = 0; i < solid->getTriangleCount(); ++i) {
        solid->getTriangle(t, i);
        addOccluder(t, owner);
    }
}

void NaHiddenLineRemoval::addCurve(Na3DViewNurbsCurve* figure) {
    // The figure's display points: divisions + 1 a span, neighbouring spans sharing their end.
    const Na3DNurbsCurve* curve = figure->curve();
    if (!curve) return;
    const int divisions = std::max(1, figure->m_divisions);
    const int degree = curve->getDegree();
    const std::vector<double>& knots = curve->getKnots();
    const std::vector<float>& points = figure->drawPoints();
    auto point = [&points](size_t i) {
        return Na3DPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    };
    const int spans = figure->getSpanCount();
    for (int i = 0; i < spans; ++i) {
        const size_t k = static_cast<size_t>(i + degree + 1);
        if (k >= knots.size()) break;
        // A span between equal knots draws nothing.
        if (knots[k] - knots[k - 1] < NaEpsilon) continue;
        const size_t first = static_cast<size_t>(i) * divisions;
        if (3 * (first + divisions + 1) > points.size()) break;
        for (int j = 0; j < divisions; ++j)
            addHiddenLineEdge(Na3DSegment(point(first + j), point(first + j + 1)));
    }
}

void NaHiddenLineRemoval::addSurface(Na3DViewNurbsSurface* figure, int owner) {
    if (!figure->surface()) return;
    // The tessellation is kept only while the surface is displayed and no edit is pending.
    if (!figure->m_surfaceDisplay || figure->m_changePending || figure->getTriangleCount() == 0)
        figure->updateTessellation();
    if (figure->isTrimmed())
        addTrimmedSurface(figure, owner);
    else
        addGridSurface(figure, owner);
}

void NaHiddenLineRemoval::addGridSurface(Na3DViewNurbsSurface* figure, int owner) {
    const NaSurfaceDisplayCache& cache = figure->displayCache();
    const Na3DNurbsSurface& surface = *figure->surface();
    if (cache.isTrimmed() || cache.getValueCount() == 0) return;
    const int d = cache.getDivisions();
    const int su = cache.getPatchCountU(), sv = cache.getPatchCountV();
    const int pu = surface.getDegree(1), pv = surface.getDegree(2);
    const std::vector<double>& ku = surface.getKnots(1);
    const std::vector<double>& kv = surface.getKnots(2);
    if (static_cast<int>(ku.size()) < su + 2 * pu + 1 ||
        static_cast<int>(kv.size()) < sv + 2 * pv + 1)
        return;
    const bool closedU = surface.isClosed(1), closedV = surface.isClosed(2);

    const int side = d + 1;
    std::vector<float> positions(3 * side * side), normals(3 * side * side);
    std::vector<Na3DPoint> nA(static_cast<size_t>(d) * d), nB(static_cast<size_t>(d) * d);
    auto P = [&](int r, int c) {
        const float* v = &positions[3 * (r * side + c)];
        return Na3DPoint(v[0], v[1], v[2]);
    };
    const Na3DPoint zero;
    // S(p, q): the faces on the two sides of the edge a..b face apart along the view.
    auto silhouette = [&](const Na3DPoint& p, const Na3DPoint& q, const Na3DPoint& a,
                          const Na3DPoint& b) {
        if (p == zero || q == zero) return false;
        const Na3DPoint view = viewDirectionAt((a + b) * 0.5);
        return facesApart(dotProduct(p, view), dotProduct(q, view), kSurfaceTolerance);
    };

    for (int j = 0; j < su; ++j) {
        for (int k = 0; k < sv; ++k) {
            if (!(std::fabs(ku[j + pu + 1] - ku[j + pu]) > NaEpsilon &&
                  std::fabs(kv[k + pv + 1] - kv[k + pv]) > NaEpsilon))
                continue;
            cache.getPatchGrid(positions.data(), normals.data(), j, k);
            // Two face normals a cell: (C, A, B) and (C, B, D), each judged against the sides it
            // is crossed from.
            auto faceNormal = [](const Na3DPoint& u, const Na3DPoint& v) {
                return naDirection(crossProduct(u, v), u.length() * v.length());
            };
            for (int c = 0; c < d; ++c) {
                for (int r = 0; r < d; ++r) {
                    const Na3DPoint A = P(r, c), B = P(r, c + 1), C = P(r + 1, c),
                                    D = P(r + 1, c + 1);
                    nA[c * d + r] = faceNormal(A - C, B - A);
                    nB[c * d + r] = faceNormal(B - C, D - B);
                }
            }
            for (int c = 0; c < d; ++c) {
                for (int r = 0; r < d; ++r) {
                    const Na3DPoint A = P(r, c), B = P(r, c + 1), C = P(r + 1, c),
                                    D = P(r + 1, c + 1);
                    const Na3DPoint& a = nA[c * d + r];
                    const Na3DPoint& b = nB[c * d + r];
                    // The knot lines at the span's first v and first u always show.
                    if (r == 0 || silhouette(a, nB[c * d + r - 1], A, B))
                        addHiddenLineEdge(Na3DSegment(A, B));
                    if (c == 0 || silhouette(a, nB[(c - 1) * d + r], A, C))
                        addHiddenLineEdge(Na3DSegment(A, C));
                    // The last boundaries, unless the surface closes there.
                    if (!closedU && j == su - 1 && c == d - 1) addHiddenLineEdge(Na3DSegment(B, D));
                    if (!closedV && k == sv - 1 && r == d - 1) addHiddenLineEdge(Na3DSegment(C, D));
                    if (silhouette(a, b, B, C)) addHiddenLineEdge(Na3DSegment(B, C));
                    addOccluder(Na3DTriangle(A, C, B), owner);
                    addOccluder(Na3DTriangle(B, C, D), owner);
                }
            }
        }
    }
}

void NaHiddenLineRemoval::addTrimmedSurface(Na3DViewNurbsSurface* figure, int owner) {
    // The tessellation's triangles joined where their corners meet, so that neighbours share
    // their sides; the sides then show where they are open or on the silhouette. The joining
    // judges the corners scaled as every judgement here is (see judged).
    NaTSolidBase<char> solid;
    const int count = figure->getTriangleCount();
    for (int k = 0; k < count; ++k) {
        Na3DPoint p[3], n[3];
        figure->getTriangle(p, n, k);
        solid.addTriangle(judged(Na3DTriangle(p[0], p[1], p[2])), 0);
    }
    solid.lock();
    addFramedSolidSides(solid, m_frame, false, kSurfaceTolerance, nullptr);
    Na3DTriangle t;
    for (int i = 0; i < solid.getTriangleCount(); ++i) {
        solid.getTriangle(t, i);
        addOccluder(
            Na3DTriangle(unjudged(t.getPoint0()), unjudged(t.getPoint1()), unjudged(t.getPoint2())),
            owner);
    }
}
