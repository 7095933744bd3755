/*
 * Builds a polygon mesh from corner index lists, walks it around vertices and faces, and edits it
 * locally by rewiring links. Init creates the half-edges and pairs them through a hash map keyed
 * by their two ends; afterwards the walks and edits rely on the loop, twin and origin links alone.
 * The edits use the face walk to collect a loop before changing it, and again afterwards to hand
 * out the new face. They leave the lists and counts untouched, so the caller has to append or
 * unlink elements after each edit.
 */
#include "mesh/NaHalfEdgeStructBase.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// getFaceVertIDs' record on every vertex: its position in the vertex list.
class NaHalfEdgeStructBase_getFaceVertIDs_AddedData : public NaHalfEdgeStructBase_AddedData {
public:
    explicit NaHalfEdgeStructBase_getFaceVertIDs_AddedData(int i) : index(i) {}
    int index;
};

}  // namespace

// Deletes whatever is still in the lists, so a derived class that has already released its
// elements must empty the lists with forgetElements before this runs.
NaHalfEdgeStructBase::~NaHalfEdgeStructBase() {
    deleteAll();
}

void NaHalfEdgeStructBase::clear() {
    deleteAll();
}

// Follows the list links, not the loops, so it also works on a half-built mesh whose loops are not
// closed. Each prev is read before its element is deleted.
void NaHalfEdgeStructBase::deleteAll() {
    for (Vertex* v = m_lastVertex; v;) {
        Vertex* p = v->prev;
        delete v;
        v = p;
    }
    for (HalfEdge* h = m_lastHalfEdge; h;) {
        HalfEdge* p = h->prev;
        delete h;
        h = p;
    }
    for (Face* f = m_lastFace; f;) {
        Face* p = f->prev;
        delete f;
        f = p;
    }
    forgetElements();
}

void NaHalfEdgeStructBase::forgetElements() {
    m_firstVertex = m_lastVertex = nullptr;
    m_firstHalfEdge = m_lastHalfEdge = nullptr;
    m_firstFace = m_lastFace = nullptr;
    m_vertexCount = m_halfEdgeCount = m_faceCount = 0;
}

NaHalfEdgeStructBase::Vertex* NaHalfEdgeStructBase::newVertex() {
    return new Vertex;
}
NaHalfEdgeStructBase::HalfEdge* NaHalfEdgeStructBase::newHalfEdge() {
    return new HalfEdge;
}
NaHalfEdgeStructBase::Face* NaHalfEdgeStructBase::newFace() {
    return new Face;
}
void NaHalfEdgeStructBase::copyVertexData(const Vertex*, Vertex*) {}
void NaHalfEdgeStructBase::copyHalfEdgeData(const HalfEdge*, HalfEdge*) {}
void NaHalfEdgeStructBase::copyFaceData(const Face*, Face*) {}

bool NaHalfEdgeStructBase::init(const std::vector<Vertex*>& vertices,
                                const std::vector<std::vector<int>>& faceIndexLists,
                                const std::vector<Face*>& faces) {
    clear();
    const int vertexCount = static_cast<int>(vertices.size());
    for (Vertex* v : vertices) v->halfEdge = nullptr;
    // Common exit of init. The vertices enter their list only on success, so the clear on failure
    // deletes the faces and half-edges made so far but no vertex, and the null half-edges leave no
    // vertex pointing at deleted memory.
    auto finish = [&](bool ok) {
        for (Vertex* v : vertices) v->addedData = nullptr;
        if (ok) {
            for (Vertex* v : vertices) appendVertex(v);
        } else {
            for (Vertex* v : vertices) v->halfEdge = nullptr;
            clear();
        }
        return ok;
    };
    if (faces.size() < faceIndexLists.size()) return finish(false);

    // The half-edges made so far by their ends, the first one made for each ordered pair: a new
    // half-edge a->b asks for the first b->a, whatever the number of edges at b (the apex of a
    // fine cone has one to every point of its ring). A half-edge is listed once its successor in
    // the loop exists, i.e. when the next one of its face is made, or when its face closes.
    std::unordered_map<std::uint64_t, HalfEdge*> byEnds;
    size_t corners = 0;
    for (const std::vector<int>& idx : faceIndexLists) corners += idx.size();
    // There is at most one entry per corner, so reserving that many up front avoids rehashing
    // while the map grows.
    byEnds.reserve(corners);
    // Packs an ordered pair into one key, the start in the high half: 1->2 gives 4294967298 and
    // 2->1 gives 8589934593, so the two directions of an edge never collide. The indices are
    // range-checked before this is called.
    const auto endsKey = [](int from, int to) {
        return std::uint64_t{static_cast<std::uint32_t>(from)} << 32 |
               static_cast<std::uint32_t>(to);
    };
    for (size_t j = 0; j < faceIndexLists.size(); ++j) {
        Face* face = faces[j];
        appendFace(face);
        const std::vector<int>& idx = faceIndexLists[j];
        const size_t n = idx.size();
        if (n == 0) return finish(false);
        HalfEdge* first = nullptr;
        HalfEdge* previous = nullptr;
        std::uint64_t previousKey = 0;
        for (size_t k = 0; k < n; ++k) {
            const int a = idx[k];
            const int b = idx[(k + 1) % n];
            // The check comes before a half-edge is made and before vertices is indexed. The face
            // is already in the list by now, so a failure here deletes it too.
            if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount) return finish(false);
            HalfEdge* found = nullptr;
            if (const auto it = byEnds.find(endsKey(b, a)); it != byEnds.end()) found = it->second;
            HalfEdge* h = newHalfEdge();
            appendHalfEdge(h);
            // Only a half-edge that is still free is paired. Where more than two faces meet at an
            // edge, the first opposite pair become twins and a later half-edge finds a partner
            // already taken, staying a border.
            if (found && !found->twin) {
                found->twin = h;
                h->twin = found;
            }
            if (previous) {
                previous->nextInLoop = h;
                h->prevInLoop = previous;
                byEnds.emplace(previousKey, previous);
            } else {
                first = h;
            }
            h->origin = vertices[a];
            // The first half-edge made at a vertex stays its stored one, which decides the fan
            // that later walks see where several fans touch at one vertex.
            if (!vertices[a]->halfEdge) vertices[a]->halfEdge = h;
            h->face = face;
            previous = h;
            previousKey = endsKey(a, b);
        }
        // Closes the loop. With a single corner, first and previous are the same half-edge, which
        // then links to itself.
        first->prevInLoop = previous;
        previous->nextInLoop = first;
        byEnds.emplace(previousKey, previous);
        face->halfEdge = first;
    }
    return finish(true);
}

// Turns around v by alternating between the half-edges that leave it and those that enter it. A
// vertex without a stored half-edge adds nothing.
void NaHalfEdgeStructBase::getHalfEdgesAroundVertex(std::vector<HalfEdge*>& out,
                                                    const Vertex* v) const {
    HalfEdge* s = v->halfEdge;
    if (!s) return;
    // Both walks are written straight into out (a caller that keeps its list allocates nothing):
    // the first from s, then, where the fan is open, the second from s the other way, which
    // goes in front of the first, reversed.
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(out.size());
    HalfEdge* cur = s;
    // A consistent mesh ends each walk within its half-edge count; the bound keeps a corrupted
    // one from looping forever.
    for (int guard = 0; guard <= m_halfEdgeCount + 1; ++guard) {
        out.push_back(cur);
        // From an outgoing half-edge the previous one in the loop enters v through the same face;
        // from an incoming one the twin leaves v in the neighbouring face. A null twin is the
        // border.
        HalfEdge* step = cur->origin == v ? cur->prevInLoop : cur->twin;
        if (!step) break;
        if (step == s) return;  // closed
        cur = step;
    }
    const std::ptrdiff_t second = static_cast<std::ptrdiff_t>(out.size());
    cur = s;
    for (int guard = 0; guard <= m_halfEdgeCount + 1; ++guard) {
        HalfEdge* step = cur->origin == v ? cur->twin : cur->nextInLoop;
        if (!step || step == s) break;
        out.push_back(step);
        cur = step;
    }
    // Example: the first walk gives s, p and the second t, n. Reversing the second part gives s,
    // p, n, t, and rotating gives n, t, s, p, which runs from border to border. Entries that were
    // in out before the call keep their place.
    std::reverse(out.begin() + second, out.end());
    std::rotate(out.begin() + first, out.begin() + second, out.end());
}

void NaHalfEdgeStructBase::getFacesAroundVertex(std::vector<Face*>& out, const Vertex* v) const {
    // The fan's list is kept per thread: this is asked for every vertex of large meshes.
    thread_local std::vector<HalfEdge*> fan;
    fan.clear();
    getHalfEdgesAroundVertex(fan, v);
    // Each corner at v has one outgoing and one incoming half-edge, so counting only the outgoing
    // ones reports its face once.
    for (HalfEdge* h : fan)
        if (h->origin == v) out.push_back(h->face);
}

// The guard ends the walk on a loop that never returns to its start. It allows one step more than
// the list count.
void NaHalfEdgeStructBase::getFaceHalfEdges(std::vector<HalfEdge*>& out, const Face* f) const {
    HalfEdge* start = f->halfEdge;
    HalfEdge* cur = start;
    for (int guard = 0; cur && guard <= m_halfEdgeCount; ++guard) {
        out.push_back(cur);
        cur = cur->nextInLoop;
        if (cur == start) break;
    }
}

void NaHalfEdgeStructBase::getFaceVertices(std::vector<Vertex*>& out, const Face* f) const {
    std::vector<HalfEdge*> loop;
    getFaceHalfEdges(loop, f);
    for (HalfEdge* h : loop) out.push_back(h->origin);
}

// Both h and its twin keep their origins, so the stored half-edges of the two end vertices stay
// valid.
void NaHalfEdgeStructBase::splitEdge(HalfEdge* p, HalfEdge* q, Vertex* v, HalfEdge* h) {
    v->halfEdge = p;
    p->origin = v;
    p->prevInLoop = h;
    // The old successor must be taken over before h is pointed at p, or the rest of the loop would
    // be lost.
    p->nextInLoop = h->nextInLoop;
    if (h->nextInLoop) h->nextInLoop->prevInLoop = p;
    h->nextInLoop = p;
    p->face = h->face;

    HalfEdge* t = h->twin;
    if (!t) return;
    q->origin = v;
    q->prevInLoop = t;
    q->nextInLoop = t->nextInLoop;
    if (t->nextInLoop) t->nextInLoop->prevInLoop = q;
    t->nextInLoop = q;
    q->face = t->face;
    // Each old half-edge now covers only its first part, so the pairs cross over: h with q, and t
    // with p.
    h->twin = q;
    q->twin = h;
    p->twin = t;
    t->twin = p;
}

// Example: in a quad 0, 1, 2, 3 with w1 = 0 and w2 = 2, a runs 0->2 and is followed by 2->3 and
// 3->0, giving face1; b runs 2->0 and is followed by 0->1 and 1->2, giving face2.
void NaHalfEdgeStructBase::splitFace(HalfEdge* a, HalfEdge* b, Face* face1, Face* face2, Vertex* w1,
                                     Vertex* w2, Face* f) {
    std::vector<HalfEdge*> loop;
    getFaceHalfEdges(loop, f);
    HalfEdge* e1 = nullptr;
    HalfEdge* e2 = nullptr;
    // A vertex that occurs more than once in the loop is taken at its last corner.
    for (HalfEdge* h : loop) {
        if (h->origin == w1) e1 = h;
        if (h->origin == w2) e2 = h;
    }
    // Nothing has been changed yet, so a vertex that is not on f leaves the mesh as it was.
    if (!e1 || !e2) return;
    // Both predecessors are saved first, because the links they are read from are overwritten
    // below.
    HalfEdge* e1prev = e1->prevInLoop;
    HalfEdge* e2prev = e2->prevInLoop;

    a->origin = w1;
    a->prevInLoop = e1prev;
    e1prev->nextInLoop = a;
    a->nextInLoop = e2;
    a->twin = b;
    a->face = face1;

    b->origin = w2;
    b->prevInLoop = e2prev;
    e2prev->nextInLoop = b;
    b->nextInLoop = e1;
    b->twin = a;
    b->face = face2;

    e1->prevInLoop = b;
    e2->prevInLoop = a;
    face1->halfEdge = a;
    face2->halfEdge = b;

    // The faces are reassigned by walking the two new loops, which works even when face1 or face2
    // is f itself.
    std::vector<HalfEdge*> part;
    getFaceHalfEdges(part, face1);
    for (HalfEdge* h : part) h->face = face1;
    part.clear();
    getFaceHalfEdges(part, face2);
    for (HalfEdge* h : part) h->face = face2;
}

namespace {

// Takes the edge of h and its twin t out of their loops, repairing the origins' stored
// half-edges.
void spliceOut(NaHalfEdgeStructBase_HalfEdge* h, NaHalfEdgeStructBase_HalfEdge* t) {
    // Joins the loops across the edge at both ends. The links of h and t themselves are not
    // cleared, so the lines below can still read them.
    h->prevInLoop->nextInLoop = t->nextInLoop;
    t->nextInLoop->prevInLoop = h->prevInLoop;
    t->prevInLoop->nextInLoop = h->nextInLoop;
    h->nextInLoop->prevInLoop = t->prevInLoop;
    // The replacement starts at the same vertex: t ends at the origin of h, so its successor
    // leaves from there.
    if (h->origin->halfEdge == h) h->origin->halfEdge = t->nextInLoop;
    if (t->origin->halfEdge == t) t->origin->halfEdge = h->nextInLoop;
}

}  // namespace

void NaHalfEdgeStructBase::removeEdge(std::vector<HalfEdge*>& removedHalfEdges,
                                      std::vector<Vertex*>& removedVertices, HalfEdge* h,
                                      Face* mergedFace) {
    removedHalfEdges.clear();
    removedVertices.clear();
    HalfEdge* t = h->twin;
    if (!t) {
        // A border edge: its whole face becomes a hole.
        std::vector<HalfEdge*> loop;
        getFaceHalfEdges(loop, h->face);
        removedHalfEdges = loop;
        for (HalfEdge* e : loop) {
            // With no twin on this edge or on the one before it, the corner has no neighbour
            // across either side and its vertex is reported. Otherwise a stored half-edge from
            // this loop is replaced by one that leaves the vertex in the neighbouring face.
            if (!e->twin && !e->prevInLoop->twin)
                removedVertices.push_back(e->origin);
            else if (e->origin->halfEdge == e)
                e->origin->halfEdge = e->twin ? e->twin->nextInLoop : e->prevInLoop->twin;
        }
        // Done in a second pass because the loop above still reads the twins to find replacements.
        for (HalfEdge* e : loop)
            if (e->twin) e->twin->twin = nullptr;
        return;
    }

    Face* f1 = h->face;
    Face* f2 = t->face;
    std::vector<HalfEdge*> loop1;
    std::vector<HalfEdge*> loop2;
    getFaceHalfEdges(loop1, f1);
    getFaceHalfEdges(loop2, f2);
    // The merged face needs a starting half-edge that survives, so one is chosen that does not
    // border f2; h or another shared edge would be taken out below.
    HalfEdge* x = nullptr;
    for (HalfEdge* e : loop1) {
        if (!e->twin || e->twin->face != f2) {
            x = e;
            break;
        }
    }
    if (!x) return;
    mergedFace->halfEdge = x;
    for (HalfEdge* e : loop2) e->face = mergedFace;
    for (HalfEdge* e : loop1) e->face = mergedFace;
    spliceOut(h, t);

    // Edges whose two sides now both lie in the merged face dangle into it: take them out too.
    std::vector<HalfEdge*> merged;
    getFaceHalfEdges(merged, mergedFace);
    std::unordered_set<HalfEdge*> removed;
    // The list was taken before any splicing, so pieces cut off on the way are still visited.
    // Example: with A->B, B->C, C->B, B->A dangling, removing A-B leaves B->C and C->B as a loop
    // of their own, and removing that reports both C and B.
    for (HalfEdge* e : merged) {
        if (removed.count(e)) continue;
        HalfEdge* u = e->twin;
        if (!u || u->face != mergedFace) continue;
        // When one side directly follows the other, the vertex between them has no other edge in
        // this loop and is a tip. Both tests can hold, and then both ends are reported.
        if (e->nextInLoop == u) removedVertices.push_back(u->origin);
        if (e->prevInLoop == u) removedVertices.push_back(e->origin);
        spliceOut(e, u);
        removed.insert(e);
        removed.insert(u);
        removedHalfEdges.push_back(e);
        removedHalfEdges.push_back(u);
    }
}

// Uses the scratch slots of the vertices although it is const, so they must be free: a record
// already there would be overwritten without being deleted. For the same reason two threads must
// not run it on one mesh at once.
void NaHalfEdgeStructBase::getFaceVertIDs(std::vector<std::vector<int>>& indexLists) const {
    int index = 0;
    for (Vertex* v = m_firstVertex; v; v = v->next)
        v->addedData = new NaHalfEdgeStructBase_getFaceVertIDs_AddedData(index++);
    std::vector<Vertex*> corners;
    for (Face* f = m_firstFace; f; f = f->next) {
        corners.clear();
        getFaceVertices(corners, f);
        std::vector<int> ids;
        ids.reserve(corners.size());
        for (Vertex* v : corners)
            ids.push_back(
                static_cast<NaHalfEdgeStructBase_getFaceVertIDs_AddedData*>(v->addedData)->index);
        indexLists.push_back(std::move(ids));
    }
    for (Vertex* v = m_firstVertex; v; v = v->next) {
        delete v->addedData;
        v->addedData = nullptr;
    }
}
