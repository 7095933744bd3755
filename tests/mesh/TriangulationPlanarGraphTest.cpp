// Point triangulation, remaining-point insertion and the constrained planar triangulation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "TriangulationTestUtil.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaExactPredicates.h"
#include "mesh/NaPlanarTriangulation.h"

using S2 = Na2DHalfEdgeStruct;

namespace {

double orient(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Incircle determinant made dimensionless: > 0 when d lies inside the circle of ccw a, b, c.
double incircleRel(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c, const Na2DPoint& d) {
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y,
                 cdx = c.x - d.x, cdy = c.y - d.y;
    const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const double det =
        adx * (bdy * cl - bl * cdy) - ady * (bdx * cl - bl * cdx) + al * (bdx * cdy - bdy * cdx);
    const double s = std::max({al, bl, cl});
    return det / (s * s);
}

// The corners of the convex hull, counter-clockwise, decided exactly: a turn that is not
// strictly left is dropped, so points inside a side are not corners.
std::vector<Na2DPoint> hullCorners(std::vector<Na2DPoint> p) {
    std::sort(p.begin(), p.end(), [](const Na2DPoint& a, const Na2DPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<Na2DPoint> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && orient2DSign(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && orient2DSign(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

double hullArea(const std::vector<Na2DPoint>& p) {
    const std::vector<Na2DPoint> h = hullCorners(p);
    double a = 0;
    for (size_t i = 0; i < h.size(); ++i) {
        const Na2DPoint& b = h[(i + 1) % h.size()];
        a += h[i].x * b.y - h[i].y * b.x;
    }
    return a / 2;
}

// Every free edge shared by two triangles is locally Delaunay: the far corner of the other
// triangle lies outside (or on) the circle of the first, within a relative tolerance.
::testing::AssertionResult freeEdgesAreDelaunay(const TriangleSet& t, int freeValue) {
    std::map<std::pair<int, int>, int> third;
    for (size_t i = 0; i < t.size(); ++i) {
        third[{t.c0[i], t.c1[i]}] = t.c2[i];
        third[{t.c1[i], t.c2[i]}] = t.c0[i];
        third[{t.c2[i], t.c0[i]}] = t.c1[i];
    }
    const auto values = t.edgeValues();
    for (const auto& [e, c] : third) {
        const auto back = third.find({e.second, e.first});
        if (back == third.end() || values.at(e) != freeValue) continue;
        const double r =
            incircleRel(t.points[e.first], t.points[e.second], t.points[c], t.points[back->second]);
        if (r > 1e-7)
            return ::testing::AssertionFailure()
                   << "edge " << e.first << "-" << e.second << " is not Delaunay (" << r << ")";
    }
    return ::testing::AssertionSuccess();
}

bool properlyCross(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c, const Na2DPoint& d) {
    const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a),
                 o4 = orient(c, d, b);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

double distanceToSegment(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b) {
    const Na2DPoint ab = b - a;
    double t = dotProduct(p - a, ab) / dotProduct(ab, ab);
    t = std::clamp(t, 0.0, 1.0);
    return (p - (a + ab * t)).length();
}

struct Input {
    std::vector<Na2DPoint> points;
    std::vector<int> starts, ends, values;
};

// Random points and random constraints that neither cross each other nor pass near a point.
Input randomInput(unsigned seed, int n, int attempts) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    Input in;
    for (int i = 0; i < n; ++i) in.points.emplace_back(u(rng), u(rng));
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::set<std::pair<int, int>> used;
    for (int a = 0; a < attempts; ++a) {
        const int i = pick(rng), j = pick(rng);
        if (i == j || used.count({std::min(i, j), std::max(i, j)})) continue;
        const Na2DPoint &p = in.points[i], &q = in.points[j];
        if ((p - q).length() > 40) continue;
        bool ok = true;
        for (size_t k = 0; k < in.starts.size() && ok; ++k)
            if (properlyCross(p, q, in.points[in.starts[k]], in.points[in.ends[k]])) ok = false;
        for (int m = 0; m < n && ok; ++m)
            if (m != i && m != j && distanceToSegment(in.points[m], p, q) < 1e-3) ok = false;
        if (!ok) continue;
        used.insert({std::min(i, j), std::max(i, j)});
        in.starts.push_back(i);
        in.ends.push_back(j);
        in.values.push_back(1000 + static_cast<int>(in.values.size()));
    }
    return in;
}

// Each segment is an edge of the result carrying its value on both sides; every other edge is
// free.
::testing::AssertionResult segmentsAreEdges(const TriangleSet& t, const Input& in, int freeValue) {
    const auto values = t.edgeValues();
    std::set<std::pair<int, int>> segmentEdges;
    for (size_t k = 0; k < in.starts.size(); ++k) {
        const int a = findPoint(t.points, in.points[in.starts[k]]);
        const int b = findPoint(t.points, in.points[in.ends[k]]);
        if (a < 0 || b < 0) return ::testing::AssertionFailure() << "segment end lost " << k;
        const auto ab = values.find({a, b}), ba = values.find({b, a});
        if (ab == values.end() && ba == values.end())
            return ::testing::AssertionFailure() << "segment " << k << " is not an edge";
        if ((ab != values.end() && ab->second != in.values[k]) ||
            (ba != values.end() && ba->second != in.values[k]))
            return ::testing::AssertionFailure() << "segment " << k << " lost its value";
        segmentEdges.insert({std::min(a, b), std::max(a, b)});
    }
    for (const auto& [e, v] : values)
        if (!segmentEdges.count({std::min(e.first, e.second), std::max(e.first, e.second)}) &&
            v != freeValue)
            return ::testing::AssertionFailure()
                   << "free edge " << e.first << "-" << e.second << " has value " << v;
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Point triangulation

TEST(TriangulationPoints, RandomPointsKeepTheirIndicesAndPositions) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    std::vector<Na2DPoint> pts;
    for (int i = 0; i < 500; ++i) pts.emplace_back(u(rng), u(rng));
    S2 s;
    ASSERT_TRUE(triangulatePoints(s, pts));
    ASSERT_TRUE(structureIsValid(s, true));
    EXPECT_EQ(s.vertexCount(), 500);
    std::set<int> numbers;
    for (auto* v = s.firstVertex(); v; v = v->next) {
        const int i = S2::V(v)->number;
        numbers.insert(i);
        EXPECT_NEAR(S2::pos(v).x, pts[i].x, 1e-9);
        EXPECT_NEAR(S2::pos(v).y, pts[i].y, 1e-9);
    }
    EXPECT_EQ(numbers.size(), 500u);
    TriangleSet t(s);
    EXPECT_NEAR(t.area(), hullArea(pts), 1e-6);
    EXPECT_TRUE(freeEdgesAreDelaunay(t, 0));
}

TEST(TriangulationPoints, CoincidentAndNearPoints) {
    // Point 4 repeats point 1 and point 5 lies 2e-5 from point 2 (closer than the tolerance,
    // distinct after quantisation).
    const std::vector<Na2DPoint> pts = {
        {0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {10 - 2e-5, 10 - 2e-5}, {4, 6}};
    S2 s;
    ASSERT_TRUE(triangulatePoints(s, pts));
    ASSERT_TRUE(structureIsValid(s, true));
    std::set<int> numbers;
    for (auto* v = s.firstVertex(); v; v = v->next) numbers.insert(S2::V(v)->number);
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3, 5, 6}));
}

TEST(TriangulationPoints, RemainingPointInsertionCases) {
    // Two triangles of the unit square (diagonal 0-2); each case inserts one point.
    struct Case {
        const char* name;
        Na2DPoint p;
        int vertices, faces;
    } cases[] = {
        {"on the interior edge", {0.5, 0.5}, 5, 4},
        {"on a boundary edge", {0.5, 0}, 5, 3},
        {"inside a triangle", {0.7, 0.2}, 5, 4},
        {"outside", {2, 2}, 4, 2},
        {"on a corner within tolerance", {1 + 1e-5, 1}, 4, 2},
    };
    for (const Case& c : cases) {
        S2 s;
        ASSERT_TRUE(s.setTriangles({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}, {1, 2}, {2, 3}));
        EXPECT_TRUE(insertRemainingPoints(s, {c.p}, {9})) << c.name;
        EXPECT_TRUE(structureIsValid(s, true)) << c.name;
        EXPECT_EQ(s.vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(s.faceCount(), c.faces) << c.name;
        if (c.vertices == 5) {
            EXPECT_EQ(S2::V(s.lastVertex())->number, 9) << c.name;
        }
        TriangleSet t(s);
        EXPECT_NEAR(t.area(), 1.0, 1e-12) << c.name;
    }
    S2 s;
    ASSERT_TRUE(s.setTriangles({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}, {1, 2}, {2, 3}));
    EXPECT_FALSE(insertRemainingPoints(s, {}, {}));
    EXPECT_FALSE(insertRemainingPoints(s, {{0.5, 0.5}}, {1, 2}));
    S2 empty;
    EXPECT_FALSE(insertRemainingPoints(empty, {{0.5, 0.5}}, {1}));
}

TEST(TriangulationPoints, RemainingPointsKeepTheTriangulationDelaunay) {
    // Many points inserted one by one into two big triangles: the flips must leave a Delaunay
    // triangulation.
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(0.01, 0.99);
    std::vector<Na2DPoint> pts;
    std::vector<int> idx;
    for (int i = 0; i < 300; ++i) {
        pts.emplace_back(u(rng), u(rng));
        idx.push_back(i + 4);
    }
    S2 s;
    ASSERT_TRUE(s.setTriangles({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}, {1, 2}, {2, 3}));
    ASSERT_TRUE(insertRemainingPoints(s, pts, idx));
    ASSERT_TRUE(structureIsValid(s, true));
    EXPECT_EQ(s.vertexCount(), 304);
    TriangleSet t(s);
    EXPECT_NEAR(t.area(), 1.0, 1e-12);
    EXPECT_TRUE(freeEdgesAreDelaunay(t, 0));
}

// ---------------------------------------------------------------------------------------------
// Constrained triangulation

TEST(TriangulationPlanarGraph, RefusedInputLeavesTheResultEmpty) {
    const std::vector<Na2DPoint> sq = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.4}};
    struct Case {
        const char* name;
        std::vector<Na2DPoint> pts;
        std::vector<int> s, e, v;
        bool enclose;
    } cases[] = {
        {"segment vectors differ", sq, {0, 1}, {1, 2}, {5}, true},
        {"index beyond the points", sq, {0}, {5}, {5}, true},
        {"negative index", sq, {-1}, {2}, {5}, true},
        {"no points", {}, {}, {}, {}, true},
        {"coordinate not finite", {{0, 0}, {1, 0}, {NAN, 1}, {0, 1}}, {}, {}, {}, true},
        {"three points without enclosing", {{0, 0}, {1, 0}, {0, 1}}, {}, {}, {}, false},
        {"collinear without enclosing",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}},
         {},
         {},
         {},
         false},
        {"all coincident", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        S2 s;
        EXPECT_FALSE(triangulatePlanarGraph(s, c.pts, c.s, c.e, c.v, -1, false, c.enclose))
            << c.name;
        EXPECT_EQ(s.vertexCount() + s.halfEdgeCount() + s.faceCount(), 0) << c.name;
    }
}

// A graph far wider than high (a trimmed surface read from a damaged file): the segment boxes,
// widened in proportion to the coordinates, reach countless grid cells below and above the
// graph; the cell of such a box edge is clamped, not converted out of the range of an int.
TEST(TriangulationPlanarGraph, FarFlungFlatGraphStaysWithinTheGrid) {
    for (double width : {1e12, 1e30}) {
        S2 s;
        if (triangulatePlanarGraph(s, {{0, 0}, {width, 0}, {width, 1}, {0, 1}}, {0, 1, 2, 3},
                                   {1, 2, 3, 0}, {7, 7, 7, 7}, -1, false, true)) {
            EXPECT_TRUE(structureIsValid(s, true)) << width;
        }
    }
}

TEST(TriangulationPlanarGraph, DegenerateButAcceptedInputs) {
    // Collinear points inside the enclosing rectangle: every triangle touches a corner, so the
    // result is empty and true. Three points with the rectangle: one triangle.
    S2 line;
    EXPECT_TRUE(triangulatePlanarGraph(line, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0}, {3}, {7}, -1,
                                       true, true));
    EXPECT_EQ(line.faceCount(), 0);
    EXPECT_EQ(line.vertexCount(), 0);
    S2 three;
    NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
    ASSERT_TRUE(triangulatePlanarGraph(three, {{0, 0}, {1, 0}, {0, 1}}, {0}, {1}, {7}, -1, false,
                                       true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
    EXPECT_TRUE(structureIsValid(three, true));
    TriangleSet t(three);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t.area(), 0.5, 1e-12);
}

// With the points enclosed, the result covers exactly their hull and every point on the hull's
// boundary, a corner or one lying on a side, stays a vertex of the border. Sides with many
// points on them, every point on the hull, and points just inside a side.
TEST(TriangulationPlanarGraph, EnclosedPointsKeepEveryPointOfTheHullsBorder) {
    struct Case {
        const char* name;
        std::vector<Na2DPoint> points;
    };
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Case> cases;
    {
        Case c{"rectangle sides", {}};
        for (int i = 0; i <= 20; ++i) c.points.insert(c.points.end(), {{i * 0.5, 0}, {i * 0.5, 6}});
        for (int j = 1; j < 12; ++j) c.points.insert(c.points.end(), {{0, j * 0.5}, {10, j * 0.5}});
        for (int i = 0; i < 300; ++i)
            c.points.emplace_back(0.01 + 9.98 * u(rng), 0.01 + 5.98 * u(rng));
        cases.push_back(c);
    }
    {
        Case c{"slanted sides", {}};
        for (int k = 0; k < 30; ++k)
            c.points.insert(c.points.end(), {{3.0 * k, 2.0 * k}, {90.0 - 2.0 * k, 60.0 + 3.0 * k}});
        c.points.emplace_back(30.0, 150.0);
        // Inside the triangle (0, 0), (90, 60), (30, 150), drawn towards its centroid.
        for (int i = 0; i < 200; ++i) {
            double a = u(rng), b = u(rng);
            if (a + b > 1) a = 1 - a, b = 1 - b;
            const double x = 90 * a + 30 * b, y = 60 * a + 150 * b;
            c.points.emplace_back(40 + 0.95 * (x - 40), 70 + 0.95 * (y - 70));
        }
        cases.push_back(c);
    }
    {
        Case c{"all on a circle", {}};
        for (int i = 0; i < 64; ++i)
            c.points.emplace_back(std::cos(i * 0.0981747704), std::sin(i * 0.0981747704));
        c.points.emplace_back(0.0, 0.0);
        cases.push_back(c);
    }
    {
        Case c{"just inside the sides", {{0, 0}, {8, 0}, {8, 8}, {0, 8}}};
        for (int i = 1; i < 8; ++i)
            c.points.insert(c.points.end(), {{double(i), 1e-9}, {8 - 1e-9, double(i)}});
        for (int i = 0; i < 100; ++i) c.points.emplace_back(0.5 + 7 * u(rng), 0.5 + 7 * u(rng));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every point on a side of the hull, decided exactly.
        const std::vector<Na2DPoint> hull = hullCorners(c.points);
        std::set<std::pair<double, double>> onBorder;
        for (const Na2DPoint& p : c.points)
            for (size_t i = 0; i < hull.size(); ++i) {
                const Na2DPoint &a = hull[i], &b = hull[(i + 1) % hull.size()];
                if (orient2DSign(a, b, p) == 0 && std::min(a.x, b.x) <= p.x &&
                    p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
                    p.y <= std::max(a.y, b.y))
                    onBorder.insert({p.x, p.y});
            }

        S2 s;
        NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
        ASSERT_TRUE(triangulatePlanarGraph(s, c.points, {}, {}, {}, -1, false, true, &st));
        EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
        EXPECT_TRUE(structureIsValid(s, true));
        EXPECT_EQ(s.vertexCount(), static_cast<int>(c.points.size()));
        const double area = hullArea(c.points);
        EXPECT_NEAR(TriangleSet(s).area(), area, 1e-12 * area);
        std::set<std::pair<double, double>> border;
        for (auto* h = s.firstHalfEdge(); h; h = h->next)
            if (!h->twin) border.insert({S2::pos(h->origin).x, S2::pos(h->origin).y});
        EXPECT_EQ(border, onBorder);
    }
}

TEST(TriangulationPlanarGraph, SquareLoopKeepsItsInside) {
    // A square loop of four segments, points inside and outside it.
    std::vector<Na2DPoint> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-20, 30);
    for (int i = 0; i < 200; ++i) {
        const Na2DPoint p(u(rng), u(rng));
        if (std::fabs(p.x) > 0.01 && std::fabs(p.y) > 0.01 && std::fabs(p.x - 10) > 0.01 &&
            std::fabs(p.y - 10) > 0.01)
            pts.push_back(p);
    }
    Input in{pts, {0, 1, 2, 3}, {1, 2, 3, 0}, {11, 12, 13, 14}};
    for (bool enclose : {true, false}) {
        S2 s;
        NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
        ASSERT_TRUE(triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, true,
                                           enclose, &st));
        EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
        ASSERT_TRUE(structureIsValid(s, true));
        TriangleSet t(s);
        EXPECT_NEAR(t.area(), 100.0, 1e-9);
        for (const Na2DPoint& p : t.points) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 10 + 1e-9);
            EXPECT_GE(p.y, -1e-9);
            EXPECT_LE(p.y, 10 + 1e-9);
        }
        EXPECT_TRUE(segmentsAreEdges(t, in, -1));
    }
}

TEST(TriangulationPlanarGraph, NestedLoopsKeepTheRing) {
    std::vector<Na2DPoint> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3},  {7, 3},    {7, 7},
                                  {3, 7}, {5, 5},  {-4, 2},  {14, 9}, {5, 12}, {6.1, 4.2}};
    // The inner loop runs clockwise: orientation does not matter to the parity rule.
    Input in{pts, {0, 1, 2, 3, 4, 7, 6, 5}, {1, 2, 3, 0, 7, 6, 5, 4}, {1, 1, 1, 1, 2, 2, 2, 2}};
    S2 s;
    NaPlanarGraphStatus st;
    ASSERT_TRUE(
        triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, true, true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
    ASSERT_TRUE(structureIsValid(s, true));
    TriangleSet t(s);
    EXPECT_NEAR(t.area(), 100.0 - 16.0, 1e-9);
    EXPECT_TRUE(segmentsAreEdges(t, in, -1));
}

TEST(TriangulationPlanarGraph, BadSegmentsGiveAnUnconstrainedResultAndSayIt) {
    const std::vector<Na2DPoint> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {3, 1}};
    struct Case {
        const char* name;
        std::vector<int> s, e;
        NaPlanarGraphStatus expected;
    } cases[] = {
        {"crossing diagonals", {0, 1}, {2, 3}, NaPlanarGraphStatus::Unconstrained},
        {"point inside a segment", {0}, {2}, NaPlanarGraphStatus::Unconstrained},
        {"shared end point", {0, 0}, {4, 1}, NaPlanarGraphStatus::Clean},
        {"zero length", {4}, {4}, NaPlanarGraphStatus::Clean},
    };
    // With outside removal asked for: an unconstrained result keeps everything; open clean
    // segments enclose nothing, so every triangle counts as outside.
    for (const Case& c : cases) {
        S2 s;
        NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
        std::vector<int> values(c.s.size(), 5);
        ASSERT_TRUE(triangulatePlanarGraph(s, pts, c.s, c.e, values, -1, true, true, &st))
            << c.name;
        EXPECT_EQ(st, c.expected) << c.name;
        EXPECT_TRUE(structureIsValid(s, true)) << c.name;
        TriangleSet t(s);
        const bool unconstrained = c.expected == NaPlanarGraphStatus::Unconstrained;
        EXPECT_NEAR(t.area(), unconstrained ? 100.0 : 0.0, 1e-9) << c.name;
        if (unconstrained) {
            for (int v : t.v01) EXPECT_EQ(v, -1) << c.name;
        }
    }
}

TEST(TriangulationPlanarGraph, TinyCrossingSegmentsAreStillSeen) {
    // Diagonals of a square 1e-3 wide: the cross product of their directions is far below any
    // absolute tolerance, yet they cross, and inserting both would erase one of them.
    const double w = 1e-3;
    const std::vector<Na2DPoint> pts = {{0, 0}, {w, 0}, {w, w}, {0, w}, {w / 2, w * 0.1}};
    S2 s;
    NaPlanarGraphStatus st = NaPlanarGraphStatus::Clean;
    ASSERT_TRUE(triangulatePlanarGraph(s, pts, {0, 1}, {2, 3}, {4, 5}, -1, false, true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Unconstrained);
    EXPECT_TRUE(structureIsValid(s, true));
    // One diagonal alone goes in cleanly.
    S2 one;
    ASSERT_TRUE(triangulatePlanarGraph(one, pts, {1}, {3}, {5}, -1, false, true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
    TriangleSet t(one);
    EXPECT_TRUE(segmentsAreEdges(t, Input{pts, {1}, {3}, {5}}, -1));
}

TEST(TriangulationPlanarGraph, LaterSegmentOnTheSameEdgeWins) {
    const std::vector<Na2DPoint> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {4, 6}};
    S2 s;
    ASSERT_TRUE(triangulatePlanarGraph(s, pts, {0, 4}, {4, 0}, {3, 8}, -1, false, true));
    TriangleSet t(s);
    const auto values = t.edgeValues();
    const int a = findPoint(t.points, pts[0]), b = findPoint(t.points, pts[4]);
    EXPECT_EQ(values.at({a, b}), 8);
    EXPECT_EQ(values.at({b, a}), 8);
}

TEST(TriangulationPlanarGraph, RandomConstraintsBecomeEdgesOfAConstrainedDelaunayResult) {
    struct Case {
        unsigned seed;
        int points, attempts;
    } cases[] = {{1, 30, 200}, {2, 300, 2000}, {3, 2000, 3000}, {4, 2000, 3000}};
    for (const Case& c : cases) {
        const Input in = randomInput(c.seed, c.points, c.attempts);
        ASSERT_GT(in.starts.size(), 5u);
        S2 s;
        NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
        ASSERT_TRUE(triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -7, false,
                                           true, &st))
            << c.seed;
        EXPECT_EQ(st, NaPlanarGraphStatus::Clean) << c.seed;
        ASSERT_TRUE(structureIsValid(s, true)) << c.seed;
        EXPECT_EQ(s.vertexCount(), c.points) << c.seed;
        TriangleSet t(s);
        EXPECT_NEAR(t.area(), hullArea(in.points), 1e-8 * hullArea(in.points)) << c.seed;
        EXPECT_TRUE(segmentsAreEdges(t, in, -7)) << c.seed;
        EXPECT_TRUE(freeEdgesAreDelaunay(t, -7)) << c.seed;
    }
}

TEST(TriangulationPlanarGraph, GridWithDuplicatesAndGridConstraints) {
    // A cocircular grid, every point given twice, constraints along cell sides and cell
    // diagonals (each given once with either copy of its ends).
    const int n = 25;
    std::vector<Na2DPoint> pts;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) pts.emplace_back(i * 0.5, j * 0.5);
    Input in{pts, {}, {}, {}};
    std::mt19937 rng(8);
    auto id = [&](int i, int j) { return (rng() % 2) * n * n + i * n + j; };
    for (int i = 0; i + 1 < n; i += 3)
        for (int j = 0; j + 1 < n; j += 2) {
            in.starts.push_back(id(i, j));
            in.ends.push_back(id(i + 1, j + 1));  // cell diagonal
            in.values.push_back(1);
            in.starts.push_back(id(i, j + 1));
            in.ends.push_back(id(i, j));  // cell side
            in.values.push_back(2);
        }
    S2 s;
    NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
    ASSERT_TRUE(
        triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, false, true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
    ASSERT_TRUE(structureIsValid(s, true));
    EXPECT_EQ(s.vertexCount(), n * n);
    TriangleSet t(s);
    EXPECT_NEAR(t.area(), (n - 1) * 0.5 * (n - 1) * 0.5, 1e-9);
    EXPECT_EQ(t.size(), 2u * (n - 1) * (n - 1));
    EXPECT_TRUE(segmentsAreEdges(t, in, -1));
}

TEST(TriangulationPlanarGraph, ConcurrentRunsDoNotDisturbEachOther) {
    const Input in = randomInput(5, 1500, 1500);
    auto run = [&](std::vector<int>& out) {
        S2 s;
        triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, false, true);
        TriangleSet t(s);
        out = t.c0;
        out.insert(out.end(), t.c1.begin(), t.c1.end());
        out.insert(out.end(), t.v01.begin(), t.v01.end());
    };
    std::vector<int> reference;
    run(reference);
    ASSERT_FALSE(reference.empty());
    std::vector<std::vector<int>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&run, &r] { run(r); });
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, reference);
}

TEST(TriangulationPlanarGraph, ANonEmptyResultKeepsItsElementsAndGetsTheNewOnesAfterThem) {
    const Input in = randomInput(8, 400, 400);
    S2 fresh;
    ASSERT_TRUE(triangulatePlanarGraph(fresh, in.points, in.starts, in.ends, in.values, -1, false,
                                       true));
    const TriangleSet expected(fresh);

    auto s = std::make_unique<S2>();
    ASSERT_TRUE(s->setTriangles({{-50, -50}, {-40, -50}, {-50, -40}}, {0}, {1}, {2}));
    ASSERT_TRUE(triangulatePlanarGraph(*s, in.points, in.starts, in.ends, in.values, -1, false,
                                       true));
    ASSERT_TRUE(structureIsValid(*s, true));
    const TriangleSet got(*s);
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_EQ(got.points[0], Na2DPoint(-50, -50));
    EXPECT_EQ(got.c0[0], 0);
    // The new triangles follow in the order a fresh result has them, over the same points.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got.points[static_cast<size_t>(got.c0[i + 1])],
                  expected.points[static_cast<size_t>(expected.c0[i])]);
        EXPECT_EQ(got.points[static_cast<size_t>(got.c1[i + 1])],
                  expected.points[static_cast<size_t>(expected.c1[i])]);
        EXPECT_EQ(got.v01[i + 1], expected.v01[i]);
    }
    // The new elements were made in the result's memory, so they stay valid after the call
    // and go with the result.
    s->clear();
    EXPECT_EQ(s->vertexCount() + s->halfEdgeCount() + s->faceCount(), 0);
    s.reset();
}

TEST(TriangulationPlanarGraph, EqualInputGivesEqualOutputWhateverTheMemoryLayout) {
    // Tight clusters far apart: the kernel's quantised result needs many exact flips, whose
    // order must not follow the addresses of the elements. The second run takes its elements
    // from memory freed in a shuffled order first.
    std::mt19937 rng(6);
    std::normal_distribution<double> g(0, 1);
    std::vector<Na2DPoint> pts;
    for (int i = 0; i < 5000; ++i)
        pts.emplace_back((i % 5) * 1000 + g(rng) * (i % 3 ? 1e-3 : 10), g(rng) * 10);
    auto corners = [](const TriangleSet& t) {
        std::vector<int> all = t.c0;
        all.insert(all.end(), t.c1.begin(), t.c1.end());
        all.insert(all.end(), t.c2.begin(), t.c2.end());
        return all;
    };
    for (bool enclose : {false, true}) {
        S2 first;
        ASSERT_TRUE(triangulatePlanarGraph(first, pts, {}, {}, {}, -1, false, enclose));
        const std::vector<int> reference = corners(TriangleSet(first));

        S2 second;
        std::vector<NaHalfEdgeStructBase_HalfEdge*> scratch;
        for (int i = 0; i < 40000; ++i) scratch.push_back(second.newHalfEdge());
        std::shuffle(scratch.begin(), scratch.end(), rng);
        for (auto* h : scratch) delete h;
        ASSERT_TRUE(triangulatePlanarGraph(second, pts, {}, {}, {}, -1, false, enclose));
        EXPECT_EQ(corners(TriangleSet(second)), reference) << enclose;
    }
}

TEST(TriangulationPlanarGraph, SegmentsHoldAtEveryScale) {
    // The same random input scaled down and far up. Long edges to the enclosing corners and
    // vertices passing close to a segment must not mislead the walk at any scale.
    for (double scale : {0.1, 1e3, 1e6}) {
        Input in = randomInput(6, 800, 1500);
        for (Na2DPoint& p : in.points) p = Na2DPoint(p.x * scale + 3 * scale, p.y * scale);
        S2 s;
        NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
        ASSERT_TRUE(triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, false,
                                           true, &st))
            << scale;
        EXPECT_EQ(st, NaPlanarGraphStatus::Clean) << scale;
        ASSERT_TRUE(structureIsValid(s, true)) << scale;
        EXPECT_EQ(s.vertexCount(), 800) << scale;
        TriangleSet t(s);
        const double hull = hullArea(in.points);
        EXPECT_NEAR(t.area(), hull, 1e-9 * hull) << scale;
        EXPECT_TRUE(segmentsAreEdges(t, in, -1)) << scale;
        EXPECT_TRUE(freeEdgesAreDelaunay(t, -1)) << scale;
    }
}

TEST(TriangulationPlanarGraph, AwkwardInputsEndInAValidResult) {
    // Duplicate-heavy grids, nearly collinear points (1e-9 off a line), cocircular points and
    // random segments (crossing or filtered to a clean graph), with and without the enclosing
    // rectangle and outside removal: every call must end, a true result must be a valid
    // triangulation, and a clean one must hold every segment.
    struct Kind {
        const char* name;
        std::function<Na2DPoint(std::mt19937&)> point;
    };
    std::uniform_real_distribution<double> u(0, 10);
    const Kind kinds[] = {
        {"duplicate grid",
         [&](std::mt19937& r) { return Na2DPoint(int(u(r)) * 0.5, int(u(r)) * 0.5); }},
        {"nearly collinear",
         [&](std::mt19937& r) {
             const double t = u(r);
             return Na2DPoint(t, 0.3 * t + (r() % 3 == 0 ? 1e-9 : 0));
         }},
        {"cocircular", [&](std::mt19937& r) {
             const double a = u(r);
             return Na2DPoint(5 * std::cos(a), 5 * std::sin(a));
         }}};
    for (const Kind& kind : kinds)
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::mt19937 rng(seed);
            Input in;
            const int n = 10 + static_cast<int>(rng() % 150);
            for (int i = 0; i < n; ++i) in.points.push_back(kind.point(rng));
            const bool filter = seed % 2 == 0;
            for (int k = 0; k < 40; ++k) {
                const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
                bool ok = true;
                for (size_t j = 0; filter && j < in.starts.size() && ok; ++j)
                    ok = !properlyCross(in.points[a], in.points[b], in.points[in.starts[j]],
                                        in.points[in.ends[j]]);
                for (int i = 0; filter && i < n && ok; ++i)
                    if (i != a && i != b && !(in.points[a] == in.points[b]))
                        ok = distanceToSegment(in.points[i], in.points[a], in.points[b]) > 1e-4;
                if (!ok) continue;
                in.starts.push_back(a);
                in.ends.push_back(b);
                in.values.push_back(k);
            }
            for (bool enclose : {true, false})
                for (bool removeOutside : {false, true}) {
                    S2 s;
                    NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
                    if (!triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1,
                                                removeOutside, enclose, &st)) {
                        EXPECT_EQ(s.vertexCount(), 0);
                        continue;
                    }
                    ASSERT_TRUE(structureIsValid(s, st != NaPlanarGraphStatus::Partial))
                        << kind.name << " seed " << seed << " enclose " << enclose;
                    EXPECT_NE(st, NaPlanarGraphStatus::Partial) << kind.name << " " << seed;
                    if (st == NaPlanarGraphStatus::Clean && !removeOutside) {
                        TriangleSet t(s);
                        const auto values = t.edgeValues();
                        for (size_t k = 0; k < in.starts.size(); ++k) {
                            const int a = findPoint(t.points, in.points[in.starts[k]]);
                            const int b = findPoint(t.points, in.points[in.ends[k]]);
                            if (in.points[in.starts[k]] == in.points[in.ends[k]]) continue;
                            EXPECT_TRUE(values.count({a, b}) || values.count({b, a}))
                                << kind.name << " seed " << seed << " segment " << k;
                        }
                    }
                }
        }
}

TEST(TriangulationPoints, NearlyCollinearPointsGiveProperTriangles) {
    // Points on a slanted line, every third one lifted by 1e-9: closer to collinear than the
    // kernel's quantisation can tell apart, yet a proper triangulation exists and must come
    // back (every triangle of positive area by exact arithmetic, every point kept).
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 0.01);
    std::vector<Na2DPoint> pts;
    for (int i = 0; i < 200; ++i) {
        const double t = 0.05 * ((i * 7) % 200) + u(rng);  // scrambled order, spaced apart
        pts.emplace_back(t, 0.3 * t + (i % 3 == 0 ? 1e-9 : 0));
    }
    S2 s;
    ASSERT_TRUE(triangulatePoints(s, pts));
    EXPECT_TRUE(structureIsValid(s, true));
    EXPECT_EQ(s.vertexCount(), 200);
    // Exactly collinear points alone have no triangulation.
    std::vector<Na2DPoint> line;
    for (int i = 0; i < 50; ++i) line.emplace_back(i * 0.25, i * 0.75);
    S2 none;
    EXPECT_FALSE(triangulatePoints(none, line));
    EXPECT_EQ(none.vertexCount() + none.faceCount(), 0);
}

namespace {

TEST(TriangulationPlanarGraph, EveryFreeEdgeIsExactlyDelaunayAtAHundredThousandPoints) {
    // 10^5 random points and one segment in each of 32 x 32 cells. Decided on the input
    // coordinates by the exact in-circle test, no free edge may have the far corner of its
    // neighbour strictly inside its triangle's circle (the kernel decides on quantised
    // coordinates, which alone left edges that fail).
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, 1);
    Input in;
    const int cells = 32;
    const double size = 1000.0 / cells;
    for (int ci = 0; ci < cells; ++ci)
        for (int cj = 0; cj < cells; ++cj) {
            const double x0 = ci * size, y0 = cj * size;
            const Na2DPoint a(x0 + size * (0.05 + 0.9 * u(rng)), y0 + size * (0.05 + 0.9 * u(rng)));
            const Na2DPoint b(x0 + size * (0.05 + 0.9 * u(rng)), y0 + size * (0.05 + 0.9 * u(rng)));
            in.starts.push_back(static_cast<int>(in.points.size()));
            in.points.push_back(a);
            in.ends.push_back(static_cast<int>(in.points.size()));
            in.points.push_back(b);
            in.values.push_back(static_cast<int>(in.values.size()));
            for (int k = 0; k < 97; ++k) {
                const Na2DPoint p(x0 + size * u(rng), y0 + size * u(rng));
                if (distanceToSegment(p, a, b) >= 1e-3) in.points.push_back(p);
            }
        }
    ASSERT_GT(in.points.size(), 100000u);
    S2 s;
    NaPlanarGraphStatus st = NaPlanarGraphStatus::Partial;
    ASSERT_TRUE(
        triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, false, true, &st));
    EXPECT_EQ(st, NaPlanarGraphStatus::Clean);
    int free = 0, failing = 0;
    for (auto* h = s.firstHalfEdge(); h; h = h->next) {
        if (!h->twin || h > h->twin || S2::value(h) != -1) continue;
        ++free;
        const Na2DPoint& A = S2::pos(h->origin);
        const Na2DPoint& B = S2::pos(h->twin->origin);
        const Na2DPoint& C = S2::pos(h->prevInLoop->origin);
        const Na2DPoint& D = S2::pos(h->twin->prevInLoop->origin);
        if (inCircleSign(A, B, C, D) > 0) ++failing;
    }
    EXPECT_GT(free, 250000);
    EXPECT_EQ(failing, 0);
}

}  // namespace

TEST(TriangulationPoints, TheOutputOrderKeepsItsFingerprint) {
    // Callers see the vertices and triangles in list order, and later steps (segments, flips,
    // the half-edge links) follow it: work on the point insertion must leave not only the same
    // triangles but the same order, down to the corner each triangle starts at. Sizes for the
    // three ways the insertion order is sorted (by insertion, by comparison, by radix passes);
    // the points lie far enough apart that the exact insertion, not the kernel, gives the result.
    struct Case {
        int n;
        uint64_t fingerprint;
    } cases[] = {{40, 6581172899312383829ull},
                 {2000, 3843673449060012043ull},
                 {20000, 11483002423899991773ull}};
    for (const Case& c : cases) {
        std::mt19937 rng(23);
        std::uniform_real_distribution<double> u(0, 100);
        std::vector<Na2DPoint> pts;
        for (int i = 0; i < c.n; ++i) pts.emplace_back(u(rng), u(rng));
        S2 s;
        ASSERT_TRUE(triangulatePoints(s, pts)) << c.n;
        uint64_t h = 14695981039346656037ull;
        auto mix = [&h](int x) {
            h ^= static_cast<uint32_t>(x);
            h *= 1099511628211ull;
        };
        for (auto* v = s.firstVertex(); v; v = v->next) mix(S2::V(v)->number);
        for (auto* f = s.firstFace(); f; f = f->next) {
            auto* e = f->halfEdge;
            do {
                mix(S2::V(e->origin)->number);
                e = e->nextInLoop;
            } while (e != f->halfEdge);
            mix(-1);
        }
        EXPECT_EQ(h, c.fingerprint) << c.n;
    }
}

TEST(TriangulationPoints, PointsInGeneralPositionGiveTheirOneDelaunayTriangulation) {
    // No three points collinear and no four cocircular: the Delaunay triangulation is unique.
    // Every point must be a vertex, the triangles must number 2n - h - 2 (h corners of the
    // hull) and, decided exactly, be counter-clockwise with every inner edge strictly Delaunay.
    // The orders test the insertion: points far out of the hull so far, long thin boxes,
    // coordinates far from the origin.
    struct Case {
        const char* name;
        int n;
        std::function<Na2DPoint(std::mt19937&, int)> point;
    };
    std::uniform_real_distribution<double> u(0, 1);
    const Case cases[] = {
        {"square", 20000, [&](std::mt19937& r, int) { return Na2DPoint(u(r) * 100, u(r) * 100); }},
        {"strip", 5000, [&](std::mt19937& r, int) { return Na2DPoint(u(r) * 1e4, u(r)); }},
        {"outward spiral", 3000,
         [&](std::mt19937& r, int i) {
             const double a = i * 0.7, rad = 1 + i * 0.5 + u(r) * 0.2;
             return Na2DPoint(rad * std::cos(a), rad * std::sin(a));
         }},
        {"far from the origin", 5000,
         [&](std::mt19937& r, int) { return Na2DPoint(1e6 + u(r) * 50, -2e6 + u(r) * 30); }},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(17);
        std::vector<Na2DPoint> pts;
        for (int i = 0; i < c.n; ++i) pts.push_back(c.point(rng, i));
        S2 s;
        ASSERT_TRUE(triangulatePoints(s, pts)) << c.name;
        ASSERT_TRUE(structureIsValid(s, true)) << c.name;
        EXPECT_EQ(s.vertexCount(), c.n) << c.name;
        const int h = static_cast<int>(hullCorners(pts).size());
        EXPECT_EQ(s.faceCount(), 2 * c.n - h - 2) << c.name;
        int inverted = 0, failing = 0;
        for (auto* f = s.firstFace(); f; f = f->next) {
            auto* e = f->halfEdge;
            if (orient2DSign(S2::pos(e->origin), S2::pos(e->nextInLoop->origin),
                             S2::pos(e->prevInLoop->origin)) <= 0)
                ++inverted;
        }
        for (auto* e = s.firstHalfEdge(); e; e = e->next) {
            if (!e->twin || e > e->twin) continue;
            if (inCircleSign(S2::pos(e->origin), S2::pos(e->twin->origin),
                             S2::pos(e->prevInLoop->origin),
                             S2::pos(e->twin->prevInLoop->origin)) >= 0)
                ++failing;
        }
        EXPECT_EQ(inverted, 0) << c.name;
        EXPECT_EQ(failing, 0) << c.name;
    }
}

TEST(TriangulationPoints, LongFlatSkewedProfilesFinishPromptly) {
    // Points along a long, flat, skewed profile, x = u^3 * 1e6 and y = u * 1e-3 (one draw: a
    // convex chain; two draws: a thin scattered band). The quantised kernel cannot tell such
    // points apart across the band, so its triangles come back flat or turned over: point
    // location then met walks circling for ever, each run to its step bound, and the rebuild by
    // exact insertion ear-clipped a polygon of every point whose ears each scanned the corners
    // in their box. Both made the call quadratic (close to a minute for 40,000 points); four
    // times the points must now take about four times the search steps, not sixteen, and still
    // give a proper triangulation of the whole hull.
    struct Case {
        const char* name;
        bool twoDraws;
    } cases[] = {{"one draw", false}, {"two draws", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto searchSteps = [&c](int count) -> unsigned long long {
            SCOPED_TRACE(count);
            std::mt19937 rng(5407);
            std::uniform_real_distribution<double> u(0, 1);
            std::vector<Na2DPoint> pts;
            for (int i = 0; i < count; ++i) {
                const double a = u(rng);
                const double b = c.twoDraws ? u(rng) : a;
                pts.emplace_back(a * a * a * 1e6, b * 1e-3);
            }
            S2 s;
            EXPECT_TRUE(triangulatePoints(s, pts));
            EXPECT_TRUE(structureIsValid(s, true));
            // Each vertex is its input point; each input point has a vertex within NaEpsilon.
            std::vector<Na2DPoint> vertices;
            int moved = 0;
            for (auto* v = s.firstVertex(); v; v = v->next) {
                const int i = S2::V(v)->number;
                if (i < 0 || i >= count || S2::pos(v).x != pts[i].x || S2::pos(v).y != pts[i].y)
                    ++moved;
                vertices.push_back(S2::pos(v));
            }
            EXPECT_EQ(moved, 0);
            std::sort(vertices.begin(), vertices.end(),
                      [](const Na2DPoint& a, const Na2DPoint& b) { return a.x < b.x; });
            int lost = 0;
            for (const Na2DPoint& p : pts) {
                auto it = std::lower_bound(vertices.begin(), vertices.end(), p.x - NaEpsilon,
                                           [](const Na2DPoint& a, double x) { return a.x < x; });
                bool found = false;
                for (; it != vertices.end() && it->x <= p.x + NaEpsilon && !found; ++it)
                    found = std::fabs(it->y - p.y) <= NaEpsilon;
                if (!found) ++lost;
            }
            EXPECT_EQ(lost, 0);
            const double hull = hullArea(pts);
            EXPECT_NEAR(TriangleSet(s).area(), hull, 1e-9 * hull);
            return s.searchSteps();
        };
        const unsigned long long quarter = searchSteps(10000), whole = searchSteps(40000);
        EXPECT_LT(whole, 8 * quarter)
            << quarter << " search steps for 10,000 points, " << whole << " for 40,000";
    }
}
