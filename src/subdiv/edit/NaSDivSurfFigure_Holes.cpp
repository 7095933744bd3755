// Filling holes, separating parts, dividing faces and deleting edges.
#include <algorithm>
#include <unordered_set>

#include "subdiv/edit/NaSDivSurfFans.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSlotIndex.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// The border half-edges of the hole that `s` borders, starting after s and ending with s.
std::vector<HalfEdge*> holeOf(HalfEdge* s, int limit) {
    // `s` must have no twin. At the end of the current border half-edge the inner loop turns
    // across twins until it meets a half-edge without one, so an entry starts where the one before
    // it ends. If the walk has not come back to s within `limit` steps, the result is empty.
    std::vector<HalfEdge*> hole;
    HalfEdge* cur = s;
    for (int guard = 0; guard < limit; ++guard) {
        HalfEdge* h = cur->nextInLoop;
        for (int g2 = 0; g2 < limit && h->twin; ++g2) h = h->twin->nextInLoop;
        hole.push_back(h);
        cur = h;
        if (h == s) return hole;
    }
    return {};
}
}  // namespace

// Puts one new face into the hole that `s` borders. The face is appended here, but the new
// half-edges only go into `created`: the caller must append them and rebuild the index tables.
// Returns null, with nothing changed, when no closed walk is found or the hole has fewer than
// three sides.
NaHalfEdgeStructBase::Face* NaSDivSurfFigure::closeHole(HalfEdge* s,
                                                        std::vector<HalfEdge*>& created) {
    const std::vector<HalfEdge*> b = holeOf(s, halfEdgeCount() + 1);
    const size_t m = b.size();
    if (m < 3) return nullptr;
    SFace* f = sf(newFace());
    f->cornerCount = static_cast<int>(m);
    if (m_channelCount > 0) f->texData = emptyTexArray();
    appendFace(f);
    std::vector<HalfEdge*> n(m);
    for (size_t k = 0; k < m; ++k) {
        n[k] = newHalfEdge();
        n[k]->face = f;
        n[k]->twin = b[k];
        b[k]->twin = n[k];
        n[k]->origin = endOf(b[k]);
    }
    for (size_t k = 0; k < m; ++k) {
        // A new half-edge runs against its twin, so the new loop goes round the hole backwards:
        // with four sides n[0] is followed by n[3]. Adding m first keeps the unsigned index from
        // wrapping at k = 0.
        n[k]->nextInLoop = n[(k + m - 1) % m];
        n[k]->prevInLoop = n[(k + 1) % m];
    }
    f->halfEdge = n[0];
    for (HalfEdge* h : n) created.push_back(h);
    return f;
}

// Closes the holes that have a listed face along their border; a face that meets a hole just at a
// corner does not count. Returns false when the mesh has no border, and true otherwise, even if no
// hole was closed. Face numbers out of range are ignored.
bool NaSDivSurfFigure::fillHoles(const std::vector<int>& faces) {
    std::vector<HalfEdge*> border;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
        if (!h->twin) border.push_back(h);
    if (border.empty()) return false;
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> listed(fi.size(), 0);
    for (int f : faces)
        if (f >= 0 && static_cast<size_t>(f) < listed.size()) listed[static_cast<size_t>(f)] = 1;
    std::unordered_set<const HalfEdge*> visited;
    std::vector<HalfEdge*> created;
    const int limit = halfEdgeCount() + 1;
    for (HalfEdge* s : border) {
        if (visited.count(s)) continue;
        const std::vector<HalfEdge*> hole = holeOf(s, limit);
        if (hole.empty()) {
            visited.insert(s);
            continue;
        }
        bool touches = false;
        for (HalfEdge* h : hole) {
            visited.insert(h);
            // These faces all have a number in `fi`: a face made by closeHole has twins on all its
            // sides, so it cannot turn up in a later hole.
            touches = touches || listed[static_cast<size_t>(NaSlotIndex<Face>::of(h->face))];
        }
        if (touches) closeHole(s, created);
    }
    for (HalfEdge* h : created) appendHalfEdge(h);
    rebuildIndexTables();
    return true;
}

// Closes a hole at vertex a and cuts the new face from a to b. If b is not a corner of that face,
// the hole stays filled but undivided. If no border half-edge leaves a, nothing changes; if
// several do, the first in fan order decides which hole is closed.
void NaSDivSurfFigure::fillHoleAndDivide(int a, int b) {
    if (a < 0 || a >= tableVertexCount() || b < 0 || b >= tableVertexCount()) return;
    Vertex* va = vertexAt(a);
    Vertex* vb = vertexAt(b);
    if (!va->halfEdge) return;
    HalfEdge* s = nullptr;
    std::vector<HalfEdge*> fan;
    getHalfEdgesAroundVertex(fan, va);
    for (HalfEdge* h : fan)
        if (h->origin == va && !h->twin) {
            s = h;
            break;
        }
    if (!s) return;
    std::vector<HalfEdge*> created;
    Face* f = closeHole(s, created);
    for (HalfEdge* h : created) appendHalfEdge(h);
    if (!f) {
        rebuildIndexTables();
        return;
    }
    std::vector<Vertex*> corners;
    getFaceVertices(corners, f);
    // splitFaceAtCorners gets positions in the corner list, not vertex numbers; -1 marks a vertex
    // that is not a corner.
    int ca = -1, cb = -1;
    for (size_t k = 0; k < corners.size(); ++k) {
        if (corners[k] == va) ca = static_cast<int>(k);
        if (corners[k] == vb) cb = static_cast<int>(k);
    }
    if (ca >= 0 && cb >= 0) splitFaceAtCorners(f, ca, cb, nullptr);
    rebuildIndexTables();
}

namespace {

// Kept at the half-edge's position in the old list. Both numbers stay -1 unless the half-edge lies
// in a listed face.
struct SepERec : NaHalfEdgeStructBase_AddedData {
    int vertex = -1;  // the number of the origin's copy in the new surface
    int number = -1;  // this half-edge's number in the new surface
};

}  // namespace

// Moves the listed faces into a new surface, which the caller owns. The originals are deleted
// last, because linking the copies still reads the old pointers. Edges between a listed and an
// unlisted face become borders on both sides.
std::unique_ptr<NaSDivSurfFigure> NaSDivSurfFigure::separatePart(const std::vector<int>& faces) {
    auto out = std::make_unique<NaSDivSurfFigure>(m_channelCount);
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> listed(fi.size(), 0);
    for (int f : faces)
        if (f >= 0 && static_cast<size_t>(f) < listed.size()) listed[static_cast<size_t>(f)] = 1;
    auto inListed = [&](const HalfEdge* h) {
        return listed[static_cast<size_t>(NaSlotIndex<Face>::of(h->face))] != 0;
    };
    std::vector<HalfEdge*> hes = halfEdgeList();
    std::vector<SepERec> recs(hes.size());
    std::vector<char> hasRec(hes.size(), 0);
    std::vector<Vertex*> verts;
    for (Vertex* v = firstVertex(); v; v = v->next) verts.push_back(v);
    std::vector<std::vector<HalfEdge*>> outgoing;
    {
        NaSlotIndex<Vertex> vi(firstVertex());
        outgoing =
            naOutgoingByVertex(*this, [](const Vertex* v) { return NaSlotIndex<Vertex>::of(v); });
    }
    NaSlotIndex<HalfEdge> hi(firstHalfEdge());
    auto recOf = [&](const HalfEdge* h) -> SepERec& {
        return recs[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))];
    };

    // Vertices: copies for the new surface, copies that stay, vertices that go.
    std::vector<Vertex*> newVerts;
    std::vector<Vertex*> stayingCopies;
    std::vector<Vertex*> dropped;
    for (size_t i = 0; i < verts.size(); ++i) {
        Vertex* v = verts[i];
        const std::vector<HalfEdge*>& leaving = outgoing[i];
        bool some = false, all = !leaving.empty();
        for (HalfEdge* h : leaving) {
            some = some || inListed(h);
            all = all && inListed(h);
        }
        // A vertex that no listed half-edge leaves is kept as it is. Otherwise it is dropped, even
        // when staying faces share it: those get a copy of their own below.
        if (!some) continue;
        dropped.push_back(v);
        const std::vector<NaVertexFan> fans = naVertexFans(v, leaving);
        // One vertex per run, so parts that touch just at this point come apart: two listed faces
        // with unlisted ones between them on both sides give two runs and two copies.
        for (const auto& run : naFanRuns(fans, inListed, true)) {
            // From the new surface's pool: the part may outlive this mesh.
            Vertex* c = out->newVertex();
            out->copyVertexData(v, c);
            const int number = static_cast<int>(newVerts.size());
            newVerts.push_back(c);
            for (HalfEdge* h : run) {
                recOf(h).vertex = number;
                hasRec[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))] = 1;
            }
        }
        for (const auto& run : naFanRuns(fans, inListed, false)) {
            Vertex* c = newVertex();
            copyVertexData(v, c);
            c->halfEdge = run.front();
            for (HalfEdge* h : run) h->origin = c;
            stayingCopies.push_back(c);
        }
    }

    // Half-edges and faces of the new surface.
    std::vector<HalfEdge*> newHalfEdges;
    for (size_t i = 0; i < hes.size(); ++i) {
        if (!hasRec[i]) continue;
        // The numbers close the gaps: if half-edges 2, 3 and 5 have records, they become 0, 1 and
        // 2. All are given before the links are set, since a link can point forwards in the list.
        recs[i].number = static_cast<int>(newHalfEdges.size());
        HalfEdge* c = out->newHalfEdge();
        se(c)->crease = se(hes[i])->crease;
        c->origin = newVerts[static_cast<size_t>(recs[i].vertex)];
        if (!c->origin->halfEdge) c->origin->halfEdge = c;
        newHalfEdges.push_back(c);
    }
    std::vector<Face*> newFaces;
    std::vector<Face*> listedFaces;
    for (Face* f : fi.elements()) {
        if (!listed[static_cast<size_t>(NaSlotIndex<Face>::of(f))]) continue;
        listedFaces.push_back(f);
        Face* c = out->newFace();
        out->copyFaceData(f, c);
        c->halfEdge = newHalfEdges[static_cast<size_t>(recOf(f->halfEdge).number)];
        newFaces.push_back(c);
    }
    for (size_t i = 0; i < hes.size(); ++i) {
        if (!hasRec[i]) continue;
        HalfEdge* h = hes[i];
        HalfEdge* c = newHalfEdges[static_cast<size_t>(recs[i].number)];
        c->prevInLoop = newHalfEdges[static_cast<size_t>(recOf(h->prevInLoop).number)];
        c->nextInLoop = newHalfEdges[static_cast<size_t>(recOf(h->nextInLoop).number)];
        // listedFaces and newFaces were filled in step, so a position in one holds for the other.
        c->face = newFaces[static_cast<size_t>(
            std::find(listedFaces.begin(), listedFaces.end(), h->face) - listedFaces.begin())];
        if (h->twin) {
            // A twin inside the part is translated to its copy. A twin in a staying face loses its
            // link instead, because h is about to be deleted.
            const size_t ti = static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h->twin));
            if (hasRec[ti])
                c->twin = newHalfEdges[static_cast<size_t>(recs[ti].number)];
            else
                h->twin->twin = nullptr;
        }
    }
    for (Vertex* v : newVerts) out->appendVertex(v);
    for (HalfEdge* h : newHalfEdges) out->appendHalfEdge(h);
    for (Face* f : newFaces) out->appendFace(f);
    out->rebuildIndexTables();
    out->updateBoundingBox();

    // Take the listed faces out of this mesh.
    hi.release();
    fi.release();
    for (Vertex* v : dropped) {
        unlinkVertex(v);
        delete v;
    }
    for (size_t i = 0; i < hes.size(); ++i) {
        if (!hasRec[i]) continue;
        unlinkHalfEdge(hes[i]);
        delete hes[i];
    }
    for (Face* f : listedFaces) deleteFace(f);
    for (Vertex* v : stayingCopies) appendVertex(v);
    rebuildIndexTables();
    return out;
}

// Removes the edge at position `index` of the half-edge list. A border edge takes its face with
// it; two different faces are joined, or both erased if they also meet elsewhere. On false the
// mesh and the output arguments are untouched. faceA and faceB are numbers from before the change,
// and faceB is not written for a border edge.
bool NaSDivSurfFigure::deleteEdge(int index, int& removedFaces, int& faceA, int& faceB,
                                  bool& verticesChanged, int& addedFaces) {
    if (index < 0 || index >= halfEdgeCount()) return false;
    const std::vector<HalfEdge*> hes = halfEdgeList();
    HalfEdge* h = hes[static_cast<size_t>(index)];
    auto faceIndex = [&](const Face* f) {
        return static_cast<int>(std::find(m_faceTable.begin(), m_faceTable.end(), sf(f)) -
                                m_faceTable.begin());
    };
    auto vertexSequence = [&]() {
        std::vector<Vertex*> v;
        for (Vertex* e = firstVertex(); e; e = e->next) v.push_back(e);
        return v;
    };

    if (!h->twin) {
        if (faceCount() < 2) return false;
        removedFaces = 1;
        addedFaces = 0;
        faceA = faceIndex(h->face);
        const std::vector<Vertex*> before = vertexSequence();
        eraseSelectedPart({faceA});
        // Any change of the vertex list renumbers vertices, also at an equal count.
        verticesChanged = vertexSequence() != before;
        return true;
    }
    Face* F = h->face;
    Face* G = h->twin->face;
    // A slit (both sides in one face) cannot be joined.
    if (F == G) return false;
    removedFaces = 2;
    faceA = faceIndex(F);
    faceB = faceIndex(G);

    // The chain of consecutive half-edges of F whose twins lie in G.
    std::vector<HalfEdge*> loopF;
    getFaceHalfEdges(loopF, F);
    auto inG = [&](const HalfEdge* e) { return e->twin && e->twin->face == G; };
    // F and G may share several edges in a row, and removing just h would leave the others as a
    // slit in the joined face. `length` keeps the chain from running round F more than once.
    HalfEdge* first = h;
    HalfEdge* last = h;
    size_t length = 1;
    while (length < loopF.size() && inG(last->nextInLoop)) {
        last = last->nextInLoop;
        ++length;
    }
    while (length < loopF.size() && inG(first->prevInLoop)) {
        first = first->prevInLoop;
        ++length;
    }
    std::vector<HalfEdge*> loopG;
    getFaceHalfEdges(loopG, G);
    // A chain around a whole face leaves nothing to join the loops by.
    bool touch = length >= loopF.size() || length >= loopG.size();
    if (!touch) {
        // G is among the faces around a vertex exactly when the vertex is one of G's corners
        // (this also sees faces that meet at a vertex without sharing an edge).
        std::vector<Vertex*> cornersG;
        getFaceVertices(cornersG, G);
        // The corners of F off the chain: from the one after its end vertex to the one before
        // its start vertex.
        for (HalfEdge* e = last->nextInLoop->nextInLoop; e != first && !touch; e = e->nextInLoop)
            touch = std::find(cornersG.begin(), cornersG.end(), e->origin) != cornersG.end();
    }
    if (touch) {
        // The faces meet elsewhere too: joining them would make a face that touches itself.
        std::vector<int> both{std::min(faceA, faceB), std::max(faceA, faceB)};
        eraseSelectedPart(both);
        addedFaces = 0;
        verticesChanged = true;
        return true;
    }

    std::vector<HalfEdge*> chain;
    for (HalfEdge* e = first;; e = e->nextInLoop) {
        chain.push_back(e);
        if (e == last) break;
    }
    // All these neighbours are read before a link changes. Twins run the other way, so in the loop
    // of G the twin of `last` comes first and the twin of `first` comes last.
    HalfEdge* firstTwin = first->twin;
    HalfEdge* lastTwin = last->twin;
    HalfEdge* beforeChain = first->prevInLoop;
    HalfEdge* afterChain = last->nextInLoop;
    HalfEdge* afterFirstTwin = firstTwin->nextInLoop;
    HalfEdge* beforeLastTwin = lastTwin->prevInLoop;
    std::vector<Vertex*> innerVertices;
    for (size_t k = 1; k < chain.size(); ++k) innerVertices.push_back(chain[k]->origin);
    beforeChain->nextInLoop = afterFirstTwin;
    afterFirstTwin->prevInLoop = beforeChain;
    beforeLastTwin->nextInLoop = afterChain;
    afterChain->prevInLoop = beforeLastTwin;
    // The chain's end vertices may refer to a half-edge that is about to be deleted, so they get
    // one that stays.
    first->origin->halfEdge = afterFirstTwin;
    afterChain->origin->halfEdge = afterChain;

    SFace* joined = sf(newFace());
    joined->halfEdge = beforeLastTwin;
    joined->subMaterial = sf(G)->subMaterial;
    if (m_channelCount > 0) joined->texData = emptyTexArray();
    int n = 0;
    // Starts off the chain, so on a half-edge that survives, and moves what is left of both loops
    // to the new face before F and G go. Two quads sharing one edge give 3 + 3 = 6 corners.
    for (HalfEdge* e = beforeLastTwin;;) {
        e->face = joined;
        ++n;
        e = e->nextInLoop;
        if (e == beforeLastTwin) break;
    }
    joined->cornerCount = n;
    appendFace(joined);
    for (Vertex* v : innerVertices) {
        unlinkVertex(v);
        delete v;
    }
    for (HalfEdge* e : chain) {
        HalfEdge* t = e->twin;
        unlinkHalfEdge(e);
        unlinkHalfEdge(t);
        delete e;
        delete t;
    }
    deleteFace(F);
    deleteFace(G);
    addedFaces = 1;
    // A chain of one edge has no inner vertex, so the vertex list is as before; a chain of three
    // loses two.
    verticesChanged = chain.size() > 1;
    rebuildIndexTables();
    return true;
}
