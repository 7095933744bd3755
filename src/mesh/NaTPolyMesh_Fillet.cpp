// Bevel of a selected part whose border lies in one plane: the part is cut out, lifted and
// shrunk at its border, and the gap is filled with bevel faces of a chosen cross-section.
#include <cmath>

#include "foundation/NaLinePlane.h"
#include "mesh/NaMeshWorkFrame.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

constexpr double kHalfPi = 1.57079632679489661923;

// On a border side: the neighbouring border sides at its two ends (A, then B).
class NaTPolyMesh_EdgeAddedDataForFillet : public NaTSolidBase_AddedData {
public:
    const Side* neighbour[2] = {nullptr, nullptr};
    bool border = false;
};

// On a point: its displacement, once computed.
class NaTPolyMesh_VertAddedDataForFillet : public NaTSolidBase_AddedData {
public:
    Na3DPoint displacement;
    bool set = false;
};

class SelectedMark : public NaTSolidBase_AddedData {
public:
    bool selected = false;
};

bool selected(const Tri* t) {
    return t && static_cast<SelectedMark*>(t->addedData)->selected;
}
NaTPolyMesh_EdgeAddedDataForFillet* srec(const Side* s) {
    return static_cast<NaTPolyMesh_EdgeAddedDataForFillet*>(s->addedData);
}
NaTPolyMesh_VertAddedDataForFillet* vrec(const Point* p) {
    return static_cast<NaTPolyMesh_VertAddedDataForFillet*>(p->addedData);
}

// The border side's selected triangle, and its ends A, B as that triangle runs it.
const Tri* selectedTriangle(const Side* s) {
    return selected(s->firstTriangle) ? s->firstTriangle : s->secondTriangle;
}
const Point* endA(const Side* s) {
    return selectedTriangle(s) == s->firstTriangle ? s->start : s->end;
}
const Point* endB(const Side* s) {
    return selectedTriangle(s) == s->firstTriangle ? s->end : s->start;
}

// Turns around one end of a border side through selected triangles to the next border side:
// at B across the sides leaving B, at A across the sides arriving at A.
const Side* neighbourAt(const Side* s, int end, size_t limit) {
    const Tri* t = selectedTriangle(s);
    int k = t->sideIndexOf(s);
    const Side* next = t->sides[end == 1 ? (k + 1) % 3 : (k + 2) % 3];
    for (size_t guard = 0; guard < limit; ++guard) {
        const Tri* across = next->otherTriangle(t);
        if (!selected(across)) return next;
        t = across;
        k = t->sideIndexOf(next);
        next = t->sides[end == 1 ? (k + 1) % 3 : (k + 2) % 3];
    }
    return nullptr;
}

// The offset of a border point at level k of n for cross-section 0..2.
Na3DPoint levelOffset(int section, const Na3DPoint& d, const Na3DPoint& in, const Na3DPoint& U,
                      unsigned k, unsigned n) {
    const double t = static_cast<double>(k) / n;
    const double theta = t * kHalfPi;
    switch (section) {
        case 1:
            return in * (1 - std::cos(theta)) + U * std::sin(theta);
        case 2:
            return in * std::sin(theta) + U * (1 - std::cos(theta));
        default:
            return d * t;
    }
}

}  // namespace

void NaTPolyMesh::calcFilletInset(Na3DPoint& out, const SideTag* side, int end,
                                  const Na3DPoint& normal, const double* inward) const {
    const double p = inward ? *inward : 0.0;
    const Na3DPoint A = *endA(side), B = *endB(side);
    const Na3DPoint t = (B - A).normalized();
    const Na3DPoint c = crossProduct(normal, t).normalized();
    const Side* n = srec(side)->neighbour[end];
    const Na3DPoint X = end == 0 ? A : B;
    if (!n) {
        out = c * p;
        return;
    }
    // The neighbour's far end: at A it arrives (Z -> A), at B it leaves (B -> D).
    const Na3DPoint far = end == 0 ? *endA(n) : *endB(n);
    const Na3DPoint d = (far - X).normalized();
    const Na3DPoint b = (end == 0 ? crossProduct(d, normal) : crossProduct(normal, d)).normalized();
    const Na3DSegment line1(A + c * p, B + c * p);
    const Na3DSegment line2(X + b * p, X + d + b * p);
    Na3DPoint crossing;
    if (intersectLines(crossing, line1, line2))
        out = crossing - X;
    else
        out = c * p;
}

bool NaTPolyMesh::fillet(std::vector<NaTPolyMesh*>& out, const double* inward, const double* upward,
                         const std::vector<bool>& selection, int section, unsigned divisions) {
    // The border's plane, the distances and the rebuild judge alike at any size: the
    // mesh, the distances and the new solids are in a frame (NaMeshWorkFrame).
    NaMeshWorkFrame<char> frame(*this);
    const double p = frame.lengthToFrame(inward ? *inward : 0.0);
    const double q = frame.lengthToFrame(upward ? *upward : 0.0);
    if ((std::fabs(p) < NaEpsilon && std::fabs(q) < NaEpsilon) || divisions == 0) return false;
    const int nT = getTriangleCount();

    std::vector<SelectedMark> marks(static_cast<size_t>(nT));
    bool any = false;
    for (int i = 0; i < nT; ++i) {
        marks[static_cast<size_t>(i)].selected =
            static_cast<size_t>(i) < selection.size() && selection[static_cast<size_t>(i)];
        any = any || marks[static_cast<size_t>(i)].selected;
        m_triangles[i]->addedData = &marks[static_cast<size_t>(i)];
    }
    std::vector<NaTPolyMesh_EdgeAddedDataForFillet> sideRecs(m_sides.size());
    std::vector<NaTPolyMesh_VertAddedDataForFillet> vertRecs(m_points.size());
    auto cleanUp = [&] {
        for (Tri* t : m_triangles) t->addedData = nullptr;
        for (Side* s : m_sides) s->addedData = nullptr;
        for (Point* x : m_points) x->addedData = nullptr;
    };
    if (!any) {
        cleanUp();
        return false;
    }
    for (size_t i = 0; i < m_sides.size(); ++i) m_sides[i]->addedData = &sideRecs[i];
    for (size_t i = 0; i < m_points.size(); ++i) m_points[i]->addedData = &vertRecs[i];

    // ---- The border and each border side's neighbours.
    std::vector<const Side*> border;
    for (const Side* s : m_sides) {
        const bool a = selected(s->firstTriangle), b = selected(s->secondTriangle);
        if (a != b) {
            srec(s)->border = true;
            border.push_back(s);
        }
    }
    if (border.empty()) {
        cleanUp();
        return false;
    }
    for (const Side* s : border)
        for (int e = 0; e < 2; ++e) srec(s)->neighbour[e] = neighbourAt(s, e, m_triangles.size());

    // ---- The plane, its planarity and its normal (the region on the left of every A -> B).
    const Na3DPoint P = *endA(border.front());
    const Na3DTriangle* plane = nullptr;
    Na3DTriangle candidate;
    for (const Side* s : border) {
        candidate = Na3DTriangle(*endA(s), *endB(s), P);
        if (candidate.getArea() > NaEpsilon) {
            plane = &candidate;
            break;
        }
    }
    // A border on one line has no plane: refused like a border off its plane.
    if (!plane) {
        cleanUp();
        return false;
    }
    const Na3DTriangle planeTriangle = *plane;
    for (const Side* s : border) {
        if (std::fabs(getSignedDistanceToPlane(*endA(s), planeTriangle)) > NaEpsilon) {
            cleanUp();
            return false;
        }
    }
    Na3DPoint n = planeTriangle.getNormal().normalized();
    double signedArea = 0;
    for (const Side* s : border) {
        const Na3DTriangle t(*endA(s), *endB(s), P);
        signedArea += dotProduct(t.getNormal(), n) >= NaEpsilon ? t.getArea() : -t.getArea();
    }
    if (signedArea < 0) n = n * -1.0;
    const Na3DPoint U = n * q;

    // ---- Displacements: border points inset and lifted, inner points lifted.
    for (const Side* s : border) {
        for (int e = 0; e < 2; ++e) {
            auto* r = vrec(e == 0 ? endA(s) : endB(s));
            if (r->set) continue;
            Na3DPoint inset;
            calcFilletInset(inset, s, e, n, &p);
            r->displacement = inset + U;
            r->set = true;
        }
    }
    for (const Tri* t : m_triangles) {
        if (!selected(t)) continue;
        for (int k = 0; k < 3; ++k) {
            auto* r = vrec(t->getCorner(k));
            if (r->set) continue;
            r->displacement = U;
            r->set = true;
        }
    }

    // ---- The moved part and the rest.
    auto* moved = new NaTPolyMesh;
    frame.alsoMoveBack(*moved);
    std::vector<Na3DTriangle> rest;
    for (const Tri* t : m_triangles) {
        if (!selected(t)) {
            rest.push_back(t->geometry());
            continue;
        }
        Na3DPoint c[3];
        for (int k = 0; k < 3; ++k) c[k] = *t->getCorner(k) + vrec(t->getCorner(k))->displacement;
        moved->addTriangle(Na3DTriangle(c[0], c[1], c[2]), 0);
    }
    moved->lock();

    // ---- Bevel faces: rows between consecutive levels of each border side.
    auto* faces = new NaTPolyMesh;
    frame.alsoMoveBack(*faces);
    auto row = [&faces](const Na3DPoint& a0, const Na3DPoint& b0, const Na3DPoint& a1,
                        const Na3DPoint& b1) {
        faces->addTriangle(Na3DTriangle(a0, b0, b1), 0);
        faces->addTriangle(Na3DTriangle(a1, a0, b1), 0);
    };
    for (const Side* s : border) {
        const Na3DPoint A = *endA(s), B = *endB(s);
        const Na3DPoint dA = vrec(endA(s))->displacement, dB = vrec(endB(s))->displacement;
        const Na3DPoint inA = dA - U, inB = dB - U;
        if (section == 3) {
            for (unsigned k = 0; k < divisions; ++k) {
                const double t0 = static_cast<double>(k) / divisions;
                const double t1 = static_cast<double>(k + 1) / divisions;
                const Na3DPoint a0 = A + inA * t0 + U * t0, b0 = B + inB * t0 + U * t0;
                const Na3DPoint a1 = A + inA * t1 + U * t0, b1 = B + inB * t1 + U * t0;
                const Na3DPoint a2 = A + inA * t1 + U * t1, b2 = B + inB * t1 + U * t1;
                row(a0, b0, a1, b1);
                row(a1, b1, a2, b2);
            }
            continue;
        }
        for (unsigned k = 0; k < divisions; ++k) {
            row(A + levelOffset(section, dA, inA, U, k, divisions),
                B + levelOffset(section, dB, inB, U, k, divisions),
                A + levelOffset(section, dA, inA, U, k + 1, divisions),
                B + levelOffset(section, dB, inB, U, k + 1, divisions));
        }
    }
    faces->lock();

    cleanUp();
    clear();
    for (const Na3DTriangle& t : rest) addTriangle(t, 0);
    lock();
    out.push_back(moved);
    out.push_back(faces);
    return true;
}
