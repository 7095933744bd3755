/*
 * Joins directed segments into chains and closed loops by letting neighbours share a point tag. A
 * point carries one or two segments; with two, one ends there and the other starts there. Points
 * with one segment are also kept in m_openPoints, the spatial index that addSegment searches for
 * something to join, so code that changes a link has to keep links, segmentCount and index in
 * step. Tolerances scale with the drawing's extent, and m_rejoinedAt remembers the scale at which
 * open ends were last matched. checkConsistency tests these rules.
 */
#pragma once
#include "mesh/Na3DLoops.h"  // self-contained when opened alone
// Member definitions of Na3DLoops<T> and its iterators; included by Na3DLoops.h only.

#include <unordered_map>
#include <unordered_set>

#include "foundation/Na3DSegment.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTagListSupport.h"

// Read from m_box, so the box has to be up to date first: setPoints calls recalcBoundingBox before
// it asks for the extent.
template <typename T>
double Na3DLoops<T>::extent() const {
    return naResolvedExtent(m_box);
}

template <typename T>
void Na3DLoops<T>::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                  double& minY, double& minZ, const Na3DTMatrix& m) const {
    NaTagList_boxUnder(maxX, maxY, maxZ, minX, minY, minZ, m_points, m);
}

template <typename T>
void Na3DLoops<T>::deleteTags() {
    this->deleteTagLists();
    // The index holds pointers to the tags just deleted, so it is emptied with them. The box stays
    // as it is; clear resets that too.
    m_openPoints.clear();
    m_rejoinedAt = 0;
}

template <typename T>
void Na3DLoops<T>::clear() {
    deleteTags();
    emptyBox();
}

template <typename T>
Na3DLoops<T>& Na3DLoops<T>::assign(const Na3DLoops& other) {
    // clear would delete the very tags about to be copied.
    if (&other == this) return *this;
    clear();
    // These maps lead from the other set's tags to their copies. Points are copied first, since
    // segments need their ends, then segments, and last the points' links, which need the finished
    // segment map. Order is kept, so indices mean the same in both sets.
    std::unordered_map<const PointTag*, PointTag*> points;
    std::unordered_map<const SegmentTag*, SegmentTag*> segments;
    points.reserve(other.m_points.size());
    segments.reserve(other.m_segments.size());
    m_points.reserve(other.m_points.size());
    m_segments.reserve(other.m_segments.size());
    for (const PointTag* p : other.m_points) {
        PointTag* q = new PointTag(Na3DPoint(p->x, p->y, p->z));
        q->segmentCount = p->segmentCount;
        m_points.push_back(q);
        points.emplace(p, q);
    }
    for (const SegmentTag* s : other.m_segments) {
        SegmentTag* t = new SegmentTag(s->value);
        t->start = points.at(s->start);
        t->end = points.at(s->end);
        m_segments.push_back(t);
        segments.emplace(s, t);
    }
    for (size_t i = 0; i < m_points.size(); ++i) {
        const PointTag* p = other.m_points[i];
        m_points[i]->firstSegment = p->firstSegment ? segments.at(p->firstSegment) : nullptr;
        m_points[i]->secondSegment = p->secondSegment ? segments.at(p->secondSegment) : nullptr;
    }
    rebuildOpenPointIndex();
    recalcBoundingBox();
    // Copied after clear has zeroed it, so that the copy matches its open ends again at the same
    // growth as its source.
    m_rejoinedAt = other.m_rejoinedAt;
    return *this;
}

// Replaces the set by one chain, or by one loop when the last point repeats the first. A, B, C, A
// gives n = 3 and the segments AB, BC and CA; A, B, C gives two segments and leaves A and C open.
// Both refusals come before clear, so the old content survives them: A, A shrinks to n = 1 and is
// turned down.
template <typename T>
bool Na3DLoops<T>::setPoints(const std::vector<Na3DPoint>& points) {
    size_t n = points.size();
    if (n < 2) return false;
    // Closed when the last point is the first, as addSegment takes the same point: within 1e-7
    // of the points' extent for a drawing smaller than a unit.
    NaPointBounds bounds = NaPointBounds::of(points);
    const double same = NaPointEqualLimit * naModelUnit(naResolvedExtent(bounds));
    const bool closed = naSameWithin(points.front(), points.back(), same);
    if (closed) --n;
    if (n < 2) return false;
    clear();
    for (size_t k = 0; k < n; ++k) m_points.push_back(new PointTag(points[k]));
    for (size_t k = 0; k + 1 < n; ++k) {
        SegmentTag* s = new SegmentTag(T());
        s->start = m_points[k];
        s->end = m_points[k + 1];
        m_segments.push_back(s);
    }
    // Inner point k ends segment k - 1 and starts segment k. The two outer points have one
    // neighbour so far and are finished below.
    for (size_t k = 1; k + 1 < n; ++k) {
        m_points[k]->firstSegment = m_segments[k - 1];
        m_points[k]->secondSegment = m_segments[k];
        m_points[k]->segmentCount = 2;
    }
    m_points[0]->firstSegment = m_segments[0];
    m_points[n - 1]->firstSegment = m_segments[n - 2];
    if (closed) {
        // Running from the last point back to the first gives both outer points one arriving and
        // one leaving segment, so neither belongs in the index.
        SegmentTag* s = new SegmentTag(T());
        s->start = m_points[n - 1];
        s->end = m_points[0];
        m_segments.push_back(s);
        for (PointTag* p : {m_points[n - 1], m_points[0]}) {
            p->secondSegment = s;
            p->segmentCount = 2;
        }
    } else {
        m_openPoints.insert(*m_points[0], m_points[0]);
        m_openPoints.insert(*m_points[n - 1], m_points[n - 1]);
    }
    recalcBoundingBox();
    m_rejoinedAt = NaTagList_joinUnit(extent());
    return true;
}

// Adds a segment, joining its ends to open points where it can and making new points otherwise. A
// segment whose ends count as the same point is refused before anything changes. Both ends are
// looked up before new points are made, so the segment cannot find its own start.
template <typename T>
bool Na3DLoops<T>::addSegment(const Na3DSegment& segment, T value) {
    const Na3DPoint ends[2] = {segment.getPoint0(), segment.getPoint1()};
    // Includes the new segment, so a long one added to a small drawing is judged by the size the
    // drawing is about to have.
    const double extent = NaTagList_extentWith(m_box, ends[0], ends[1]);
    if (naSameWithin(ends[0], ends[1], NaPointEqualLimit * naModelUnit(extent))) return false;
    const double factor = NaTagList_joinUnit(extent);
    SegmentTag* s = new SegmentTag(value);
    m_segments.push_back(s);
    widen(ends[0]);
    widen(ends[1]);
    PointTag** slot[2] = {&s->start, &s->end};
    // Half the side of the search box: a limit along each axis, not on the straight distance.
    const double reach = NaEpsilon * factor;
    for (int i = 0; i < 2; ++i) {
        // The nearest open point within reach that this end can join: the start continues a
        // chain that ends here, the end leads into a chain starting here. Of equally near ones
        // the first in the index's order.
        double box[6] = {ends[i].x + reach, ends[i].y + reach, ends[i].z + reach,
                         ends[i].x - reach, ends[i].y - reach, ends[i].z - reach};
        PointTag* p = nullptr;
        double best = HUGE_VAL;
        m_openPoints.forEachInBox(box, [&](const Na3DPoint&, PointTag* q) {
            // An open point keeps its single segment in firstSegment; which end of that segment
            // lies here decides whether the new one can run on.
            const SegmentTag* only = q->firstSegment;
            if (!(i == 0 ? only->end == q : only->start == q)) return true;
            const double d = (*q - ends[i]).squaredLength();
            if (d < best) {
                best = d;
                p = q;
            }
            return d > 0;  // none comes nearer than the very point, nor first before it
        });
        if (!p) continue;
        *slot[i] = p;
        p->secondSegment = s;
        p->segmentCount = 2;
        // Only this point leaves the index: an open point of another chain at the same
        // position stays open.
        m_openPoints.eraseTagInBox(p, box);
    }
    for (int i = 0; i < 2; ++i) {
        if (*slot[i]) continue;
        PointTag* p = new PointTag(ends[i]);
        p->firstSegment = s;
        m_points.push_back(p);
        *slot[i] = p;
        m_openPoints.insert(ends[i], p);
    }
    // The reach grows with the drawing (in steps of two): ends left apart while it was smaller
    // are looked at again once it has grown, so that a drawing joins as it would have with its
    // whole extent known from the start.
    if (factor > m_rejoinedAt) {
        // A unit going from 4 to 8 causes one pass, and further segments at 8 cause none. The pass
        // can delete points, so point indices and pointers from before the call may no longer
        // hold.
        rejoinOpenEnds(reach);
        m_rejoinedAt = factor;
    }
    return true;
}

// Joins open chain ends to the nearest open start in the search box, which can also close a chain
// into a loop. The ends are gathered first because the joins change the index. The gathered
// pointers stay good: a join deletes the end being handled or the start it takes, and no start is
// in the list.
template <typename T>
void Na3DLoops<T>::rejoinOpenEnds(double reach) {
    std::vector<PointTag*> ends;
    m_openPoints.forEach([&](const Na3DPoint&, PointTag* p) {
        if (p->firstSegment->end == p) ends.push_back(p);
    });
    std::vector<PointTag*> near;
    for (PointTag* p : ends) {
        // Each end is looked at once; a start it takes leaves the index with it.
        const double box[6] = {p->x + reach, p->y + reach, p->z + reach,
                               p->x - reach, p->y - reach, p->z - reach};
        near.clear();
        if (!m_openPoints.findInBox(near, box)) continue;
        PointTag* q = nullptr;
        double best = HUGE_VAL;
        for (PointTag* c : near) {
            // A start of another segment (a segment joined to itself would start where it ends).
            if (c == p || c->firstSegment->start != c || c->firstSegment == p->firstSegment)
                continue;
            const double d = (*c - *p).squaredLength();
            if (d < best) {
                best = d;
                q = c;
            }
        }
        if (!q) continue;
        SegmentTag* arriving = p->firstSegment;
        SegmentTag* leaving = q->firstSegment;
        m_openPoints.eraseTagInBox(p, box);
        m_openPoints.eraseTagInBox(q, box);
        // The point made first stays, as a segment added later joins the point already there.
        const auto pAt = std::find(m_points.begin(), m_points.end(), p);
        const auto qAt = std::find(m_points.begin(), m_points.end(), q);
        PointTag* kept = pAt < qAt ? p : q;
        PointTag* gone = kept == p ? q : p;
        // Both segments are turned to the kept point before the other is deleted. The kept point
        // does not move, so the end that gives way shifts by the gap between them.
        arriving->end = kept;
        leaving->start = kept;
        kept->firstSegment = arriving;
        kept->secondSegment = leaving;
        kept->segmentCount = 2;
        m_points.erase(kept == p ? qAt : pAt);
        delete gone;
    }
}

// Removes a segment and settles its ends: a shared point stays and becomes open, a point without
// another segment is deleted. Erasing AB from the chain A, B, C deletes A and leaves B open with
// BC. Later segment indices move down by one, and the box keeps its size until the last segment
// goes.
template <typename T>
bool Na3DLoops<T>::eraseSegment(int index) {
    if (index < 0 || index >= getSegmentCount()) return false;
    SegmentTag* s = m_segments[index];
    for (PointTag* p : {s->start, s->end}) {
        if (p->segmentCount == 2) {
            // The remaining segment has to sit in firstSegment, which is where the code for open
            // points looks.
            if (p->firstSegment == s) p->firstSegment = p->secondSegment;
            p->secondSegment = nullptr;
            p->segmentCount = 1;
            m_openPoints.insert(*p, p);
        } else {
            // Taken out before the delete, or the index would keep a pointer to a freed point.
            m_openPoints.eraseTagAtPoint(*p, p);
            m_points.erase(std::find(m_points.begin(), m_points.end(), p));
            delete p;
        }
    }
    m_segments.erase(m_segments.begin() + index);
    delete s;
    if (m_segments.empty()) emptyBox();
    return true;
}

template <typename T>
bool Na3DLoops<T>::setPoint(const Na3DPoint& p, int index) {
    PointTag* t = pointAt(index);
    if (!t) return false;
    t->x = p.x;
    t->y = p.y;
    t->z = p.z;
    return true;
}

// Hands out the set's own point, not a copy. The set still owns it and may delete it in clear,
// eraseSegment or a rejoin during addSegment.
template <typename T>
Na3DPoint* Na3DLoops<T>::getPointTag(int index) const {
    return pointAt(index);
}

template <typename T>
bool Na3DLoops<T>::setValue(T value, int index) {
    SegmentTag* s = segmentAt(index);
    if (!s) return false;
    s->value = value;
    return true;
}

template <typename T>
bool Na3DLoops<T>::getSegmentPoints(PointIterator& start, PointIterator& end,
                                    const SegmentIterator& s) const {
    if (!owns(s)) return false;
    start = {s.tag->start, this, -1};
    end = {s.tag->end, this, -1};
    return true;
}

// e picks the end to look across, 0 for the start and 1 for the end. An open end returns false and
// leaves out unchanged, which tells a caller stepping along a chain that it has run out.
template <typename T>
bool Na3DLoops<T>::getNeighbourSegment(SegmentIterator& out, const SegmentIterator& s,
                                       int e) const {
    if (e < 0 || e > 1 || !owns(s)) return false;
    const PointTag* p = e == 0 ? s.tag->start : s.tag->end;
    if (!p->secondSegment) return false;
    out = {p->otherSegment(s.tag), this, -1};
    return true;
}

template <typename T>
bool Na3DLoops<T>::getPointSegments(SegmentIterator& first, SegmentIterator& second, int& count,
                                    PointIterator p) const {
    if (!p.tag || p.owner != this) return false;
    first = {p.tag->firstSegment, this, -1};
    // With one segment, second keeps whatever the caller passed in, so count has to be read first.
    if (p.tag->secondSegment) {
        second = {p.tag->secondSegment, this, -1};
        count = 2;
    } else {
        count = 1;
    }
    return true;
}

// Takes a plane from the first points that fix one and measures the others against it. With a =
// (0,0,0), b = (1,0,0) and q = (0,1,0) the normal is (0,0,1) and len is 1, so a point
// (0.5,0.5,0.1) has distance 0.1 to be compared with off.
template <typename T>
bool Na3DLoops<T>::isPlanar() const {
    if (m_points.size() < 2) return true;
    // Lengths are judged against the set's extent as the joins are: NaEpsilon for a drawing of a
    // few units.
    const double unit = naModelUnit(extent());
    const double same = NaPointEqualLimit * unit;
    const Na3DPoint a = *m_points[0];
    // The plane of the first point, the first point apart from it and the first point off their
    // line (turning by a sine of at least NaEpsilon: the points of a finely divided curve do).
    Na3DPoint b;
    bool haveB = false;
    Na3DPoint n;
    double len = 0;
    for (size_t k = 1; k < m_points.size(); ++k) {
        const Na3DPoint& q = *m_points[k];
        if (naSameWithin(q, a, same)) continue;
        if (!haveB) {
            b = q;
            haveB = true;
            continue;
        }
        if (naSameWithin(q, b, same)) continue;
        const Na3DPoint ab = b - a, aq = q - a;
        const Na3DPoint m = crossProduct(ab, aq);
        // The cross product's length is the sine times both lengths, so this tests the angle
        // alone, however long the two lines are.
        if (naAtMostShareOfLengths(m.squaredLength(), NaEpsilon, ab.squaredLength(),
                                   aq.squaredLength()))
            continue;
        n = m;
        len = m.length();
        break;
    }
    // Points on one line give no plane: every point then counts as in it.
    if (!(len > 0)) return true;
    const double off = NaEpsilon * unit;
    for (size_t k = 1; k < m_points.size(); ++k)
        if (std::fabs(dotProduct(*m_points[k] - a, n) / len) > off) return false;
    return true;
}

// Starts from an empty box, so the box can shrink here, whereas addSegment can only widen it. The
// result is the number of points, not a success flag.
template <typename T>
int Na3DLoops<T>::recalcBoundingBox() {
    emptyBox();
    for (const PointTag* p : m_points) widen(*p);
    return getPointCount();
}

// Appends one list per chain or loop to out, keeping what out already held. Chains come first,
// walked from an open point; segments still unmarked after that belong to loops. The marks live in
// the segments' addedData, so nothing else may use that field during the call, although the method
// is const.
template <typename T>
void Na3DLoops<T>::getConnectedChains(std::vector<std::vector<SegmentIterator>>& out) const {
    for (SegmentTag* s : m_segments) s->addedData = new Na3DLoops_AddedData;
    auto walk = [&](SegmentTag* first, bool forward) {
        std::vector<SegmentIterator> piece;
        SegmentTag* cur = first;
        // A consistent set ends every walk within its segment count.
        for (size_t steps = 0; steps <= m_segments.size(); ++steps) {
            cur->addedData->mark = 1;
            piece.push_back({cur, this, -1});
            const PointTag* q = forward ? cur->end : cur->start;
            if (!q->secondSegment) break;
            SegmentTag* next = q->otherSegment(cur);
            // Being back at the first segment means a closed loop; without this test the walk
            // would go round until the step limit.
            if (next == first) break;
            cur = next;
        }
        out.push_back(std::move(piece));
    };
    const size_t before = out.size();
    m_openPoints.forEach([&](const Na3DPoint&, PointTag* p) {
        SegmentTag* s = p->firstSegment;
        // The second open point of a chain meets a segment already marked from the first.
        if (s->addedData->mark) return;
        walk(s, p == s->start);
    });
    for (SegmentTag* s : m_segments)
        if (!s->addedData->mark) walk(s, true);
    // A walk against the direction lists segments backwards: AB, BC walked from C gives BC, AB.
    // The end of BC is C and the start of AB is A, so the list is turned round.
    for (size_t k = before; k < out.size(); ++k) {
        std::vector<SegmentIterator>& piece = out[k];
        if (piece.size() >= 2 && piece[0].tag->end != piece[1].tag->start)
            std::reverse(piece.begin(), piece.end());
    }
    for (SegmentTag* s : m_segments) delete s->addedData;
}

// Returns the first broken rule as text, or an empty string if none is found. Membership is tested
// before a linked tag is read, so a link to an unlisted tag is reported instead of followed.
template <typename T>
std::string Na3DLoops<T>::checkConsistency() const {
    std::unordered_set<const PointTag*> points(m_points.begin(), m_points.end());
    std::unordered_set<const SegmentTag*> segments(m_segments.begin(), m_segments.end());
    if (points.size() != m_points.size()) return "a point is listed twice";
    if (segments.size() != m_segments.size()) return "a segment is listed twice";
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const SegmentTag* s = m_segments[i];
        const std::string where = "segment " + std::to_string(i) + ": ";
        if (!points.count(s->start) || !points.count(s->end)) return where + "end not in the set";
        if (s->start == s->end) return where + "starts where it ends";
        if (s->start->firstSegment != s && s->start->secondSegment != s)
            return where + "unknown to its start";
        if (s->end->firstSegment != s && s->end->secondSegment != s)
            return where + "unknown to its end";
    }
    size_t open = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const PointTag* p = m_points[i];
        const std::string where = "point " + std::to_string(i) + ": ";
        if (!p->firstSegment || !segments.count(p->firstSegment))
            return where + "first segment missing";
        if ((p->segmentCount == 2) != (p->secondSegment != nullptr))
            return where + "count and links disagree";
        if (p->segmentCount != 1 && p->segmentCount != 2) return where + "bad count";
        if (p->secondSegment) {
            if (!segments.count(p->secondSegment)) return where + "second segment missing";
            // One segment must arrive and the other leave. Two segments that both end at p fail
            // here even though count and links agree.
            const bool ok = (p->firstSegment->end == p && p->secondSegment->start == p) ||
                            (p->firstSegment->start == p && p->secondSegment->end == p);
            if (!ok) return where + "two segments that do not run through it";
        } else {
            ++open;
            bool indexed = false;
            m_openPoints.forEach([&](const Na3DPoint&, PointTag* q) { indexed |= q == p; });
            if (!indexed) return where + "open but not in the index";
        }
    }
    // Each open point was found in the index above, so equal counts mean that it holds nothing
    // else.
    if (open != m_openPoints.size()) return "the index holds points that are not open";
    return "";
}
