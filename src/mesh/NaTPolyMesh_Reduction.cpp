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
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "foundation/NaParallel.h"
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

// Calls visit(t) for the triangles of the fan of p's incident triangle in the order
// getTrianglesAroundPoint lists them (limit: the solid's triangle count), until visit says
// false: a walk that has its answer stops there instead of listing the rest of the fan.
template <class Visit>
void visitFan(Point* p, size_t limit, Visit&& visit) {
    Tri* s0 = p->incidentTriangle;
    if (!s0) return;
    const int c0 = NaTSolidBase_detail::cornerOf(s0, p);
    if (!visit(s0) || c0 < 0) return;
    Tri* t = s0;
    int c = c0;
    for (size_t step = 0; step < limit; ++step) {
        Side* leaving = t->sides[c];
        Tri* next = leaving->otherTriangle(t);
        if (!next) break;
        if (next == s0) return;
        c = (next->sideIndexOf(leaving) + 1) % 3;
        if (!visit(next)) return;
        t = next;
    }
    t = s0;
    c = c0;
    for (size_t step = 0; step < limit; ++step) {
        Side* arriving = t->sides[(c + 2) % 3];
        Tri* next = arriving->otherTriangle(t);
        if (!next || next == s0) break;
        c = next->sideIndexOf(arriving);
        if (!visit(next)) return;
        t = next;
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
    std::atomic<bool> lacking{false};
    NaParallelFor(blocksOf(m_points.size()), 1, threads, [&](size_t k) {
        const size_t end = std::min(m_points.size(), (k + 1) * kBlock);
        for (size_t i = k * kBlock; i < end; ++i)
            if (!m_points[i]->addedData) {
                lacking.store(true, std::memory_order_relaxed);
                return;
            }
    });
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
        return pairwiseDifferent(c0, c1, c2) && crossProduct(c1 - c0, c2 - c0) == Na3DPoint();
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
        NaParallelFor(found.size(), 1, threads, [&](size_t k) {
            const size_t end = std::min(triangleCount, (k + 1) * kBlock);
            for (size_t i = k * kBlock; i < end; ++i) {
                Tri* t = m_triangles[i];
                const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
                kept[i] = pairwiseDifferent(c0, c1, c2);
                t->addedData = kept[i] ? nullptr : &collapsed;
                if (kept[i] && crossProduct(c1 - c0, c2 - c0) == Na3DPoint()) found[k].push_back(t);
            }
        });
        for (const std::vector<Tri*>& f : found) flat.insert(flat.end(), f.begin(), f.end());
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
    NaParallelFor(blocksOf(pointCount), 1, threads, [&](size_t k) {
        std::vector<Point*> members;
        const size_t end = std::min(pointCount, (k + 1) * kBlock);
        for (size_t i = k * kBlock; i < end; ++i) {
            Point* v = m_points[i];
            if (vrec(v)->mergedInto) continue;
            members.assign(1, v);
            const Tri* first = nullptr;
            Na3DPoint n, origin;
            bool planar = true, second = false, folded = false;
            while (!members.empty() && planar) {
                Point* p = members.back();
                members.pop_back();
                visitFan(p, triangleCount, [&](const Tri* t) {
                    if (t->addedData == &collapsed) return true;
                    const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1),
                                    c2 = *t->getCorner(2);
                    if (!pairwiseDifferent(c0, c1, c2)) return true;
                    if (!first) {
                        first = t;
                        n = crossProduct(c2 - c1, c0 - c2).normalized();
                        origin = c0;
                        return true;
                    }
                    if (t == first) return true;
                    second = true;
                    for (const Na3DPoint& c : {c0, c1, c2}) {
                        if (std::fabs(dotProduct(c - origin, n)) > 1e-6) {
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
    NaParallelFor(corners.size(), 1, threads, [&](size_t k) {
        const size_t end = std::min(triangleCount, (k + 1) * kBlock);
        for (size_t i = k * kBlock; i < end; ++i) {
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
    {
        size_t total = 0;
        for (const std::vector<double>& c : corners) total += c.size();
        xyz.reserve(total);
        for (std::vector<double>& c : corners) {
            xyz.insert(xyz.end(), c.begin(), c.end());
            std::vector<double>().swap(c);
        }
    }
    out.addTrianglesInOrder(xyz.data(), xyz.size() / 9);
    setReductionStep(repairs, 0);
    if (temporaryRecords) deleteReductionVertexData();
}
