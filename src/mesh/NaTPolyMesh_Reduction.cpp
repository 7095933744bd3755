// Triangle-count reduction: the record of edge collapses is built once (greedy, by the summed
// squared plane distances of the kept point), stepped forward and back on the live mesh by moving
// points only, and turned into a clean solid for the chosen step.
//
// Calling order: buildReductionRecord (leaves the record at step 0 and the vertex records on the
// points); setReductionStep any number of times; setReductionStep to the chosen step and
// applyReduction into a new solid (locked by the caller); setReductionStep(record, 0);
// deleteReductionVertexData.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/NaParallel.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaReductionLimits.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;
using VertRec = NaTPolyMesh_VertAddedDataForReduction;
using SideRec = NaTPolyMesh_SideAddedDataForReduction;

VertRec* vrec(const Point* p) {
    return static_cast<VertRec*>(p->addedData);
}
const SideRec* srec(const Side* s) {
    return static_cast<const SideRec*>(s->addedData);
}

// The point that stands for p. Every merged point's merged-into link names its representative
// directly (the steps keep it so), so this is one hop.
Point* representative(Point* p) {
    VertRec* r = vrec(p);
    return r && r->mergedInto ? r->mergedInto : p;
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

// Whether the three corners are at three places. A collapse puts the removed point exactly where
// the kept one is, so the places are compared exactly: corners of a small model lie closer
// together than any fixed distance.
bool samePlace(const Na3DPoint& a, const Na3DPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool pairwiseDifferent(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
    return !samePlace(a, b) && !samePlace(b, c) && !samePlace(a, c);
}

// Whether a triangle with three different corners has no plane (naReductionWithoutPlane).
bool reductionFlatTriangle(const Na3DPoint& c0, const Na3DPoint& c1, const Na3DPoint& c2) {
    return naReductionWithoutPlane(crossProduct(c1 - c0, c2 - c0), c0, c1, c2);
}

// The unit normal of the plane a cluster's first triangle defines: (c2 - c1) x (c0 - c2),
// scaled to unit length however small the triangle is (zero only for a triangle without any
// area), so that a small model's clusters are judged as a large one's.
Na3DPoint reductionClusterNormal(const Na3DPoint& c0, const Na3DPoint& c1, const Na3DPoint& c2) {
    const Na3DPoint n = crossProduct(c2 - c1, c0 - c2);
    const double length = n.length();
    return length > 0 ? n * (1.0 / length) : Na3DPoint();
}

bool sameBits(const Na3DPoint& a, const Na3DPoint& b) {
    const double u[3] = {a.x, a.y, a.z}, v[3] = {b.x, b.y, b.z};
    return std::memcmp(u, v, sizeof u) == 0;
}

constexpr size_t kSlideBlock = size_t(1) << 10;

// The sizes of model the reduced copy is built at (applyReduction).
constexpr double kOutputSmallest = 1;
constexpr double kOutputLargest = 1024;

// Whether a slide of that many steps over a mesh of that many points is taken in one go: its
// passes set up arrays over all points, which short slides do not repay.
bool slideInOneGo(long long steps, size_t pointCount) {
    return steps >= 1024 && static_cast<size_t>(steps) * 16 >= pointCount;
}

// Runs body(first, last) over [begin, end) in blocks of kSlideBlock, on all usable processors.
template <typename Body>
void forSlideBlocks(size_t begin, size_t end, Body&& body) {
    NaParallelForBlocks(begin, end, kSlideBlock, std::forward<Body>(body));
}

// Applies the steps from record.stepCount towards n in one go, as far as each step's moved and
// target points have vertex records and both stand for themselves when the step comes, and
// leaves stepCount where it got. It changes nothing when the points merged into a moved point
// are not a plain tree of merged points, each carried by one moved point. Under those
// conditions the state the steps one by one would leave follows from the step list alone:
// - a point that stands for itself at its step has not moved since the slide began (only moved
//   points and the points merged into them move), so each offset and removed position is read
//   from the positions at the start;
// - a moved point and every point merged into it end at, and link to, the point its chain of
//   target points ends at, which itself never moves;
// - each target point's merged list gets its moved points appended in step order.
// The steps one by one wait on a chain of scattered reads each; here every pass over the steps
// or the points reads independent entries, on all threads. Not worth its set-up (arrays over
// all points) for short slides.
void slideForward(const std::vector<Point*>& points, NaTPolyMesh_ReductionRecord& record, int n) {
    const int start = record.stepCount;
    const size_t pointCount = points.size();
    int end = static_cast<int>(std::min<size_t>(
        {static_cast<size_t>(n), record.movedPoints.size(), record.targetPoints.size()}));
    if (start < 0 || !slideInOneGo(end - start, pointCount)) return;
    const int* moved = record.movedPoints.data();
    const int* target = record.targetPoints.data();
    auto inRange = [&](int p) { return p >= 0 && static_cast<size_t>(p) < pointCount; };

    // Per point index: where it ends (-1 untouched, -2 moved by a step of the slide until the
    // pass in reverse names the point it ends at), and as a target point, its first step (-1:
    // none), the others linked from there in step order. Side by side: they are read together.
    struct Slot {
        int endsAt = -1;
        int firstMerged = -1;
    };
    std::vector<Slot> slots(pointCount);
    // (The slots of a few steps ahead fetched: these passes wait on them alone.)
    auto fetchSlots = [&](int i) {
        if (i < start || i >= end) return;
        for (const int* indices : {moved, target})
            if (inRange(indices[i])) __builtin_prefetch(&slots[static_cast<size_t>(indices[i])]);
    };
    for (int i = start; i < end; ++i) {
        fetchSlots(i + 16);
        const int r = moved[i], k = target[i];
        if (!inRange(r) || !inRange(k) || r == k || slots[static_cast<size_t>(r)].endsAt != -1 ||
            slots[static_cast<size_t>(k)].endsAt != -1) {
            end = i;
            break;
        }
        slots[static_cast<size_t>(r)].endsAt = -2;
    }
    if (end <= start) return;

    // The first step whose points lack a record or were merged before the slide, and per block
    // the steps whose moved point carries merged points. Each level of the chain (index, tag,
    // record) is fetched a few steps before it is read. The offsets and removed positions are
    // written on the way, from the positions before anything moves, while the tags are at hand:
    // the entries that change are kept first (none where the same slide was taken before, or
    // after the build), to be put back for the steps that the slide does not take after all.
    auto tagOf = [&](const int* indices, size_t i) {
        return points[static_cast<size_t>(indices[i])];
    };
    auto fetchAhead = [&](size_t i, size_t e) {
        if (i + 16 < e)
            for (const int* indices : {moved, target})
                __builtin_prefetch(&points[static_cast<size_t>(indices[i + 16])]);
        if (i + 8 < e)
            for (const int* indices : {moved, target}) __builtin_prefetch(tagOf(indices, i + 8));
    };
    struct Entry {
        size_t step;
        Na3DPoint offset, removed;
    };
    const size_t blocks = (static_cast<size_t>(end - start) - 1) / kSlideBlock + 1;
    std::vector<std::vector<int>> carrying(blocks);
    std::vector<std::vector<Entry>> kept(blocks);
    const size_t removedCount = record.removedPositions.size();
    std::atomic<int> firstBad{end};
    forSlideBlocks(static_cast<size_t>(start), static_cast<size_t>(end), [&](size_t a, size_t e) {
        const size_t block = (a - static_cast<size_t>(start)) / kSlideBlock;
        for (size_t i = a; i < e; ++i) {
            fetchAhead(i, e);
            if (i + 4 < e)
                for (const int* indices : {moved, target})
                    if (const VertRec* r = vrec(tagOf(indices, i + 4))) {
                        __builtin_prefetch(&r->mergedPoints);
                        __builtin_prefetch(&r->mergedInto);
                    }
            const Point* R = tagOf(moved, i);
            const Point* K = tagOf(target, i);
            const VertRec* r = vrec(R);
            const VertRec* k = vrec(K);
            if (!r || !k || r->mergedInto || k->mergedInto) {
                int seen = firstBad.load();
                while (static_cast<int>(i) < seen &&
                       !firstBad.compare_exchange_weak(seen, static_cast<int>(i))) {
                }
                return;
            }
            if (!r->mergedPoints.empty()) carrying[block].push_back(static_cast<int>(i));
            const Na3DPoint offset = *R - *K;
            Na3DPoint* removed = i < removedCount ? &record.removedPositions[i] : nullptr;
            if (!sameBits(record.offsets[i], offset) || (removed && !sameBits(*removed, *R)))
                kept[block].push_back({i, record.offsets[i], removed ? *removed : Na3DPoint()});
            record.offsets[i] = offset;
            if (removed) *removed = *R;
        }
    });
    auto putBack = [&](int from) {
        for (const std::vector<Entry>& entries : kept)
            for (const Entry& entry : entries) {
                if (entry.step < static_cast<size_t>(from)) continue;
                record.offsets[entry.step] = entry.offset;
                if (entry.step < removedCount) record.removedPositions[entry.step] = entry.removed;
            }
    };
    end = firstBad.load();
    putBack(end);
    if (end <= start) return;

    std::vector<int> nextMerged(static_cast<size_t>(end - start));
    for (int i = end; i-- > start;) {
        fetchSlots(i - 16);
        Slot& k = slots[static_cast<size_t>(target[i])];
        slots[static_cast<size_t>(moved[i])].endsAt = k.endsAt >= 0 ? k.endsAt : target[i];
        nextMerged[static_cast<size_t>(i - start)] = k.firstMerged;
        k.firstMerged = i;
    }

    // The points merged before the slide into its moved points (none when it starts at 0). Each
    // must be merged already, be carried by one moved point only and not be moved by a step of
    // its own: the steps leave such a tree, and otherwise the steps go one by one.
    std::vector<const Point*> stack;
    for (const std::vector<int>& steps : carrying) {
        for (const int i : steps) {
            if (i >= end) break;
            const Point* root = tagOf(moved, static_cast<size_t>(i));
            const int to = slots[static_cast<size_t>(moved[i])].endsAt;
            stack.assign(vrec(root)->mergedPoints.begin(), vrec(root)->mergedPoints.end());
            while (!stack.empty()) {
                const Point* q = stack.back();
                stack.pop_back();
                const VertRec* r = vrec(q);
                if (!r || !r->mergedInto || !inRange(r->index) ||
                    points[static_cast<size_t>(r->index)] != q ||
                    slots[static_cast<size_t>(r->index)].endsAt != -1) {
                    putBack(start);
                    return;
                }
                slots[static_cast<size_t>(r->index)].endsAt = to;
                stack.insert(stack.end(), r->mergedPoints.begin(), r->mergedPoints.end());
            }
        }
    }

    forSlideBlocks(0, pointCount, [&](size_t a, size_t e) {
        for (size_t p = a; p < e; ++p) {
            Point* q = points[p];
            if (int i = slots[p].firstMerged; i >= 0) {
                std::vector<Point*>& list = vrec(q)->mergedPoints;
                // As the steps grow it: the smallest heap block first.
                if (list.capacity() == 0) list.reserve(3);
                for (; i >= 0; i = nextMerged[static_cast<size_t>(i - start)])
                    list.push_back(tagOf(moved, static_cast<size_t>(i)));
            }
            if (const int to = slots[p].endsAt; to >= 0) {
                Point* root = points[static_cast<size_t>(to)];
                q->x = root->x;
                q->y = root->y;
                q->z = root->z;
                vrec(q)->mergedInto = root;
            }
        }
    });
    record.stepCount = end;
}

// Takes back the steps from record.stepCount - 1 down to n in one go, when each of them has its
// indices in range, two different points with vertex records and its removed position, moves a
// point that no other of them moves, and finds its moved point where the steps one by one would
// take it from (the last of its target's merged list once the later steps are taken back);
// and when the points merged into the moved points, other than theirs, form plain trees.
// Otherwise it changes nothing. The steps one by one then leave:
// - each moved point at its removed position, standing for itself;
// - every point merged into it (through merged lists, not through another moved point of the
//   slide) at that position too, linked to it;
// - each target point's merged list without its last entries, one per step taken back, and
//   freed when nothing is left.
void slideBack(const std::vector<Point*>& points, NaTPolyMesh_ReductionRecord& record, int n) {
    const int start = record.stepCount;
    const size_t pointCount = points.size();
    if (n < 0 || !slideInOneGo(start - n, pointCount) ||
        static_cast<size_t>(start) >
            std::min({record.offsets.size(), record.movedPoints.size(), record.targetPoints.size(),
                      record.removedPositions.size()}))
        return;
    const int* moved = record.movedPoints.data();
    const int* target = record.targetPoints.data();
    auto inRange = [&](int p) { return p >= 0 && static_cast<size_t>(p) < pointCount; };

    // Per point index: the step that moves it (-1: none), the step whose moved point it ends
    // linked to (-1: none), and how many of the steps target it.
    struct Slot {
        int movedAt = -1;
        int endsAt = -1;
        int targeted = 0;
    };
    std::vector<Slot> slots(pointCount);
    // Per step, how many later steps of the slide target the same point: its moved point's
    // place from the end of that point's merged list.
    std::vector<int> fromEnd(static_cast<size_t>(start - n));
    for (int i = start; i-- > n;) {
        const int r = moved[i], k = target[i];
        if (!inRange(r) || !inRange(k) || r == k || slots[static_cast<size_t>(r)].movedAt != -1)
            return;
        slots[static_cast<size_t>(r)].movedAt = i;
        fromEnd[static_cast<size_t>(i - n)] = slots[static_cast<size_t>(k)].targeted++;
    }

    // The records, the moved points in their places, and per block the steps whose moved point
    // carries other merged points.
    auto tagOf = [&](const int* indices, size_t i) {
        return points[static_cast<size_t>(indices[i])];
    };
    const size_t blocks = (static_cast<size_t>(start - n) - 1) / kSlideBlock + 1;
    std::vector<std::vector<int>> carrying(blocks);
    std::atomic<bool> plain{false};
    forSlideBlocks(static_cast<size_t>(n), static_cast<size_t>(start), [&](size_t a, size_t e) {
        const size_t block = (a - static_cast<size_t>(n)) / kSlideBlock;
        for (size_t i = a; i < e && !plain.load(std::memory_order_relaxed); ++i) {
            if (i + 16 < e)
                for (const int* indices : {moved, target})
                    __builtin_prefetch(&points[static_cast<size_t>(indices[i + 16])]);
            if (i + 8 < e)
                for (const int* indices : {moved, target})
                    __builtin_prefetch(tagOf(indices, i + 8));
            if (i + 4 < e)
                for (const int* indices : {moved, target})
                    if (const VertRec* r = vrec(tagOf(indices, i + 4)))
                        __builtin_prefetch(&r->mergedPoints);
            const Point* R = tagOf(moved, i);
            const VertRec* r = vrec(R);
            const VertRec* k = vrec(tagOf(target, i));
            const std::ptrdiff_t at = k ? static_cast<std::ptrdiff_t>(k->mergedPoints.size()) - 1 -
                                              fromEnd[i - static_cast<size_t>(n)]
                                        : -1;
            if (!r || at < 0 || k->mergedPoints[static_cast<size_t>(at)] != R) {
                plain = true;
                return;
            }
            if (r->mergedPoints.size() >
                static_cast<size_t>(slots[static_cast<size_t>(moved[i])].targeted))
                carrying[block].push_back(static_cast<int>(i));
        }
    });
    if (plain) return;

    // The other merged points: each reached once, through the lists before their entries of
    // the slide's steps.
    std::vector<const Point*> stack;
    auto pushCarried = [&](const Point* p, const Slot& slot) {
        const std::vector<Point*>& list = vrec(p)->mergedPoints;
        stack.insert(stack.end(), list.begin(), list.end() - slot.targeted);
    };
    for (const std::vector<int>& steps : carrying) {
        for (const int i : steps) {
            stack.clear();
            pushCarried(tagOf(moved, static_cast<size_t>(i)), slots[static_cast<size_t>(moved[i])]);
            while (!stack.empty()) {
                const Point* q = stack.back();
                stack.pop_back();
                const VertRec* r = vrec(q);
                if (!r || !inRange(r->index) || points[static_cast<size_t>(r->index)] != q) return;
                Slot& slot = slots[static_cast<size_t>(r->index)];
                if (slot.movedAt != -1 || slot.endsAt != -1 ||
                    r->mergedPoints.size() < static_cast<size_t>(slot.targeted))
                    return;
                slot.endsAt = i;
                pushCarried(q, slot);
            }
        }
    }

    forSlideBlocks(0, pointCount, [&](size_t a, size_t e) {
        for (size_t p = a; p < e; ++p) {
            const Slot& slot = slots[p];
            Point* q = points[p];
            if (slot.targeted > 0) {
                std::vector<Point*>& list = vrec(q)->mergedPoints;
                list.resize(list.size() - static_cast<size_t>(slot.targeted));
                if (list.empty()) std::vector<Point*>().swap(list);
            }
            const int i = slot.movedAt >= 0 ? slot.movedAt : slot.endsAt;
            if (i < 0) continue;
            const Na3DPoint& at = record.removedPositions[static_cast<size_t>(i)];
            q->x = at.x;
            q->y = at.y;
            q->z = at.z;
            vrec(q)->mergedInto =
                slot.movedAt >= 0 ? nullptr : tagOf(moved, static_cast<size_t>(i));
        }
    });
    record.stepCount = n;
}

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
        // The smallest block the heap hands out holds three entries, and most points take one
        // to three merged points: one allocation instead of up to three.
        if (k->mergedPoints.capacity() == 0) k->mergedPoints.reserve(3);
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
    // A step reads two point tags, their vertex records and merged lists at indices scattered
    // over the whole mesh, and the steps ahead are known: each level is fetched a few steps
    // before the next one reads it, so that a long slide forward waits on memory less often.
    constexpr int kTagAhead = 24, kRecordAhead = 12, kListAhead = 4;
    const int pointCount = getPointCount();
    auto tagOf = [&](const std::vector<int>& indices, int i) -> Point* {
        if (i >= n || static_cast<size_t>(i) >= indices.size()) return nullptr;
        const int p = indices[static_cast<size_t>(i)];
        return p >= 0 && p < pointCount ? m_points[static_cast<size_t>(p)] : nullptr;
    };
    if (record.stepCount < n) slideForward(m_points, record, n);
    while (record.stepCount < n) {
        const int i = record.stepCount;
        for (const std::vector<int>* indices : {&record.movedPoints, &record.targetPoints}) {
            if (const Point* t = tagOf(*indices, i + kTagAhead)) __builtin_prefetch(t);
            if (const Point* t = tagOf(*indices, i + kRecordAhead))
                if (t->addedData) __builtin_prefetch(t->addedData);
            if (const Point* t = tagOf(*indices, i + kListAhead))
                if (const VertRec* r = vrec(t); r && !r->mergedPoints.empty())
                    __builtin_prefetch(r->mergedPoints.data() + r->mergedPoints.size() - 1);
        }
        if (!stepReduction(record, true, false)) return false;
    }
    // A slide back (the slider moved down, the return to step 0 after applying) reads the same
    // levels for the steps below, and fetches them as far ahead.
    auto tagBelow = [&](const std::vector<int>& indices, int i) -> Point* {
        if (i < n || static_cast<size_t>(i) >= indices.size()) return nullptr;
        const int p = indices[static_cast<size_t>(i)];
        return p >= 0 && p < pointCount ? m_points[static_cast<size_t>(p)] : nullptr;
    };
    if (record.stepCount > n) slideBack(m_points, record, n);
    while (record.stepCount > n) {
        const int i = record.stepCount - 1;
        for (const std::vector<int>* indices : {&record.movedPoints, &record.targetPoints}) {
            if (const Point* t = tagBelow(*indices, i - kTagAhead)) __builtin_prefetch(t);
            if (const Point* t = tagBelow(*indices, i - kRecordAhead))
                if (t->addedData) __builtin_prefetch(t->addedData);
            if (const Point* t = tagBelow(*indices, i - kListAhead))
                if (const VertRec* r = vrec(t); r && !r->mergedPoints.empty())
                    __builtin_prefetch(r->mergedPoints.data() + r->mergedPoints.size() - 1);
        }
        if (!stepReduction(record, false, false)) return false;
    }
    return true;
}

void NaTPolyMesh::deleteReductionVertexData() {
    for (Point* p : m_points) {
        delete p->addedData;
        p->addedData = nullptr;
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
    constexpr size_t kBlock = size_t(1) << 14;
    const size_t threads = NaUsableProcessors();
    auto blocksOf = [](size_t n) { return (n + kBlock - 1) / kBlock; };
    // A mesh that was never prepared for reduction gets vertex records for this call only.
    // Whether a point lacks one is asked on all threads: a prepared mesh has them all.
    // The same pass takes the model's size, for the judging of planes below.
    std::atomic<bool> lacking{false};
    std::vector<NaPointBounds> boxes(blocksOf(m_points.size()));
    NaParallelForBlocks(0, m_points.size(), kBlock, threads, [&](size_t first, size_t last) {
        NaPointBounds& box = boxes[first / kBlock];
        for (size_t i = first; i < last; ++i) {
            const Point* p = m_points[i];
            if (!p->addedData) lacking.store(true, std::memory_order_relaxed);
            box.add(p->x, p->y, p->z);
        }
    });
    NaPointBounds box;
    for (const NaPointBounds& part : boxes) box.add(part);
    const double planarLimit = naReductionPlanarLimit(box.diagonal());
    bool temporaryRecords = false;
    for (size_t i = 0; lacking.load() && i < m_points.size(); ++i) {
        if (m_points[i]->addedData) continue;
        auto* r = new VertRec;
        r->index = static_cast<int>(i);
        m_points[i]->addedData = r;
        temporaryRecords = true;
    }
    NaTPolyMesh_ReductionRecord repairs;
    auto isFlat = [](const Tri* t) {
        const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
        return pairwiseDifferent(c0, c1, c2) && reductionFlatTriangle(c0, c1, c2);
    };
    // The flat triangles in list order, and which triangles have three distinct corners: each
    // block of the list on a thread of its own, the blocks' finds joined in block order. A
    // triangle without three distinct corners is marked so in its slot until a corner of it
    // moves: most triangles of a large reduction are such, and the judging below passes them
    // without reading their corners.
    static NaTSolidBase_AddedData collapsed;
    const size_t triangleCount = m_triangles.size();
    std::vector<unsigned char> kept(triangleCount);
    std::vector<Tri*> flat;
    {
        std::vector<std::vector<Tri*>> found(blocksOf(triangleCount));
        NaParallelForBlocks(0, triangleCount, kBlock, threads, [&](size_t first, size_t last) {
            const size_t k = first / kBlock;
            for (size_t i = first; i < last; ++i) {
                Tri* t = m_triangles[i];
                const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
                kept[i] = pairwiseDifferent(c0, c1, c2);
                t->addedData = kept[i] ? nullptr : &collapsed;
                if (kept[i] && reductionFlatTriangle(c0, c1, c2)) found[k].push_back(t);
            }
        });
        NaAppendBlockLists(flat, found);
    }

    // A repair moves whole clusters (their roots' trees) and adds them to another. The
    // triangles at the moved points are kept to be judged again at the end, and every cluster
    // with one of them, and the one that grew, is gathered again below.
    const size_t pointCount = m_points.size();
    std::vector<unsigned char> recheck(pointCount, 0);
    std::vector<Tri*> moved;
    std::vector<TriangleIterator> touched;
    auto markTouched = [&](size_t firstStep) {
        for (size_t s = firstStep; s < repairs.offsets.size(); ++s) {
            Point* root = getPoint(repairs.movedPoints[s]);
            recheck[static_cast<size_t>(vrec(representative(root))->index)] = 1;
            std::vector<Point*> tree(1, root);
            while (!tree.empty()) {
                Point* p = tree.back();
                tree.pop_back();
                touched.clear();
                getTrianglesAroundPoint(touched, {p, this, -1});
                for (const TriangleIterator& it : touched) {
                    moved.push_back(it.tag);
                    for (int c = 0; c < 3; ++c)
                        recheck[static_cast<size_t>(
                            vrec(representative(it.tag->getCorner(c)))->index)] = 1;
                }
                const std::vector<Point*>& merged = vrec(p)->mergedPoints;
                tree.insert(tree.end(), merged.begin(), merged.end());
            }
        }
    };
    collapseFlatTriangles(flat, repairs);
    markTouched(0);
    // A moved corner may have given a marked triangle three distinct corners again.
    for (Tri* t : moved) t->addedData = nullptr;

    // Whether a cluster may need the repair below reads its members' fans and their corners
    // only, so every cluster is judged on all threads first, from the positions as they are
    // now; the walk in point order then gathers only the clusters judged so, and those a repair
    // has touched since. A cluster's verdict reads its first good triangle (the same one the
    // gathering finds, duplicates and all) and every other good triangle, each once or more:
    // repeats give the same answers, so no visited marks are needed here.
    NaParallelForBlocks(0, pointCount, kBlock, threads, [&](size_t first, size_t last) {
        std::vector<Point*> members;
        for (size_t i = first; i < last; ++i) {
            Point* v = m_points[i];
            if (vrec(v)->mergedInto) continue;
            members.assign(1, v);
            const Tri* first = nullptr;
            Na3DPoint n, origin;
            bool planar = true, second = false, folded = false;
            while (!members.empty() && planar) {
                Point* p = members.back();
                members.pop_back();
                visitTrianglesAroundPoint(p, [&](const Tri* t) {
                    if (t->addedData == &collapsed) return true;
                    const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1),
                                    c2 = *t->getCorner(2);
                    if (!pairwiseDifferent(c0, c1, c2)) return true;
                    if (!first) {
                        first = t;
                        n = reductionClusterNormal(c0, c1, c2);
                        origin = c0;
                        return true;
                    }
                    if (t == first) return true;
                    second = true;
                    for (const Na3DPoint& c : {c0, c1, c2}) {
                        if (std::fabs(dotProduct(c - origin, n)) > planarLimit) {
                            planar = false;
                            return false;
                        }
                    }
                    folded = folded || dotProduct(crossProduct(c1 - c0, c2 - c1), n) < 0;
                    return true;
                });
                const std::vector<Point*>& merged = vrec(p)->mergedPoints;
                members.insert(members.end(), merged.begin(), merged.end());
            }
            recheck[i] = planar && second && folded;
        }
    });

    static NaTSolidBase_AddedData mark;
    std::vector<Point*> stack;
    std::vector<Tri*> recorded, good;
    std::vector<TriangleIterator> fan;
    for (size_t i = 0; i < pointCount; ++i) {
        Point* v = m_points[i];
        if (!recheck[i] || vrec(v)->mergedInto) continue;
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
                    n = reductionClusterNormal(c0, c1, c2);
                    origin = c0;
                    continue;
                }
                for (const Na3DPoint& c : {c0, c1, c2}) {
                    if (std::fabs(dotProduct(c - origin, n)) > planarLimit) {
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
        // (A score is at most twice the model's diagonal: any bound would stop a large model.)
        double bestScore = HUGE_VAL;
        Point* target = nullptr;
        for (Tri* t : good) {
            for (int k = 0; k < 3; ++k) {
                Point* c = t->getCorner(k);
                if (representative(c) == v) continue;
                // (A direction however short the side: normalized() gives none below 1e-9.)
                const Na3DPoint d = *c - *v;
                const double length = d.length();
                const double score = length > 0 ? dotProduct(d * (1.0 / length), q) : 0.0;
                if (score < bestScore) {
                    bestScore = score;
                    target = c;
                }
            }
        }
        if (!target) continue;
        const size_t firstStep = repairs.offsets.size();
        repairs.addStep(vrec(v)->index, vrec(target)->index);
        stepReduction(repairs, true, false);
        flat.clear();
        for (Tri* t : good)
            if (isFlat(t)) flat.push_back(t);
        collapseFlatTriangles(flat, repairs);
        markTouched(firstStep);
    }

    // Only the triangles at points a repair moved can have lost a corner since the first scan:
    // they are judged again (their slots mark them; the others' slots are cleared here). The
    // kept triangles' corners are gathered on all threads in list order and added in one call,
    // which joins them as addTriangle would one after the other.
    for (Tri* t : moved) t->addedData = &mark;
    std::vector<std::vector<double>> corners(blocksOf(triangleCount));
    NaParallelForBlocks(0, triangleCount, kBlock, threads, [&](size_t first, size_t last) {
        const size_t k = first / kBlock;
        for (size_t i = first; i < last; ++i) {
            Tri* t = m_triangles[i];
            bool keep = kept[i];
            if (t->addedData) {
                if (t->addedData == &mark)
                    keep = pairwiseDifferent(*t->getCorner(0), *t->getCorner(1), *t->getCorner(2));
                t->addedData = nullptr;
            }
            if (!keep) continue;
            for (int c = 0; c < 3; ++c) {
                const Point* p = t->getCorner(c);
                corners[k].insert(corners[k].end(), {p->x, p->y, p->z});
            }
        }
    });
    std::vector<double> xyz;
    NaAppendBlockLists(xyz, corners);
    // The solid joins and refuses corners within fixed distances, which suit a model of one to a
    // thousand units: a model of another size, or far from the origin, has its kept triangles
    // added moved near the origin and scaled by a power of two into that range, and their points
    // moved back (exact both ways), so that a model drawn small keeps its triangles and joins as
    // one of unit size does.
    const NaModelFrame frame = NaModelFrame::into(box, kOutputSmallest, kOutputLargest);
    if (!frame.isIdentity())
        for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
            const Na3DPoint p = frame.toFrame(Na3DPoint(xyz[i], xyz[i + 1], xyz[i + 2]));
            xyz[i] = p.x;
            xyz[i + 1] = p.y;
            xyz[i + 2] = p.z;
        }
    out.addTrianglesInOrder(xyz.data(), xyz.size() / 9);
    if (!frame.isIdentity()) {
        for (Point* p : out.m_points) *p = frame.fromFrame(*p);
        // The open sides are indexed where their middles were.
        std::vector<Side*> open;
        out.m_openSides.forEach([&](const Na3DPoint&, Side* s) { open.push_back(s); });
        out.m_openSides.clear();
        for (Side* s : open) out.m_openSides.insert(s->midpoint(), s);
        out.recalcBoundingBox();
    }
    setReductionStep(repairs, 0);
    if (temporaryRecords) deleteReductionVertexData();
}
