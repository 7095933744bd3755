#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "common/NaFillCheck.h"
#include "common/NaTestOutlines.h"
#include "foundation/Na3DTMatrix.h"
#include "mesh/NaPlanarLoopFill.h"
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

TEST(LoopTriangulation, TrianglesAreDelaunayInTheLoopsOwnPlane) {
    // A kite in a plane tilted by 44 degrees: in the plane its diagonal across (B D) is the
    // shorter, while seen along Z, which shortens the other one by the tilt, it is the longer.
    const double tilt = 44 * na_outline::kPi / 180;
    const Na3DPoint u(1, 0, 0), w(0, std::cos(tilt), std::sin(tilt));
    const Na3DPoint a = w * 0.0, b = u * -1.9 + w * 2.0, c = w * 4.0, d = u * 1.9 + w * 2.0;
    Loops l;
    addLoop(l, {a, d, c, b});
    Tri t;
    ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
    ASSERT_EQ(t.a.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const std::set<int> corners = {t.a[k], t.b[k], t.c[k]};
        EXPECT_TRUE(corners.count(1) && corners.count(3)) << k;  // d and b
    }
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

// ---- outlines of many points ------------------------------------------------------------------

// The loops' area about the unit normal n (positive where they run anticlockwise about it).
double areaAbout(const std::vector<std::vector<Na3DPoint>>& loops, const Na3DPoint& n) {
    double area = 0;
    for (const auto& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            area += dotProduct(crossProduct(loop[i], loop[(i + 1) % loop.size()]), n) / 2;
    return area;
}

// Checks that t fills the loops of l exactly once, through their own points: every triangle
// turns like the loops about n, the triangles' area is the loops', each loop segment is the
// side of one triangle in its own direction and every other side is shared by two triangles
// in opposite directions. Returns the number of triangles.
size_t expectExactFill(Loops& l, const Tri& t, const Na3DPoint& n, double area) {
    const int points = l.getPointCount();
    std::unordered_map<const Loops::PointTag*, int> number;
    for (int i = 0; i < points; ++i) number[l.pointList()[static_cast<size_t>(i)]] = i;
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    std::unordered_map<uint64_t, int> sides;  // directed side -> triangles that have it
    double sum = 0;
    size_t turned = 0, outside = 0;
    for (size_t k = 0; k < t.a.size(); ++k) {
        const int c[3] = {t.a[k], t.b[k], t.c[k]};
        if (std::min({c[0], c[1], c[2]}) < 0 || std::max({c[0], c[1], c[2]}) >= points) {
            ++outside;
            continue;
        }
        Na3DPoint p, q, r;
        l.getPoint(p, c[0]);
        l.getPoint(q, c[1]);
        l.getPoint(r, c[2]);
        const double a = dotProduct(crossProduct(q - p, r - p), n) / 2;
        if (!(a > 0)) ++turned;
        sum += a;
        for (int j = 0; j < 3; ++j) ++sides[key(c[j], c[(j + 1) % 3])];
    }
    EXPECT_EQ(outside, 0u) << "corners that are no points of the loops";
    EXPECT_EQ(turned, 0u) << "triangles turned against the loops or flat";
    EXPECT_NEAR(sum, area, 1e-9 * std::fabs(area));
    size_t badBorder = 0, badInner = 0;
    std::unordered_map<uint64_t, bool> border;
    for (const Loops::SegmentTag* s : l.segmentList()) {
        const int a = number[s->start], b = number[s->end];
        border[key(a, b)] = true;
        if (sides[key(a, b)] != 1 || sides.count(key(b, a)) != 0) ++badBorder;
    }
    for (const auto& [side, uses] : sides) {
        if (border.count(side)) continue;
        const uint64_t back = side << 32 | side >> 32;
        const auto it = sides.find(back);
        if (uses != 1 || it == sides.end() || it->second != 1) ++badInner;
    }
    EXPECT_EQ(badBorder, 0u) << "loop segments not a side of exactly one triangle";
    EXPECT_EQ(badInner, 0u) << "inner sides not shared by two triangles";
    EXPECT_EQ(l.checkConsistency(), "");
    return t.a.size();
}

TEST(LoopTriangulation, OutlinesOfManyPointsGetAllTheirTriangles) {
    // Simple polygons of n points: n - 2 triangles, whatever their size and units and however
    // finely they are divided; at 10^5 points they once got "too fine" or lost triangles.
    namespace o = na_outline;
    struct Case {
        const char* name;
        std::vector<Na3DPoint> points;
    };
    const Case cases[] = {
        {"comb", o::comb(100002)},
        {"wavy circle", o::wavyCircle(100000)},
        {"crescent", o::crescent(100000)},
        {"rounded zigzag", o::roundedCorners(o::zigzag(33334))},
        {"circle of 10^5 points, 4 units across", o::circle(100000, 2)},
        {"circle of 10^5 points, 10^6 units across", o::circle(100000, 5e5)},
        {"rectangle of straight runs", o::rectangleOfRuns(100000)},
        {"L of straight runs", o::ellOfRuns(100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loops l;
        addLoop(l, c.points);
        ASSERT_EQ(l.getPointCount(), static_cast<int>(c.points.size()));
        Tri t;
        ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
        EXPECT_EQ(expectExactFill(l, t, Na3DPoint(0, 0, 1), areaAbout({c.points}, {0, 0, 1})),
                  c.points.size() - 2);
    }
}

TEST(LoopTriangulation, FineLoopsWithHolesInAnyPlane) {
    // A wavy disc with two round holes, turned in space and drawn clockwise about its normal:
    // every point is used and the triangles turn the way the loops run.
    namespace o = na_outline;
    std::vector<Na3DPoint> outer = o::wavyCircle(20000, 1);
    std::vector<Na3DPoint> left = o::circle(10000, 0.3), right = o::circle(5000, 0.3);
    for (Na3DPoint& p : left) p += Na3DPoint(-0.45, 0, 0);
    for (Na3DPoint& p : right) p += Na3DPoint(0.45, 0, 0);
    std::reverse(outer.begin(), outer.end());
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0.3, -0.7, 1.1);
    Na3DPoint n(0, 0, -1);  // the loops now run anticlockwise about -Z (a pure turn moves n)
    n.transform(m);
    std::vector<std::vector<Na3DPoint>> loops = {outer, left, right};
    for (auto& loop : loops)
        for (Na3DPoint& p : loop) p.transform(m);
    Loops l;
    for (const auto& loop : loops) addLoop(l, loop);
    Tri t;
    ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
    EXPECT_EQ(expectExactFill(l, t, n, areaAbout(loops, n)), 35000u + 2 * 2 - 2);
}

}  // namespace

namespace {

// The loops as points and segments by index, each loop closed.
struct Indexed {
    std::vector<Na3DPoint> points;
    std::vector<int> starts, ends;
};
Indexed indexed(const na_outline::Loops& loops, double scale = 1) {
    Indexed in;
    for (const auto& loop : loops) {
        const int first = static_cast<int>(in.points.size()), count = static_cast<int>(loop.size());
        for (int i = 0; i < count; ++i) {
            in.points.push_back(loop[static_cast<size_t>(i)] * scale);
            in.starts.push_back(first + i);
            in.ends.push_back(first + (i + 1) % count);
        }
    }
    return in;
}

// The exact check of a fill of loops in the XY plane (see NaFillCheck.h): the triangles, of the
// points of in, fill the region that the loops of region bound (those of in when not given),
// turning anticlockwise.
std::string checkFillXY(const Indexed& in, const Tri& t, const Indexed* region = nullptr) {
    auto at = [](const Indexed& of, int i) {
        const Na3DPoint& p = of.points[static_cast<size_t>(i)];
        return Na2DPoint(p.x, p.y);
    };
    auto flat = [&in, &at](int i) { return at(in, i); };
    const Indexed& outline = region ? *region : in;
    std::vector<na_fill_check::Segment> loops;
    for (size_t k = 0; k < outline.starts.size(); ++k)
        loops.push_back({at(outline, outline.starts[k]), at(outline, outline.ends[k])});
    std::vector<na_fill_check::Triangle> triangles;
    for (size_t k = 0; k < t.a.size(); ++k)
        triangles.push_back({flat(t.a[k]), flat(t.b[k]), flat(t.c[k])});
    return na_fill_check::checkFill(loops, triangles);
}

}  // namespace

TEST(LoopTriangulation, OutlinesTouchingThemselvesAndEachOtherAreFilledWholeInAnyUnits) {
    // As drawn: a corner shared, segments run back along each other, a corner on a segment, a
    // loop through one point twice; the holes drawn either way round. Each is filled exactly,
    // and alike in any units; they once lost triangles, overlapped, made a flat triangle, or
    // took quadratic time and gave up.
    namespace o = na_outline;
    // The loops with every hole (each loop after the first) turned to run the other way.
    auto holesTurned = [](o::Loops loops) {
        for (size_t k = 1; k < loops.size(); ++k) std::reverse(loops[k].begin(), loops[k].end());
        return loops;
    };
    struct Case {
        const char* name;
        o::Loops loops;
        o::Loops region;  // the region's outline, anticlockwise about it, where not the loops
    };
    const Case cases[] = {
        {"a hole touching the outer loop at a corner", o::holeTouchingAtACorner(30000), {}},
        {"a hole sharing an edge with the outer loop", o::holeSharingAnEdge(30000), {}},
        {"a hole touching the middle of an outer side", o::holeTouchingASide(20000), {}},
        {"a figure of eight touching itself", o::figureEight(20000), {}},
        {"a hole touching at a corner, running like the outer loop",
         holesTurned(o::holeTouchingAtACorner(30000)), o::holeTouchingAtACorner(30000)},
        {"a hole sharing an edge, running like the outer loop",
         holesTurned(o::holeSharingAnEdge(30000)), o::holeSharingAnEdge(30000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Indexed region = indexed(c.region.empty() ? c.loops : c.region);
        Tri asDrawn;
        {
            // Through the loop set, as the commands fill it.
            Loops l;
            for (const auto& loop : c.loops) addLoop(l, loop);
            const Indexed in = indexed(c.loops);
            ASSERT_EQ(l.getPointCount(), static_cast<int>(in.points.size()));
            ASSERT_TRUE(l.Triangulation(asDrawn.a, asDrawn.b, asDrawn.c));
            // The set numbers its points in the order they were added, as indexed does.
            EXPECT_EQ(checkFillXY(in, asDrawn, &region), "");
        }
        // Drawn 10^-9 or 10^9 times as large: exact. At a power of two, which rounds nothing,
        // the very same triangles (ties on one circle are decided on the rounded places).
        const struct {
            double scale;
            bool same;
        } units[] = {{1e-9, false}, {1e9, false}, {0x1p-30, true}, {0x1p30, true}};
        for (const auto& [scale, same] : units) {
            SCOPED_TRACE(scale);
            const Indexed in = indexed(c.loops, scale);
            const Indexed outline = indexed(c.region.empty() ? c.loops : c.region, scale);
            Tri t;
            ASSERT_TRUE(fillLoopsInTheirPlane(in.points, in.starts, in.ends, t.a, t.b, t.c));
            EXPECT_EQ(checkFillXY(in, t, &outline), "");
            if (same) {
                EXPECT_TRUE(t.a == asDrawn.a && t.b == asDrawn.b && t.c == asDrawn.c)
                    << "other triangles than in the units drawn";
            }
        }
    }
}

TEST(LoopTriangulation, LoopsInsideLoopsAreHolesAndIslandsWhicheverWayTheyRun) {
    // Fine circles in a turned plane: a loop inside another is a hole, one inside that an
    // island, loops apart are each filled, whichever way each runs; the fill faces the way the
    // loops run as a whole. (Nested loops running the same way were once filled twice over.)
    namespace o = na_outline;
    auto turned = [](std::vector<Na3DPoint> loop) {
        std::reverse(loop.begin(), loop.end());
        return loop;
    };
    auto moved = [](std::vector<Na3DPoint> loop, double dx) {
        for (Na3DPoint& p : loop) p += Na3DPoint(dx, 0, 0);
        return loop;
    };
    const std::vector<Na3DPoint> outer = o::circle(10000, 100), hole = o::circle(5000, 60),
                                 island = o::circle(3000, 30);
    struct Case {
        const char* name;
        o::Loops loops, region;  // region: its outline, anticlockwise about it
        size_t triangles;
    };
    const Case cases[] = {
        {"a loop inside another running the same way", {outer, hole}, {outer, turned(hole)}, 15000},
        {"an island in a hole, all running the same way",
         {outer, hole, island},
         {outer, turned(hole), island},
         15000 + 2998},
        {"an island in a hole, each running against the one around it",
         {outer, turned(hole), island},
         {outer, turned(hole), island},
         15000 + 2998},
        {"loops apart running opposite ways",
         {outer, moved(turned(island), 300)},
         {outer, moved(island, 300)},
         9998 + 2998},
    };
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0.3, -0.7, 1.1);
    Na3DPoint n(0, 0, 1);
    n.transform(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loops l;
        for (const auto& loop : c.loops) {
            std::vector<Na3DPoint> inSpace = loop;
            for (Na3DPoint& p : inSpace) p.transform(m);
            addLoop(l, inSpace);
        }
        Tri t;
        ASSERT_TRUE(l.Triangulation(t.a, t.b, t.c));
        EXPECT_EQ(t.a.size(), c.triangles);
        // Exactly the region in the XY plane, where the loops were drawn: the turn keeps the
        // indices.
        const Indexed in = indexed(c.loops), region = indexed(c.region);
        EXPECT_EQ(checkFillXY(in, t, &region), "");
        EXPECT_EQ(l.checkConsistency(), "");
    }
}

TEST(LoopTriangulation, LoopsThatCrossAreRefusedWithNothingAppended) {
    namespace o = na_outline;
    // One loop round two circles, crossing itself between two of its points (a loop passing
    // through one of its points again bounds the same region as two loops touching there).
    std::vector<Na3DPoint> crossingEight;
    for (int i = 0; i < 20000; ++i) {
        const double a = 2 * o::kPi * (i + 0.5) / 20000;
        crossingEight.emplace_back(std::sin(a), std::sin(2 * a) / 2, 0);
    }
    std::vector<Na3DPoint> right = o::circle(10000, 1);
    for (Na3DPoint& p : right) p += Na3DPoint(1, 0, 0);
    std::vector<Na3DPoint> bulge = o::circle(10000, 30);  // a hole poking out of the outer loop
    std::reverse(bulge.begin(), bulge.end());
    for (Na3DPoint& p : bulge) p += Na3DPoint(80, 0, 0);
    const struct {
        const char* name;
        o::Loops loops;
    } cases[] = {
        {"a figure of eight crossing itself", {crossingEight}},
        {"two circles overlapping", {o::circle(10000, 1), right}},
        {"a hole crossing the outer loop", {o::circle(20000, 100), bulge}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loops l;
        for (const auto& loop : c.loops) addLoop(l, loop);
        Tri t;
        t.a = {7};
        EXPECT_FALSE(l.Triangulation(t.a, t.b, t.c));
        EXPECT_EQ(t.a, std::vector<int>{7});
        EXPECT_TRUE(t.b.empty());
        EXPECT_EQ(l.checkConsistency(), "");
    }
}
