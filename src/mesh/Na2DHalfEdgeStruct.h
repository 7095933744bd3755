#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "foundation/Na2DPoint.h"
#include "mesh/NaHalfEdgeStructBase.h"
#include "mesh/NaTagPool.h"

// The planar half-edge mesh: vertices with 2D positions on NaHalfEdgeStructBase. Filled by one
// builder (triangulatePlanarGraph, setTriangles or buildPlanarGraph) and read with one query
// (getTriangles, getVertexPositions or getFaceVertexLoops). Faces built by the triangulation are
// counter-clockwise: the interior lies to the left of every half-edge.
//
// Each element carries one plain integer for the algorithm that runs on it:
//  - vertex number: the input index after the triangulation; getTriangles, getFaceVertexLoops
//    and setTriangles write their own numbering;
//  - half-edge value: the segment value or the free value after the triangulation, 0 after
//    setTriangles, a queue flag after flipToDelaunay;
//  - face mark: the inside/outside class of the outside removal.
//
// The elements live in the structure's own memory (a NaTagPool), made only by its factories:
// delete gives one back, and clear or destruction frees them all at once. So an element never
// outlives its structure and never moves to another structure, except to one that shares the
// memory (see the second constructor).

class Na2DHalfEdgeStruct;

class Na2DHalfEdgeStruct_Vertex : public NaHalfEdgeStructBase_Vertex,
                                  public NaTagPooled<Na2DHalfEdgeStruct> {
public:
    Na2DPoint position{0.0, 0.0};
    int number = 0;
};

class Na2DHalfEdgeStruct_HalfEdge : public NaHalfEdgeStructBase_HalfEdge,
                                    public NaTagPooled<Na2DHalfEdgeStruct> {
public:
    int value = 0;
};

class Na2DHalfEdgeStruct_Face : public NaHalfEdgeStructBase_Face,
                                public NaTagPooled<Na2DHalfEdgeStruct> {
public:
    int mark = 0;
};

class Na2DHalfEdgeStruct : public NaHalfEdgeStructBase {
public:
    Na2DHalfEdgeStruct() = default;
    // Makes its elements in memoryOwner's memory, so that they may be handed over to
    // memoryOwner, which must outlive this structure.
    explicit Na2DHalfEdgeStruct(Na2DHalfEdgeStruct& memoryOwner) : m_memory(memoryOwner.m_memory) {}
    ~Na2DHalfEdgeStruct() override;

    // Deletes every element; drops the memory at once when nothing else lives in it.
    void clear() override;
    // Makes memory ready for that many more elements of each kind, so that making them later
    // is quicker. May run on another thread while nothing else uses the structure or one that
    // shares its memory.
    void reserve(size_t vertices, size_t halfEdges, size_t faces);
    Vertex* newVertex() override { return new (*m_memory) Na2DHalfEdgeStruct_Vertex; }
    HalfEdge* newHalfEdge() override { return new (*m_memory) Na2DHalfEdgeStruct_HalfEdge; }
    Face* newFace() override { return new (*m_memory) Na2DHalfEdgeStruct_Face; }

    // For a builder that makes millions of elements at once and writes each whole: blocks for
    // count elements of type E (one of the three element types), handed to put(i, block) for
    // i = 0 .. count - 1 in the order count calls of its factory would give them, without a
    // call per block. The pages begun for them get their headers only as the elements are made
    // in them (makeIn): until every block is made, no element of this structure, or of one
    // sharing its memory, may be deleted.
    template <class E, class Put>
    void takeBlocks(size_t count, Put&& put) {
        m_memory->allocateManyUnmarked(sizeof(E), count, put, E::kFit);
    }
    // Makes an element of type E (null links, zero data) in a block from takeBlocks. The
    // caller that reads every value it then stores before this call lets the compiler write
    // the element once instead of clearing it first.
    template <class E>
    E* makeIn(void* block) {
        if (NaTagPool::startsPage(block)) m_memory->markPage(block, sizeof(E), E::kFit);
        return ::new (block) E;
    }
    // Lists a run of elements the caller has chained through their prev and next links.
    using NaHalfEdgeStructBase::appendFaceRun;
    using NaHalfEdgeStructBase::appendHalfEdgeRun;
    using NaHalfEdgeStructBase::appendVertexRun;

    // Typed access to the elements, which are always of this structure's element types.
    static Na2DHalfEdgeStruct_Vertex* V(Vertex* v) {
        return static_cast<Na2DHalfEdgeStruct_Vertex*>(v);
    }
    static Na2DHalfEdgeStruct_HalfEdge* H(HalfEdge* h) {
        return static_cast<Na2DHalfEdgeStruct_HalfEdge*>(h);
    }
    static Na2DHalfEdgeStruct_Face* F(Face* f) { return static_cast<Na2DHalfEdgeStruct_Face*>(f); }
    static const Na2DPoint& pos(Vertex* v) { return V(v)->position; }
    static int& value(HalfEdge* h) { return H(h)->value; }

    // Numbers the vertices 0, 1, ... in list order (into their number slots) and appends their
    // positions to points; then, for every face of exactly three half-edges in face-list order,
    // the corner numbers and the values of the edges corner0->corner1, corner1->corner2 and
    // corner2->corner0. Faces of other sizes are left out. All seven vectors are appended to.
    bool getTriangles(std::vector<Na2DPoint>& points, std::vector<int>& corner0,
                      std::vector<int>& corner1, std::vector<int>& corner2,
                      std::vector<int>& value01, std::vector<int>& value12,
                      std::vector<int>& value20);

    // Builds the mesh from ready-made triangles. False, building nothing, when corner0 is empty,
    // the lengths differ or an index is outside 0 .. points.size() - 1. Vertex numbers become
    // the point indices and every half-edge value 0.
    bool setTriangles(const std::vector<Na2DPoint>& points, const std::vector<int>& corner0,
                      const std::vector<int>& corner1, const std::vector<int>& corner2);

    // Appends each vertex's number in vertex-list order.
    void getVertexIndices(std::vector<int>& out) const;
    // Appends a newly allocated copy of each vertex position, owned by the caller.
    void getVertexPositions(std::vector<std::unique_ptr<Na2DPoint>>& out) const;
    // Empties out, numbers the vertices in list order and lists every face's loop.
    void getFaceVertexLoops(std::vector<std::vector<int>>& out);

    // Flips interior edges until the triangles are Delaunay within NaEpsilon or a step limit of
    // (halfEdges / 2)^2 is reached. Boundary edges never flip. Half-edge values become queue
    // flags (0 or 1). Element counts do not change. A drawing smaller than one unit or larger
    // than 1024, or far from the origin, is judged moved and scaled by a power of two into that
    // range (the positions keep their digits), so that it flips as it would there.
    void flipToDelaunay();

    // Triangulates the face in place by ear clipping (its loop a simple counter-clockwise
    // polygon; a slit, an edge with the face on both sides, is allowed). Convexity and blocking
    // are decided exactly. New diagonals carry the value on both half-edges. The face passed in
    // is deleted and every resulting polygon gets a new face. Returns false when a whole turn
    // around the remaining loop found no ear (the loop was not a simple polygon): one
    // non-triangle face then remains. Cost: O(n) corner queries per cut in the worst case.
    bool triangulateFace(Face* face, int value);

    // Builds a planar graph from segments: end points within NaEpsilon share a vertex, edges lie
    // in angular order around each vertex and every closed walk becomes a face (one clockwise
    // outer loop per connected component). Segments are not intersected with each other. False,
    // building nothing, when the vectors differ in length or are empty. (NaEpsilon in the units
    // of the drawing: its one user draws in metafile units, a twentieth of a window pixel.)
    bool buildPlanarGraph(const std::vector<Na2DPoint>& starts, const std::vector<Na2DPoint>& ends);

    // Unlinks and deletes the given faces with their half-edges (their twins become borders),
    // re-seats every vertex's outgoing half-edge and deletes vertices left without one.
    void deleteFaces(const std::vector<Face*>& faces);

    // The work of the searches run on the structure so far: the triangles point-location walks
    // stepped through and the corners (or groups of corners) ear tests looked at. It grows
    // about linearly with the points of a triangulation; a search that degrades to a scan shows
    // as growth with their square. The walks that run outside the class add theirs.
    unsigned long long searchSteps() const { return m_searchSteps; }
    void addSearchSteps(unsigned long long steps) { m_searchSteps += steps; }

private:
    // flipToDelaunay on the positions as they are.
    void flipToDelaunayAsGiven();

    NaTagPool m_pool;
    NaTagPool* m_memory = &m_pool;  // where the factories make elements
    unsigned long long m_searchSteps = 0;
};
