// Building the collapse sequence of the triangle-count reduction. The greedy loop runs on flat
// index arrays copied from the solid (positions, side ends and triangles, corner and side
// indices, fan lists): a million-triangle mesh takes hundreds of thousands of collapses, each of
// which re-evaluates the candidates around it, and tag pointers scattered over the heap would
// make every one of those a cache miss. The live mesh is never moved: the steps are recorded
// with the positions the collapses give, and the vertex records that the stepping needs are
// attached at the end.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>


#include "foundation/NaParallel.h"
#include "mesh/NaReductionSideEnds.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "platform/NaLargePageAllocator.h"
#include "platform/NaLargePages.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// The unit normal of a triangle's plane, zero for a triangle without one: one whose cross
// product of two sides lies within 1e-7 of the zero vector in every coordinate, measured in the
// units of the triangle's own longest side (a cross product scales with the square of the
// lengths), so that a model drawn small keeps its planes.
void planeNormal(double n[3], const Na3DPoint& c0, const Na3DPoint& c1, const Na3DPoint& c2) {
    const Na3DPoint u = c1 - c0, v = c2 - c0, w = c2 - c1;
    Na3DPoint c = crossProduct(u, v);
    const double limit =
        1e-7 * std::max({u.squaredLength(), v.squaredLength(), w.squaredLength()});
    if (std::fabs(c.x) < limit && std::fabs(c.y) < limit && std::fabs(c.z) < limit) {
        n[0] = n[1] = n[2] = 0.0;
        return;
    }
    c.normalize();
    n[0] = c.x;
    n[1] = c.y;
    n[2] = c.z;
}

// The allocator of the build's large arrays: hundreds of megabytes read at random, where
// 4 KiB pages would cost a page-table walk for most reads. Blocks of 2 MiB and more come in
// 2 MiB pages from the process's cache of them: a reduction built again (another selection,
// another try) finds its arrays already in memory, instead of waiting for the system to clear
// some four hundred megabytes of fresh pages each time.
template <class T>
struct LargePageAllocator : NaLargePageAllocator<T> {
    template <class U>
    struct rebind {
        using other = LargePageAllocator<U>;
    };
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) {}
    // Elements made without a value are default-initialised, which leaves the records of plain
    // data as they are: the set-up writes every record itself, on all threads, so the pages are
    // first touched (and cleared by the system) there instead of by one thread zeroing hundreds
    // of megabytes before.
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }
};
template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

// Runs body(begin, end) over [0, n) in blocks on the processor's threads. The set-up's work per
// point, side and triangle reads shared arrays and writes only the item's own records. A block
// is large enough that a mesh of some ten thousand triangles stays on the calling thread, where
// starting threads would cost more than the work.
constexpr size_t kBlock = size_t(1) << 16;
template <class Body>
void forBlocks(size_t n, Body&& body) {
    NaParallelForBlocks(0, n, kBlock, std::forward<Body>(body));
}

// A point's list of sides or triangles, its first dozen entries in the record itself: a
// point has six or so of each, and the loop reads the lists of a dozen points around every
// collapse, where a list on the heap would be one more cache miss each after its record's. A
// longer list moves to a block of its own. Plain data without initialisers, so that the arrays
// of them are allocated without a constructor per record and cleared (SmallList{}) on all
// threads; ReductionBuild frees the blocks.
struct alignas(64) SmallList {
    static constexpr uint32_t kInline = 12;
    uint32_t n;
    uint32_t cap;  // 0 while the entries are inline
    int* block;
    int inl[kInline];

    int* data() { return cap ? block : inl; }
    const int* data() const { return cap ? block : inl; }
    const int* begin() const { return data(); }
    const int* end() const { return data() + n; }
    int* begin() { return data(); }
    int* end() { return data() + n; }
    size_t size() const { return n; }
    int& operator[](size_t i) { return data()[i]; }
    void reserve(size_t m) {
        if (m <= (cap ? cap : kInline)) return;
        const uint32_t c =
            static_cast<uint32_t>(std::max<size_t>(m, 2 * size_t(cap ? cap : kInline)));
        int* b = static_cast<int*>(std::malloc(c * sizeof(int)));
        if (!b) throw std::bad_alloc();
        std::memcpy(b, data(), n * sizeof(int));
        if (cap) std::free(block);
        block = b;
        cap = c;
    }
    void push_back(int v) {
        if (n == (cap ? cap : kInline)) reserve(size_t(n) + 1);
        data()[n++] = v;
    }
    void resize(size_t m) { n = static_cast<uint32_t>(m); }  // shrinks only
    template <class It>
    void assign(It first, It last) {
        n = 0;
        reserve(static_cast<size_t>(last - first));
        for (int* d = data(); first != last; ++first) d[n++] = *first;
    }
    void release() {
        if (cap) std::free(block);
        n = cap = 0;
        block = nullptr;
    }
};
static_assert(sizeof(SmallList) == 64);

// Up to this many kept sides, a thin triangle's side is compared with each of them.
constexpr size_t kScanKeptSides = 32;

class ReductionBuild {
public:
    // The lists are some hundred megabytes read only for the few blocks they own: all threads
    // read them, and should the threads not start, this one does.
    ~ReductionBuild() {
        auto release = [this](size_t a, size_t e) {
            for (size_t i = a; i < std::min(e, fans.size()); ++i) {
                fans[i].sides.release();
                fans[i].triangles.release();
            }
            for (size_t i = a; i < std::min(e, members.size()); ++i) members[i].release();
        };
        try {
            forBlocks(std::max(fans.size(), members.size()), release);
        } catch (...) {
            release(0, std::max(fans.size(), members.size()));
        }
    }
    // ---- The solid as arrays of records, each record what one step of the loop reads
    // together: a collapse touches a few dozen sides, points and triangles scattered over
    // arrays of millions, and one cache line each instead of one per field is what makes the
    // loop fast.
    // A point: position, representative (itself while standing for itself) and the order
    // number current when it last moved, in half a cache line; the rest of it, read only when
    // it collapses, apart: the other members of its cluster as a list (a linked list would make
    // moving a cluster a chain of cache misses, one member after the other; late in the
    // reduction clusters have dozens of members).
    struct alignas(32) PointRec {
        double x, y, z;
        int rep;
        uint32_t movedAt;
    };
    static_assert(offsetof(PointRec, y) == offsetof(PointRec, x) + sizeof(double),
                  "cost() loads x and y as one pair");
    struct Cluster {
        bool collapsible;
    };
    // Whether the summed planes of a representative's triangle list are current, and the
    // order number current when they last changed: apart from the sums, in an array small
    // enough to stay mostly in the cache. The re-evaluations around a collapse read the marks
    // of some twenty representatives, and most find their candidates unchanged without reading
    // the sums at all.
    struct SumMark {
        uint32_t at;
        uint32_t valid;  // kSumMade, kBusy
    };
    static constexpr uint32_t kSumMade = 1;  // the sum is made (and current unless kBusy)
    static constexpr uint32_t kBusy = 2;     // a point of many sides: see Busy
    // The summed plane matrices themselves: the sums of n n^T over the unit normals n of the
    // triangles, as xx, xy, xz, yy, yz, zz. One cache line.
    struct alignas(64) Sum {
        double w[8];
    };
    // A side: ends and its two candidates ([1] keeps the end), each with its cost when it was
    // made and its order number (0 once absent), in half a cache line: some fifty sides are read
    // after every collapse, from all over the array, and the queue's refills read them all. The
    // triangles on either side, read only around the collapse itself, lie apart. The two
    // candidates of a side are made with one length and removed together (a side has both or
    // none; one between points that are not both collapsible never has any), and once an end
    // has moved, both are re-evaluated at the next look at the side: one squared length serves
    // both.
    struct alignas(32) SideRec {
        int start, end;
        uint32_t order[2];
        float cost[2];
        double squaredLength;
    };
    static_assert(sizeof(SideRec) == 32);
    struct SideTriangles {
        int first, second;
    };
    // A triangle: corner points, sides, the unit normal of its plane.
    struct alignas(64) TriRec {
        int corner[3], side[3];
        double n[3];
    };
    LargeVector<PointRec> pts;
    LargeVector<Cluster> clusters;
    LargeVector<SmallList> members;
    LargeVector<SideRec> sides;
    LargeVector<SideTriangles> sideTris;
    LargeVector<uint8_t> visited;  // per side: listed already in the current re-evaluation
    LargeVector<TriRec> tris;
    // A point's lists of the sides and the triangles around it, in neighbouring cache lines: the
    // loop reads both lists of the points at either end of a collapse and of most of the
    // points around it, and the processor fetches the other line of an aligned pair with the
    // one it misses.
    struct alignas(128) Fan {
        SmallList sides, triangles;
    };
    LargeVector<Fan> fans;
    LargeVector<SumMark> sumMarks;
    LargeVector<Sum> sums;
    // Per triangle, the order number taken when its plane record was last made from its
    // corners: while no corner has moved since, the plane is the same and is not made again.
    // Half of the triangles around a kept point are its own, whose corners did not move.
    LargeVector<uint32_t> planeAt;
    // The sides kept in the cleaning of the kept point's list, by their ends.
    NaReductionSideEnds keptEnds;

    Na3DPoint pos(int i) const {
        const PointRec& p = pts[static_cast<size_t>(i)];
        return Na3DPoint(p.x, p.y, p.z);
    }

    // Whether side s is shorter than a length, given as its squaredLimit: the same answer as
    // comparing the side's length, without the square root. A collapse tests some eighty sides.
    bool shorterThan(int s, double limit) const {
        return (pos(sides[s].end) - pos(sides[s].start)).squaredLength() < limit;
    }
    // The least q from which on value(q) is not below `limit`, for a value that never decreases
    // as q grows: value(q) < limit exactly when q is below it. Starts from a q near the answer.
    template <class Value>
    static double leastReaching(Value value, double limit, double q) {
        while (value(q) >= limit) q = std::nextafter(q, 0.0);
        while (value(q) < limit) q = std::nextafter(q, HUGE_VAL);
        return q;
    }
    // The least squared length whose square root is not below `length`. The square root is
    // correctly rounded and never decreases, so sqrt(q) < length exactly when q is below it.
    static double squaredLimit(double length) {
        return leastReaching([](double q) { return std::sqrt(q); }, length, length * length);
    }
    // The same for an area, of the squared cross product of two sides (area is half its root).
    static double squaredCrossLimit(double area) {
        return leastReaching([](double q) { return 0.5 * std::sqrt(q); }, area, 4 * area * area);
    }
    const double shortSide = squaredLimit(NaEpsilon);
    const double vanishingSide = squaredLimit(1e-6);
    // Triangles of an area from NaEpsilon on stay in a point's list; a side between triangles
    // below 1e-9 may double another.
    const double keptTriangle = squaredCrossLimit(NaEpsilon);
    const double thinTriangle = squaredCrossLimit(1e-9);
    Na3DPoint corner(int t, int k) const { return pos(tris[t].corner[k]); }
    // The squared length of the cross product whose half root is Na3DTriangle::getArea's value:
    // some thirty triangles are measured around every collapse, only ever against a limit, which
    // squaredCrossLimit turns into one for this value without a square root.
    double squaredCross(int t) const {
        const PointRec& p0 = pts[static_cast<size_t>(tris[t].corner[0])];
        const PointRec& p1 = pts[static_cast<size_t>(tris[t].corner[1])];
        const PointRec& p2 = pts[static_cast<size_t>(tris[t].corner[2])];
        const Na3DPoint n = crossProduct(Na3DPoint(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z),
                                         Na3DPoint(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z));
        return n.squaredLength();
    }
    // Whether a plane made anew adds what the old one added to every sum it is in. Normals that
    // differ only in the sign of a zero do: their products differ only in the sign of a zero,
    // and a zero added to a sum leaves it as it was unless the sum is itself zero, when only its
    // sign can come out otherwise; the sign of a zero cost decides nothing (costs compare as
    // numbers). The cap of a cone lies in a plane whose normal comes out as (0, 0, -1) with zeros
    // of either sign, depending on which corner moved; counted as a change, that made a point of
    // many cap triangles count its every neighbour's collapse as a changed plane and make all of
    // its candidates anew. A NaN compares equal to nothing, so a normal holding one is made anew
    // whenever its bits change.
    static bool samePlane(const double* a, const double* b) {
        for (int i = 0; i < 3; ++i)
            if (!(a[i] == b[i]) && std::memcmp(a + i, b + i, sizeof(double)) != 0) return false;
        return true;
    }
    bool pairwiseDifferent(int t) const {
        const Na3DPoint a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
        return !(a == b) && !(b == c) && !(a == c);
    }

    // The summed plane matrices of a representative's triangles, made when they are not current:
    // anew after nearly every collapse for the points around it, over lists that grow as points
    // merge, always in the list's order, so that a point's sum does not depend on when it is made.
    const Sum& sum(int r) {
        SumMark& mark = sumMarks[static_cast<size_t>(r)];
        Sum& out = sums[static_cast<size_t>(r)];
        if (!(mark.valid & kSumMade)) {
            double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
            for (int t : fans[static_cast<size_t>(r)].triangles) {
                const double* n = tris[t].n;
                xx += n[0] * n[0];
                xy += n[0] * n[1];
                xz += n[0] * n[2];
                yy += n[1] * n[1];
                yz += n[1] * n[2];
                zz += n[2] * n[2];
            }
            out.w[0] = xx;
            out.w[1] = xy;
            out.w[2] = xz;
            out.w[3] = yy;
            out.w[4] = yz;
            out.w[5] = zz;
            out.w[6] = out.w[7] = 0;
            mark.valid |= kSumMade;
        }
        return out;
    }

    // The cost of a candidate: the sum of the squared distances of the kept end from the planes
    // of the triangles around the removed end's cluster. Every one of those planes passes through
    // the removed end (each triangle has a corner in the cluster, and the cluster's points share
    // one position), so the distance is n . d for the side's vector d from the removed end to the
    // kept one, and the sum is d^T (sum of n n^T) d. Measured from the removed end, the cost
    // comes out to the precision of the side's own length wherever the model lies: from the
    // origin, the plane equations' offsets grow with the coordinates, and their squares, summed
    // over a point of many triangles, made rounding errors larger than the costs themselves.
    double cost(int s, bool keepEnd) {
        const PointRec& kept = pts[keepEnd ? sides[s].end : sides[s].start];
        const PointRec& removed = pts[keepEnd ? sides[s].start : sides[s].end];
        const double* w = sum(removed.rep).w;
        const double dx = kept.x - removed.x, dy = kept.y - removed.y, dz = kept.z - removed.z;
        return dx * (dx * w[0] + dy * w[1] + dz * w[2]) + dy * (dx * w[1] + dy * w[3] + dz * w[4]) +
               dz * (dx * w[2] + dy * w[4] + dz * w[5]);
    }

    // ---- The collapse queue. Candidates go by cost, then by the shorter side, then by side
    // (keep end first): a strict total order, so the cheapest candidate is the same whatever the
    // shape of the heap, and the heap can delete lazily. Each side direction
    // (2 * side + 1 keeps the end) holds the order number of its live candidate (0 once
    // absent); a heap entry whose number is no longer its side direction's is stale and is
    // dropped when it comes to the top. Removing a candidate costs nothing, and a re-evaluation
    // pushes one new entry instead of moving the old one up or down a heap of millions.
    // Only the entries up to a bound are kept in the heap, which then stays small enough for
    // the cache; the others wait unsorted in the overflow, and when the heap runs empty the
    // cheapest of them become the next heap and their last one the new bound. Since the order
    // is total, the heap's top is always the cheapest live candidate of all.
    // Picking the cheapest entries out of millions costs a pass over all of them, so the
    // overflow is split in tiers: a large one is cut once into its cheapest eighth (a new tier
    // with its own bound) and the rest, and the heap is refilled from the cheapest tier only.
    // Every entry of a tier comes after every entry of the tiers above it and of the heap.
    // While the candidates are many, the overflow is not kept at all: nine in ten entries would
    // go there and nearly all of them go stale before a refill reaches them, so writing them and
    // weeding them out again cost more than reading the live candidates off the side records
    // once every tier is used up (those are exactly the overflow's entries that are not stale,
    // and the heap's order does not depend on where the entries wait). Once the candidates fit
    // in one tier, the overflow is kept as an array like the tiers.
    struct Entry {
        double squaredLength;
        float cost;
        uint32_t sideDir;
        uint32_t order;
    };
    static constexpr size_t kArity = 4;
    // Some three entries come off the top for every collapse, most of them stale, and each pop
    // sinks an entry through the whole heap: one of eight thousand entries (under 200 KiB) is
    // half a level shallower than one of sixteen thousand, which saves more than the twice as
    // many refills cost.
    static constexpr size_t kHeapChunk = 1 << 13;
    struct Tier {
        LargeVector<Entry> entries;
        Entry bound;  // the last entry the tier may hold
    };
    static constexpr size_t kTierSplit = 8 * kHeapChunk;
    LargeVector<Entry> heap, overflow;
    std::vector<Tier> tiers;             // between the heap and the overflow, cheapest last
    Entry bound{0.0, -HUGE_VALF, 0, 0};  // before every entry: all in the overflow at first
    bool overflowOnSides = true;         // the overflow is read off the side records
    // A new cost above this goes nowhere: it comes after the heap's bound and the dearest tier's,
    // and the overflow is read off the sides. Most of the thirty or so candidates made after
    // every collapse are such, and one comparison settles them. NaN (no cost above it) while
    // that does not hold, or when the bounds do not compare.
    float dropAbove = std::numeric_limits<float>::quiet_NaN();
    // Whether every cost compares with every other, which holds when every coordinate is finite
    // and within 1e18: every side is then shorter than 4e18, and every cost, its squared length
    // times at most the number of planes, is finite in doubles (its float may be infinite, which
    // still compares). Points only ever move onto other points' positions.
    bool costsCompare = false;
    size_t liveCount = 0;
    uint32_t next = 1;

    // Equal costs and lengths go by side, keep end first: an order that a candidate keeps when
    // it is made again, so that a candidate need not be made again only to take its place among
    // equals.
    static bool before(const Entry& a, const Entry& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        if (a.squaredLength != b.squaredLength) return a.squaredLength < b.squaredLength;
        return (a.sideDir ^ 1u) < (b.sideDir ^ 1u);
    }
    bool present(size_t sd) const {
        return sides[sd >> 1].order[sd & 1] != 0;
    }
    bool bothPresent(int s) const { return present(2 * size_t(s)) && present(2 * size_t(s) + 1); }
    bool stale(const Entry& e) const {
        return sides[e.sideDir >> 1].order[e.sideDir & 1] != e.order;
    }

    // The first candidates of side s, keep end first, with the order numbers given (the set-up
    // numbers them itself).
    void make(int s, uint32_t keepEndOrder, uint32_t keepStartOrder) {
        SideRec& r = sides[static_cast<size_t>(s)];
        r.squaredLength = (pos(r.end) - pos(r.start)).squaredLength();
        r.cost[1] = static_cast<float>(cost(s, true));
        r.order[1] = keepEndOrder;
        r.cost[0] = static_cast<float>(cost(s, false));
        r.order[0] = keepStartOrder;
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
    // The cheapest of the children from `first` on in a heap of n entries.
    static size_t cheapestChild(const Entry* h, size_t first, size_t n) {
        size_t best = first;
        if (first + kArity <= n) {
            // All four children: the same comparisons in the same order as the loop below,
            // without its counting and bounds.
            static_assert(kArity == 4);
            if (before(h[first + 1], h[best])) best = first + 1;
            if (before(h[first + 2], h[best])) best = first + 2;
            if (before(h[first + 3], h[best])) best = first + 3;
        } else {
            for (size_t c = first + 1; c < n; ++c)
                if (before(h[c], h[best])) best = c;
        }
        return best;
    }
    void siftDown(size_t i) {
        const size_t n = heap.size();
        const Entry e = heap[i];
        for (;;) {
            const size_t first = i * kArity + 1;
            if (first >= n) break;
            const size_t best = cheapestChild(heap.data(), first, n);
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
    // Beside a point of many sides (the centre of a finely segmented cap) every collapse next
    // to it makes all of that point's candidates anew, and nearly all of those entries go stale
    // long before they would come to the top or a refill would weed them out: left there, they
    // grew the heap, a tier or the overflow by the point's whole fan at every collapse,
    // gigabytes for a fan of ten thousand. A list drops its stale entries as soon as it holds
    // twice the live candidates and a heap more: a pass costs what writing the entries since
    // the last one cost, and which entries wait where never decides which candidate is the
    // cheapest.
    bool overgrown(size_t size) const { return size >= 2 * liveCount + kHeapChunk; }
    void toOverflow(const Entry& e) {
        overflow.push_back(e);
        if (overgrown(overflow.size())) dropStale(overflow, 0);
    }
    void push(const Entry& e) {
        if (e.cost > dropAbove) return;
        if (before(bound, e)) {
            // Most new costs are higher than the old ones and lie beyond every tier: the dearest
            // tier's bound (the first) settles those at once.
            if (tiers.empty() || before(tiers.front().bound, e)) {
                if (!overflowOnSides) toOverflow(e);
                return;
            }
            for (size_t i = tiers.size(); i-- > 0;)
                if (!before(tiers[i].bound, e)) {
                    tiers[i].entries.push_back(e);
                    if (overgrown(tiers[i].entries.size())) dropStale(tiers[i].entries, 0);
                    return;
                }
            if (!overflowOnSides) toOverflow(e);
            return;
        }
        heap.push_back(e);
        siftUp(heap.size() - 1);
        if (overgrown(heap.size())) {
            dropStale(heap, 0);
            heapify();
        }
    }
    bool queued() const {
        return !heap.empty() || !overflow.empty() || !tiers.empty() ||
               (overflowOnSides && liveCount > 0);
    }
    // The live candidates of all side directions, in side order, into the overflow.
    void collectLive() {
        overflow.clear();
        // Side by side: late in the reduction most sides have no candidates left, and one test
        // passes over both of theirs. The blocks of sides are read on all threads, each into a
        // list of its own, and the lists joined in block order: the same entries in the same
        // order as one pass would give.
        const size_t n = sides.size();
        std::vector<std::vector<Entry>> found((n + kBlock - 1) / kBlock);
        forBlocks(n, [&](size_t a, size_t e) {
            std::vector<Entry>& mine = found[a / kBlock];
            for (size_t s = a; s < e; ++s) {
                const SideRec& r = sides[s];
                if ((r.order[0] | r.order[1]) == 0) continue;
                for (uint32_t k = 0; k < 2; ++k)
                    if (r.order[k] != 0)
                        mine.push_back(Entry{r.squaredLength, r.cost[k],
                                             static_cast<uint32_t>(2 * s + k), r.order[k]});
            }
        });
        NaAppendBlockLists(overflow, found);
    }
    // While the candidates are many, a refill that finds every tier used up reads only the
    // cheapest of them off the side records, straight into new tiers: about an eighth of them,
    // in tiers of a sixty-fourth each, split at costs estimated from the candidates of every few
    // hundredth side. Selecting that eighth out of millions of entries as often as the tiers run
    // out, and then cutting it again and again, cost more than the rest of the refills together.
    // Each tier holds the candidates whose cost lies above the previous tier's limit and up to its
    // own, so every entry of a tier comes after every entry of the cheaper ones and every
    // candidate left on the sides after all of them; the estimate only decides how large the
    // tiers are. Returns false, with every live candidate in the overflow, when the candidates
    // are few or the limits would leave none of them out.
    bool collectCheapest() {
        const size_t nSides = sides.size();
        if (liveCount <= 8 * kTierSplit) {
            collectLive();
            return false;
        }
        constexpr size_t kSampleSides = 8192, kParts = 8;
        const size_t stride = std::max<size_t>(1, nSides / kSampleSides);
        std::vector<float> sample;
        sample.reserve(2 * (nSides / stride + 1));
        for (size_t s = 0; s < nSides; s += stride)
            for (uint32_t k = 0; k < 2; ++k)
                if (sides[s].order[k] != 0 && sides[s].cost[k] == sides[s].cost[k])
                    sample.push_back(sides[s].cost[k]);
        if (sample.size() < 8 * kParts) {
            collectLive();
            return false;
        }
        std::sort(sample.begin(), sample.end());
        float limit[kParts];
        for (size_t j = 0; j < kParts; ++j)
            limit[j] = sample[(j + 1) * sample.size() / (8 * kParts)];
        // On all threads, block by block, joined in block order as in collectLive.
        const size_t blocks = (nSides + kBlock - 1) / kBlock;
        std::vector<std::array<std::vector<Entry>, kParts>> found(blocks);
        std::vector<uint8_t> leftIn(blocks, 0);
        forBlocks(nSides, [&](size_t a, size_t e) {
            std::array<std::vector<Entry>, kParts>& mine = found[a / kBlock];
            bool leftHere = false;
            for (size_t s = a; s < e; ++s) {
                const SideRec& r = sides[s];
                if ((r.order[0] | r.order[1]) == 0) continue;  // as in collectLive
                for (uint32_t k = 0; k < 2; ++k) {
                    if (r.order[k] == 0) continue;
                    const float c = r.cost[k];
                    if (!(c <= limit[kParts - 1])) {
                        leftHere = true;
                        continue;
                    }
                    size_t j = 0;
                    while (c > limit[j]) ++j;
                    mine[j].push_back(
                        Entry{r.squaredLength, c, static_cast<uint32_t>(2 * s + k), r.order[k]});
                }
            }
            leftIn[a / kBlock] = leftHere;
        });
        std::array<LargeVector<Entry>, kParts> parts;
        bool left = false;
        for (size_t j = 0; j < kParts; ++j) {
            size_t total = 0;
            for (const auto& f : found) total += f[j].size();
            parts[j].reserve(total);
            for (const auto& f : found) parts[j].insert(parts[j].end(), f[j].begin(), f[j].end());
        }
        for (uint8_t l : leftIn) left = left || l;
        bool none = true;
        for (const LargeVector<Entry>& p : parts) none = none && p.empty();
        if (!left || none) {  // none: only costs that compare with nothing were left out
            collectLive();
            return false;
        }
        for (size_t j = kParts; j-- > 0;) {
            if (parts[j].empty()) continue;
            Entry last = parts[j].front();
            for (const Entry& e : parts[j])
                if (before(last, e)) last = e;
            tiers.push_back(Tier{std::move(parts[j]), last});
        }
        return true;
    }
    // The heap is empty: the cheapest entries of the cheapest tier become the heap. Stale
    // entries are dropped from the overflow once they outnumber the live ones.
    void refill() {
        refillHeap();
        setDropAbove();
    }
    // After the bounds, the tiers or the overflow's kind changed.
    void setDropAbove() {
        dropAbove = std::numeric_limits<float>::quiet_NaN();
        if (!overflowOnSides) return;
        const float last = tiers.empty() ? bound.cost : tiers.front().bound.cost;
        // A cost above `last` then comes after both bounds: a cost, not a length or an order,
        // decides between them.
        if (bound.cost <= last) dropAbove = last;
    }
    void refillHeap() {
        while (!tiers.empty() && tiers.back().entries.empty()) tiers.pop_back();
        if (overflowOnSides) {
            if (!tiers.empty()) {
                overflow.clear();
            } else {
                // The heap and every tier are used up: every live candidate is in the overflow,
                // or the cheapest of many in a new tier.
                if (!collectCheapest() && overflow.size() <= kTierSplit) overflowOnSides = false;
            }
        } else if (overflow.size() >= 2 * liveCount + kHeapChunk) {
            dropStale(overflow, 0);
        }
        // Moves the cheapest n entries of v to its end and returns where they begin.
        auto cheapestLast = [](LargeVector<Entry>& v, size_t n) {
            const size_t m = v.size() - n;
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m), v.end(),
                             [](const Entry& a, const Entry& b) { return before(b, a); });
            return m;
        };
        for (;;) {
            LargeVector<Entry>& top = tiers.empty() ? overflow : tiers.back().entries;
            if (top.size() <= kTierSplit) break;
            const size_t m = cheapestLast(top, top.size() / 8);
            Tier t{LargeVector<Entry>(), top[m]};
            t.entries.reserve(top.size() - m);
            t.entries.insert(t.entries.end(), top.begin() + static_cast<std::ptrdiff_t>(m),
                             top.end());
            top.resize(m);
            // Most entries of a tier go stale before the heap reaches them, and the new tier is
            // searched again at every refill until it is used up: they go now, once.
            dropStale(t.entries, 0);
            tiers.push_back(std::move(t));
        }
        if (!tiers.empty()) splitCheapestTier();
        LargeVector<Entry>& top = tiers.empty() ? overflow : tiers.back().entries;
        if (top.empty()) return;
        const size_t m = cheapestLast(top, std::min(kHeapChunk, top.size()));
        bound = top[m];
        heap.clear();
        heap.insert(heap.end(), top.begin() + static_cast<std::ptrdiff_t>(m), top.end());
        top.resize(m);
        // What is left of an overflow read off the sides stays there for the next reading.
        if (overflowOnSides) overflow.clear();
        dropStale(heap, 0);
        heapify();
    }
    // The cost's bits as an unsigned number in the order of the costs; -0 and 0 are equal costs
    // (the length decides between them) and get one key.
    static uint32_t costKey(float c) {
        uint32_t u;
        std::memcpy(&u, &c, sizeof u);
        if (c == 0.0f) u = 0;
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    }
    // The cheapest tier, when it holds more than a heap, is cut once into tiers of about a heap
    // each, at bucket limits of the costs, instead of the next heap being selected out of all of
    // it again at every refill. Each new tier's entries come after those of the cheaper ones,
    // and the dearest keeps the old tier's bound, so a later entry goes where it went before;
    // the heap's top stays the cheapest live candidate, whichever tier an entry waits in.
    void splitCheapestTier() {
        Tier& tier = tiers.back();
        LargeVector<Entry>& v = tier.entries;
        const size_t size = v.size();
        constexpr size_t kBuckets = 4096;
        if (!costsCompare || size <= 2 * kHeapChunk || !(bound.cost > -HUGE_VALF)) return;
        // Every entry of the tier comes after the heap's bound and not after the tier's.
        const uint32_t lo = costKey(bound.cost), hi = std::max(lo, costKey(tier.bound.cost));
        unsigned shift = 0;
        while (((hi - lo) >> shift) >= kBuckets) ++shift;
        auto bucket = [&](const Entry& e) {
            return (std::min(std::max(costKey(e.cost), lo), hi) - lo) >> shift;
        };
        std::array<uint32_t, kBuckets> count{};
        for (const Entry& e : v) ++count[bucket(e)];
        // Whole buckets into groups of at most a heap (one bucket may be more), cheapest first.
        std::array<uint16_t, kBuckets> groupOf;
        std::vector<size_t> groupSize(1, 0);
        for (size_t b = 0; b < kBuckets; ++b) {
            if (groupSize.back() > 0 && groupSize.back() + count[b] > kHeapChunk)
                groupSize.push_back(0);
            groupOf[b] = static_cast<uint16_t>(groupSize.size() - 1);
            groupSize.back() += count[b];
        }
        if (groupSize.back() == 0) groupSize.pop_back();
        const size_t groups = groupSize.size();
        if (groups < 2) return;
        std::vector<Tier> parts(groups);
        for (size_t g = 0; g < groups; ++g) parts[g].entries.reserve(groupSize[g]);
        for (const Entry& e : v) {
            Tier& t = parts[groupOf[bucket(e)]];
            if (t.entries.empty() || before(t.bound, e)) t.bound = e;
            t.entries.push_back(e);
        }
        parts[groups - 1].bound = tier.bound;
        tiers.pop_back();
        for (size_t g = groups; g-- > 0;)
            if (!parts[g].entries.empty()) tiers.push_back(std::move(parts[g]));
    }
    // Drops the stale entries of v from position `from` on. Whether an entry is stale is read
    // from its side's record, anywhere in the side array: the records are fetched a few dozen
    // entries ahead.
    void dropStale(LargeVector<Entry>& v, size_t from) {
        constexpr size_t kAhead = 24;
        const size_t n = v.size();
        for (size_t i = from; i < std::min(n, from + kAhead); ++i)
            __builtin_prefetch(&sides[v[i].sideDir >> 1]);
        size_t kept = from;
        for (size_t i = from; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(&sides[v[i + kAhead].sideDir >> 1]);
            if (!stale(v[i])) v[kept++] = v[i];
        }
        v.resize(kept);
    }
    // The last entry takes the top's place and sinks. It comes from the bottom and nearly always
    // sinks to the bottom again: the hole goes down along the cheapest children without asking
    // the entry at each level, and the entry then rises from there. It stops where siftDown
    // would have put it (every child it rises past is after it, every one above it before), so
    // the heap is the same entry for entry, with one comparison a level fewer.
    void popTop() {
        // The next top is one of the children: fetch their records for its stale check.
        for (size_t c = 1; c <= kArity && c < heap.size(); ++c)
            __builtin_prefetch(&sides[heap[c].sideDir >> 1]);
        const Entry e = heap.back();
        heap.pop_back();
        const size_t n = heap.size();
        if (n == 0) return;
        Entry* h = heap.data();
        size_t i = 0;
        for (;;) {
            const size_t first = i * kArity + 1;
            if (first >= n) break;
            const size_t best = cheapestChild(h, first, n);
            h[i] = h[best];
            i = best;
        }
        h[i] = e;
        siftUp(i);
    }
    // The next order number. Should they run out, the live candidates are numbered again in
    // their order, and every point counts as changed since (its costs and planes are computed
    // anew).
    uint32_t newOrder() {
        if (next == UINT32_MAX) renumber();
        return next++;
    }
    // Apart from newOrder, which stays small enough to be inlined where it is called.
    __attribute__((noinline)) void renumber() {
        heap.clear();
        tiers.clear();
        collectLive();
        std::sort(overflow.begin(), overflow.end(),
                  [](const Entry& a, const Entry& b) { return a.order < b.order; });
        next = 1;
        for (Entry& e : overflow) {
            e.order = next++;
            sides[e.sideDir >> 1].order[e.sideDir & 1] = e.order;
        }
        bound = Entry{0.0, -HUGE_VALF, 0, 0};
        for (PointRec& p : pts) p.movedAt = next;
        for (SumMark& m : sumMarks) m.at = next;
        std::fill(planeAt.begin(), planeAt.end(), 0u);
        if (overflowOnSides) overflow.clear();
        setDropAbove();
    }
    void remove(size_t sd) {
        if (sides[sd >> 1].order[sd & 1] == 0) return;
        sides[sd >> 1].order[sd & 1] = 0;
        --liveCount;
    }
    void removeBoth(int s) {
        remove(2 * size_t(s));
        remove(2 * size_t(s) + 1);
    }
    // The candidates around a collapse that are present and may have other values than they
    // were made with, in the order of the sides (each side once, the first time it is listed;
    // keep end first), into `out`, with the sums their costs will read fetched. When neither
    // end has moved and the removed end's summed planes have not changed since a candidate was
    // made, its values cannot differ and need not be computed. Some fifty sides are asked after
    // every collapse: the two candidates share the reads of the end points, and a side whose
    // candidates are both gone (folded or collapsed away, still on its neighbours' lists) stops
    // at its own record. Each entry is the side direction shifted up by one, its lowest bit set
    // when an end may have moved since the side's length was last taken. The length is taken
    // whenever candidates of the side are made, and a move stamps its points with a number
    // above every order number given until then: while neither end's stamp is above the later
    // of the two candidates' numbers, no end has moved since and the length stands. Most sides
    // around a collapse are found only because a sum changed. Returns how many were found.
    size_t findChanged(const std::vector<int>& listed, size_t* out) {
        // The records' arrays, held apart from the members: the marks written below are bytes,
        // which the compiler would otherwise take to change any member and read them again.
        const SideRec* const sideAt = sides.data();
        const PointRec* const pointAt = pts.data();
        const SumMark* const markAt = sumMarks.data();
        const Sum* const sumAt = sums.data();
        uint8_t* const seen = visited.data();
        size_t n = 0;
        for (int c : listed) {
            const SideRec& side = sideAt[static_cast<size_t>(c)];
            if (seen[static_cast<size_t>(c)]) continue;
            seen[static_cast<size_t>(c)] = 1;
            const uint32_t keepEnd = side.order[1], keepStart = side.order[0];
            if ((keepEnd | keepStart) == 0) continue;
            const PointRec& ps = pointAt[static_cast<size_t>(side.start)];
            const PointRec& pe = pointAt[static_cast<size_t>(side.end)];
            const uint32_t moved = std::max(ps.movedAt, pe.movedAt);
            const size_t lengthMoved = moved > std::max(keepEnd, keepStart);
            if (keepEnd != 0 &&
                (moved > keepEnd || markAt[static_cast<size_t>(ps.rep)].at > keepEnd)) {
                out[n++] = ((2 * size_t(c) + 1) << 1) | lengthMoved;
                const char* sum =
                    reinterpret_cast<const char*>(&sumAt[static_cast<size_t>(ps.rep)]);
                __builtin_prefetch(sum);
            }
            if (keepStart != 0 &&
                (moved > keepStart || markAt[static_cast<size_t>(pe.rep)].at > keepStart)) {
                out[n++] = ((2 * size_t(c)) << 1) | lengthMoved;
                const char* sum =
                    reinterpret_cast<const char*>(&sumAt[static_cast<size_t>(pe.rep)]);
                __builtin_prefetch(sum);
            }
        }
        return n;
    }
    // A re-evaluated candidate that may have changed counts as made anew, except that one whose
    // cost and length come out exactly as they were keeps its place (only its order among exact
    // ties could change).
    // `before` is the length the candidate was made with: the side's, as it stood before this
    // look at the side.
    void reevaluate(size_t sd, double before, double squaredLength) {
        const int s = static_cast<int>(sd >> 1);
        SideRec& r = sides[sd >> 1];
        const float c = static_cast<float>(cost(s, (sd & 1) != 0));
        if (!busy.empty()) {
            const int removed = pts[(sd & 1) ? r.start : r.end].rep;
            if (sumMarks[static_cast<size_t>(removed)].valid & kBusy)
                noteBusyCost(removed, c, squaredLength);
        }
        if (c == r.cost[sd & 1] && squaredLength == before) return;
        r.cost[sd & 1] = c;
        r.order[sd & 1] = newOrder();
        push(Entry{squaredLength, c, static_cast<uint32_t>(sd), r.order[sd & 1]});
    }
    // The candidates found changed after a collapse, in their order (those of one side next to
    // each other): one call, in which each re-evaluation is inlined, instead of some thirty. A
    // side's length is taken once for both of its candidates, and only when an end has moved
    // (positions change nowhere else); a candidate that is not re-evaluated was made since its
    // ends last moved, with the length the side has now.
    void reevaluateAll(const size_t* changed, size_t n) {
        for (size_t i = 0; i < n;) {
            const size_t s = changed[i] >> 2;
            SideRec& r = sides[s];
            const double before = r.squaredLength;
            if (changed[i] & 1) r.squaredLength = (pos(r.end) - pos(r.start)).squaredLength();
            const double now = r.squaredLength;
            do reevaluate(changed[i++] >> 1, before, now);
            while (i < n && changed[i] >> 2 == s);
        }
    }

    // ---- Points of many sides (the centre of a finely segmented cap). Every collapse beside
    // such a point changes a plane or two of its summed planes, and so the cost of each of its
    // candidates (the collapses that remove it): made anew every time, that would be the whole
    // fan per collapse. Instead its sum stays as it was when its candidates were last all made,
    // and each changed plane lowers a bound below which none of their costs can have fallen. The
    // bound waits in a queue of its own; when it comes before the cheapest candidate, the sum is
    // made anew from the current planes and all of the point's candidates with it. So the
    // cheapest candidate taken is the same as if every cost had been made anew at once.
    // Every plane of its list passes through the point, so a plane that leaves the sum takes at
    // most the square of the kept end's distance L from a cost, and one that comes adds at least
    // 0; the sum's and the cost's own rounding take a share of the cost and of L^2 times the
    // square of the number of planes.
    static constexpr size_t kBusySides = 32;
    struct Busy {
        uint32_t version = 0;  // of its entry in `busyQueue`
        uint32_t changes = 0;  // planes replaced since the sum was made
        bool dirty = false;    // the sum is not current
        bool touched = false;  // its bound moved in this collapse
        double minCost = HUGE_VAL, maxLength2 = 0;  // over its candidates since
        double planes = 0;  // in its list when the sum was made
    };
    struct BusyEntry {
        float bound;
        uint32_t version;
        int point;
        // The queue is a heap on `later`: least bound first, then the lower point.
        static bool later(const BusyEntry& a, const BusyEntry& b) {
            return a.bound != b.bound ? a.bound > b.bound : a.point > b.point;
        }
    };
    std::unordered_map<int, Busy> busy;
    std::vector<BusyEntry> busyQueue;
    std::vector<int> busyTouched;
    uint32_t busyVersions = 0;

    bool isBusy(int p) const { return sumMarks[static_cast<size_t>(p)].valid & kBusy; }
    void touchBusy(int p, Busy& g) {
        if (!g.touched) {
            g.touched = true;
            busyTouched.push_back(p);
        }
    }
    void noteBusyCost(int p, float c, double squaredLength) {
        Busy& g = busy[p];
        g.minCost = std::min(g.minCost, static_cast<double>(c));
        g.maxLength2 = std::max(g.maxLength2, squaredLength);
        if (g.dirty) touchBusy(p, g);
    }
    // A plane of p's list replaced (p a busy point, not moved).
    void noteBusyPlane(int p) {
        Busy& g = busy[p];
        ++g.changes;
        g.dirty = true;
        touchBusy(p, g);
    }
    // The bound of p's candidates, as a float not above it.
    float busyBound(const Busy& g) const {
        const double n = g.planes + 2;
        const double lower = g.minCost - 1.001 * g.changes * g.maxLength2 -
                             std::ldexp(std::fabs(g.minCost), -20) -
                             std::ldexp(n * n * g.maxLength2, -40);
        float f = static_cast<float>(lower);
        if (static_cast<double>(f) > lower) f = std::nextafter(f, -HUGE_VALF);
        return f;
    }
    void pushBusy(int p) {
        Busy& g = busy[p];
        g.touched = false;
        if (!g.dirty || !(g.minCost < HUGE_VAL)) return;
        g.version = ++busyVersions;
        busyQueue.push_back(BusyEntry{busyBound(g), g.version, p});
        std::push_heap(busyQueue.begin(), busyQueue.end(), BusyEntry::later);
        if (busyQueue.size() > 4 * busy.size() + 64) {
            std::vector<BusyEntry> live;
            for (const BusyEntry& e : busyQueue)
                if (!busyStale(e)) live.push_back(e);
            busyQueue.swap(live);
            std::make_heap(busyQueue.begin(), busyQueue.end(), BusyEntry::later);
        }
    }
    bool busyStale(const BusyEntry& e) const {
        auto it = busy.find(e.point);
        return it == busy.end() || it->second.version != e.version || !it->second.dirty;
    }
    // The first live bound, or null.
    const BusyEntry* firstBusy() {
        while (!busyQueue.empty() && busyStale(busyQueue.front())) {
            std::pop_heap(busyQueue.begin(), busyQueue.end(), BusyEntry::later);
            busyQueue.pop_back();
        }
        return busyQueue.empty() ? nullptr : &busyQueue.front();
    }
    bool busyDirty(int p) const {
        if (!isBusy(p)) return false;
        auto it = busy.find(p);
        return it != busy.end() && it->second.dirty;
    }
    // p no longer stands for itself, or its list changed: its candidates are made the usual way.
    void dropBusy(int p) {
        if (!isBusy(p)) return;
        busy.erase(p);
        sumMarks[static_cast<size_t>(p)] = SumMark{next, 0};
    }
    // The candidates of p from the sides of its list, into `list` (the list cleaned on the way
    // as the walk after a collapse cleans it).
    void sidesToMake(int p, std::vector<int>& list) {
        SmallList& sl = fans[static_cast<size_t>(p)].sides;
        int* const at = sl.data();
        size_t kept = 0;
        for (size_t i = 0, n = sl.size(); i < n; ++i) {
            const int c = at[i];
            const SideRec& sc = sides[static_cast<size_t>(c)];
            if ((sc.order[0] | sc.order[1]) == 0) continue;
            if (shorterThan(c, shortSide)) {
                removeBoth(c);
                continue;
            }
            at[kept++] = c;
            visited[static_cast<size_t>(c)] = 0;
            list.push_back(c);
        }
        sl.resize(kept);
    }
    // Makes p's sum and all of its candidates anew; from then on p counts as busy.
    void refreshBusy(int p, std::vector<int>& list, std::vector<size_t>& changed) {
        SumMark& m = sumMarks[static_cast<size_t>(p)];
        m = SumMark{newOrder(), kBusy};
        Busy& g = busy[p];
        g = Busy{};
        g.planes = static_cast<double>(fans[static_cast<size_t>(p)].triangles.size());
        list.clear();
        sidesToMake(p, list);
        if (changed.size() < 2 * list.size()) changed.resize(2 * list.size());
        reevaluateAll(changed.data(), findChanged(list, changed.data()));
        sum(p);
        Busy& h = busy[p];
        h.minCost = HUGE_VAL;
        h.maxLength2 = 0;
        for (int c : list) {
            const SideRec& r = sides[static_cast<size_t>(c)];
            for (int k = 0; k < 2; ++k)
                if (r.order[k] != 0 && pts[static_cast<size_t>(k ? r.start : r.end)].rep == p) {
                    h.minCost = std::min(h.minCost, static_cast<double>(r.cost[k]));
                    h.maxLength2 = std::max(h.maxLength2, r.squaredLength);
                }
        }
        h.dirty = false;
        h.touched = false;
        h.version = ++busyVersions;
    }

    // ---- One collapse: R's cluster onto K's position, R's lists into K's.
    void collapse(NaTPolyMesh_ReductionRecord& record, int R, int K) {
        // The record's arrays fill one step after the other, far apart from each other and in
        // memory the loop touches nowhere else: their next lines are fetched a few steps early.
        {
            const size_t at = record.offsets.size();
            constexpr size_t kAhead = 8;
            if (at + kAhead < record.offsets.capacity())
                __builtin_prefetch(record.offsets.data() + at + kAhead, 1);
            if (at + kAhead < record.removedPositions.capacity())
                __builtin_prefetch(record.removedPositions.data() + at + kAhead, 1);
            if (at + 4 * kAhead < record.movedPoints.capacity())
                __builtin_prefetch(record.movedPoints.data() + at + 4 * kAhead, 1);
            if (at + 4 * kAhead < record.targetPoints.capacity())
                __builtin_prefetch(record.targetPoints.data() + at + 4 * kAhead, 1);
        }
        record.addStep(R, K);
        const size_t i = record.offsets.size() - 1;
        record.offsets[i] = pos(R) - pos(K);
        record.removedPositions[i] = pos(R);
        const PointRec to = pts[K];
        auto move = [&](int m) {
            pts[m].x = to.x;
            pts[m].y = to.y;
            pts[m].z = to.z;
            pts[m].rep = K;
            pts[m].movedAt = next;
        };
        move(R);
        SmallList& rm = members[static_cast<size_t>(R)];
        const int* m = rm.begin();
        const size_t n = rm.size();
        constexpr size_t kAhead = 16;
        for (size_t j = 0; j < std::min(n, kAhead); ++j) __builtin_prefetch(&pts[m[j]], 1);
        for (size_t j = 0; j < n; ++j) {
            if (j + kAhead < n) __builtin_prefetch(&pts[m[j + kAhead]], 1);
            move(m[j]);
        }
        SmallList& km = members[static_cast<size_t>(K)];
        // Room is made once for each list, which then fills through a count held apart: a
        // push_back asks for room at every entry, and the count it stores beside the entries
        // (ints too) is loaded again after each one.
        km.reserve(km.size() + 1 + n);
        int* const joined = km.data();
        joined[km.n] = R;
        std::memcpy(joined + km.n + 1, m, n * sizeof(int));
        km.n += static_cast<uint32_t>(1 + n);
        rm.release();
        SmallList& ks = fans[static_cast<size_t>(K)].sides;
        ks.reserve(ks.size() + fans[static_cast<size_t>(R)].sides.size());
        int* const sidesTo = ks.data();
        uint32_t sideCount = ks.n;
        for (int s : fans[static_cast<size_t>(R)].sides)
            if (bothPresent(s) && !shorterThan(s, shortSide)) sidesTo[sideCount++] = s;
        ks.n = sideCount;
        SmallList& kt = fans[static_cast<size_t>(K)].triangles;
        kt.reserve(kt.size() + fans[static_cast<size_t>(R)].triangles.size());
        int* const trianglesTo = kt.data();
        uint32_t triangleCount = kt.n;
        for (int t : fans[static_cast<size_t>(R)].triangles)
            if (squaredCross(t) >= keptTriangle) trianglesTo[triangleCount++] = t;
        kt.n = triangleCount;
        fans[static_cast<size_t>(R)].sides.release();
        fans[static_cast<size_t>(R)].triangles.release();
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

    // ---- The solid as arrays. For the length of the copy each tag's slot holds its index
    // itself, not a record: no one reads the slots as records meanwhile, and the copy reads one
    // tag instead of a tag and then its record for every reference.
    auto slot = [](int i) { return reinterpret_cast<NaTSolidBase_AddedData*>(uintptr_t(i) + 1); };
    auto indexOf = [](const NaTSolidBase_AddedData* d) {
        return static_cast<int>(reinterpret_cast<uintptr_t>(d) - 1);
    };
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_points[i]->addedData = slot(static_cast<int>(i));
    });
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_sides[i]->addedData = slot(static_cast<int>(i));
    });
    forBlocks(static_cast<size_t>(nT), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_triangles[i]->addedData = slot(static_cast<int>(i));
    });
    b->pts.resize(static_cast<size_t>(nP));
    b->clusters.resize(static_cast<size_t>(nP));
    // The lists are cleared as soon as they exist: the destructor frees their blocks.
    auto makeLists = [&](LargeVector<SmallList>& lists) {
        lists.resize(static_cast<size_t>(nP));
        forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
            for (size_t i = a; i < e; ++i) lists[i] = SmallList{};
        });
    };
    makeLists(b->members);
    std::vector<int> incident(static_cast<size_t>(nP));
    std::atomic<bool> farPoint{false};
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        bool far = false;
        for (size_t i = a; i < e; ++i) {
            const Point* p = m_points[i];
            b->pts[i] = ReductionBuild::PointRec{p->x, p->y, p->z, static_cast<int>(i), 0};
            b->clusters[i] = ReductionBuild::Cluster{false};
            incident[i] = p->incidentTriangle ? indexOf(p->incidentTriangle->addedData) : -1;
            // Written so that NaN counts as far.
            far = far ||
                  !(std::fabs(p->x) <= 1e18 && std::fabs(p->y) <= 1e18 && std::fabs(p->z) <= 1e18);
        }
        if (far) farPoint.store(true, std::memory_order_relaxed);
    });
    b->costsCompare = !farPoint.load();
    b->sides.resize(static_cast<size_t>(nS));
    b->sideTris.resize(static_cast<size_t>(nS));
    b->visited.resize(static_cast<size_t>(nS));
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) {
            const Side* s = m_sides[i];
            b->sides[i] = ReductionBuild::SideRec{indexOf(s->start->addedData),
                                                  indexOf(s->end->addedData),
                                                  {0, 0},
                                                  {0.0f, 0.0f},
                                                  0.0};
            b->sideTris[i] = ReductionBuild::SideTriangles{
                s->firstTriangle ? indexOf(s->firstTriangle->addedData) : -1,
                s->secondTriangle ? indexOf(s->secondTriangle->addedData) : -1};
            b->visited[i] = 0;
        }
    });
    b->tris.resize(static_cast<size_t>(nT));
    b->planeAt.resize(static_cast<size_t>(nT));
    forBlocks(static_cast<size_t>(nT), [&](size_t a, size_t e) {
        for (size_t j = a; j < e; ++j) {
            const int i = static_cast<int>(j);
            const Tri* t = m_triangles[i];
            ReductionBuild::TriRec& r = b->tris[j];
            for (int k = 0; k < 3; ++k) {
                const int s = indexOf(t->sides[k]->addedData);
                const ReductionBuild::SideRec& sr = b->sides[static_cast<size_t>(s)];
                r.side[k] = s;
                r.corner[k] = b->sideTris[static_cast<size_t>(s)].first == i ? sr.start : sr.end;
            }
            b->planeAt[j] = 0;
            r.n[0] = r.n[1] = r.n[2] = 0.0;
            if (selected[j]) planeNormal(r.n, b->corner(i, 0), b->corner(i, 1), b->corner(i, 2));
        }
    });
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_points[i]->addedData = nullptr;
    });
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_sides[i]->addedData = nullptr;
    });
    forBlocks(static_cast<size_t>(nT), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) m_triangles[i]->addedData = nullptr;
    });

    // ---- Collapsible points (inside the selection, away from open sides) and their fans: the
    // triangles and sides around each point in the order the solid's own walks give
    // (getTrianglesAroundPoint, getSidesAroundPoint), taken from the arrays.
    b->fans.resize(static_cast<size_t>(nP));
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) b->fans[i] = ReductionBuild::Fan{};
    });
    b->sumMarks.resize(static_cast<size_t>(nP));
    b->sums.resize(static_cast<size_t>(nP));
    const auto& sides = b->sides;
    const auto& sideTris = b->sideTris;
    const auto& tris = b->tris;
    auto other = [&](int s, int t) {
        return sideTris[s].first == t ? sideTris[s].second : sideTris[s].first;
    };
    auto sideIndexOf = [&](int t, int s) {
        for (int k = 0; k < 3; ++k)
            if (tris[t].side[k] == s) return k;
        return -1;
    };
    auto sideEnd = [&](int t, int k) {
        const int s = tris[t].side[k];
        return sideTris[s].first == t ? sides[s].end : sides[s].start;
    };
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        std::vector<int> fan, around;
        for (int i = static_cast<int>(a); i < static_cast<int>(e); ++i) {
            b->sumMarks[static_cast<size_t>(i)] = ReductionBuild::SumMark{0, 0};
            const int s0 = incident[static_cast<size_t>(i)];
            if (s0 < 0) continue;  // no triangles: not collapsible
            int c0 = -1;
            for (int k = 0; k < 3 && c0 < 0; ++k)
                if (tris[s0].corner[k] == i) c0 = k;
            for (int k = 0; k < 3 && c0 < 0; ++k)
                if (sideEnd(s0, (k + 2) % 3) == i) c0 = k;
            fan.assign(1, s0);
            around.clear();
            bool open = false;
            if (c0 >= 0) {
                // Forward over the leaving sides until the fan closes or a side is open.
                int t = s0, c = c0;
                bool closed = false;
                for (int step = 0; step < nT; ++step) {
                    const int leaving = tris[t].side[c];
                    around.push_back(leaving);
                    const int next = other(leaving, t);
                    if (next < 0) {
                        open = true;
                        break;
                    }
                    if (next == s0) {
                        closed = true;
                        break;
                    }
                    c = (sideIndexOf(next, leaving) + 1) % 3;
                    fan.push_back(next);
                    t = next;
                }
                // An open fan is never collapsible, whatever lies behind the start. A walk that
                // neither closed nor met an open side (a damaged solid) goes on backwards for the
                // triangles, as the solid's walk does.
                for (int step = 0, t = s0, c = c0; !closed && !open && step < nT; ++step) {
                    const int arriving = tris[t].side[(c + 2) % 3];
                    const int next = other(arriving, t);
                    if (next < 0 || next == s0) break;
                    c = sideIndexOf(next, arriving);
                    fan.push_back(next);
                    t = next;
                }
            }
            bool ok = !open;
            for (int t : fan) ok = ok && selected[static_cast<size_t>(t)];
            if (!ok) continue;
            b->clusters[static_cast<size_t>(i)].collapsible = true;
            b->fans[static_cast<size_t>(i)].sides.assign(around.begin(), around.end());
            b->fans[static_cast<size_t>(i)].triangles.assign(fan.begin(), fan.end());
        }
    });

    // ---- Two candidates per side between collapsible points, keep end first, numbered in side
    // order: each block counts its sides first, and the counts before it give its numbers.
    // The summed planes of every point that is the removed end of a candidate is made first,
    // so that the candidates only read shared records.
    auto hasCandidates = [&](size_t s) {
        return b->clusters[static_cast<size_t>(sides[s].start)].collapsible &&
               b->clusters[static_cast<size_t>(sides[s].end)].collapsible;
    };
    std::unique_ptr<std::atomic<bool>[]> removable(new std::atomic<bool>[static_cast<size_t>(nP)]);
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t s = a; s < e; ++s) {
            if (!hasCandidates(s)) continue;
            const ReductionBuild::SideRec& r = b->sides[s];
            removable[static_cast<size_t>(r.start)].store(true, std::memory_order_relaxed);
            removable[static_cast<size_t>(r.end)].store(true, std::memory_order_relaxed);
        }
    });
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t r = a; r < e; ++r)
            if (removable[r].load(std::memory_order_relaxed)) b->sum(static_cast<int>(r));
    });
    const size_t blocks = (static_cast<size_t>(nS) + kBlock - 1) / kBlock;
    std::vector<size_t> firstOfBlock(blocks + 1, 0);
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t s = a; s < e; ++s) firstOfBlock[a / kBlock + 1] += hasCandidates(s);
    });
    for (size_t k = 0; k < blocks; ++k) firstOfBlock[k + 1] += firstOfBlock[k];
    const size_t withRecord = firstOfBlock[blocks];
    if (2 * withRecord + 1 >= UINT32_MAX) throw std::bad_alloc();  // more than the order numbers
    // The first candidates are all in the overflow, which is read off the side records at the
    // first refill.
    b->overflow.reserve(2 * withRecord);
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        size_t at = 2 * firstOfBlock[a / kBlock];
        for (size_t s = a; s < e; ++s) {
            if (!hasCandidates(s)) continue;
            b->make(static_cast<int>(s), static_cast<uint32_t>(at + 1),
                    static_cast<uint32_t>(at + 2));
            at += 2;
        }
    });
    b->next = static_cast<uint32_t>(2 * withRecord + 1);
    b->liveCount = 2 * withRecord;

    // ---- The greedy loop. Every collapsible point is removed once at most: the record's
    // arrays are made that long at once instead of being copied as they grow.
    {
        size_t collapsible = 0;
        for (const ReductionBuild::Cluster& c : b->clusters) collapsible += c.collapsible;
        record.offsets.reserve(collapsible);
        record.removedPositions.reserve(collapsible);
        record.movedPoints.reserve(collapsible);
        record.targetPoints.reserve(collapsible);
        // The positions are written one step after the other all through the loop: in 4 KiB
        // pages that would be a trap into the system every 170 steps.
        naAdviseLargePages(record.offsets.data(), collapsible * sizeof(Na3DPoint));
        naAdviseLargePages(record.removedPositions.data(), collapsible * sizeof(Na3DPoint));
    }
    const size_t total = b->liveCount;
    std::time_t lastSecond = std::time(nullptr);
    std::vector<int> reevaluate, farReps, dirty, busySides, becomingBusy;
    std::vector<size_t> changed;
    // The sums of busy points that a bound (or a candidate of theirs) asks for, made anew.
    auto refreshBusy = [&](int p) {
        b->refreshBusy(p, reevaluate, changed);
        for (int q : b->busyTouched) b->pushBusy(q);
        b->busyTouched.clear();
    };
    for (;;) {
        while (!b->heap.empty() && b->stale(b->heap.front())) b->popTop();
        if (b->heap.empty()) {
            if (!b->queued()) break;
            b->refill();
            continue;
        }
        if (!b->busy.empty()) {
            const ReductionBuild::BusyEntry* g = b->firstBusy();
            if (g && g->bound <= b->heap.front().cost) {
                refreshBusy(g->point);
                continue;
            }
        }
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
        // The next collapse is most likely the cheapest child of the top, and its records lie
        // as far away as this one's: they are fetched while this collapse runs, the side now
        // and what it leads to once the side has arrived.
        int ahead = -1;
        auto guess = [&](size_t child) {  // 0: no guess
            ahead = child != 0 ? static_cast<int>(b->heap[child].sideDir >> 1) : -1;
            if (ahead < 0) return;
            __builtin_prefetch(&b->sides[static_cast<size_t>(ahead)]);
            __builtin_prefetch(&b->sideTris[static_cast<size_t>(ahead)]);
        };
        const size_t aheadAt =
            b->heap.size() > 1 ? ReductionBuild::cheapestChild(b->heap.data(), 1, b->heap.size())
                               : 0;
        guess(aheadAt);
        if (!b->busy.empty()) {
            const int removedRep = b->pts[keepEnd ? b->sides[S].start : b->sides[S].end].rep;
            if (b->busyDirty(removedRep)) {
                refreshBusy(removedRep);
                continue;
            }
        }
        b->removeBoth(S);
        if (b->shorterThan(S, b->shortSide)) continue;

        // The sides that the collapse folds onto others lose their candidates.
        for (int t : {b->sideTris[S].first, b->sideTris[S].second}) {
            if (t < 0) continue;
            for (int k = 0; k < 3; ++k) {
                const int g = b->tris[t].side[k];
                if (g == S) continue;
                b->removeBoth(g);
                break;
            }
        }

        // The guess is often the other candidate of this side or of a side just folded, gone
        // now: the cheapest child still live is the better one then. Most of the children's
        // side records were fetched as the top came up.
        if (aheadAt != 0 && b->stale(b->heap[aheadAt])) {
            size_t best = 0;
            for (size_t c = 1; c <= ReductionBuild::kArity && c < b->heap.size(); ++c)
                if (!b->stale(b->heap[c]) &&
                    (best == 0 || ReductionBuild::before(b->heap[c], b->heap[best])))
                    best = c;
            guess(best);
        }
        const int K = b->pts[keepEnd ? b->sides[S].end : b->sides[S].start].rep;
        const int R = b->pts[keepEnd ? b->sides[S].start : b->sides[S].end].rep;
        if (K == R) continue;
        // The collapse reads R's sides and the cleaning below K's, scattered over the side
        // array, and the cleaning their triangles: they are fetched while the collapse moves R's
        // cluster.
        for (const int p : {R, K})
            for (int v : b->fans[static_cast<size_t>(p)].sides) {
                __builtin_prefetch(&b->sides[v]);
                __builtin_prefetch(&b->sideTris[v]);
            }
        // So do the triangles of both, which the collapse and the cleaning of K's triangles read.
        for (const int p : {R, K})
            for (int t : b->fans[static_cast<size_t>(p)].triangles) {
                __builtin_prefetch(&b->tris[t]);
                __builtin_prefetch(&b->planeAt[t]);
            }
        if (!b->busy.empty()) {
            b->dropBusy(R);
            b->dropBusy(K);
        }
        b->collapse(record, R, K);
        if (ahead >= 0) {
            const ReductionBuild::SideRec& a = b->sides[static_cast<size_t>(ahead)];
            for (int p : {a.start, a.end}) __builtin_prefetch(&b->pts[static_cast<size_t>(p)]);
            for (int t : {b->sideTris[static_cast<size_t>(ahead)].first,
                          b->sideTris[static_cast<size_t>(ahead)].second})
                if (t >= 0) __builtin_prefetch(&b->tris[static_cast<size_t>(t)]);
        }
        // The cleaning reads the triangles on both sides of each of K's sides, one level down.
        for (int v : b->fans[static_cast<size_t>(K)].sides) {
            if (!b->bothPresent(v)) continue;
            const ReductionBuild::SideTriangles& sv = b->sideTris[static_cast<size_t>(v)];
            if (sv.first >= 0) __builtin_prefetch(&b->tris[static_cast<size_t>(sv.first)]);
            if (sv.second >= 0) __builtin_prefetch(&b->tris[static_cast<size_t>(sv.second)]);
        }

        // Clean K's side list in place: only sides with both candidates, no vanishing sides, one
        // side per pair of positions where a collapsed triangle doubled it. The sides kept lead
        // to the far ends, around which the costs may have changed. The records those lead to
        // lie anywhere in arrays of millions; each level (lists, sides, points) is fetched for
        // all of them at once before it is read, so that the cache misses overlap instead of
        // following one another. The far ends' lists are fetched first, before the planes
        // around K are refreshed (which neither reads nor changes what finds the far ends), so
        // that they arrive while the planes are computed.
        farReps.clear();
        busySides.clear();
        const Na3DPoint moved = b->pos(R);
        SmallList& kSides = b->fans[static_cast<size_t>(K)].sides;
        int* const kSide = kSides.data();
        size_t keptSides = 0;
        // The kept sides listed by their ends, once a long list meets a thin triangle.
        size_t keptEnds = 0;
        b->keptEnds.reset();
        for (size_t i = 0, n = kSides.size(); i < n; ++i) {
            const int v = kSide[i];
            if (!b->bothPresent(v)) continue;
            const ReductionBuild::SideRec& sv = b->sides[static_cast<size_t>(v)];
            const Na3DPoint vs = b->pos(sv.start), ve = b->pos(sv.end);
            // One length for both limits: shorterThan's value.
            const double length = (ve - vs).squaredLength();
            if (length < b->vanishingSide) {
                b->removeBoth(v);
                continue;
            }
            const ReductionBuild::SideTriangles& vt = b->sideTris[static_cast<size_t>(v)];
            // The smaller area below 1e-9, as the squares of twice the areas tell it (a missing
            // triangle's area counts as huge).
            const double a1 = b->squaredCross(vt.first);
            const double a2 = vt.second >= 0 ? b->squaredCross(vt.second) : HUGE_VAL;
            if (std::min(a1, a2) < b->thinTriangle) {
                auto doubles = [&](int w) {
                    const Na3DPoint ws = b->pos(b->sides[w].start);
                    const Na3DPoint we = b->pos(b->sides[w].end);
                    return (ws == vs && we == ve) || (ws == ve && we == vs);
                };
                // Around the end that is not at the kept point (a side this long has one).
                const Na3DPoint& away = vs == moved ? ve : vs;
                bool doubled = false;
                if (keptSides < kScanKeptSides || away == moved) {
                    for (size_t j = 0; j < keptSides && !doubled; ++j) doubled = doubles(kSide[j]);
                } else {
                    for (; keptEnds < keptSides; ++keptEnds) {
                        const ReductionBuild::SideRec& sw = b->sides[kSide[keptEnds]];
                        b->keptEnds.add(kSide[keptEnds], b->pos(sw.start), b->pos(sw.end), moved);
                    }
                    doubled = b->keptEnds.anyNear(away, doubles);
                }
                if (doubled) {
                    b->removeBoth(v);
                    continue;
                }
            }
            kSide[keptSides++] = v;
            // Too short to collapse: listed still (it leaves at K's next cleaning), and the
            // doubling tests of the sides after it still see it, but it leads nowhere.
            if (length < b->shortSide) {
                b->removeBoth(v);
                continue;
            }
            const int far = vs == moved ? sv.end : sv.start;
            // A busy far end's list is not walked: the side itself is made anew, and the bound
            // stands for the rest of its candidates.
            if (!b->busy.empty() && b->isBusy(b->pts[far].rep)) {
                busySides.push_back(v);
                continue;
            }
            farReps.push_back(b->pts[far].rep);
            // Both lists: the triangles are summed anew below when a plane with a corner at K
            // changed, which is the case for most far ends.
            __builtin_prefetch(&b->fans[static_cast<size_t>(farReps.back())].sides);
            __builtin_prefetch(&b->fans[static_cast<size_t>(farReps.back())].triangles);
        }
        kSides.resize(keptSides);

        // The likely next collapse joins the clusters of its side's ends: their representatives'
        // records, lists and members. (Late in the reduction the ends themselves are mostly
        // members of other points' clusters, with empty lists.)
        int aheadReps[2] = {-1, -1};
        if (ahead >= 0) {
            const ReductionBuild::SideRec& a = b->sides[static_cast<size_t>(ahead)];
            aheadReps[0] = b->pts[static_cast<size_t>(a.start)].rep;
            aheadReps[1] = b->pts[static_cast<size_t>(a.end)].rep;
            for (int p : aheadReps) {
                __builtin_prefetch(&b->pts[static_cast<size_t>(p)]);
                __builtin_prefetch(&b->fans[static_cast<size_t>(p)].sides);
                __builtin_prefetch(&b->fans[static_cast<size_t>(p)].triangles);
                __builtin_prefetch(&b->members[static_cast<size_t>(p)]);
            }
        }

        // Clean K's triangle list and refresh the planes of the triangles kept; every list that
        // may hold a triangle whose plane changed (the lists of its corners' representatives)
        // sums anew. Most of the planes around K are those of triangles that did not move.
        SmallList& kt = b->fans[static_cast<size_t>(K)].triangles;
        size_t kept = 0;
        dirty.clear();
        // The order number of the planes made now: after those of the points just moved, and
        // before those of every later move.
        const uint32_t planeStamp = b->newOrder();
        b->sumMarks[static_cast<size_t>(K)] = ReductionBuild::SumMark{b->next, 0};
        // A changed plane marks the sums of its corners' representatives, which lie anywhere:
        // they are fetched for every triangle first, so that those misses overlap instead of
        // waiting one after the other behind each plane's computation.
        for (int t : kt)
            for (int k = 0; k < 3; ++k)
                __builtin_prefetch(
                    &b->sumMarks[static_cast<size_t>(b->pts[b->tris[t].corner[k]].rep)]);
        for (int t : kt) {
            if (!b->pairwiseDifferent(t)) continue;
            ReductionBuild::TriRec& tr = b->tris[static_cast<size_t>(t)];
            uint32_t& at = b->planeAt[static_cast<size_t>(t)];
            if (std::max({b->pts[tr.corner[0]].movedAt, b->pts[tr.corner[1]].movedAt,
                          b->pts[tr.corner[2]].movedAt}) <= at) {
                kt[kept++] = t;
                continue;
            }
            at = planeStamp;
            double normal[3];
            planeNormal(normal, b->corner(t, 0), b->corner(t, 1), b->corner(t, 2));
            if (!ReductionBuild::samePlane(normal, tr.n)) {
                for (int k = 0; k < 3; ++k) {
                    const int rep = b->pts[tr.corner[k]].rep;
                    ReductionBuild::SumMark& r = b->sumMarks[static_cast<size_t>(rep)];
                    if (r.valid & ReductionBuild::kBusy) {
                        b->noteBusyPlane(rep);
                        continue;
                    }
                    if (r.valid) dirty.push_back(rep);
                    r = ReductionBuild::SumMark{b->next, 0};
                }
                std::memcpy(tr.n, normal, sizeof normal);
            }
            kt[kept++] = t;
        }
        kt.resize(kept);
        // The sums just made invalid (of K and of far ends, whose lists were fetched above) are
        // summed anew by the re-evaluations below, from triangles scattered like the rest.

        // The walks below read the arrays through their own pointers: a flag written through
        // a byte pointer may alias anything, which would make the compiler load every array's
        // address again after each one.
        ReductionBuild::SideRec* const sideRec = b->sides.data();
        const ReductionBuild::PointRec* const point = b->pts.data();
        const ReductionBuild::SumMark* const sumMark = b->sumMarks.data();
        uint8_t* const visited = b->visited.data();
        size_t listed = busySides.size();
        becomingBusy.clear();
        for (int r : farReps) {
            const SmallList& list = b->fans[static_cast<size_t>(r)].sides;
            listed += list.size();
            if (list.size() >= ReductionBuild::kBusySides && b->costsCompare)
                becomingBusy.push_back(r);
            if (list.cap)
                for (size_t i = 0; i < list.size(); i += 16) __builtin_prefetch(list.data() + i);
        }
        for (int r : farReps)
            for (int c : b->fans[static_cast<size_t>(r)].sides) __builtin_prefetch(&sideRec[c]);
        for (int r : dirty)
            for (int t : b->fans[static_cast<size_t>(r)].triangles) __builtin_prefetch(&b->tris[t]);
        // The lengths below read both end points of every side around the far ends.
        for (int r : farReps)
            for (int c : b->fans[static_cast<size_t>(r)].sides) {
                const ReductionBuild::SideRec& sc = sideRec[c];
                if ((sc.order[0] | sc.order[1]) == 0) continue;
                __builtin_prefetch(&point[sc.start]);
                __builtin_prefetch(&point[sc.end]);
            }
        // A side without candidates (never had any, or lost them: folded, collapsed, too short)
        // changes nothing wherever it is listed, and every later walk of the list would skip it
        // again: it leaves the far end's list here, the others keep their order. The sides kept
        // go to the re-evaluation list, made as long as every side listed at first.
        reevaluate.resize(listed);
        int* const toReevaluate = reevaluate.data();
        size_t found = 0;
        const double shortSide = b->shortSide;
        for (int r : farReps) {
            SmallList& list = b->fans[static_cast<size_t>(r)].sides;
            int* const at = list.data();
            size_t kept = 0;
            for (size_t i = 0, n = list.size(); i < n; ++i) {
                const int c = at[i];
                const ReductionBuild::SideRec& sc = sideRec[c];
                if ((sc.order[0] | sc.order[1]) == 0) continue;
                const ReductionBuild::PointRec& ps = point[sc.start];
                const ReductionBuild::PointRec& pe = point[sc.end];
                // shorterThan's length, from the records in hand.
                if ((Na3DPoint(pe.x, pe.y, pe.z) - Na3DPoint(ps.x, ps.y, ps.z)).squaredLength() <
                    shortSide) {
                    b->removeBoth(c);
                    continue;
                }
                at[kept++] = c;
                visited[c] = 0;
                toReevaluate[found++] = c;
                // Whether a candidate may have changed reads the mark of its removed end's sum,
                // one more level down from the end points just read.
                __builtin_prefetch(&sumMark[ps.rep]);
                __builtin_prefetch(&sumMark[pe.rep]);
            }
            list.resize(kept);
        }
        for (int v : busySides) {
            visited[static_cast<size_t>(v)] = 0;
            toReevaluate[found++] = v;
        }
        reevaluate.resize(found);
        if (ahead >= 0) {
            for (int p : aheadReps) {
                __builtin_prefetch(b->fans[static_cast<size_t>(p)].sides.data());
                __builtin_prefetch(b->fans[static_cast<size_t>(p)].triangles.data());
            }
        }
        // The likely next collapse starts with the sides and triangles of its ends' clusters,
        // whose lists were fetched above: they follow while the re-evaluations below compute.
        if (ahead >= 0) {
            for (int p : aheadReps) {
                for (int v : b->fans[static_cast<size_t>(p)].sides)
                    __builtin_prefetch(&b->sides[v]);
                for (int t : b->fans[static_cast<size_t>(p)].triangles)
                    __builtin_prefetch(&b->tris[t]);
            }
        }
        // The candidates that may have changed first, and the sums their costs read fetched:
        // a re-evaluation changes nothing that decides whether another one may have changed.
        // (Should the order numbers run out and be renumbered meanwhile, a candidate found
        // unchanged before would come out with the values it has, and keep them.)
        if (changed.size() < 2 * reevaluate.size()) changed.resize(2 * reevaluate.size());
        const size_t nChanged = b->findChanged(reevaluate, changed.data());
        b->reevaluateAll(changed.data(), nChanged);
        for (int r : becomingBusy)
            if (b->pts[static_cast<size_t>(r)].rep == r && !b->isBusy(r)) refreshBusy(r);
        for (int q : b->busyTouched) b->pushBusy(q);
        b->busyTouched.clear();
    }

    // ---- The stepping's vertex records, at step 0 (the live mesh never moved).
    record.stepCount = 0;
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) {
            auto* r = new NaTPolyMesh_VertAddedDataForReduction;
            r->index = static_cast<int>(i);
            r->collapsible = b->clusters[i].collapsible;
            m_points[i]->addedData = r;
        }
    });
}
