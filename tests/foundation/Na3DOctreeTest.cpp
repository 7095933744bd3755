#include "foundation/Na3DOctree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "Na3DOctreeTestSupport.h"
#include "foundation/Na3DOctreeInt.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace octree_test_file {

using namespace octree_test;
// A neighbour in the batch has a file-local Box of its own; this file means the octree one.
using octree_test::Box;

namespace {

struct BoxD {
    double v[6];
};

BoxD boundsOf(Na3DOctree<int>& t) {
    BoxD b;
    t.getBoundingBox(b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    return b;
}

void expectBounds(Na3DOctree<int>& t, std::initializer_list<double> want) {
    const BoxD b = boundsOf(t);
    int i = 0;
    for (double w : want) EXPECT_DOUBLE_EQ(b.v[i++], w) << "box value " << i - 1;
}

// A small box around a point.
template <class Tree>
bool insertAt(Tree& t, float x, float y, float z, int id, float r = 0.01f) {
    return t.insert(x + r, y + r, z + r, x - r, y - r, z - r, id);
}

}  // namespace

TEST(Na3DOctreeTest, NewTreeIsEmptyWithNormalisedBox) {
    Na3DOctree<int> t(0, 5, 3, 2, 1, 6);  // x and z given with min above max
    EXPECT_EQ(t.elementCount(), 0u);
    EXPECT_EQ(t.nodeCount(), 1u);
    std::vector<int> all{7};
    t.getAllElements(all);
    EXPECT_TRUE(all.empty());
    expectBounds(t, {2, 5, 6, 0, 1, 3});
}

TEST(Na3DOctreeTest, InvertedBoxes) {
    Na3DOctree<int> t(1, 1, 1, 0, 0, 0);
    const float slightly = float(NaEpsilon) * 0.5f;
    EXPECT_TRUE(t.insert(0.5f, 0.5f, 0.5f, 0.5f + slightly, 0.4f, 0.4f, 1));
    EXPECT_FALSE(t.insert(0.5f, 0.5f, 0.5f, 0.5f + 2 * float(NaEpsilon), 0.4f, 0.4f, 2));
    EXPECT_EQ(t.elementCount(), 1u);
    // Stored as passed: the exact box removes it.
    EXPECT_TRUE(t.eraseByBox(0.5f, 0.5f, 0.5f, 0.5f + slightly, 0.4f, 0.4f));
}

TEST(Na3DOctreeTest, NonFiniteBoxesAreRefused) {
    Na3DOctree<int> t(1, 1, 1, 0, 0, 0);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(t.insert(inf, 1, 1, 0, 0, 0, 1));
    EXPECT_FALSE(t.insert(1, 1, 1, -inf, 0, 0, 2));
    EXPECT_FALSE(t.insert(nan, 1, 1, 0, 0, 0, 3));
    EXPECT_FALSE(t.insert(3e38f, 1, 1, 2e38f, 0, 0, 4));  // the root cannot double that far
    EXPECT_EQ(t.elementCount(), 0u);
    validate(t);
}

TEST(Na3DOctreeTest, RootGrowsByDoubling) {
    Na3DOctree<int> t(1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(t.insert(3, 0.3f, 0.3f, 2.5f, 0.2f, 0.2f, 1));
    expectBounds(t, {4, 1, 1, 0, -3, -3});
    // Two growth steps of 8 nodes each, and the entry's leaf already exists.
    EXPECT_EQ(t.nodeCount(), 17u);
    validate(t);

    // Growth toward the minimum on every axis.
    Na3DOctree<int> u(1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(u.insert(-0.5f, 0.5f, 0.5f, -0.6f, 0.4f, 0.4f, 1));
    expectBounds(u, {1, 1, 1, -1, -1, -1});
    std::vector<int> found;
    u.findInBox(found, 0, 1, 1, -1, 0, 0, 2);
    EXPECT_EQ(found, std::vector<int>{1});
}

TEST(Na3DOctreeTest, ZeroExtentRootStillGrows) {
    // A flat or point-like constructor box used to make insertion double it forever.
    struct Case {
        const char* what;
        float box[6];
    } cases[] = {
        {"flat in z", {1, 1, 0, 0, 0, 0}},
        {"a single point", {2, 2, 2, 2, 2, 2}},
        {"a line along y", {0, 5, 0, 0, -5, 0}},
    };
    for (const Case& c : cases) {
        Na3DOctree<int> t(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
        EXPECT_TRUE(insertAt(t, 0.5f, 0.5f, 0.5f, 1)) << c.what;
        EXPECT_TRUE(insertAt(t, -40.0f, 3.0f, 100.0f, 2)) << c.what;
        EXPECT_TRUE(insertAt(t, c.box[0], c.box[1], c.box[2], 3, 0)) << c.what;
        std::vector<int> found;
        t.findInBox(found, 1000, 1000, 1000, -1000, -1000, -1000, 0);
        EXPECT_EQ(asSet(found), (std::multiset<int>{1, 2, 3})) << c.what;
        validate(t);
    }
}

TEST(Na3DOctreeTest, RootSplitsOnTheFifthPartialEntry) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(insertAt(t, 1.0f + i, 1, 1, i));
    EXPECT_EQ(t.nodeCount(), 1u);          // four entries stay in the root's list
    ASSERT_TRUE(insertAt(t, 6, 6, 6, 4));  // elementCount 4: limit 1.0 > depth 0
    EXPECT_GT(t.nodeCount(), 1u);
    EXPECT_EQ(t.rootNode()->head, nullptr);
    validate(t);
}

TEST(Na3DOctreeTest, DepthLimitOfBothOctrees) {
    // A depth-1 leaf (octant 7) holding four counted entries while four entries are stored:
    // the integer octree splits it on the next insertion (4 + 1 > 4), the general one does not
    // (4 > 4 is false) until a fifth entry is stored.
    auto build = [](auto& t) {
        insertAt(t, 5, 5, 5, 1);
        insertAt(t, 5, 5, 7, 2);
        insertAt(t, 5, 7, 5, 3);
        insertAt(t, 7, 5, 5, 4);
        insertAt(t, 1, 1, 1, 99);  // splits the root
        t.erase(99, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(t.elementCount(), 4u);
        EXPECT_EQ(t.nodeCount(), 2u);  // root and octant 7
    };
    Na3DOctree<int> general(8, 8, 8, 0, 0, 0);
    build(general);
    insertAt(general, 7, 7, 7, 5);
    EXPECT_EQ(general.nodeCount(), 2u);
    insertAt(general, 7, 7, 5, 6);  // now five are stored
    EXPECT_GT(general.nodeCount(), 2u);
    validate(general);

    Na3DOctreeInt ints(8, 8, 8, 0, 0, 0);
    build(ints);
    insertAt(ints, 7, 7, 7, 5);
    EXPECT_GT(ints.nodeCount(), 2u);
    validate(ints);
}

TEST(Na3DOctreeTest, DepthLimitAtDepthTwo) {
    // A depth-2 leaf (octant 7 of octant 7) holding four counted entries while 16 entries are
    // stored: 16 + 1 > 16 lets the integer octree split it, 16 > 16 holds the general one back
    // until a seventeenth entry is stored.
    auto build = [](auto& t) {
        for (auto [x, y, z] : {std::array{13, 13, 13}, {13, 13, 15}, {13, 15, 13}, {15, 13, 13}})
            insertAt(t, float(x), float(y), float(z), x * 100 + y * 10 + z);
        insertAt(t, 1, 1, 1, 1);  // splits the root
        insertAt(t, 9, 9, 9, 2);  // splits octant 7; the four go one level down
        for (int i = 0; int(t.elementCount()) < 16; ++i)
            t.insert(16, 16, 16, 0, 0, 0, 5000 + i);  // cover the root: counted, never moved
        EXPECT_EQ(t.elementCount(), 16u);
        validate(t);
        return t.nodeCount();
    };
    Na3DOctree<int> general(16, 16, 16, 0, 0, 0);
    const uint32_t nodes = build(general);
    insertAt(general, 15, 15, 15, 3);
    EXPECT_EQ(general.nodeCount(), nodes);
    insertAt(general, 15, 15, 13, 4);
    EXPECT_GT(general.nodeCount(), nodes);
    validate(general);

    Na3DOctreeInt ints(16, 16, 16, 0, 0, 0);
    EXPECT_EQ(build(ints), nodes);
    insertAt(ints, 15, 15, 15, 3);
    EXPECT_GT(ints.nodeCount(), nodes);
    validate(ints);
}

TEST(Na3DOctreeTest, CoveringEntryStaysInRoot) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    ASSERT_TRUE(t.insert(8, 8, 8, 0, 0, 0, 1000));  // exactly the root box
    for (int i = 0; i < 200; ++i)
        insertAt(t, float(i % 8) + 0.5f, float((i / 8) % 8) + 0.5f, float(i % 5) + 0.5f, i);
    bool inRoot = false;
    for (auto* it = t.rootNode()->head; it; it = it->next) inRoot |= it->entry->element == 1000;
    EXPECT_TRUE(inRoot);
    int count = 0;
    int* at = t.findAtPoint(count, 3.3f, 3.3f, 3.3f);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(at[0], 1000);
    delete[] at;
    validate(t);
}

TEST(Na3DOctreeTest, EraseRemovesEveryCopyAndPrunes) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    insertAt(t, 1, 1, 1, 5);
    insertAt(t, 6, 6, 6, 5);  // the same element twice
    for (int i = 0; i < 30; ++i) insertAt(t, float(i % 7) + 0.5f, float(i % 3) * 2 + 1, 2, 100 + i);
    const uint32_t nodesBefore = t.nodeCount();
    EXPECT_TRUE(t.erase(5, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(t.elementCount(), 30u);
    EXPECT_FALSE(t.erase(5, 0, 0, 0, 0, 0, 0));
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(t.erase(100 + i, 0, 0, 0, 0, 0, 0));
    EXPECT_LE(t.nodeCount(), nodesBefore);
    EXPECT_EQ(t.nodeCount(), 1u);  // empty leaves and children arrays are pruned
    EXPECT_EQ(t.elementCount(), 0u);
    validate(t);
}

TEST(Na3DOctreeTest, EraseByBoxTolerance) {
    const float e = float(NaEpsilon);
    struct Case {
        float delta[6];
        bool removed;
    } cases[] = {
        {{2 * e, 0, 0, 0, 0, 0}, false},
        {{0, 0, 0, -2 * e, 0, 0}, false},
        {{0, 0, 0, 0, 0, 2 * e}, false},
        {{0.5f * e, -0.5f * e, 0.4f * e, 0.3f * e, -0.4f * e, 0.5f * e}, true},
        {{0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
        const float b[6] = {2, 3, 4, 1, 2, 3};
        t.insert(b[0], b[1], b[2], b[3], b[4], b[5], 1);
        float q[6];
        for (int i = 0; i < 6; ++i) q[i] = b[i] + c.delta[i];
        EXPECT_EQ(t.eraseByBox(q[0], q[1], q[2], q[3], q[4], q[5]), c.removed);
        EXPECT_EQ(t.elementCount(), c.removed ? 0u : 1u);
    }
}

TEST(Na3DOctreeTest, ClearKeepsTheGrownBox) {
    Na3DOctree<int> t(1, 1, 1, 0, 0, 0);
    t.insert(3, 0.3f, 0.3f, 2.5f, 0.2f, 0.2f, 1);
    for (int i = 0; i < 50; ++i) insertAt(t, 0.1f + 0.05f * i, 0.5f, 0.5f, i);
    t.clear();
    EXPECT_EQ(t.nodeCount(), 1u);
    EXPECT_EQ(t.elementCount(), 0u);
    expectBounds(t, {4, 1, 1, 0, -3, -3});
    EXPECT_TRUE(insertAt(t, 1, 0, 0, 2));
    validate(t);
}

TEST(Na3DOctreeTest, QueryModesAgainstBruteForce) {
    std::mt19937 rng(12345);
    Na3DOctree<int> t(10, 10, 10, 0, 0, 0);
    auto boxes = randomBoxes(rng, 1500, -2.0f, 12.0f, 1.5f);
    // A few big ones that cover many nodes.
    auto big = randomBoxes(rng, 20, -3.0f, 5.0f, 9.0f);
    boxes.insert(boxes.end(), big.begin(), big.end());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float* b = boxes[i].b;
        ASSERT_TRUE(t.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i)));
    }
    validate(t);
    // Take out every third element, then compare again.
    for (int round = 0; round < 2; ++round) {
        auto queries = randomBoxes(rng, 150, -3.0f, 12.0f, 4.0f);
        queries.push_back({{30, 30, 30, -30, -30, -30}});
        for (const Box& q : queries) {
            for (int mode = 0; mode < 3; ++mode) {
                std::vector<int> got{-1};  // not cleared by the query
                ASSERT_TRUE(t.findInBox(got, q.b[0], q.b[1], q.b[2], q.b[3], q.b[4], q.b[5], mode));
                ASSERT_EQ(got.front(), -1);
                got.erase(got.begin());
                std::vector<int> want;
                for (size_t i = 0; i < boxes.size(); ++i) {
                    if (round == 1 && i % 3 == 0) continue;
                    const float* e = boxes[i].b;
                    const bool hit = mode == 0   ? inside(e, q.b)
                                     : mode == 1 ? coversBox(e, q.b)
                                                 : meets(e, q.b);
                    if (hit) want.push_back(int(i));
                }
                ASSERT_EQ(asSet(got), asSet(want)) << "mode " << mode;
            }
            int count = -1;
            int* arr = t.findInBoxArray(count, q.b[0], q.b[1], q.b[2], q.b[3], q.b[4], q.b[5]);
            std::vector<int> meet;
            t.findInBox(meet, q.b[0], q.b[1], q.b[2], q.b[3], q.b[4], q.b[5], 2);
            ASSERT_EQ(count, int(meet.size()));
            if (count == 0) {
                EXPECT_EQ(arr, nullptr);
            }
            EXPECT_EQ(asSet(std::vector<int>(arr, arr + count)), asSet(meet));
            delete[] arr;

            // Point query at the query box's centre.
            const float p[3] = {(q.b[0] + q.b[3]) / 2, (q.b[1] + q.b[4]) / 2,
                                (q.b[2] + q.b[5]) / 2};
            int n = 0;
            int* atp = t.findAtPoint(n, p[0], p[1], p[2]);
            std::vector<int> want;
            const float pb[6] = {p[0], p[1], p[2], p[0], p[1], p[2]};
            for (size_t i = 0; i < boxes.size(); ++i)
                if (!(round == 1 && i % 3 == 0) && coversBox(boxes[i].b, pb))
                    want.push_back(int(i));
            EXPECT_EQ(asSet(std::vector<int>(atp, atp + n)), asSet(want));
            delete[] atp;
        }
        if (round == 0) {
            for (size_t i = 0; i < boxes.size(); i += 3)
                ASSERT_TRUE(t.erase(int(i), 0, 0, 0, 0, 0, 0));
        }
        validate(t);
    }
    std::vector<int> all;
    t.getAllElements(all);
    EXPECT_EQ(all.size(), t.elementCount());
}

TEST(Na3DOctreeTest, BoxesFillingAVolumeAreListedByFewLeaves) {
    // Cubes on a lattice that fills a volume, overlapping their neighbours or standing apart:
    // however many are stored, the leaves stop at about their size, so each is listed by at most
    // four leaves along an axis; and every query still finds what the boxes say.
    struct Case {
        const char* what;
        float spacing, half;
    } cases[] = {
        {"overlapping", 15, 22},
        {"apart", 60, 22},
    };
    for (const Case& c : cases)
        for (int count : {1000, 30000}) {
            const int side = int(std::ceil(std::cbrt(double(count)) - 1e-9));
            Na3DOctree<int> t(1000 + c.half, 1000 + c.half, 1000 + c.half, -1000 - c.half,
                              -1000 - c.half, -1000 - c.half);
            std::vector<Box> boxes;
            for (int k = 0; k < count; ++k) {
                const float x = c.spacing * float(k % side),
                            y = c.spacing * float((k / side) % side),
                            z = c.spacing * float(k / (side * side));
                boxes.push_back(
                    {{x + c.half, y + c.half, z + c.half, x - c.half, y - c.half, z - c.half}});
                const float* b = boxes.back().b;
                ASSERT_TRUE(t.insert(b[0], b[1], b[2], b[3], b[4], b[5], k));
            }
            std::vector<int> listings(size_t(count), 0);
            std::vector<const Na3DOctree<int>::Node*> stack{t.rootNode()};
            while (!stack.empty()) {
                const auto* n = stack.back();
                stack.pop_back();
                for (auto* it = n->head; it; it = it->next) ++listings[size_t(it->entry->element)];
                if (n->children)
                    for (int i = 0; i < 8; ++i)
                        if (n->children[i]) stack.push_back(n->children[i]);
            }
            EXPECT_LE(*std::max_element(listings.begin(), listings.end()), 64)
                << c.what << " " << count;
            validate(t);

            std::mt19937 rng(static_cast<unsigned>(count));
            std::uniform_real_distribution<float> at(-30.0f, c.spacing * float(side) + 30.0f),
                size(0.0f, 2 * c.spacing);
            for (int q = 0; q < 40; ++q) {
                const float x = at(rng), y = at(rng), z = at(rng), w = size(rng);
                const float qb[6] = {x + w, y + w, z + w, x, y, z};
                std::vector<int> got, want;
                t.findInBox(got, qb[0], qb[1], qb[2], qb[3], qb[4], qb[5], 2);
                for (int k = 0; k < count; ++k)
                    if (meets(boxes[size_t(k)].b, qb)) want.push_back(k);
                ASSERT_EQ(asSet(got), asSet(want)) << c.what << " " << count;
                // The query box's diagonal meets every box that holds its midpoint.
                got.clear();
                t.findNearSegment(got, qb[3], qb[4], qb[5], qb[0], qb[1], qb[2], 2);
                const std::set<int> onDiagonal(got.begin(), got.end());
                const float mid[6] = {x + w / 2, y + w / 2, z + w / 2,
                                      x + w / 2, y + w / 2, z + w / 2};
                for (int k : want) {
                    if (!coversBox(boxes[size_t(k)].b, mid)) continue;
                    EXPECT_TRUE(onDiagonal.count(k)) << c.what << " " << count << " " << k;
                }
            }
            // Each erase walks the whole tree: a sample keeps the counts checked.
            for (int k = 0; k < count; k += 97) ASSERT_TRUE(t.erase(k, 0, 0, 0, 0, 0, 0));
            validate(t);
        }
}

// A policy that brings its own split rules: an entry asks for a split when it is no longer than
// half the node on every axis, and a node splits once more than two entries ask, at any depth.
struct HalfOnEveryAxisPolicy {
    template <class T>
    using InsertArg = const T&;
    static NaPrivateHeap& heap() { return NaPrivateHeap::octreeHeap(); }
    static bool maySplit(uint32_t, int depth) { return depth < 16; }
    static bool asksForSplit(const float* e, const float* n) {
        for (int a = 0; a < 3; ++a)
            if (e[a] - e[a + 3] > 0.5f * (n[a] - n[a + 3])) return false;
        return true;
    }
    static constexpr int kSplitAbove = 2;
};

// Boxes scattered far outside a root with odd bounds make it grow again and again in every
// direction, so that the former roots inside the tree differ from the halving of their parents
// by rounding. Every query still answers what the boxes say (entries touching the halving
// planes included: the point queries sit on the boxes' corners), and the tree keeps its
// invariants under either policy's split rules.
template <class Tree, class Asks>
void checkGrowthFromOddBounds(Asks asks) {
    Tree t(0.731f, 0.379f, 0.913f, 0.117f, -0.253f, 0.401f);
    std::mt19937 rng(7);
    auto boxes = randomBoxes(rng, 3000, -70.0f, 90.0f, 4.0f);
    const auto big = randomBoxes(rng, 10, -80.0f, 0.0f, 60.0f);
    boxes.insert(boxes.end(), big.begin(), big.end());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float* b = boxes[i].b;
        ASSERT_TRUE(t.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i)));
    }
    int grown = 0, offGrid = 0;
    std::vector<const typename Tree::Node*> stack{t.rootNode()};
    while (!stack.empty()) {
        const auto* n = stack.back();
        stack.pop_back();
        if (!n->children) continue;
        if (n->formerRoot >= 0 && n->children[n->formerRoot]) {
            ++grown;
            float half[6];
            for (int a = 0; a < 3; ++a) {
                const float mid = (n->box[a] + n->box[a + 3]) * 0.5f;
                const bool upper = (n->formerRoot >> a) & 1;
                half[a] = upper ? n->box[a] : mid;
                half[a + 3] = upper ? mid : n->box[a + 3];
            }
            if (!std::equal(half, half + 6, n->children[n->formerRoot]->box)) ++offGrid;
        }
        for (int i = 0; i < 8; ++i)
            if (n->children[i]) stack.push_back(n->children[i]);
    }
    EXPECT_GE(grown, 6);
    EXPECT_GE(offGrid, 1) << "no former root off the halving: the case is not exercised";
    validate(t, nullptr, asks);

    auto queries = randomBoxes(rng, 200, -75.0f, 90.0f, 20.0f);
    for (size_t i = 0; i < boxes.size(); i += 50) queries.push_back(boxes[i]);
    for (const Box& q : queries)
        for (int mode = 0; mode < 3; ++mode) {
            std::vector<int> got, want;
            t.findInBox(got, q.b[0], q.b[1], q.b[2], q.b[3], q.b[4], q.b[5], mode);
            for (size_t i = 0; i < boxes.size(); ++i) {
                const float* e = boxes[i].b;
                if (mode == 0 ? inside(e, q.b) : mode == 1 ? coversBox(e, q.b) : meets(e, q.b))
                    want.push_back(int(i));
            }
            ASSERT_EQ(asSet(got), asSet(want)) << "mode " << mode;
        }
    for (size_t k = 0; k < boxes.size(); k += 7) {
        const float* c = boxes[k].b;
        for (int corner = 0; corner < 8; ++corner) {
            const float p[6] = {
                c[(corner & 1) ? 0 : 3], c[(corner & 2) ? 1 : 4], c[(corner & 4) ? 2 : 5], 0, 0, 0};
            const float pb[6] = {p[0], p[1], p[2], p[0], p[1], p[2]};
            int n = 0;
            int* found = t.findAtPoint(n, p[0], p[1], p[2]);
            std::vector<int> want;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (coversBox(boxes[i].b, pb)) want.push_back(int(i));
            ASSERT_EQ(asSet(std::vector<int>(found, found + n)), asSet(want)) << k;
            delete[] found;
        }
    }
}

TEST(Na3DOctreeTest, GrowthFromOddBoundsKeepsEveryEntryFound) {
    checkGrowthFromOddBounds<Na3DOctree<int>>(ShortOnSomeAxis{});
    checkGrowthFromOddBounds<Na3DOctreeBase<int, HalfOnEveryAxisPolicy>>(
        [](const float* e, const float* n) { return HalfOnEveryAxisPolicy::asksForSplit(e, n); });
}

TEST(Na3DOctreeTest, ThinEntriesStillSplitNodes) {
    // Long segments along x spread over a volume are short on the other two axes: nodes still
    // split for them, so that no node lists more than a small share of them.
    Na3DOctree<int> t(100, 100, 100, 0, 0, 0);
    const int count = 4000;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, 100.0f);
    for (int k = 0; k < count; ++k) {
        const float y = pos(rng), z = pos(rng);
        ASSERT_TRUE(t.insert(95, y, z, 5, y, z, k));
    }
    size_t longest = 0;
    std::vector<const Na3DOctree<int>::Node*> stack{t.rootNode()};
    while (!stack.empty()) {
        const auto* n = stack.back();
        stack.pop_back();
        size_t length = 0;
        for (auto* it = n->head; it; it = it->next) ++length;
        longest = std::max(longest, length);
        if (n->children)
            for (int i = 0; i < 8; ++i)
                if (n->children[i]) stack.push_back(n->children[i]);
    }
    EXPECT_LT(longest, size_t(count / 20));
    validate(t);
}

TEST(Na3DOctreeTest, OddModesAndMisses) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    insertAt(t, 1, 1, 1, 1);
    insertAt(t, 5, 5, 5, 2);
    std::vector<int> out;
    EXPECT_TRUE(t.findInBox(out, 8, 8, 8, 0, 0, 0, 3));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(t.findInBox(out, 8, 8, 8, 0, 0, 0, 1));  // query larger than every element
    EXPECT_TRUE(out.empty());
    int count = 5;
    EXPECT_EQ(t.findInBoxArray(count, 3, 3, 3, 2, 2, 2), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t.findAtPoint(count, 3, 3, 3), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(Na3DOctreeTest, ReadersAndAWriterAtOnce) {
    // Readers query while one writer inserts and erases; every result must be an element that
    // meets the query, and the structure must be sound at the end.
    Na3DOctree<int> t(16, 16, 16, 0, 0, 0);
    std::mt19937 rng(7);
    const auto boxes = randomBoxes(rng, 4000, 0.0f, 15.0f, 1.0f);
    std::atomic<bool> stop{false}, wrong{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&, r] {
            std::mt19937 local(r);
            std::uniform_real_distribution<float> pos(0.0f, 14.0f);
            std::vector<int> out;
            while (!stop.load()) {
                const float x = pos(local), y = pos(local), z = pos(local);
                const float q[6] = {x + 2, y + 2, z + 2, x, y, z};
                out.clear();
                t.findInBox(out, q[0], q[1], q[2], q[3], q[4], q[5], 2);
                for (int id : out)
                    if (id < 0 || id >= int(boxes.size()) || !meets(boxes[id].b, q)) wrong = true;
                int n = 0;
                int* p = t.findAtPoint(n, x, y, z);
                delete[] p;
            }
        });
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float* b = boxes[i].b;
        t.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i));
        if (i % 4 == 3) t.erase(int(i - 2), 0, 0, 0, 0, 0, 0);
    }
    stop = true;
    for (auto& th : readers) th.join();
    EXPECT_FALSE(wrong.load());
    EXPECT_EQ(t.elementCount(), 3000u);
    validate(t);
}

TEST(Na3DOctreeTest, IntOctreeStoresByValueOnItsOwnHeap) {
    NaPrivateHeap& heap = NaPrivateHeap::octreeIntHeap();
    const size_t before = heap.liveBlocks();
    auto* t = new Na3DOctreeInt(4, 4, 4, 0, 0, 0);
    EXPECT_GT(heap.liveBlocks(), before);  // the object and its root
    int id = 7;
    t->insert(2, 2, 2, 1, 1, 1, id);
    id = 8;
    int count = 0;
    int* found = t->findAtPoint(count, 1.5f, 1.5f, 1.5f);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], 7);
    delete[] found;
    delete t;
    EXPECT_EQ(heap.liveBlocks(), before);  // object, nodes, entries and items returned
}

}  // namespace octree_test_file
