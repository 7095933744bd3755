/*
 * Builds and edits a graph of segments whose ends share point objects. Adding a segment looks for
 * a point to join at each end, first the last point, then the octree, and creates one where
 * neither serves; erasing a segment deletes a point once no other segment uses it. The point list,
 * the octree and the last point hold bare pointers to the same points, so a change to one must be
 * carried into the others. Turning chains swaps segment ends and leaves all three alone.
 */
#pragma once
#include "mesh/Na3DSegmentVector.h"  // self-contained when opened alone
// Member definitions of Na3DSegmentVector<T> and its iterators; included by its header only.

#include <unordered_set>

#include "foundation/Na3DSegment.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTagListSupport.h"

template <typename T>
void Na3DSegmentVector<T>::deleteTags() {
    this->deleteTagLists();
    // The index and the last point refer to the points by bare pointer, so they are emptied
    // together with the lists. The box stays as it was; clear resets it as well.
    m_pointIndex.clear();
    m_lastPoint = nullptr;
}

template <typename T>
void Na3DSegmentVector<T>::clear() {
    deleteTags();
    this->emptyBox();
}

// Each end is settled by the first of three passes that fills its slot, and that pass also enters
// the segment in the point's list. Coincident ends are refused before the allocation and the
// widening, so a refusal leaves the vector unchanged.
template <typename T>
bool Na3DSegmentVector<T>::addSegment(const Na3DSegment& segment, T value) {
    const Na3DPoint ends[2] = {segment.getPoint0(), segment.getPoint1()};
    // Reach and sameness are measured against the vector's extent with the segment, as the loop
    // set measures them (Na3DLoops::addSegment).
    const double extent = NaTagList_extentWith(m_box, ends[0], ends[1]);
    const double same = NaPointEqualLimit * naModelUnit(extent);
    if (naSameWithin(ends[0], ends[1], same)) return false;
    SegmentTag* s = new SegmentTag(value);
    m_segments.push_back(s);
    widen(ends[0]);
    widen(ends[1]);
    PointTag** slot[2] = {&s->start, &s->end};
    // Segments arriving end to end join through the last point without a query.
    if (m_lastPoint) {
        for (int i = 0; i < 2; ++i) {
            if (*slot[i] || !naSameWithin(ends[i], *m_lastPoint, same)) continue;
            *slot[i] = m_lastPoint;
            m_lastPoint->segments.push_back(s);
            break;
        }
    }
    const double reach = NaEpsilon * NaTagList_joinUnit(extent);
    for (int i = 0; i < 2; ++i) {
        if (*slot[i]) continue;
        // The nearest point within reach; of equally near ones the first in the index's order.
        const double box[6] = {ends[i].x + reach, ends[i].y + reach, ends[i].z + reach,
                               ends[i].x - reach, ends[i].y - reach, ends[i].z - reach};
        PointTag* p = nullptr;
        double best = HUGE_VAL;
        // The box alone decides what is near enough, and the distance only ranks what it yields. A
        // point 0.9 reach off along all three axes, about 1.56 reach away, can still be joined.
        m_pointIndex.forEachInBox(box, [&](const Na3DPoint&, PointTag* q) {
            // A segment shorter than the reach must not end where it starts.
            if (q == *slot[0]) return true;
            const double d = (*q - ends[i]).squaredLength();
            if (d < best) {
                best = d;
                p = q;
            }
            return d > 0;  // none comes nearer than the very point, nor first before it
        });
        if (!p) continue;
        *slot[i] = p;
        p->segments.push_back(s);
    }
    // New points are made after both searches, so the end's search cannot meet a point just made
    // for the start. Two unmatched ends closer than the reach thus get a point each.
    for (int i = 0; i < 2; ++i) {
        if (*slot[i]) continue;
        PointTag* p = new PointTag(ends[i]);
        p->segments.push_back(s);
        m_points.push_back(p);
        m_pointIndex.insert(ends[i], p);
        *slot[i] = p;
    }
    // This is the newest point in the list, not necessarily an end of this segment: when both ends
    // joined existing points, it is still whichever point was created last.
    m_lastPoint = m_points.back();
    return true;
}

// Erasing B-C from the chain A-B-C deletes C, whose list held nothing else, while B merely drops
// the segment. Later segments move down one index.
template <typename T>
bool Na3DSegmentVector<T>::eraseSegment(int index) {
    if (index < 0 || index >= getSegmentCount()) return false;
    SegmentTag* s = m_segments[index];
    PointTag* ends[2] = {s->start, s->end};
    for (PointTag* p : ends) {
        if (p->segments.size() > 1) {
            p->segments.erase(std::find(p->segments.begin(), p->segments.end(), s));
            continue;
        }
        // Only this point leaves the index: another point within NaEpsilon (the ends of a
        // segment shorter than that) keeps its entry.
        m_pointIndex.eraseTagAtPoint(*p, p);
        m_points.erase(std::find(m_points.begin(), m_points.end(), p));
        if (p == m_lastPoint) m_lastPoint = nullptr;
        delete p;
    }
    m_segments.erase(m_segments.begin() + index);
    delete s;
    // Clearing also empties the box, which would otherwise keep the old extent and feed it into
    // the tolerances of the next segment added.
    if (m_segments.empty()) clear();
    return true;
}

// Appends to out without emptying it. An end other than 0 or 1, or an iterator this vector does
// not own, gives false and leaves out untouched.
template <typename T>
bool Na3DSegmentVector<T>::getNeighbourSegments(std::vector<SegmentIterator>& out,
                                                const SegmentIterator& s, int e) const {
    if (e < 0 || e > 1 || !owns(s)) return false;
    const PointTag* p = e == 0 ? s.tag->start : s.tag->end;
    for (SegmentTag* other : p->segments)
        if (other != s.tag) out.push_back({other, this, -1});
    return true;
}

template <typename T>
bool Na3DSegmentVector<T>::getPointSegments(std::vector<SegmentIterator>& out,
                                            PointIterator p) const {
    if (!p.tag || p.owner != this) return false;
    for (SegmentTag* s : p.tag->segments) out.push_back({s, this, -1});
    return true;
}

template <typename T>
bool Na3DSegmentVector<T>::isClosed() const {
    for (const PointTag* p : m_points)
        if (p->segments.size() < 2) return false;
    return true;
}

// Turning a segment mends one point and may upset the next, so the walk goes on until a point
// agrees, the chain ends or branches, or it is back at its start. With A->B, C->B, C->D, both B
// and C are collected; turning C->B into B->C at B mends both, and C is then skipped.
template <typename T>
void Na3DSegmentVector<T>::orientChains() {
    auto consistent = [](const PointTag* p) {
        const SegmentTag* a = p->segments[0];
        const SegmentTag* b = p->segments[1];
        return (a->end == p && b->start == p) || (a->start == p && b->end == p);
    };
    std::vector<PointTag*> inconsistent;
    for (PointTag* p : m_points)
        if (p->segments.size() == 2 && !consistent(p)) inconsistent.push_back(p);
    for (PointTag* q : inconsistent) {
        if (consistent(q)) continue;
        PointTag* c = q;
        SegmentTag* previous = q->segments[0];
        // Each step turns one segment; a chain has no more segments than the vector.
        for (size_t steps = 0; steps < m_segments.size(); ++steps) {
            if (consistent(c)) break;
            SegmentTag* s = c->segments[0] == previous ? c->segments[1] : c->segments[0];
            // The points' lists need no update, since a segment is listed at both ends whichever
            // way it runs.
            std::swap(s->start, s->end);
            c = s->otherEnd(c);
            previous = s;
            if (c->segments.size() != 2 || c == q) break;
        }
    }
}

template <typename T>
std::string Na3DSegmentVector<T>::checkConsistency() const {
    std::unordered_set<const PointTag*> points(m_points.begin(), m_points.end());
    std::unordered_set<const SegmentTag*> segments(m_segments.begin(), m_segments.end());
    if (points.size() != m_points.size() || segments.size() != m_segments.size())
        return "listed twice";
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const SegmentTag* s = m_segments[i];
        const std::string where = "segment " + std::to_string(i) + ": ";
        // Membership is tested by pointer value before an end is read, so a pointer to a deleted
        // point is reported rather than followed.
        if (!points.count(s->start) || !points.count(s->end))
            return where + "end not in the vector";
        if (s->start == s->end) return where + "starts where it ends";
        for (const PointTag* p : {s->start, s->end})
            if (std::count(p->segments.begin(), p->segments.end(), s) != 1)
                return where + "not listed once at an end";
    }
    for (size_t i = 0; i < m_points.size(); ++i) {
        const PointTag* p = m_points[i];
        const std::string where = "point " + std::to_string(i) + ": ";
        if (p->segments.empty()) return where + "no segment";
        for (const SegmentTag* s : p->segments)
            if (!segments.count(s) || (s->start != p && s->end != p))
                return where + "lists a segment not at it";
        bool indexed = false;
        m_pointIndex.forEach([&](const Na3DPoint&, PointTag* q) { indexed |= q == p; });
        if (!indexed) return where + "not in the point index";
    }
    // Every listed point was found in the index above, so equal counts rule out stale and doubled
    // entries.
    if (m_pointIndex.size() != m_points.size()) return "the point index holds points that are gone";
    if (m_lastPoint && !points.count(m_lastPoint)) return "the last point is gone";
    return "";
}
