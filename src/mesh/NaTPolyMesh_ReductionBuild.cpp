// Building the collapse sequence of the triangle-count reduction. The greedy loop runs on flat
// index arrays copied from the solid (positions, side ends and triangles, corner and side
// indices, fan lists): a million-triangle mesh takes hundreds of thousands of collapses, each of
// which re-evaluates the candidates around it, and tag pointers scattered over the heap would
// make every one of those a cache miss. The live mesh is never moved: the steps are recorded
// with the positions the collapses give, and the vertex records that the stepping needs are
// attached at the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

class TagIndex : public NaTSolidBase_AddedData {
public:
    int index = 0;
};

int indexOf(const NaTSolidBase_AddedData* d) {
    return static_cast<const TagIndex*>(d)->index;
}

// The plane quadric of a triangle (a^2, ab, ac, ad, b^2, bc, bd, c^2, cd, d^2 of its unit
// plane), zero for a triangle without a normal: the values setTriangleQuadric stores.
void planeQuadric(float q[10], const Na3DPoint& c0, const Na3DPoint& c1, const Na3DPoint& c2) {
    Na3DPoint n = crossProduct(c1 - c0, c2 - c0);
    if (n == Na3DPoint()) {
        for (int i = 0; i < 10; ++i) q[i] = 0.0f;
        return;
    }
    n.normalize();
    const double a = n.x, b = n.y, c = n.z;
    const double d = -(a * c0.x + b * c0.y + c * c0.z);
    const double v[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    for (int i = 0; i < 10; ++i) q[i] = static_cast<float>(v[i]);
}

class ReductionBuild {
public:
    // ---- The solid as arrays.
    std::vector<Na3DPoint> pos;
    std::vector<int> sideStart, sideEnd, sideFirst, sideSecond;
    std::vector<int> triCorner, triSide;  // three per triangle
    std::vector<float> quadric;           // ten per triangle
    // ---- Points: representative (itself while standing for itself), the members of each
    // cluster as a linked list, fan lists and the summed quadric of the triangle list.
    std::vector<int> rep, memberNext, memberTail;
    std::vector<std::vector<int>> pointSides, pointTriangles;
    std::vector<std::array<double, 10>> sums;
    std::vector<char> sumValid, collapsible;
    // ---- Sides: the re-evaluation mark and whether the side has candidates at all.
    std::vector<char> visited, hasRecord;

    double sideLength(int s) const { return (pos[sideEnd[s]] - pos[sideStart[s]]).length(); }
    Na3DPoint corner(int t, int k) const { return pos[triCorner[3 * t + k]]; }
    double area(int t) const {
        return Na3DTriangle(corner(t, 0), corner(t, 1), corner(t, 2)).getArea();
    }
    bool pairwiseDifferent(int t) const {
        const Na3DPoint a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
        return !(a == b) && !(b == c) && !(a == c);
    }

    // getCollapseError's value from the cached sum of the removed point's representative.
    double cost(int s, bool keepEnd) {
        const Na3DPoint& p = pos[keepEnd ? sideEnd[s] : sideStart[s]];
        const int r = rep[keepEnd ? sideStart[s] : sideEnd[s]];
        std::array<double, 10>& q = sums[static_cast<size_t>(r)];
        if (!sumValid[r]) {
            q.fill(0.0);
            for (int t : pointTriangles[static_cast<size_t>(r)])
                for (int i = 0; i < 10; ++i) q[i] += quadric[10 * static_cast<size_t>(t) + i];
            sumValid[r] = 1;
        }
        const double aa = q[0], ab = q[1], ac = q[2], ad = q[3], bb = q[4], bc = q[5], bd = q[6],
                     cc = q[7], cd = q[8], dd = q[9];
        const double x = p.x, y = p.y, z = p.z;
        return y * (y * bb + x * ab + z * bc + bd) + x * (x * aa + y * ab + z * ac + ad) +
               z * (y * bc + x * ac + z * cc + cd) + (y * bd + x * ad + z * cd + dd);
    }

    // ---- The collapse queue. Candidates go by cost, then by the shorter side, then by the order
    // in which they were made: a strict total order, so the cheapest candidate is the same
    // whatever the shape of the heap, and the heap can delete lazily. Each side direction
    // (2 * side + 1 keeps the end) holds the order number of its live candidate (0 once
    // absent); a heap entry whose number is no longer its side direction's is stale and is
    // dropped when it comes to the top. Removing a candidate costs nothing, and a re-evaluation
    // pushes one new entry instead of moving the old one up or down a heap of millions.
    struct Entry {
        double squaredLength;
        float cost;
        uint32_t sideDir;
        uint64_t order;
    };
    struct Live {
        double squaredLength;
        float cost;
        uint64_t order;  // 0: absent
    };
    static constexpr size_t kArity = 4;
    std::vector<Entry> heap;
    std::vector<Live> live;  // per side direction
    size_t liveCount = 0;
    uint64_t next = 1;

    static bool before(const Entry& a, const Entry& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        if (a.squaredLength != b.squaredLength) return a.squaredLength < b.squaredLength;
        return a.order < b.order;
    }
    bool present(size_t sd) const { return live[sd].order != 0; }
    bool bothPresent(int s) const { return present(2 * size_t(s)) && present(2 * size_t(s) + 1); }
    bool stale(const Entry& e) const { return live[e.sideDir].order != e.order; }

    Entry make(size_t sd) {
        const int s = static_cast<int>(sd >> 1);
        Live& l = live[sd];
        l.squaredLength = (pos[sideEnd[s]] - pos[sideStart[s]]).squaredLength();
        l.cost = static_cast<float>(cost(s, (sd & 1) != 0));
        l.order = next++;
        ++liveCount;
        return Entry{l.squaredLength, l.cost, static_cast<uint32_t>(sd), l.order};
    }
    void siftUp(size_t i) {
        const Entry e = heap[i];
        while (i > 0) {
            const size_t parent = (i - 1) / kArity;
            if (!before(e, heap[parent])) break;
            heap[i] = heap[parent];
            i = parent;
        }
        heap[i] = e;
    }
    void siftDown(size_t i) {
        const size_t n = heap.size();
        const Entry e = heap[i];
        for (;;) {
            const size_t first = i * kArity + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t end = std::min(first + kArity, n);
            for (size_t c = first + 1; c < end; ++c)
                if (before(heap[c], heap[best])) best = c;
            if (!before(heap[best], e)) break;
            heap[i] = heap[best];
            i = best;
        }
        heap[i] = e;
    }
    void heapify() {
        if (heap.size() > 1)
            for (size_t i = (heap.size() - 2) / kArity + 1; i-- > 0;) siftDown(i);
    }
    void push(const Entry& e) {
        heap.push_back(e);
        siftUp(heap.size() - 1);
    }
    void popTop() {
        heap.front() = heap.back();
        heap.pop_back();
        if (!heap.empty()) siftDown(0);
    }
    // Stale entries are dropped at the top; when they outnumber the live ones the heap is
    // rebuilt from the live ones alone, so it never holds more than about twice the candidates.
    void compactIfStale() {
        if (heap.size() < 2 * liveCount + 65536) return;
        size_t kept = 0;
        for (const Entry& e : heap)
            if (!stale(e)) heap[kept++] = e;
        heap.resize(kept);
        heapify();
    }
    void remove(size_t sd) {
        if (live[sd].order == 0) return;
        live[sd].order = 0;
        --liveCount;
    }
    void removeBoth(int s) {
        remove(2 * size_t(s));
        remove(2 * size_t(s) + 1);
    }
    // A re-evaluated candidate counts as made anew, except that one whose cost and length come
    // out exactly as they were keeps its place (only its order among exact ties could change,
    // and more than half of the re-evaluations around a collapse change nothing).
    void reevaluate(size_t sd) {
        const int s = static_cast<int>(sd >> 1);
        Live& l = live[sd];
        const double squaredLength = (pos[sideEnd[s]] - pos[sideStart[s]]).squaredLength();
        const float c = static_cast<float>(cost(s, (sd & 1) != 0));
        if (c == l.cost && squaredLength == l.squaredLength) return;
        l.squaredLength = squaredLength;
        l.cost = c;
        l.order = next++;
        push(Entry{squaredLength, c, static_cast<uint32_t>(sd), l.order});
    }

    int other(int s, int t) const { return sideFirst[s] == t ? sideSecond[s] : sideFirst[s]; }
    int sideIndexOf(int t, int s) const {
        for (int k = 0; k < 3; ++k)
            if (triSide[3 * static_cast<size_t>(t) + k] == s) return k;
        return -1;
    }
    int cornerIndexOf(int t, int p) const {
        for (int k = 0; k < 3; ++k)
            if (triCorner[3 * static_cast<size_t>(t) + k] == p) return k;
        return -1;
    }
    int sideAt(int t, int k) const { return triSide[3 * static_cast<size_t>(t) + k]; }

    // The fan of point p from its incident triangle t0, as the solid's getTrianglesAroundPoint
    // and getSidesAroundPoint walk it: across the sides leaving p, and when the fan is open,
    // from t0 the other way across the sides arriving at p.
    void fanOf(std::vector<int>& triangles, std::vector<int>& sides, int p, int t0) const {
        triangles.clear();
        sides.clear();
        if (t0 < 0) return;
        const int c0 = cornerIndexOf(t0, p);
        triangles.push_back(t0);
        if (c0 < 0) return;
        const size_t limit = static_cast<size_t>(sideFirst.size()) + 1;
        int t = t0, c = c0;
        bool open = false;
        for (size_t step = 0; step < limit; ++step) {
            const int leaving = sideAt(t, c);
            sides.push_back(leaving);
            const int next = other(leaving, t);
            if (next < 0) {
                open = true;
                break;
            }
            if (next == t0) break;
            c = (sideIndexOf(next, leaving) + 1) % 3;
            triangles.push_back(next);
            t = next;
        }
        if (!open) return;
        t = t0;
        c = c0;
        for (size_t step = 0; step < limit; ++step) {
            const int arriving = sideAt(t, (c + 2) % 3);
            sides.push_back(arriving);
            const int next = other(arriving, t);
            if (next < 0 || next == t0) break;
            c = sideIndexOf(next, arriving);
            triangles.push_back(next);
            t = next;
        }
    }

    // ---- One collapse: R's cluster onto K's position, R's lists into K's.
    void collapse(NaTPolyMesh_ReductionRecord& record, int R, int K) {
        record.addStep(R, K);
        const size_t i = record.offsets.size() - 1;
        record.offsets[i] = pos[R] - pos[K];
        record.removedPositions[i] = pos[R];
        const Na3DPoint to = pos[K];
        for (int m = R; m >= 0; m = memberNext[m]) {
            pos[m] = to;
            rep[m] = K;
        }
        memberNext[memberTail[K]] = R;
        memberTail[K] = memberTail[R];
        std::vector<int>& ks = pointSides[static_cast<size_t>(K)];
        ks.reserve(ks.size() + pointSides[static_cast<size_t>(R)].size());
        for (int s : pointSides[static_cast<size_t>(R)])
            if (hasRecord[s] && bothPresent(s) && sideLength(s) >= NaEpsilon) ks.push_back(s);
        std::vector<int>& kt = pointTriangles[static_cast<size_t>(K)];
        kt.reserve(kt.size() + pointTriangles[static_cast<size_t>(R)].size());
        for (int t : pointTriangles[static_cast<size_t>(R)])
            if (area(t) >= NaEpsilon) kt.push_back(t);
        std::vector<int>().swap(pointSides[static_cast<size_t>(R)]);
        std::vector<int>().swap(pointTriangles[static_cast<size_t>(R)]);
    }
};

}  // namespace

void NaTPolyMesh::buildReductionRecord(NaTPolyMesh_ReductionRecord& record,
                                       const std::vector<bool>& selected,
                                       NaTPolyMeshReductionProgress* progress) {
    const int nT = getTriangleCount();
    if (static_cast<int>(selected.size()) != nT) return;
    const int nP = getPointCount(), nS = getSideCount();
    auto b = std::make_unique<ReductionBuild>();

    // ---- The solid as arrays (tag indices through the slots for the length of the copy).
    std::vector<TagIndex> pi(static_cast<size_t>(nP)), si(static_cast<size_t>(nS)),
        ti(static_cast<size_t>(nT));
    for (int i = 0; i < nP; ++i) {
        pi[static_cast<size_t>(i)].index = i;
        m_points[i]->addedData = &pi[static_cast<size_t>(i)];
    }
    for (int i = 0; i < nS; ++i) {
        si[static_cast<size_t>(i)].index = i;
        m_sides[i]->addedData = &si[static_cast<size_t>(i)];
    }
    for (int i = 0; i < nT; ++i) {
        ti[static_cast<size_t>(i)].index = i;
        m_triangles[i]->addedData = &ti[static_cast<size_t>(i)];
    }
    b->pos.reserve(static_cast<size_t>(nP));
    for (const Point* p : m_points) b->pos.push_back(*p);
    b->sideStart.resize(static_cast<size_t>(nS));
    b->sideEnd.resize(static_cast<size_t>(nS));
    b->sideFirst.resize(static_cast<size_t>(nS));
    b->sideSecond.resize(static_cast<size_t>(nS));
    for (int i = 0; i < nS; ++i) {
        const Side* s = m_sides[i];
        b->sideStart[static_cast<size_t>(i)] = indexOf(s->start->addedData);
        b->sideEnd[static_cast<size_t>(i)] = indexOf(s->end->addedData);
        b->sideFirst[static_cast<size_t>(i)] =
            s->firstTriangle ? indexOf(s->firstTriangle->addedData) : -1;
        b->sideSecond[static_cast<size_t>(i)] =
            s->secondTriangle ? indexOf(s->secondTriangle->addedData) : -1;
    }
    b->triCorner.resize(3 * static_cast<size_t>(nT));
    b->triSide.resize(3 * static_cast<size_t>(nT));
    b->quadric.assign(10 * static_cast<size_t>(nT), 0.0f);
    for (int i = 0; i < nT; ++i) {
        const Tri* t = m_triangles[i];
        for (int k = 0; k < 3; ++k) {
            b->triCorner[3 * static_cast<size_t>(i) + k] = indexOf(t->getCorner(k)->addedData);
            b->triSide[3 * static_cast<size_t>(i) + k] = indexOf(t->sides[k]->addedData);
        }
        if (selected[static_cast<size_t>(i)])
            planeQuadric(&b->quadric[10 * static_cast<size_t>(i)], b->corner(i, 0), b->corner(i, 1),
                         b->corner(i, 2));
    }

    // ---- Collapsible points (inside the selection, away from open sides) and their fans.
    b->rep.resize(static_cast<size_t>(nP));
    b->memberNext.assign(static_cast<size_t>(nP), -1);
    b->memberTail.resize(static_cast<size_t>(nP));
    b->pointSides.resize(static_cast<size_t>(nP));
    b->pointTriangles.resize(static_cast<size_t>(nP));
    b->sums.resize(static_cast<size_t>(nP));
    b->sumValid.assign(static_cast<size_t>(nP), 0);
    b->collapsible.assign(static_cast<size_t>(nP), 0);
    std::vector<TriangleIterator> fan;
    std::vector<SideIterator> around;
    for (int i = 0; i < nP; ++i) {
        b->rep[static_cast<size_t>(i)] = i;
        b->memberTail[static_cast<size_t>(i)] = i;
        Point* p = m_points[i];
        fan.clear();
        around.clear();
        getTrianglesAroundPoint(fan, {p, this, -1});
        getSidesAroundPoint(around, {p, this, -1});
        bool ok = !fan.empty();
        for (const TriangleIterator& t : fan)
            ok = ok && selected[static_cast<size_t>(indexOf(t.tag->addedData))];
        for (const SideIterator& s : around) ok = ok && s.tag->secondTriangle;
        if (!ok) continue;
        b->collapsible[static_cast<size_t>(i)] = 1;
        auto& ps = b->pointSides[static_cast<size_t>(i)];
        ps.reserve(around.size());
        for (const SideIterator& s : around) ps.push_back(indexOf(s.tag->addedData));
        auto& pt = b->pointTriangles[static_cast<size_t>(i)];
        pt.reserve(fan.size());
        for (const TriangleIterator& t : fan) pt.push_back(indexOf(t.tag->addedData));
    }
    for (Point* p : m_points) p->addedData = nullptr;
    for (Side* s : m_sides) s->addedData = nullptr;
    for (Tri* t : m_triangles) t->addedData = nullptr;

    // ---- Two candidates per side between collapsible points.
    b->live.assign(2 * static_cast<size_t>(nS), ReductionBuild::Live{0.0, 0.0f, 0});
    b->visited.assign(static_cast<size_t>(nS), 0);
    b->hasRecord.assign(static_cast<size_t>(nS), 0);
    b->heap.reserve(2 * static_cast<size_t>(nS));
    for (int s = 0; s < nS; ++s) {
        if (!b->collapsible[static_cast<size_t>(b->sideStart[s])] ||
            !b->collapsible[static_cast<size_t>(b->sideEnd[s])])
            continue;
        b->hasRecord[s] = 1;
        b->heap.push_back(b->make(2 * static_cast<size_t>(s) + 1));
        b->heap.push_back(b->make(2 * static_cast<size_t>(s)));
    }
    b->heapify();

    // ---- The greedy loop.
    const size_t total = b->liveCount;
    std::time_t lastSecond = std::time(nullptr);
    std::vector<int> cleaned, reevaluate;
    for (;;) {
        while (!b->heap.empty() && b->stale(b->heap.front())) b->popTop();
        if (b->heap.empty()) break;
        if (progress) {
            const std::time_t now = std::time(nullptr);
            if (now != lastSecond) {
                lastSecond = now;
                const size_t done = total - b->liveCount;
                progress->setProgress(static_cast<double>(done) / static_cast<double>(total));
                char text[64];
                std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(done),
                              static_cast<int>(total));
                progress->setDetailText(
                    std::wstring(text, text + std::char_traits<char>::length(text)));
            }
        }
        const ReductionBuild::Entry top = b->heap.front();
        if (top.cost > 9999999998.0f) break;
        const int S = static_cast<int>(top.sideDir >> 1);
        const bool keepEnd = (top.sideDir & 1) != 0;
        b->removeBoth(S);
        if (b->sideLength(S) < NaEpsilon) continue;

        // The sides that the collapse folds onto others lose their candidates.
        for (int t : {b->sideFirst[S], b->sideSecond[S]}) {
            if (t < 0) continue;
            for (int k = 0; k < 3; ++k) {
                const int g = b->triSide[3 * static_cast<size_t>(t) + k];
                if (g == S) continue;
                if (b->hasRecord[g]) b->removeBoth(g);
                break;
            }
        }

        const int K = b->rep[keepEnd ? b->sideEnd[S] : b->sideStart[S]];
        const int R = b->rep[keepEnd ? b->sideStart[S] : b->sideEnd[S]];
        if (K == R) continue;
        b->collapse(record, R, K);

        // Clean K's side list: only sides with both candidates, no vanishing sides, one side
        // per pair of positions where a collapsed triangle doubled it.
        cleaned.clear();
        for (int v : b->pointSides[static_cast<size_t>(K)]) {
            if (!b->hasRecord[v] || !b->bothPresent(v)) continue;
            if (b->sideLength(v) < 1e-6) {
                b->removeBoth(v);
                continue;
            }
            const double a1 = b->area(b->sideFirst[v]);
            const double a2 = b->sideSecond[v] >= 0 ? b->area(b->sideSecond[v]) : NaHugeValue;
            if (std::min(a1, a2) < 1e-9) {
                const Na3DPoint& vs = b->pos[b->sideStart[v]];
                const Na3DPoint& ve = b->pos[b->sideEnd[v]];
                bool doubled = false;
                for (int w : cleaned) {
                    const Na3DPoint& ws = b->pos[b->sideStart[w]];
                    const Na3DPoint& we = b->pos[b->sideEnd[w]];
                    if ((ws == vs && we == ve) || (ws == ve && we == vs)) {
                        doubled = true;
                        break;
                    }
                }
                if (doubled) {
                    b->removeBoth(v);
                    continue;
                }
            }
            cleaned.push_back(v);
        }
        b->pointSides[static_cast<size_t>(K)].swap(cleaned);

        // Clean K's triangle list and refresh the planes of the triangles kept; every list that
        // may hold one of them (the lists of their corners' representatives) sums anew.
        std::vector<int>& kt = b->pointTriangles[static_cast<size_t>(K)];
        size_t kept = 0;
        b->sumValid[K] = 0;
        for (int t : kt) {
            if (!b->pairwiseDifferent(t)) continue;
            planeQuadric(&b->quadric[10 * static_cast<size_t>(t)], b->corner(t, 0), b->corner(t, 1),
                         b->corner(t, 2));
            for (int k = 0; k < 3; ++k)
                b->sumValid[b->rep[b->triCorner[3 * static_cast<size_t>(t) + k]]] = 0;
            kt[kept++] = t;
        }
        kt.resize(kept);

        // The sides whose cost may have changed: those around the far ends of K's sides.
        reevaluate.clear();
        const Na3DPoint& moved = b->pos[R];
        for (int v : b->pointSides[static_cast<size_t>(K)]) {
            if (b->sideLength(v) < NaEpsilon) {
                b->removeBoth(v);
                continue;
            }
            const int far = (b->pos[b->sideStart[v]] == moved) ? b->sideEnd[v] : b->sideStart[v];
            for (int c : b->pointSides[static_cast<size_t>(b->rep[far])]) {
                if (!b->hasRecord[c]) continue;
                if (c == S) {
                    b->visited[c] = 1;
                } else if (b->sideLength(c) < NaEpsilon) {
                    b->removeBoth(c);
                } else {
                    b->visited[c] = 0;
                    reevaluate.push_back(c);
                }
            }
        }
        for (int c : reevaluate) {
            if (b->visited[c]) continue;
            b->visited[c] = 1;
            if (b->present(2 * size_t(c) + 1)) b->reevaluate(2 * size_t(c) + 1);
            if (b->present(2 * size_t(c))) b->reevaluate(2 * size_t(c));
        }
        b->compactIfStale();
    }

    // ---- The stepping's vertex records, at step 0 (the live mesh never moved).
    record.stepCount = 0;
    for (int i = 0; i < nP; ++i) {
        auto* r = new NaTPolyMesh_VertAddedDataForReduction;
        r->index = i;
        r->collapsible = b->collapsible[static_cast<size_t>(i)] != 0;
        m_points[i]->addedData = r;
    }
}
