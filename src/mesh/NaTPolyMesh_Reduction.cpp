// Triangle-count reduction: the record of edge collapses is built once (greedy, by the summed
// squared plane distances of the kept point), stepped forward and back on the live mesh by moving
// points only, and turned into a clean solid for the chosen step.
//
// Calling order: buildReductionRecord (leaves the record at step 0 and the vertex records on the
// points); setReductionStep any number of times; setReductionStep to the chosen step and
// applyReduction into a new solid (locked by the caller); setReductionStep(record, 0);
// deleteReductionVertexData.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;
using VertRec = NaTPolyMesh_VertAddedDataForReduction;
using SideRec = NaTPolyMesh_SideAddedDataForReduction;
using TriRec = NaTPolyMesh_TriAddedDataForReduction;

VertRec* vrec(const Point* p) {
    return static_cast<VertRec*>(p->addedData);
}
SideRec* srec(const Side* s) {
    return static_cast<SideRec*>(s->addedData);
}

// The point that stands for p. Every merged point's merged-into link names its representative
// directly (the steps keep it so), so this is one hop.
Point* representative(Point* p) {
    VertRec* r = vrec(p);
    return r && r->mergedInto ? r->mergedInto : p;
}

// The build's record on a point: the reduction's vertex record plus the sum of the plane
// quadrics of its triangle list. A collapse cost is v^T Q v summed over the triangles of the
// removed point's representative, that is v^T (sum of Q) v: the sum is formed once per change
// of the list or of a listed triangle's plane instead of once per cost, and formed afresh each
// time (never updated by differences, which would drift where coordinates are large).
class BuildVertRec : public VertRec {
public:
    double sum[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool sumValid = false;
};

// The cost of collapsing the side onto its end (keepEnd) or its start: the summed squared
// distance of the kept position from the planes of the removed point's representative's
// triangles (getCollapseError's value, formed from the cached sum).
double collapseCost(const Side* side, bool keepEnd) {
    const Na3DPoint& p = keepEnd ? *side->end : *side->start;
    Point* removed = keepEnd ? side->start : side->end;
    VertRec* base = vrec(removed);
    auto* r = static_cast<BuildVertRec*>(base->mergedInto ? vrec(base->mergedInto) : base);
    if (!r->sumValid) {
        for (double& v : r->sum) v = 0;
        for (const Tri* t : r->triangles) {
            const float* q = static_cast<const TriRec*>(t->addedData)->quadric;
            for (int i = 0; i < 10; ++i) r->sum[i] += q[i];
        }
        r->sumValid = true;
    }
    const double* q = r->sum;
    const double aa = q[0], ab = q[1], ac = q[2], ad = q[3], bb = q[4], bc = q[5], bd = q[6],
                 cc = q[7], cd = q[8], dd = q[9];
    const double x = p.x, y = p.y, z = p.z;
    return y * (y * bb + x * ab + z * bc + bd) + x * (x * aa + y * ab + z * ac + ad) +
           z * (y * bc + x * ac + z * cc + cd) + (y * bd + x * ad + z * cd + dd);
}

// Moves every point merged into `root` (its merged lists, recursively) to `position` and links
// it to `representative`. Walked with a stack: merge trees of large reductions are deep.
void moveTree(Point* root, const Na3DPoint& position, Point* representative) {
    thread_local std::vector<Point*> stack;
    stack.assign(vrec(root)->mergedPoints.begin(), vrec(root)->mergedPoints.end());
    while (!stack.empty()) {
        Point* q = stack.back();
        stack.pop_back();
        q->x = position.x;
        q->y = position.y;
        q->z = position.z;
        VertRec* r = vrec(q);
        r->mergedInto = representative;
        stack.insert(stack.end(), r->mergedPoints.begin(), r->mergedPoints.end());
    }
}

double sideLength(const Side* s) {
    return (*s->end - *s->start).length();
}

double triangleArea(const Tri* t) {
    return t->geometry().getArea();
}

bool pairwiseDifferent(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
    return !(a == b) && !(b == c) && !(a == c);
}

// The collapse queue: a 4-ary heap of candidates ordered as reductionCandidateLess orders them
// (the side's squared length taken when the candidate is made), ties in the order the
// candidates were made. Each candidate's heap position lives in its side's record, so that a
// candidate can be taken out or re-evaluated in logarithmic time. A re-evaluated candidate
// counts as made anew (it goes after the candidates it ties with).
class CandidateQueue {
public:
    struct Entry {
        double squaredLength;
        Side* side;
        float cost;
        uint32_t order;  // the low bit: keeps the side's end
        bool keepEnd() const { return (order & 1u) != 0; }
    };

    bool empty() const { return m_heap.empty(); }
    size_t size() const { return m_heap.size(); }
    const Entry& top() const { return m_heap.front(); }

    void reserve(size_t n) { m_heap.reserve(n); }

    // Unordered fill; heapify() afterwards.
    void append(Side* side, bool keepEnd) {
        m_heap.push_back(make(side, keepEnd));
        place(m_heap.size() - 1);
    }
    void heapify() {
        if (m_heap.size() < 2) return;
        for (size_t i = (m_heap.size() - 2) / kArity + 1; i-- > 0;) siftDown(i);
    }
    void removeAt(int pos) {
        const size_t i = static_cast<size_t>(pos);
        slot(m_heap[i]) = -1;
        const size_t last = m_heap.size() - 1;
        if (i != last) {
            m_heap[i] = m_heap[last];
            place(i);
        }
        m_heap.pop_back();
        if (i < m_heap.size()) {
            siftUp(i);
            siftDown(i);
        }
    }
    // Takes out whichever of the side's candidates are present.
    void removeBoth(Side* side) {
        SideRec* r = srec(side);
        if (r->keepEndEntry >= 0) removeAt(r->keepEndEntry);
        if (r->keepStartEntry >= 0) removeAt(r->keepStartEntry);
    }
    // Replaces the candidate at pos by a new one for the same side and direction.
    void reevaluate(int pos) {
        const size_t i = static_cast<size_t>(pos);
        m_heap[i] = make(m_heap[i].side, m_heap[i].keepEnd());
        siftUp(i);
        siftDown(i);
    }

private:
    static constexpr size_t kArity = 4;

    Entry make(Side* side, bool keepEnd) {
        const uint32_t order = (m_next++ << 1) | (keepEnd ? 1u : 0u);
        return Entry{(*side->end - *side->start).squaredLength(), side,
                     static_cast<float>(collapseCost(side, keepEnd)), order};
    }
    static int& slot(const Entry& e) {
        SideRec* r = srec(e.side);
        return e.keepEnd() ? r->keepEndEntry : r->keepStartEntry;
    }
    static bool before(const Entry& a, const Entry& b) {
        if (std::fabs(static_cast<double>(a.cost) - b.cost) > 1e-7) return a.cost < b.cost;
        if (a.squaredLength != b.squaredLength) return a.squaredLength < b.squaredLength;
        return a.order < b.order;
    }
    void place(size_t i) { slot(m_heap[i]) = static_cast<int>(i); }
    void siftUp(size_t i) {
        const Entry e = m_heap[i];
        while (i > 0) {
            const size_t parent = (i - 1) / kArity;
            if (!before(e, m_heap[parent])) break;
            m_heap[i] = m_heap[parent];
            place(i);
            i = parent;
        }
        m_heap[i] = e;
        place(i);
    }
    void siftDown(size_t i) {
        const size_t n = m_heap.size();
        const Entry e = m_heap[i];
        for (;;) {
            const size_t first = i * kArity + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t end = std::min(first + kArity, n);
            for (size_t c = first + 1; c < end; ++c)
                if (before(m_heap[c], m_heap[best])) best = c;
            if (!before(m_heap[best], e)) break;
            m_heap[i] = m_heap[best];
            place(i);
            i = best;
        }
        m_heap[i] = e;
        place(i);
    }

    std::vector<Entry> m_heap;
    uint32_t m_next = 0;
};

}  // namespace

bool NaTPolyMesh::stepReduction(NaTPolyMesh_ReductionRecord& record, bool forward,
                                bool updateLists) {
    const int steps = static_cast<int>(record.offsets.size());
    if (forward) {
        if (record.stepCount >= steps || record.stepCount < 0) return false;
    } else if (record.stepCount <= 0 || record.stepCount > steps) {
        return false;
    }
    const int i = forward ? record.stepCount : record.stepCount - 1;
    Point* R = getPoint(record.movedPoints[i]);
    Point* K = getPoint(record.targetPoints[i]);
    if (!R || !K || R == K || !vrec(R) || !vrec(K)) return false;
    VertRec* r = vrec(R);
    VertRec* k = vrec(K);
    if (forward) {
        record.offsets[i] = *R - *K;
        if (static_cast<size_t>(i) < record.removedPositions.size())
            record.removedPositions[static_cast<size_t>(i)] = *R;
        R->x = K->x;
        R->y = K->y;
        R->z = K->z;
        k->mergedPoints.push_back(R);
        Point* root = k->mergedInto ? k->mergedInto : K;
        moveTree(R, *K, root);
        r->mergedInto = root;
        ++record.stepCount;
        if (updateLists) {
            for (Side* s : r->sides) {
                const SideRec* sr = srec(s);
                if (sr && sr->bothPresent() && sideLength(s) >= NaEpsilon) k->sides.push_back(s);
            }
            for (Tri* t : r->triangles)
                if (triangleArea(t) >= NaEpsilon) k->triangles.push_back(t);
            std::vector<Side*>().swap(r->sides);
            std::vector<Tri*>().swap(r->triangles);
        }
        return true;
    }
    --record.stepCount;
    if (static_cast<size_t>(i) < record.removedPositions.size()) {
        const Na3DPoint& before = record.removedPositions[static_cast<size_t>(i)];
        R->x = before.x;
        R->y = before.y;
        R->z = before.z;
    } else {
        // K has not moved since step i: the later steps were undone first.
        *static_cast<Na3DPoint*>(R) += record.offsets[i];
    }
    r->mergedInto = nullptr;
    for (size_t j = k->mergedPoints.size(); j-- > 0;) {
        if (k->mergedPoints[j] == R) {
            k->mergedPoints.erase(k->mergedPoints.begin() + static_cast<std::ptrdiff_t>(j));
            break;
        }
    }
    if (k->mergedPoints.empty()) std::vector<Point*>().swap(k->mergedPoints);
    moveTree(R, *R, R);
    return true;
}

bool NaTPolyMesh::setReductionStep(NaTPolyMesh_ReductionRecord& record, int n) {
    const int steps = static_cast<int>(record.offsets.size());
    if (n < 0 || n > steps) return false;
    while (record.stepCount < n)
        if (!stepReduction(record, true, false)) return false;
    while (record.stepCount > n)
        if (!stepReduction(record, false, false)) return false;
    return true;
}

void NaTPolyMesh::deleteReductionVertexData() {
    for (Point* p : m_points) {
        delete p->addedData;
        p->addedData = nullptr;
    }
}

void NaTPolyMesh::buildReductionRecord(NaTPolyMesh_ReductionRecord& record,
                                       const std::vector<bool>& selected,
                                       NaTPolyMeshReductionProgress* progress) {
    const int nT = getTriangleCount();
    if (static_cast<int>(selected.size()) != nT) return;

    // ---- Set-up: triangle planes, collapsible points with their fans, two candidates per
    // side between collapsible points.
    std::vector<TriRec> triRecs(static_cast<size_t>(nT));
    for (int i = 0; i < nT; ++i) {
        m_triangles[i]->addedData = &triRecs[static_cast<size_t>(i)];
        if (selected[static_cast<size_t>(i)]) {
            triRecs[static_cast<size_t>(i)].inPart = true;
            setTriangleQuadric(m_triangles[i]);
        }
    }
    std::vector<TriangleIterator> fan;
    std::vector<SideIterator> around;
    for (int i = 0; i < getPointCount(); ++i) {
        Point* p = m_points[i];
        auto* r = new BuildVertRec;
        r->index = i;
        p->addedData = r;
        fan.clear();
        around.clear();
        getTrianglesAroundPoint(fan, {p, this, -1});
        getSidesAroundPoint(around, {p, this, -1});
        bool collapsible = !fan.empty();
        for (const TriangleIterator& t : fan)
            collapsible = collapsible && static_cast<TriRec*>(t.tag->addedData)->inPart;
        for (const SideIterator& s : around) collapsible = collapsible && s.tag->secondTriangle;
        r->collapsible = collapsible;
        if (!collapsible) continue;
        r->sides.reserve(around.size());
        for (const SideIterator& s : around) r->sides.push_back(s.tag);
        r->triangles.reserve(fan.size());
        for (const TriangleIterator& t : fan) r->triangles.push_back(t.tag);
    }
    std::vector<SideRec> sideRecs(m_sides.size());
    CandidateQueue queue;
    queue.reserve(m_sides.size() * 2);
    for (size_t i = 0; i < m_sides.size(); ++i) {
        Side* s = m_sides[i];
        s->addedData = nullptr;
        if (!vrec(s->start)->collapsible || !vrec(s->end)->collapsible) continue;
        sideRecs[i].index = static_cast<int>(i);
        s->addedData = &sideRecs[i];
        queue.append(s, true);
        queue.append(s, false);
    }
    queue.heapify();

    // ---- Main loop: the cheapest collapse, then the candidates around it re-evaluated.
    const size_t total = queue.size();
    std::time_t lastSecond = std::time(nullptr);
    std::vector<Side*> cleaned;
    std::vector<Side*> reevaluate;
    while (!queue.empty()) {
        if (progress) {
            const std::time_t now = std::time(nullptr);
            if (now != lastSecond) {
                lastSecond = now;
                const size_t done = total - queue.size();
                progress->setProgress(static_cast<double>(done) / static_cast<double>(total));
                char text[64];
                std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(done),
                              static_cast<int>(total));
                progress->setDetailText(
                    std::wstring(text, text + std::char_traits<char>::length(text)));
            }
        }
        const CandidateQueue::Entry top = queue.top();
        if (top.cost > 9999999998.0f) break;
        Side* S = top.side;
        queue.removeBoth(S);
        if (sideLength(S) < NaEpsilon) continue;

        // The sides that the collapse folds onto others lose their candidates.
        for (Tri* t : {S->firstTriangle, S->secondTriangle}) {
            if (!t) continue;
            for (int k = 0; k < 3; ++k) {
                Side* g = t->sides[k];
                if (g == S) continue;
                if (srec(g)) queue.removeBoth(g);
                break;
            }
        }

        Point* K = representative(top.keepEnd() ? S->end : S->start);
        Point* R = representative(top.keepEnd() ? S->start : S->end);
        if (K == R) continue;
        record.addStep(vrec(R)->index, vrec(K)->index);
        stepReduction(record, true, true);
        VertRec* k = vrec(K);

        // Clean K's side list: only sides with both candidates, no vanishing sides, one side per
        // pair of positions where a collapsed triangle doubled it.
        cleaned.clear();
        for (Side* v : k->sides) {
            SideRec* vr = srec(v);
            if (!vr || !vr->bothPresent()) continue;
            if (sideLength(v) < 1e-6) {
                queue.removeBoth(v);
                continue;
            }
            const double a1 = triangleArea(v->firstTriangle);
            const double a2 = v->secondTriangle ? triangleArea(v->secondTriangle) : NaHugeValue;
            if (std::min(a1, a2) < 1e-9) {
                bool doubled = false;
                for (const Side* w : cleaned) {
                    if ((*w->start == *v->start && *w->end == *v->end) ||
                        (*w->start == *v->end && *w->end == *v->start)) {
                        doubled = true;
                        break;
                    }
                }
                if (doubled) {
                    queue.removeBoth(v);
                    continue;
                }
            }
            cleaned.push_back(v);
        }
        k->sides.swap(cleaned);

        // Clean K's triangle list and refresh the planes of the triangles kept; every list that
        // may hold one of them (the lists of their corners' representatives) sums anew.
        size_t kept = 0;
        static_cast<BuildVertRec*>(k)->sumValid = false;
        for (Tri* t : k->triangles) {
            const Na3DTriangle g = t->geometry();
            if (!pairwiseDifferent(g.getPoint0(), g.getPoint1(), g.getPoint2())) continue;
            setTriangleQuadric(t);
            for (int c = 0; c < 3; ++c)
                static_cast<BuildVertRec*>(vrec(representative(t->getCorner(c))))->sumValid = false;
            k->triangles[kept++] = t;
        }
        k->triangles.resize(kept);

        // The sides whose cost may have changed: those around the far ends of K's sides.
        reevaluate.clear();
        for (Side* v : k->sides) {
            if (sideLength(v) < NaEpsilon) {
                queue.removeBoth(v);
                continue;
            }
            Point* far = (*v->start == *R) ? v->end : v->start;
            VertRec* f = vrec(representative(far));
            for (Side* c : f->sides) {
                SideRec* cr = srec(c);
                if (!cr) continue;
                if (c == S) {
                    cr->visited = true;
                } else if (sideLength(c) < NaEpsilon) {
                    queue.removeBoth(c);
                } else {
                    cr->visited = false;
                    reevaluate.push_back(c);
                }
            }
        }
        for (Side* c : reevaluate) {
            SideRec* cr = srec(c);
            if (cr->visited) continue;
            cr->visited = true;
            if (cr->keepEndEntry >= 0) queue.reevaluate(cr->keepEndEntry);
            if (cr->keepStartEntry >= 0) queue.reevaluate(cr->keepStartEntry);
        }
    }

    // ---- End: every point back at its start; only the vertex records stay.
    setReductionStep(record, 0);
    for (Side* s : m_sides) s->addedData = nullptr;
    for (Tri* t : m_triangles) t->addedData = nullptr;
    for (Point* p : m_points) {
        VertRec* r = vrec(p);
        std::vector<Side*>().swap(r->sides);
        std::vector<Tri*>().swap(r->triangles);
    }
}

void NaTPolyMesh::collapseFlatTriangles(const std::vector<TriangleTag*>& triangles,
                                        NaTPolyMesh_ReductionRecord& record) {
    for (bool collapsed = true; collapsed;) {
        collapsed = false;
        for (Tri* t : triangles) {
            Point* c[3] = {t->getCorner(0), t->getCorner(1), t->getCorner(2)};
            if (!pairwiseDifferent(*c[0], *c[1], *c[2])) continue;
            // Corners c1, c2, c0 with the neighbours (u, w) of each.
            static const int order[3][3] = {{1, 0, 2}, {2, 1, 0}, {0, 2, 1}};
            for (const auto& o : order) {
                Point* m = c[o[0]];
                const Na3DPoint u = *c[o[1]] - *m;
                const Na3DPoint w = *c[o[2]] - *m;
                if (!(dotProduct(u, w) < 0)) continue;
                Point* target = w.squaredLength() < u.squaredLength() ? c[o[2]] : c[o[1]];
                Point* from = representative(m);
                Point* to = representative(target);
                if (from == to) break;
                record.addStep(vrec(from)->index, vrec(to)->index);
                stepReduction(record, true, false);
                collapsed = true;
                break;
            }
        }
    }
}

void NaTPolyMesh::applyReduction(NaTPolyMesh& out) {
    // A mesh that was never prepared for reduction gets vertex records for this call only.
    bool temporaryRecords = false;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i]->addedData) continue;
        auto* r = new VertRec;
        r->index = static_cast<int>(i);
        m_points[i]->addedData = r;
        temporaryRecords = true;
    }
    NaTPolyMesh_ReductionRecord repairs;
    auto isFlat = [](const Tri* t) {
        const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
        return pairwiseDifferent(c0, c1, c2) && crossProduct(c1 - c0, c2 - c0) == Na3DPoint();
    };
    std::vector<Tri*> flat;
    for (Tri* t : m_triangles)
        if (isFlat(t)) flat.push_back(t);
    collapseFlatTriangles(flat, repairs);

    // The triangles' slots serve as visited marks below.
    static NaTSolidBase_AddedData mark;
    for (Tri* t : m_triangles) t->addedData = nullptr;

    std::vector<Point*> stack;
    std::vector<Tri*> recorded, good;
    std::vector<TriangleIterator> fan;
    for (Point* v : m_points) {
        if (vrec(v)->mergedInto) continue;
        // Gather the cluster's triangles; a cluster that leaves one plane is not repaired.
        stack.assign(1, v);
        recorded.clear();
        good.clear();
        bool planar = true;
        Na3DPoint n, origin;
        while (!stack.empty() && planar) {
            Point* p = stack.back();
            stack.pop_back();
            fan.clear();
            getTrianglesAroundPoint(fan, {p, this, -1});
            for (const TriangleIterator& it : fan) {
                Tri* t = it.tag;
                if (t->addedData == &mark) continue;
                t->addedData = &mark;
                recorded.push_back(t);
                const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
                if (!pairwiseDifferent(c0, c1, c2)) continue;
                good.push_back(t);
                if (good.size() == 1) {
                    n = crossProduct(c2 - c1, c0 - c2).normalized();
                    origin = c0;
                    continue;
                }
                for (const Na3DPoint& c : {c0, c1, c2}) {
                    if (std::fabs(dotProduct(c - origin, n)) > 1e-6) {
                        planar = false;
                        break;
                    }
                }
                if (!planar) break;
            }
            for (Point* q : vrec(p)->mergedPoints) stack.push_back(q);
        }
        for (Tri* t : recorded) t->addedData = nullptr;
        if (!planar || good.size() < 2) continue;

        bool folded = false;
        for (size_t i = 1; i < good.size() && !folded; ++i) {
            const Na3DPoint c0 = *good[i]->getCorner(0), c1 = *good[i]->getCorner(1),
                            c2 = *good[i]->getCorner(2);
            folded = dotProduct(crossProduct(c1 - c0, c2 - c1), n) < 0;
        }
        if (!folded) continue;

        // One more collapse: v onto the corner that lies most against the direction from v to
        // the middle of the first triangle's side opposite v.
        Point* g[3] = {good[0]->getCorner(0), good[0]->getCorner(1), good[0]->getCorner(2)};
        Na3DPoint a, b;
        if (representative(g[0]) == v) {
            a = *g[1];
            b = *g[2];
        } else if (representative(g[1]) == v) {
            a = *g[2];
            b = *g[0];
        } else {
            a = *g[0];
            b = *g[1];
        }
        const Na3DPoint q = a + b - *v * 2.0;
        double bestScore = 1e9;
        Point* target = nullptr;
        for (Tri* t : good) {
            for (int k = 0; k < 3; ++k) {
                Point* c = t->getCorner(k);
                if (representative(c) == v) continue;
                const double score = dotProduct((*c - *v).normalized(), q);
                if (score < bestScore) {
                    bestScore = score;
                    target = c;
                }
            }
        }
        if (!target) continue;
        repairs.addStep(vrec(v)->index, vrec(target)->index);
        stepReduction(repairs, true, false);
        flat.clear();
        for (Tri* t : good)
            if (isFlat(t)) flat.push_back(t);
        collapseFlatTriangles(flat, repairs);
    }

    for (const Tri* t : m_triangles) {
        const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
        if (pairwiseDifferent(c0, c1, c2)) out.addTriangle(Na3DTriangle(c0, c1, c2), 0);
    }
    setReductionStep(repairs, 0);
    if (temporaryRecords) deleteReductionVertexData();
}
