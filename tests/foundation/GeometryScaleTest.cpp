// The line, plane, segment and triangle tests on the triangles of a small part drawn in metres
// and of a large site drawn in millimetres, each tried from a thousandth of its size to a million
// times it: every answer is the one the same model gives at its own size, and every point found
// is that point scaled.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaPrincipalAxes.h"
#include "foundation/NaRayIntersect.h"

namespace geometry_scale_test_file {

namespace {

// What the tests answer for one triangle: the flags, and the points found (scaled back).
struct Answers {
    std::vector<int> flags;
    std::vector<Na3DPoint> points;
};

void flag(Answers& a, bool b) {
    a.flags.push_back(b ? 1 : 0);
}

Answers ask(const Na3DTriangle& tri, double s) {
    Answers a;
    const Na3DPoint &p0 = tri.getPoint0(), &p1 = tri.getPoint1(), &p2 = tri.getPoint2();
    const Na3DPoint c = (p0 + p1 + p2) * (1.0 / 3);
    const double L = std::max({(p1 - p0).length(), (p2 - p1).length(), (p0 - p2).length()});
    const Na3DPoint n = naTriangleUnitNormal(p0, p1, p2);
    const Na3DPoint up = n * L;
    auto point = [&](const Na3DPoint& p) { a.points.push_back(p * (1 / s)); };

    // Points in and about the triangle.
    const Na3DPoint m01 = (p0 + p1) * 0.5;
    const Na3DPoint beyond = m01 + (m01 - p2) * 0.1;  // in the plane, outside across edge 01
    for (const Na3DPoint& q : {c, p1, m01, beyond, c + up * 0.1}) {
        flag(a, isPointInTriangle(q, tri));
        flag(a, isPointInsideTriangle(q, tri));
        int where = -1;
        flag(a, classifyPointInTriangle(where, q, tri));
        a.flags.push_back(where);
    }

    // A segment through the centroid along the normal, one parallel to the plane above it.
    const Na3DSegment through(c + up, c - up);
    Na3DPoint hit;
    flag(a, intersectSegmentTriangle(hit, through, tri));
    point(hit);
    int where = -1;
    flag(a, intersectLineTriangle(hit, where, through, tri));
    a.flags.push_back(where);
    double t = -1;
    flag(a, segmentTrianglePlaneParam(tri, through, t));
    flag(a, std::fabs(t - 0.5) < 1e-9);
    const Na3DSegment along(c + up, c + up + (p1 - p0));
    flag(a, segmentTrianglePlaneParam(tri, along, t));
    flag(a, intersectLinePlane(hit, through, n * 1e-3, p0));
    point(hit);
    flag(a, intersectLinePlane(hit, along, n * 1e-3, p0));
    flag(a, std::fabs(getSignedDistanceToPlane(c + up * 0.5, tri) - 0.5 * L) < 1e-9 * L);

    // The medians cross at the centroid, two thirds along each.
    const Na3DSegment m0(p0, (p1 + p2) * 0.5), m1(p1, (p2 + p0) * 0.5);
    flag(a, intersectSegmentInteriors(hit, m0, m1));
    point(hit);
    flag(a, intersectSegments(hit, m0, m1));
    point(hit);
    flag(a, intersectLines(hit, m0, m1));
    point(hit);
    double u = -1, v = -1;
    flag(a, getLineIntersectionParams(u, v, m0, m1));
    flag(a, std::fabs(u - 2.0 / 3) < 1e-9 && std::fabs(v - 2.0 / 3) < 1e-9);
    flag(a, getClosestPointsOfLines(u, v, hit, m0,
                                    Na3DSegment(m1.getPoint0() + up, m1.getPoint1() + up)) > 0);
    flag(a, areSegmentsParallel(m0, m1));
    flag(a, areSegmentsParallel(m0, Na3DSegment(p2, p2 + (m0.getPoint1() - p0) * 0.3)));

    // A side and points by it.
    const Na3DSegment side(p0, p1);
    flag(a, isPointOnSegment(m01, side));
    flag(a, isPointOnSegment(m01 + up * 0.01, side));
    flag(a, isPointOnClosedSegment(p1, side));
    double d = -1;
    flag(a, getDistanceToLine(d, c, side));
    Na3DPoint foot;
    flag(a, getFootOnLine(foot, c, side));
    point(foot);

    // The plane through the centroid across side 01 cuts the triangle from that side to p2.
    const Na3DPoint across = crossProduct(n, p1 - p0);
    const Na3DTriangle wall(c, c + n * L, c + across);
    Na3DSegment cut;
    flag(a, cutTriangleByPlane(cut, tri, wall));
    point(cut.getPoint0());
    point(cut.getPoint1());
    flag(a, intersectTriangles(cut, tri, Na3DTriangle(c - up, c + up + across, c + up - across)));

    // A ray down the normal onto the triangle, and onto its plane given by the triangle's own
    // (unnormalised) normal.
    double tr = -1, bu = -1, bv = -1;
    flag(a, intersectRayTriangle(tr, bu, bv, c + up, -up, p0, p1, p2));
    const Na3DPoint w = tri.getNormal();
    flag(a, intersectRayPlane(tr, c + up, -up, w.x, w.y, w.z, -dotProduct(w, p0)));
    flag(a, std::fabs(tr - 1) < 1e-9);
    return a;
}

void expectSame(const Answers& got, const Answers& unit, double size) {
    ASSERT_EQ(got.flags.size(), unit.flags.size());
    for (size_t k = 0; k < got.flags.size(); ++k) EXPECT_EQ(got.flags[k], unit.flags[k]) << k;
    ASSERT_EQ(got.points.size(), unit.points.size());
    for (size_t k = 0; k < got.points.size(); ++k)
        EXPECT_LE((got.points[k] - unit.points[k]).length(), 1e-8 * size) << k;
}

}  // namespace

TEST(GeometryScale, TrianglesAndSegmentsOfAPartAndASiteAreJudgedAsAtTheirOwnSize) {
    struct Model {
        const char* name;
        std::vector<Na3DTriangle> triangles;
    };
    const Model models[] = {{"small part", na_scale::smallPart()},
                            {"large site", na_scale::largeSite()}};
    for (const Model& m : models) {
        const double size = na_scale::boundsOf(m.triangles).diagonal();
        // Every 37th triangle: rims, walls, the boss, the site's slopes and its base fan.
        std::vector<Answers> unit;
        for (size_t i = 0; i < m.triangles.size(); i += 37) unit.push_back(ask(m.triangles[i], 1));
        // At its own size, the tests find what the triangles are.
        const std::vector<int> expected = {1, 1, 1, 0, 1, 0,  1, 2, 1, 0,
                                           1, 1, 0, 0, 0, -1, 0, 0, 0, -1,  // points in and about
                                           1, 1, 0, 1, 1, 0,  1, 0, 1,      // segments and planes
                                           1, 1, 1, 1, 1, 1,  0, 1,         // the medians
                                           1, 0, 1, 1, 1,                   // a side
                                           1, 1,                            // cuts
                                           1, 1, 1};                        // rays
        for (const Answers& a : unit) ASSERT_EQ(a.flags, expected);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(::testing::Message() << m.name << " at " << s);
            const std::vector<Na3DTriangle> scaled = na_scale::scaled(m.triangles, s);
            size_t k = 0;
            for (size_t i = 0; i < scaled.size(); i += 37, ++k) {
                SCOPED_TRACE(i);
                expectSame(ask(scaled[i], s), unit[k], size);
            }
        }
    }
}

TEST(GeometryScale, AxesAndCentresOfAPartAndASiteAreThoseOfTheModelAtItsOwnSize) {
    for (const auto& model : {na_scale::smallPart(), na_scale::largeSite()}) {
        const double size = na_scale::boundsOf(model).diagonal();
        auto axesAt = [&](double s) {
            std::vector<Na3DPoint> points;
            for (const Na3DTriangle& t : na_scale::scaled(model, s))
                points.push_back(t.getPoint0());
            Na3DPoint c, a[3];
            double e[3];
            EXPECT_TRUE(principalAxes(c, a[0], a[1], a[2], e[0], e[1], e[2], points));
            return std::vector<Na3DPoint>{c * (1 / s), a[0], a[1], a[2]};
        };
        const std::vector<Na3DPoint> unit = axesAt(1);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(s);
            const std::vector<Na3DPoint> got = axesAt(s);
            EXPECT_LE((got[0] - unit[0]).length(), 1e-9 * size);
            for (int k = 1; k < 4; ++k)
                EXPECT_NEAR(std::fabs(dotProduct(got[k], unit[k])), 1.0, 1e-6) << k;
            // The circle through a triangle's corners in its own plane, and the sphere through
            // them and a point above, are where they are at unit size.
            const std::vector<Na3DTriangle> tris = na_scale::scaled(model, s);
            for (size_t i = 0; i < tris.size(); i += 101) {
                const Na3DTriangle& t = tris[i];
                const Na3DPoint &p0 = t.getPoint0(), &p1 = t.getPoint1(), &p2 = t.getPoint2();
                const Na3DPoint o = p0;
                const double x[3] = {0, (p1 - o).x, (p2 - o).x}, y[3] = {0, (p1 - o).y, (p2 - o).y};
                double cx = 0, cy = 0;
                const bool flat = std::fabs(naTriangleUnitNormal(p0, p1, p2).z) > 0.999;
                if (flat) {
                    ASSERT_TRUE(getCircleCenter2D(cx, cy, x, y)) << i;
                    EXPECT_NEAR(std::hypot(cx, cy), std::hypot(cx - x[1], cy - y[1]),
                                1e-9 * (p1 - o).length());
                }
                const Na3DPoint top = (p0 + p1 + p2) * (1.0 / 3) +
                                      naTriangleUnitNormal(p0, p1, p2) * (p1 - p0).length();
                const double X[4] = {p0.x - o.x, p1.x - o.x, p2.x - o.x, top.x - o.x};
                const double Y[4] = {p0.y - o.y, p1.y - o.y, p2.y - o.y, top.y - o.y};
                const double Z[4] = {p0.z - o.z, p1.z - o.z, p2.z - o.z, top.z - o.z};
                double sx = 0, sy = 0, sz = 0;
                ASSERT_TRUE(getSphereCenter(sx, sy, sz, X, Y, Z)) << i;
                const Na3DPoint centre(sx, sy, sz);
                EXPECT_NEAR(centre.length(), (centre - (top - o)).length(),
                            1e-9 * (p1 - p0).length());
            }
        }
    }
}

}  // namespace geometry_scale_test_file
