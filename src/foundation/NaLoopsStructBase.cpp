/*
 * Keeps vertices and segments in two owned lists and turns their links into ordered runs of
 * segments. Records are appended to the lists and linked by connect, which holds each vertex to
 * two segments, so that a walk has one way on at each vertex. The extraction follows those links
 * from vertex to vertex and uses the visited marks to give each connected run once.
 */
#include "foundation/NaLoopsStructBase.h"

#include <deque>

#include "foundation/NaIntrusiveList.h"

// The qualified call names the clear that runs here: an override in a derived class is not
// reached, since that part of the object is already gone.
NaLoopsStructBase::~NaLoopsStructBase() {
    NaLoopsStructBase::clear();
}

void NaLoopsStructBase::clear() {
    for (NaLoopsStructBase_Vertex* v = m_firstVertex; v;) {
        NaLoopsStructBase_Vertex* next = v->next;
        delete v;
        v = next;
    }
    for (NaLoopsStructBase_Segment* s = m_firstSegment; s;) {
        NaLoopsStructBase_Segment* next = s->next;
        delete s;
        s = next;
    }
    m_firstVertex = m_lastVertex = nullptr;
    m_firstSegment = m_lastSegment = nullptr;
    m_vertexCount = m_segmentCount = 0;
}

NaLoopsStructBase_Vertex* NaLoopsStructBase::newVertex() {
    return new NaLoopsStructBase_Vertex;
}

NaLoopsStructBase_Segment* NaLoopsStructBase::newSegment() {
    return new NaLoopsStructBase_Segment;
}

void NaLoopsStructBase::addVertex(NaLoopsStructBase_Vertex* v) {
    naListAppend(m_firstVertex, m_lastVertex, m_vertexCount, v);
}

void NaLoopsStructBase::addSegment(NaLoopsStructBase_Segment* s) {
    naListAppend(m_firstSegment, m_lastSegment, m_segmentCount, s);
}

bool NaLoopsStructBase::connect(NaLoopsStructBase_Segment* s, NaLoopsStructBase_Vertex* a,
                                NaLoopsStructBase_Vertex* b) {
    // All tests come before the first write, so a refusal leaves both vertices and the segment as
    // they were.
    if (a == b) return false;
    if (a->segments[0] && a->segments[1]) return false;
    if (b->segments[0] && b->segments[1]) return false;
    a->segments[a->segments[0] ? 1 : 0] = s;
    b->segments[b->segments[0] ? 1 : 0] = s;
    s->ends[0] = a;
    s->ends[1] = b;
    return true;
}

void NaLoopsStructBase::getSegmentChains(
    std::vector<std::vector<NaLoopsStructBase_Segment*>*>& out) {
    // Marks left by an earlier call would make its chains be skipped.
    for (NaLoopsStructBase_Vertex* v = m_firstVertex; v; v = v->next) v->visited = 0;

    for (NaLoopsStructBase_Vertex* start = m_firstVertex; start; start = start->next) {
        if (start->visited) continue;
        start->visited = 1;
        std::deque<NaLoopsStructBase_Segment*> chain;

        // Walks from the start vertex along `first`; true when it came back to the start.
        // The step count is bounded so that a damaged graph cannot make it run forever.
        auto walk = [&](NaLoopsStructBase_Segment* first, bool toBack) {
            NaLoopsStructBase_Vertex* cur = start;
            NaLoopsStructBase_Segment* seg = first;
            for (int steps = 0; seg && steps <= m_segmentCount; ++steps) {
                if (toBack)
                    chain.push_back(seg);
                else
                    chain.push_front(seg);
                NaLoopsStructBase_Vertex* next = seg->otherEnd(cur);
                if (!next || next == start) return next == start;
                next->visited = 1;
                seg = next->otherSegment(seg);
                cur = next;
            }
            return false;
        };

        // A vertex without segments yields no chain.
        NaLoopsStructBase_Segment* first =
            start->segments[0] ? start->segments[0] : start->segments[1];
        if (!first) continue;
        const bool loop = walk(first, true);
        NaLoopsStructBase_Segment* second = start->otherSegment(first);
        // The start may lie inside an open chain, so its other side is put in front. With B
        // created first in A-B-C and AB in its slot 0, the first walk gives AB and the second
        // makes it BC, AB. After a loop this walk would add every segment again.
        if (!loop && second) walk(second, false);
        out.push_back(new std::vector<NaLoopsStructBase_Segment*>(chain.begin(), chain.end()));
    }
}
