// The sweep builders against known answers: mitre slides with growing scale and twist, chains
// stored backwards, closed paths that bring the section home (no caps) or not (caps that close
// the solid), the surfaces and curves of curve and point sections with their v knots, and a
// defined frame where the section's own normal is zero.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaSweepBuilders.h"

namespace {

std::vector<Na3DSegment> chainOf(const std::vector<Na3DPoint>& p) {
    std::vector<Na3DSegment> s;
    for (size_t i = 0; i + 1 < p.size(); ++i) s.emplace_back(p[i], p[i + 1]);
    return s;
}

std::vector<Na3DSegment> square(double size, double z = 0) {
    return chainOf({{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}, {0, 0, z}});
}

void expectNear(const Na3DPoint& a, const Na3DPoint& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

std::shared_ptr<Na3DNurbsCurve> circle(const Na3DPoint& centre, const Na3DPoint& axis,
                                       const Na3DPoint& start) {
    auto c = std::make_shared<Na3DNurbsCurve>();
    EXPECT_TRUE(NaCurveSurfaceOps::makeArcCurve(*c, centre, axis, start, 2 * NaPi));
    return c;
}

}  // namespace

TEST(SweepBuilders, ScaleAndTwistGrowWithTheLengthTravelled) {
    // Segments of lengths 1 and 3; the middle vertex is a quarter of the way.
    NaSweepSettings settings;
    settings.scale = 2;
    settings.rotation = NaPi / 2;
    const double c = std::cos(NaPi / 8), s = std::sin(NaPi / 8), r = std::sqrt(0.5);
    const Na3DPoint middle =
        Na3DPoint(1, 0, 0) + (Na3DPoint(0, 0, 1) * c + Na3DPoint(r, -r, 0) * s) * 1.25;
    struct Case {
        const char* what;
        std::vector<Na3DSegment> path;
    } cases[] = {
        {"in travel order", chainOf({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}})},
        // The same chain stored from its far end: travelled backwards, same result.
        {"stored backwards",
         {Na3DSegment({1, 0, 0}, {1, 3, 0}), Na3DSegment({0, 0, 0}, {1, 0, 0})}},
    };
    for (const Case& k : cases) {
        std::vector<Na3DPoint> out;
        naSweepPointsAlongPolyline(out, {{0, 0, 1}, {0.5, 0, 1}}, k.path, false, false, settings);
        ASSERT_EQ(out.size(), 6u) << k.what;
        expectNear(out[0], {0, 0, 1}, k.what);
        expectNear(out[1], middle, k.what);
        expectNear(out[2], {3, 3, 0}, k.what);
        // A point off the start plane first slides along the first side onto it.
        expectNear(out[3], {0, 0, 1}, k.what);
        expectNear(out[4], middle, k.what);
    }
}

TEST(SweepBuilders, ClosedPathsMakeCapsOnlyWhenTheRingDoesNotComeHome) {
    const std::vector<Na3DSegment> section =
        chainOf({{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}});
    NaSweepSettings settings;
    settings.endFaces = true;
    std::vector<Na3DTriangle> home;
    naSweepSegmentsAlongPolyline(home, section, square(10), true, settings);
    EXPECT_EQ(home.size(), 4u * 4 * 2) << "no caps on a ring that comes back";

    settings.scale = 2;
    std::vector<Na3DTriangle> grown;
    naSweepSegmentsAlongPolyline(grown, section, square(10), true, settings);
    ASSERT_EQ(grown.size(), 4u * 4 * 2 + 2 + 2);
    NaTPolyMesh mesh;
    for (const Na3DTriangle& t : grown) mesh.addTriangle(t, 0);
    mesh.lock();
    // The start cap reversed and the end cap as it is close the tube.
    EXPECT_EQ(mesh.checkConsistency(true), "");

    // A single path segment always tries its caps: a closed box.
    settings.scale = 1;
    std::vector<Na3DTriangle> box;
    naSweepSegmentsAlongSegment(box, section, Na3DSegment({-1, 0, 0}, {1, 0, 0}), settings);
    NaTPolyMesh solid;
    for (const Na3DTriangle& t : box) solid.addTriangle(t, 0);
    solid.lock();
    EXPECT_EQ(solid.getTriangleCount(), 12);
    EXPECT_EQ(solid.checkConsistency(true), "");
}

TEST(SweepBuilders, CircleAlongAClosedSquare) {
    NaSweepSection section;
    section.kind = NaSweepSection::Curve;
    section.curve = circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    NaSweepSettings settings;
    struct Case {
        double scale;
        bool closed;
        int rows;
        std::vector<double> knots;
    } cases[] = {
        {1, true, 12, {0,    0, 0, 0.25, 0.25, 0.25, 0.5,  0.5, 0.5, 0.75, 0.75,
                       0.75, 1, 1, 1,    1.25, 1.25, 1.25, 1.5, 1.5, 1.5,  1.75}},
        {2, false, 13, {0, 0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        settings.scale = c.scale;
        auto made = naSweepAlongStraightPath(square(10), false, section, settings);
        ASSERT_EQ(made.size(), 1u);
        ASSERT_TRUE(made[0].surface);
        const Na3DNurbsSurface& s = *made[0].surface;
        EXPECT_FALSE(s.isEmpty());
        EXPECT_EQ(s.isClosed(0), c.closed) << c.scale;
        EXPECT_EQ(s.getControlPointCount(0), c.rows) << c.scale;
        EXPECT_EQ(s.getKnots(0), c.knots) << c.scale;
        EXPECT_TRUE(s.isClosed(1)) << "the circle stays closed in u";
    }
}

TEST(SweepBuilders, PointSectionsBecomeLines) {
    NaSweepSection point;
    point.point = Na3DPoint(0, 0, 0);
    auto made = naSweepAlongStraightPath(chainOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}),
                                         false, point, {});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0].polyline);
    EXPECT_EQ(made[0].polyline->getSegmentCount(), 3);

    // Along an arc the point traces a curve of the arc's degree and weights.
    Na3DNurbsCurve arc;
    ASSERT_TRUE(NaCurveSurfaceOps::makeArcCurve(arc, {0, 0, 0}, {0, 0, 1}, {5, 0, 0}, NaPi / 2));
    point.point = Na3DPoint(5, 0, 0);
    made = naSweepAlongCurvedPath(arc, point, {});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0].curve);
    const Na3DNurbsCurve& c = *made[0].curve;
    EXPECT_EQ(c.getDegree(), arc.getDegree());
    ASSERT_EQ(c.getControlPointCount(), arc.getControlPointCount());
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        double w0 = 0, w1 = 0;
        c.getWeight(w0, i);
        arc.getWeight(w1, i);
        EXPECT_NEAR(w0, w1, 1e-12);
    }
    Na3DPoint mid;
    c.getPoint(mid, (c.getKnots().front() + c.getKnots().back()) / 2);
    EXPECT_NEAR(mid.length(), 5, 1e-9);
}

TEST(SweepBuilders, SegmentAlongAClosedCurve) {
    // A closed curve path with a segment section: the net closes and keeps the curve's knots;
    // with a twist it stays open with clamped uniform knots.
    Na3DNurbsCurve loop;
    ASSERT_TRUE(NaCurveSurfaceOps::makeArcCurve(loop, {0, 0, 0}, {0, 0, 1}, {5, 0, 0}, 2 * NaPi));
    ASSERT_TRUE(loop.isClosed());
    NaSweepSection seg;
    seg.kind = NaSweepSection::Segments;
    seg.chains = {{Na3DSegment({5, 0, -1}, {5, 0, 1})}};
    auto made = naSweepAlongCurvedPath(loop, seg, {});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0].surface);
    EXPECT_TRUE(made[0].surface->isClosed(0));
    EXPECT_EQ(made[0].surface->getControlPointCount(0), loop.getControlPointCount());
    EXPECT_EQ(made[0].surface->getControlPointCount(1), 4);

    NaSweepSettings twist;
    twist.rotation = 30 * 0.0174532925199433;
    made = naSweepAlongCurvedPath(loop, seg, twist);
    ASSERT_TRUE(made[0].surface);
    EXPECT_FALSE(made[0].surface->isClosed(0));
    EXPECT_FALSE(made[0].surface->isEmpty());
    EXPECT_EQ(made[0].surface->getControlPointCount(0), loop.getControlPointCount() + 1);
}

TEST(SweepBuilders, AlignedSectionWithoutANormalGetsADefinedFrame) {
    // One straight segment has no normal of its own: it still lands centred on the path start.
    NaSweepSettings settings;
    settings.alignCentre = true;
    std::vector<Na3DTriangle> out;
    naSweepSegmentsAlongPolyline(out, {Na3DSegment({5, 5, 5}, {7, 5, 5})},
                                 chainOf({{0, 0, 0}, {0, 0, 4}}), false, settings);
    ASSERT_EQ(out.size(), 2u);
    for (const Na3DTriangle& t : out)
        for (const Na3DPoint* p : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()}) {
            EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z));
            EXPECT_NEAR(std::hypot(p->x, p->y), 1.0, 1e-12);
        }
}
