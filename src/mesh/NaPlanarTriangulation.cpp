#include "mesh/NaPlanarTriangulation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "foundation/NaFinitePoint.h"
#include "mesh/Na2DPQuadtree.h"
#include "mesh/Na2DQuadtree.h"
#include "mesh/NaExactPredicates.h"
#include "mesh/NaPlanarGeometry.h"
#include "mesh/NaSimplexKernel.h"
#include "platform/NaLargePageAllocator.h"

using NaPlanar::cross;
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;
using S2 = Na2DHalfEdgeStruct;

namespace {

bool isTriangle(const Face* f) {
    const HalfEdge* h = f->halfEdge;
    return h && h->nextInLoop && h->nextInLoop->nextInLoop &&
           h->nextInLoop->nextInLoop->nextInLoop == h;
}

// Fisher-Yates shuffle drawing from the private generator (two draws give 30 bits).
void shuffle(std::vector<int>& v, NaPlanar::Random15& rng) {
    for (size_t i = v.size(); i > 1; --i) {
        const unsigned r = (static_cast<unsigned>(rng()) << 15) | static_cast<unsigned>(rng());
        std::swap(v[i - 1], v[r % i]);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Point classification

bool locatePointInTriangle(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b,
                           const Na2DPoint& c, int& kind, int& which) {
    if (p == a) {
        kind = 2;
        which = 1;
        return true;
    }
    if (p == b) {
        kind = 2;
        which = 2;
        return true;
    }
    if (p == c) {
        kind = 2;
        which = 3;
        return true;
    }
    const double Sab = std::fabs(cross(a - p, b - p));
    const double Sbc = std::fabs(cross(b - p, c - p));
    const double Sca = std::fabs(cross(c - p, a - p));
    const double S = std::fabs(cross(b - a, c - a));
    if (std::fabs(S - Sab - Sbc - Sca) > S * NaEpsilon) return false;
    kind = 0;
    if ((b - a).length() * NaEpsilon > Sab) {
        kind = 1;
        which = 1;
    } else if ((c - b).length() * NaEpsilon > Sbc) {
        kind = 1;
        which = 2;
    } else if ((c - a).length() * NaEpsilon > Sca) {
        kind = 1;
        which = 3;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Remaining-point insertion

namespace {

// Turns the edge of h (A->B, triangle A B C) and its twin (B->A, triangle B A D) into the edge
// C-D: h then runs D->C in h's face (C A D) and its twin C->D in the twin's face (D B C).
void flipEdge(HalfEdge* h) {
    HalfEdge* t = h->twin;
    HalfEdge* h1 = h->nextInLoop;  // B->C
    HalfEdge* h2 = h->prevInLoop;  // C->A
    HalfEdge* t1 = t->nextInLoop;  // A->D
    HalfEdge* t2 = t->prevInLoop;  // D->B
    Vertex* A = h->origin;
    Vertex* B = t->origin;
    Vertex* C = h2->origin;
    Vertex* D = t2->origin;
    Face* f1 = h->face;
    Face* f2 = t->face;
    h->origin = D;
    t->origin = C;
    h2->nextInLoop = t1;
    t1->prevInLoop = h2;
    t1->nextInLoop = h;
    h->prevInLoop = t1;
    h->nextInLoop = h2;
    h2->prevInLoop = h;
    t2->nextInLoop = h1;
    h1->prevInLoop = t2;
    h1->nextInLoop = t;
    t->prevInLoop = h1;
    t->nextInLoop = t2;
    t2->prevInLoop = t;
    t1->face = f1;
    t2->face = f2;
    h1->face = f2;
    h2->face = f1;
    f1->halfEdge = h;
    f2->halfEdge = t;
    if (A->halfEdge == h) A->halfEdge = t1;
    if (B->halfEdge == t) B->halfEdge = h1;
}

}  // namespace

namespace {

// Point location by walking: from a start triangle, step across any edge that has p strictly on
// its far side (edges tried from a rotating offset, so that the walk cannot circle), until p
// lies in or on the current triangle. Null when the walk leaves the triangulation (p outside)
// or runs past the step bound.
//
// Each step depends only on the triangle and the offset (turn mod 3), so a walk that comes back
// to a triangle with the same offset repeats itself forever and would only end at the bound:
// it gives null as soon as that is seen. Triangles turned over or flat, which the quantised
// kernel can leave on long thin inputs, make such circles, and there are fewer pairs than the
// bound, so every walk that would have reached it is caught (Brent's check: a pair is kept and
// compared with each later one, and replaced after twice as many steps each time). `steps`
// counts the triangles stepped through.
Face* walkTo(Face* start, const Na2DPoint& p, size_t maxSteps, unsigned long long& steps) {
    Face* f = start;
    unsigned turn = 0;
    Face* kept = start;
    unsigned keptTurn = 0;
    size_t keptFor = 0, keepLimit = 1;
    for (size_t step = 0; step < maxSteps; ++step) {
        ++steps;
        HalfEdge* h = f->halfEdge;
        for (unsigned k = 0; k < (++turn % 3); ++k) h = h->nextInLoop;
        HalfEdge* across = nullptr;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop)
            if (orient2DSign(S2::pos(h->origin), S2::pos(h->nextInLoop->origin), p) < 0) {
                across = h;
                break;
            }
        if (!across) return f;
        if (!across->twin) return nullptr;
        f = across->twin->face;
        if (f == kept && turn % 3 == keptTurn) return nullptr;  // circling
        if (++keptFor == keepLimit) {
            kept = f;
            keptTurn = turn % 3;
            keptFor = 0;
            keepLimit *= 2;
        }
    }
    return nullptr;
}

// A coarse grid of start triangles over the triangulation's box: each cell holds a triangle
// whose first corner lies in it (or the nearest filled cell's), so a walk starts close by.
class NaStartGrid {
public:
    NaStartGrid() = default;  // no cells: only for callers that never ask it
    explicit NaStartGrid(Na2DHalfEdgeStruct& s) {
        for (Vertex* v = s.firstVertex(); v; v = v->next) {
            const Na2DPoint& p = S2::pos(v);
            m_minX = std::min(m_minX, p.x);
            m_minY = std::min(m_minY, p.y);
            m_maxX = std::max(m_maxX, p.x);
            m_maxY = std::max(m_maxY, p.y);
        }
        m_n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(s.faceCount()) / 4)));
        m_cells.assign(static_cast<size_t>(m_n) * m_n, nullptr);
        for (Face* f = s.firstFace(); f; f = f->next) {
            Face*& c = m_cells[cell(S2::pos(f->halfEdge->origin))];
            if (!c) c = f;
        }
        Face* any = s.firstFace();
        for (Face*& c : m_cells)
            if (!c) c = any;
    }
    Face* start(const Na2DPoint& p) const { return m_cells[cell(p)]; }
    bool coarse() const { return m_n <= 2; }

private:
    size_t cell(const Na2DPoint& p) const {
        const double wx = std::max(m_maxX - m_minX, 1e-300), wy = std::max(m_maxY - m_minY, 1e-300);
        const int i = std::clamp(static_cast<int>((p.x - m_minX) / wx * m_n), 0, m_n - 1);
        const int j = std::clamp(static_cast<int>((p.y - m_minY) / wy * m_n), 0, m_n - 1);
        return static_cast<size_t>(j) * m_n + i;
    }
    double m_minX = NaHugeValue, m_minY = NaHugeValue, m_maxX = -NaHugeValue, m_maxY = -NaHugeValue;
    int m_n = 1;
    std::vector<Face*> m_cells;
};

}  // namespace

namespace {

// Inserts the points in the given order (see insertRemainingPoints).
void insertPointsInOrder(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                         const std::vector<int>& indices, const std::vector<int>& order) {
    // Faces are never deleted below (a split face is reused), so the start grid stays valid.
    // A grid over very few triangles is no help: the walk then starts where the previous
    // point went in. Neither is one for a few points among many triangles (the points the
    // kernel left out): making it would visit every triangle, a walk from anywhere crosses
    // about the square root of their number.
    const size_t faces = static_cast<size_t>(result.faceCount());
    const bool fewPoints = order.size() * order.size() * 16 < faces;
    const NaStartGrid grid = fewPoints ? NaStartGrid() : NaStartGrid(result);
    Face* last = nullptr;
    std::vector<HalfEdge*> flips;
    for (int oi : order) {
        const Na2DPoint& p = points[oi];
        Face* start = fewPoints ? (last ? last : result.firstFace())
                                : (grid.coarse() && last ? last : grid.start(p));
        unsigned long long steps = 0;
        Face* f = walkTo(start, p, 4 * static_cast<size_t>(result.faceCount()) + 16, steps);
        result.addSearchSteps(steps);
        if (!f) continue;  // outside the triangulation: dropped
        last = f;
        int kind = 0, which = 0;
        HalfEdge* h0 = f->halfEdge;
        if (!locatePointInTriangle(p, S2::pos(h0->origin), S2::pos(h0->nextInLoop->origin),
                                   S2::pos(h0->nextInLoop->nextInLoop->origin), kind, which))
            kind = 0;  // inside by the exact walk, outside by the tolerance: treat as inside
        // A vertex of a neighbouring triangle within the tolerance also counts as a corner hit.
        if (kind != 2) {
            for (HalfEdge* e = h0; kind != 2; e = e->nextInLoop) {
                if (e->twin && S2::pos(e->twin->prevInLoop->origin) == p) kind = 2;
                if (e->nextInLoop == h0) break;
            }
        }
        if (kind == 2) continue;  // on an existing vertex: dropped
        // The walk found p in or on f exactly. A point exactly on an edge splits that edge. A
        // point only within the tolerance of an edge splits it when all four new triangles
        // keep a positive area; otherwise p goes inside f.
        {
            HalfEdge* e = h0;
            int onEdge = 0;
            for (int j = 1; j <= 3; ++j, e = e->nextInLoop)
                if (orient2DSign(S2::pos(e->origin), S2::pos(e->nextInLoop->origin), p) == 0)
                    onEdge = j;
            if (onEdge) {
                kind = 1;
                which = onEdge;
            } else if (kind == 1) {
                e = h0;
                for (int k = 1; k < which; ++k) e = e->nextInLoop;
                const Na2DPoint& A = S2::pos(e->origin);
                const Na2DPoint& B = S2::pos(e->nextInLoop->origin);
                const Na2DPoint& C = S2::pos(e->prevInLoop->origin);
                bool valid = orient2DSign(A, p, C) > 0 && orient2DSign(p, B, C) > 0;
                if (valid && e->twin) {
                    const Na2DPoint& D = S2::pos(e->twin->prevInLoop->origin);
                    valid = orient2DSign(B, p, D) > 0 && orient2DSign(p, A, D) > 0;
                }
                if (!valid) kind = 0;
            }
        }
        Na2DHalfEdgeStruct_Vertex* nv = S2::V(result.newVertex());
        nv->position = p;
        nv->number = indices[oi];
        result.appendVertex(nv);
        flips.clear();

        if (kind == 1) {
            HalfEdge* e = f->halfEdge;
            for (int k = 1; k < which; ++k) e = e->nextInLoop;
            HalfEdge* t = e->twin;
            HalfEdge* eOpp1 = e->nextInLoop;  // B->C
            HalfEdge* eOpp2 = e->prevInLoop;  // C->A
            HalfEdge* p1 = result.newHalfEdge();
            HalfEdge* q1 = result.newHalfEdge();
            result.splitEdge(p1, q1, nv, e);
            S2::value(p1) = S2::value(e);
            if (t) S2::value(q1) = S2::value(t);
            result.appendHalfEdge(p1);
            // Connect the new vertex to the opposite corner on e's side.
            {
                HalfEdge* a = result.newHalfEdge();
                HalfEdge* b = result.newHalfEdge();
                Face* g = result.newFace();
                result.splitFace(a, b, f, g, nv, eOpp2->origin, f);
                result.appendHalfEdge(a);
                result.appendHalfEdge(b);
                result.appendFace(g);
            }
            if (t) {
                HalfEdge* tOpp1 = t->nextInLoop->nextInLoop;  // after q: A->D
                HalfEdge* tOpp2 = t->prevInLoop;              // D->B
                result.appendHalfEdge(q1);
                Face* tf = t->face;
                HalfEdge* a = result.newHalfEdge();
                HalfEdge* b = result.newHalfEdge();
                Face* g = result.newFace();
                result.splitFace(a, b, tf, g, nv, tOpp2->origin, tf);
                result.appendHalfEdge(a);
                result.appendHalfEdge(b);
                result.appendFace(g);
                flips = {eOpp1, eOpp2, tOpp1, tOpp2};
            } else {
                delete q1;
                flips = {eOpp1, eOpp2};
            }
        } else {
            // Three triangles, each one edge of f and the new vertex; f itself is reused as
            // the first of them.
            HalfEdge* hs[3] = {f->halfEdge, f->halfEdge->nextInLoop,
                               f->halfEdge->nextInLoop->nextInLoop};
            HalfEdge* toV[3];    // end of hs[i] -> new vertex
            HalfEdge* fromV[3];  // new vertex -> origin of hs[i]
            Face* nf[3] = {f, result.newFace(), result.newFace()};
            for (int i = 0; i < 3; ++i) {
                toV[i] = result.newHalfEdge();
                fromV[i] = result.newHalfEdge();
            }
            for (int i = 0; i < 3; ++i) {
                HalfEdge* h = hs[i];
                toV[i]->origin = hs[(i + 1) % 3]->origin;
                fromV[i]->origin = nv;
                h->nextInLoop = toV[i];
                toV[i]->prevInLoop = h;
                toV[i]->nextInLoop = fromV[i];
                fromV[i]->prevInLoop = toV[i];
                fromV[i]->nextInLoop = h;
                h->prevInLoop = fromV[i];
                h->face = toV[i]->face = fromV[i]->face = nf[i];
                nf[i]->halfEdge = h;
            }
            for (int i = 0; i < 3; ++i) {
                toV[i]->twin = fromV[(i + 1) % 3];
                fromV[(i + 1) % 3]->twin = toV[i];
            }
            nv->halfEdge = fromV[0];
            for (int i = 0; i < 3; ++i) {
                result.appendHalfEdge(toV[i]);
                result.appendHalfEdge(fromV[i]);
            }
            result.appendFace(nf[1]);
            result.appendFace(nf[2]);
            flips = {hs[0], hs[1], hs[2]};
        }

        // Legalise the edges facing the new vertex (last in, first out). Only edges away from
        // the new vertex are ever queued and each flip adds an edge at it, so this ends.
        while (!flips.empty()) {
            HalfEdge* h = flips.back();
            flips.pop_back();
            HalfEdge* t = h->twin;
            if (!t) continue;
            const Na2DPoint& A = S2::pos(h->origin);
            const Na2DPoint& B = S2::pos(t->origin);
            const Na2DPoint& P = S2::pos(t->prevInLoop->origin);
            if (h->prevInLoop->origin != nv) continue;
            // Flip when P lies strictly inside the circle through the new vertex, A and B,
            // decided exactly. Never turn an edge of a non-convex quadrilateral: it would
            // invert a triangle.
            if (inCircleSign(p, A, B, P) <= 0) continue;
            if (!(orient2DSign(p, P, A) < 0 && orient2DSign(p, P, B) > 0)) continue;
            HalfEdge* far1 = t->nextInLoop;  // A->P
            HalfEdge* far2 = t->prevInLoop;  // P->B
            flipEdge(h);
            flips.push_back(far1);
            flips.push_back(far2);
        }
    }
}

}  // namespace

bool insertRemainingPoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                           const std::vector<int>& indices, unsigned seed) {
    if (points.empty() || result.vertexCount() < 3 || points.size() != indices.size() ||
        result.faceCount() == 0)
        return false;
    NaPlanar::Random15 rng(seed);
    std::vector<int> order(points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    shuffle(order, rng);
    insertPointsInOrder(result, points, indices, order);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Exact incremental Delaunay triangulation for points in general position

namespace {

// Storage for the big scratch arrays of one triangulation, in large pages so that a
// triangulation made again finds its scratch memory in place. Blocks below 2 MiB count too: the
// general allocator maps them afresh for every call once they pass its own threshold, and at
// 10^5 points most scratch arrays are of that size.
constexpr size_t kLargeScratch = size_t{128} << 10;
template <typename T>
using BigVector = NaLargeVector<T, kLargeScratch>;

// A vector of count elements set to value, in that storage.
template <typename T>
BigVector<T> largeVector(size_t count, const T& value) {
    return BigVector<T>(count, value);
}

// The bounding rectangle of a non-empty point list.
struct PlanarBounds {
    double mnx, mny, mxx, mxy;
    double side() const { return std::max(mxx - mnx, mxy - mny); }
};

template <class Points>
PlanarBounds planarBoundsOf(const Points& points) {
    PlanarBounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Na2DPoint& q : points) {
        b.mnx = std::min(b.mnx, q.x);
        b.mny = std::min(b.mny, q.y);
        b.mxx = std::max(b.mxx, q.x);
        b.mxy = std::max(b.mxy, q.y);
    }
    return b;
}

// Stable sort of keys by the 16-bit digits at the given shifts, least significant first; tmp is
// scratch of the keys' size.
void radixSortBy16BitDigits(BigVector<uint64_t>& keys, BigVector<uint64_t>& tmp,
                            std::initializer_list<int> shifts) {
    // Below a few thousand keys the 64 Ki counters of each pass cost more than the keys: a
    // stable comparison sort on the same digits (most significant first) gives the same order.
    // A handful of keys (the faces of a cut solid are triangulated one by one) are put in the
    // same order by insertion, which needs no scratch buffer.
    if (keys.size() < 4096) {
        auto less = [&](uint64_t a, uint64_t b) {
            for (auto s = std::rbegin(shifts); s != std::rend(shifts); ++s) {
                const uint64_t da = (a >> *s) & 0xFFFF, db = (b >> *s) & 0xFFFF;
                if (da != db) return da < db;
            }
            return false;
        };
        if (keys.size() <= 64) {
            for (size_t i = 1; i < keys.size(); ++i) {
                const uint64_t k = keys[i];
                size_t j = i;
                for (; j > 0 && less(k, keys[j - 1]); --j) keys[j] = keys[j - 1];
                keys[j] = k;
            }
        } else {
            std::stable_sort(keys.begin(), keys.end(), less);
        }
        return;
    }
    // 32-bit counts (the callers sort fewer than 2^32 keys) keep the counters half as large in
    // the cache while the keys stream through.
    for (int shift : shifts) {
        BigVector<uint32_t> count = largeVector<uint32_t>((1 << 16) + 1, 0);
        for (uint64_t k : keys) ++count[((k >> shift) & 0xFFFF) + 1];
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (uint64_t k : keys) tmp[count[(k >> shift) & 0xFFFF]++] = k;
        keys.swap(tmp);
    }
}

// Stable sort of many keys by the digits given as (shift, width) pairs, least significant
// first. Where a sort takes three passes anyway, digits of 12 or 13 bits keep each pass's
// counters and write positions in the nearer caches, where 64 Ki buckets send each key to a
// cold line.
struct RadixDigit {
    int shift, bits;
};
void radixSortByDigits(BigVector<uint64_t>& keys, BigVector<uint64_t>& tmp,
                       std::initializer_list<RadixDigit> digits) {
    for (const RadixDigit& d : digits) {
        const uint64_t mask = (uint64_t{1} << d.bits) - 1;
        std::vector<uint32_t> count((size_t{1} << d.bits) + 1, 0);
        for (uint64_t k : keys) ++count[((k >> d.shift) & mask) + 1];
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (uint64_t k : keys) tmp[count[(k >> d.shift) & mask]++] = k;
        keys.swap(tmp);
    }
}

// Reserves room in a plain vector and asks for large pages for it.
template <typename T>
void reserveLarge(std::vector<T>& v, size_t count) {
    v.reserve(count);
    naAdviseLargePages(v.data(), count * sizeof(T));
}

}  // namespace

namespace {
namespace exactdt {

// Bowyer-Watson insertion on the true coordinates with exact predicates: the points go in a
// biased randomised order (rounds of doubling size, each along a Hilbert curve), each located
// by a walk from the triangle made last and its conflict region replaced by a fan. Triangles
// live in one flat array (deleted slots reused); the outside of the hull is covered by triangles
// with an infinite corner, so every point lands in some triangle.
//
// It gives up (false) at the first exact tie: three collinear points on a walk or the hull, four
// cocircular points, a repeated point. It also gives up when two points lie so close together,
// or a hull corner turns so little, that the quantised kernel might see them otherwise. In all
// other cases the Delaunay triangulation is unique, so it is exactly the one the kernel and the
// exact flips arrive at, and the callers take this quicker way to it.
// A stack that keeps its storage and pushes without a call in the common case.
template <typename T>
class ScratchStack {
public:
    void clear() { n_ = 0; }
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }
    void push(const T& x) {
        if (n_ == data_.size()) data_.resize(2 * n_ + 64);
        data_[n_++] = x;
    }
    T pop() { return data_[--n_]; }
    const T* begin() const { return data_.data(); }
    const T* end() const { return data_.data() + n_; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    std::vector<T> data_;
    size_t n_ = 0;
};

class Triangulator {
public:
    explicit Triangulator(const std::vector<Na2DPoint>& p)
        : input_(p), inf_(static_cast<int>(p.size())) {}

    // tris: three input indices per finite triangle, counter-clockwise; sides: for side j
    // (opposite corner j) of each, the position (triangle * 3 + side) of that side in the
    // neighbouring triangle, -1 on the hull. The layout the simplex kernel gives.
    bool run(BigVector<int>& tris, BigVector<int>& sides);

private:
    // Side j lies opposite corner j; the neighbour across it is nb[j], in which the same side
    // is side ns[j].
    // The visit stamp of the conflict search lives in the triangle: it is read with the
    // triangle's corners, and the record fills 32 bytes, never two cache lines.
    struct Tri {
        int v[3];
        int nb[3];
        int8_t ns[3];
        int stamp;
    };
    bool ghost(const Tri& t) const { return t.v[0] == inf_ || t.v[1] == inf_ || t.v[2] == inf_; }
    // +1 when p conflicts with triangle t, -1 when not, 0 on an exact tie.
    int conflict(const Tri& t, const Na2DPoint& p) const {
        for (int k = 0; k < 3; ++k)
            if (t.v[k] == inf_) {
                const int s = orient2DSign(P[t.v[(k + 1) % 3]], P[t.v[(k + 2) % 3]], p);
                return s;
            }
        return inCircleSign(P[t.v[0]], P[t.v[1]], P[t.v[2]], p);
    }
    int locate(int start, const Na2DPoint& p);
    bool insert(int v);
    int newTri() {
        if (!free_.empty()) return free_.pop();
        if (used_ == tris_.size()) {
            tris_.resize(2 * used_ + 16);
        }
        return static_cast<int>(used_++);
    }
    // The input index of each point in insertion order; also fills P and curve_.
    BigVector<int> insertionOrder();

    const std::vector<Na2DPoint>& input_;
    // The points in insertion order, which numbers the vertices inside: the corners of the
    // triangles a walk or a conflict search meets were mostly inserted shortly before, so
    // their coordinates lie close together in memory rather than scattered over the input.
    BigVector<Na2DPoint> P;
    const int inf_;
    BigVector<Tri> tris_;  // the first used_ are made (live or in free_)
    size_t used_ = 0;
    ScratchStack<int> free_, cavity_, stack_, fan_;
    BigVector<int> startAt_;  // per vertex: the new triangle whose outer edge starts there
    struct Edge {
        int tri, side;  // the kept triangle across the cavity's border and its side
        int a, b;       // the border edge, counter-clockwise round the cavity
    };
    ScratchStack<Edge> border_;
    int last_ = 0;
    BigVector<uint32_t> curve_;  // each vertex's position along the Hilbert curve
    int visit_ = 0;
    unsigned turn_ = 0;  // the walk's first side, 0 to 2
};

// The Hilbert curve read four levels at a time. Below any level the curve is the standard one
// with its coordinates swapped, complemented (both at once), both or neither: one of four
// orientations. For an orientation and four bits of x and of y (most significant first), an
// entry holds the curve's eight bits over those levels and the orientation below them.
struct HilbertTable {
    uint16_t entry[4][256];
    constexpr HilbertTable() : entry{} {
        for (unsigned state = 0; state < 4; ++state)
            for (unsigned xy = 0; xy < 256; ++xy) {
                unsigned swapped = state & 1, complemented = state >> 1, digits = 0;
                for (int level = 3; level >= 0; --level) {
                    unsigned rx = (xy >> (4 + level)) & 1, ry = (xy >> level) & 1;
                    if (swapped) {
                        const unsigned t = rx;
                        rx = ry;
                        ry = t;
                    }
                    rx ^= complemented;
                    ry ^= complemented;
                    digits = (digits << 2) | ((3 * rx) ^ ry);
                    if (ry == 0) {
                        complemented ^= rx;
                        swapped ^= 1;
                    }
                }
                entry[state][xy] = static_cast<uint16_t>(digits << 2 | complemented << 1 | swapped);
            }
    }
};
constexpr HilbertTable kHilbert;

// Position of (x, y) along a Hilbert curve through a 2^16 x 2^16 grid (x, y below 2^16).
inline uint32_t hilbertIndex(uint32_t x, uint32_t y) {
    uint32_t d = 0;
    unsigned state = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned e = kHilbert.entry[state][((x >> shift) & 15) << 4 | ((y >> shift) & 15)];
        d = d << 8 | e >> 2;
        state = e & 3;
    }
    return d;
}

BigVector<int> Triangulator::insertionOrder() {
    const int n = inf_;
    const PlanarBounds box = planarBoundsOf(input_);
    const double mnx = box.mnx, mny = box.mny;
    const double w = box.side();
    const double f = w > 0 ? 65535.0 / w : 0.0;
    // Round of each point: the last round takes about half of them, the one before a quarter,
    // and so on (drawn from a private generator, so equal input gives equal order).
    // The generator's first draws are kept once made: the faces of a cut solid are
    // triangulated one by one, each with a handful of points, and seeding and first stirring
    // the generator cost more than such a face.
    constexpr int kKeptDraws = 624;
    static const std::array<uint32_t, kKeptDraws> firstDraws = [] {
        std::array<uint32_t, kKeptDraws> d{};
        std::mt19937 g(12345u);
        for (uint32_t& x : d) x = static_cast<uint32_t>(g());
        return d;
    }();
    std::optional<std::mt19937> rng;  // the draws after those, made only where needed
    if (n > kKeptDraws) {
        rng.emplace(12345u);
        rng->discard(kKeptDraws);
    }
    BigVector<uint64_t> keys = largeVector<uint64_t>(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const uint32_t hx = static_cast<uint32_t>((input_[i].x - mnx) * f);
        const uint32_t hy = static_cast<uint32_t>((input_[i].y - mny) * f);
        uint32_t r = i < kKeptDraws ? firstDraws[static_cast<size_t>(i)]
                                    : static_cast<uint32_t>((*rng)());
        int round = 0;  // 0 = last round
        while ((r & 1u) && round < 24 && (size_t{64} << round) < static_cast<size_t>(n)) {
            ++round;
            r >>= 1;
        }
        const uint64_t major = static_cast<uint64_t>(31 - round);
        const uint32_t h = hilbertIndex(hx, hy);
        keys[static_cast<size_t>(i)] =
            (major << 59) | (static_cast<uint64_t>(h) << 27) | static_cast<uint64_t>(i);
    }
    {
        // Radix sort by the top 37 bits (round, then position on the curve).
        BigVector<uint64_t> tmp = largeVector<uint64_t>(keys.size(), 0);
        if (keys.size() >= 4096) {
            radixSortByDigits(keys, tmp, {{27, 13}, {40, 12}, {52, 12}});
        } else {
            radixSortBy16BitDigits(keys, tmp, {27, 43});
            std::vector<size_t> count(33, 0);
            for (uint64_t k : keys) ++count[(k >> 59) + 1];
            for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
            for (uint64_t k : keys) tmp[count[k >> 59]++] = k;
            keys.swap(tmp);
        }
    }
    BigVector<int> order = largeVector<int>(static_cast<size_t>(n), 0);
    P = largeVector<Na2DPoint>(static_cast<size_t>(n), Na2DPoint{});
    curve_ = largeVector<uint32_t>(static_cast<size_t>(n), 0);
    constexpr size_t kAhead = 16;  // the reads of the input are scattered: asked for early
    for (size_t r = 0; r < static_cast<size_t>(n); ++r) {
        if (r + kAhead < static_cast<size_t>(n))
            __builtin_prefetch(&input_[static_cast<size_t>(keys[r + kAhead] & ((1u << 27) - 1))]);
        const uint64_t key = keys[r];
        const int i = static_cast<int>(key & ((1u << 27) - 1));
        order[r] = i;
        P[r] = input_[static_cast<size_t>(i)];
        curve_[r] = static_cast<uint32_t>(key >> 27);
    }
    return order;
}

// The triangle holding p or, for p outside the hull, a hull triangle whose edge p lies beyond
// (always in conflict with p); -1 on an exact tie.
int Triangulator::locate(int start, const Na2DPoint& p) {
    int t = start;
    // The side the walk came in by: p lies strictly on its inner side (the exact test just said
    // so from the other triangle), so it is not tested again.
    unsigned entered = 3;
    for (size_t steps = 0; steps < 4 * used_ + 16; ++steps) {
        const Tri& T = tris_[static_cast<size_t>(t)];
        if (ghost(T)) {
            if (conflict(T, p) > 0) return t;
            if (steps > 0) return -1;
            int k = 0;  // a start outside the hull: on to the finite triangle beside it
            while (T.v[k] != inf_) ++k;
            t = T.nb[k];  // p may lie on the line of that side: tested there
            continue;
        }
        // Sides from a first one that turns from step to step, counted mod 3 by table.
        static constexpr unsigned kMod3[5] = {0, 1, 2, 0, 1};
        turn_ = kMod3[turn_ + 1];
        int next = -1;
        bool onLine = false;
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned i = kMod3[j + turn_];
            if (i == entered) continue;
            const int s = orient2DSign(P[T.v[kMod3[i + 1]]], P[T.v[kMod3[i + 2]]], p);
            if (s < 0) {
                next = T.nb[i];
                entered = static_cast<unsigned>(T.ns[i]);
                break;
            }
            if (s == 0) onLine = true;
        }
        if (next < 0) return onLine ? -1 : t;
        t = next;
    }
    return -1;
}

bool Triangulator::insert(int v) {
    const Na2DPoint& p = P[static_cast<size_t>(v)];
    const int first = locate(last_, p);
    if (first < 0) return false;
    // Conflict region by a search across conflicting neighbours; its border in order.
    ++visit_;
    cavity_.clear();
    border_.clear();
    stack_.clear();
    stack_.push(first);
    tris_[static_cast<size_t>(first)].stamp = visit_;
    while (!stack_.empty()) {
        const int t = stack_.pop();
        cavity_.push(t);
        const Tri& T = tris_[static_cast<size_t>(t)];
        for (int j = 0; j < 3; ++j) {
            const int u = T.nb[j];
            Tri& U = tris_[static_cast<size_t>(u)];
            if (U.stamp == visit_) continue;
            const int c = conflict(U, p);
            if (c == 0) return false;
            if (c > 0) {
                U.stamp = visit_;
                stack_.push(u);
            } else {
                border_.push({u, T.ns[j], T.v[(j + 1) % 3], T.v[(j + 2) % 3]});
            }
        }
    }
    // A fan from p to each border edge, in the freed slots first.
    for (int t : cavity_) free_.push(t);
    fan_.clear();
    for (const Edge& e : border_) {
        const int t = newTri();
        Tri& N = tris_[static_cast<size_t>(t)];
        N.v[0] = v;
        N.v[1] = e.a;
        N.v[2] = e.b;
        N.nb[0] = e.tri;
        N.ns[0] = static_cast<int8_t>(e.side);
        Tri& U = tris_[static_cast<size_t>(e.tri)];
        U.nb[e.side] = t;
        U.ns[e.side] = 0;
        N.stamp = 0;
        startAt_[static_cast<size_t>(e.a)] = t;
        fan_.push(t);
    }
    for (int t : fan_) {
        Tri& N = tris_[static_cast<size_t>(t)];
        const int m = startAt_[static_cast<size_t>(N.v[2])];
        N.nb[1] = m;
        N.ns[1] = 2;
        tris_[static_cast<size_t>(m)].nb[2] = t;
        tris_[static_cast<size_t>(m)].ns[2] = 1;
    }
    // The next walk starts at a finite triangle of the fan where there is one.
    last_ = fan_[0];
    for (int t : fan_)
        if (!ghost(tris_[static_cast<size_t>(t)])) {
            last_ = t;
            break;
        }
    return true;
}

bool Triangulator::run(BigVector<int>& tris, BigVector<int>& sides) {
    const int n = inf_;
    if (n < 4 || n >= (1 << 27)) return false;
    for (const Na2DPoint& q : input_)
        if (!naIsFinite(q)) return false;
    const BigVector<int> order = insertionOrder();
    const int a = 0, b = 1, c = 2;
    const int s = orient2DSign(P[a], P[b], P[c]);
    if (s == 0) return false;
    const int A = a, B = s > 0 ? b : c, C = s > 0 ? c : b;
    // A triangulation of n points with the outside triangles has 2n - 4 triangles; the new
    // fan of an insertion is made after its conflict region is freed.
    tris_ = largeVector<Tri>(2 * static_cast<size_t>(n) + 16, Tri{});
    startAt_ = largeVector<int>(static_cast<size_t>(n) + 1, -1);
    // The first triangle and the three outside it, linked by their shared edges.
    tris_[0] = {{A, B, C}, {-1, -1, -1}, {0, 0, 0}, 0};
    tris_[1] = {{B, A, inf_}, {-1, -1, -1}, {0, 0, 0}, 0};
    tris_[2] = {{C, B, inf_}, {-1, -1, -1}, {0, 0, 0}, 0};
    tris_[3] = {{A, C, inf_}, {-1, -1, -1}, {0, 0, 0}, 0};
    used_ = 4;
    for (int t = 0; t < 4; ++t)
        for (int j = 0; j < 3; ++j) {
            const int x = tris_[t].v[(j + 1) % 3], y = tris_[t].v[(j + 2) % 3];
            for (int u = 0; u < 4; ++u)
                for (int k = 0; k < 3 && u != t; ++k)
                    if (tris_[u].v[(k + 1) % 3] == y && tris_[u].v[(k + 2) % 3] == x) {
                        tris_[t].nb[j] = u;
                        tris_[t].ns[j] = static_cast<int8_t>(k);
                    }
        }
    last_ = 0;
    for (int v = 3; v < n; ++v)
        if (!insert(v)) return false;

    // Give up where the kernel's way could end otherwise. A point the quantised kernel leaves
    // out goes in again later, but is dropped there when it lies within NaEpsilon (in x and in
    // y) of a vertex: so no two points may come that close, and a point's nearest neighbour is
    // always joined to it by an edge. A hull corner that turns too little could vanish in the
    // quantisation.
    const double E = planarBoundsOf(P).side();
    const double close = std::max(2 * NaEpsilon, E * 1e-7);
    const double close2 = close * close;
    tris_.resize(used_);
    // The output number of each triangle (-1: none).
    BigVector<int> number = largeVector<int>(used_, 0);
    int count = 0;
    // The triangles go out along the Hilbert curve (by their first corner), so that neighbours
    // come out close together and the structure built from them links its twins in nearby
    // memory: each kept triangle's key, in slot order, is written in the same pass.
    BigVector<uint64_t> out = largeVector<uint64_t>(used_, 0);
    // Mark the free slots.
    for (int f : free_) number[static_cast<size_t>(f)] = -1;
    for (size_t t = 0; t < tris_.size(); ++t) {
        if (number[t] == -1) continue;
        const Tri& T = tris_[t];
        if (ghost(T)) {
            number[t] = -1;
            // Hull edge x -> y (the finite edge) and the next one on from y: the turn at y.
            int k = 0;
            while (T.v[k] != inf_) ++k;
            const int x = T.v[(k + 1) % 3], y = T.v[(k + 2) % 3];
            // Across the side opposite x, edge (y, inf), lies the next hull edge y -> z.
            const Tri& G = tris_[static_cast<size_t>(T.nb[(k + 1) % 3])];
            int kg = 0;
            while (G.v[kg] != inf_) ++kg;
            const int z = G.v[(kg + 2) % 3];
            const Na2DPoint u = P[y] - P[x], w = P[z] - P[y];
            const double turn = u.x * w.y - u.y * w.x;
            const double reach = (P[z] - P[x]).length();
            if (std::fabs(turn) < 1e-6 * u.length() * w.length() ||
                std::fabs(turn) < 1e-6 * E * reach)
                return false;
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            const Na2DPoint d = P[T.v[(j + 1) % 3]] - P[T.v[j]];
            if (d.x * d.x + d.y * d.y < close2) return false;
        }
        out[static_cast<size_t>(count)] =
            (static_cast<uint64_t>(curve_[static_cast<size_t>(T.v[0])]) << 32) |
            static_cast<uint64_t>(t);
        number[t] = count++;
    }
    out.resize(static_cast<size_t>(count));
    {
        BigVector<uint64_t> tmp = largeVector<uint64_t>(out.size(), 0);
        radixSortBy16BitDigits(out, tmp, {32, 48});
        for (size_t i = 0; i < out.size(); ++i)
            number[static_cast<size_t>(out[i] & 0xFFFFFFFFu)] = static_cast<int>(i);
    }
    // Written in place: the tables are millions of entries at the sizes where this matters.
    tris.resize(3 * static_cast<size_t>(count));
    sides.resize(3 * static_cast<size_t>(count));
    int* tp = tris.data();
    int* sp = sides.data();
    for (uint64_t key : out) {
        const size_t t = static_cast<size_t>(key & 0xFFFFFFFFu);
        const Tri& T = tris_[t];
        for (int j = 0; j < 3; ++j) {
            *tp++ = order[static_cast<size_t>(T.v[j])];
            const int m = number[static_cast<size_t>(T.nb[j])];
            *sp++ = m < 0 ? -1 : 3 * m + T.ns[j];
        }
    }
    return true;
}

}  // namespace exactdt
}  // namespace

// ---------------------------------------------------------------------------------------------
// Point triangulation

namespace {

int faceOrientation(Face* f) {
    HalfEdge* h = f->halfEdge;
    return orient2DSign(S2::pos(h->origin), S2::pos(h->nextInLoop->origin),
                        S2::pos(h->prevInLoop->origin));
}

// The kernel decides on coordinates quantised to 31 bits, so where nearly collinear points lie
// closer together than that resolution can separate, a triangle may come back flat or turned
// over in the true coordinates. Each such triangle has its longest edge flipped when that gives
// two proper triangles, or is dropped when that edge lies on the boundary. True when no such
// triangle is left.
bool repairInvertedTriangles(Na2DHalfEdgeStruct& s) {
    // Every flip replaces at least one bad triangle by two proper ones and every drop removes
    // one, so the number of bad triangles falls with each change and the loop ends.
    for (;;) {
        std::vector<Face*> bad;
        for (Face* f = s.firstFace(); f; f = f->next)
            if (faceOrientation(f) <= 0) bad.push_back(f);
        if (bad.empty()) return true;
        bool changed = false;
        std::vector<Face*> drop;
        for (Face* f : bad) {
            if (faceOrientation(f) > 0) continue;
            // Edges longest first.
            HalfEdge* e[3] = {f->halfEdge, f->halfEdge->nextInLoop, f->halfEdge->prevInLoop};
            auto len = [](HalfEdge* h) {
                return (S2::pos(h->nextInLoop->origin) - S2::pos(h->origin)).length();
            };
            std::sort(e, e + 3, [&](HalfEdge* x, HalfEdge* y) { return len(x) > len(y); });
            if (!e[0]->twin) {
                drop.push_back(f);
                continue;
            }
            for (HalfEdge* h : e) {
                HalfEdge* t = h->twin;
                if (!t) continue;
                const Na2DPoint& A = S2::pos(h->origin);
                const Na2DPoint& B = S2::pos(t->origin);
                const Na2DPoint& C = S2::pos(h->prevInLoop->origin);
                const Na2DPoint& D = S2::pos(t->prevInLoop->origin);
                if (orient2DSign(C, A, D) > 0 && orient2DSign(D, B, C) > 0) {
                    flipEdge(h);
                    changed = true;
                    break;
                }
            }
        }
        if (!drop.empty()) {
            s.deleteFaces(drop);
            changed = true;
        }
        if (!changed) return false;
    }
}

}  // namespace

namespace {

// One Lawson step on the edge of h between two triangles: when the far corner of the twin's
// triangle lies inside the circle through h's and the two make a convex quad, flips the edge
// and gives the four edges around the quad (which may now fail the test); false, and nothing
// changed, otherwise.
bool flipIfNotDelaunay(HalfEdge* h, HalfEdge* (&around)[4]) {
    HalfEdge* t = h->twin;
    if (!t || !isTriangle(h->face) || !isTriangle(t->face)) return false;
    const Na2DPoint& A = S2::pos(h->origin);
    const Na2DPoint& B = S2::pos(t->origin);
    const Na2DPoint& C = S2::pos(h->prevInLoop->origin);
    const Na2DPoint& D = S2::pos(t->prevInLoop->origin);
    if (inCircleSign(A, B, C, D) <= 0) return false;
    if (!(orient2DSign(C, D, A) < 0 && orient2DSign(C, D, B) > 0)) return false;
    around[0] = h->nextInLoop;
    around[1] = h->prevInLoop;
    around[2] = t->nextInLoop;
    around[3] = t->prevInLoop;
    flipEdge(h);
    return true;
}

// Lawson flips over every interior edge, each decided by the exact in-circle test on the stored
// positions (the input coordinates). The kernel decides on quantised lifted coordinates, so a
// few of its edges fail that test on the true coordinates; afterwards none does. Exact tests make
// every flip raise the lifted surface, so the flips end. Every half-edge gets the value on the
// way, as flips keep values.
//
// The flips start from a stack of edges, one half-edge each, popped last first; every flip
// pushes the four edges around it. An edge that passes the test when the flips start can fail
// it only after a flip next to it, which pushes it again above its first entry: that entry is
// then a no-op. So a stack of only the edges failing at the start flips exactly as one of all.
void flipFromStack(std::vector<HalfEdge*>& stack) {
    while (!stack.empty()) {
        HalfEdge* h = stack.back();
        stack.pop_back();
        HalfEdge* around[4];
        if (!flipIfNotDelaunay(h, around)) continue;
        for (HalfEdge* e : around) stack.push_back(e);
    }
}

void flipToExactDelaunay(Na2DHalfEdgeStruct& s, int value) {
    // Each edge is queued once, by its half-edge that comes first in the list (not by address,
    // which would make the order of the flips, and so the result where points are cocircular,
    // depend on the memory layout). The values mark the half-edges passed so far.
    const int unseen = value == 0 ? 1 : 0;
    for (HalfEdge* h = s.firstHalfEdge(); h; h = h->next) S2::value(h) = unseen;
    std::vector<HalfEdge*> stack;
    for (HalfEdge* h = s.firstHalfEdge(); h; h = h->next) {
        S2::value(h) = value;
        if (h->twin && S2::value(h->twin) == unseen) stack.push_back(h);
    }
    flipFromStack(stack);
}

// The vertex of each number 0 .. count - 1 (null for a number without one).
std::vector<Vertex*> verticesByNumber(const Na2DHalfEdgeStruct& s, size_t count) {
    std::vector<Vertex*> byNumber(count, nullptr);
    for (Vertex* v = s.firstVertex(); v; v = v->next) {
        const int i = S2::V(v)->number;
        if (i >= 0 && static_cast<size_t>(i) < count) byNumber[static_cast<size_t>(i)] = v;
    }
    return byNumber;
}

bool insertHullEdges(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                     const std::vector<Vertex*>& byNumber, int freeValue,
                     const std::vector<Vertex*>& corners = {});

// Exact incremental Delaunay triangulation: all points go, sorted, into a triangle far larger
// than their box; the hull edges are made edges and the big triangle's corners removed with
// their triangles. Slower than the kernel, used only when the kernel's result is unusable.
void triangulateIncrementally(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points) {
    double mnx = NaHugeValue, mny = NaHugeValue, mxx = -NaHugeValue, mxy = -NaHugeValue;
    for (const Na2DPoint& p : points) {
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
    }
    const double d = std::max({mxx - mnx, mxy - mny, 1e-3});
    const double cx = (mnx + mxx) / 2, cy = (mny + mxy) / 2;
    if (!result.setTriangles(
            {{cx - 40 * d, cy - 30 * d}, {cx + 40 * d, cy - 30 * d}, {cx, cy + 40 * d}}, {0}, {1},
            {2}))
        return;
    int corner = -1;
    for (Vertex* v = result.firstVertex(); v; v = v->next) S2::V(v)->number = corner--;
    std::vector<int> order(points.size()), indices(points.size());
    for (size_t i = 0; i < points.size(); ++i) order[i] = indices[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return points[a].x < points[b].x ||
               (points[a].x == points[b].x && points[a].y < points[b].y);
    });
    insertPointsInOrder(result, points, indices, order);
    insertHullEdges(result, points, verticesByNumber(result, points.size()), 0);
    std::vector<Face*> touching;
    for (Face* f = result.firstFace(); f; f = f->next) {
        HalfEdge* h = f->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop)
            if (S2::V(h->origin)->number < 0) {
                touching.push_back(f);
                break;
            }
    }
    result.deleteFaces(touching);
    for (HalfEdge* h = result.firstHalfEdge(); h; h = h->next) S2::value(h) = 0;
    repairInvertedTriangles(result);
}

}  // namespace

namespace {

// The blocks of a run of elements of type E taken from a structure at once, by their place in
// the run. The pool hands blocks out page after page, each page's in address order, so a block
// is found from the start of its page: a table of one entry per page (a dozen blocks or more)
// rather than one per block, which a large run would fill and read again far out in memory. Blocks
// that come otherwise (given back earlier and taken again) are listed one by one instead.
template <class E>
class RunOfBlocks {
public:
    static constexpr uint32_t kSizeClass = NaTagPool::classOf(sizeof(E), E::kFit);
    static constexpr size_t kStride = NaTagPool::blockSize(kSizeClass);
    static constexpr size_t kPerPage = NaTagPool::blocksPerPage(kSizeClass);

    RunOfBlocks(Na2DHalfEdgeStruct& s, size_t count) : count_(count) {
        pages_.reserve(count / kPerPage + 2);
        s.takeBlocks<E>(count, [this](size_t i, void* b) { note(i, static_cast<char*>(b)); });
        if (pages_.empty()) firstCount_ = count;
    }
    E* operator[](size_t i) const {
        if (!listed_.empty()) return listed_[i];
        if (i < firstCount_) return reinterpret_cast<E*>(first_ + i * kStride);
        const size_t k = i - firstCount_;
        return reinterpret_cast<E*>(pages_[k / kPerPage] + k % kPerPage * kStride);
    }
    // The blocks in order, from the first: a step within a page adds the block size.
    class Walk {
    public:
        explicit Walk(const RunOfBlocks& run) : run_(run) {
            if (run.count_ > 0) at(0);
        }
        E* block() const { return reinterpret_cast<E*>(p_); }
        void step() {
            ++i_;
            if (--left_ > 0)
                p_ += kStride;
            else if (i_ < run_.count_)
                at(i_);
        }

    private:
        void at(size_t i) {
            p_ = reinterpret_cast<char*>(run_[i]);
            left_ = !run_.listed_.empty()  ? 1
                    : i < run_.firstCount_ ? run_.firstCount_ - i
                                           : kPerPage - (i - run_.firstCount_) % kPerPage;
        }
        const RunOfBlocks& run_;
        size_t i_ = 0;
        char* p_ = nullptr;
        size_t left_ = 0;
    };

    // The table entry that operator[] reads for block i, for a look-ahead to ask for.
    const void* entryOf(size_t i) const {
        if (!listed_.empty()) return &listed_[i];
        return i < firstCount_ ? nullptr : &pages_[(i - firstCount_) / kPerPage];
    }

private:
    // Block i of the run is b: mostly the block after the last one, in the same page.
    void note(size_t i, char* b) {
        if (b == expected_)
            expected_ += kStride;
        else
            noteElsewhere(i, b);
    }
    [[gnu::noinline]] void noteElsewhere(size_t i, char* b) {
        if (!listed_.empty()) {
            listed_[i] = reinterpret_cast<E*>(b);
            return;
        }
        if (i == 0) {
            first_ = b;
            expected_ = b + kStride;
            return;
        }
        if (pages_.empty()) firstCount_ = i;
        // A new page, after whole pages since the first run.
        if ((i - firstCount_) % kPerPage == 0 && NaTagPool::startsPage(b)) {
            pages_.push_back(b);
            expected_ = b + kStride;
            return;
        }
        // From here on, one entry per block; those before were where the pages put them.
        BigVector<E*> listed(count_, nullptr);
        for (size_t j = 0; j < i; ++j) listed[j] = (*this)[j];
        listed[i] = reinterpret_cast<E*>(b);
        listed_.swap(listed);
        expected_ = nullptr;
    }

    size_t count_;
    char* first_ = nullptr;  // the blocks in the page the run starts in
    size_t firstCount_ = 0;
    char* expected_ = nullptr;  // where the next block lies if it follows the last one
    BigVector<char*> pages_;    // the first block of each page after that one
    BigVector<E*> listed_;      // every block, when they do not follow the pages
};

// triangulatePoints, with every half-edge of the result carrying value. byNumber, when given,
// receives the vertex of each point (null for a point without one) when the result is known
// without a walk over the vertices; otherwise it is left empty.
bool triangulatePointsWithValue(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                                unsigned seed, int value,
                                std::vector<Vertex*>* byNumber = nullptr) {
    const int n = static_cast<int>(points.size());
    BigVector<int> tris, sides;
    // Points in general position (nearly every input) have one Delaunay triangulation, which the
    // exact incremental triangulation reaches directly; the quantised kernel and the exact flips
    // after it serve the rest, so that ties are decided as they always were.
    bool exact = false;
    {
        // For a large input the memory of the elements (a planar triangulation has fewer than
        // 2n faces and 6n half-edges) is brought in on a second thread while the kernel runs;
        // until the join nothing else touches the structure. Where the system gives no thread,
        // the elements are made without it.
        std::jthread ready;
        if (n >= 16384) {
            try {
                ready = std::jthread([&result, n] {
                    try {
                        result.reserve(static_cast<size_t>(n), 6 * static_cast<size_t>(n),
                                       2 * static_cast<size_t>(n));
                    } catch (const std::bad_alloc&) {
                        // The elements are then made without it.
                    }
                });
            } catch (const std::system_error&) {
            }
        }
        exact = exactdt::Triangulator(points).run(tris, sides);
        if (!exact) {
            NaSimplexKernel kernel;
            NaPlanar::Random15 rng(seed);
            const double theta = 0.1 + rng() * 0.2 / 32767 * 3.14159265358979;
            const double cs = std::cos(theta), sn = std::sin(theta);
            std::vector<double> rotated(static_cast<size_t>(n) * 2);
            for (int i = 0; i < n; ++i) {
                rotated[2 * i] = points[i].x * cs - points[i].y * sn;
                rotated[2 * i + 1] = points[i].x * sn + points[i].y * cs;
            }
            std::vector<int> kernelTris, kernelSides;
            if (!kernel.run(kernelTris, 2, rotated.data(), n, &kernelSides)) return false;
            tris.assign(kernelTris.begin(), kernelTris.end());
            sides.assign(kernelSides.begin(), kernelSides.end());
        }
    }

    // Half-edge i of the table runs from corner i % 3 of triangle i / 3 to the next corner, on
    // the side opposite the corner after that; its twin is the half-edge on the same side of
    // the kernel's neighbouring triangle.
    const size_t nt = tris.size() / 3;
    auto next = [](size_t i) { return 3 * (i / 3) + (i % 3 + 1) % 3; };
    auto prev = [](size_t i) { return 3 * (i / 3) + (i % 3 + 2) % 3; };
    // (The twin of corner j's half-edge in triangle t: the one remainder of a division by
    // three, of the side's position in the neighbour, is all the arithmetic it takes.)
    auto twinAt = [&sides](size_t t, size_t j) {
        const int across = sides[3 * t + (j + 2) % 3];
        if (across < 0) return -1;
        const auto a = static_cast<unsigned>(across);
        return static_cast<int>(a % 3 == 2 ? a - 2 : a + 1);
    };
    auto twinOf = [&twinAt](size_t i) { return twinAt(i / 3, i % 3); };
    // The elements: the vertices of the points the kernel used, in index order; then each
    // triangle's three half-edges (carrying the value) and its face, half-edge i of the table
    // being the i-th listed. The blocks of all of them are taken first, so that each element
    // is then written whole in one pass, its links to elements made after it included: not
    // cleared, then linked, then reached again from a twin made later.
    using SV = Na2DHalfEdgeStruct_Vertex;
    using SH = Na2DHalfEdgeStruct_HalfEdge;
    using SF = Na2DHalfEdgeStruct_Face;
    const size_t nh = tris.size();
    const RunOfBlocks<SH> hes(result, nh);
    const RunOfBlocks<SF> faces(result, nt);
    // The last half-edge leaving each point (null for a point the kernel left out).
    BigVector<HalfEdge*> leaving = largeVector<HalfEdge*>(static_cast<size_t>(n), nullptr);
    for (RunOfBlocks<SH>::Walk w(hes); const int v : tris) {
        leaving[v] = w.block();
        w.step();
    }

    std::vector<Vertex*> vert;
    reserveLarge(vert, static_cast<size_t>(n));
    vert.assign(static_cast<size_t>(n), nullptr);
    std::vector<Na2DPoint> missing;
    std::vector<int> missingIdx;
    for (int i = 0; i < n; ++i)
        if (!leaving[i]) {
            missing.push_back(points[i]);
            missingIdx.push_back(i);
        }
    const size_t nv = static_cast<size_t>(n) - missing.size();
    // The vertices' blocks go to the front of vert, then each moves up to its point's index
    // (from the last down: no block moves below its place).
    result.takeBlocks<SV>(nv, [&vert](size_t k, void* b) { vert[k] = static_cast<Vertex*>(b); });
    if (!missing.empty())
        for (size_t i = static_cast<size_t>(n), k = nv; i-- > 0;)
            vert[i] = leaving[i] ? vert[--k] : nullptr;

    Vertex *firstV = nullptr, *lastV = nullptr;
    for (int i = 0; i < n; ++i) {
        if (!vert[i]) continue;
        // The position is the input point itself, not the rotated point turned back, so that
        // exact tests later see the caller's coordinates.
        HalfEdge* out = leaving[i];
        SV* v = result.makeIn<SV>(vert[i]);
        v->position = points[i];
        v->number = i;
        v->halfEdge = out;
        v->prev = lastV;
        (lastV ? lastV->next : firstV) = v;
        lastV = v;
    }
    // The twins' and origins' entries lie anywhere in their tables: asked for some triangles
    // ahead, so that their misses overlap; the twins found then are kept until their turn.
    constexpr size_t kAhead = 8;  // a power of two
    int twinsAhead[3 * kAhead];
    const auto askFor = [&](size_t u) {
        for (size_t j = 0; j < 3; ++j) {
            const int tw = twinAt(u, j);
            twinsAhead[3 * (u % kAhead) + j] = tw;
            if (tw >= 0)
                if (const void* entry = hes.entryOf(static_cast<size_t>(tw)))
                    __builtin_prefetch(entry);
            __builtin_prefetch(&vert[tris[3 * u + j]]);
        }
    };
    for (size_t u = 0; u < std::min(kAhead, nt); ++u) askFor(u);
    RunOfBlocks<SH>::Walk nextHalfEdge(hes);
    RunOfBlocks<SF>::Walk nextFace(faces);
    HalfEdge* lastHalfEdge = nullptr;
    Face* lastFace = nullptr;
    for (size_t t = 0; t < nt; ++t) {
        const int tws[3] = {twinsAhead[3 * (t % kAhead)], twinsAhead[3 * (t % kAhead) + 1],
                            twinsAhead[3 * (t % kAhead) + 2]};
        if (t + kAhead < nt) askFor(t + kAhead);
        // This triangle's half-edges and the next one's first; its face and the next face.
        HalfEdge* h[4];
        for (size_t j = 0; j < 3; ++j, nextHalfEdge.step()) h[j] = nextHalfEdge.block();
        h[3] = t + 1 < nt ? nextHalfEdge.block() : nullptr;
        // The half-edges' pages lie in a row: the lines some triangles on are asked for, to be
        // written, so that the writes below do not wait for each line in turn. (A hint only:
        // past the run's end it asks for nothing that is read.)
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(reinterpret_cast<char*>(h[0]) + 2048 + 64 * line, 1);
        Face* const faceBlock = nextFace.block();
        nextFace.step();
        Face* const after = t + 1 < nt ? nextFace.block() : nullptr;
        Face* f = result.makeIn<SF>(faceBlock);
        f->halfEdge = h[0];
        f->prev = lastFace;
        f->next = after;
        lastFace = f;
        for (size_t j = 0; j < 3; ++j) {
            Vertex* origin = vert[tris[3 * t + j]];
            const int tw = tws[j];
            HalfEdge* twin = tw >= 0 ? hes[static_cast<size_t>(tw)] : nullptr;
            HalfEdge* listPrev = j > 0 ? h[j - 1] : lastHalfEdge;
            HalfEdge* listNext = h[j + 1];
            SH* e = result.makeIn<SH>(h[j]);
            e->origin = origin;
            e->twin = twin;
            e->nextInLoop = h[(j + 1) % 3];
            e->prevInLoop = h[(j + 2) % 3];
            e->face = f;
            e->prev = listPrev;
            e->next = listNext;
            e->value = value;
        }
        lastHalfEdge = h[2];
    }
    if (nv > 0) result.appendVertexRun(firstV, lastV, static_cast<int>(nv));
    if (nt > 0) {
        result.appendHalfEdgeRun(hes[0], hes[nh - 1], static_cast<int>(nh));
        result.appendFaceRun(faces[0], faces[nt - 1], static_cast<int>(nt));
    }
    // The kernel's triangles are checked on the index table first (the structure's faces are
    // these triangles in this order): usually none is flat or turned over. On the way, the
    // table's edges that fail the exact in-circle test, each by its half-edge first in the list.
    bool allProper = true;
    std::vector<size_t> failing;
    for (size_t t = 0; t < nt && allProper && !exact; ++t) {
        const size_t i0 = 3 * t;
        allProper = orient2DSign(points[tris[i0]], points[tris[i0 + 1]], points[tris[i0 + 2]]) > 0;
        for (size_t i = i0; i < i0 + 3; ++i) {
            const int tw = twinOf(i);
            if (tw > static_cast<int>(i) &&
                inCircleSign(points[tris[i]], points[tris[next(i)]], points[tris[prev(i)]],
                             points[tris[prev(static_cast<size_t>(tw))]]) > 0)
                failing.push_back(i);
        }
    }
    // While every kernel triangle is proper the structure is the table, except the faces around
    // the vertices of the points inserted below: each split and each flip of an insertion makes
    // faces at the new vertex.
    bool tableHolds = allProper && nt > 0;
    std::vector<Face*> changed;  // sorted, for membership tests
    bool proper = allProper || repairInvertedTriangles(result);
    if (!missing.empty() && result.faceCount() > 0) {
        Vertex* lastBefore = result.lastVertex();
        insertRemainingPoints(result, missing, missingIdx, seed + 1);
        if (tableHolds) {
            for (Vertex* v = lastBefore->next; v; v = v->next) {
                vert[S2::V(v)->number] = v;
                if (v->halfEdge) result.getFacesAroundVertex(changed, v);
            }
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            for (Face* f : changed)
                if (!isTriangle(f) || faceOrientation(f) <= 0) tableHolds = false;
        }
        proper = tableHolds || repairInvertedTriangles(result);
    }
    if (!proper) {
        // Nearly collinear points closer together than the quantisation can tell apart left
        // flat triangles that flips cannot mend. Build the triangulation again by exact
        // incremental insertion into a large triangle, in sorted order.
        result.clear();
        triangulateIncrementally(result, points);
    }
    if (result.faceCount() == 0) {
        // Nothing but flat triangles: the points are collinear in their true coordinates.
        result.clear();
        return false;
    }
    if (tableHolds) {
        // The edges of the changed faces are tested on the structure (and carry the value, as
        // the insertion's new half-edges do not yet); the others on the table. When only the
        // latter fail, they are the whole start of the exact flips, each by its half-edge first
        // in the list (the table's order), as flipToExactDelaunay would queue them.
        bool changedFails = false;
        for (Face* f : changed) {
            HalfEdge* h = f->halfEdge;
            for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
                S2::value(h) = value;
                HalfEdge* t = h->twin;
                if (t && isTriangle(t->face) &&
                    inCircleSign(S2::pos(h->origin), S2::pos(t->origin),
                                 S2::pos(h->prevInLoop->origin),
                                 S2::pos(t->prevInLoop->origin)) > 0)
                    changedFails = true;
            }
        }
        if (!changedFails) {
            auto isChanged = [&changed](Face* f) {
                return std::binary_search(changed.begin(), changed.end(), f);
            };
            std::vector<HalfEdge*> stack;
            for (size_t i : failing) {
                HalfEdge* h = hes[i];
                if (!changed.empty() && (isChanged(h->face) || isChanged(h->twin->face))) continue;
                stack.push_back(h);
            }
            flipFromStack(stack);
            if (byNumber) *byNumber = std::move(vert);
            return true;
        }
    }
    flipToExactDelaunay(result, value);
    return true;
}

}  // namespace

bool triangulatePoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                       unsigned seed) {
    return triangulatePointsWithValue(result, points, seed, 0);
}

// ---------------------------------------------------------------------------------------------
// Constrained triangulation

namespace {

struct SegmentInput {
    const std::vector<Na2DPoint>& points;
    const std::vector<int>& starts;
    const std::vector<int>& ends;
    const std::vector<int>& values;
    int freeValue;
};

// Whether segments ab and cd cross in their interiors (decided exactly).
bool segmentsCrossProperly(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                           const Na2DPoint& d) {
    return orient2DSign(a, b, c) * orient2DSign(a, b, d) < 0 &&
           orient2DSign(c, d, a) * orient2DSign(c, d, b) < 0;
}

// The box of segment k in single precision (the precision of the boxes the checks compare).
void segmentBox(const SegmentInput& in, size_t k, float& ax, float& ay, float& ix, float& iy) {
    const Na2DPoint& s = in.points[in.starts[k]];
    const Na2DPoint& e = in.points[in.ends[k]];
    ax = static_cast<float>(std::max(s.x, e.x));
    ay = static_cast<float>(std::max(s.y, e.y));
    ix = static_cast<float>(std::min(s.x, e.x));
    iy = static_cast<float>(std::min(s.y, e.y));
}

// No two of the segments cross in their interiors, decided exactly for the pairs whose boxes
// meet, which a tree of the boxes finds.
bool segmentsCrossNoneByTree(const SegmentInput& in, double mnx, double mny, double mxx,
                             double mxy) {
    const auto& P = in.points;
    const size_t ns = in.starts.size();
    Na2DQuadtree<int> tree(static_cast<float>(mxx), static_cast<float>(mxy),
                           static_cast<float>(mnx), static_cast<float>(mny));
    auto box = [&](size_t k, float& ax, float& ay, float& ix, float& iy) {
        segmentBox(in, k, ax, ay, ix, iy);
    };
    for (size_t k = 0; k < ns; ++k) {
        float ax, ay, ix, iy;
        box(k, ax, ay, ix, iy);
        tree.insert(ax, ay, ix, iy, static_cast<int>(k));
    }
    std::vector<int> found;
    for (size_t k = 0; k < ns; ++k) {
        float ax, ay, ix, iy;
        box(k, ax, ay, ix, iy);
        found.clear();
        tree.findInBox(found, ax, ay, ix, iy, 2);
        const Na2DPoint& a = P[in.starts[k]];
        const Na2DPoint& b = P[in.ends[k]];
        for (int j : found) {
            if (j == static_cast<int>(k)) continue;
            const Na2DPoint& c = P[in.starts[j]];
            const Na2DPoint& d = P[in.ends[j]];
            // Every such pair would make one segment erase the other.
            if (segmentsCrossProperly(a, b, c, d)) return false;
        }
    }
    return true;
}

// True when the segments form a clean planar graph: no two cross in their interiors (decided
// exactly, whatever the scale of the coordinates) and no point lies within NaEpsilon of the
// interior of a segment it does not end.
bool segmentsAreClean(const SegmentInput& in, double mnx, double mny, double mxx, double mxy) {
    const auto& P = in.points;
    const size_t ns = in.starts.size();
    if (ns == 0) return true;
    // Two segments that cross have boxes that meet, which is all the tree narrows the pairs to;
    // a few segments (a cut face's) are simply taken pair by pair, without building a tree
    // that costs more than the pairs.
    constexpr size_t kFewSegments = 32;
    if (ns <= kFewSegments) {
        for (size_t k = 0; k < ns; ++k) {
            const Na2DPoint& a = P[in.starts[k]];
            const Na2DPoint& b = P[in.ends[k]];
            for (size_t j = k + 1; j < ns; ++j)
                if (segmentsCrossProperly(a, b, P[in.starts[j]], P[in.ends[j]])) return false;
        }
    } else if (!segmentsCrossNoneByTree(in, mnx, mny, mxx, mxy)) {
        return false;
    }
    auto box = [&](size_t k, float& ax, float& ay, float& ix, float& iy) {
        segmentBox(in, k, ax, ay, ix, iy);
    };
    // Each point against the segments whose box holds it, as the tree would find them (the
    // same single-precision boxes and test), through a grid of the boxes: every point asks
    // this, and the grid answers in a step or two. A box goes into every cell it meets after
    // widening it by far more than the rounding to single precision can move it.
    const double margin =
        NaEpsilon + 1e-6 * (std::fabs(mnx) + std::fabs(mxx) + std::fabs(mny) + std::fabs(mxy));
    const int g = std::clamp(2 * static_cast<int>(std::sqrt(static_cast<double>(ns))), 1, 1024);
    const double cw = (mxx - mnx) / g, ch = (mxy - mny) / g;
    // The cell of a position along one side, clamped before it becomes an integer: a widened
    // box of a far-flung graph can lie any number of cells outside the grid.
    auto cell = [g](double t) {
        if (!(t > 0)) return 0;
        return t < g ? std::min(static_cast<int>(t), g - 1) : g - 1;
    };
    auto column = [&](double x) { return cw > 0 ? cell((x - mnx) / cw) : 0; };
    auto row = [&](double y) { return ch > 0 ? cell((y - mny) / ch) : 0; };
    std::vector<int> cellStart(static_cast<size_t>(g) * g + 1, 0);
    std::vector<std::array<float, 4>> boxes(ns);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        std::vector<int> cellSegments;
        if (pass == 1) {
            for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
            fill.assign(cellStart.begin(), cellStart.end() - 1);
            cellSegments.resize(static_cast<size_t>(cellStart.back()));
        }
        for (size_t k = 0; k < ns; ++k) {
            float ax, ay, ix, iy;
            box(k, ax, ay, ix, iy);
            boxes[k] = {ax, ay, ix, iy};
            const int c0 = column(ix - margin), c1 = column(ax + margin);
            const int r0 = row(iy - margin), r1 = row(ay + margin);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const size_t cell = static_cast<size_t>(r) * g + c;
                    if (pass == 0)
                        ++cellStart[cell + 1];
                    else
                        cellSegments[static_cast<size_t>(fill[cell]++)] = static_cast<int>(k);
                }
        }
        if (pass == 0) continue;
        for (size_t p = 0; p < P.size(); ++p) {
            const Na2DPoint& q = P[p];
            const float qax = static_cast<float>(q.x + NaEpsilon);
            const float qay = static_cast<float>(q.y + NaEpsilon);
            const float qix = static_cast<float>(q.x - NaEpsilon);
            const float qiy = static_cast<float>(q.y - NaEpsilon);
            const size_t cell = static_cast<size_t>(row(q.y)) * g + column(q.x);
            for (int n = cellStart[cell]; n < cellStart[cell + 1]; ++n) {
                const int k = cellSegments[static_cast<size_t>(n)];
                const std::array<float, 4>& b = boxes[static_cast<size_t>(k)];
                // The box holds the point's box within NaEpsilon.
                if (!(b[0] > qax - NaEpsilon && b[2] < qix + NaEpsilon && b[1] > qay - NaEpsilon &&
                      b[3] < qiy + NaEpsilon))
                    continue;
                if (in.starts[k] == static_cast<int>(p) || in.ends[k] == static_cast<int>(p))
                    continue;
                const Na2DPoint& s = P[in.starts[k]];
                const Na2DPoint& e = P[in.ends[k]];
                double t;
                if (NaPlanar::getParameterOnLine2D(t, q.x, q.y, s.x, s.y, e.x, e.y, NaEpsilon) &&
                    t > NaEpsilon && t < 1 - NaEpsilon)
                    return false;
            }
        }
    }
    return true;
}

enum class InsertResult { Done, DoneWithSkips, Aborted };

// Lawson flips restricted to the given diagonals (both half-edges of each listed), which lie
// inside one re-triangulated polygon: the polygon becomes its constrained Delaunay
// triangulation while its outline, and so every segment, stays. Exact predicates make every
// flip raise the lifted surface, so the flips end; the step bound is only a guard.
void restoreDelaunay(const std::vector<HalfEdge*>& diagonals) {
    // Sorted for membership tests only.
    std::vector<HalfEdge*> flippable(diagonals.begin(), diagonals.end());
    std::sort(flippable.begin(), flippable.end());
    std::vector<HalfEdge*> stack(diagonals.begin(), diagonals.end());
    const size_t limit = 4 * (diagonals.size() + 1) * (diagonals.size() + 1);
    for (size_t steps = 0; !stack.empty() && steps < limit; ++steps) {
        HalfEdge* h = stack.back();
        stack.pop_back();
        HalfEdge* around[4];
        if (!flipIfNotDelaunay(h, around)) continue;
        for (HalfEdge* e : around)
            if (std::binary_search(flippable.begin(), flippable.end(), e)) stack.push_back(e);
    }
}

enum class EdgeResult { Inserted, Skipped, Aborted };

// Removes the edge of h (whose twin lies in another face) and gives the twin's face to poly,
// which must be h's face. Unlike a general edge removal it keeps every other edge, also one
// that now has the merged face on both sides: a point that the segment passes on the far side
// of all its neighbours then stays, on a slit of the polygon, instead of being deleted.
void mergeAcross(Na2DHalfEdgeStruct& s, HalfEdge* h, Face* poly) {
    HalfEdge* t = h->twin;
    Face* other = t->face;
    for (HalfEdge* e = t->nextInLoop; e != t; e = e->nextInLoop) e->face = poly;
    HalfEdge* keep = nullptr;
    for (HalfEdge* c : {h->prevInLoop, h->nextInLoop, t->prevInLoop, t->nextInLoop})
        if (c != h && c != t) {
            keep = c;
            break;
        }
    if (h->origin->halfEdge == h) h->origin->halfEdge = t->nextInLoop;
    if (t->origin->halfEdge == t) t->origin->halfEdge = h->nextInLoop;
    h->prevInLoop->nextInLoop = t->nextInLoop;
    t->nextInLoop->prevInLoop = h->prevInLoop;
    t->prevInLoop->nextInLoop = h->nextInLoop;
    h->nextInLoop->prevInLoop = t->prevInLoop;
    poly->halfEdge = keep;
    s.unlinkHalfEdge(h);
    s.unlinkHalfEdge(t);
    delete h;
    delete t;
    s.unlinkFace(other);
    delete other;
}

// Makes the segment from vertex A to vertex B an edge carrying value: walks across the
// triangles the segment crosses, merges them into one polygon, cuts it along the segment and
// ear-clips both sides (new diagonals carry freeValue), then restores the Delaunay property
// inside the two sides. No vertex is deleted. The half-edges in constrained (segments inserted
// before) are never crossed: such a segment is refused with Aborted, the structure kept whole.
// The new edge's half-edges join constrained. around is scratch the caller keeps for its calls.
EdgeResult insertEdge(Na2DHalfEdgeStruct& result, Vertex* A, Vertex* B, int value, int freeValue,
                      std::unordered_set<HalfEdge*>& constrained,
                      std::vector<HalfEdge*>& around) {
    if (A == B) return EdgeResult::Inserted;
    if (!A->halfEdge) return EdgeResult::Skipped;

    // Existing edge.
    around.clear();
    result.getHalfEdgesAroundVertex(around, A);
    for (HalfEdge* h : around) {
        Vertex* o = h->origin;
        Vertex* d = h->nextInLoop->origin;
        if ((o == A && d == B) || (o == B && d == A)) {
            S2::value(h) = value;
            constrained.insert(h);
            if (h->twin) {
                S2::value(h->twin) = value;
                constrained.insert(h->twin);
            }
            return EdgeResult::Inserted;
        }
    }

    // The triangle in which the segment leaves A: the one whose corner at A holds the direction
    // of B strictly inside. The tests are exact, so a vertex close to the segment's line does
    // not mislead the choice however long the edges are.
    const Na2DPoint& pa = S2::pos(A);
    const Na2DPoint& pb = S2::pos(B);
    HalfEdge* h = nullptr;
    for (HalfEdge* c : around) {
        if (c->origin != A) continue;
        if (orient2DSign(pa, S2::pos(c->nextInLoop->origin), pb) > 0 &&
            orient2DSign(pa, S2::pos(c->prevInLoop->origin), pb) < 0) {
            h = c;
            break;
        }
    }
    if (!h) return EdgeResult::Skipped;  // the segment leaves A along an edge or outside

    // Walk across the crossed edges, merging their triangles into one polygon.
    Face* poly = h->face;
    HalfEdge* cur = h->nextInLoop;
    HalfEdge* m = cur;
    for (;;) {
        const Na2DPoint& P = S2::pos(cur->origin);
        const Na2DPoint& Q = S2::pos(cur->nextInLoop->origin);
        const bool crosses = orient2DSign(pa, pb, P) * orient2DSign(pa, pb, Q) < 0 &&
                             orient2DSign(P, Q, pa) * orient2DSign(P, Q, pb) < 0;
        HalfEdge* nxt;
        bool aborted = false;
        if (crosses) {
            HalfEdge* tw = cur->twin;
            if (!tw || constrained.count(cur)) {
                aborted = true;  // the boundary, or a segment inserted before
            } else {
                m = tw->nextInLoop;
                while (m != tw && m->twin && m->twin->face == poly) m = m->nextInLoop;
                if (tw->face == poly || m == tw) {
                    aborted = true;  // removing it would cut the polygon in two
                } else {
                    mergeAcross(result, cur, poly);
                }
            }
            nxt = m;
        } else {
            nxt = cur->nextInLoop;
        }
        if (!aborted && nxt->origin == B) break;
        if (aborted || m == nxt->nextInLoop) {
            // Fill the merged polygon again so that no hole is left behind.
            if (!isTriangle(poly)) result.triangulateFace(poly, freeValue);
            return EdgeResult::Aborted;
        }
        cur = nxt;
    }

    // Edges left with the polygon on both sides (slits around a point the segment passes) are
    // free inside it: they may flip in the Delaunay repair below.
    std::vector<HalfEdge*> diagonals;
    {
        HalfEdge* e = poly->halfEdge;
        do {
            if (e->twin && e->twin->face == poly) diagonals.push_back(e);
            e = e->nextInLoop;
        } while (e != poly->halfEdge);
    }

    // Cut the polygon along the segment and ear-clip both sides.
    HalfEdge* a = result.newHalfEdge();
    HalfEdge* b = result.newHalfEdge();
    Face* g = result.newFace();
    S2::value(a) = value;
    S2::value(b) = value;
    result.splitFace(a, b, poly, g, A, B, poly);
    result.appendHalfEdge(a);
    result.appendHalfEdge(b);
    result.appendFace(g);
    constrained.insert(a);
    constrained.insert(b);
    HalfEdge* lastBefore = result.lastHalfEdge();
    bool complete = true;
    for (HalfEdge* side : {a, b})
        if (!isTriangle(side->face))
            if (!result.triangulateFace(side->face, freeValue)) complete = false;
    // The ear-clipping diagonals are the half-edges appended after lastBefore.
    for (HalfEdge* e = lastBefore->next; e; e = e->next) diagonals.push_back(e);
    restoreDelaunay(diagonals);
    return complete ? EdgeResult::Inserted : EdgeResult::Skipped;
}

// Inserts every input segment in order. A segment whose end has no vertex or whose walk fails
// is left out and the others still go in (the structure stays whole); the result says so.
InsertResult insertSegments(Na2DHalfEdgeStruct& result, const SegmentInput& in,
                            const std::vector<Vertex*>& byIndex) {
    // A point's own vertex carries its index (byIndex); a point merged into another one's
    // vertex is found by position through the point index, built only when first needed.
    std::unique_ptr<Na2DPQuadtree<Vertex*>> index;
    bool skipped = false;
    auto lookup = [&](int i) -> Vertex* {
        if (byIndex[i]) return byIndex[i];
        if (!index) {
            index = std::make_unique<Na2DPQuadtree<Vertex*>>();
            for (Vertex* v = result.firstVertex(); v; v = v->next)
                index->insert(S2::pos(v).x, S2::pos(v).y, v);
        }
        const Na2DPoint& p = in.points[i];
        Vertex* v = nullptr;
        index->findFirstInBox(v, p.x + NaEpsilon, p.y + NaEpsilon, p.x - NaEpsilon,
                              p.y - NaEpsilon);
        return v;
    };
    bool aborted = false;
    std::unordered_set<HalfEdge*> constrained;
    std::vector<HalfEdge*> around;
    for (size_t K = 0; K < in.starts.size(); ++K) {
        Vertex* A = lookup(in.starts[K]);
        Vertex* B = lookup(in.ends[K]);
        if (!A || !B) {
            aborted = true;
            continue;
        }
        const EdgeResult r =
            insertEdge(result, A, B, in.values[K], in.freeValue, constrained, around);
        if (r == EdgeResult::Aborted) aborted = true;
        if (r == EdgeResult::Skipped) skipped = true;
    }
    if (aborted) return InsertResult::Aborted;
    return skipped ? InsertResult::DoneWithSkips : InsertResult::Done;
}

struct Placed {
    double x, y;
    Vertex* v;
};

// The input vertices (byNumber: the vertex of each point, null for a point without one) that
// may lie on their hull, appended to placed; false, with nothing appended, for fewer than three.
bool hullCandidatesByOctagon(const std::vector<Na2DPoint>& points,
                             const std::vector<Vertex*>& byNumber, std::vector<Placed>& placed) {
    // Only points outside or on the octagon of the extreme points in eight directions can lie
    // on the hull; those strictly inside it (decided exactly) are left out of the sort. No two
    // vertices share a position, so the order of the rest is total and the hull comes out as
    // from all of them.
    const size_t np = byNumber.size();
    // Extremes of x, x + y, y, y - x, -x, -x - y, -y, x - y (ties: the larger next one), in
    // counter-clockwise order round the hull.
    const Na2DPoint* ext[8] = {};
    auto score = [](const Na2DPoint& p, int d) {
        switch (d) {
            case 0: return p.x;
            case 1: return p.x + p.y;
            case 2: return p.y;
            case 3: return p.y - p.x;
            case 4: return -p.x;
            case 5: return -p.x - p.y;
            case 6: return -p.y;
            default: return p.x - p.y;
        }
    };
    // The scores of each point are worked out once, and those of the extremes kept.
    double extScore[8][8];
    size_t used = 0;
    for (size_t i = 0; i < np; ++i) {
        if (!byNumber[i]) continue;
        ++used;
        const Na2DPoint& p = points[i];
        double sp[8];
        for (int d = 0; d < 8; ++d) sp[d] = score(p, d);
        for (int d = 0; d < 8; ++d) {
            const double* se = extScore[d];
            if (!ext[d] || sp[d] > se[d] || (sp[d] == se[d] && sp[(d + 2) % 8] > se[(d + 2) % 8])) {
                ext[d] = &p;
                std::copy(sp, sp + 8, extScore[d]);
            }
        }
    }
    if (used < 3) return false;
    // Counter-clockwise from the extreme in x: the order of the directions. A corner that is not
    // convex (ties or rounding in the scores) leaves every point in.
    Na2DPoint q[8];
    for (int d = 0; d < 8; ++d) q[d] = *ext[d];
    bool filter = true;
    for (int d = 0; d < 8 && filter; ++d)
        filter = orient2DSign(q[d], q[(d + 1) % 8], q[(d + 2) % 8]) >= 0;
    auto strictlyInside = [&q](const Na2DPoint& c) {
        for (int d = 0; d < 8; ++d)
            if (orient2DSign(q[d], q[(d + 1) % 8], c) <= 0) return false;
        return true;
    };
    // A rectangle whose corners lie strictly inside the octagon lies inside it (the strict
    // inside is convex), so the points in it need no test: from the box of the diagonal
    // extremes, shrunk towards its centre until its corners pass.
    bool inner = false;
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    if (filter) {
        const double x0 = std::max(q[3].x, q[5].x), x1 = std::min(q[1].x, q[7].x);
        const double y0 = std::max(q[5].y, q[7].y), y1 = std::min(q[1].y, q[3].y);
        const double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1);
        for (double f : {1.0, 0.9, 0.7, 0.5}) {
            xlo = cx - f * (cx - x0);
            xhi = cx + f * (x1 - cx);
            ylo = cy - f * (cy - y0);
            yhi = cy + f * (y1 - cy);
            if (!(xlo < xhi && ylo < yhi)) break;
            if (strictlyInside(Na2DPoint(xlo, ylo)) && strictlyInside(Na2DPoint(xhi, ylo)) &&
                strictlyInside(Na2DPoint(xlo, yhi)) && strictlyInside(Na2DPoint(xhi, yhi))) {
                inner = true;
                break;
            }
        }
    }
    auto inRectangle = [&](const Na2DPoint& c) {
        return inner && c.x >= xlo && c.x <= xhi && c.y >= ylo && c.y <= yhi;
    };
    for (size_t i = 0; i < np; ++i)
        if (byNumber[i] && !(filter && (inRectangle(points[i]) || strictlyInside(points[i]))))
            placed.push_back({points[i].x, points[i].y, byNumber[i]});
    return true;
}

// Makes the edges of the convex hull of the input vertices (byNumber: the vertex of each point,
// null for a point without one; collinear boundary points kept) edges of the triangulation, so
// that the triangles of the enclosing corners lie outside the hull and their removal leaves
// exactly the hull. Without this, a hull edge whose every empty circle reaches a far corner
// would be missing and its boundary points would lose their triangles. The vertices lie at
// their points exactly. False when an edge could not be inserted.
//
// corners, when given, are the corners of an enclosing square of which the structure is a whole
// triangulation (every input vertex inside the square). A triangle of three input points lies
// inside their hull, so the region just outside a point on the hull's boundary is covered by a
// triangle at a corner: the corners' neighbours hold every boundary point, and only they are
// sorted, without a look at the other points.
bool insertHullEdges(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                     const std::vector<Vertex*>& byNumber, int freeValue,
                     const std::vector<Vertex*>& corners) {
    std::vector<Placed> placed;
    std::vector<HalfEdge*> around;
    const size_t inputVertices = static_cast<size_t>(result.vertexCount()) - corners.size();
    if (!corners.empty() && inputVertices >= 3) {
        for (Vertex* c : corners) {
            around.clear();
            result.getHalfEdgesAroundVertex(around, c);
            for (HalfEdge* h : around) {
                Vertex* o = h->origin == c ? h->nextInLoop->origin : h->origin;
                const int i = S2::V(o)->number;
                if (i >= 0 && static_cast<size_t>(i) < byNumber.size() && byNumber[i] == o)
                    placed.push_back({S2::pos(o).x, S2::pos(o).y, o});
            }
        }
    } else if (!hullCandidatesByOctagon(points, byNumber, placed)) {
        return true;  // fewer than three points: there is no hull to keep
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // (A neighbour of two corners came twice; no two vertices share a position.)
    placed.erase(std::unique(placed.begin(), placed.end(),
                             [](const Placed& a, const Placed& b) { return a.v == b.v; }),
                 placed.end());
    std::vector<Vertex*> vs(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) vs[i] = placed[i].v;
    std::vector<Vertex*> hull(2 * vs.size());
    size_t k = 0;
    auto turnsRight = [](Vertex* a, Vertex* b, Vertex* c) {
        return orient2DSign(S2::pos(a), S2::pos(b), S2::pos(c)) < 0;
    };
    for (size_t i = 0; i < vs.size(); ++i) {
        while (k >= 2 && turnsRight(hull[k - 2], hull[k - 1], vs[i])) --k;
        hull[k++] = vs[i];
    }
    for (size_t i = vs.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && turnsRight(hull[k - 2], hull[k - 1], vs[i])) --k;
        hull[k++] = vs[i];
    }
    hull.resize(k - 1);
    bool anyTurn = false;
    for (size_t i = 0; i < hull.size() && !anyTurn; ++i)
        anyTurn = orient2DSign(S2::pos(hull[i]), S2::pos(hull[(i + 1) % hull.size()]),
                               S2::pos(hull[(i + 2) % hull.size()])) != 0;
    if (!anyTurn) return true;  // all on one line: there is no hull to keep
    bool ok = true;
    std::unordered_set<HalfEdge*> constrained;
    for (size_t i = 0; i < hull.size(); ++i)
        if (insertEdge(result, hull[i], hull[(i + 1) % hull.size()], freeValue, freeValue,
                       constrained, around) != EdgeResult::Inserted)
            ok = false;
    return ok;
}

// Deletes the triangles outside the segment loops: the parity of ray crossings decides one
// triangle, and a flood across free edges carries the decision to its neighbours.
void removeOutside(Na2DHalfEdgeStruct& result, const SegmentInput& in) {
    for (Face* f = result.firstFace(); f; f = f->next) S2::F(f)->mark = 0;
    struct EndHit {
        double x;
        bool above;
    };
    std::vector<EndHit> hits;
    std::vector<HalfEdge*> stack;
    for (Face* f = result.firstFace(); f; f = f->next) {
        if (S2::F(f)->mark != 0) continue;
        HalfEdge* h0 = f->halfEdge;
        const Na2DPoint& a = S2::pos(h0->origin);
        const Na2DPoint& b = S2::pos(h0->nextInLoop->origin);
        const Na2DPoint& c = S2::pos(h0->nextInLoop->nextInLoop->origin);
        if (std::fabs(cross(b - a, c - a)) / 2 < NaEpsilon) continue;
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        int count = 0;
        hits.clear();
        for (size_t k = 0; k < in.starts.size(); ++k) {
            const Na2DPoint& S = in.points[in.starts[k]];
            const Na2DPoint& E = in.points[in.ends[k]];
            const double dy = E.y - S.y;
            if (std::fabs(dy) < NaEpsilon) continue;
            const double t = (cy - S.y) / dy;
            if (t < -NaEpsilon || t > 1 + NaEpsilon) continue;
            const double x = S.x + (E.x - S.x) * t;
            if (!(x > cx)) continue;
            if (t < NaEpsilon)
                hits.push_back({x, dy > 0});
            else if (t > 1 - NaEpsilon)
                hits.push_back({x, dy < 0});
            else
                ++count;
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const EndHit& p, const EndHit& q) { return p.x < q.x; });
        for (size_t i = 0; i < hits.size();) {
            const double x0 = hits[i].x;
            bool up = false, down = false;
            size_t j = i;
            for (; j < hits.size() && hits[j].x - x0 <= NaEpsilon; ++j)
                (hits[j].above ? up : down) = true;
            if (up && down) ++count;
            i = j;
        }
        if (count == 0 && !hits.empty()) continue;
        const int cls = (count % 2 == 1) ? 1 : -1;
        S2::F(f)->mark = cls;
        stack.clear();
        for (HalfEdge* e : {h0, h0->nextInLoop, h0->nextInLoop->nextInLoop})
            if (S2::value(e) == in.freeValue && e->twin) stack.push_back(e->twin);
        while (!stack.empty()) {
            HalfEdge* u = stack.back();
            stack.pop_back();
            if (S2::F(u->face)->mark != 0) continue;
            S2::F(u->face)->mark = cls;
            for (HalfEdge* e : {u->nextInLoop, u->nextInLoop->nextInLoop})
                if (S2::value(e) == in.freeValue && e->twin) stack.push_back(e->twin);
        }
    }
    std::vector<Face*> outside;
    for (Face* f = result.firstFace(); f; f = f->next)
        if (S2::F(f)->mark == -1) outside.push_back(f);
    result.deleteFaces(outside);
}

// Deletes the enclosing corners (the last `corners` vertex numbers from np on) with every face
// at them, in one pass over those faces. The corners are found near the end of the vertex list
// (the kernel appends its vertices in index order) and their faces through their fans. That
// needs every corner's fan whole and the rest a disc: a triangulation of the enclosing square
// whose border is the square's four sides, which Euler's formula confirms (faces = 2 vertices
// - 6). A face the kernel's repair dropped breaks it; false then, with nothing changed, and the
// caller removes the corners by a scan of every face.
bool removeCorners(Na2DHalfEdgeStruct& s, int np, int corners) {
    if (s.faceCount() != 2 * s.vertexCount() - 6) return false;
    std::vector<Vertex*> found;
    for (Vertex* v = s.lastVertex(); v && static_cast<int>(found.size()) < corners; v = v->prev)
        if (S2::V(v)->number >= np) found.push_back(v);
    if (static_cast<int>(found.size()) < corners) return false;
    auto atCorner = [np](const Face* f) {
        const HalfEdge* h = f->halfEdge;
        return S2::V(h->origin)->number >= np || S2::V(h->nextInLoop->origin)->number >= np ||
               S2::V(h->prevInLoop->origin)->number >= np;
    };
    std::vector<Face*> faces;
    for (size_t k = 0; k < found.size(); ++k) {
        if (!found[k]->halfEdge) return false;
        const size_t before = faces.size();
        s.getFacesAroundVertex(faces, found[k]);
        // A face at two corners is kept in the fan of the first.
        faces.erase(std::remove_if(faces.begin() + static_cast<std::ptrdiff_t>(before), faces.end(),
                                   [&](Face* f) {
                                       HalfEdge* h = f->halfEdge;
                                       for (int j = 0; j < 3; ++j, h = h->nextInLoop)
                                           for (size_t e = 0; e < k; ++e)
                                               if (h->origin == found[e]) return true;
                                       return false;
                                   }),
                    faces.end());
    }
    // The edges between a deleted face and a kept one become the border; each of their ends
    // whose stored half-edge goes keeps one of the border's kept half-edges. A vertex that gets
    // none has no face left and goes too (the corners, and every vertex when the points lie on
    // one line and no hull was made).
    std::vector<Vertex*> gone;
    for (Face* f : faces) {
        HalfEdge* h = f->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
            HalfEdge* t = h->twin;
            if (!t || atCorner(t->face)) continue;
            t->twin = nullptr;
            Vertex* from = h->origin;  // t's end
            Vertex* to = t->origin;
            if (atCorner(to->halfEdge->face)) to->halfEdge = t;
            if (atCorner(from->halfEdge->face)) from->halfEdge = t->nextInLoop;
        }
    }
    for (Face* f : faces) {
        HalfEdge* h = f->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
            Vertex* v = h->origin;
            if (v->halfEdge && atCorner(v->halfEdge->face)) {
                v->halfEdge = nullptr;
                gone.push_back(v);
            }
        }
    }
    for (Face* f : faces) {
        HalfEdge* loop[3] = {f->halfEdge, f->halfEdge->nextInLoop, f->halfEdge->prevInLoop};
        for (HalfEdge* h : loop) {
            s.unlinkHalfEdge(h);
            delete h;
        }
        s.unlinkFace(f);
        delete f;
    }
    for (Vertex* v : gone) {
        s.unlinkVertex(v);
        delete v;
    }
    return true;
}

}  // namespace

bool triangulatePlanarGraph(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                            const std::vector<int>& starts, const std::vector<int>& ends,
                            const std::vector<int>& values, int freeValue, bool removeOutside,
                            bool enclose, NaPlanarGraphStatus* status) {
    if (starts.size() != ends.size() || starts.size() != values.size()) return false;
    const size_t np = points.size();
    for (size_t k = 0; k < starts.size(); ++k)
        if (static_cast<unsigned>(starts[k]) >= np || static_cast<unsigned>(ends[k]) >= np)
            return false;
    double mxx = -NaHugeValue, mxy = -NaHugeValue, mnx = NaHugeValue, mny = NaHugeValue;
    for (const Na2DPoint& p : points) {
        if (!naIsFinite(p)) return false;
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
    }
    if (points.empty()) return false;

    const SegmentInput in{points, starts, ends, values, freeValue};
    const bool clean = segmentsAreClean(in, mnx, mny, mxx, mxy);

    std::vector<Na2DPoint> copy;
    copy.reserve(np + 4);
    copy.assign(points.begin(), points.end());
    if (enclose) {
        // The corners only need to lie outside the hull: the hull edges are made edges before
        // the corners go. Closer corners keep the kernel's quantisation fine for the points.
        const double e = std::max(mxx - mnx, mxy - mny);
        copy.emplace_back(mnx - e, mny - e);
        copy.emplace_back(mxx + e, mny - e);
        copy.emplace_back(mnx - e, mxy + e);
        copy.emplace_back(mxx + e, mxy + e);
    }
    // Work in the caller's structure when it is empty, as it should be; otherwise in a local
    // one, in the caller's memory, whose elements are appended at the end.
    Na2DHalfEdgeStruct local(result);
    const bool inPlace =
        result.vertexCount() == 0 && result.halfEdgeCount() == 0 && result.faceCount() == 0;
    Na2DHalfEdgeStruct& work = inPlace ? result : local;
    // Every edge starts free; the hull edges and the diagonals made below are free as well.
    std::vector<Vertex*> byIndex;
    if (!triangulatePointsWithValue(work, copy, 1, freeValue, &byIndex)) return false;
    if (byIndex.empty())
        byIndex = verticesByNumber(work, np);
    else
        byIndex.resize(np);

    bool hullOk = true;
    if (enclose) {
        const int vertices = work.vertexCount();
        // The corners carry the numbers after the input points' and lie near the end of the
        // vertex list. Euler's formula (faces = 2 vertices - 6) confirms a whole triangulation
        // of the square they span, whose hull is theirs alone.
        std::vector<Vertex*> corners;
        const size_t cornerCount = copy.size() - np;
        if (work.faceCount() == 2 * vertices - 6)
            for (Vertex* v = work.lastVertex(); v && corners.size() < cornerCount; v = v->prev)
                if (S2::V(v)->number >= static_cast<int>(np)) corners.push_back(v);
        if (corners.size() != cornerCount ||
            std::any_of(corners.begin(), corners.end(), [](Vertex* c) { return !c->halfEdge; }))
            corners.clear();
        hullOk = insertHullEdges(work, points, byIndex, freeValue, corners);
        // The corners carry the indices after the input points.
        auto scanFaces = [&](std::vector<Face*>& touching) {
            for (Face* f = work.firstFace(); f; f = f->next) {
                HalfEdge* h = f->halfEdge;
                for (int j = 0; j < 3; ++j, h = h->nextInLoop)
                    if (S2::V(h->origin)->number >= static_cast<int>(np)) {
                        touching.push_back(f);
                        break;
                    }
            }
        };
        if (!removeCorners(work, static_cast<int>(np), static_cast<int>(copy.size() - np))) {
            std::vector<Face*> touching;
            scanFaces(touching);
            work.deleteFaces(touching);
        }
        // Points on one line have no hull: every vertex went with the corners' faces.
        if (work.vertexCount() != vertices - static_cast<int>(copy.size() - np))
            byIndex = verticesByNumber(work, np);
    }

    NaPlanarGraphStatus st = NaPlanarGraphStatus::Clean;
    if (!clean) {
        st = NaPlanarGraphStatus::Unconstrained;
    } else if (!starts.empty() && work.faceCount() > 0) {
        const InsertResult r = insertSegments(work, in, byIndex);
        if (r == InsertResult::Aborted) {
            st = NaPlanarGraphStatus::Partial;
        } else {
            if (r == InsertResult::DoneWithSkips) st = NaPlanarGraphStatus::Partial;
            if (removeOutside) ::removeOutside(work, in);
        }
    }

    if (!hullOk) st = NaPlanarGraphStatus::Partial;

    // Hand the elements over to the caller's structure.
    while (!inPlace && work.firstVertex()) {
        Vertex* v = work.firstVertex();
        work.unlinkVertex(v);
        result.appendVertex(v);
    }
    while (!inPlace && work.firstHalfEdge()) {
        HalfEdge* h = work.firstHalfEdge();
        work.unlinkHalfEdge(h);
        result.appendHalfEdge(h);
    }
    while (!inPlace && work.firstFace()) {
        Face* f = work.firstFace();
        work.unlinkFace(f);
        result.appendFace(f);
    }
    if (status) *status = st;
    return true;
}
