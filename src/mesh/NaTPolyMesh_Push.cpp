// Push part and give thickness. Both cut a moving part loose from a fixed part by displacing it
// far away (so that the rebuild cannot join the two), join them again with rows of side faces,
// collapse the side faces onto their border lines and move everything back: the mesh looks as
// before, and the moving-point lists tell the tool which points to move, along which averaged
// normal and by which share of the distance.
#include <cmath>

#include "foundation/Na3DPOctree.h"
#include "foundation/NaQuasiRandom.h"
#include "mesh/NaMeshWorkFrame.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// A side-face triangle the solid accepted: its index, and per corner the position it collapses
// to and its row (0 at the fixed border, N at the moving border).
struct SideFace {
    int index;
    Na3DPoint base[3];
    int row[3];
};

// The displacement that puts the moving part clear above the mesh: every component larger than
// the box extent on its axis and at least 100 rows.
Na3DPoint pushDisplacement(const NaTPolyMesh& mesh, unsigned rows, double& zTop) {
    double maxX, maxY, maxZ, minX, minY, minZ;
    mesh.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    zTop = maxZ;
    float r[3], s[3];
    NaQuasiRandom::stream3().next(r);
    NaQuasiRandom::stream3().next(s);
    const double A = static_cast<double>(100u * rows);
    return Na3DPoint((maxX - minX) * (1 + r[0]) + A * (1 + s[0]),
                     (maxY - minY) * (1 + r[1]) + A * (1 + s[1]),
                     (maxZ - minZ) * (1 + r[2]) + A * (1 + s[2]));
}

// Adds the rows of side faces of one border side. thickness picks the corner layout: push faces
// run (sk, ek, s') and (s', ek, e'), thickness faces (ek, sk, s') and (ek, s', e').
void addSideFaces(NaTPolyMesh& mesh, std::vector<SideFace>& faces, std::vector<bool>* selection,
                  const Na3DPoint& start, const Na3DPoint& end, const Na3DPoint& S, unsigned rows,
                  bool thickness) {
    const Na3DPoint step = S * (1.0 / rows);
    Na3DPoint sk = start, ek = end;
    for (unsigned k = 0; k < rows; ++k) {
        const Na3DPoint s1 = sk + step, e1 = ek + step;
        const int r0 = static_cast<int>(k), r1 = r0 + 1;
        SideFace t1, t2;
        Na3DTriangle g1, g2;
        if (!thickness) {
            g1 = Na3DTriangle(sk, ek, s1);
            t1 = {0, {start, end, start}, {r0, r0, r1}};
            g2 = Na3DTriangle(s1, ek, e1);
            t2 = {0, {start, end, end}, {r1, r0, r1}};
        } else {
            g1 = Na3DTriangle(ek, sk, s1);
            t1 = {0, {end, start, start}, {r0, r0, r1}};
            g2 = Na3DTriangle(ek, s1, e1);
            t2 = {0, {end, start, end}, {r0, r1, r1}};
        }
        for (auto [g, t] : {std::pair{&g1, &t1}, std::pair{&g2, &t2}}) {
            if (!mesh.addTriangle(*g, 0)) continue;
            t->index = mesh.getTriangleCount() - 1;
            faces.push_back(*t);
            if (selection) selection->push_back(false);
        }
        sk = s1;
        ek = e1;
    }
}

// Collapse, Return, Marks, Directions and Intermediate rows, once the solid is locked: the
// triangles moveFirst..moveLast - 1 are the moving part.
void finishPush(NaTPolyMesh& mesh, const std::vector<SideFace>& faces, int moveFirst, int moveLast,
                const Na3DPoint& S, double zTop, unsigned rows, std::vector<int>& movedPoints,
                std::vector<Na3DPoint>& directions, std::vector<double>& factors) {
    // Collapse: every side face onto its border line.
    for (const SideFace& f : faces) {
        Tri* t = mesh.getTriangleTag(f.index);
        for (int c = 0; c < 3; ++c) {
            Point* p = t->getCorner(c);
            p->x = f.base[c].x;
            p->y = f.base[c].y;
            p->z = f.base[c].z;
        }
    }
    // Return: the rest of the moving part back to where it was.
    const int nP = mesh.getPointCount();
    for (int i = 0; i < nP; ++i) {
        Point* p = mesh.getPoint(i);
        if (p->z > zTop + NaEpsilon) *static_cast<Na3DPoint*>(p) -= S;
    }
    mesh.recalcBoundingBox();

    // Marks: 1 for the moving part, row + 2 for the other side-face points.
    class Mark : public NaTSolidBase_AddedData {
    public:
        int mark = 0;
    };
    std::vector<Mark> marks(static_cast<size_t>(nP));
    for (int i = 0; i < nP; ++i) mesh.getPoint(i)->addedData = &marks[static_cast<size_t>(i)];
    auto markOf = [](const Point* p) -> int& { return static_cast<Mark*>(p->addedData)->mark; };
    for (int i = moveFirst; i < moveLast; ++i)
        for (int c = 0; c < 3; ++c) markOf(mesh.getTriangleTag(i)->getCorner(c)) = 1;
    for (const SideFace& f : faces) {
        Tri* t = mesh.getTriangleTag(f.index);
        for (int c = 0; c < 3; ++c) {
            int& m = markOf(t->getCorner(c));
            if (m != 1) m = f.row[c] + 2;
        }
    }

    // Directions of the moving part: angle-weighted face normals; the collapsed side faces
    // have none and do not count.
    Na3DPOctree<int> movingIndex;
    std::vector<NaTSolidBase_TriangleIterator<char>> fan;
    for (int i = 0; i < nP; ++i) {
        Point* p = mesh.getPoint(i);
        if (markOf(p) != 1) continue;
        fan.clear();
        mesh.getTrianglesAroundPoint(fan, {p, &mesh, -1});
        Na3DPoint w;
        for (const auto& it : fan) {
            const Tri* t = it.tag;
            const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
            const Na3DPoint n = crossProduct(c1 - c0, c2 - c0);
            const double L = n.length();
            if (L < NaEpsilon) continue;
            int k = 0;
            while (k < 3 && t->getCorner(k) != p) ++k;
            if (k == 3) continue;
            const Na3DPoint a = *t->getCorner((k + 1) % 3) - *p;
            const Na3DPoint b = *t->getCorner((k + 2) % 3) - *p;
            const double cosine = dotProduct(a, b) / (a.length() * b.length());
            const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
            w += n * (theta / L);
        }
        w.normalize();
        if (w == Na3DPoint()) w.z = 1;
        movingIndex.insert(*p, static_cast<int>(directions.size()));
        movedPoints.push_back(i);
        directions.push_back(w);
        factors.push_back(1.0);
    }
    // Intermediate rows: the direction of the moving border point at the same position.
    const size_t movingCount = directions.size();
    for (int i = 0; i < nP; ++i) {
        Point* p = mesh.getPoint(i);
        const int m = markOf(p);
        if (m <= 1) continue;
        const double f = static_cast<double>(m - 2) / rows;
        if (f < 1e-6) continue;
        int partner = -1;
        if (!movingIndex.findFirstAtPoint(partner, *p) || partner < 0 ||
            static_cast<size_t>(partner) >= movingCount)
            continue;
        movedPoints.push_back(i);
        directions.push_back(directions[static_cast<size_t>(partner)]);
        factors.push_back(f);
    }
    for (int i = 0; i < nP; ++i) mesh.getPoint(i)->addedData = nullptr;
}

}  // namespace

void NaTPolyMesh::pushPart(std::vector<int>& movedPoints, std::vector<Na3DPoint>& directions,
                           std::vector<double>& factors, std::vector<int>& triangleMap,
                           unsigned rows, std::vector<bool>& selection) {
    const int nT = getTriangleCount();
    if (static_cast<int>(selection.size()) != nT) return;
    if (rows == 0) rows = 1;
    // The displacement, the face normals and the rebuild judge alike at any size
    // (NaMeshWorkFrame; the directions and shares that come out are the same in any units).
    const NaMeshWorkFrame<char> frame(*this);
    recalcBoundingBox();
    double zTop = 0;
    const Na3DPoint S = pushDisplacement(*this, rows, zTop);
    triangleMap.assign(static_cast<size_t>(nT), -1);

    // Split into the fixed part and the displaced moving part, each with its old index.
    std::vector<std::pair<Na3DTriangle, int>> fixed, moving;
    for (int i = 0; i < nT; ++i) {
        Na3DTriangle t = m_triangles[i]->geometry();
        if (selection[static_cast<size_t>(i)])
            moving.emplace_back(
                Na3DTriangle(t.getPoint0() + S, t.getPoint1() + S, t.getPoint2() + S), i);
        else
            fixed.emplace_back(t, i);
    }
    clear();
    selection.clear();
    for (const auto& [t, old] : fixed) {
        if (!addTriangle(t, 0)) continue;
        triangleMap[static_cast<size_t>(old)] = getTriangleCount() - 1;
        selection.push_back(false);
    }
    const int F = getTriangleCount();
    for (const auto& [t, old] : moving) {
        if (!addTriangle(t, 0)) continue;
        triangleMap[static_cast<size_t>(old)] = getTriangleCount() - 1;
        selection.push_back(true);
    }
    const int M = getTriangleCount();

    // The moving part's open sides, then the side faces from the fixed border up to them.
    std::vector<std::pair<Na3DPoint, Na3DPoint>> border;
    for (const SideTag* s : m_sides)
        if (!s->secondTriangle && s->start->z >= zTop + NaEpsilon && s->end->z >= zTop + NaEpsilon)
            border.emplace_back(*s->start - S, *s->end - S);
    std::vector<SideFace> faces;
    for (const auto& [bs, be] : border)
        addSideFaces(*this, faces, &selection, bs, be, S, rows, false);
    lock();
    finishPush(*this, faces, F, M, S, zTop, rows, movedPoints, directions, factors);
}

void NaTPolyMesh::giveThickness(std::vector<int>& movedPoints, std::vector<Na3DPoint>& directions,
                                std::vector<double>& factors, std::vector<int>& triangleMap,
                                unsigned rows) {
    const int nT = getTriangleCount();
    if (rows == 0) rows = 1;
    const NaMeshWorkFrame<char> frame(*this);
    recalcBoundingBox();

    // The back copy: every triangle reversed (corners 0 and 1 swapped), staying where it is.
    std::vector<Na3DTriangle> reversed;
    reversed.reserve(static_cast<size_t>(nT));
    for (int i = 0; i < nT; ++i) {
        const Na3DTriangle t = m_triangles[i]->geometry();
        reversed.emplace_back(t.getPoint1(), t.getPoint0(), t.getPoint2());
    }
    clear();
    // One map entry per old triangle: a refused back triangle has no front copy either, and
    // its entry stays -1 so that the later triangles keep their own entries.
    triangleMap.assign(static_cast<size_t>(nT), -1);
    std::vector<int> backSource;
    for (int i = 0; i < nT; ++i)
        if (addTriangle(reversed[static_cast<size_t>(i)], 0)) backSource.push_back(i);
    const int nBack = getTriangleCount();

    std::vector<std::pair<Na3DPoint, Na3DPoint>> border;
    for (const SideTag* s : m_sides)
        if (!s->secondTriangle) border.emplace_back(*s->start, *s->end);
    double zTop = 0;
    const Na3DPoint S = pushDisplacement(*this, rows, zTop);

    // The front copy: the mesh as oriented before, displaced.
    for (int l = 0; l < nBack; ++l) {
        const Na3DTriangle b = m_triangles[l]->geometry();
        if (addTriangle(Na3DTriangle(b.getPoint1() + S, b.getPoint0() + S, b.getPoint2() + S), 0))
            triangleMap[static_cast<size_t>(backSource[static_cast<size_t>(l)])] =
                getTriangleCount() - 1;
    }
    const int nAll = getTriangleCount();
    std::vector<SideFace> faces;
    for (const auto& [start, end] : border)
        addSideFaces(*this, faces, nullptr, start, end, S, rows, true);
    lock();
    finishPush(*this, faces, nBack, nAll, S, zTop, rows, movedPoints, directions, factors);
}
