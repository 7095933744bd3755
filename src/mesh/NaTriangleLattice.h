#pragma once

#include <memory>
#include <vector>

#include "foundation/Na3DPOctree.h"

// Finds, for a soup of triangles, which ones to reverse so that neighbours agree on front and
// back. Triangles join along common edges whatever their directions; a breadth-first walk then
// gives every triangle a flip flag relative to the first triangle of its connected group.
//
// Calling order: addTriangle for every triangle, markOverloadedEdges once, then
// getOrientationGroups once. No triangle can be added after markOverloadedEdges.

struct NaTriangleLattice_Triangle;

struct NaTriangleLattice_Vertex {
    float position[3];
    std::vector<NaTriangleLattice_Triangle*> triangles;  // triangles with an edge starting here
};

struct NaTriangleLattice_Edge {
    NaTriangleLattice_Vertex* a = nullptr;  // stored direction a -> b
    NaTriangleLattice_Vertex* b = nullptr;
    NaTriangleLattice_Triangle* first = nullptr;
    NaTriangleLattice_Triangle* second = nullptr;
    bool overloaded = false;  // a further triangle lies on this edge
};

struct NaTriangleLattice_Triangle {
    NaTriangleLattice_Edge* edges[3] = {nullptr, nullptr, nullptr};  // edge k: corner k to k + 1
    bool sameDirection[3] = {false, false, false};                   // runs edge k from a to b
    int state = 0;  // 0 unvisited, 1 visited, 2 excluded
    int position = 0;
    int id = 0;
};

class NaTriangleLattice {
public:
    NaTriangleLattice();
    virtual ~NaTriangleLattice();
    NaTriangleLattice(const NaTriangleLattice&) = delete;
    NaTriangleLattice& operator=(const NaTriangleLattice&) = delete;

    // False, adding nothing, when two consecutive corners agree within a millionth of the
    // triangle's longest side in every coordinate (or a coordinate is not finite), or after
    // markOverloadedEdges. Two edges are one when their ends agree within a millionth of the
    // edge's length, so that a mesh joins alike in any units.
    bool addTriangle(const float x[3], const float y[3], const float z[3], int id);
    // Marks the shared edges that a further triangle also lies on (its ends within a ten-millionth
    // of the edge's length); drops the edge index.
    void markOverloadedEdges();
    // Appends one group of ids per connected set of triangles (with their flip flags), then
    // one group of the triangles on overloaded edges, unflipped.
    void getOrientationGroups(std::vector<std::vector<int>>& groups,
                              std::vector<std::vector<bool>>& flips);

private:
    std::vector<std::unique_ptr<NaTriangleLattice_Vertex>> m_vertices;
    std::vector<std::unique_ptr<NaTriangleLattice_Edge>> m_edges;
    std::vector<std::unique_ptr<NaTriangleLattice_Triangle>> m_triangles;
    std::unique_ptr<Na3DPOctree<unsigned int>> m_edgeIndex;  // edges with one triangle, at a + b
};
