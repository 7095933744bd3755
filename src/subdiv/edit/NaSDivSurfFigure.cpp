/*
 * Copies a control mesh, answers questions about it by index and sets its cusp, crease, texture
 * and sub-material data. Elements are addressed in two ways: through the index tables that
 * rebuildIndexTables fills, or by list position, found by walking the lists or through a
 * NaSlotIndex made for the call. The table-based methods need rebuildIndexTables to run again
 * after elements are added or removed, and copyFrom does not call it. A crease belongs to an edge,
 * so the setters write it to both of its half-edges.
 */
#include "subdiv/edit/NaSDivSurfFigure.h"

#include <algorithm>
#include <functional>

#include "subdiv/kernel/NaSlotIndex.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;
}  // namespace

NaSDivSurfFigure::NaSDivSurfFigure(int channelCount) : Na3DSubdivSurface(channelCount) {}

// Makes this figure a copy of src in three passes: create all elements with their data, translate
// the links, then append to the lists. The links run in cycles (a half-edge names its twin, which
// names it back), so no element could be linked fully before the others exist. src must be another
// figure, because clear runs before src is read.
void NaSDivSurfFigure::copyFrom(const Na3DSubdivSurface& src) {
    clear();
    // An empty source leaves this figure cleared.
    if (!src.firstVertex()) return;
    NaSlotIndex<Vertex> vi(src.firstVertex());
    NaSlotIndex<HalfEdge> hi(src.firstHalfEdge());
    NaSlotIndex<Face> fi(src.firstFace());
    std::vector<Vertex*> vs;
    std::vector<HalfEdge*> hs;
    std::vector<Face*> fs;
    vs.reserve(vi.size());
    hs.reserve(hi.size());
    fs.reserve(fi.size());
    for (Vertex* v : vi.elements()) {
        Vertex* c = newVertex();
        copyVertexData(v, c);
        vs.push_back(c);
    }
    for (HalfEdge* h : hi.elements()) {
        HalfEdge* c = newHalfEdge();
        copyHalfEdgeData(h, c);
        hs.push_back(c);
    }
    for (Face* f : fi.elements()) {
        Face* c = newFace();
        copyFaceData(f, c);
        fs.push_back(c);
    }
    // Translates a source half-edge into the copy at the same position. Null stays null, so a
    // border half-edge has no twin in the copy either.
    auto hIdx = [&](const HalfEdge* h) {
        return h ? hs[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))] : nullptr;
    };
    for (size_t i = 0; i < vs.size(); ++i) vs[i]->halfEdge = hIdx(vi.elements()[i]->halfEdge);
    for (size_t i = 0; i < hs.size(); ++i) {
        const HalfEdge* s = hi.elements()[i];
        HalfEdge* c = hs[i];
        c->twin = hIdx(s->twin);
        c->prevInLoop = hIdx(s->prevInLoop);
        c->nextInLoop = hIdx(s->nextInLoop);
        c->face = s->face ? fs[static_cast<size_t>(NaSlotIndex<Face>::of(s->face))] : nullptr;
        // Unlike twin and face, the origin is not tested for null: every source half-edge must
        // have one.
        c->origin = vs[static_cast<size_t>(NaSlotIndex<Vertex>::of(s->origin))];
    }
    for (size_t i = 0; i < fs.size(); ++i) fs[i]->halfEdge = hIdx(fi.elements()[i]->halfEdge);
    // Appending in source order keeps the numbering, so an element's list position means the same
    // in both figures.
    for (Vertex* v : vs) appendVertex(v);
    for (HalfEdge* h : hs) appendHalfEdge(h);
    for (Face* f : fs) appendFace(f);
    updateBoundingBox();
}

// Refills the tables from the lists, in list order, and clears the crease of every half-edge
// without a twin, so a border edge carries no crease afterwards. The tables hold plain pointers
// and do not follow later changes to the lists.
void NaSDivSurfFigure::rebuildIndexTables() {
    m_faceTable.clear();
    m_vertexTable.clear();
    m_faceTable.reserve(static_cast<size_t>(faceCount()));
    m_vertexTable.reserve(static_cast<size_t>(vertexCount()));
    for (Face* f = firstFace(); f; f = f->next) m_faceTable.push_back(sf(f));
    for (Vertex* v = firstVertex(); v; v = v->next) m_vertexTable.push_back(sv(v));
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
        if (!h->twin) se(h)->crease = 0;
}

std::vector<NaHalfEdgeStructBase_HalfEdge*> NaSDivSurfFigure::halfEdgeList() const {
    std::vector<HalfEdge*> out;
    out.reserve(static_cast<size_t>(halfEdgeCount()));
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) out.push_back(h);
    return out;
}

// Appends the corner positions to whatever corners already holds. The index is not checked here.
void NaSDivSurfFigure::getFace(int index, std::vector<Na3DPoint>& corners) const {
    std::vector<Vertex*> vs;
    getFaceVertices(vs, faceAt(index));
    for (Vertex* v : vs) corners.push_back(pos(v));
}

bool NaSDivSurfFigure::hasSubMaterials() const {
    for (Face* f = firstFace(); f; f = f->next)
        if (sf(f)->subMaterial != 0) return true;
    return false;
}

void NaSDivSurfFigure::clearSubMaterials() {
    for (Face* f = firstFace(); f; f = f->next) sf(f)->subMaterial = 0;
}

// Fits the array to the figure's channel count before storing it: with two channels, an array of
// three loses its last entry and an array of one gains a default entry. A figure without channels
// stores an empty array.
void NaSDivSurfFigure::setFaceTexData(NaSubdivTexArray data, int index) {
    if (m_channelCount == 0)
        data.clear();
    else
        data.resize(static_cast<size_t>(m_channelCount));
    faceAt(index)->texData = std::move(data);
}

void NaSDivSurfFigure::getCuspFlags(std::vector<bool>& out) const {
    for (Vertex* v = firstVertex(); v; v = v->next) out.push_back(sv(v)->cusp != 0);
}

bool NaSDivSurfFigure::setCuspFlags(const std::vector<int>& vertices,
                                    const std::vector<bool>& bits) {
    if (vertices.size() != bits.size()) return false;
    // All indices are checked before the first write, so a false return changes no flag.
    for (int i : vertices)
        if (i < 0 || i >= tableVertexCount()) return false;
    for (size_t k = 0; k < vertices.size(); ++k) vertexAt(vertices[k])->cusp = bits[k] ? 1 : 0;
    return true;
}

// Appends one entry per face in list order, each with the stored flags of that face's sides in
// loop order.
void NaSDivSurfFigure::getFaceCreaseFlags(std::vector<std::vector<unsigned char>>& out) const {
    std::vector<HalfEdge*> loop;
    for (Face* f = firstFace(); f; f = f->next) {
        loop.clear();
        getFaceHalfEdges(loop, f);
        std::vector<unsigned char> flags;
        for (HalfEdge* h : loop) flags.push_back(se(h)->crease);
        out.push_back(std::move(flags));
    }
}

void NaSDivSurfFigure::getFaceCreaseBits(std::vector<bool>& out, int face) const {
    out.clear();
    std::vector<HalfEdge*> loop;
    getFaceHalfEdges(loop, faceAt(face));
    for (HalfEdge* h : loop) out.push_back(se(h)->crease != 0);
}

// Expects one bit per side of the face, in the loop order getFaceCreaseBits reports. Both checks
// come before the first write, so a refused call changes nothing.
bool NaSDivSurfFigure::setFaceCreaseFlags(const std::vector<bool>& bits, int face) {
    if (face < 0 || face >= tableFaceCount()) return false;
    std::vector<HalfEdge*> loop;
    getFaceHalfEdges(loop, faceAt(face));
    if (loop.size() != bits.size()) return false;
    for (size_t k = 0; k < loop.size(); ++k) {
        se(loop[k])->crease = bits[k] ? 1 : 0;
        // The neighbouring face reads the crease from its own half-edge, so the twin must get the
        // same value.
        if (loop[k]->twin) se(loop[k]->twin)->crease = bits[k] ? 1 : 0;
    }
    return true;
}

// The indices are positions in the half-edge list, as getEdgeVertexIDs returns them. The flags are
// appended as the indices are checked, so on a false return out already holds those before the bad
// index.
bool NaSDivSurfFigure::getEdgeCreaseFlags(std::vector<bool>& out,
                                          const std::vector<int>& halfEdges) const {
    const std::vector<HalfEdge*> list = halfEdgeList();
    for (int i : halfEdges) {
        if (i < 0 || static_cast<size_t>(i) >= list.size()) return false;
        out.push_back(se(list[static_cast<size_t>(i)])->crease != 0);
    }
    return true;
}

bool NaSDivSurfFigure::setEdgeCreaseFlags(const std::vector<bool>& bits,
                                          const std::vector<int>& halfEdges) {
    if (bits.size() != halfEdges.size()) return false;
    const std::vector<HalfEdge*> list = halfEdgeList();
    // Each index is checked only when its turn comes, so the edges before a bad one are already
    // set when false is returned. If both halves of an edge are listed, the later bit wins.
    for (size_t k = 0; k < halfEdges.size(); ++k) {
        const int i = halfEdges[k];
        if (i < 0 || static_cast<size_t>(i) >= list.size()) return false;
        HalfEdge* h = list[static_cast<size_t>(i)];
        se(h)->crease = bits[k] ? 1 : 0;
        if (h->twin) se(h->twin)->crease = bits[k] ? 1 : 0;
    }
    return true;
}

void NaSDivSurfFigure::getEdgeVertexIDs(std::vector<int>& halfEdges, std::vector<int>& origins,
                                        std::vector<int>& ends) const {
    // Building the index is what numbers the vertices: the calls to of below pass nothing but the
    // vertex.
    NaSlotIndex<Vertex> vi(firstVertex());
    int index = 0;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next, ++index) {
        const int o = NaSlotIndex<Vertex>::of(h->origin);
        const int e = NaSlotIndex<Vertex>::of(endOf(h));
        // Reports a shared edge by its half that runs from the lower to the higher number: of 3-7
        // and 7-3 only 3-7 is kept. A border half-edge has no other half and is kept in either
        // direction.
        if (h->twin && o > e) continue;
        halfEdges.push_back(index);
        origins.push_back(o);
        ends.push_back(e);
    }
}

// Appends each corner of the given faces once, in ascending vertex order, however many of the
// faces share it. Face numbers out of range are skipped. The points are the figure's own
// positions, not copies.
void NaSDivSurfFigure::getFaceVertexIDs(std::vector<int>& ids, std::vector<Na3DPoint*>& points,
                                        const std::vector<int>& faces) const {
    NaSlotIndex<Vertex> vi(firstVertex());
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> used(vi.size(), 0);
    std::vector<Vertex*> corners;
    for (int f : faces) {
        if (f < 0 || static_cast<size_t>(f) >= fi.size()) continue;
        corners.clear();
        getFaceVertices(corners, fi.elements()[static_cast<size_t>(f)]);
        for (Vertex* v : corners) used[static_cast<size_t>(NaSlotIndex<Vertex>::of(v))] = 1;
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        ids.push_back(static_cast<int>(i));
        points.push_back(&pos(vi.elements()[i]));
    }
}

// Hands out pointers to the stored positions in list order. Although the method is const, writing
// through them moves the vertices, and they are valid only while the vertices exist.
void NaSDivSurfFigure::collectVertexPoints(std::vector<Na3DPoint*>& out) const {
    for (Vertex* v = firstVertex(); v; v = v->next) out.push_back(&sv(v)->position);
}

std::unique_ptr<NaSDivSurfFigure_VertexPointer> NaSDivSurfFigure::newVertexPointer(
    int index) const {
    if (index < 0 || index >= tableVertexCount()) return nullptr;
    return std::make_unique<NaSDivSurfFigure_VertexPointer>(vertexAt(index));
}

// Replaces out with arrays in which every link is an element's position in its own array, or -1
// where there is none, such as the twin of a border half-edge.
void NaSDivSurfFigure::exportTopology(NaSDivSurfTopology& out) const {
    NaSlotIndex<HalfEdge> hi(firstHalfEdge());
    NaSlotIndex<Vertex> vi(firstVertex());
    auto hIndex = [](const HalfEdge* h) { return h ? NaSlotIndex<HalfEdge>::of(h) : -1; };
    out = NaSDivSurfTopology();
    for (Vertex* v : vi.elements()) {
        out.positions.push_back(pos(v));
        out.vertexHalfEdge.push_back(hIndex(v->halfEdge));
        out.cusp.push_back(sv(v)->cusp);
    }
    for (Face* f = firstFace(); f; f = f->next) {
        out.faceHalfEdge.push_back(hIndex(f->halfEdge));
        out.faceTex.push_back(naCloneTexArray(sf(f)->texData));
        out.faceSubMaterial.push_back(sf(f)->subMaterial);
    }
    for (HalfEdge* h : hi.elements()) {
        out.origin.push_back(NaSlotIndex<Vertex>::of(h->origin));
        out.next.push_back(hIndex(h->nextInLoop));
        out.prev.push_back(hIndex(h->prevInLoop));
        out.twin.push_back(hIndex(h->twin));
        out.crease.push_back(se(h)->crease);
    }
}

// Averages the vertices on the edges between flagged and unflagged faces. Mesh borders do not
// count, so flagging every face gives false and leaves centre alone. One flagged quad amid
// unflagged ones gives the mean of its four corners.
bool NaSDivSurfFigure::selectionBorderCentre(Na3DPoint& centre,
                                             const std::vector<bool>& faceFlags) const {
    NaSlotIndex<Face> fi(firstFace());
    NaSlotIndex<Vertex> vi(firstVertex());
    std::vector<char> marked(vi.size(), 0);
    auto flag = [&](const Face* f) {
        const size_t i = static_cast<size_t>(NaSlotIndex<Face>::of(f));
        // A face beyond the end of faceFlags counts as unflagged.
        return i < faceFlags.size() && faceFlags[i];
    };
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) {
        if (!h->twin || flag(h->face) == flag(h->twin->face)) continue;
        // Marking instead of adding makes each vertex count once, though several border edges meet
        // there and each edge is visited from both halves.
        marked[static_cast<size_t>(NaSlotIndex<Vertex>::of(h->origin))] = 1;
        marked[static_cast<size_t>(NaSlotIndex<Vertex>::of(h->twin->origin))] = 1;
    }
    Na3DPoint sum;
    int n = 0;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i]) {
            sum += pos(vi.elements()[i]);
            ++n;
        }
    if (n == 0) return false;
    centre = sum * (1.0 / n);
    return true;
}

// Finds a face that has both vertices as corners and returns its table index and their places in
// its corner order. The three outputs are written only when such a face exists.
bool NaSDivSurfFigure::findCommonFace(int& cornerA, int& cornerB, int& face, int a, int b) const {
    if (a == b || a < 0 || b < 0 || a >= tableVertexCount() || b >= tableVertexCount())
        return false;
    Vertex* va = vertexAt(a);
    Vertex* vb = vertexAt(b);
    if (!va->halfEdge || !vb->halfEdge) return false;
    std::vector<Face*> fa, fb;
    getFacesAroundVertex(fa, va);
    getFacesAroundVertex(fb, vb);
    // The first of a's faces that is one of b's. Around two vertices of many faces (the apexes
    // of a fine cone) asking b's whole list for each of a's grew as the product of the two: b's
    // faces are sorted once and searched.
    std::sort(fb.begin(), fb.end(), std::less<Face*>());
    Face* common = nullptr;
    for (Face* f : fa)
        if (std::binary_search(fb.begin(), fb.end(), f, std::less<Face*>())) {
            common = f;
            break;
        }
    if (!common) return false;
    std::vector<Vertex*> corners;
    getFaceVertices(corners, common);
    cornerA = cornerB = -1;
    for (size_t k = 0; k < corners.size(); ++k) {
        if (corners[k] == va) cornerA = static_cast<int>(k);
        if (corners[k] == vb) cornerB = static_cast<int>(k);
    }
    // Searches the table itself, so the result is a valid index only if the table is up to date
    // with the face list.
    face = static_cast<int>(std::find(m_faceTable.begin(), m_faceTable.end(), sf(common)) -
                            m_faceTable.begin());
    return true;
}

// Walks the border from a, vertex by vertex, until it returns to a, and notes whether b was
// passed. For equal vertices the answer is false, since the walk stops at a before comparing.
bool NaSDivSurfFigure::isOnSameBorderLoop(int a, int b) const {
    if (a < 0 || b < 0 || a >= tableVertexCount() || b >= tableVertexCount()) return false;
    Vertex* va = vertexAt(a);
    Vertex* vb = vertexAt(b);
    // The outgoing half-edge without a twin of a border vertex.
    auto borderOut = [&](Vertex* v) -> HalfEdge* {
        if (!v->halfEdge) return nullptr;
        std::vector<HalfEdge*> fan;
        getHalfEdgesAroundVertex(fan, v);
        for (HalfEdge* h : fan)
            if (h->origin == v && !h->twin) return h;
        return nullptr;
    };
    HalfEdge* h0 = borderOut(va);
    if (!h0 || !borderOut(vb)) return false;
    // m counts the vertices reached, with a as 1, and c keeps b's number. On the loop a, x, b, y,
    // c becomes 3 and m ends at 4.
    int m = 1;
    int c = 0;
    Vertex* cur = endOf(h0);
    // The guard ends a walk that never comes back to a.
    for (int guard = 0; guard <= halfEdgeCount() && cur != va; ++guard) {
        ++m;
        if (cur == vb && c == 0) c = m;
        HalfEdge* out = borderOut(cur);
        if (!out) break;
        cur = endOf(out);
    }
    // c is 0 if b was not met and otherwise at least 2, so the second test refuses just one case,
    // c = m = 2: a loop of only a and b.
    return c != 0 && (c > 2 || c != m);
}

// Unlinks the face before freeing it, while its links can still be read. The index tables are not
// renewed here, so rebuildIndexTables must run before they are used again.
void NaSDivSurfFigure::deleteFace(Face* f) {
    unlinkFace(f);
    delete f;
}
