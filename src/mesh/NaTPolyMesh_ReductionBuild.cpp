// Building the collapse sequence of the triangle-count reduction. The greedy loop runs on flat
// index arrays copied from the solid (positions, side ends and triangles, corner and side
// indices, fan lists): a million-triangle mesh takes hundreds of thousands of collapses, each of
// which re-evaluates the candidates around it, and tag pointers scattered over the heap would
// make every one of those a cache miss. The live mesh is never moved: the steps are recorded
// with the positions the collapses give, and the vertex records that the stepping needs are
// attached at the end.
//
// What a collapse costs: every point carries the planes of the triangles it had at the start,
// and a point that takes another in takes its planes too. The cost of moving one point onto
// another is the summed squared distance of the kept position from the planes of both: the
// surface that the two points stand for, not only the triangles they have now. A chain of cheap
// collapses can therefore not walk a point along a rim and take the rim with it: each step
// adds the distance from all the surface the point took in on its way.
// What a collapse may not do: join two sides into one of more than two triangles (the ends'
// neighbours may have only the two points across the side in common), or turn a triangle that
// survives it over or flat. Such a candidate leaves the queue and waits on a point whose change
// may allow it: it is made again when that point takes part in a collapse, or, for a turned
// triangle, when a neighbour of its removed point moves.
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
#include <unordered_set>
#include <new>
#include <utility>

#include "foundation/NaParallel.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaReductionLimits.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "platform/NaLargePageAllocator.h"
#include "platform/NaLargePages.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// The unit normal of a triangle's plane, zero for a triangle without one
// (naReductionWithoutPlane: a model drawn small keeps its planes).
void planeNormal(double n[3], const Na3DPoint& c0, const Na3DPoint& c1, const Na3DPoint& c2) {
    Na3DPoint c = crossProduct(c1 - c0, c2 - c0);
    if (naReductionWithoutPlane(c, c0, c1, c2)) {
        n[0] = n[1] = n[2] = 0.0;
        return;
    }
    // Scaled by hand: normalize leaves a cross product shorter than 1e-9 as it is, which the
    // triangles of a part drawn in metres have.
    c = c * (1.0 / c.length());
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
    // A point: position, representative (itself while standing for itself) and a mark for the
    // walks that gather neighbours, in half a cache line; the rest of it, read only when it
    // collapses, apart: the other members of its cluster as a list (a linked list would make
    // moving a cluster a chain of cache misses, one member after the other; late in the
    // reduction clusters have dozens of members).
    struct alignas(32) PointRec {
        double x, y, z;
        int rep;
        uint32_t mark;
    };
    struct Cluster {
        bool collapsible;
    };
    // The planes a representative stands for: the sum of the squared distances from the planes
    // of the triangles around its cluster's points at the start, as a function of the offset x
    // from the representative's position: x^T A x + 2 b . x + c, with A as xx, xy, xz, yy, yz,
    // zz. Measured from the point itself, the values stay to the precision of the sides around
    // it wherever the model lies (from the origin, a plane's offset and its square grow with
    // the coordinates, and their rounding outweighed the costs).
    struct Quadric {
        double a[6];
        double b[3];
        double c;
        // The value at offset d.
        double at(double dx, double dy, double dz) const {
            return dx * (dx * a[0] + dy * a[1] + dz * a[2]) +
                   dy * (dx * a[1] + dy * a[3] + dz * a[4]) +
                   dz * (dx * a[2] + dy * a[4] + dz * a[5]) +
                   2 * (b[0] * dx + b[1] * dy + b[2] * dz) + c;
        }
        // Adds q, which is measured from a point that lies d before this one's: at this
        // quadric's offset x, q is read at x + d.
        void addMoved(const Quadric& q, double dx, double dy, double dz) {
            const double c0 = q.at(dx, dy, dz);
            const double bx = q.b[0] + q.a[0] * dx + q.a[1] * dy + q.a[2] * dz;
            const double by = q.b[1] + q.a[1] * dx + q.a[3] * dy + q.a[4] * dz;
            const double bz = q.b[2] + q.a[2] * dx + q.a[4] * dy + q.a[5] * dz;
            for (int i = 0; i < 6; ++i) a[i] += q.a[i];
            b[0] += bx;
            b[1] += by;
            b[2] += bz;
            c += c0;
        }
    };
    // A side: ends and its two candidates ([1] keeps the end), each with its cost when it was
    // made and its order number (0 once absent), in half a cache line. The two candidates of a
    // side are made with one length.
    struct alignas(32) SideRec {
        int start, end;
        uint32_t order[2];
        float cost[2];
        double squaredLength;
    };
    static_assert(sizeof(SideRec) == 32);
    // The triangles on either side of a side: its first triangle runs along it from start to
    // end. When a collapse folds one of a triangle's sides onto another, the side that stays
    // takes over the folded side's other triangle.
    struct SideTriangles {
        int first, second;
    };
    // Per side: folded onto another (it leads nowhere from then on), and per candidate whether
    // it waits on a point's list.
    static constexpr uint8_t kFolded = 1;
    static constexpr uint8_t kWaiting = 2;  // << keepEnd
    // A triangle: corner points, sides (side k runs from corner k to corner k + 1), and the
    // unit normal it started with (zero for one without a plane, or not selected).
    struct TriRec {
        int corner[3], side[3];
        float n[3];
    };
    LargeVector<PointRec> pts;
    LargeVector<Cluster> clusters;
    LargeVector<SmallList> members;
    LargeVector<Quadric> quadrics;
    LargeVector<SideRec> sides;
    LargeVector<SideTriangles> sideTris;
    LargeVector<uint8_t> sideFlags;
    LargeVector<TriRec> tris;
    // A point's lists of the sides that have candidates and of the triangles around it, in
    // neighbouring cache lines: the loop reads both lists of the points at either end of a
    // collapse, and the processor fetches the other line of an aligned pair with the one it
    // misses. Folded sides and vanished triangles leave them when the point next keeps a collapse.
    struct alignas(128) Fan {
        SmallList sides, triangles;
    };
    LargeVector<Fan> fans;
    // The candidates that wait, each on one point's list (a chain through `waiting`, -1 ends
    // it): they are made again, and the list emptied, when the point takes part in a collapse.
    struct Waiting {
        uint32_t sideDir;
        int next;
    };
    LargeVector<int> waitingFirst;
    std::vector<Waiting> waiting;
    uint32_t markNow = 0;
    // Per point, whether it has been busy (kBusyTriangles or more in its list), and the pairs of
    // busy points that are neighbours.
    LargeVector<uint8_t> busy;
    std::unordered_set<uint64_t> busyPairs;

    Na3DPoint pos(int i) const {
        const PointRec& p = pts[static_cast<size_t>(i)];
        return Na3DPoint(p.x, p.y, p.z);
    }
    int repOf(int point) const { return pts[static_cast<size_t>(point)].rep; }

    // Whether side s is shorter than a length, given as its squaredLimit: the same answer as
    // comparing the side's length, without the square root.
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
    // The squared length below which a side has no candidates (naReductionShortSide), set from
    // the model's size.
    double shortSide = 0.0;

    // A triangle is there while its corners stand for three different points; a collapse of
    // one of its sides takes it away.
    bool present(const TriRec& t) const {
        const int a = repOf(t.corner[0]), b = repOf(t.corner[1]), c = repOf(t.corner[2]);
        return a != b && b != c && a != c;
    }
    // A side leads somewhere while it is not folded onto another and its ends stand for two
    // different points.
    bool leads(int s) const {
        return !(sideFlags[static_cast<size_t>(s)] & kFolded) &&
               repOf(sides[static_cast<size_t>(s)].start) !=
                   repOf(sides[static_cast<size_t>(s)].end);
    }

    // The cost of a candidate: the planes of both ends' clusters at the kept end's position.
    // The kept end's own planes are measured where it stands, the removed end's from the removed
    // end over the side.
    double cost(int s, bool keepEnd) const {
        const SideRec& r = sides[static_cast<size_t>(s)];
        const int K = repOf(keepEnd ? r.end : r.start), R = repOf(keepEnd ? r.start : r.end);
        const PointRec& k = pts[static_cast<size_t>(K)];
        const PointRec& m = pts[static_cast<size_t>(R)];
        const double c = quadrics[static_cast<size_t>(R)].at(k.x - m.x, k.y - m.y, k.z - m.z) +
                         quadrics[static_cast<size_t>(K)].c;
        // A sum of squares: below zero only by rounding.
        return c > 0 ? c : 0.0;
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
    // and within 1e18: every point then lies less than 4e18 from every plane, and every cost, a
    // sum of such squared distances over at most the triangles' planes, is finite in doubles
    // (its float may be infinite, which still compares). Points only ever move onto other
    // points' positions.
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
    bool present(size_t sd) const { return sides[sd >> 1].order[sd & 1] != 0; }
    bool bothPresent(int s) const { return present(2 * size_t(s)) && present(2 * size_t(s) + 1); }
    bool stale(const Entry& e) const {
        return sides[e.sideDir >> 1].order[e.sideDir & 1] != e.order;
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
    // A point of many sides (the centre of a finely segmented cap) makes all of its candidates
    // anew whenever it keeps a collapse, and nearly all of those entries go stale long before
    // they would come to the top or a refill would weed them out: left there, they would grow
    // the heap, a tier or the overflow by the point's whole fan at every such collapse. A list
    // drops its stale entries as soon as it holds twice the live candidates and a heap more: a pass
    // costs what writing the entries since the last one cost, and which entries wait where never
    // decides which candidate is the cheapest.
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
    // their order.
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

    // ---- Candidates made, waiting and made again.
    // Makes candidate sd (2 * side + 1 keeps the end) with its cost now, unless it is present
    // with the same cost and length already (its place among equals would not change). `length`
    // is the side's squared length now, `before` the one its candidates were made with.
    void setCandidate(size_t sd, double before, double length) {
        SideRec& r = sides[sd >> 1];
        const float c = static_cast<float>(cost(static_cast<int>(sd >> 1), (sd & 1) != 0));
        uint32_t& order = r.order[sd & 1];
        if (order != 0 && c == r.cost[sd & 1] && length == before) return;
        if (order == 0) ++liveCount;
        sideFlags[sd >> 1] &= static_cast<uint8_t>(~(kWaiting << (sd & 1)));
        r.cost[sd & 1] = c;
        order = newOrder();
        push(Entry{length, c, static_cast<uint32_t>(sd), order});
    }
    // Both candidates of a side that leads somewhere, made again: for a side too short to
    // collapse, none.
    void setCandidates(int s) {
        SideRec& r = sides[static_cast<size_t>(s)];
        const double before = r.squaredLength;
        r.squaredLength = (pos(r.end) - pos(r.start)).squaredLength();
        if (r.squaredLength < shortSide) {
            removeBoth(s);
            sideFlags[static_cast<size_t>(s)] &= kFolded;
            return;
        }
        setCandidate(2 * size_t(s) + 1, before, r.squaredLength);
        setCandidate(2 * size_t(s), before, r.squaredLength);
    }
    // Candidate sd (out of the queue) waits on point p.
    void wait(size_t sd, int p) {
        sideFlags[sd >> 1] |= static_cast<uint8_t>(kWaiting << (sd & 1));
        waiting.push_back(Waiting{static_cast<uint32_t>(sd), waitingFirst[static_cast<size_t>(p)]});
        waitingFirst[static_cast<size_t>(p)] = static_cast<int>(waiting.size() - 1);
    }
    // The candidates waiting on p are made again (those made again meanwhile, or whose side
    // no longer leads anywhere, are passed over).
    void wake(int p) {
        int i = waitingFirst[static_cast<size_t>(p)];
        waitingFirst[static_cast<size_t>(p)] = -1;
        for (; i >= 0; i = waiting[static_cast<size_t>(i)].next) {
            const size_t sd = waiting[static_cast<size_t>(i)].sideDir;
            const int s = static_cast<int>(sd >> 1);
            if (!(sideFlags[sd >> 1] & (kWaiting << (sd & 1)))) continue;
            sideFlags[sd >> 1] &= static_cast<uint8_t>(~(kWaiting << (sd & 1)));
            if (!leads(s)) continue;
            SideRec& r = sides[sd >> 1];
            const double before = r.squaredLength;
            r.squaredLength = (pos(r.end) - pos(r.start)).squaredLength();
            if (r.squaredLength < shortSide) continue;
            setCandidate(sd, before, r.squaredLength);
        }
    }

    // ---- Whether a collapse keeps the surface as it is: R onto K over side S.
    // The point across side S in triangle t (-1 when t is gone or has no such corner).
    int across(int t, int R, int K) const {
        if (t < 0) return -1;
        const TriRec& tr = tris[static_cast<size_t>(t)];
        if (!present(tr)) return -1;
        int out = -1, seen = 0;
        for (int k = 0; k < 3; ++k) {
            const int r = repOf(tr.corner[k]);
            if (r == R || r == K)
                ++seen;
            else
                out = r;
        }
        return seen == 2 ? out : -1;
    }
    // Two marks no point carries yet; returns the first.
    uint32_t newMarks() {
        if (markNow >= UINT32_MAX - 2) {
            for (PointRec& p : pts) p.mark = 0;
            markNow = 0;
        }
        markNow += 2;
        return markNow - 1;
    }
    // Calls visit(r) once for every point r that shares a triangle with p (p itself not),
    // marking each with `mark`.
    template <class Visit>
    void forNeighbours(int p, uint32_t mark, Visit&& visit) {
        for (int t : fans[static_cast<size_t>(p)].triangles) {
            const TriRec& tr = tris[static_cast<size_t>(t)];
            if (!present(tr)) continue;
            for (int k = 0; k < 3; ++k) {
                const int r = repOf(tr.corner[k]);
                if (r == p || pts[static_cast<size_t>(r)].mark == mark) continue;
                pts[static_cast<size_t>(r)].mark = mark;
                visit(r);
            }
        }
    }
    // Marks p's neighbours and returns how many there are.
    size_t markNeighbours(int p, uint32_t mark) {
        size_t n = 0;
        forNeighbours(p, mark, [&n](int) { ++n; });
        return n;
    }
    // p's neighbours, into `out`.
    void neighboursOf(int p, std::vector<int>& out) {
        out.clear();
        forNeighbours(p, newMarks(), [&out](int r) { out.push_back(r); });
    }
    // Whether p shares a triangle with q, read off p's list.
    bool listed(int p, int q) const {
        for (int t : fans[static_cast<size_t>(p)].triangles) {
            const TriRec& tr = tris[static_cast<size_t>(t)];
            if (!present(tr)) continue;
            for (int k = 0; k < 3; ++k)
                if (repOf(tr.corner[k]) == q) return true;
        }
        return false;
    }
    // Points of many triangles (a cap's centre, a cone's apex, a sphere's poles) are not walked
    // to learn what they are next to: whether two of them are neighbours is kept apart.
    static constexpr size_t kBusyTriangles = 64;
    static uint64_t pairKey(int p, int q) {
        return p < q ? (uint64_t(uint32_t(p)) << 32) | uint32_t(q)
                     : (uint64_t(uint32_t(q)) << 32) | uint32_t(p);
    }
    bool neighbours(int p, int q) const {
        if (!busy[static_cast<size_t>(p)]) return listed(p, q);
        if (!busy[static_cast<size_t>(q)]) return listed(q, p);
        return busyPairs.count(pairKey(p, q)) != 0;
    }
    // Whether triangle t (of R's, without K) turns over or becomes flat when R moves onto K's
    // position `to`: flat for its own sides' lengths, as the reduced copy's repair of flat
    // triangles sees it too (that would collapse its middle corner away, unchecked).
    bool spoiled(const TriRec& tr, int R, const Na3DPoint& to) const {
        Na3DPoint c[3], d[3];
        for (int k = 0; k < 3; ++k) {
            const int r = repOf(tr.corner[k]);
            c[k] = pos(r);
            d[k] = r == R ? to : c[k];
        }
        const Na3DPoint before = crossProduct(c[1] - c[0], c[2] - c[0]);
        const Na3DPoint after = crossProduct(d[1] - d[0], d[2] - d[0]);
        if (!(dotProduct(before, after) > 0)) return true;
        // Nor may it turn by 60 degrees or more from the way it faced at the start: many
        // collapses that each turn it a little would turn it over, and on a curved surface a
        // sliver standing up from it (its corners on the surface, its face across it) costs
        // next to nothing.
        const Na3DPoint start(tr.n[0], tr.n[1], tr.n[2]);
        if (start.squaredLength() > 0 &&
            !(dotProduct(start, after) >
              0.5 * std::sqrt(start.squaredLength() * after.squaredLength())))
            return true;
        return naReductionWithoutPlane(after, d[0], d[1], d[2]);
    }
    // Around R from triangle t over its side to point p: the next triangle and its far corner.
    // False where the solid does not lead on (a side already gone, a triangle not there).
    bool stepAround(int& t, int& p, int R) const {
        const TriRec& tr = tris[static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const SideRec& s = sides[static_cast<size_t>(tr.side[k])];
            const int a = repOf(s.start), b = repOf(s.end);
            if (!((a == R && b == p) || (a == p && b == R))) continue;
            const SideTriangles& st = sideTris[static_cast<size_t>(tr.side[k])];
            const int next = st.first == t ? st.second : st.first;
            if (next < 0 || next == t || !present(tris[static_cast<size_t>(next)])) return false;
            for (int j = 0; j < 3; ++j) {
                const int r = repOf(tris[static_cast<size_t>(next)].corner[j]);
                if (r != R && r != p) {
                    t = next;
                    p = r;
                    return true;
                }
            }
            return false;
        }
        return false;
    }
    // Whether R may collapse onto K over side S; if not, the points on whose change the
    // candidate waits (-1 for none: it leaves the queue until its side is made again).
    struct Verdict {
        bool taken;
        int waitOn[2];
    };
    Verdict refusal(int S, int R, int K) {
        constexpr Verdict kTaken{true, {-1, -1}};
        const int t1 = sideTris[static_cast<size_t>(S)].first;
        const int t2 = sideTris[static_cast<size_t>(S)].second;
        const int o1 = across(t1, R, K), o2 = across(t2, R, K);
        if (o1 < 0 || o2 < 0 || o1 == o2) return Verdict{false, {-1, -1}};
        // For a busy R, the triangles next to the side's own are looked at first: where a
        // collapse most often spoils one, found without walking all of R's triangles. A spoiled
        // triangle changes when one of its other corners moves: the candidate waits on them.
        const Na3DPoint to = pos(K);
        Verdict spoilt{false, {-1, -1}};
        auto spoiledAt = [&](int t) {
            const TriRec& tr = tris[static_cast<size_t>(t)];
            int other[2] = {-1, -1}, n = 0;
            for (int k = 0; k < 3; ++k) {
                const int r = repOf(tr.corner[k]);
                if (r == K) return false;  // one of the side's own
                if (r != R && n < 2) other[n++] = r;
            }
            if (!spoiled(tr, R, to)) return false;
            spoilt = Verdict{false, {other[0], other[1]}};
            return true;
        };
        if (busy[static_cast<size_t>(R)]) {
            int a = t1, pa = o1, b = t2, pb = o2;
            for (int i = 0; i < 4; ++i) {
                if (stepAround(a, pa, R) && a != t2 && spoiledAt(a)) return spoilt;
                if (stepAround(b, pb, R) && b != t1 && spoiledAt(b)) return spoilt;
            }
        }
        // The neighbours the two ends have in common: only the two points across the side, or
        // the side's triangles would become one with others. Between points of a few triangles
        // each, the one end's neighbours are marked and the other's walked; a busy end is asked
        // instead whether each neighbour of the other end is its neighbour too.
        const bool rFirst = fans[static_cast<size_t>(R)].triangles.size() <=
                            fans[static_cast<size_t>(K)].triangles.size();
        const int small = rFirst ? R : K, large = rFirst ? K : R;
        size_t smallCount = 0, largeCount = 0;
        if (!busy[static_cast<size_t>(large)]) {
            const uint32_t first = newMarks();
            smallCount = markNeighbours(small, first);
            // The large end's neighbours take the second mark, so that each counts once.
            for (int t : fans[static_cast<size_t>(large)].triangles) {
                const TriRec& tr = tris[static_cast<size_t>(t)];
                if (!present(tr)) continue;
                for (int k = 0; k < 3; ++k) {
                    const int r = repOf(tr.corner[k]);
                    if (r == large) continue;
                    uint32_t& m = pts[static_cast<size_t>(r)].mark;
                    if (m == markNow) continue;
                    if (m == first && r != small && r != o1 && r != o2)
                        return Verdict{false, {r, -1}};
                    m = markNow;
                    ++largeCount;
                }
            }
        } else {
            smallCount = markNeighbours(small, newMarks());
            for (int t : fans[static_cast<size_t>(small)].triangles) {
                const TriRec& tr = tris[static_cast<size_t>(t)];
                if (!present(tr)) continue;
                for (int k = 0; k < 3; ++k) {
                    const int r = repOf(tr.corner[k]);
                    if (r != small && r != large && r != o1 && r != o2 && neighbours(r, large))
                        return Verdict{false, {r, -1}};
                }
            }
            largeCount = smallCount == 3 ? markNeighbours(large, newMarks()) : 0;
        }
        // Two points of three neighbours each with two in common: the two triangles on either
        // side would come to lie on each other (a tetrahedron).
        if (smallCount == 3 && largeCount == 3) return Verdict{false, {-1, -1}};
        // Every triangle of R that stays.
        for (int t : fans[static_cast<size_t>(R)].triangles)
            if (present(tris[static_cast<size_t>(t)]) && spoiledAt(t)) return spoilt;
        return kTaken;
    }

    // ---- One collapse: R's cluster onto K's position, R's planes and lists into K's.
    // The side that S's triangle t folds away (the one between R and the point across) leaves;
    // the one between K and that point takes over its other triangle.
    void fold(int t, int R, int K) {
        const TriRec& tr = tris[static_cast<size_t>(t)];
        int gone = -1, stays = -1;
        for (int k = 0; k < 3; ++k) {
            const int s = tr.side[k];
            const int a = repOf(sides[static_cast<size_t>(s)].start);
            const int b = repOf(sides[static_cast<size_t>(s)].end);
            if ((a == R) != (b == R) && a != K && b != K) gone = s;
            if ((a == K) != (b == K) && a != R && b != R) stays = s;
        }
        if (gone < 0 || stays < 0) return;
        removeBoth(gone);
        sideFlags[static_cast<size_t>(gone)] = kFolded;
        SideTriangles& g = sideTris[static_cast<size_t>(gone)];
        const int beyond = g.first == t ? g.second : g.first;
        SideTriangles& st = sideTris[static_cast<size_t>(stays)];
        if (st.first == t)
            st.first = beyond;
        else if (st.second == t)
            st.second = beyond;
        if (beyond >= 0)
            for (int& s : tris[static_cast<size_t>(beyond)].side)
                if (s == gone) s = stays;
    }

    std::vector<int> around;  // a collapse's removed point's neighbours

    void collapse(NaTPolyMesh_ReductionRecord& record, int R, int K) {
        // The pairs of busy neighbours that R's take the place of K's (R's neighbours become
        // K's); a point that becomes busy finds its busy neighbours.
        const bool busyMerge = busy[static_cast<size_t>(R)] || busy[static_cast<size_t>(K)] ||
                               fans[static_cast<size_t>(R)].triangles.size() +
                                       fans[static_cast<size_t>(K)].triangles.size() >=
                                   kBusyTriangles;
        if (busyMerge) {
            neighboursOf(R, around);
            if (busy[static_cast<size_t>(R)])
                for (int y : around)
                    if (busy[static_cast<size_t>(y)]) busyPairs.erase(pairKey(R, y));
        }
        record.addStep(R, K);
        const size_t i = record.offsets.size() - 1;
        record.offsets[i] = pos(R) - pos(K);
        record.removedPositions[i] = pos(R);
        const PointRec to = pts[static_cast<size_t>(K)];
        const PointRec from = pts[static_cast<size_t>(R)];
        quadrics[static_cast<size_t>(K)].addMoved(quadrics[static_cast<size_t>(R)], to.x - from.x,
                                                  to.y - from.y, to.z - from.z);
        auto move = [&](int m) {
            PointRec& p = pts[static_cast<size_t>(m)];
            p.x = to.x;
            p.y = to.y;
            p.z = to.z;
            p.rep = K;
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
        km.reserve(km.size() + 1 + n);
        int* const joined = km.data();
        joined[km.n] = R;
        std::memcpy(joined + km.n + 1, m, n * sizeof(int));
        km.n += static_cast<uint32_t>(1 + n);
        rm.release();
        // K's lists and R's joined, with what no longer leads anywhere or is gone left out.
        auto join = [](SmallList& to, SmallList& from, auto&& keep) {
            to.reserve(to.size() + from.size());
            int* const at = to.data();
            size_t kept = 0;
            for (size_t j = 0, e = to.size(); j < e; ++j)
                if (keep(at[j])) at[kept++] = at[j];
            for (int v : from)
                if (keep(v)) at[kept++] = v;
            to.resize(kept);
            from.release();
        };
        join(fans[static_cast<size_t>(K)].sides, fans[static_cast<size_t>(R)].sides,
             [this](int s) { return leads(s); });
        join(fans[static_cast<size_t>(K)].triangles, fans[static_cast<size_t>(R)].triangles,
             [this](int t) { return present(tris[static_cast<size_t>(t)]); });
        if (!busyMerge) return;
        if (!busy[static_cast<size_t>(K)]) {
            if (fans[static_cast<size_t>(K)].triangles.size() < kBusyTriangles) return;
            busy[static_cast<size_t>(K)] = 1;
            neighboursOf(K, around);
        }
        for (int y : around)
            if (y != K && busy[static_cast<size_t>(y)]) busyPairs.insert(pairKey(K, y));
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
    // The model's size, each block's box apart.
    std::vector<NaPointBounds> boxes((static_cast<size_t>(nP) + kBlock - 1) / kBlock);
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        bool far = false;
        NaPointBounds& box = boxes[a / kBlock];
        for (size_t i = a; i < e; ++i) {
            const Point* p = m_points[i];
            b->pts[i] = ReductionBuild::PointRec{p->x, p->y, p->z, static_cast<int>(i), 0};
            b->clusters[i] = ReductionBuild::Cluster{false};
            incident[i] = p->incidentTriangle ? indexOf(p->incidentTriangle->addedData) : -1;
            // Written so that NaN counts as far.
            far = far ||
                  !(std::fabs(p->x) <= 1e18 && std::fabs(p->y) <= 1e18 && std::fabs(p->z) <= 1e18);
            box.add(p->x, p->y, p->z);
        }
        if (far) farPoint.store(true, std::memory_order_relaxed);
    });
    b->costsCompare = !farPoint.load();
    {
        NaPointBounds box;
        for (const NaPointBounds& part : boxes) box.add(part);
        const double shortest = naReductionShortSide(box.diagonal());
        b->shortSide = shortest > 0 ? ReductionBuild::squaredLimit(shortest) : 0.0;
    }
    b->sides.resize(static_cast<size_t>(nS));
    b->sideTris.resize(static_cast<size_t>(nS));
    b->sideFlags.resize(static_cast<size_t>(nS));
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
            b->sideFlags[i] = 0;
        }
    });
    b->tris.resize(static_cast<size_t>(nT));
    // The unit normals of the selected triangles' planes, for the planes the points start with.
    LargeVector<std::array<double, 3>> normals(static_cast<size_t>(nT));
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
            double* n = normals[j].data();
            n[0] = n[1] = n[2] = 0.0;
            if (selected[j])
                planeNormal(n, b->pos(r.corner[0]), b->pos(r.corner[1]), b->pos(r.corner[2]));
            for (int k = 0; k < 3; ++k) r.n[k] = static_cast<float>(n[k]);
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
    b->quadrics.resize(static_cast<size_t>(nP));
    b->waitingFirst.assign(static_cast<size_t>(nP), -1);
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
            b->quadrics[static_cast<size_t>(i)] = ReductionBuild::Quadric{};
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
                    // A triangle across the side that does not have the point as the corner
                    // there (a twisted fan of a damaged solid): the fan is not followed into it,
                    // and the point is not collapsible.
                    if (tris[next].corner[c] != i) {
                        open = true;
                        break;
                    }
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
                    if (c < 0 || tris[next].corner[c] != i) break;
                    fan.push_back(next);
                    t = next;
                }
            }
            // Every point's triangles: a collapse asks what its ends' neighbours are next to.
            b->fans[static_cast<size_t>(i)].triangles.assign(fan.begin(), fan.end());
            bool ok = !open;
            for (int t : fan) ok = ok && selected[static_cast<size_t>(t)];
            if (!ok) continue;
            b->clusters[static_cast<size_t>(i)].collapsible = true;
            b->fans[static_cast<size_t>(i)].sides.assign(around.begin(), around.end());
        }
    });

    // ---- Only sides between collapsible points have candidates, and only those stay on the
    // lists. Each collapsible point starts with the planes of the triangles around it, all
    // through the point itself: x^T (sum of n n^T) x from its own position.
    auto hasCandidates = [&](size_t s) {
        return b->clusters[static_cast<size_t>(sides[s].start)].collapsible &&
               b->clusters[static_cast<size_t>(sides[s].end)].collapsible;
    };
    forBlocks(static_cast<size_t>(nP), [&](size_t a, size_t e) {
        for (size_t i = a; i < e; ++i) {
            if (!b->clusters[i].collapsible) continue;
            SmallList& around = b->fans[i].sides;
            size_t kept = 0;
            for (size_t j = 0; j < around.size(); ++j)
                if (hasCandidates(static_cast<size_t>(around[j]))) around[kept++] = around[j];
            around.resize(kept);
            ReductionBuild::Quadric& q = b->quadrics[i];
            for (int t : b->fans[i].triangles) {
                const double* n = normals[static_cast<size_t>(t)].data();
                q.a[0] += n[0] * n[0];
                q.a[1] += n[0] * n[1];
                q.a[2] += n[0] * n[2];
                q.a[3] += n[1] * n[1];
                q.a[4] += n[1] * n[2];
                q.a[5] += n[2] * n[2];
            }
        }
    });
    LargeVector<std::array<double, 3>>().swap(normals);
    b->busy.resize(static_cast<size_t>(nP));
    std::vector<int> busyPoints;
    for (size_t i = 0; i < static_cast<size_t>(nP); ++i) {
        b->busy[i] = b->fans[i].triangles.size() >= ReductionBuild::kBusyTriangles;
        if (b->busy[i]) busyPoints.push_back(static_cast<int>(i));
    }
    for (int p : busyPoints) {
        b->neighboursOf(p, b->around);
        for (int q : b->around)
            if (b->busy[static_cast<size_t>(q)]) b->busyPairs.insert(ReductionBuild::pairKey(p, q));
    }

    // ---- Two candidates per side between collapsible points, keep end first, numbered in side
    // order: each block counts its sides first, and the counts before it give its numbers.
    const size_t blocks = (static_cast<size_t>(nS) + kBlock - 1) / kBlock;
    std::vector<size_t> firstOfBlock(blocks + 1, 0);
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        for (size_t s = a; s < e; ++s) firstOfBlock[a / kBlock + 1] += hasCandidates(s);
    });
    for (size_t k = 0; k < blocks; ++k) firstOfBlock[k + 1] += firstOfBlock[k];
    const size_t withRecord = firstOfBlock[blocks];
    if (2 * withRecord + 1 >= UINT32_MAX) throw std::bad_alloc();  // more than the order numbers
    // The first candidates are all in the overflow, which is read off the side records at the
    // first refill. A side too short to collapse has none.
    b->overflow.reserve(2 * withRecord);
    std::vector<size_t> madeInBlock(blocks, 0);
    forBlocks(static_cast<size_t>(nS), [&](size_t a, size_t e) {
        size_t at = 2 * firstOfBlock[a / kBlock], made = 0;
        for (size_t s = a; s < e; ++s) {
            if (!hasCandidates(s)) continue;
            ReductionBuild::SideRec& r = b->sides[s];
            r.squaredLength = (b->pos(r.end) - b->pos(r.start)).squaredLength();
            if (r.squaredLength >= b->shortSide) {
                r.cost[1] = static_cast<float>(b->cost(static_cast<int>(s), true));
                r.order[1] = static_cast<uint32_t>(at + 1);
                r.cost[0] = static_cast<float>(b->cost(static_cast<int>(s), false));
                r.order[0] = static_cast<uint32_t>(at + 2);
                made += 2;
            }
            at += 2;
        }
        madeInBlock[a / kBlock] = made;
    });
    b->next = static_cast<uint32_t>(2 * withRecord + 1);
    b->liveCount = 0;
    for (size_t made : madeInBlock) b->liveCount += made;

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
    const size_t total = std::max<size_t>(b->liveCount, 1);
    std::time_t lastSecond = std::time(nullptr);
    for (;;) {
        while (!b->heap.empty() && b->stale(b->heap.front())) b->popTop();
        if (b->heap.empty()) {
            if (!b->queued()) break;
            b->refill();
            continue;
        }
        if (progress) {
            const std::time_t now = std::time(nullptr);
            if (now != lastSecond) {
                lastSecond = now;
                // Candidates made again after waiting count as work still to do.
                const size_t done = total - std::min(total, b->liveCount);
                progress->setProgress(static_cast<double>(done) / static_cast<double>(total));
                char text[64];
                std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(done),
                              static_cast<int>(total));
                progress->setDetailText(
                    std::wstring(text, text + std::char_traits<char>::length(text)));
            }
        }
        const ReductionBuild::Entry top = b->heap.front();
        // A cost no float holds is no measure of a collapse: the sequence ends there. (Every
        // other cost is the planes' distances in the model's own units, however large.)
        if (top.cost == HUGE_VALF) break;
        const int S = static_cast<int>(top.sideDir >> 1);
        const bool keepEnd = (top.sideDir & 1) != 0;
        const ReductionBuild::SideRec& sr = b->sides[static_cast<size_t>(S)];
        const int K = b->repOf(keepEnd ? sr.end : sr.start);
        const int R = b->repOf(keepEnd ? sr.start : sr.end);
        if (K == R || b->shorterThan(S, b->shortSide)) {
            b->removeBoth(S);
            continue;
        }
        const ReductionBuild::Verdict verdict = b->refusal(S, R, K);
        if (!verdict.taken) {
            b->remove(top.sideDir);
            for (int p : verdict.waitOn)
                if (p >= 0) b->wait(top.sideDir, p);
            continue;
        }
        b->removeBoth(S);
        for (int t : {b->sideTris[static_cast<size_t>(S)].first,
                      b->sideTris[static_cast<size_t>(S)].second})
            b->fold(t, R, K);
        b->collapse(record, R, K);
        // What changed: the planes K stands for and the sides it has, and with them every
        // candidate of its sides; and what waits on R or K.
        b->wake(R);
        b->wake(K);
        for (int s : b->fans[static_cast<size_t>(K)].sides) b->setCandidates(s);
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
