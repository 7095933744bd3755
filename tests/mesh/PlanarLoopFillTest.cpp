// The exact fill of planar loops: which arrangements it takes, and what it makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "common/NaFillCheck.h"
#include "mesh/NaPlanarLoopFill.h"

namespace {

struct LoopFillInput {
    std::vector<Na2DPoint> points;
    std::vector<int> starts, ends;
    // Appends a loop through the points in order.
    LoopFillInput& loop(const std::vector<Na2DPoint>& corners) {
        const int first = static_cast<int>(points.size());
        const int count = static_cast<int>(corners.size());
        for (int i = 0; i < count; ++i) {
            points.push_back(corners[static_cast<size_t>(i)]);
            starts.push_back(first + i);
            ends.push_back(first + (i + 1) % count);
        }
        return *this;
    }
};

std::vector<Na2DPoint> squareLoop(double x0, double y0, double side, bool anticlockwise = true) {
    std::vector<Na2DPoint> s = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (!anticlockwise) std::reverse(s.begin(), s.end());
    return s;
}

TEST(PlanarLoopFill, ArrangementsAreFilledWholeOrRefused) {
    struct Case {
        const char* name;
        LoopFillInput in;
        int orientation;
        int triangles;  // -1: refused
        // The outline of the region, running with it to the left as seen (counter-clockwise for
        // orientation 1), where it is not the loops as given.
        LoopFillInput region = {};
    };
    const Case cases[] = {
        {"square", LoopFillInput().loop(squareLoop(0, 0, 1)), 1, 2},
        {"square with a hole",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop(squareLoop(1, 1, 2, false)), 1, 8},
        {"two squares apart", LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(2, 0, 1)),
         1, 4},
        {"clockwise square, triangles clockwise", LoopFillInput().loop(squareLoop(0, 0, 1, false)),
         -1, 2},
        {"points along a side",
         LoopFillInput().loop({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}}), 1, 4},
        // Touching at points and along segments.
        {"squares touching at a corner",
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(1, 1, 1)), 1, 4},
        {"squares sharing a side",
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(1, 0, 1)), 1, 4},
        {"a hole touching the outer loop at a corner",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{0, 0}, {1, 2}, {2, 1}}), 1, 5},
        {"a hole with a corner on the outer loop's side",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{2, 0}, {1, 1}, {3, 1}}), 1, 6},
        {"a hole along the outer loop's side",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{3, 0}, {1, 0}, {1, 1}, {3, 1}}), 1, 6},
        {"a spike back along itself",
         LoopFillInput().loop({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {3, 1}, {0, 2}}), 1, 5},
        {"a loop at one place and one running there and back",
         LoopFillInput()
             .loop(squareLoop(0, 0, 1))
             .loop({{2, 2}, {2, 2}, {2, 2}})
             .loop({{3, 3}, {4, 3}, {5, 3}}),
         1, 2},
        // Whichever way each loop runs, the region is what is inside an odd number of them: a
        // loop inside another is a hole, a loop inside a hole an island, loops apart are filled,
        // a side two loops run along, either way, lies inside or outside both.
        {"square running the other way", LoopFillInput().loop(squareLoop(0, 0, 1, false)), 1, 2,
         LoopFillInput().loop(squareLoop(0, 0, 1))},
        {"nested, running the same way",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop(squareLoop(1, 1, 2)), 1, 8,
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop(squareLoop(1, 1, 2, false))},
        {"nested, touching along two sides, running the same way",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop(squareLoop(0, 0, 2)), 1, 4,
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop(squareLoop(0, 0, 2, false))},
        {"a hole touching the outer loop at a corner, running the same way",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{0, 0}, {2, 1}, {1, 2}}), 1, 5,
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{0, 0}, {1, 2}, {2, 1}})},
        {"a hole along the outer loop's side, running the same way",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{1, 0}, {3, 0}, {3, 1}, {1, 1}}), 1, 6,
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{3, 0}, {1, 0}, {1, 1}, {3, 1}})},
        {"two squares apart running opposite ways",
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(2, 0, 1, false)), 1, 4,
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(2, 0, 1))},
        {"squares sharing a side, running opposite ways",
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(1, 0, 1, false)), 1, 4,
         LoopFillInput().loop(squareLoop(0, 0, 1)).loop(squareLoop(1, 0, 1))},
        {"an island in a hole",
         LoopFillInput()
             .loop(squareLoop(0, 0, 6))
             .loop(squareLoop(1, 1, 4, false))
             .loop(squareLoop(2, 2, 2)),
         1, 10},
        {"an island in a hole, all running the same way",
         LoopFillInput()
             .loop(squareLoop(0, 0, 6))
             .loop(squareLoop(1, 1, 4))
             .loop(squareLoop(2, 2, 2)),
         1, 10,
         LoopFillInput()
             .loop(squareLoop(0, 0, 6))
             .loop(squareLoop(1, 1, 4, false))
             .loop(squareLoop(2, 2, 2))},
        // A loop through a point twice, crossing itself there: the same segments as two loops
        // touching there, whose region it bounds.
        {"figure of eight crossing at a shared point",
         LoopFillInput().loop({{1, 1}, {2, 2}, {2, 0}, {1, 1}, {0, 2}, {0, 0}}), 1, 2,
         LoopFillInput().loop({{1, 1}, {2, 0}, {2, 2}}).loop({{1, 1}, {0, 2}, {0, 0}})},
        // Refused: segments crossing between points, where the region would need corners that
        // are no points of the loops.
        {"figure of eight", LoopFillInput().loop({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), 1, -1},
        {"squares overlapping", LoopFillInput().loop(squareLoop(0, 0, 2)).loop(squareLoop(1, 1, 2)),
         1, -1},
        {"a hole crossing into the outer loop's side",
         LoopFillInput().loop(squareLoop(0, 0, 4)).loop({{2, -1}, {1, 1}, {3, 1}}), 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> a = {7}, b = {7}, d = {7};  // appended to, not cleared
        const bool filled =
            fillPlanarLoops(c.in.points, c.in.starts, c.in.ends, c.orientation, a, b, d);
        ASSERT_EQ(filled, c.triangles >= 0);
        if (!filled) {
            EXPECT_EQ(a.size(), 1u);
            continue;
        }
        ASSERT_EQ(a.size(), static_cast<size_t>(c.triangles) + 1);
        // Exactly the region, seen with the triangles turning counter-clockwise.
        auto seen = [&c](const Na2DPoint& p) { return Na2DPoint(p.x, c.orientation * p.y); };
        const LoopFillInput& region = c.region.points.empty() ? c.in : c.region;
        std::vector<na_fill_check::Segment> loops;
        for (size_t k = 0; k < region.starts.size(); ++k)
            loops.push_back({seen(region.points[static_cast<size_t>(region.starts[k])]),
                             seen(region.points[static_cast<size_t>(region.ends[k])])});
        auto corner = [&c, &seen](int i) { return seen(c.in.points[static_cast<size_t>(i)]); };
        std::vector<na_fill_check::Triangle> triangles;
        for (size_t k = 1; k < a.size(); ++k)
            triangles.push_back({corner(a[k]), corner(b[k]), corner(d[k])});
        EXPECT_EQ(na_fill_check::checkFill(loops, triangles), "");
    }
}

TEST(PlanarLoopFill, TrianglesAreConstrainedDelaunay) {
    // A kite: the short diagonal, whose triangles hold no corner in their circles.
    LoopFillInput kite;
    kite.loop({{0, 0}, {2, -1}, {4, 0}, {2, 1}});
    std::vector<int> a, b, c;
    ASSERT_TRUE(fillPlanarLoops(kite.points, kite.starts, kite.ends, 1, a, b, c));
    ASSERT_EQ(a.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const std::set<int> corners = {a[k], b[k], c[k]};
        EXPECT_TRUE(corners.count(1) && corners.count(3)) << k;
    }
}

}  // namespace
