/*
 * Exercises a point index whose entries carry an int tag: points go in, a box or a single point
 * selects entries to find or erase, and the answers are compared with fixed lists or with a plain
 * vector. Boxes are six doubles, the three maxima first and then the three minima. Found tags come
 * back in the order of the axis the index chose to scan, so a test that compares whole lists
 * depends on that choice. The choice in turn depends on the running box, which removal does not
 * shrink.
 */
#include "foundation/Na3DPOctree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

std::vector<double> boxOf(const Na3DPOctree<int>& t) {
    std::vector<double> b(6);
    t.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b;
}

}  // namespace

// With no entries every search and erase returns false, and tag keeps its 42 because a failed find
// must not write its output. The running box starts inside out, maxima at -NaHugeValue and minima
// at NaHugeValue, so widening it by any ordinary point sets both sides.
TEST(Na3DPOctreeTest, EmptyIndexAnswersNothing) {
    Na3DPOctree<int> t;
    const double box[6] = {1, 1, 1, -1, -1, -1};
    std::vector<int> out;
    int tag = 42;
    EXPECT_FALSE(t.findInBox(out, box));
    EXPECT_FALSE(t.findFirstInBox(tag, box));
    EXPECT_FALSE(t.findFirstAtPoint(tag, Na3DPoint()));
    EXPECT_FALSE(t.eraseInBox(box));
    EXPECT_FALSE(t.eraseAtPoint(Na3DPoint()));
    EXPECT_FALSE(t.eraseTagInBox(1, box));
    EXPECT_EQ(tag, 42);
    EXPECT_EQ(boxOf(t), (std::vector<double>{-NaHugeValue, -NaHugeValue, -NaHugeValue, NaHugeValue,
                                             NaHugeValue, NaHugeValue}));
}

TEST(Na3DPOctreeTest, SamePointTwoTags) {
    Na3DPOctree<int> t;
    t.insert(Na3DPoint(1, 2, 3), 10);
    t.insert(Na3DPoint(1, 2, 3), 20);
    t.insert(Na3DPoint(5, 5, 5), 30);
    // Reaches 1e-6 past the point on every side, enough to take in both entries at (1, 2, 3) and
    // leave out (5, 5, 5).
    const double box[6] = {1 + 1e-6, 2 + 1e-6, 3 + 1e-6, 1 - 1e-6, 2 - 1e-6, 3 - 1e-6};
    std::vector<int> out{-1};
    EXPECT_TRUE(t.findInBox(out, box));
    EXPECT_EQ(out, (std::vector<int>{-1, 10, 20}));  // appended, in insertion order
    EXPECT_TRUE(t.eraseTagAtPoint(Na3DPoint(1, 2, 3), 20));
    // The repeat finds nothing: tag 20 is gone, and tag 10 at the same point does not match.
    EXPECT_FALSE(t.eraseTagAtPoint(Na3DPoint(1, 2, 3), 20));
    out.clear();
    t.findInBox(out, box);
    EXPECT_EQ(out, std::vector<int>{10});
    EXPECT_EQ(t.size(), 2u);
}

TEST(Na3DPOctreeTest, PointVariantsUseNaEpsilon) {
    const double e = NaEpsilon;
    struct Case {
        double dx, dy, dz;
        bool found;
    } cases[] = {
        {0.5 * e, 0.5 * e, -0.5 * e, true},
        {-0.5 * e, -0.5 * e, 0.5 * e, true},
        {2 * e, 0, 0, false},
        {0, -2 * e, 0, false},
        {0, 0, 2 * e, false},
    };
    // The offset is applied to the stored point while the query stays at (1, 1, 1). Half an
    // epsilon on all three axes at once is still a hit; two epsilons on a single axis is a miss,
    // which must leave tag at 0 and both entries in place.
    for (const Case& c : cases) {
        Na3DPOctree<int> t;
        t.insert(Na3DPoint(1 + c.dx, 1 + c.dy, 1 + c.dz), 7);
        t.insert(Na3DPoint(9, 9, 9), 8);  // gives the running box some extent
        int tag = 0;
        EXPECT_EQ(t.findFirstAtPoint(tag, Na3DPoint(1, 1, 1)), c.found);
        EXPECT_EQ(tag, c.found ? 7 : 0);
        EXPECT_EQ(t.eraseAtPoint(Na3DPoint(1, 1, 1)), c.found);
        EXPECT_EQ(t.size(), c.found ? 1u : 2u);
    }
}

// The scanned axis is the one where the query covers the smallest share of the running box, and
// results follow rising values of that coordinate. A tie goes to the later axis.
TEST(Na3DPOctreeTest, ScanAxisAndOrder) {
    // Three points whose order differs per axis; two far points give every axis extent 20.
    Na3DPOctree<int> t;
    t.insert(Na3DPoint(10, 10, 10), 100);
    t.insert(Na3DPoint(-10, -10, -10), 101);
    t.insert(Na3DPoint(0, 2, 1), 0);
    t.insert(Na3DPoint(1, 0, 2), 1);
    t.insert(Na3DPoint(2, 1, 0), 2);
    struct Case {
        double ext[3];
        int axis;
        std::vector<int> order;
    } cases[] = {
        {{4, 2, 4}, 1, {1, 2, 0}},                             // ratios 0.2, 0.1, 0.2
        {{2, 2, 4}, 1, {1, 2, 0}},                             // tie of x and y goes to y
        {{4, 4, 4}, 2, {2, 0, 1}},                             // all equal: z
        {{2, 4, 4}, 0, {0, 1, 2}}, {{4, 2, 2}, 2, {2, 0, 1}},  // tie of y and z goes to z
    };
    for (const Case& c : cases) {
        double box[6];
        for (int a = 0; a < 3; ++a) {
            // Centres each query on (1, 1, 1). Extents 4, 2, 4 give x -1 to 3, y 0 to 2 and z -1
            // to 3; y covers 2/20 against 4/20, and by rising y the tags are 1, 2, 0. With extent
            // 2 the points at 0 and 2 lie exactly on the faces, so the bounds must be inclusive.
            box[a] = 1 + c.ext[a] / 2;
            box[a + 3] = 1 - c.ext[a] / 2;
        }
        EXPECT_EQ(t.scanAxis(box), c.axis);
        std::vector<int> out;
        t.findInBox(out, box);
        EXPECT_EQ(out, c.order) << "axis " << c.axis;
        int first = -1;
        t.findFirstInBox(first, box);
        // The single-result search must agree with the head of the full list, so both have to scan
        // the same axis in the same direction.
        EXPECT_EQ(first, c.order.front());
    }
}

TEST(Na3DPOctreeTest, FlatAxisIsNotScanned) {
    Na3DPOctree<int> t;
    for (int i = 0; i < 10; ++i) t.insert(Na3DPoint(5, i, 9 - i), i);
    // Every point has x = 5, so the running box has no width to divide by on that axis. The y
    // range 2.5 to 3.5 leaves only tag 3, at (5, 3, 6).
    const double box[6] = {5, 3.5, 9, 5, 2.5, 0};
    EXPECT_NE(t.scanAxis(box), 0);  // x ratio is NaHugeValue
    std::vector<int> out;
    t.findInBox(out, box);
    EXPECT_EQ(out, std::vector<int>{3});
}

TEST(Na3DPOctreeTest, InvertedBoxSelectsNothing) {
    Na3DPOctree<int> t;
    for (int i = 0; i < 5; ++i) t.insert(Na3DPoint(i, i, i), i);
    // The x and z ranges admit all five points, so only the impossible y range, at least 3 and at
    // most 1, can empty the result.
    const double inverted[6] = {4, 1, 4, 0, 3, 0};  // y max below y min
    std::vector<int> out;
    EXPECT_FALSE(t.findInBox(out, inverted));
    EXPECT_FALSE(t.eraseInBox(inverted));
    EXPECT_EQ(t.size(), 5u);
}

// The box records the widest extent ever reached, not the current contents. Inserting (0, 0, 0)
// lowers min y from 2 to 0, and that 0 outlasts the clear.
TEST(Na3DPOctreeTest, RunningBoxOnlyWidens) {
    Na3DPOctree<int> t;
    t.insert(Na3DPoint(1, 2, 3), 1);
    t.insert(Na3DPoint(-1, 5, 0), 2);
    EXPECT_EQ(boxOf(t), (std::vector<double>{1, 5, 3, -1, 2, 0}));
    const double all[6] = {10, 10, 10, -10, -10, -10};
    EXPECT_TRUE(t.eraseInBox(all));
    EXPECT_EQ(boxOf(t), (std::vector<double>{1, 5, 3, -1, 2, 0}));
    t.insert(Na3DPoint(0, 0, 0), 3);
    t.clear();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(boxOf(t), (std::vector<double>{1, 5, 3, -1, 0, 0}));
    t.insert(Na3DPoint(7, 1, 1), 4);
    EXPECT_EQ(boxOf(t)[0], 7);
}

// Applies the same tagged erasures to the index and to a vector kept in insertion order, then
// compares the two after every round. Coordinates are whole numbers from 0 to 9, so entries can
// share a coordinate or a whole point, and the fixed seed makes a failure repeatable.
TEST(Na3DPOctreeTest, RemovalKeepsTheOtherContainersConsistent) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(0, 9);
    Na3DPOctree<int> t;
    std::vector<std::pair<Na3DPoint, int>> ref;
    for (int i = 0; i < 400; ++i) {
        Na3DPoint p(coord(rng), coord(rng), coord(rng));
        t.insert(p, i % 7);
        ref.push_back({p, i % 7});
    }
    for (int round = 0; round < 60; ++round) {
        const int a = coord(rng), b = coord(rng), c = coord(rng);
        // Whole-number corners put grid points exactly on the faces: with a = 4 the x values 4, 5
        // and 6 are all inside.
        const double box[6] = {a + 2.0, b + 1.0, c + 3.0, double(a), double(b), double(c)};
        auto in = [&](const Na3DPoint& p) {
            return p.x >= box[3] && p.x <= box[0] && p.y >= box[4] && p.y <= box[1] &&
                   p.z >= box[5] && p.z <= box[2];
        };
        const int tag = round % 7;
        size_t expected = 0;
        for (auto& r : ref) expected += in(r.first) && r.second == tag;
        EXPECT_EQ(t.eraseTagInBox(tag, box), expected > 0);
        std::erase_if(ref, [&](auto& r) { return in(r.first) && r.second == tag; });
        ASSERT_EQ(t.size(), ref.size());
        // Walking gives the remaining entries in insertion order.
        size_t k = 0;
        t.forEach([&](const Na3DPoint& p, int g) {
            ASSERT_LT(k, ref.size());
            EXPECT_TRUE(p == ref[k].first);
            EXPECT_EQ(g, ref[k].second);
            ++k;
        });
        // Every axis still finds exactly the remaining entries.
        for (double ext : {1.0, 100.0}) {
            // Each slab is narrowest on one axis, so that each axis gets its turn at being
            // scanned. With a = 4 the first covers x 3.5 to 4.5 and selects x = 4 alone. Only the
            // third uses ext: 1 selects z of c and c + 1, while 100 selects everything from c
            // upwards.
            const double q[3][6] = {{a + 0.5, 100, 100, a - 0.5, -100, -100},
                                    {100, b + 0.5, 100, -100, b - 0.5, -100},
                                    {100, 100, c + ext, -100, -100, c - 0.5}};
            for (const auto& qb : q) {
                std::vector<int> out;
                t.findInBox(out, qb);
                size_t want = 0;
                for (auto& r : ref)
                    want += r.first.x >= qb[3] && r.first.x <= qb[0] && r.first.y >= qb[4] &&
                            r.first.y <= qb[1] && r.first.z >= qb[5] && r.first.z <= qb[2];
                EXPECT_EQ(out.size(), want);
            }
        }
    }
}
