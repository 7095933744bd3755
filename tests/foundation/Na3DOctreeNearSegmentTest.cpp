#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Na3DOctreeTestSupport.h"
#include "foundation/Na3DOctree.h"
#include "foundation/Na3DOctreeInt.h"

using namespace octree_test;

namespace {

const float kEps = float(NaEpsilon);

struct Seg {
    float p[3], q[3];
};

// Parameter interval of the segment inside a box; false when a degenerate axis misses it
// (with `slack` on that axis).
bool interval(const float* b, const Seg& s, float slack, float& tIn, float& tOut) {
    tIn = -1e30f;
    tOut = 1e30f;
    for (int a = 0; a < 3; ++a) {
        const float d = s.q[a] - s.p[a];
        if (std::fabs(d) <= kEps) {
            if (s.p[a] < b[a + 3] - slack || s.p[a] > b[a] + slack) return false;
            continue;
        }
        const float t1 = (b[a] - s.p[a]) / d, t2 = (b[a + 3] - s.p[a]) / d;
        tIn = std::max(tIn, std::min(t1, t2));
        tOut = std::min(tOut, std::max(t1, t2));
    }
    return true;
}

std::vector<int> query(Na3DOctree<int>& t, const Seg& s, int mode, bool* ok = nullptr) {
    std::vector<int> out;
    const bool r = t.findNearSegment(out, s.p[0], s.p[1], s.p[2], s.q[0], s.q[1], s.q[2], mode);
    if (ok) *ok = r;
    return out;
}

// A tree over 0..8 with enough small entries that it splits into several levels.
void fillBackground(Na3DOctree<int>& t, int firstId) {
    int id = firstId;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) {
                const float x = 0.7f + i * 1.3f, y = 0.6f + j * 1.3f, z = 0.65f + k * 1.3f;
                t.insert(x + 0.05f, y + 0.05f, z + 0.05f, x - 0.05f, y - 0.05f, z - 0.05f, id++);
            }
}

}  // namespace

TEST(Na3DOctreeNearSegmentTest, RefusalsLeaveOutputUntouched) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    t.insert(5, 5, 5, 3, 3, 3, 1);
    struct Case {
        const char* what;
        Seg s;
        int mode;
    } cases[] = {
        {"mode 1", {{0, 0, 0}, {8, 8, 8}}, 1},
        {"mode 3", {{0, 0, 0}, {8, 8, 8}}, 3},
        {"outside the root", {{10, 10, 10}, {12, 11, 13}}, 2},
        {"outside, parallel to x", {{0, 9, 4}, {8, 9, 4}}, 2},
        {"outside, zero length", {{4, 4, -1}, {4, 4, -1}}, 0},
        {"ends before the root", {{-5, 4, 4}, {-1, 4.5f, 4}}, 2},
        {"misses every element", {{0, 0, 7}, {8, 1, 7}}, 2},
        {"not a number", {{std::nanf(""), 4, 4}, {8, 4, 4}}, 2},
        {"infinite end", {{4, 4, 4}, {INFINITY, 4, 4}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> out{42};
        EXPECT_FALSE(t.findNearSegment(out, c.s.p[0], c.s.p[1], c.s.p[2], c.s.q[0], c.s.q[1],
                                       c.s.q[2], c.mode))
            << c.what;
        EXPECT_EQ(out, std::vector<int>{42}) << c.what;
    }
    EXPECT_EQ(t.guard().readerCount(), 0);  // released on every path
}

TEST(Na3DOctreeNearSegmentTest, ZeroLengthSegment) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    fillBackground(t, 100);
    t.insert(3, 3, 3, 1, 1, 1, 1);
    t.insert(2.5f, 2.5f, 2.5f, 2.0f + kEps * 0.5f, 2, 2, 2);  // P within NaEpsilon of its min
    t.insert(2.0f - 2 * kEps, 3, 3, 0, 0, 0, 3);              // P beyond NaEpsilon of its max
    const Seg s{{2, 2, 2}, {2, 2, 2}};
    for (int mode : {0, 2}) {
        std::vector<int> got = query(t, s, mode);
        EXPECT_EQ(asSet(got), (std::multiset<int>{1, 2})) << mode;
    }
}

TEST(Na3DOctreeNearSegmentTest, AxisParallelAndPlaneParallelWalks) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    fillBackground(t, 100);
    // Elements in the lower halves of the root, stored in children.
    t.insert(6.2f, 1.3f, 1.3f, 6.0f, 1.1f, 1.1f, 1);
    t.insert(2.2f, 1.3f, 1.3f, 2.0f, 1.1f, 1.1f, 2);
    t.insert(5.0f, 3.1f, 0.6f, 4.0f, 2.9f, 0.4f, 3);
    ASSERT_GT(t.nodeCount(), 9u);

    // Along x through y = z = 1.2: the two elements (and none of the background).
    std::vector<int> got = query(t, {{0, 1.2f, 1.2f}, {8, 1.2f, 1.2f}}, 2);
    EXPECT_EQ(got, (std::vector<int>{2, 1}));  // ordered along the segment
    got = query(t, {{8, 1.2f, 1.2f}, {0, 1.2f, 1.2f}}, 2);
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    // Along z and along y.
    got = query(t, {{6.1f, 1.2f, 0}, {6.1f, 1.2f, 8}}, 2);
    EXPECT_EQ(got, (std::vector<int>{1}));
    got = query(t, {{2.1f, 8, 1.2f}, {2.1f, 0, 1.2f}}, 2);
    EXPECT_EQ(got, (std::vector<int>{2}));
    // Only z degenerate: a diagonal in the plane z = 0.5 finds element 3 in a lower-z child.
    got = query(t, {{3, 2, 0.5f}, {6, 4, 0.5f}}, 2);
    EXPECT_EQ(got, (std::vector<int>{3}));
}

TEST(Na3DOctreeNearSegmentTest, MeetingModeOrderAndEndTolerance) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    fillBackground(t, 100);
    t.insert(3, 0.3f, 0.3f, 2, 0.1f, 0.1f, 1);
    t.insert(1.5f, 0.3f, 0.3f, 0.5f, 0.1f, 0.1f, 2);
    t.insert(7.5f, 0.3f, 0.3f, 4.0f + 4 * 0.5f * kEps, 0.1f, 0.1f, 3);  // starts just after the end
    t.insert(7.5f, 0.3f, 0.3f, 4.0f + 4 * 3.0f * kEps, 0.1f, 0.1f, 4);  // starts too far after it
    // From x = 0 to 4 at y = 0.2, z = 0.2, slightly slanted so that no axis is degenerate.
    const Seg s{{0, 0.2f, 0.2f}, {4, 0.21f, 0.205f}};
    EXPECT_EQ(query(t, s, 2), (std::vector<int>{2, 1, 3}));
}

TEST(Na3DOctreeNearSegmentTest, ContainingModeAndItsKey) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    fillBackground(t, 100);
    const Seg s{{2, 2, 2}, {4, 2.5f, 3}};
    t.insert(6, 6, 6, 1, 1, 1, 1);     // holds it with room
    t.insert(4, 2.5f, 3, 2, 2, 2, 2);  // exactly the segment's box
    // Short of the end by less than NaEpsilon in parameter units (x spans 2 units).
    t.insert(4 - 2 * 0.5f * kEps, 2.6f, 3.1f, 1.9f, 1.9f, 1.9f, 3);
    t.insert(3, 2.6f, 3.1f, 1.9f, 1.9f, 1.9f, 4);  // holds only half
    std::vector<int> got = query(t, s, 0);
    // Keys |P - centre|^2 - |half-diagonal|: about -0.044 for 3, 0.166 for 2 and 2.42 for 1.
    EXPECT_EQ(got, (std::vector<int>{3, 2, 1}));
}

TEST(Na3DOctreeNearSegmentTest, EntryListedInManyNodesComesOnce) {
    Na3DOctree<int> t(8, 8, 8, 0, 0, 0);
    fillBackground(t, 100);
    t.insert(7.9f, 4.2f, 4.2f, 0.1f, 3.8f, 3.8f, 1);  // a long bar across many leaves
    std::set<const void*> listed;
    validate(t, &listed);
    std::vector<int> got = query(t, {{0.5f, 4, 4}, {7.5f, 4.1f, 4.05f}}, 2);
    EXPECT_EQ(got, std::vector<int>{1});
}

TEST(Na3DOctreeNearSegmentTest, AgreesWithBruteForce) {
    std::mt19937 rng(99);
    for (int round = 0; round < 2; ++round) {
        Na3DOctree<int> t(10, 10, 10, 0, 0, 0);
        Na3DOctreeInt ti(10, 10, 10, 0, 0, 0);
        const auto boxes = randomBoxes(rng, 1200, 0.0f, 9.5f, round == 0 ? 0.6f : 3.0f);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float* b = boxes[i].b;
            t.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i));
            ti.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i));
        }
        std::uniform_real_distribution<float> pos(-1.0f, 11.0f);
        for (int k = 0; k < 300; ++k) {
            Seg s{{pos(rng), pos(rng), pos(rng)}, {pos(rng), pos(rng), pos(rng)}};
            if (k % 10 == 0) s.q[k % 3] = s.p[k % 3];  // some with a degenerate axis
            if (k % 25 == 0) s.q[(k + 1) % 3] = s.p[(k + 1) % 3];
            for (int mode : {0, 2}) {
                bool ok = false;
                const std::vector<int> got = query(t, s, mode, &ok);
                std::vector<int> gotInt;
                ti.findNearSegment(gotInt, s.p[0], s.p[1], s.p[2], s.q[0], s.q[1], s.q[2], mode);
                EXPECT_EQ(got, gotInt);
                EXPECT_EQ(ok, !got.empty());
                // Sandwich: every clear hit is found, and everything found is a hit within the
                // tolerances.
                std::set<int> found(got.begin(), got.end());
                EXPECT_EQ(found.size(), got.size()) << "an element came twice";
                float prevKey = -1e30f;
                for (size_t i = 0; i < boxes.size(); ++i) {
                    float tIn, tOut;
                    const bool loose = interval(boxes[i].b, s, kEps, tIn, tOut) &&
                                       tIn - kEps <= tOut &&
                                       (mode == 0 ? (tOut > 1 - kEps && tIn < kEps)
                                                  : (tOut >= -kEps && tIn <= 1 + kEps));
                    const bool clear = interval(boxes[i].b, s, -1e-3f, tIn, tOut) &&
                                       tIn + 1e-3f < tOut &&
                                       (mode == 0 ? (tOut > 1 + 1e-3f && tIn < -1e-3f)
                                                  : (tOut > 1e-3f && tIn < 1 - 1e-3f));
                    if (clear) {
                        EXPECT_TRUE(found.count(int(i))) << "missed " << i << " mode " << mode;
                    }
                    if (found.count(int(i))) {
                        EXPECT_TRUE(loose) << "false hit " << i;
                    }
                }
                if (mode == 2) {
                    for (int id : got) {
                        float tIn, tOut;
                        interval(boxes[id].b, s, kEps, tIn, tOut);
                        if (tIn < -1e29f) tIn = -float(NaHugeValue);
                        EXPECT_GE(tIn, prevKey) << "not ordered along the segment";
                        prevKey = tIn;
                    }
                }
            }
        }
    }
}
