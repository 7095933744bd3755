// The planar half-edge structure, its spatial indexes, ear clipping, edge flips and the planar
// graph builder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "TriangulationTestUtil.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/Na2DPQuadtree.h"
#include "mesh/Na2DQuadtree.h"
#include "mesh/NaPlanarTriangulation.h"

using S2 = Na2DHalfEdgeStruct;

// ---------------------------------------------------------------------------------------------
// Triangle builder and queries

TEST(TriangulationStruct, SetTrianglesRefusesBadInput) {
    const std::vector<Na2DPoint> pts = {{0, 0}, {1, 0}, {0, 1}};
    struct Case {
        const char* name;
        std::vector<int> a, b, c;
    } cases[] = {
        {"no triangles", {}, {}, {}},
        {"lengths differ", {0, 0}, {1}, {2, 2}},
        {"index equal to point count", {0}, {1}, {3}},
        {"negative index", {0}, {-1}, {2}},
    };
    for (const Case& c : cases) {
        S2 s;
        EXPECT_FALSE(s.setTriangles(pts, c.a, c.b, c.c)) << c.name;
        EXPECT_EQ(s.vertexCount() + s.halfEdgeCount() + s.faceCount(), 0) << c.name;
    }
}

TEST(TriangulationStruct, SetTrianglesThenReadBack) {
    const std::vector<Na2DPoint> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    S2 s;
    ASSERT_TRUE(s.setTriangles(pts, {0, 0}, {1, 2}, {2, 3}));
    EXPECT_EQ(s.vertexCount(), 4);
    EXPECT_EQ(s.halfEdgeCount(), 6);
    EXPECT_EQ(s.faceCount(), 2);
    EXPECT_TRUE(structureIsValid(s, true));
    int twins = 0;
    for (auto* h = s.firstHalfEdge(); h; h = h->next) twins += h->twin != nullptr;
    EXPECT_EQ(twins, 2);

    // Vertex numbers are overwritten by getTriangles with the list positions; a second call
    // appends a second copy with the same numbers.
    for (auto* v = s.firstVertex(); v; v = v->next) S2::V(v)->number = 77;
    TriangleSet t(s);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.c0, (std::vector<int>{0, 0}));
    EXPECT_EQ(t.c1, (std::vector<int>{1, 2}));
    EXPECT_EQ(t.c2, (std::vector<int>{2, 3}));
    EXPECT_EQ(t.v01, (std::vector<int>{0, 0}));
    EXPECT_DOUBLE_EQ(t.area(), 1.0);
    std::vector<Na2DPoint> p2;
    std::vector<int> a, b, c, d, e, f;
    s.getTriangles(p2, a, b, c, d, e, f);
    s.getTriangles(p2, a, b, c, d, e, f);
    EXPECT_EQ(p2.size(), 8u);
    EXPECT_EQ(a, (std::vector<int>{0, 0, 0, 0}));

    std::vector<int> idx;
    s.getVertexIndices(idx);
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 3}));
    std::vector<std::unique_ptr<Na2DPoint>> positions;
    s.getVertexPositions(positions);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[2]->x, 1.0);
    EXPECT_EQ(positions[2]->y, 1.0);
    std::vector<std::vector<int>> loops = {{9}};
    s.getFaceVertexLoops(loops);
    EXPECT_EQ(loops, (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));

    S2 empty;
    TriangleSet none(empty);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(none.points.empty());
}

TEST(TriangulationStruct, ElementsNotYetListedOutliveAClearOfTheirStructure) {
    // The elements live in the structure's memory. init clears the structure first and again
    // when it refuses its input, while the caller still holds the vertices it made for it: that
    // memory must stay theirs, so that no element made afterwards lands on one of them.
    S2 s;
    ASSERT_TRUE(s.setTriangles({{0, 0}, {1, 0}, {0, 1}}, {0}, {1}, {2}));
    std::vector<NaHalfEdgeStructBase_Vertex*> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(s.newVertex());
        S2::V(held.back())->position = Na2DPoint(i, 7);
    }
    EXPECT_FALSE(s.init(held, {{0, 1, 5}}, {s.newFace()}));
    EXPECT_EQ(s.vertexCount() + s.halfEdgeCount() + s.faceCount(), 0);
    for (int i = 0; i < 100; ++i) {
        S2::V(s.newVertex())->position = Na2DPoint(-1, -1);
        delete s.newFace();
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S2::pos(held[static_cast<size_t>(i)]), Na2DPoint(i, 7));
    for (auto* v : held) delete v;
    // Cleared with nothing left behind, the structure builds again.
    s.clear();
    ASSERT_TRUE(s.setTriangles({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}, {1, 2}, {2, 3}));
    EXPECT_TRUE(structureIsValid(s, true));
}

// ---------------------------------------------------------------------------------------------
// Rectangle quadtree and point index

TEST(TriangulationIndex, QuadtreeQueryModes) {
    Na2DQuadtree<int> q(10, 10, 0, 0);
    ASSERT_TRUE(q.insert(4, 4, 2, 2, 1));          // small box
    ASSERT_TRUE(q.insert(9, 9, 1, 1, 2));          // large box
    ASSERT_TRUE(q.insert(6, 3, 6, 1, 3));          // vertical segment's box
    ASSERT_TRUE(q.insert(7, 7, 7, 7, 4));          // a point
    EXPECT_FALSE(q.insert(1, 1, 2, 2, 5));         // inverted
    EXPECT_FALSE(q.insert(30, 30, 20, 20, 6));     // outside the root
    EXPECT_TRUE(q.insert(2 - 1e-5f, 5, 2, 4, 7));  // inverted by less than eps: accepted
    EXPECT_EQ(q.elementCount(), 5);
    struct Case {
        float box[4];
        int mode;
        std::vector<int> expected;
    } cases[] = {
        {{3.5f, 3.5f, 3, 3}, 0, {1, 2}},          // containing
        {{5, 5, 1.5f, 1.5f}, 1, {1, 7}},          // inside
        {{6, 2, 5, 2}, 2, {2, 3}},                // meeting
        {{2, 2, 0, 0}, 2, {1, 2}},                // touching a corner counts
        {{1.99998f, 1.99998f, 0, 0}, 2, {1, 2}},  // within eps of it too
        {{10, 10, 9.5f, 9.5f}, 2, {}},
        {{7, 7, 7, 7}, 0, {2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> out;
        const bool any = q.findInBox(out, c.box[0], c.box[1], c.box[2], c.box[3], c.mode);
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out, c.expected) << c.box[0] << "," << c.box[1] << " mode " << c.mode;
        EXPECT_EQ(any, !c.expected.empty());
    }
}

TEST(TriangulationIndex, QuadtreeSplitsReportsOnceAndErasesOnce) {
    // Enough small boxes to split the root many times, then one box across all leaves.
    Na2DQuadtree<int> q(100, 100, 0, 0);
    int id = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            ASSERT_TRUE(q.insert(i * 2.5f + 1, j * 2.5f + 1, i * 2.5f, j * 2.5f, id++));
    ASSERT_TRUE(q.insert(99, 99, 1, 1, -1));
    EXPECT_EQ(q.elementCount(), 1601);
    std::vector<int> out;
    ASSERT_TRUE(q.findInBox(out, 60, 60, 40, 40, 2));
    EXPECT_EQ(std::count(out.begin(), out.end(), -1), 1);

    // The spanning box sits in many leaves; erasing deletes it once (a double delete would be
    // caught by the sanitizer build) and leaves the others.
    EXPECT_TRUE(q.erase(99, 99, 1, 1, -1));
    EXPECT_EQ(q.elementCount(), 1600);
    out.clear();
    q.findInBox(out, 60, 60, 40, 40, 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), -1), 0);
    EXPECT_FALSE(out.empty());

    // A value that is not stored: true (the rectangle meets the root), nothing changes.
    EXPECT_TRUE(q.erase(5, 5, 0, 0, 123456));
    EXPECT_EQ(q.elementCount(), 1600);
    // Erasing everything collapses the tree back; queries then find nothing.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            q.erase(i * 2.5f + 1, j * 2.5f + 1, i * 2.5f, j * 2.5f, i * 40 + j);
    EXPECT_EQ(q.elementCount(), 0);
    out.clear();
    EXPECT_FALSE(q.findInBox(out, 100, 100, 0, 0, 2));
}

TEST(TriangulationIndex, PointIndexOrderAndBoxes) {
    Na2DPQuadtree<int> p;
    int out = -5;
    EXPECT_FALSE(p.findFirstInBox(out, 1, 1, -1, -1));
    EXPECT_EQ(out, -5);
    p.insert(1, 1, 10);
    p.insert(1, 1, 11);  // same position, kept
    p.insert(3, 1, 12);
    p.insert(1 + 4e-5, 1 - 4e-5, 13);
    EXPECT_EQ(p.size(), 4);
    ASSERT_TRUE(p.findFirstInBox(out, 1, 1, 1, 1));
    EXPECT_EQ(out, 10);  // first inserted among equal keys
    ASSERT_TRUE(p.findNear(out, 1.00001, 1.0));
    EXPECT_TRUE(out == 10 || out == 11 || out == 13);
    std::vector<int> all;
    ASSERT_TRUE(p.findInBox(all, 3, 1, 1, 1));  // inclusive on both ends
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{10, 11, 12}));
    all.clear();
    EXPECT_FALSE(p.findInBox(all, 2.9, 2, 1.1, 0));
}

TEST(TriangulationIndex, LocatePointInTriangleTable) {
    const Na2DPoint a(0, 0), b(4, 0), c(0, 4);
    struct Case {
        Na2DPoint p;
        bool inside;
        int kind, which;
    } cases[] = {
        {{0, 0}, true, 2, 1},        {{4, 0}, true, 2, 2},    {{0, 4}, true, 2, 3},
        {{3e-5, -2e-5}, true, 2, 1},  // corner within eps
        {{2, 0}, true, 1, 1},        {{2, 2}, true, 1, 2},    {{0, 1}, true, 1, 3},
        {{1, 1}, true, 0, -1},       {{5, 5}, false, -1, -1}, {{-1, 1}, false, -1, -1},
        {{2, 1e-6}, true, 1, 1},  // just inside, near the edge
    };
    for (const Case& c0 : cases) {
        int kind = -1, which = -1;
        EXPECT_EQ(locatePointInTriangle(c0.p, a, b, c, kind, which), c0.inside)
            << c0.p.x << "," << c0.p.y;
        EXPECT_EQ(kind, c0.kind) << c0.p.x << "," << c0.p.y;
        EXPECT_EQ(which, c0.which) << c0.p.x << "," << c0.p.y;
    }
}

// ---------------------------------------------------------------------------------------------
// Ear clipping

namespace {

// A simple polygon as the counter-clockwise inner face of a planar graph; returns that face.
NaHalfEdgeStructBase_Face* polygonFace(S2& s, const std::vector<Na2DPoint>& poly) {
    std::vector<Na2DPoint> a, b;
    for (size_t i = 0; i < poly.size(); ++i) {
        a.push_back(poly[i]);
        b.push_back(poly[(i + 1) % poly.size()]);
    }
    if (!s.buildPlanarGraph(a, b)) return nullptr;
    for (auto* f = s.firstFace(); f; f = f->next) {
        std::vector<NaHalfEdgeStructBase_Vertex*> vs;
        s.getFaceVertices(vs, f);
        double area = 0;
        for (size_t i = 0; i < vs.size(); ++i) {
            const Na2DPoint& p = S2::pos(vs[i]);
            const Na2DPoint& q = S2::pos(vs[(i + 1) % vs.size()]);
            area += p.x * q.y - p.y * q.x;
        }
        if (area > 0) return f;
    }
    return nullptr;
}

double polygonArea(const std::vector<Na2DPoint>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Na2DPoint &p = poly[i], &q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - p.y * q.x;
    }
    return a / 2;
}

}  // namespace

TEST(TriangulationEarClipping, PolygonsAreCutIntoTheirTriangles) {
    struct Case {
        const char* name;
        std::vector<Na2DPoint> poly;
    };
    std::vector<Case> cases = {
        {"comb",
         {{0, 0},
          {10, 0},
          {10, 5},
          {8, 5},
          {8, 1},
          {6, 1},
          {6, 5},
          {4, 5},
          {4, 1},
          {2, 1},
          {2, 5},
          {0, 5}}},
        {"arrow", {{0, 0}, {5, 2}, {10, 0}, {5, 8}}},
    };
    // A large square with many points on each side: every side corner is straight, so only
    // the four true corners are convex at first.
    Case square{"large square with points on its sides", {}};
    const int k = 50;
    const double L = 1e5;
    for (int i = 0; i < k; ++i) square.poly.emplace_back(L * i / k, 0);
    for (int i = 0; i < k; ++i) square.poly.emplace_back(L, L * i / k);
    for (int i = 0; i < k; ++i) square.poly.emplace_back(L - L * i / k, L);
    for (int i = 0; i < k; ++i) square.poly.emplace_back(0, L - L * i / k);
    cases.push_back(square);
    for (const Case& c : cases) {
        S2 s;
        auto* f = polygonFace(s, c.poly);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_TRUE(s.triangulateFace(f, 9)) << c.name;
        EXPECT_TRUE(structureIsValid(s, false)) << c.name;
        TriangleSet t(s);
        EXPECT_EQ(t.size(), c.poly.size() - 2) << c.name;
        EXPECT_NEAR(t.area(), polygonArea(c.poly), 1e-9 * std::fabs(polygonArea(c.poly))) << c.name;
        for (size_t i = 0; i < t.size(); ++i) {
            const Na2DPoint &p = t.points[t.c0[i]], &q = t.points[t.c1[i]], &r = t.points[t.c2[i]];
            EXPECT_GT((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x), 0) << c.name;
        }
    }
}

TEST(TriangulationEarClipping, ThinPolygonIsCutAndDegenerateLoopsEnd) {
    // A corner 1e-6 above a straight run: tolerances would call every corner straight; the
    // exact tests cut it into its three triangles.
    {
        S2 s;
        auto* f = polygonFace(s, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 1e-6}});
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(s.triangulateFace(f, 0));
        EXPECT_TRUE(structureIsValid(s, false));
        TriangleSet t(s);
        EXPECT_EQ(t.size(), 3u);
        EXPECT_NEAR(t.area(), 1.5e-6, 1e-18);
    }
    // Loops that are no simple polygon (all corners on one line; a crossing bow tie): the
    // clipping must give up after a full turn without a cut, not circle for ever, and leave a
    // consistent structure.
    struct Case {
        const char* name;
        std::vector<Na2DPoint> loop;
        int complete;  // 1 or 0, or -1 when either answer is acceptable
    } cases[] = {
        {"straight loop", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, -1},
    };
    for (const Case& c : cases) {
        S2 s;
        std::vector<NaHalfEdgeStructBase_Vertex*> vs;
        std::vector<int> loop;
        for (const Na2DPoint& p : c.loop) {
            auto* v = s.newVertex();
            S2::V(v)->position = p;
            loop.push_back(static_cast<int>(vs.size()));
            vs.push_back(v);
        }
        ASSERT_TRUE(s.init(vs, {loop}, {s.newFace()})) << c.name;
        const bool complete = s.triangulateFace(s.firstFace(), 0);
        if (c.complete >= 0) {
            EXPECT_EQ(complete, c.complete == 1) << c.name;
        }
        EXPECT_TRUE(structureIsValid(s, false)) << c.name;
        int halfEdgesInFaces = 0;
        for (auto* f = s.firstFace(); f; f = f->next) {
            std::vector<NaHalfEdgeStructBase_HalfEdge*> hs;
            s.getFaceHalfEdges(hs, f);
            halfEdgesInFaces += static_cast<int>(hs.size());
        }
        EXPECT_EQ(halfEdgesInFaces, s.halfEdgeCount()) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Delaunay flips

TEST(TriangulationFlips, QuadrilateralTable) {
    struct Case {
        const char* name;
        std::vector<Na2DPoint> pts;
        bool flips;
    } cases[] = {
        // Triangles (0,1,2) and (0,2,3): the diagonal is 0-2.
        {"cocircular square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"corner well inside", {{0, 0}, {4, 0}, {4, 4}, {1.5, 3}}, true},
        {"reflex corner", {{0, 0}, {4, -1}, {1, 1}, {-1, 4}}, false},
    };
    for (const Case& c : cases) {
        S2 s;
        ASSERT_TRUE(s.setTriangles(c.pts, {0, 0}, {1, 2}, {2, 3})) << c.name;
        s.flipToDelaunay();
        EXPECT_TRUE(structureIsValid(s, true)) << c.name;
        EXPECT_EQ(s.faceCount(), 2) << c.name;
        EXPECT_EQ(s.halfEdgeCount(), 6) << c.name;
        TriangleSet t(s);
        bool diagonal02 = false;
        for (auto [e, v] : t.edgeValues())
            if ((e.first == 0 && e.second == 2) || (e.first == 2 && e.second == 0))
                diagonal02 = true;
        EXPECT_EQ(diagonal02, !c.flips) << c.name;
        for (auto* h = s.firstHalfEdge(); h; h = h->next)
            EXPECT_TRUE(S2::value(h) == 0 || S2::value(h) == 1);
    }
    S2 one;
    ASSERT_TRUE(one.setTriangles({{0, 0}, {1, 0}, {0, 1}}, {0}, {1}, {2}));
    one.flipToDelaunay();
    EXPECT_EQ(one.faceCount(), 1);
}

TEST(TriangulationFlips, FanOfConvexPolygonBecomesDelaunay) {
    // A fan from one vertex of a convex polygon with 40 corners on an ellipse: skinny triangles
    // that the flips must turn into a Delaunay triangulation of the same outline.
    std::vector<Na2DPoint> pts;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + 0.01 * (i % 3);
        pts.emplace_back(10 * std::cos(a), 4 * std::sin(a));
    }
    std::vector<int> c0, c1, c2;
    for (int i = 1; i + 1 < n; ++i) {
        c0.push_back(0);
        c1.push_back(i);
        c2.push_back(i + 1);
    }
    S2 s;
    ASSERT_TRUE(s.setTriangles(pts, c0, c1, c2));
    s.flipToDelaunay();
    ASSERT_TRUE(structureIsValid(s, true));
    TriangleSet t(s);
    EXPECT_NEAR(t.area(), polygonArea(pts), 1e-9);
    for (size_t i = 0; i < t.size(); ++i) {
        const Na2DPoint &a = t.points[t.c0[i]], &b = t.points[t.c1[i]], &c = t.points[t.c2[i]];
        double mx = 0, my = 0;
        const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - a.x, by = c.y - a.y;
        const double det = 2 * (ax * by - ay * bx);
        mx = a.x + (by * (ax * ax + ay * ay) - ay * (bx * bx + by * by)) / det;
        my = a.y + (ax * (bx * bx + by * by) - bx * (ax * ax + ay * ay)) / det;
        const double r2 = (a.x - mx) * (a.x - mx) + (a.y - my) * (a.y - my);
        for (const Na2DPoint& p : pts) {
            const double d2 = (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my);
            EXPECT_GE(d2, r2 - 2e-4) << "triangle " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Planar graph

TEST(TriangulationPlanarGraph, SegmentTable) {
    struct Case {
        const char* name;
        std::vector<Na2DPoint> s, e;
        bool ok;
        int vertices, halfEdges, faces;
    } cases[] = {
        {"empty", {}, {}, false, 0, 0, 0},
        {"lengths differ", {{0, 0}}, {}, false, 0, 0, 0},
        {"single segment", {{0, 0}}, {{1, 0}}, true, 2, 2, 1},
        {"too short", {{0, 0}}, {{1e-5, -1e-5}}, true, 0, 0, 0},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {0, 1}, {0, 0}}, true, 3, 6, 2},
        {"twice and reversed", {{0, 0}, {0, 0}, {1, 0}}, {{1, 0}, {1, 0}, {0, 0}}, true, 2, 2, 1},
        {"ends within eps share a vertex",
         {{0, 0}, {1 + 3e-5, 1e-5}},
         {{1, 0}, {2, 0}},
         true,
         3,
         4,
         1},
        {"square with diagonal",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}},
         true,
         4,
         10,
         3},
        {"two components", {{0, 0}, {5, 5}}, {{1, 0}, {6, 5}}, true, 4, 4, 2},
    };
    for (const Case& c : cases) {
        S2 s;
        EXPECT_EQ(s.buildPlanarGraph(c.s, c.e), c.ok) << c.name;
        EXPECT_EQ(s.vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(s.halfEdgeCount(), c.halfEdges) << c.name;
        EXPECT_EQ(s.faceCount(), c.faces) << c.name;
        EXPECT_TRUE(structureIsValid(s, false)) << c.name;
        for (auto* h = s.firstHalfEdge(); h; h = h->next) EXPECT_NE(h->twin, nullptr);
    }
}

TEST(TriangulationPlanarGraph, FacesFollowTheAngularOrder) {
    // A wheel: hub at the origin, 7 spokes and the rim, segments given in scrambled order.
    // Every bounded face must be a counter-clockwise triangle hub-rim-rim, plus one clockwise
    // outer loop.
    const int n = 7;
    std::vector<Na2DPoint> rim;
    for (int i = 0; i < n; ++i)
        rim.emplace_back(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n));
    std::vector<Na2DPoint> s, e;
    for (int i : {3, 0, 5, 1, 6, 2, 4}) {
        s.push_back(rim[i]);
        e.push_back(rim[(i + 1) % n]);
        s.push_back(Na2DPoint(0, 0));
        e.push_back(rim[(i * 3) % n]);
    }
    S2 g;
    ASSERT_TRUE(g.buildPlanarGraph(s, e));
    EXPECT_EQ(g.vertexCount(), n + 1);
    EXPECT_EQ(g.faceCount(), n + 1);
    std::vector<std::unique_ptr<Na2DPoint>> pos;
    g.getVertexPositions(pos);
    std::vector<std::vector<int>> loops;
    g.getFaceVertexLoops(loops);
    int ccwTriangles = 0, cwLoops = 0;
    for (const auto& loop : loops) {
        double area = 0;
        for (size_t i = 0; i < loop.size(); ++i) {
            const Na2DPoint &p = *pos[loop[i]], &q = *pos[loop[(i + 1) % loop.size()]];
            area += p.x * q.y - p.y * q.x;
        }
        if (area > 0 && loop.size() == 3) ++ccwTriangles;
        if (area < 0 && static_cast<int>(loop.size()) == n) ++cwLoops;
    }
    EXPECT_EQ(ccwTriangles, n);
    EXPECT_EQ(cwLoops, 1);
}
