// The ray-against-box test and the inside test of closed loops used by picking and region
// selection.
#include <gtest/gtest.h>

#include <vector>

#include "view/NaPickHelpers.h"

namespace {

// Segment i runs from point i to point (i + 1) % size, so the last one ends at the first point and
// closes the loop. The order of the points gives the loop its direction.
std::vector<Na3DSegment> loop(const std::vector<Na3DPoint>& pts) {
    std::vector<Na3DSegment> s;
    for (size_t i = 0; i < pts.size(); ++i) s.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
    return s;
}

}  // namespace

TEST(PickHelpersTest, RayAgainstBox) {
    // All maxima come before the minima here, whereas the boxes passed to fitToBox pair max and
    // min per axis.
    const double box[6] = {1, 1, 1, -1, -1, -1};  // max x, y, z, min x, y, z
    struct Case {
        const char* what;
        Na3DPoint s, e;
        bool crossed;
    };
    // The end point only gives the direction: from x = 10 towards 9 the box face at x = 1 still
    // counts as hit. A start inside the box expects false, and touching a corner expects true. The
    // oblique miss has already risen to y = 5 when it reaches x = 1.
    const Case cases[] = {
        {"straight ahead", {5, 0, 0}, {3, 0, 0}, true},
        {"pointing away", {5, 0, 0}, {7, 0, 0}, false},
        {"start inside", {0, 0, 0}, {3, 0, 0}, false},
        {"box beyond the end", {10, 0, 0}, {9, 0, 0}, true},
        {"parallel, within the slabs", {5, 0.5, 0.5}, {4, 0.5, 0.5}, true},
        {"parallel, just outside in y", {5, 1.001, 0.5}, {4, 1.001, 0.5}, false},
        {"grazing a corner", {5, 1, 1}, {4, 1, 1}, true},
        {"degenerate ray", {5, 0, 0}, {5, 0, 0}, false},
        {"oblique hit", {3, 3, 0}, {2, 2, 0}, true},
        {"oblique miss", {3, 4, 0}, {2, 4.5, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRayCrossingBox(Na3DSegment(c.s, c.e), box), c.crossed) << c.what;
}

TEST(PickHelpersTest, PointInsideLoops) {
    const auto square = loop({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const auto squareCw = loop({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    // Lines along x or y through the diamond's centre meet two vertices, where neighbouring
    // segments share a point that must not be counted twice.
    const auto diamond = loop({{0, -5, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}});
    struct Case {
        const char* what;
        const std::vector<Na3DSegment>* loops;
        Na3DPoint p;
        bool inside;
        // Expected place: 0 in the interior, 1 on an edge, 2 at a corner.
        unsigned place;
    };
    // The edge tolerance is bracketed between 0.004 and 0.006.
    const Case cases[] = {
        {"centre", &square, {5, 5, 0}, true, 0},
        {"centre, clockwise", &squareCw, {5, 5, 0}, true, 0},
        {"right of it", &square, {15, 5, 0}, false, 0},
        {"left of it", &square, {-5, 5, 0}, false, 0},
        {"line through two vertices", &diamond, {0, 0, 0}, true, 0},
        {"beside the diamond", &diamond, {10, 0, 0}, false, 0},
        {"just outside the right edge", &square, {10.004, 5, 0}, true, 1},
        {"further outside", &square, {10.006, 5, 0}, false, 0},
        {"at a corner", &square, {10.00001, 9.99999, 0}, true, 2},
        {"on the bottom edge", &square, {4, 0, 0}, true, 1},
    };
    for (const auto& c : cases) {
        // No case expects 77, so a place left unwritten fails the comparison.
        unsigned place = 77;
        EXPECT_EQ(isPointInsideLoops(place, c.p, *c.loops), c.inside) << c.what;
        if (c.inside) {
            EXPECT_EQ(place, c.place) << c.what;
        }
    }

    // Open chain: false, place untouched.
    std::vector<Na3DSegment> open = {Na3DSegment({0, 0, 0}, {10, 0, 0}),
                                     Na3DSegment({10, 0, 0}, {10, 10, 0})};
    unsigned place = 77;
    // Closing the chain would put (9, 1) inside, so only the gap explains the false.
    EXPECT_FALSE(isPointInsideLoops(place, {9, 1, 0}, open));
    EXPECT_EQ(place, 77u);

    // A hole runs against its outer loop; the same orientation counts the inner part inside.
    auto withHole = square;
    for (const auto& s : loop({{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}})) withHole.push_back(s);
    auto nested = square;
    for (const auto& s : loop({{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}})) nested.push_back(s);
    // Even-odd counting would put (5, 5) outside in both lists; the nested case needs crossing
    // direction to matter.
    EXPECT_FALSE(isPointInsideLoops(place, {5, 5, 0}, withHole));
    EXPECT_TRUE(isPointInsideLoops(place, {1, 5, 0}, withHole));
    EXPECT_TRUE(isPointInsideLoops(place, {5, 5, 0}, nested));
}
