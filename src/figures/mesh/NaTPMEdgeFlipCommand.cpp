/*
 * Replaces the side shared by two triangles with the other diagonal of the quadrilateral they
 * form. The same side and triangle tags are reused, so the lists keep their length and order and
 * the recorded indices stay good. flip does its checks, records the old links and texture
 * coordinates, and only then rewires; doUndo exchanges that record with the present state. An
 * object carries out one flip, and m_done marks that its record is filled.
 */
#include "figures/mesh/NaTPMEdgeFlipCommand.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "mesh/NaTSolidEditAccess.h"

namespace {

using Access = NaTSolidEditAccess<char>;
using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// A linear search, giving -1 when the tag is not in the list.
template <typename Tag>
int indexOf(const std::vector<Tag*>& list, const Tag* tag) {
    const auto it = std::find(list.begin(), list.end(), tag);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

NaTriangleTexCoords* copyOf(const NaTriangleTexCoords* r) {
    return r ? new NaTriangleTexCoords(*r) : nullptr;
}

// Whether p is a corner of t.
bool hasCorner(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return true;
    return false;
}

}  // namespace

NaTPMEdgeFlipCommand::NaTPMEdgeFlipCommand(Na3DViewTPolyMesh* mesh, CTalvixDoc* document)
    : m_mesh(mesh), m_document(document) {}

// The command owns the coordinate records it holds at the time: copies after the flip, the mesh's
// former records after an undo.
NaTPMEdgeFlipCommand::~NaTPMEdgeFlipCommand() {
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        delete m_firstCoords[c];
        delete m_secondCoords[c];
    }
}

// Each refusal comes before the first write, so false means that mesh and command are unchanged.
// An open side is refused because it has no second triangle to form the quadrilateral.
bool NaTPMEdgeFlipCommand::flip(int sideIndex, bool requireContinuousTextures) {
    NaTPolyMesh* s = m_mesh->getSolid();
    if (m_done || !s || sideIndex < 0 || sideIndex >= s->getSideCount() || s->isSideOpen(sideIndex))
        return false;
    auto& points = Access::points(*s);
    auto& sides = Access::sides(*s);
    auto& tris = Access::triangles(*s);
    Side* side = sides[static_cast<size_t>(sideIndex)];
    Tri* P = side->firstTriangle;
    Tri* Q = side->secondTriangle;
    const int k = P->sideIndexOf(side), m = Q->sideIndexOf(side);
    const int iP = indexOf(tris, const_cast<const Tri*>(P)),
              iQ = indexOf(tris, const_cast<const Tri*>(Q));
    // P runs the side from S to T and has A as its third corner. Q runs it from T to S, so its
    // corner m is T, its corner m + 1 is S and its third corner is B.
    Point* S = P->getCorner(k);
    Point* T = P->getCorner((k + 1) % 3);
    Point* A = P->getCorner((k + 2) % 3);
    Point* B = Q->getCorner((m + 2) % 3);

    // ---- Texture continuity across the side.
    bool discontinuous = false;
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels && !discontinuous; ++c) {
        const NaTriangleTexCoords* rp = m_mesh->getTexCoords(iP, c);
        const NaTriangleTexCoords* rq = m_mesh->getTexCoords(iQ, c);
        // A channel unused by both triangles cannot break at the side.
        if (!rp && !rq) continue;
        if (!rp || !rq || rp->texture != rq->texture) {
            discontinuous = true;
            break;
        }
        // S is corner k of P and corner m + 1 of Q; T is k + 1 and m. With k = 0 and m = 2, corner
        // 0 of P is compared with corner 0 of Q, and corner 1 with corner 2.
        const int k1 = (k + 1) % 3, m1 = (m + 1) % 3;
        discontinuous = std::fabs(rp->u[k] - rq->u[m1]) > NaEpsilon ||
                        std::fabs(rp->v[k] - rq->v[m1]) > NaEpsilon ||
                        std::fabs(rp->u[k1] - rq->u[m]) > NaEpsilon ||
                        std::fabs(rp->v[k1] - rq->v[m]) > NaEpsilon;
    }
    // Without the requirement the flip goes ahead, and the coordinates of both triangles are
    // dropped below.
    if (requireContinuousTextures && discontinuous) return false;

    // ---- The new diagonal must not duplicate a side: the triangles across the quadrilateral's
    // outer sides must be different ones.
    const Tri* n1 = P->sides[(k + 2) % 3]->otherTriangle(P);
    const Tri* n2 = P->sides[(k + 1) % 3]->otherTriangle(P);
    const Tri* n3 = Q->sides[(m + 1) % 3]->otherTriangle(Q);
    const Tri* n4 = Q->sides[(m + 2) % 3]->otherTriangle(Q);
    // Two open outer sides both give null, which is no match. For a real match, take n1 across A-S
    // and n3 across S-B: if they were one triangle, its corners would be A, S and B, and a side
    // from A to B would exist already.
    auto same = [](const Tri* a, const Tri* b) { return a && a == b; };
    if (same(n1, n2) || same(n3, n4) || same(n1, n3) || same(n1, n4) || same(n2, n3) ||
        same(n2, n4))
        return false;

    // ---- The configuration before the flip, for undo.
    m_side = sideIndex;
    m_start = indexOf(points, const_cast<const Point*>(S));
    m_end = indexOf(points, const_cast<const Point*>(T));
    for (int j = 0; j < 3; ++j) {
        m_firstSides[j] = indexOf(sides, const_cast<const Side*>(P->sides[j]));
        m_secondSides[j] = indexOf(sides, const_cast<const Side*>(Q->sides[j]));
    }
    // Read before the rewiring, which may change the incident triangles of S and T.
    m_startTriangle = indexOf(tris, const_cast<const Tri*>(S->incidentTriangle));
    m_endTriangle = indexOf(tris, const_cast<const Tri*>(T->incidentTriangle));
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        // Copies are needed because the mesh's own records are overwritten or deleted further
        // down.
        m_firstCoords[c] = copyOf(m_mesh->getTexCoords(iP, c));
        m_secondCoords[c] = copyOf(m_mesh->getTexCoords(iQ, c));
    }
    m_done = true;

    // ---- Rewire: the side runs from B to A; P reads (B, A, S) and Q (A, B, T).
    Side* pNext = P->sides[(k + 1) % 3];  // T -> A, moves to Q
    Side* pPrev = P->sides[(k + 2) % 3];  // A -> S, stays with P
    Side* qNext = Q->sides[(m + 1) % 3];  // S -> B, moves to P
    Side* qPrev = Q->sides[(m + 2) % 3];  // B -> T, stays with Q
    // P stays the side's first triangle and Q its second, so P runs it from B to A and Q from A to
    // B. Of the outer sides, just the two that change triangles need a link replaced.
    side->start = B;
    side->end = A;
    P->sides[0] = side;
    P->sides[1] = pPrev;
    P->sides[2] = qNext;
    Q->sides[0] = side;
    Q->sides[1] = qPrev;
    Q->sides[2] = pNext;
    (qNext->firstTriangle == Q ? qNext->firstTriangle : qNext->secondTriangle) = P;
    (pNext->firstTriangle == P ? pNext->firstTriangle : pNext->secondTriangle) = Q;
    // S is no longer a corner of Q, nor T of P. A keeps P and B keeps Q, so their incident
    // triangles remain valid.
    if (S->incidentTriangle == Q) S->incidentTriangle = P;
    if (T->incidentTriangle == P) T->incidentTriangle = Q;

    // ---- Texture coordinates follow the new corners, or go where they were not continuous.
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        NaTriangleTexCoords* rp = m_mesh->getTexCoords(iP, c);
        NaTriangleTexCoords* rq = m_mesh->getTexCoords(iQ, c);
        if (discontinuous) {
            // The records are detached from the mesh before they are deleted; undo works from the
            // copies made above.
            m_mesh->setTriangleTexCoords(nullptr, iP, c);
            m_mesh->setTriangleTexCoords(nullptr, iQ, c);
            delete rp;
            delete rq;
            continue;
        }
        if (!rp || !rq) continue;
        // Both old records are copied first, since each new one draws on both and is written in
        // place. P now reads B, A, S and Q reads A, B, T. With k = 1, A comes from P's old corner
        // 0, S from its corner 1 and T from its corner 2.
        const NaTriangleTexCoords op = *rp, oq = *rq;
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3, m2 = (m + 2) % 3;
        rp->u[0] = oq.u[m2];
        rp->v[0] = oq.v[m2];
        rp->u[1] = op.u[k2];
        rp->v[1] = op.v[k2];
        rp->u[2] = op.u[k];
        rp->v[2] = op.v[k];
        rq->u[0] = op.u[k2];
        rq->v[0] = op.v[k2];
        rq->u[1] = oq.u[m2];
        rq->v[1] = oq.v[m2];
        rq->u[2] = op.u[k1];
        rq->v[2] = op.v[k1];
    }
    m_texturesDropped = discontinuous;
    m_mesh->updateNormals();
    if (discontinuous && m_document) m_document->m_sceneChanged = true;
    return true;
}

// Swaps the recorded and the present configuration. The side keeps its first and second triangle
// in both states, so P and Q are the same tags as in the flip.
bool NaTPMEdgeFlipCommand::doUndo() {
    if (!m_done) return false;
    NaTPolyMesh* s = m_mesh->getSolid();
    auto& points = Access::points(*s);
    auto& sides = Access::sides(*s);
    auto& tris = Access::triangles(*s);
    Side* side = sides[static_cast<size_t>(m_side)];
    Tri* P = side->firstTriangle;
    Tri* Q = side->secondTriangle;
    const int iP = indexOf(tris, const_cast<const Tri*>(P)),
              iQ = indexOf(tris, const_cast<const Tri*>(Q));

    // ---- The present configuration becomes the record.
    const int start = indexOf(points, const_cast<const Point*>(side->start));
    const int end = indexOf(points, const_cast<const Point*>(side->end));
    int firstSides[3], secondSides[3];
    for (int j = 0; j < 3; ++j) {
        firstSides[j] = indexOf(sides, const_cast<const Side*>(P->sides[j]));
        secondSides[j] = indexOf(sides, const_cast<const Side*>(Q->sides[j]));
    }
    const int startTriangle = indexOf(tris, const_cast<const Tri*>(side->start->incidentTriangle));
    const int endTriangle = indexOf(tris, const_cast<const Tri*>(side->end->incidentTriangle));
    // The ends of the present diagonal are kept here, because the side is about to get other ends.
    Point* quad[4] = {side->start, side->end, nullptr, nullptr};

    // ---- The recorded configuration comes back.
    side->start = points[static_cast<size_t>(m_start)];
    side->end = points[static_cast<size_t>(m_end)];
    for (int j = 0; j < 3; ++j) {
        P->sides[j] = sides[static_cast<size_t>(m_firstSides[j])];
        Q->sides[j] = sides[static_cast<size_t>(m_secondSides[j])];
    }
    // A side that returns to P still names Q, and the other way round in the next loop. The shared
    // side is skipped because it rightly names both.
    for (Side* x : P->sides) {
        if (x == side) continue;
        if (x->firstTriangle == Q) x->firstTriangle = P;
        if (x->secondTriangle == Q) x->secondTriangle = P;
    }
    for (Side* x : Q->sides) {
        if (x == side) continue;
        if (x->firstTriangle == P) x->firstTriangle = Q;
        if (x->secondTriangle == P) x->secondTriangle = Q;
    }
    side->start->incidentTriangle = tris[static_cast<size_t>(m_startTriangle)];
    side->end->incidentTriangle = tris[static_cast<size_t>(m_endTriangle)];
    // The other diagonal's ends may still name a triangle that lost them (the record keeps the
    // incident triangles of the side's own ends only): each of the four corners of the
    // quadrilateral gets the one of the two triangles that has it.
    quad[2] = side->start;
    quad[3] = side->end;
    // Points whose incident triangle lies outside the pair are left alone, as the flip does not
    // affect those triangles.
    for (Point* x : quad)
        if ((x->incidentTriangle == P || x->incidentTriangle == Q) &&
            !hasCorner(x->incidentTriangle, x))
            x->incidentTriangle = x->incidentTriangle == P ? Q : P;

    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        NaTriangleTexCoords* presentP = m_mesh->getTexCoords(iP, c);
        NaTriangleTexCoords* presentQ = m_mesh->getTexCoords(iQ, c);
        // Pointers change hands without copying, nulls included, so coordinates dropped by the
        // flip return to the mesh and its present ones move into the record.
        m_mesh->setTriangleTexCoords(m_firstCoords[c], iP, c);
        m_mesh->setTriangleTexCoords(m_secondCoords[c], iQ, c);
        m_firstCoords[c] = presentP;
        m_secondCoords[c] = presentQ;
    }
    // Stored last, because the steps above still read the old record.
    m_start = start;
    m_end = end;
    for (int j = 0; j < 3; ++j) {
        m_firstSides[j] = firstSides[j];
        m_secondSides[j] = secondSides[j];
    }
    m_startTriangle = startTriangle;
    m_endTriangle = endTriangle;
    // Dropped textures are back or gone again after the swap, so the scene is marked as changed
    // just as in the flip.
    if (m_texturesDropped && m_document) m_document->m_sceneChanged = true;
    return true;
}
