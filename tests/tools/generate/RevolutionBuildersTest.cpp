// The revolution builders against known answers: the inscribed-polygon volume of a revolved
// rectangle, points turned into circles and helices, cylinders and cones from segments, end faces
// that close a partial revolution, and NURBS surfaces of exact circles with their arc counts and
// knot vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaRevolutionBuilders.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace revolution_builders_test_file {

namespace {

double signedVolume(const NaTPolyMesh& mesh) {
    double v = 0;
    for (int i = 0; i < mesh.getTriangleCount(); ++i) {
        Na3DTriangle t;
        mesh.getTriangle(t, i);
        v += dotProduct(t.getPoint0(), crossProduct(t.getPoint1(), t.getPoint2())) / 6.0;
    }
    return v;
}

NaPolyLine closedRectangle() {
    NaPolyLine p;
    p.setPoints({{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}});
    return p;
}

NaRevolutionParams aboutX(int divisions, double angle = 360) {
    NaRevolutionParams p;
    p.divisions = divisions;
    p.angle = angle;
    p.axisPoint = Na3DPoint(0, 0, 0);
    p.axisDirection = Na3DPoint(1, 0, 0);
    return p;
}

Na3DNurbsCurve straightCubic(const Na3DPoint& a, const Na3DPoint& b) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < 4; ++i) {
        const Na3DPoint p = a + (b - a) * (i / 3.0);
        pts.emplace_back(p.x, p.y, p.z, 1.0);
    }
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, pts, 3, false);
}

// Gauss-Legendre area over every knot span of both directions, each span cut in `pieces`.
double surfaceArea(const Na3DNurbsSurface& s, int pieces = 4) {
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    auto spans = [&](int dir) {
        double a, b;
        s.getParamRange(a, b, dir);
        std::vector<double> cuts{a};
        for (double k : s.getKnots(dir))
            if (k > cuts.back() + 1e-12 && k < b - 1e-12) cuts.push_back(k);
        cuts.push_back(b);
        std::vector<double> fine{a};
        for (size_t i = 1; i < cuts.size(); ++i)
            for (int k = 1; k <= pieces; ++k)
                fine.push_back(cuts[i - 1] + (cuts[i] - cuts[i - 1]) * k / pieces);
        return fine;
    };
    const std::vector<double> us = spans(1), vs = spans(0);
    double area = 0;
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j)
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 5; ++b) {
                    const double hu = (us[i + 1] - us[i]) / 2, hv = (vs[j + 1] - vs[j]) / 2;
                    const double u = us[i] + hu * (x[a] + 1), v = vs[j] + hv * (x[b] + 1);
                    std::vector<std::vector<Na3DPoint>> d;
                    s.getCartesianDerivatives(d, u, v, 1);
                    area += w[a] * w[b] * hu * hv * crossProduct(d[0][1], d[1][0]).length();
                }
    return area;
}

}  // namespace

TEST(RevolutionBuilders, RectangleGivesTheInscribedPolygonVolume) {
    const int n = 64;
    NaTPolyMesh mesh;
    NaRevolutionParams params = aboutX(n);
    params.endFaces = true;  // a full turn makes none even when asked
    revolvePolyLine(mesh, closedRectangle(), params);
    EXPECT_EQ(mesh.getTriangleCount(), 4 * n * 2);
    EXPECT_EQ(mesh.checkConsistency(true), "");
    const double expected = 3 * NaPi * n * std::sin(2 * NaPi / n) / (2 * NaPi);
    EXPECT_NEAR(std::fabs(signedVolume(mesh)), expected, expected * 1e-9);
}

TEST(RevolutionBuilders, FullTurnClosesOnTheProfileAtAnySize) {
    // A circle of 1,000 points revolved in 3 and in 12 steps, at an ordinary size and at sizes
    // where the circle turned a full turn lies farther from itself, by the rounding of the turn,
    // than the mesh's distance for equal points: the last band ends on the circle's own points,
    // so the torus is closed whatever its size, and its volume grows as the cube of the size.
    const int n = 1000;
    for (int divisions : {3, 12}) {
        double unitVolume = 0;
        for (double size : {1.0, 1e9, 1e12}) {
            SCOPED_TRACE(testing::Message() << divisions << " steps, size " << size);
            std::vector<Na3DPoint> circle;
            for (int i = 0; i <= n; ++i) {
                const double a = 2 * NaPi * (i % n) / n;
                circle.emplace_back(size * std::cos(a), size * (3 + std::sin(a)), 0);
            }
            NaPolyLine profile;
            profile.setPoints(circle);
            NaTPolyMesh mesh;
            revolvePolyLine(mesh, profile, aboutX(divisions));
            EXPECT_EQ(mesh.getTriangleCount(), 2 * n * divisions);
            EXPECT_EQ(mesh.checkConsistency(true), "");
            const double v = std::fabs(signedVolume(mesh)) / (size * size * size);
            if (size == 1.0) unitVolume = v;
            EXPECT_NEAR(v, unitVolume, 1e-9 * unitVolume);
        }
    }
}

TEST(RevolutionBuilders, PartialTurnGetsOppositeEndFacesAndCloses) {
    NaTPolyMesh mesh;
    NaRevolutionParams params = aboutX(12, 90);
    params.endFaces = true;
    revolvePolyLine(mesh, closedRectangle(), params);
    EXPECT_EQ(mesh.getTriangleCount(), 4 * 12 * 2 + 2 + 2);
    // Closed and consistently oriented only if the end face turns the other way.
    EXPECT_EQ(mesh.checkConsistency(true), "");
    // A quarter of the full inscribed solid (12 steps of 7.5 degrees each).
    const double quarter = 3 * 0.5 * 48 * std::sin(2 * NaPi / 48) / 4;
    EXPECT_NEAR(std::fabs(signedVolume(mesh)), quarter, 1e-9);

    // A full turn with a twist still comes back onto itself: no faces, open strips stay joined.
    NaTPolyMesh twisted;
    params = aboutX(12, 360);
    params.endFaces = true;
    params.twist = 45;
    revolvePolyLine(twisted, closedRectangle(), params);
    EXPECT_EQ(twisted.getTriangleCount(), 4 * 12 * 2);
}

TEST(RevolutionBuilders, PointsBecomeCirclesAndHelices) {
    NaPolyLine circle;
    revolvePoint(circle, Na3DPoint(3, 2, 0), aboutX(12));
    EXPECT_EQ(circle.getSegmentCount(), 12);
    EXPECT_TRUE(circle.isClosed());
    for (int i = 0; i < circle.getPointCount(); ++i) {
        Na3DPoint p;
        circle.getPoint(p, i);
        EXPECT_NEAR(p.x, 3, 1e-12);
        EXPECT_NEAR(std::hypot(p.y, p.z), 2, 1e-12);
    }

    NaPolyLine helix;
    NaRevolutionParams params = aboutX(12);
    params.axialShift = 5;
    revolvePoint(helix, Na3DPoint(3, 2, 0), params);
    EXPECT_EQ(helix.getSegmentCount(), 12);
    EXPECT_FALSE(helix.isClosed());
    auto [last, value] = helix.getSegment(11);
    (void)value;
    EXPECT_NEAR(last.getPoint1().x, 8, 1e-12);
    EXPECT_NEAR(last.getPoint1().y, 2, 1e-12);
}

TEST(RevolutionBuilders, SegmentsGiveCylindersAndCones) {
    NaTPolyMesh cylinder;
    revolveSegment(cylinder, Na3DSegment(Na3DPoint(0, 1, 0), Na3DPoint(2, 1, 0)), aboutX(16));
    EXPECT_EQ(cylinder.getTriangleCount(), 2 * 16);
    EXPECT_EQ(cylinder.checkConsistency(), "");
    EXPECT_FALSE(cylinder.isClosed());

    // The corner on the axis makes every second triangle degenerate; the solid leaves them out.
    NaTPolyMesh cone;
    revolveSegment(cone, Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(2, 1, 0)), aboutX(16));
    EXPECT_EQ(cone.getTriangleCount(), 16);
    EXPECT_EQ(cone.checkConsistency(), "");
}

TEST(RevolutionBuilders, ArcCounts) {
    struct Case {
        double angle;
        int divisions, arcs;
    } cases[] = {{360, 2, 4}, {360, 12, 12}, {100, 1, 2}, {90, 1, 1}, {-270, 1, 3}, {30, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(revolutionArcCount(c.angle, c.divisions), c.arcs)
            << c.angle << " " << c.divisions;
}

TEST(RevolutionBuilders, NurbsProfileSweepsAnExactCylinder) {
    NaRevolutionParams params;
    params.divisions = 2;
    params.axisDirection = Na3DPoint(0, 0, 1);
    Na3DNurbsSurface s;
    ASSERT_TRUE(makeRevolvedNurbsSurface(s, straightCubic({1, 0, 0}, {1, 0, 1}), params));
    EXPECT_TRUE(s.isClosed(0));
    EXPECT_EQ(s.getControlPointCount(0), 12);
    EXPECT_EQ(s.getKnotCount(0), 19);
    EXPECT_EQ(s.getDegree(0), 3);
    EXPECT_EQ(s.getDegree(1), 3);
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 0);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 40; ++j) {
            Na3DPoint p;
            s.getPoint(p, u0 + (u1 - u0) * i / 10, v0 + (v1 - v0) * j / 40);
            ASSERT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << i << " " << j;
            ASSERT_NEAR(p.z, i / 10.0, 1e-12);
        }
    EXPECT_NEAR(surfaceArea(s), 2 * NaPi, 1e-6);

    params.divisions = 12;
    ASSERT_TRUE(makeRevolvedNurbsSurface(s, straightCubic({1, 0, 0}, {1, 0, 1}), params));
    EXPECT_EQ(s.getControlPointCount(0), 36);
    EXPECT_NEAR(surfaceArea(s), 2 * NaPi, 1e-6);
}

TEST(RevolutionBuilders, OpenNurbsRevolutions) {
    // 100 degrees in two arcs of 50: open, 7 columns, clamped knots with a triple knot between.
    NaRevolutionParams params;
    params.divisions = 1;
    params.angle = 100;
    params.axisDirection = Na3DPoint(0, 0, 1);
    Na3DNurbsSurface s;
    ASSERT_TRUE(makeRevolvedNurbsSurface(s, straightCubic({2, 0, 0}, {2, 0, 1}), params));
    EXPECT_FALSE(s.isClosed(0));
    EXPECT_EQ(s.getControlPointCount(0), 7);
    ASSERT_EQ(s.getKnotCount(0), 11);
    const std::vector<double>& k = s.getKnots(0);
    EXPECT_EQ(k[3], k[0]);
    EXPECT_EQ(k[4], k[6]);
    EXPECT_NEAR((k[4] - k[0]) / (k[10] - k[0]), 0.5, 1e-12);
    Na3DPoint end;
    s.getControlPoint(end, 0, 6);
    EXPECT_NEAR(std::atan2(end.y, end.x), 100 * 0.0174532925199433, 1e-12);
    EXPECT_NEAR(surfaceArea(s), 2 * (100 * 0.0174532925199433) * 1, 1e-6);

    // A full turn that grows is open: the last column, scaled about its own centre, lies away
    // from the first.
    params.angle = 360;
    params.scale = 2;
    ASSERT_TRUE(makeRevolvedNurbsSurface(s, straightCubic({2, 0, 0}, {2, 0, 1}), params));
    EXPECT_FALSE(s.isClosed(0));
    EXPECT_EQ(s.getControlPointCount(0), 13);
    Na3DPoint first, last;
    s.getControlPoint(first, 0, 0);
    s.getControlPoint(last, 0, 12);
    EXPECT_GT((last - first).length(), 0.4);
}

TEST(RevolutionBuilders, ArcSourceMatchesItsCubicForm) {
    // An arc raised to a cubic revolves like any cubic profile: a quarter circle in the XZ plane
    // about Z sweeps part of the unit sphere.
    Na3DNurbsCurve arc;
    ASSERT_TRUE(NaCurveSurfaceOps::makeArcCurve(arc, Na3DPoint(0, 0, 0), Na3DPoint(0, -1, 0),
                                                Na3DPoint(1, 0, 0), NaPi / 2));
    ASSERT_TRUE(NaCurveSurfaceOps::elevateCurveDegree(arc, 1));
    NaRevolutionParams params;
    params.divisions = 4;
    params.axisDirection = Na3DPoint(0, 0, 1);
    Na3DNurbsSurface s;
    ASSERT_TRUE(makeRevolvedNurbsSurface(s, arc, params));
    EXPECT_EQ(s.getDegree(1), 3);
    for (double u : {0.1, 0.4, 0.77})
        for (double v : {0.05, 0.3, 0.9}) {
            double u0, u1, v0, v1;
            s.getParamRange(u0, u1, 1);
            s.getParamRange(v0, v1, 0);
            Na3DPoint p;
            s.getPoint(p, u0 + (u1 - u0) * u, v0 + (v1 - v0) * v);
            EXPECT_NEAR(p.length(), 1.0, 1e-12);
        }
    // The hemisphere's area.
    EXPECT_NEAR(surfaceArea(s), 2 * NaPi, 1e-6);
}

}  // namespace revolution_builders_test_file
