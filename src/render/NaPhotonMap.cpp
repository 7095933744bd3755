#include "render/NaPhotonMap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "foundation/NaParallel.h"
#include "foundation/NaThreadRuns.h"
#include "platform/NaLargePages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kInvPi = 0.318309886183791f;

// Storing blocks: 2^16 photons each (their records fill one 2 MiB page), up to 2^15 blocks.
constexpr int kBlockBits = 16;
constexpr uint64_t kBlockSize = uint64_t(1) << kBlockBits;
constexpr uint64_t kMaxBlocks = uint64_t(1) << 15;
constexpr uint64_t kMaxPhotons = kBlockSize * kMaxBlocks - 1;

// The slots a storing thread takes at a time.
constexpr uint64_t kSlotRun = 256;

// Every map (and every rescaling of one) names its runs of slots anew.
std::atomic<uint64_t> s_runOwners{1};

// Node flags.
constexpr uint8_t kStored = 1;            // the slot holds a photon
constexpr uint8_t kHasNormal = 2;         // stored with its surface normal
constexpr uint8_t kEvery4th = 4;          // every fourth photon stored with a normal
constexpr uint8_t kEvery64th = 8;         // every sixty-fourth

// Precomputed estimates are used on surfaces whose normals agree to within about 25 degrees.
constexpr float kNormalAgreement = 0.9f;

// The shells of cells around a point's cell that the nearest-estimate search reads in the
// facing grid before it leaves the rest to the tree.
constexpr int kFacingShells = 3;

// The 26 neighbours of a cell in the order the nearest-estimate search reads them: those across
// a face first, then along an edge, then at a corner, each group in z, y, x order.
struct NeighbourStep {
    int8_t d[3];  // x, y, z
};
constexpr std::array<NeighbourStep, 26> neighbourSteps() {
    std::array<NeighbourStep, 26> steps{};
    int at = 0;
    for (int sides = 1; sides <= 3; ++sides)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx != 0) + (dy != 0) + (dz != 0) == sides)
                        steps[size_t(at++)] = NeighbourStep{{int8_t(dx), int8_t(dy), int8_t(dz)}};
    return steps;
}
constexpr std::array<NeighbourStep, 26> kNeighbourSteps = neighbourSteps();

// The states of a kept estimate: not made, being made by one thread, its irradiance there.
constexpr uint32_t kEstimateNotMade = 0, kEstimateMaking = 1, kEstimateMade = 2;

// Searches that want at most this many photons keep their buffer on the stack.
constexpr int kStackHeap = 512;

int16_t packUnit(float v) {
    const float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return int16_t(std::lround(s));
}

float unpackUnit(int16_t v) {
    return float(v) * (1.0f / 32767.0f);
}

// A unit normal in 32 bits: three signed 10-bit fractions, bit 31 set.
uint32_t packNormal(const float* n) {
    uint32_t out = 1u << 31;
    for (int k = 0; k < 3; ++k) {
        const long q = std::lround(std::clamp(n[k], -1.0f, 1.0f) * 511.0f);
        out |= (uint32_t(q) & 0x3FFu) << (10 * k);
    }
    return out;
}

void unpackNormal(uint32_t packed, float* n) {
    for (int k = 0; k < 3; ++k) {
        int q = int((packed >> (10 * k)) & 0x3FFu);
        if (q & 0x200) q -= 0x400;
        n[k] = float(q) * (1.0f / 511.0f);
    }
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (int k = 0; k < 3; ++k) n[k] /= len;
}

unsigned threadCount(unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return std::min(threads, 256u);
}

// Light work (a copy, a count, a pass over flags) is shared among threads by runs of this many
// items at least: a thread's start and end cost more than a smaller share, and far more while
// the machine has more threads to run than processors.
constexpr size_t kLightShare = 65536;

// The threads for `items` items of light work: one per kLightShare items, at least one.
unsigned lightThreads(size_t items, unsigned threads) {
    return unsigned(std::clamp<size_t>(items / kLightShare, 1, threadCount(threads)));
}

// job(j) for every j below count, on up to threadCount(threads) threads that each take the next
// run of 256 in turn: the results do not depend on the split. An exception thrown by a job
// reaches the caller.
template <class Job>
void inRunsOf256(size_t count, unsigned threads, const Job& job) {
    NaParallelFor(count, 256, threadCount(threads), job);
}

// job(c) for every c below count, each on whichever of up to threadCount(threads) threads is
// free next: for work split into pieces whose results are merged in the order of c.
template <class Job>
void eachPiece(size_t count, unsigned threads, const Job& job) {
    NaParallelFor(count, 1, threadCount(threads), job);
}

// Sorts items[0..count) by `less` on up to `threads` threads: pieces sorted side by side, then
// merged pairwise, round by round. The result is that of one sort whatever the threads, as
// long as `less` orders every two items that differ.
template <class Item, class Less>
void sortInPieces(Item* items, size_t count, unsigned threads, const Less& less) {
    const size_t pieces = std::max<size_t>(1, std::min<size_t>(threadCount(threads), count / 4096));
    std::vector<size_t> bound(pieces + 1);
    for (size_t p = 0; p <= pieces; ++p) bound[p] = p * count / pieces;
    eachPiece(pieces, threads,
              [&](size_t p) { std::sort(items + bound[p], items + bound[p + 1], less); });
    for (size_t width = 1; width < pieces; width *= 2) {
        const size_t merges = (pieces + 2 * width - 1) / (2 * width);
        eachPiece(merges, threads, [&](size_t m) {
            const size_t a = 2 * width * m, b = std::min(pieces, a + width),
                         c = std::min(pieces, a + 2 * width);
            if (b < c)
                std::inplace_merge(items + bound[a], items + bound[b], items + bound[c], less);
        });
    }
}

// The axis of a box: x when its extent is strictly larger than both others, else y when its
// extent is strictly larger than z's, else z.
int splitAxisOf(const float* boxMax, const float* boxMin) {
    const float ext[3] = {boxMax[0] - boxMin[0], boxMax[1] - boxMin[1], boxMax[2] - boxMin[2]};
    if (ext[0] > ext[1] && ext[0] > ext[2]) return 0;
    if (ext[1] > ext[2]) return 1;
    return 2;
}

// A segment items[start..end] (1-based, inclusive) of the items being arranged into a
// left-balanced kd-tree in heap order, to become the subtree at output node `node` (the item at
// node i, its subtrees at 2i and 2i + 1), with the box its items lie in.
struct BalanceSegment {
    int start, end, node;
    float boxMax[3], boxMin[3];
};

// Segments of more items than this are tasks of their own when balancing on several threads.
constexpr int kBalanceTask = 16384;

// Splits a segment of at least two items at its median on the longer side of its box: the
// median goes to the segment's node, a side of one item to its child node at once, and a side
// of more to `side` (left first). `place(node, item, axis)` writes one output node.
template <class Item, class Place, class Side>
void splitSegment(Item* items, const BalanceSegment& s, const Place& place, Side&& side) {
    const int n = s.end - s.start + 1;
    int m = 1;
    while (4 * m <= n) m += m;
    const int median = 3 * m <= n ? 2 * m + s.start - 1 : s.end - m + 1;
    const int axis = splitAxisOf(s.boxMax, s.boxMin);
    std::nth_element(
        items + s.start, items + median, items + s.end + 1,
        [axis](const Item& a, const Item& b) { return a.position[axis] < b.position[axis]; });
    place(s.node, items[size_t(median)], axis);
    const float split = items[size_t(median)].position[axis];
    if (median > s.start) {
        if (s.start < median - 1) {
            BalanceSegment left = s;
            left.end = median - 1;
            left.node = 2 * s.node;
            left.boxMax[axis] = split;
            side(left);
        } else {
            place(2 * s.node, items[size_t(s.start)], -1);
        }
    }
    if (median < s.end) {
        if (median + 1 < s.end) {
            BalanceSegment right = s;
            right.start = median + 1;
            right.node = 2 * s.node + 1;
            right.boxMin[axis] = split;
            side(right);
        } else {
            place(2 * s.node + 1, items[size_t(s.end)], -1);
        }
    }
}

template <class Item, class Place>
void balanceSegment(Item* items, const BalanceSegment& s, const Place& place) {
    splitSegment(items, s, place,
                 [&](const BalanceSegment& side) { balanceSegment(items, side, place); });
}

// Arranges a segment of at least two items into its subtree, on up to `threads` threads: large
// segments are tasks that any free thread takes. Every segment is split as on one thread (its
// items are those its ancestors' splits left it, in the same order), so the tree does not
// depend on the threads.
template <class Item, class Place>
void balanceSegment(Item* items, const BalanceSegment& s, unsigned threads, const Place& place) {
    const size_t tasks = size_t(s.end - s.start + 1) / kBalanceTask;
    if (threads <= 1 || tasks < 2) {
        balanceSegment(items, s, place);
        return;
    }
    NaParallelTasks(s, std::min<size_t>(threads, tasks),
                    [&](const BalanceSegment& task, auto&& spawn) {
                        splitSegment(items, task, place, [&](const BalanceSegment& side) {
                            if (side.end - side.start + 1 > kBalanceTask)
                                spawn(side);
                            else
                                balanceSegment(items, side, place);
                        });
                    });
}

// One photon found by a search: its squared distance and node.
struct FoundPhoton {
    float d2;
    int node;
};

constexpr uint32_t kBucket = 8;
constexpr uint32_t kBucketAxis = 3;

// The search nodes a run of n entries takes.
uint32_t searchNodesFor(uint32_t n) {
    return n <= kBucket ? 1 : 1 + searchNodesFor(n / 2) + searchNodesFor(n - n / 2);
}

// Ranges of more entries than this are tasks of their own when a search tree is built on
// several threads.
constexpr uint32_t kSearchTask = 16384;

// A run of entries [lo, hi) of a search tree being built, whose node is nodes[at].
struct SearchRange {
    uint32_t lo, hi, at;
};

// Makes the node of a range: a bucket, or a split at the median of the longer side of the
// range's box, whose two halves go to `half` (left first).
template <class Entries, class SearchNodes, class Half>
void splitSearchRange(Entries& entries, SearchNodes& nodes, const SearchRange& r, Half&& half) {
    using Entry = typename Entries::value_type;
    using SearchNode = typename SearchNodes::value_type;
    const uint32_t n = r.hi - r.lo;
    if (n <= kBucket) {
        nodes[r.at] = SearchNode{0.0f, kBucketAxis, r.lo, r.hi};
        return;
    }
    float mn[3] = {entries[r.lo].position[0], entries[r.lo].position[1], entries[r.lo].position[2]};
    float mx[3] = {mn[0], mn[1], mn[2]};
    for (uint32_t i = r.lo + 1; i < r.hi; ++i)
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], entries[i].position[k]);
            mx[k] = std::max(mx[k], entries[i].position[k]);
        }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (mx[k] - mn[k] > mx[axis] - mn[axis]) axis = k;
    const uint32_t mid = r.lo + n / 2;
    std::nth_element(
        entries.begin() + r.lo, entries.begin() + mid, entries.begin() + r.hi,
        [axis](const Entry& a, const Entry& b) { return a.position[axis] < b.position[axis]; });
    const uint32_t right = r.at + 1 + searchNodesFor(n / 2);
    nodes[r.at] = SearchNode{entries[mid].position[axis], uint32_t(axis), right, 0};
    half(SearchRange{r.lo, mid, r.at + 1});
    half(SearchRange{mid, r.hi, right});
}

template <class Entries, class SearchNodes>
void buildSearchRange(Entries& entries, SearchNodes& nodes, const SearchRange& r) {
    splitSearchRange(entries, nodes, r,
                     [&](const SearchRange& half) { buildSearchRange(entries, nodes, half); });
}

// Builds the search tree of entries [lo, hi) at nodes[at] on up to `threads` threads: large
// ranges are tasks that any free thread takes. Every range is split as on one thread, so the
// tree does not depend on the threads.
template <class Entries, class SearchNodes>
void buildSearchRange(Entries& entries, SearchNodes& nodes, uint32_t lo, uint32_t hi, uint32_t at,
                      unsigned threads) {
    const SearchRange all{lo, hi, at};
    const size_t tasks = (hi - lo) / kSearchTask;
    if (threads <= 1 || tasks < 2) {
        buildSearchRange(entries, nodes, all);
        return;
    }
    NaParallelTasks(all, std::min<size_t>(threads, tasks),
                    [&](const SearchRange& task, auto&& spawn) {
                        splitSearchRange(entries, nodes, task, [&](const SearchRange& half) {
                            if (half.hi - half.lo > kSearchTask)
                                spawn(half);
                            else
                                buildSearchRange(entries, nodes, half);
                        });
                    });
}

// The squared distance from the query to the box of a subtree, built up axis by axis as the walk
// crosses split planes (each axis keeps its largest plane offset, the sum is taken afresh so that
// it never exceeds a point's own squared distance in floats). A subtree is skipped when even
// that distance, taken a little short, is not below the current bound: none of its points could
// be kept, so the photons found are those of the walk without the skip.
struct PendingBox {
    uint32_t node;
    float d2;
    float off2[3];
};
constexpr float kBoxBoundSlack = 0.9999f;

// Visits every bucket whose box may hold a point nearer to `pos` than sqrt(bound), nearer boxes
// first, as visitBucket(bucket node). `bound` is read again at every box, so a visitor that
// tightens it prunes the rest of the walk.
template <class SearchNode, class VisitBucket>
void walkBucketsNearer(const SearchNode* nodes, const float* pos, const float& bound,
                       VisitBucket&& visitBucket) {
    // One farther side waits per level of the walk at most: 64 levels hold any tree of fewer
    // than 2^32 entries.
    PendingBox stack[64];
    int top = 0;
    stack[top++] = PendingBox{0, 0.0f, {0.0f, 0.0f, 0.0f}};
    while (top > 0) {
        const PendingBox job = stack[--top];
        if (job.d2 * kBoxBoundSlack >= bound) continue;
        uint32_t node = job.node;
        while (nodes[node].axis != kBucketAxis) {
            const SearchNode& nd = nodes[node];
            const float d = pos[nd.axis] - nd.split;
            uint32_t closer = node + 1, farther = nd.first;
            if (d > 0) std::swap(closer, farther);
            float off2[3] = {job.off2[0], job.off2[1], job.off2[2]};
            off2[nd.axis] = std::max(off2[nd.axis], d * d);
            const float d2 = off2[0] + off2[1] + off2[2];
            if (d2 * kBoxBoundSlack < bound)
                stack[top++] = PendingBox{farther, d2, {off2[0], off2[1], off2[2]}};
            node = closer;
        }
        visitBucket(nodes[node]);
    }
}

// Calls visit(squared distance, node) for the entries [first, last) in their order. The squared
// distance is ((dx dx + dy dy) + dz dz) with d = entry - pos in floats, also where four entries
// are taken at a time in vector registers: the same operations in the same order give the same
// bits, so a look-up finds the same photons either way.
template <class Entry, class Visit>
inline void visitSquaredDistances(const Entry* entries, uint32_t first, uint32_t last,
                                  const float* pos, Visit&& visit) {
    uint32_t i = first;
#if defined(__SSE2__)
    static_assert(sizeof(Entry) == 16 && offsetof(Entry, position) == 0 &&
                      offsetof(Entry, node) == 12 && sizeof(Entry::node) == 4,
                  "an entry is three floats and a 32-bit node");
    const __m128 px = _mm_set1_ps(pos[0]), py = _mm_set1_ps(pos[1]), pz = _mm_set1_ps(pos[2]);
    for (; i + 4 <= last; i += 4) {
        const float* e = reinterpret_cast<const float*>(entries + i);
        __m128 x = _mm_loadu_ps(e), y = _mm_loadu_ps(e + 4), z = _mm_loadu_ps(e + 8),
               w = _mm_loadu_ps(e + 12);
        _MM_TRANSPOSE4_PS(x, y, z, w);  // w: the nodes' bits, only moved
        const __m128 dx = _mm_sub_ps(x, px), dy = _mm_sub_ps(y, py), dz = _mm_sub_ps(z, pz);
        const __m128 d2 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        alignas(16) float d[4];
        alignas(16) int32_t node[4];
        _mm_store_ps(d, d2);
        _mm_store_si128(reinterpret_cast<__m128i*>(node), _mm_castps_si128(w));
        for (int j = 0; j < 4; ++j) visit(d[j], node[j]);
    }
#endif
    for (; i < last; ++i) {
        const Entry& e = entries[i];
        const float dx = e.position[0] - pos[0];
        const float dy = e.position[1] - pos[1];
        const float dz = e.position[2] - pos[2];
        visit(dx * dx + dy * dy + dz * dz, int32_t(e.node));
    }
}

// The k nearest photons strictly within the search radius: a depth-first walk that enters the
// nearer side first and the farther one only while its box is nearer than the k-th nearest photon
// kept. The photons found are collected in `buffer` (room for `room` > k): when it is full its k
// nearest are selected and the rest dropped, and the k-th distance becomes the bound, so that a
// photon costs a constant amount rather than a heap update. Returns the number kept (at most k),
// the first entries of `buffer`, and their largest squared distance in `r2`.
template <class Entry, class SearchNode>
int searchNearestPhotons(const float* pos, int k, float bound, const SearchNode* nodes,
                         const Entry* entries, FoundPhoton* buffer, int64_t room, float& r2) {
    const auto nearer = [](const FoundPhoton& a, const FoundPhoton& b) { return a.d2 < b.d2; };
    int64_t size = 0;
    // Every photon is written at the end of the buffer (there is always room for one) and
    // kept there only when it is within the bound: no branch on the distance.
    const auto keepWithin = [&](float d2, int32_t node) {
        buffer[size] = FoundPhoton{d2, node};
        size += d2 < bound ? 1 : 0;
        if (size == room) {
            std::nth_element(buffer, buffer + (k - 1), buffer + size, nearer);
            bound = buffer[k - 1].d2;
            size = k;
        }
    };
    walkBucketsNearer(nodes, pos, bound, [&](const SearchNode& leaf) {
        visitSquaredDistances(entries, leaf.first, leaf.last, pos, keepWithin);
    });
    if (size > k) {
        std::nth_element(buffer, buffer + (k - 1), buffer + size, nearer);
        size = k;
    }
    r2 = 0;
    for (int64_t i = 0; i < size; ++i) r2 = std::max(r2, buffer[i].d2);
    return int(size);
}

// The signed 10-bit fraction k (of 511) of a packed normal.
inline int normalPart(uint32_t packed, int k) {
    return int(int32_t(packed << (22 - 10 * k)) >> 22);
}

// A bucket of precomputed estimates summarises the normals of its entries in the four bytes of its
// node that a bucket leaves unused (its split): a direction m (three signed bytes, m = byte /
// 127) and a spread s (one byte, s = byte / 127) such that every entry's normal n lies within s
// of m. No entry can then face a query normal q more than m . q + s |q|; a bucket whose bound
// falls short of the agreement is passed over without reading its entries.
template <class Point>
uint32_t facingSummary(const Point* points, uint32_t first, uint32_t last) {
    double mean[3] = {0, 0, 0};
    for (uint32_t i = first; i < last; ++i)
        for (int k = 0; k < 3; ++k) mean[k] += double(normalPart(points[i].normal, k)) / 511.0;
    const double len = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
    int m[3] = {0, 0, 0};
    if (len > 1e-9)
        for (int k = 0; k < 3; ++k)
            m[k] = std::clamp(int(std::lround(mean[k] / len * 127.0)), -127, 127);
    double spread = 0;
    for (uint32_t i = first; i < last; ++i) {
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = double(normalPart(points[i].normal, k)) / 511.0 - double(m[k]) / 127.0;
            d2 += d * d;
        }
        spread = std::max(spread, std::sqrt(d2));
    }
    // Rounded up, one step more against the rounding of the sums above.
    const int s = int(std::min(255.0, std::ceil(spread * 127.0) + 1.0));
    return uint32_t(uint8_t(int8_t(m[0]))) | (uint32_t(uint8_t(int8_t(m[1]))) << 8) |
           (uint32_t(uint8_t(int8_t(m[2]))) << 16) | (uint32_t(s) << 24);
}

// Whether no entry of a bucket with this summary can meet the normal agreement with q (whose
// length is qLength). The float test on an entry is within about 1e-6 |q| of the true dot
// product; the bound keeps 1e-4 |q| in hand.
bool facesAway(uint32_t summary, const double* q, double qLength) {
    const double mq = (double(int8_t(summary & 0xFF)) * q[0] +
                       double(int8_t((summary >> 8) & 0xFF)) * q[1] +
                       double(int8_t((summary >> 16) & 0xFF)) * q[2]) /
                      127.0;
    const double s = double(summary >> 24) / 127.0;
    return mq + (s + 1e-4) * qLength < double(kNormalAgreement);
}

// Whether a kept point (position `p`, packed normal `packed`) lies strictly nearer than
// sqrt(best2) to `pos` on a surface facing within about 25 degrees of the normal `n` (given in
// fractions of 511); if so, best2 becomes its squared distance. The tree walk and the grid scan
// both decide with this, so they agree to the last bit.
inline bool nearerAndFacing(const float* p, uint32_t packed, const float* pos, const float* n,
                            float& best2) {
    const float dx = p[0] - pos[0];
    const float dy = p[1] - pos[1];
    const float dz = p[2] - pos[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < best2)) return false;
    if (!(float(normalPart(packed, 0)) * n[0] + float(normalPart(packed, 1)) * n[1] +
              float(normalPart(packed, 2)) * n[2] >=
          kNormalAgreement))
        return false;
    best2 = d2;
    return true;
}

// The cell of the facing grid a point falls in, clamped to the grid.
template <class Set>
void gridCellOf(const Set& set, const float* p, int* c) {
    const double inv = set.gridInverse;
    for (int k = 0; k < 3; ++k) {
        const double f = (double(p[k]) - double(set.gridOrigin[k])) * inv;
        c[k] = f > 0 ? int(std::min(f, double(set.gridCells[k] - 1))) : 0;
    }
}

// The nearest precomputed estimate strictly nearer than sqrt(best2) on a surface facing within
// about 25 degrees of `normal`; `best` is its entry, or stays -1. The walk reads the 16-byte
// points (position and packed normal) kept beside the estimates, and skips buckets that face
// away.
template <class SearchNode, class Point>
void searchNearestFacing(const SearchNode* nodes, const Point* points, const float* pos,
                         const float* normal, float& best2, int64_t& best) {
    const float n[3] = {normal[0] * (1.0f / 511.0f), normal[1] * (1.0f / 511.0f),
                        normal[2] * (1.0f / 511.0f)};
    const double q[3] = {double(normal[0]), double(normal[1]), double(normal[2])};
    const double qLength = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    walkBucketsNearer(nodes, pos, best2, [&](const SearchNode& leaf) {
        if (facesAway(std::bit_cast<uint32_t>(leaf.split), q, qLength)) return;
        for (uint32_t i = leaf.first; i < leaf.last; ++i)
            if (nearerAndFacing(points[i].p, points[i].normal, pos, n, best2)) best = int64_t(i);
    });
}

}  // namespace

// A storing block: the records in large pages, the normals beside them. Empty slots have no
// flags.
struct NaPhotonMap::Block {
    Node* nodes = nullptr;
    uint32_t* normals = nullptr;
    uint32_t* orders = nullptr;  // the order each photon was stored with (0: none)

    static constexpr size_t kNodeBytes = kBlockSize * sizeof(Node);

    static Block* make() {
        Block* b = new (std::nothrow) Block;
        if (!b) return nullptr;
        b->nodes = static_cast<Node*>(naAllocateLargePages(kNodeBytes));
        b->normals = static_cast<uint32_t*>(std::calloc(kBlockSize, sizeof(uint32_t)));
        b->orders = static_cast<uint32_t*>(std::calloc(kBlockSize, sizeof(uint32_t)));
        if (!b->nodes || !b->normals || !b->orders) {
            destroy(b);
            return nullptr;
        }
        // Large pages come back from earlier use as they were left.
        std::memset(static_cast<void*>(b->nodes), 0, kNodeBytes);
        return b;
    }
    static void destroy(Block* b) {
        if (!b) return;
        naFreeLargePages(b->nodes, kNodeBytes);
        std::free(b->normals);
        std::free(b->orders);
        delete b;
    }
};

NaPhotonMap::NaPhotonMap(int capacity) : m_blocks(new std::atomic<Block*>[kMaxBlocks]) {
    // The hint comes from a setting without an upper bound; blocks are made as photons arrive.
    (void)capacity;
    m_runOwner.store(s_runOwners.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    for (uint64_t b = 0; b < kMaxBlocks; ++b) m_blocks[b].store(nullptr, std::memory_order_relaxed);
    m_nodes.resize(1);
    m_nodes[0] = Node{};
}

NaPhotonMap::~NaPhotonMap() {
    freeBlocks();
}

void NaPhotonMap::freeBlocks() {
    for (uint64_t b = 0; b < kMaxBlocks; ++b) {
        Block::destroy(m_blocks[b].load(std::memory_order_relaxed));
        m_blocks[b].store(nullptr, std::memory_order_relaxed);
    }
}

NaPhotonMap::Block* NaPhotonMap::blockFor(uint64_t slot) {
    std::atomic<Block*>& entry = m_blocks[slot >> kBlockBits];
    Block* block = entry.load(std::memory_order_acquire);
    if (block) return block;
    // The first thread to need the block makes it; a thread that loses the race frees its own.
    Block* fresh = Block::make();
    if (!fresh) return nullptr;
    if (entry.compare_exchange_strong(block, fresh, std::memory_order_acq_rel)) return fresh;
    Block::destroy(fresh);
    return block;
}

uint64_t NaPhotonMap::takeSlot() {
    // A thread's runs, for the few maps it stores into (a photon pass fills two).
    struct Run {
        uint64_t key = 0;  // the map's run owner
        uint64_t next = 0, end = 0;
    };
    thread_local NaThreadRuns<Run, 4> runs;
    Run* run = &runs.runFor(m_runOwner.load(std::memory_order_relaxed));
    if (run->next == run->end) {
        run->next = m_slots.fetch_add(kSlotRun, std::memory_order_relaxed);
        run->end = run->next + kSlotRun;
    }
    return run->next++;
}

const NaPhotonMap::Node* NaPhotonMap::storedNode(uint64_t slot) const {
    const Block* block = m_blocks[slot >> kBlockBits].load(std::memory_order_acquire);
    if (!block) return nullptr;
    const Node& n = block->nodes[slot & (kBlockSize - 1)];
    return (n.flags & kStored) ? &n : nullptr;
}

void NaPhotonMap::setMaxDistance(float r) {
    m_maxDistance = r;
    m_maxDistanceSquared = r * r;
    if (m_balanced) buildCellGrid();
}

void NaPhotonMap::store(const float* power, const float* position, const float* direction,
                        const float* surfaceNormal, uint32_t order) {
    const uint64_t slot = takeSlot();
    Block* block = slot < kMaxPhotons ? blockFor(slot) : nullptr;
    // Out of memory (or of slots): the photon is dropped, the map stays whole.
    if (!block) return;
    const uint64_t i = slot & (kBlockSize - 1);
    block->orders[i] = order;
    Node& p = block->nodes[i];
    for (int k = 0; k < 3; ++k) {
        p.position[k] = position[k];
        p.power[k] = power[k];
        p.direction[k] = packUnit(direction[k]);
    }
    p.splitAxis = 0;
    if (surfaceNormal) {
        block->normals[i] = packNormal(surfaceNormal);
        p.flags = kStored | kHasNormal;
    } else {
        p.flags = kStored;
    }
}

int NaPhotonMap::photonCount() const {
    if (m_balanced) return m_count;
    // Before balancing the filled slots are counted: runs leave some empty.
    const uint64_t slots = std::min(m_slots.load(std::memory_order_acquire), kMaxPhotons);
    uint64_t stored = 0;
    for (uint64_t s = 0; s < slots; ++s) {
        const Block* block = m_blocks[s >> kBlockBits].load(std::memory_order_acquire);
        if (!block) {
            s |= kBlockSize - 1;
            continue;
        }
        if (block->nodes[s & (kBlockSize - 1)].flags & kStored) ++stored;
    }
    return int(std::min<uint64_t>(stored, uint64_t(INT32_MAX)));
}

void NaPhotonMap::scalePhotonPower(float factor) {
    if (m_balanced) return;
    const uint64_t slots = std::min(m_slots.load(std::memory_order_acquire), kMaxPhotons);
    for (uint64_t s = m_firstUnscaled; s < slots; ++s) {
        Block* block = m_blocks[s >> kBlockBits].load(std::memory_order_acquire);
        if (!block) {
            s |= kBlockSize - 1;
            continue;
        }
        Node& n = block->nodes[s & (kBlockSize - 1)];
        if (n.flags & kStored)
            for (float& c : n.power) c *= factor;
    }
    m_firstUnscaled = slots;
    m_storingRounds.push_back(slots);
    // The slots left in the threads' runs lie before the next photons to scale: no thread
    // fills them after this.
    m_runOwner.store(s_runOwners.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
}

void NaPhotonMap::getBounds(float* maxOut, float* minOut) const {
    float hi[3] = {m_boundsMax[0], m_boundsMax[1], m_boundsMax[2]};
    float lo[3] = {m_boundsMin[0], m_boundsMin[1], m_boundsMin[2]};
    if (!m_balanced) {
        const uint64_t slots = std::min(m_slots.load(std::memory_order_acquire), kMaxPhotons);
        for (uint64_t s = 0; s < slots; ++s)
            if (const Node* n = storedNode(s))
                for (int k = 0; k < 3; ++k) {
                    hi[k] = std::max(hi[k], n->position[k]);
                    lo[k] = std::min(lo[k], n->position[k]);
                }
    }
    for (int k = 0; k < 3; ++k) {
        maxOut[k] = hi[k];
        minOut[k] = lo[k];
    }
}

NaPhoton NaPhotonMap::photon(int i) const {
    NaPhoton out{};
    const Node* n = nullptr;
    if (m_balanced) {
        if (i >= 1 && i <= m_count) n = &m_nodes[size_t(i)];
    } else if (i >= 1) {
        // Before balancing, the i-th photon stored.
        const uint64_t slots = std::min(m_slots.load(std::memory_order_acquire), kMaxPhotons);
        int seen = 0;
        for (uint64_t s = 0; s < slots && !n; ++s)
            if (const Node* c = storedNode(s))
                if (++seen == i) n = c;
    }
    if (!n) return out;
    for (int k = 0; k < 3; ++k) {
        out.position[k] = n->position[k];
        out.power[k] = n->power[k];
        out.direction[k] = unpackUnit(n->direction[k]);
    }
    out.splitAxis = n->splitAxis;
    return out;
}

void NaPhotonMap::balance(unsigned threads) {
    if (m_balanced) return;
    // The stored photons are arranged by 16-byte keys (a position and the photon's slot), read
    // from the storing blocks as each is placed; the blocks go once the tree is built. The keys
    // are put in the order the photons were stored in first (below), so that the same photons
    // make the same tree whatever threads stored them; in that order, every fourth photon
    // stored with a normal is marked to carry a precomputed estimate (and every sixty-fourth).
    struct Key {
        float position[3];
        uint32_t slot;
    };
    const uint64_t slots = std::min(m_slots.load(std::memory_order_acquire), kMaxPhotons);
    const size_t blocks = size_t((slots + kBlockSize - 1) >> kBlockBits);
    const unsigned T = threadCount(threads);
    // Block by block on several threads: first the photons of each block (and those with a
    // normal), whose running sums give every block its first key and the ordinal of its first
    // photon with a normal; then the keys. They come out as one thread gathers them.
    struct Tally {
        uint64_t stored = 0, withNormal = 0;
        uint64_t keptWithNormal = 0;
        float hi[3] = {-1e8f, -1e8f, -1e8f}, lo[3] = {1e8f, 1e8f, 1e8f};
    };
    std::vector<Tally> tally(blocks);
    auto slotsIn = [slots](size_t b) {
        return std::min<uint64_t>(kBlockSize, slots - uint64_t(b) * kBlockSize);
    };
    eachPiece(blocks, lightThreads(size_t(slots), T), [&](size_t b) {
        const Block* block = m_blocks[b].load(std::memory_order_acquire);
        if (!block) return;
        Tally& t = tally[b];
        for (uint64_t i = 0, e = slotsIn(b); i < e; ++i) {
            const uint8_t f = block->nodes[i].flags;
            if (f & kStored) {
                ++t.stored;
                if (f & kHasNormal) ++t.withNormal;
            }
        }
    });
    std::vector<uint64_t> firstKey(blocks + 1, 1), firstNormal(blocks + 1, 0);
    for (size_t b = 0; b < blocks; ++b) {
        firstKey[b + 1] = firstKey[b] + tally[b].stored;
        firstNormal[b + 1] = firstNormal[b] + tally[b].withNormal;
    }
    // Photons are numbered by int: those past the largest number are left out.
    const uint64_t keyEnd = std::min<uint64_t>(firstKey[blocks], uint64_t(INT32_MAX));
    // Left uninitialised: every key is written once below.
    NaLargePageAllocator<Key> keyMemory;
    Key* keyArray = keyMemory.allocate(size_t(keyEnd));
    auto freeKeys = [&](Key* k) { keyMemory.deallocate(k, size_t(keyEnd)); };
    std::unique_ptr<Key[], decltype(freeKeys)> keys(keyArray, freeKeys);
    keys[0] = Key{};
    eachPiece(blocks, lightThreads(size_t(slots), T), [&](size_t b) {
        Block* block = m_blocks[b].load(std::memory_order_acquire);
        if (!block) return;
        Tally& t = tally[b];
        uint64_t at = firstKey[b];
        for (uint64_t i = 0, e = slotsIn(b); i < e && at < keyEnd; ++i) {
            Node& n = block->nodes[i];
            if (!(n.flags & kStored)) continue;
            Key& key = keys[size_t(at++)];
            std::copy(n.position, n.position + 3, key.position);
            key.slot = uint32_t((uint64_t(b) << kBlockBits) | i);
            n.flags &= uint8_t(~(kEvery4th | kEvery64th));
            if (n.flags & kHasNormal) ++t.keptWithNormal;
            for (int k = 0; k < 3; ++k) {
                t.hi[k] = std::max(t.hi[k], n.position[k]);
                t.lo[k] = std::min(t.lo[k], n.position[k]);
            }
        }
    });
    // The order the photons were stored in, as their storers told it (threads store them as
    // they happen to run): by round of storing (the rounds scalePhotonPower ends), then by the
    // order given, then, for photons of one order (stored by one thread, in turn), by slot.
    // Photons stored without an order keep the order of their slots.
    auto recordOf = [this](uint32_t slot) -> Node& {
        return m_blocks[slot >> kBlockBits]
            .load(std::memory_order_relaxed)
            ->nodes[slot & uint32_t(kBlockSize - 1)];
    };
    {
        struct Place {
            uint32_t round, order, slot;
        };
        const size_t count = size_t(keyEnd) - 1;
        std::vector<Place> places(count);
        bool inOrder = true;
        eachPiece(blocks, lightThreads(size_t(slots), T), [&](size_t b) {
            const Block* block = m_blocks[b].load(std::memory_order_acquire);
            if (!block) return;
            for (uint64_t at = firstKey[b]; at < firstKey[b + 1] && at < keyEnd; ++at) {
                const uint32_t slot = keys[size_t(at)].slot;
                const uint32_t round =
                    uint32_t(std::upper_bound(m_storingRounds.begin(), m_storingRounds.end(),
                                              uint64_t(slot)) -
                             m_storingRounds.begin());
                places[size_t(at) - 1] =
                    Place{round, block->orders[slot & uint32_t(kBlockSize - 1)], slot};
            }
        });
        auto before = [](const Place& a, const Place& b) {
            if (a.round != b.round) return a.round < b.round;
            if (a.order != b.order) return a.order < b.order;
            return a.slot < b.slot;
        };
        inOrder = std::is_sorted(places.begin(), places.end(), before);
        if (!inOrder) {
            sortInPieces(places.data(), count, lightThreads(size_t(slots), T), before);
            inRunsOf256(count, lightThreads(count, T), [&](size_t i) {
                const Node& n = recordOf(places[i].slot);
                Key& key = keys[i + 1];
                std::copy(n.position, n.position + 3, key.position);
                key.slot = places[i].slot;
            });
        }
    }
    // The marks, counted in that order piece by piece.
    {
        const size_t count = size_t(keyEnd) - 1;
        const size_t pieces = std::max<size_t>(1, std::min<size_t>(count / 65536, 256));
        std::vector<uint64_t> firstOrdinal(pieces + 1, 0);
        auto range = [&](size_t piece) {
            return std::pair<size_t, size_t>(1 + piece * count / pieces,
                                             1 + (piece + 1) * count / pieces);
        };
        eachPiece(pieces, lightThreads(size_t(slots), T), [&](size_t piece) {
            const auto [first, last] = range(piece);
            uint64_t n = 0;
            for (size_t i = first; i < last; ++i)
                n += (recordOf(keys[i].slot).flags & kHasNormal) != 0;
            firstOrdinal[piece + 1] = n;
        });
        for (size_t piece = 0; piece < pieces; ++piece)
            firstOrdinal[piece + 1] += firstOrdinal[piece];
        eachPiece(pieces, lightThreads(size_t(slots), T), [&](size_t piece) {
            const auto [first, last] = range(piece);
            uint64_t ordinal = firstOrdinal[piece];
            for (size_t i = first; i < last; ++i) {
                Node& n = recordOf(keys[i].slot);
                if (!(n.flags & kHasNormal)) continue;
                if (ordinal % 4 == 0) n.flags |= kEvery4th;
                if (ordinal % 64 == 0) n.flags |= kEvery64th;
                ++ordinal;
            }
        });
    }
    float hi[3] = {-1e8f, -1e8f, -1e8f}, lo[3] = {1e8f, 1e8f, 1e8f};
    uint64_t withNormal = 0;
    for (const Tally& t : tally) {
        withNormal += t.keptWithNormal;
        for (int k = 0; k < 3; ++k) {
            hi[k] = std::max(hi[k], t.hi[k]);
            lo[k] = std::min(lo[k], t.lo[k]);
        }
    }
    std::copy(hi, hi + 3, m_boundsMax);
    std::copy(lo, lo + 3, m_boundsMin);
    m_count = int(keyEnd) - 1;
    const bool normals = withNormal > 0;
    // The recursion only notes which slot (and split axis) each node takes: the photons are
    // copied out of the storing blocks afterwards, in node order on all threads, with their
    // reads asked for ahead, instead of one waiting read per node inside the selections.
    NaLargeVector<uint32_t> slotOfNode(size_t(m_count) + 1);
    NaLargeVector<uint8_t> axisOfNode(size_t(m_count) + 1);
    auto place = [&slotOfNode, &axisOfNode](int node, const Key& key, int axis) {
        slotOfNode[size_t(node)] = key.slot;
        axisOfNode[size_t(node)] = axis >= 0 ? uint8_t(axis) : 0;
    };
    if (m_count == 1) place(1, keys[1], -1);
    if (m_count > 1)
        balanceSegment(keys.get(),
                       BalanceSegment{1, m_count, 1, {hi[0], hi[1], hi[2]}, {lo[0], lo[1], lo[2]}},
                       T, place);
    m_nodes.resize(size_t(m_count) + 1);
    m_nodes[0] = Node{};
    if (normals) {
        m_normals.resize(size_t(m_count) + 1);
        m_normals[0] = 0;
    }
    // The search tree's entries (each photon's position and node, in node order) are written
    // in the same pass.
    m_searchNodes.clear();
    m_searchEntries.clear();
    m_searchEntries.resize(size_t(m_count));
    inRunsOf256(size_t(m_count), lightThreads(size_t(m_count), T), [&](size_t j) {
        constexpr size_t kAhead = 8;
        const size_t node = j + 1;
        auto recordOf = [this](uint32_t slot) {
            return &m_blocks[slot >> kBlockBits]
                        .load(std::memory_order_relaxed)
                        ->nodes[slot & uint32_t(kBlockSize - 1)];
        };
        // The first nodes of a run of 256 ask for their own records as well.
        if (j % 256 == 0)
            for (size_t a = node; a < node + kAhead && a <= size_t(m_count); ++a)
                __builtin_prefetch(recordOf(slotOfNode[a]));
        if (node + kAhead <= size_t(m_count))
            __builtin_prefetch(recordOf(slotOfNode[node + kAhead]));
        const uint32_t slot = slotOfNode[node];
        Node& out = m_nodes[node];
        out = *recordOf(slot);
        out.splitAxis = axisOfNode[node];
        CellEntry& entry = m_searchEntries[j];
        std::copy(out.position, out.position + 3, entry.position);
        entry.node = int32_t(node);
        if (normals)
            m_normals[node] = m_blocks[slot >> kBlockBits]
                                  .load(std::memory_order_relaxed)
                                  ->normals[slot & uint32_t(kBlockSize - 1)];
    });
    keys.reset();
    // The blocks are no longer needed.
    freeBlocks();
    m_halfCount = m_count > 1 ? (m_count - 1) / 2 : 0;
    m_balanced = true;
    // The grid and the search tree read the photons and fill their own arrays: on several
    // threads they are built side by side, each with the threads the other's serial steps
    // leave idle.
    if (T > 1 && m_count > 20000) {
        NaRunBeside([&] { buildCellGrid(T); }, [&] { buildSearchTree(T); });
    } else {
        buildCellGrid(T);
        buildSearchTree(T);
    }
}

void NaPhotonMap::buildSearchTree(unsigned threads) {
    m_searchNodes.clear();
    if (m_count < 1) return;
    m_searchNodes.resize(searchNodesFor(uint32_t(m_count)));
    buildSearchRange(m_searchEntries, m_searchNodes, 0, uint32_t(m_count), 0, threads);
}

void NaPhotonMap::buildCellGrid(unsigned threads) {
    m_cellEntries.clear();
    m_cellStart.clear();
    m_nearMask.clear();
    m_cellSize = 0;
    if (m_count < 1 || !(m_maxDistance > 0)) return;
    // Cells of half the search radius, fewer (and larger) when the bounds would need more than
    // about four per photon or 2^22 in all.
    const double limit = double(std::min<int64_t>(int64_t(1) << 22,
                                                  std::max<int64_t>(4096, 4 * int64_t(m_count))));
    double size = 0.5 * double(m_maxDistance);
    double ext[3];
    for (int k = 0; k < 3; ++k) ext[k] = double(m_boundsMax[k]) - double(m_boundsMin[k]);
    auto cellsOf = [&](double s, int k) { return std::floor(ext[k] / s) + 1.0; };
    for (int guard = 0; guard < 200; ++guard) {
        const double total = cellsOf(size, 0) * cellsOf(size, 1) * cellsOf(size, 2);
        if (total <= limit) break;
        size *= 1.25;
    }
    if (!std::isfinite(size) || !(cellsOf(size, 0) * cellsOf(size, 1) * cellsOf(size, 2) <= limit))
        return;
    for (int k = 0; k < 3; ++k) m_cells[k] = int(cellsOf(size, k));
    m_cellSize = size;
    const size_t total = size_t(m_cells[0]) * size_t(m_cells[1]) * size_t(m_cells[2]);
    // The entries of a cell are its photons in the order of their nodes. Counted and placed on
    // several threads (each photon takes the next free place of its cell), then each cell's
    // entries are put back in node order.
    NaLargeVector<uint32_t> cellOf(size_t(m_count) + 1);
    m_cellStart.assign(total + 1, 0);
    const double inv = 1.0 / size;
    const size_t pieces = (size_t(m_count) + 16383) / 16384;
    const unsigned fill = lightThreads(size_t(m_count), threads);
    auto photonsOf = [this, pieces](size_t piece) {
        const size_t n = size_t(m_count);
        return std::pair<size_t, size_t>(1 + piece * n / pieces, 1 + (piece + 1) * n / pieces);
    };
    eachPiece(pieces, fill, [&](size_t piece) {
        const auto [first, last] = photonsOf(piece);
        for (size_t i = first; i < last; ++i) {
            const float* p = m_nodes[i].position;
            size_t cell = 0;
            for (int k = 2; k >= 0; --k) {
                const double f = (double(p[k]) - double(m_boundsMin[k])) * inv;
                const int c = f > 0 ? std::min(int(f), m_cells[k] - 1) : 0;
                cell = cell * size_t(m_cells[k]) + size_t(c);
            }
            cellOf[i] = uint32_t(cell);
            std::atomic_ref<uint32_t>(m_cellStart[cell + 1]).fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (size_t c = 0; c < total; ++c) m_cellStart[c + 1] += m_cellStart[c];
    buildNearMask(threads);
    m_cellEntries.resize(size_t(m_count));
    NaLargeVector<uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    eachPiece(pieces, fill, [&](size_t piece) {
        const auto [first, last] = photonsOf(piece);
        for (size_t i = first; i < last; ++i) {
            const uint32_t at =
                std::atomic_ref<uint32_t>(next[cellOf[i]]).fetch_add(1, std::memory_order_relaxed);
            CellEntry& e = m_cellEntries[at];
            std::copy(m_nodes[i].position, m_nodes[i].position + 3, e.position);
            e.node = int32_t(i);
        }
    });
    // Filled by one thread, every cell already lists its photons in node order.
    if (fill > 1 && pieces > 1) {
        const size_t cellPieces = (total + 4095) / 4096;
        eachPiece(cellPieces, fill, [&](size_t piece) {
            const size_t c0 = piece * 4096, c1 = std::min(total, c0 + 4096);
            for (size_t c = c0; c < c1; ++c)
                if (m_cellStart[c + 1] - m_cellStart[c] > 1)
                    std::sort(m_cellEntries.begin() + m_cellStart[c],
                              m_cellEntries.begin() + m_cellStart[c + 1],
                              [](const CellEntry& a, const CellEntry& b) { return a.node < b.node; });
        });
    }
}

void NaPhotonMap::buildNearMask(unsigned threads) {
    // A point in cell c reaches (with the margin of cellsNear) no farther than `reach` cells
    // from c on each axis; a cell is marked when some photon lies within that box of cells.
    // Three passes of a sliding window over the occupied cells, one per axis, each line of a
    // pass on whichever thread is free.
    const int reach = int(std::ceil(double(m_maxDistance) / m_cellSize + 1e-3)) + 1;
    const size_t nx = size_t(m_cells[0]), ny = size_t(m_cells[1]), nz = size_t(m_cells[2]);
    NaLargeVector<uint8_t> a(nx * ny * nz), b(a.size());
    const unsigned T = lightThreads(a.size(), threads);
    constexpr size_t kCellsPerPiece = size_t(1) << 16;
    eachPiece((a.size() + kCellsPerPiece - 1) / kCellsPerPiece, T, [&](size_t piece) {
        const size_t first = piece * kCellsPerPiece, last = std::min(a.size(), first + kCellsPerPiece);
        for (size_t c = first; c < last; ++c) a[c] = m_cellStart[c + 1] > m_cellStart[c] ? 1 : 0;
    });
    auto dilate = [reach, T](const NaLargeVector<uint8_t>& in, NaLargeVector<uint8_t>& out, size_t n,
                             size_t stride, size_t lines, size_t lineStride, size_t inner,
                             size_t innerStride) {
        eachPiece(lines, T, [&](size_t l) {
            for (size_t q = 0; q < inner; ++q) {
                const size_t base = l * lineStride + q * innerStride;
                int inWindow = 0;
                // The window of cell i is [i - reach, i + reach].
                for (size_t i = 0; i < std::min(n, size_t(reach)); ++i) inWindow += in[base + i * stride];
                for (size_t i = 0; i < n; ++i) {
                    if (i + size_t(reach) < n) inWindow += in[base + (i + size_t(reach)) * stride];
                    if (i > size_t(reach)) inWindow -= in[base + (i - size_t(reach) - 1) * stride];
                    out[base + i * stride] = inWindow > 0 ? 1 : 0;
                }
            }
        });
    };
    dilate(a, b, nx, 1, nz, nx * ny, ny, nx);        // along x
    dilate(b, a, ny, nx, nz, nx * ny, nx, 1);        // along y
    dilate(a, b, nz, nx * ny, ny, nx, nx, 1);        // along z
    m_nearMask.swap(b);
}

bool NaPhotonMap::cellsNear(const float* position, CellSpans& spans, size_t limit) const {
    spans.count = 0;
    spans.photons = 0;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(position[k])) return false;
    if (m_cellStart.empty()) return true;
    // The cells the radius reaches, with a margin of a thousandth of a cell against rounding;
    // a cell on the grid's edge also holds the photons beyond it.
    const double inv = 1.0 / m_cellSize;
    const double r = double(m_maxDistance) * inv;
    const double margin = 1e-3;
    int lo[3], hi[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        f[k] = (double(position[k]) - double(m_boundsMin[k])) * inv;
        const double a = std::floor(f[k] - r - margin), b = std::floor(f[k] + r + margin);
        if (b < 0 || a > double(m_cells[k] - 1)) return true;
        lo[k] = int(std::max(a, 0.0));
        hi[k] = int(std::min(b, double(m_cells[k] - 1)));
    }
    const double reach2 = (r + margin) * (r + margin);
    auto gap = [&](int k, int c) {
        // Distance (in cells) from the point to cell c on axis k.
        if (f[k] < c) return c == 0 ? 0.0 : double(c) - f[k];
        if (f[k] > c + 1) return c == m_cells[k] - 1 ? 0.0 : f[k] - double(c + 1);
        return 0.0;
    };
    // The cells of a row that the radius reaches lie side by side, and so do their entries:
    // a row's reach is read from the table at its two ends, not cell by cell. The squared gaps
    // along x are the same for every row.
    const int width = hi[0] - lo[0] + 1;
    double gx2[8];
    const bool tabled = width <= 8;
    if (tabled)
        for (int x = lo[0]; x <= hi[0]; ++x) {
            const double gx = gap(0, x);
            gx2[x - lo[0]] = gx * gx;
        }
    auto gapX2 = [&](int x) {
        if (tabled) return gx2[x - lo[0]];
        const double gx = gap(0, x);
        return gx * gx;
    };
    for (int z = lo[2]; z <= hi[2]; ++z) {
        const double gz = gap(2, z), gz2 = gz * gz;
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const double gy = gap(1, y), gzy2 = gz2 + gy * gy;
            if (gzy2 >= reach2) continue;
            const size_t row = (size_t(z) * size_t(m_cells[1]) + size_t(y)) * size_t(m_cells[0]);
            for (int x = lo[0]; x <= hi[0]; ++x) {
                if (gzy2 + gapX2(x) >= reach2) continue;
                int last = x;
                while (last < hi[0] && gzy2 + gapX2(last + 1) < reach2) ++last;
                const uint32_t b = m_cellStart[row + size_t(x)],
                               e = m_cellStart[row + size_t(last) + 1];
                x = last;
                if (b == e) continue;
                // Neighbouring runs (with only empty cells between) join one.
                if (spans.count > 0 && spans.end[spans.count - 1] == b) {
                    spans.end[spans.count - 1] = e;
                } else {
                    spans.begin[spans.count] = b;
                    spans.end[spans.count] = e;
                    ++spans.count;
                }
                spans.photons += e - b;
                if (spans.photons > limit) return true;
            }
        }
    }
    return true;
}

bool NaPhotonMap::noPhotonsNearCell(const float* position) const {
    if (m_nearMask.empty()) return false;
    const double inv = 1.0 / m_cellSize;
    size_t cell = 0;
    for (int k = 2; k >= 0; --k) {
        const double f = (double(position[k]) - double(m_boundsMin[k])) * inv;
        // Points off the grid (or not finite) take the full walk.
        if (!(f >= 0 && f < double(m_cells[k]))) return false;
        cell = cell * size_t(m_cells[k]) + size_t(f);
    }
    return m_nearMask[cell] == 0;
}

bool NaPhotonMap::nothingWithinRadius(const float* position) const {
    if (m_cellStart.empty()) return false;
    if (noPhotonsNearCell(position)) return true;
    // Mostly the point's own cell holds photons, and it is always among the cells the radius
    // reaches: no need to walk the others.
    {
        const double inv = 1.0 / m_cellSize;
        size_t cell = 0;
        bool onGrid = true;
        for (int k = 2; k >= 0 && onGrid; --k) {
            const double f = (double(position[k]) - double(m_boundsMin[k])) * inv;
            onGrid = f >= 0 && f < double(m_cells[k]);
            if (onGrid) cell = cell * size_t(m_cells[k]) + size_t(std::floor(f));
        }
        if (onGrid && m_cellStart[cell + 1] > m_cellStart[cell]) return false;
    }
    CellSpans spans;
    if (!cellsNear(position, spans, 0)) return false;
    return spans.photons == 0;
}

void NaPhotonMap::irradianceEstimate(float* irradiance, const float* position, const float* normal,
                                     int count) const {
    irradiance[0] = irradiance[1] = irradiance[2] = 0;
    if (!m_balanced || m_count < 1 || count < 1) return;
    if (noPhotonsNearCell(position)) return;
    const int* chosen = nullptr;
    int found = 0;
    float r2 = 0;
    // A neighbourhood of few photons is scanned: every photon strictly within the radius is a
    // candidate, and the nearest `count` of them are taken (the same photons as the tree's
    // search finds). Crowded neighbourhoods are searched in the tree.
    CellSpans spans;
    const size_t scanLimit = size_t(1024) + 4 * size_t(count);
    const bool gridded = cellsNear(position, spans, scanLimit);
    // Fewer than 8 photons in the cells the radius reaches cannot give 8 within it.
    if (gridded && !m_cellStart.empty() && spans.photons < 8) return;
    thread_local std::vector<std::pair<float, int>> candidates;
    thread_local std::vector<int> picked;
    if (gridded && !m_cellStart.empty() && spans.photons <= scanLimit) {
        // Every photon scanned is written at the end of the candidates and kept there only
        // when it is within the radius: no branch on the distance. The list only grows, so
        // that its first `kept` entries are this search's.
        if (candidates.size() < spans.photons) candidates.resize(spans.photons);
        std::pair<float, int>* out = candidates.data();
        size_t kept = 0;
        const float limit = m_maxDistanceSquared;
        for (int s = 0; s < spans.count; ++s)
            visitSquaredDistances(m_cellEntries.data(), spans.begin[s], spans.end[s], position,
                                  [out, &kept, limit](float d2, int32_t node) {
                                      out[kept] = std::pair<float, int>(d2, node);
                                      kept += d2 < limit ? 1 : 0;
                                  });
        found = int(std::min<size_t>(kept, size_t(count)));
        if (found < 8) return;
        if (kept > size_t(count)) {
            std::nth_element(out, out + (count - 1), out + kept,
                             [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
                                 return a.first < b.first;
                             });
            r2 = out[count - 1].first;
        } else {
            for (size_t i = 0; i < kept; ++i) r2 = std::max(r2, out[i].first);
        }
        picked.resize(size_t(found));
        for (int i = 0; i < found; ++i) picked[size_t(i)] = candidates[size_t(i)].second;
        chosen = picked.data();
    } else {
        // The search's buffer lives on the stack for the usual counts, in a list of the
        // thread's own beyond.
        // No search finds more than the map's photons: room for twice the count, or for all.
        const int k = std::min(count, m_count);
        const int64_t room = std::min<int64_t>(2 * int64_t(k), int64_t(m_count) + 1);
        FoundPhoton stackBuffer[2 * kStackHeap];
        FoundPhoton* buffer = stackBuffer;
        if (room > 2 * kStackHeap) {
            thread_local std::vector<FoundPhoton> big;
            if (big.size() < size_t(room)) big.resize(size_t(room));
            buffer = big.data();
        }
        found = searchNearestPhotons(position, k, m_maxDistanceSquared, m_searchNodes.data(),
                                     m_searchEntries.data(), buffer, room, r2);
        if (found < 8) return;
        picked.resize(size_t(found));
        for (int i = 0; i < found; ++i) picked[size_t(i)] = buffer[i].node;
        chosen = picked.data();
    }
    if (!(r2 > 0)) return;
    // The facing test on the packed directions: their scale does not change the sign.
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < found; ++i) {
        const Node& p = m_nodes[size_t(chosen[i])];
        const float dot = float(p.direction[0]) * normal[0] + float(p.direction[1]) * normal[1] +
                          float(p.direction[2]) * normal[2];
        if (dot < 0) {
            sum[0] += p.power[0];
            sum[1] += p.power[1];
            sum[2] += p.power[2];
        }
    }
    const float k = kInvPi / r2;
    irradiance[0] = sum[0] * k;
    irradiance[1] = sum[1] * k;
    irradiance[2] = sum[2] * k;
}

void NaPhotonMap::precomputeIrradiance(int count, unsigned threads, int spacing, bool makeNow) {
    {
        std::lock_guard<std::mutex> guard(m_setsLock);
        m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(),
                                    [count](const IrradianceSet& s) {
                                        return s.count == count && !s.atPoints;
                                    }),
                     m_sets.end());
    }
    if (!m_balanced || m_normals.empty() || count < 1) return;
    const uint8_t flag = spacing >= 64 ? kEvery64th : kEvery4th;
    // The points in the order of the photons' search tree, so that neighbouring estimates
    // follow each other.
    // Counted and gathered piece by piece on the threads, in the same order.
    constexpr size_t kPiece = size_t(1) << 15;
    const size_t pieces = (m_searchEntries.size() + kPiece - 1) / kPiece;
    std::vector<size_t> firstOf(pieces + 1, 0);
    auto flagged = [&](size_t i) {
        return (m_nodes[size_t(m_searchEntries[i].node)].flags & flag) != 0;
    };
    const unsigned selecting = lightThreads(m_searchEntries.size(), threads);
    eachPiece(pieces, selecting, [&](size_t piece) {
        const size_t last = std::min(m_searchEntries.size(), (piece + 1) * kPiece);
        size_t c = 0;
        for (size_t i = piece * kPiece; i < last; ++i) c += flagged(i) ? 1 : 0;
        firstOf[piece + 1] = c;
    });
    for (size_t p = 0; p < pieces; ++p) firstOf[p + 1] += firstOf[p];
    if (firstOf[pieces] == 0) return;
    // The tree is built over the points' positions (the comparisons, and so the order it
    // leaves, are those of the estimates' own records), each with its place in `points`, and
    // the records then laid out in its order.
    const size_t n = firstOf[pieces];
    std::vector<int> points(n);
    NaLargeVector<CellEntry> at(n);
    eachPiece(pieces, selecting, [&](size_t piece) {
        const size_t last = std::min(m_searchEntries.size(), (piece + 1) * kPiece);
        size_t j = firstOf[piece];
        for (size_t i = piece * kPiece; i < last; ++i)
            if (flagged(i)) {
                const CellEntry& e = m_searchEntries[i];
                points[j] = e.node;
                std::copy(e.position, e.position + 3, at[j].position);
                at[j].node = int32_t(j);
                ++j;
            }
    });
    IrradianceSet set;
    set.count = count;
    auto layOut = [&](unsigned t) {
        set.tree.resize(searchNodesFor(uint32_t(n)));
        buildSearchRange(at, set.tree, 0, uint32_t(n), 0, threadCount(t));
        set.entries.resize(n);
        set.photonNormals.resize(n);
        inRunsOf256(n, lightThreads(n, t), [&](size_t j) {
            const uint32_t packed = m_normals[size_t(points[size_t(at[j].node)])];
            float normal[3];
            unpackNormal(packed, normal);
            IrradianceNode& it = set.entries[j];
            it = IrradianceNode{};
            std::copy(at[j].position, at[j].position + 3, it.position);
            for (int k = 0; k < 3; ++k) it.normal[k] = packUnit(normal[k]);
            set.photonNormals[j] = packed;
        });
        buildFacingSearch(set, t);
    };
    if (!makeNow) {
        layOut(threads);
    } else {
        // An estimate depends only on its photon (its position and the normal it was stored
        // with), not on where the tree puts it: they are made in the order of the photons'
        // search tree, where neighbours find their photons in the caches as well, beside the
        // layout, and then moved to their places in it.
        NaLargeVector<KeptEstimate> made(n);
        auto makeEstimates = [&](unsigned t) {
            inRunsOf256(n, t, [&](size_t i) {
                const size_t node = size_t(points[i]);
                float normal[3];
                unpackNormal(m_normals[node], normal);
                KeptEstimate& e = made[i];
                irradianceEstimate(e.irradiance, m_nodes[node].position, normal, count);
                e.state = kEstimateMade;
            });
        };
        if (threadCount(threads) > 1) {
            NaRunBeside([&] { layOut(threads); }, [&] { makeEstimates(threads); });
        } else {
            layOut(1);
            makeEstimates(1);
        }
        inRunsOf256(n, lightThreads(n, threads),
                    [&](size_t j) { set.kept[j] = made[size_t(at[j].node)]; });
    }
    std::lock_guard<std::mutex> guard(m_setsLock);
    m_sets.push_back(std::move(set));
}

void NaPhotonMap::precomputeIrradianceAt(const std::vector<float>& points, int count,
                                         unsigned threads, int spacing) {
    {
        std::lock_guard<std::mutex> guard(m_setsLock);
        m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(),
                                    [count](const IrradianceSet& s) {
                                        return s.count == count && s.atPoints;
                                    }),
                     m_sets.end());
    }
    if (!m_balanced || count < 1 || m_count < 1) return;
    IrradianceSet set;
    set.count = count;
    set.atPoints = true;
    const size_t step = size_t(std::max(1, spacing));
    for (size_t i = 0; i + 6 <= points.size(); i += 6 * step) {
        const float* p = &points[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        IrradianceNode it{};
        std::copy(p, p + 3, it.position);
        for (int k = 0; k < 3; ++k) it.normal[k] = packUnit(p[3 + k]);
        set.entries.push_back(it);
    }
    if (set.entries.empty()) return;
    finishIrradianceSet(set, threads);
    std::lock_guard<std::mutex> guard(m_setsLock);
    m_sets.push_back(std::move(set));
}

void NaPhotonMap::finishIrradianceSet(IrradianceSet& set, unsigned threads) const {
    set.tree.resize(searchNodesFor(uint32_t(set.entries.size())));
    buildSearchRange(set.entries, set.tree, 0, uint32_t(set.entries.size()), 0,
                     threadCount(threads));
    buildFacingSearch(set, threads);
}

void NaPhotonMap::buildFacingSearch(IrradianceSet& set, unsigned threads) {
    const size_t n = set.entries.size();
    set.kept.assign(n, KeptEstimate{{0, 0, 0}, 0});
    set.points.resize(n);
    inRunsOf256(n, lightThreads(n, threads), [&set](size_t i) {
        const IrradianceNode& e = set.entries[i];
        FacingPoint& f = set.points[i];
        std::copy(e.position, e.position + 3, f.p);
        const float normal[3] = {unpackUnit(e.normal[0]), unpackUnit(e.normal[1]),
                                 unpackUnit(e.normal[2])};
        f.normal = packNormal(normal);
    });
    inRunsOf256(set.tree.size(), lightThreads(n, threads), [&set](size_t i) {
        SearchNode& node = set.tree[i];
        if (node.axis == kBucketAxis)
            node.split = std::bit_cast<float>(facingSummary(set.points.data(), node.first, node.last));
    });
    buildFacingGrid(set);
}

void NaPhotonMap::buildFacingGrid(IrradianceSet& set) {
    set.gridCell = 0;
    set.gridStart.clear();
    set.gridPoints.clear();
    const size_t n = set.points.size();
    if (n == 0 || n >= size_t(UINT32_MAX)) return;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = double(set.points[0].p[k]);
    for (size_t i = 1; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], double(set.points[i].p[k]));
            hi[k] = std::max(hi[k], double(set.points[i].p[k]));
        }
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(lo[k]) || !std::isfinite(hi[k])) return;
    // The smallest cells (from a thousandth of the box's longest side up) that keep the grid
    // within about one cell per point: on surfaces, where the points lie, a cell then holds
    // a few of them, and the cells' table stays small enough to be found in the caches.
    const double longest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (!(longest > 0)) return;
    const double limit = double(std::min<size_t>(size_t(1) << 24, n + 4096));
    auto cellsOf = [&](double s, int k) { return std::floor((hi[k] - lo[k]) / s) + 1.0; };
    double size = longest / 1024.0;
    for (int guard = 0; guard < 200; ++guard) {
        if (cellsOf(size, 0) * cellsOf(size, 1) * cellsOf(size, 2) <= limit) break;
        size *= 1.25;
    }
    if (!(cellsOf(size, 0) * cellsOf(size, 1) * cellsOf(size, 2) <= limit)) return;
    for (int k = 0; k < 3; ++k) {
        set.gridCells[k] = int(cellsOf(size, k));
        set.gridOrigin[k] = float(lo[k]);
    }
    set.gridCell = size;
    set.gridInverse = 1.0 / size;
    const size_t total = size_t(set.gridCells[0]) * size_t(set.gridCells[1]) * size_t(set.gridCells[2]);
    NaLargeVector<uint32_t> cellOf(n);
    set.gridStart.assign(total + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        int c[3];
        gridCellOf(set, set.points[i].p, c);
        const size_t cell =
            (size_t(c[2]) * size_t(set.gridCells[1]) + size_t(c[1])) * size_t(set.gridCells[0]) +
            size_t(c[0]);
        cellOf[i] = uint32_t(cell);
        ++set.gridStart[cell + 1];
    }
    for (size_t c = 0; c < total; ++c) set.gridStart[c + 1] += set.gridStart[c];
    set.gridPoints.resize(n);
    NaLargeVector<uint32_t> next(set.gridStart.begin(), set.gridStart.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        const FacingPoint& f = set.points[i];
        set.gridPoints[next[cellOf[i]]++] = GridPoint{{f.p[0], f.p[1], f.p[2]}, f.normal, uint32_t(i)};
    }
}

void NaPhotonMap::nearestFacing(const IrradianceSet& set, const float* position,
                                const float* normal, float& best2, int64_t& best) {
    if (set.gridCell > 0 && std::isfinite(position[0]) && std::isfinite(position[1]) &&
        std::isfinite(position[2])) {
        const float normal511[3] = {normal[0] * (1.0f / 511.0f), normal[1] * (1.0f / 511.0f),
                                    normal[2] * (1.0f / 511.0f)};
        auto scan = [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                const GridPoint& e = set.gridPoints[i];
                if (nearerAndFacing(e.p, e.normal, position, normal511, best2))
                    best = int64_t(e.entry);
            }
        };
        int c[3];
        gridCellOf(set, position, c);
        const int* n = set.gridCells;
        const size_t row = size_t(n[0]), plane = size_t(n[0]) * size_t(n[1]);
        const size_t at = size_t(c[2]) * plane + size_t(c[1]) * row + size_t(c[0]);
        // Whether every point outside the cells within `reach` of the point's cell (on each
        // axis) lies no nearer than the best found. Such a point lies beyond a face of that
        // block of cells on some axis (on a side where cells go on), and inside the grid's box
        // on the others: its squared distance is at least the distance to that face squared
        // plus the squared distances to the box on the other axes. Distances are taken a
        // margin short for the rounding of the cell each point was put in, and compared with
        // the tree walk's slack.
        const double h = set.gridCell;
        const double margin = 1e-4 * h;
        double q[3], out2[3];
        for (int k = 0; k < 3; ++k) {
            q[k] = double(position[k]) - double(set.gridOrigin[k]);
            const double o = std::max({0.0, -q[k], q[k] - double(n[k]) * h}) - margin;
            out2[k] = o > 0 ? o * o : 0.0;
        }
        const double bound2 = double(best2);
        // A point farther from the box than the bound finds nothing in it.
        if ((out2[0] + out2[1] + out2[2]) * double(kBoxBoundSlack) >= bound2) return;
        auto settled = [&](int reach) {
            double least = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 3; ++k) {
                double gap = std::numeric_limits<double>::infinity();
                if (c[k] - reach > 0) gap = std::min(gap, q[k] - double(c[k] - reach) * h);
                if (c[k] + reach + 1 < n[k]) gap = std::min(gap, double(c[k] + reach + 1) * h - q[k]);
                if (gap == std::numeric_limits<double>::infinity()) continue;
                gap -= margin;
                const double g2 = gap > 0 ? gap * gap : 0.0;
                least = std::min(least, g2 + out2[(k + 1) % 3] + out2[(k + 2) % 3]);
            }
            return least * double(kBoxBoundSlack) >= double(best2);
        };
        scan(set.gridStart[at], set.gridStart[at + 1]);
        if (settled(0)) return;
        // The 26 neighbours, those across a face first, then along an edge, then at a
        // corner, each only while its box (a margin larger) is nearer than the best found.
        // Per axis and step (-1, 0, +1): the squared gap to the neighbour's box, and whether
        // the neighbour lies inside the grid. The steps are read from a table, in their order,
        // rather than sorted out of the 27 of the block on every search.
        double gap2[3][3];
        bool inside[3][3];
        for (int k = 0; k < 3; ++k) {
            const double b = q[k] - double(c[k]) * h - margin;
            const double a = double(c[k] + 1) * h - q[k] - margin;
            gap2[k][0] = b > 0 ? b * b : 0.0;
            gap2[k][1] = 0.0;
            gap2[k][2] = a > 0 ? a * a : 0.0;
            inside[k][0] = c[k] > 0;
            inside[k][1] = true;
            inside[k][2] = c[k] + 1 < n[k];
        }
        const ptrdiff_t stride[3] = {1, ptrdiff_t(row), ptrdiff_t(plane)};
        for (const NeighbourStep& step : kNeighbourSteps) {
            const int sx = step.d[0] + 1, sy = step.d[1] + 1, sz = step.d[2] + 1;
            if (!(inside[0][sx] && inside[1][sy] && inside[2][sz])) continue;
            if ((gap2[0][sx] + gap2[1][sy] + gap2[2][sz]) * double(kBoxBoundSlack) >= double(best2))
                continue;
            const size_t cell = size_t(ptrdiff_t(at) + step.d[0] * stride[0] +
                                       step.d[1] * stride[1] + step.d[2] * stride[2]);
            scan(set.gridStart[cell], set.gridStart[cell + 1]);
        }
        if (settled(1)) return;
        // Where points lie far apart for their cells (a sparse set, or none facing the normal
        // near the point), the shells of cells two and three away, each cell only while its box
        // is nearer than the best found: a few reads of the cells' table where the tree walk
        // would visit bucket after bucket across the search radius.
        auto boxGap2 = [&](int k, int x) {
            const double g =
                std::max({0.0, double(x) * h - q[k], q[k] - double(x + 1) * h}) - margin;
            return g > 0 ? g * g : 0.0;
        };
        for (int reach = 2; reach <= kFacingShells; ++reach) {
            for (int dz = -reach; dz <= reach; ++dz) {
                const int z = c[2] + dz;
                if (z < 0 || z >= n[2]) continue;
                const double fz = boxGap2(2, z);
                if (fz * double(kBoxBoundSlack) >= double(best2)) continue;
                for (int dy = -reach; dy <= reach; ++dy) {
                    const int y = c[1] + dy;
                    if (y < 0 || y >= n[1]) continue;
                    const double fy = fz + boxGap2(1, y);
                    if (fy * double(kBoxBoundSlack) >= double(best2)) continue;
                    // Inside the shell's faces in z and y only its two cells at +-reach in x.
                    const bool inner = std::abs(dz) < reach && std::abs(dy) < reach;
                    for (int dx = -reach; dx <= reach; dx += inner ? 2 * reach : 1) {
                        const int x = c[0] + dx;
                        if (x < 0 || x >= n[0]) continue;
                        if ((fy + boxGap2(0, x)) * double(kBoxBoundSlack) >= double(best2))
                            continue;
                        const size_t cell = size_t(z) * plane + size_t(y) * row + size_t(x);
                        scan(set.gridStart[cell], set.gridStart[cell + 1]);
                    }
                }
            }
            if (settled(reach)) return;
        }
    }
    // The tree walk looks only for points strictly nearer than the best found so far.
    searchNearestFacing(set.tree.data(), set.points.data(), position, normal, best2, best);
}

const NaPhotonMap::IrradianceSet* NaPhotonMap::setOf(int count, bool atPoints) const {
    // A precomputation replaces the set of its count and kind: there is at most one.
    for (const IrradianceSet& s : m_sets)
        if (s.count == count && s.atPoints == atPoints) return &s;
    return nullptr;
}

int NaPhotonMap::precomputedCount(int count, bool atPoints) const {
    const IrradianceSet* set = setOf(count, atPoints);
    return set ? int(set->entries.size()) : 0;
}

bool NaPhotonMap::precomputedIrradiance(float* irradiance, const float* position,
                                        const float* normal, int count, bool atPoints) const {
    const KeptEstimateRef ref = findPrecomputed(position, normal, count, atPoints);
    if (!ref.found) return false;
    readPrecomputed(ref, irradiance);
    return true;
}

NaPhotonMap::KeptEstimateRef NaPhotonMap::findPrecomputed(const float* position,
                                                          const float* normal, int count,
                                                          bool atPoints) const {
    const IrradianceSet* set = setOf(count, atPoints);
    if (!set || set->entries.empty()) return {};
    // No photon near: the estimate is black. An estimate kept at a photon within the radius
    // tells that there is one, so for those the walk goes first and the grid is asked only when
    // it finds none; a given point may lie near no photon at all.
    const KeptEstimateRef black{nullptr, -1, true};
    if (atPoints && nothingWithinRadius(position)) return black;
    float best2 = m_maxDistanceSquared;
    int64_t best = -1;
    nearestFacing(*set, position, normal, best2, best);
    if (best < 0) return !atPoints && nothingWithinRadius(position) ? black : KeptEstimateRef{};
    __builtin_prefetch(&set->kept[size_t(best)]);
    if (!set->beside.empty()) __builtin_prefetch(&set->beside[size_t(best)]);
    return {set, best, true};
}

bool NaPhotonMap::keepEstimatesBeside(int count, const NaPhotonMap& other, int otherCount,
                                      unsigned threads, bool makeNow) {
    std::lock_guard<std::mutex> guard(m_setsLock);
    for (IrradianceSet& s : m_sets) {
        if (s.count != count || s.atPoints || s.photonNormals.empty()) continue;
        s.besideMap = &other;
        s.besideCount = otherCount;
        s.beside.assign(s.entries.size(), KeptEstimate{{0, 0, 0}, kEstimateNotMade});
        // Made now, they are made in the order of the set's search tree, where neighbours find
        // their photons in the caches.
        if (makeNow)
            inRunsOf256(s.entries.size(), threads, [&](size_t i) {
                float e[3];
                irradianceOfEntry(s, i, e, true);
            });
        return true;
    }
    return false;
}

bool NaPhotonMap::hasEstimateBeside(const KeptEstimateRef& ref) const {
    return ref.set && !ref.set->beside.empty();
}

void NaPhotonMap::readEstimateBeside(const KeptEstimateRef& ref, float* irradiance) const {
    irradianceOfEntry(*ref.set, size_t(ref.entry), irradiance, true);
}

void NaPhotonMap::readPrecomputed(const KeptEstimateRef& ref, float* irradiance) const {
    if (!ref.set) {
        irradiance[0] = irradiance[1] = irradiance[2] = 0;
        return;
    }
    irradianceOfEntry(*ref.set, size_t(ref.entry), irradiance);
}

void NaPhotonMap::irradianceOfEntry(const IrradianceSet& set, size_t i, float* irradiance,
                                     bool besideOf) const {
    KeptEstimate& kept = besideOf ? set.beside[i] : set.kept[i];
    std::atomic_ref<uint32_t> made(kept.state);
    uint32_t state = made.load(std::memory_order_acquire);
    if (state == kEstimateMade) {
        irradiance[0] = kept.irradiance[0];
        irradiance[1] = kept.irradiance[1];
        irradiance[2] = kept.irradiance[2];
        return;
    }
    // The estimate as made at a photon (with the normal it was stored with) or at a given point
    // (with the point's normal): a function of the map alone, whichever thread makes it.
    const IrradianceNode& entry = set.entries[i];
    float normal[3];
    if (!set.photonNormals.empty()) {
        unpackNormal(set.photonNormals[i], normal);
    } else {
        for (int k = 0; k < 3; ++k) normal[k] = unpackUnit(entry.normal[k]);
    }
    if (besideOf)
        set.besideMap->irradianceEstimate(irradiance, entry.position, normal, set.besideCount);
    else
        irradianceEstimate(irradiance, entry.position, normal, set.count);
    if (state == kEstimateNotMade &&
        made.compare_exchange_strong(state, kEstimateMaking, std::memory_order_acquire)) {
        std::copy(irradiance, irradiance + 3, kept.irradiance);
        made.store(kEstimateMade, std::memory_order_release);
    }
}
