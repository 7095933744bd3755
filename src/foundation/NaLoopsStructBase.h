#pragma once

#include <vector>

class NaLoopsStructBase_Segment;

// A vertex of the graph: at most two segments. A vertex with one segment keeps it in slot 0.
class NaLoopsStructBase_Vertex {
public:
    virtual ~NaLoopsStructBase_Vertex() = default;

    NaLoopsStructBase_Segment* segments[2] = {nullptr, nullptr};
    int visited = 0;
    NaLoopsStructBase_Vertex* prev = nullptr;  // created before this one
    NaLoopsStructBase_Vertex* next = nullptr;  // created after this one

    // The segment other than s (null when there is none).
    NaLoopsStructBase_Segment* otherSegment(const NaLoopsStructBase_Segment* s) const {
        return segments[0] == s ? segments[1] : segments[0];
    }
};

class NaLoopsStructBase_Segment {
public:
    virtual ~NaLoopsStructBase_Segment() = default;

    NaLoopsStructBase_Vertex* ends[2] = {nullptr, nullptr};
    NaLoopsStructBase_Segment* prev = nullptr;
    NaLoopsStructBase_Segment* next = nullptr;

    NaLoopsStructBase_Vertex* otherEnd(const NaLoopsStructBase_Vertex* v) const {
        return ends[0] == v ? ends[1] : ends[0];
    }
};

// A small graph of vertices and segments in which every vertex has at most two segments, with
// the extraction of its chains (open polylines) and loops. Vertices and segments are kept in
// creation order in two doubly linked lists and owned by the graph.
class NaLoopsStructBase {
public:
    NaLoopsStructBase() = default;
    virtual ~NaLoopsStructBase();
    NaLoopsStructBase(const NaLoopsStructBase&) = delete;
    NaLoopsStructBase& operator=(const NaLoopsStructBase&) = delete;

    // Deletes every vertex and segment.
    virtual void clear();
    // An unlinked vertex / segment record of the graph's own kind.
    virtual NaLoopsStructBase_Vertex* newVertex();
    virtual NaLoopsStructBase_Segment* newSegment();

    // Append the record to its list (taking ownership) and count it.
    void addVertex(NaLoopsStructBase_Vertex* v);
    void addSegment(NaLoopsStructBase_Segment* s);

    // Puts the segment into the first free slot of a and of b, with a as its first end and b
    // as its second. false (nothing changes) when a or b already has two segments, or when a
    // and b are the same vertex.
    bool connect(NaLoopsStructBase_Segment* s, NaLoopsStructBase_Vertex* a,
                 NaLoopsStructBase_Vertex* b);

    // Appends one newly allocated vector per chain or loop, holding its segments in order along
    // it. The caller owns the vectors.
    void getSegmentChains(std::vector<std::vector<NaLoopsStructBase_Segment*>*>& out);

    int vertexCount() const { return m_vertexCount; }
    int segmentCount() const { return m_segmentCount; }
    NaLoopsStructBase_Vertex* firstVertex() const { return m_firstVertex; }
    NaLoopsStructBase_Segment* firstSegment() const { return m_firstSegment; }

protected:
    NaLoopsStructBase_Vertex* m_firstVertex = nullptr;
    NaLoopsStructBase_Vertex* m_lastVertex = nullptr;
    NaLoopsStructBase_Segment* m_firstSegment = nullptr;
    NaLoopsStructBase_Segment* m_lastSegment = nullptr;
    int m_vertexCount = 0;
    int m_segmentCount = 0;
};
