#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/NaIntrusiveList.h"

// A polygon mesh held as vertices, half-edges and faces, each kind in an intrusive doubly linked
// list with a count. Derived structures pick the element classes through the three factory
// operations and carry their own per-element data across edits through the three copy hooks.
//
// The edits never create, link or delete elements: the caller makes new elements with the
// factories, hands them to the edit, then appends them to the lists (and unlinks and deletes what
// an edit reports as removed). The walks and edits trust that the mesh is consistent; only init
// checks its input.

class NaHalfEdgeStructBase_HalfEdge;

// Base of the scratch records an algorithm hangs on elements for one run. A slot means nothing
// outside the algorithm that filled it.
class NaHalfEdgeStructBase_AddedData {
public:
    virtual ~NaHalfEdgeStructBase_AddedData() = default;
};

// An element's scratch slot, used as the record pointer it holds (or a plain number an algorithm
// keeps there instead): assigned from a pointer, read as one, cast to the record's own type.
//
// It is held in 7 bytes rather than 8 (the address space of a process ends below 2^56) and put
// last in the element: the byte it leaves free at the element's end takes the first small field
// of a derived element, which then fills the 72 bytes of a block of its pool instead of spilling
// into 80 (the subdivision surface's crease and cusp flags).
class NaHalfEdgeStructBase_Slot {
public:
    using Pointer = NaHalfEdgeStructBase_AddedData*;

    // (As two overlapping 4-byte halves, which stay in registers: a 7-byte copy through a
    // local goes through the stack and stalls the load that reads it back.)
    Pointer get() const noexcept {
        std::uint32_t lo, hi;
        std::memcpy(&lo, m_bytes, 4);
        std::memcpy(&hi, m_bytes + 3, 4);
        const std::uint64_t v = std::uint64_t{hi} << 24 | lo;
        return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(v));
    }
    operator Pointer() const noexcept { return get(); }
    template <class Record>
    explicit operator Record*() const noexcept {
        return static_cast<Record*>(get());
    }
    NaHalfEdgeStructBase_Slot& operator=(Pointer p) noexcept {
        const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        assert(v >> 56 == 0);
        const auto lo = static_cast<std::uint32_t>(v);
        const auto hi = static_cast<std::uint32_t>(v >> 24);
        std::memcpy(m_bytes, &lo, 4);
        std::memcpy(m_bytes + 3, &hi, 4);
        return *this;
    }

private:
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the low bytes come first");
    unsigned char m_bytes[7] = {};
};

class NaHalfEdgeStructBase_Vertex {
public:
    virtual ~NaHalfEdgeStructBase_Vertex() = default;

    NaHalfEdgeStructBase_HalfEdge* halfEdge = nullptr;  // one half-edge starting here, or null
    NaHalfEdgeStructBase_Vertex* prev = nullptr;        // vertex list
    NaHalfEdgeStructBase_Vertex* next = nullptr;
    NaHalfEdgeStructBase_Slot addedData;  // last: see NaHalfEdgeStructBase_Slot
};

class NaHalfEdgeStructBase_Face {
public:
    virtual ~NaHalfEdgeStructBase_Face() = default;

    NaHalfEdgeStructBase_HalfEdge* halfEdge = nullptr;  // start of every walk around the face
    NaHalfEdgeStructBase_Face* prev = nullptr;          // face list
    NaHalfEdgeStructBase_Face* next = nullptr;
    NaHalfEdgeStructBase_Slot addedData;  // last: see NaHalfEdgeStructBase_Slot
};

class NaHalfEdgeStructBase_HalfEdge {
public:
    virtual ~NaHalfEdgeStructBase_HalfEdge() = default;

    NaHalfEdgeStructBase_HalfEdge* prevInLoop = nullptr;
    NaHalfEdgeStructBase_HalfEdge* nextInLoop = nullptr;
    NaHalfEdgeStructBase_HalfEdge* twin = nullptr;  // null on a border
    NaHalfEdgeStructBase_Vertex* origin = nullptr;  // it ends at nextInLoop's origin
    NaHalfEdgeStructBase_Face* face = nullptr;
    NaHalfEdgeStructBase_HalfEdge* prev = nullptr;  // half-edge list
    NaHalfEdgeStructBase_HalfEdge* next = nullptr;
    NaHalfEdgeStructBase_Slot addedData;  // last: see NaHalfEdgeStructBase_Slot
};

class NaHalfEdgeStructBase {
public:
    using Vertex = NaHalfEdgeStructBase_Vertex;
    using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
    using Face = NaHalfEdgeStructBase_Face;

    NaHalfEdgeStructBase() = default;
    NaHalfEdgeStructBase(const NaHalfEdgeStructBase&) = delete;
    NaHalfEdgeStructBase& operator=(const NaHalfEdgeStructBase&) = delete;
    virtual ~NaHalfEdgeStructBase();

    // Deletes every element (vertices, half-edges, faces; each list from last to first).
    virtual void clear();
    // Factories: new, unlinked elements with null links.
    virtual Vertex* newVertex();
    virtual HalfEdge* newHalfEdge();
    virtual Face* newFace();
    // Copy the derived class's per-element data; nothing in the base.
    virtual void copyVertexData(const Vertex* src, Vertex* dst);
    virtual void copyHalfEdgeData(const HalfEdge* src, HalfEdge* dst);
    virtual void copyFaceData(const Face* src, Face* dst);

    // List maintenance, constant time; nothing is created or deleted.
    void appendVertex(Vertex* v) { naListAppend(m_firstVertex, m_lastVertex, m_vertexCount, v); }
    void appendHalfEdge(HalfEdge* h) {
        naListAppend(m_firstHalfEdge, m_lastHalfEdge, m_halfEdgeCount, h);
    }
    void appendFace(Face* f) { naListAppend(m_firstFace, m_lastFace, m_faceCount, f); }
    void unlinkVertex(Vertex* v) { naListUnlink(m_firstVertex, m_lastVertex, m_vertexCount, v); }
    void unlinkHalfEdge(HalfEdge* h) {
        naListUnlink(m_firstHalfEdge, m_lastHalfEdge, m_halfEdgeCount, h);
    }
    void unlinkFace(Face* f) { naListUnlink(m_firstFace, m_lastFace, m_faceCount, f); }

    Vertex* firstVertex() const { return m_firstVertex; }
    Vertex* lastVertex() const { return m_lastVertex; }
    HalfEdge* firstHalfEdge() const { return m_firstHalfEdge; }
    HalfEdge* lastHalfEdge() const { return m_lastHalfEdge; }
    Face* firstFace() const { return m_firstFace; }
    Face* lastFace() const { return m_lastFace; }
    int vertexCount() const { return m_vertexCount; }
    int halfEdgeCount() const { return m_halfEdgeCount; }
    int faceCount() const { return m_faceCount; }

    // Builds the mesh from vertices made by newVertex (not linked), one index list per face and
    // one face record per face (made by newFace). Face j gets the loop c0->c1->...->c0 and its
    // stored half-edge is c0->c1; two faces sharing an edge in opposite directions become twins.
    // Fails on a face without corners, an index out of range, or fewer face records than index
    // lists: the structure is then empty; the caller still owns the vertices and the face records
    // after the failing one (the processed ones, failing one included, were deleted).
    bool init(const std::vector<Vertex*>& vertices,
              const std::vector<std::vector<int>>& faceIndexLists, const std::vector<Face*>& faces);

    // Walks; each appends to the output. The vertex must have a half-edge. Only the fan holding
    // the vertex's stored half-edge is walked. An open fan is reported from one border to the
    // other, alternating outgoing and incoming half-edges.
    void getHalfEdgesAroundVertex(std::vector<HalfEdge*>& out, const Vertex* v) const;
    // The face of every half-edge of that fan that starts at the vertex, in fan order.
    void getFacesAroundVertex(std::vector<Face*>& out, const Vertex* v) const;
    // The loop from the face's stored half-edge until it comes back or meets a null link.
    void getFaceHalfEdges(std::vector<HalfEdge*>& out, const Face* f) const;
    void getFaceVertices(std::vector<Vertex*>& out, const Face* f) const;

    // Inserts v on h (A->B): afterwards h runs A->v and p v->B; with a twin t (B->A), t runs B->v
    // and q v->A; without one, q is not used. The caller appends v, p, q.
    void splitEdge(HalfEdge* p, HalfEdge* q, Vertex* v, HalfEdge* h);
    // Connects the distinct vertices w1 and w2 of f by a (w1->w2, in face1) and b (w2->w1, in
    // face2); face1 or face2 may be f. The caller appends a, b and the new face.
    void splitFace(HalfEdge* a, HalfEdge* b, Face* face1, Face* face2, Vertex* w1, Vertex* w2,
                   Face* f);
    // Removes the edge of h. With a twin, the two faces merge into mergedFace and dangling edges
    // left inside it are reported with their tip vertices; h and its twin are not reported.
    // Without a twin, h's whole face becomes a hole: its loop is reported, and vertices left
    // without edges. Nothing is unlinked or deleted: that is the caller's job (h, its twin, the
    // reported elements and every face left without a loop).
    void removeEdge(std::vector<HalfEdge*>& removedHalfEdges, std::vector<Vertex*>& removedVertices,
                    HalfEdge* h, Face* mergedFace);

    // For every face in list order, the indices (vertex-list positions) of its corners.
    void getFaceVertIDs(std::vector<std::vector<int>>& indexLists) const;

protected:
    // Empties the lists without deleting anything: for a derived structure that frees the
    // memory of its elements at once.
    void forgetElements();
    // Appends count elements (count > 0) that the caller has already chained from first to last
    // through their prev and next links; first's prev and last's next are set here. For a
    // structure that writes many elements at once, possibly on several threads.
    void appendVertexRun(Vertex* first, Vertex* last, int count) {
        naListAppendRun(m_firstVertex, m_lastVertex, m_vertexCount, first, last, count);
    }
    void appendHalfEdgeRun(HalfEdge* first, HalfEdge* last, int count) {
        naListAppendRun(m_firstHalfEdge, m_lastHalfEdge, m_halfEdgeCount, first, last, count);
    }
    void appendFaceRun(Face* first, Face* last, int count) {
        naListAppendRun(m_firstFace, m_lastFace, m_faceCount, first, last, count);
    }

private:
    void deleteAll();

    Vertex* m_firstVertex = nullptr;
    Vertex* m_lastVertex = nullptr;
    HalfEdge* m_firstHalfEdge = nullptr;
    HalfEdge* m_lastHalfEdge = nullptr;
    Face* m_firstFace = nullptr;
    Face* m_lastFace = nullptr;
    int m_vertexCount = 0;
    int m_halfEdgeCount = 0;
    int m_faceCount = 0;
};
