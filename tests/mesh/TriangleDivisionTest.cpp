/*
 * Builds small planar cut patterns in a triangle, has Na3DSVForSCutting divide them into
 * triangles, and checks the pieces by count, orientation, total area and side values. The tests go
 * through divide(), which feeds in the split edges first and the cuts after them, then returns the
 * pieces with their side values. The last test stands apart and probes isPointInTriangleRelative
 * directly.
 */
#include <gtest/gtest.h>

#include "mesh/Na3DSVForSCutting.h"

namespace {

struct Division {
    std::vector<Na3DTriangle> tris;
    // Parallel to tris: v1[i], v2[i] and v3[i] belong to the sides of tris[i] from point 0 to 1, 1
    // to 2 and 2 to 0.
    std::vector<int> v1, v2, v3;
};

// Divides the triangle p0 p1 p2 cut by the given segments: the edges are split where the cut
// segments end on them, as the triangle figure collects them.
Division divide(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2,
                const std::vector<std::vector<Na3DPoint>>& edgePoints,
                const std::vector<std::pair<Na3DPoint, Na3DPoint>>& cuts) {
    Na3DSVForSCutting sv;
    const Na3DPoint corner[3] = {p0, p1, p2};
    // Edge k runs from corner k to the next, wrapping from 2 to 0, so edgePoints needs three
    // entries, each ordered in that direction. With {m01} on edge 0 the pieces are p0-m01 and
    // m01-p1.
    for (int k = 0; k < 3; ++k) {
        std::vector<Na3DPoint> chain = {corner[k]};
        for (const Na3DPoint& p : edgePoints[k]) chain.push_back(p);
        chain.push_back(corner[(k + 1) % 3]);
        for (size_t i = 1; i < chain.size(); ++i)
            sv.addSegment(Na3DSegment(chain[i - 1], chain[i]), 0);
    }
    for (const auto& [a, b] : cuts) sv.addSegment(Na3DSegment(a, b), 0);
    Division d;
    sv.divideIntoTriangles(d.tris, d.v1, d.v2, d.v3, crossProduct(p1 - p0, p2 - p0));
    EXPECT_EQ(sv.checkConsistency(), "");
    return d;
}

TEST(TriangleDivision, CutRegionsBecomeTrianglesTurningLikeTheCutTriangle) {
    const Na3DPoint p0(0, 0, 0), p1(4, 0, 0), p2(0, 4, 2);
    const Na3DPoint m01 = (p0 + p1) * 0.5, m12 = (p1 + p2) * 0.5, m20 = (p2 + p0) * 0.5;
    const Na3DPoint inner = (p0 + p1 + p2) * (1.0 / 3.0);
    // A cut end lying on an edge must also be listed in edgePoints, or that edge would go in
    // unsplit.
    struct Case {
        const char* name;
        std::vector<std::vector<Na3DPoint>> edgePoints;
        std::vector<std::pair<Na3DPoint, Na3DPoint>> cuts;
        size_t triangles;
    };
    // With n points, b of them on the border, a full triangulation has 2n - b - 2 triangles. The
    // star has 7 points, 6 on the border: 14 - 6 - 2 = 6.
    const Case cases[] = {
        {"corner cut off", {{m01}, {m12}, {}}, {{m01, m12}}, 3},
        {"two cuts", {{m01}, {m12}, {m20}}, {{m01, m12}, {m12, m20}}, 4},
        {"cut ending inside", {{m01}, {}, {}}, {{m01, inner}}, 4},
        {"no cut", {{}, {}, {}}, {}, 1},
        {"star of three cuts",
         {{m01}, {m12}, {m20}},
         {{m01, inner}, {m12, inner}, {m20, inner}},
         6},
    };
    // Not normalised: its direction gives the expected turning and half its length the area.
    const Na3DPoint n = crossProduct(p1 - p0, p2 - p0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Division d = divide(p0, p1, p2, c.edgePoints, c.cuts);
        EXPECT_EQ(d.tris.size(), c.triangles);
        ASSERT_EQ(d.v1.size(), d.tris.size());
        double area = 0;
        for (const Na3DTriangle& t : d.tris) {
            EXPECT_GT(dotProduct(t.getNormal(), n), 0.0);
            area += t.getArea();
        }
        // The pieces cover the triangle without overlapping.
        EXPECT_NEAR(area, 0.5 * n.length(), 1e-9);
    }
}

TEST(TriangleDivision, SidesOnEdgesAndCutsKeepTheirValueDiagonalsGetMinusOne) {
    const Na3DPoint p0(0, 0, 0), p1(4, 0, 0), p2(0, 4, 0);
    const Na3DPoint m01(2, 0, 0), m12(2, 2, 0);
    const Division d = divide(p0, p1, p2, {{m01}, {m12}, {}}, {{m01, m12}});
    // Four-sided p0 m01 m12 p2 needs one diagonal, giving two triangles beside the cut-off corner
    // at p1.
    ASSERT_EQ(d.tris.size(), 3u);
    int diagonals = 0;
    for (size_t i = 0; i < d.tris.size(); ++i) {
        const Na3DPoint c[3] = {d.tris[i].getPoint0(), d.tris[i].getPoint1(),
                                d.tris[i].getPoint2()};
        const int v[3] = {d.v1[i], d.v2[i], d.v3[i]};
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint a = c[k], b = c[(k + 1) % 3];
            // A side lies on an edge of the triangle or on the cut exactly when its value is 0.
            const bool onEdge = a.y == 0 && b.y == 0     ? true
                                : (a.x == 0 && b.x == 0) ? true
                                                         : std::fabs(a.x + a.y - 4) < 1e-12 &&
                                                               std::fabs(b.x + b.y - 4) < 1e-12;
            // Only m01 and m12 have x = 2, so both ends match just on the cut.
            const bool onCut = a.x == 2 && b.x == 2;
            EXPECT_EQ(v[k] == 0, onEdge || onCut) << i << " " << k;
            diagonals += v[k] == -1;
        }
    }
    EXPECT_EQ(diagonals, 2);  // one diagonal, seen from both its triangles
}

TEST(TriangleDivision, PointInTriangleRelative) {
    const Na3DTriangle t({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    EXPECT_TRUE(isPointInTriangleRelative(t, {0, 0, 0}));
    // On the slanted side, since 500 + 500 = 1000: the border counts as inside, whereas 600 + 600
    // lies beyond it.
    EXPECT_TRUE(isPointInTriangleRelative(t, {500, 500, 0}));
    EXPECT_TRUE(isPointInTriangleRelative(t, {100, 100, 0}));
    EXPECT_FALSE(isPointInTriangleRelative(t, {600, 600, 0}));
    EXPECT_FALSE(isPointInTriangleRelative(t, {-10, 5, 0}));
}

}  // namespace
