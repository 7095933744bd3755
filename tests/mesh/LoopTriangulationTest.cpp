#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DTMatrix.h"
#include "mesh/NaPolyLine.h"

namespace {

using Loops = Na3DLoops<char>;

struct Tri {
    std::vector<int> a, b, c;
};

void addLoop(Loops& l, const std::vector<Na3DPoint>& pts) {
    for (size_t i = 0; i < pts.size(); ++i)
        ASSERT_TRUE(l.addSegment(Na3DSegment(pts[i], pts[(i + 1) % pts.size()]), 0));
}

std::vector<Na3DPoint> square(double x0, double y0, double size, bool ccw = true) {
    std::vector<Na3DPoint> s = {
        {x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
    if (!ccw) std::reverse(s.begin(), s.end());
    return s;
}

// Signed area of the triangles in the xy plane (points by index in the loop set).
double signedArea(const Loops& l, const Tri& t) {
    double area = 0;
    for (size_t i = 0; i < t.a.size(); ++i) {
        Na3DPoint p, q, r;
        l.getPoint(p, t.a[i]);
        l.getPoint(q, t.b[i]);
        l.getPoint(r, t.c[i]);
        area += crossProduct(q - p, r - p).z / 2;
    }
    return area;
}

TEST(LoopTriangulation, KnownRegions) {
    struct Case {
        const char* name;
        std::vector<std::vector<Na3DPoint>> loops;
        size_t triangles;
        double area;
    };
    const std::vector<Na3DPoint> ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                        {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const std::vector<Na3DPoint> u = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0},
                                      {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const Case cases[] = {
        {"triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 1, 0.5},
        {"square", {square(0, 0, 1)}, 2, 1},
        {"L shape", {ell}, 4, 3},
        {"U shape", {u}, 6, 5},
        {"square with a hole", {square(0, 0, 4), square(1, 1, 2, false)}, 8, 12},
        {"rectangle with two holes",
         {{{0, 0, 0}, {9, 0, 0}, {9, 4, 0}, {0, 4, 0}},
          square(1, 1, 2, false),
          square(5, 1, 2, false)},
         14,
         36 - 8},
        {"large square", {square(0, 0, 20000)}, 2, 4e8},
        {"clockwise square", {square(0, 0, 1, false)}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loops l;
        for (const auto& loop : c.loops) addLoop(l, loop);
        std::vector<Na3DPoint> before;
        for (int i = 0; i < l.getPointCount(); ++i) {
            Na3DPoint p;
            l.getPoint(p, i);
            before.push_back(p);
        }
        Tri t;
        ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
        EXPECT_EQ(t.a.size(), c.triangles);
        // The triangles turn the way the loops run and cover the region once.
        EXPECT_NEAR(signedArea(l, t), c.area, 1e-9 * std::fabs(c.area));
        for (size_t i = 0; i < t.a.size(); ++i) {
            Tri one{{t.a[i]}, {t.b[i]}, {t.c[i]}};
            EXPECT_GT(signedArea(l, one) * c.area, 0.0) << i;
        }
        // Positions and links are as before.
        EXPECT_EQ(l.checkConsistency(), "");
        for (int i = 0; i < l.getPointCount(); ++i) {
            Na3DPoint p;
            l.getPoint(p, i);
            EXPECT_TRUE(p == before[i]);
        }
    }
}

TEST(LoopTriangulation, ConvexCornersAwayFromTheSegmentsAStepOfTwoLooksAt) {
    // A triangle whose edges are divided in four: only the three corners are convex. The
    // segments are added so that every second one (those a walk in steps of two examines) is a
    // middle piece of an edge, with straight corners at both ends.
    const Na3DPoint corner[3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    std::vector<Na3DSegment> middle, atCorner;
    for (int e = 0; e < 3; ++e) {
        const Na3DPoint a = corner[e], b = corner[(e + 1) % 3];
        for (int k = 0; k < 4; ++k) {
            const Na3DSegment seg(a + (b - a) * (k / 4.0), a + (b - a) * ((k + 1) / 4.0));
            (k == 0 || k == 3 ? atCorner : middle).push_back(seg);
        }
    }
    Loops l;
    for (size_t i = 0; i < middle.size(); ++i) {
        ASSERT_TRUE(l.addSegment(middle[i], 0));
        ASSERT_TRUE(l.addSegment(atCorner[i], 0));
    }
    ASSERT_TRUE(l.isClosed());
    Tri t;
    ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
    EXPECT_EQ(t.a.size(), 10u);
    EXPECT_NEAR(signedArea(l, t), 32.0, 1e-9);
}

TEST(LoopTriangulation, TiltedPlaneInSpace) {
    Loops l;
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0.3, -0.7, 1.1);
    std::vector<Na3DPoint> pts = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    for (Na3DPoint& p : pts) p.transform(m);
    addLoop(l, pts);
    Tri t;
    ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
    ASSERT_EQ(t.a.size(), 4u);
    double area = 0;
    Na3DPoint normal;
    for (size_t i = 0; i < t.a.size(); ++i) {
        Na3DPoint p, q, r;
        l.getPoint(p, t.a[i]);
        l.getPoint(q, t.b[i]);
        l.getPoint(r, t.c[i]);
        const Na3DPoint n = crossProduct(q - p, r - p);
        if (i > 0) {
            EXPECT_GT(dotProduct(n, normal), 0.0);
        }
        normal = n;
        area += n.length() / 2;
    }
    EXPECT_NEAR(area, 3.0, 1e-9);
}

TEST(LoopTriangulation, RefusedInputs) {
    Tri t;
    Loops open;
    ASSERT_TRUE(open.setPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(open.Triangulation(t.a, t.b, t.c));
    EXPECT_TRUE(t.a.empty());
    // A loop on one line has no plane: refused, not divided by zero.
    Loops line;
    ASSERT_TRUE(line.setPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}));
    EXPECT_FALSE(line.Triangulation(t.a, t.b, t.c));
    EXPECT_EQ(line.checkConsistency(), "");
    // Two segments there and back: closed, nothing to fill.
    Loops twice;
    twice.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    twice.addSegment(Na3DSegment({1, 0, 0}, {0, 0, 0}), 0);
    EXPECT_TRUE(twice.Triangulation(t.a, t.b, t.c));
    EXPECT_TRUE(t.a.empty());
    // A figure of eight crossing itself ends (with either answer) and leaves the set intact.
    Loops eight;
    ASSERT_TRUE(eight.setPoints({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}}));
    eight.Triangulation(t.a, t.b, t.c);
    EXPECT_EQ(eight.checkConsistency(), "");
    Na3DPoint p;
    eight.getPoint(p, 1);
    EXPECT_TRUE(p == Na3DPoint(2, 2, 0));
}

}  // namespace
