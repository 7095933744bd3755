/*
 * Checks nearest-point searches and intersections on NURBS curves and surfaces against answers
 * worked out by geometry or by dense sampling. Results come back through output arguments, and the
 * tests preset many of them to a marker such as -7 or 42 to see whether a call replaced, emptied
 * or kept what was there. What a false result does to the outputs differs between the functions,
 * so a caller cannot carry the rule for one over to another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NurbsTestUtil.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "nurbs/NaBrentMethod_func.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace {

// Brute-force nearest parameter over a dense sampling.
double bruteNearest(const Na3DNurbsCurve& c, const Na3DPoint& p) {
    // Takes 20001 samples, both ends included. The strict comparison keeps the first of equally
    // near samples, and the answer is only as fine as the step: 0.00015 over a range of length 3.
    double t0, t1;
    c.getParamRange(t0, t1);
    double best = 1e300, bt = t0;
    for (int i = 0; i <= 20000; ++i) {
        const double t = t0 + (t1 - t0) * i / 20000.0;
        const double d = dist(P(c, t), p);
        if (d < best) {
            best = d;
            bt = t;
        }
    }
    return bt;
}

// Control points lie on an even grid, u running fastest, over a single cubic span, which makes
// position linear in the parameters: x = 3u and y = 3v. The point (1.2, 2.1, 0) is therefore at u
// = 0.4, v = 0.7, and the expected values below rest on this.
Na3DNurbsSurface flatPatch() {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu) net.push_back(H(iu, iv, 0));
    return Na3DNurbsSurface({0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4, net, 3, 3,
                            false, false);
}

}  // namespace

TEST(NearestCurve, GlobalSearchMatchesBruteForce) {
    const Na3DNurbsCurve c = wavyCubic();
    for (double tOn : {0.0, 0.33, 1.5, 2.7, 3.0}) {
        double t = -1;
        ASSERT_TRUE(getNearestCurveParam(t, P(c, tOn), c));
        EXPECT_LT(dist(P(c, t), P(c, tOn)), 1e-7) << tOn;
    }
    const Na3DPoint offs[] = {Na3DPoint(2, 3, 2), Na3DPoint(-1, -1, 0), Na3DPoint(7, 5, 0),
                              Na3DPoint(3.5, -2, 1)};
    for (const Na3DPoint& q : offs) {
        double t = -1;
        ASSERT_TRUE(getNearestCurveParam(t, q, c));
        const double tb = bruteNearest(c, q);
        // The bound is one-sided: the search may land nearer than the best sample, but settling in
        // a local minimum farther away fails.
        EXPECT_LE(dist(P(c, t), q), dist(P(c, tb), q) + 1e-6)
            << q.x << " " << q.y << " " << t << " " << tb;
    }
}

TEST(NearestCurve, LocalRefinementConvergesOrReportsFailure) {
    const Na3DNurbsCurve c = wavyCubic();
    const Na3DPoint target = P(c, 1.1) + Na3DPoint(0, 0, 0.01);
    double t = -7;
    Na3DPoint foot(9, 9, 9);
    ASSERT_TRUE(refineNearestCurveParam(t, foot, target, c, 1.0));
    EXPECT_NEAR(t, bruteNearest(c, target), 1e-3);
    EXPECT_LT(dist(foot, P(c, t)), 1e-9);
    t = -7;
    // A start of 3.5 is past 3.0, the last parameter these tests evaluate on the curve. It is
    // refused, and t keeps the -7 set just before.
    EXPECT_FALSE(refineNearestCurveParam(t, foot, target, c, 3.5));
    EXPECT_EQ(t, -7);

    // Whatever the start, a true result always comes with a foot point on the curve at t, and a
    // false one leaves the outputs as they were.
    int failures = 0;
    for (int i = 0; i <= 300; ++i) {
        const double start = 3.0 * i / 300.0;
        const Na3DPoint q(3 + 4 * std::sin(i * 0.37), 1 + 3 * std::cos(i * 0.11), 2 * std::sin(i));
        double tt = -5;
        Na3DPoint f(-5, -5, -5);
        if (refineNearestCurveParam(tt, f, q, c, start)) {
            EXPECT_LT(dist(f, P(c, tt)), 1e-6);
        } else {
            ++failures;
            EXPECT_EQ(tt, -5);
            EXPECT_EQ(f.x, -5);
        }
    }
    EXPECT_GT(failures, 0);  // the false path is exercised by this sweep
}

TEST(NearestCurve, PickDistanceAndNearestParams) {
    Na3DNurbsCurve line;
    makeLineCurve(line, Na3DSegment(Na3DPoint(12, 1, 0), Na3DPoint(12, 5, 0)));
    const Na3DSegment ray(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0));
    getNearestParams_s_c_func f(&ray, &line);
    double t = 0.0;
    // The function gives the squared distance. At t = 0 the line is at (12, 1, 0), 2 along x and 1
    // along y from (10, 0, 0), so the value is 4 + 1 and not its root.
    EXPECT_NEAR(f(t), 4 + 1, 1e-12);  // nearest to the segment's end (10, 0, 0)
    double s, ct;
    ASSERT_TRUE(getNearestParams(s, ct, ray, line));
    EXPECT_EQ(s, 1.0);
    EXPECT_NEAR(ct, 0.0, 1e-9);

    // A curve crossing above the ray: the nearest points meet in the middle.
    Na3DNurbsCurve arc;
    // The half circle hangs downwards from (7, 0, 3) through (5, 0, 1) to (3, 0, 3), so its lowest
    // point is one unit above the middle of ray2.
    makeArcCurve(arc, Na3DPoint(5, 0, 3), Na3DPoint(0, 1, 0), Na3DPoint(2, 0, 0), M_PI);
    const Na3DSegment ray2(Na3DPoint(5, -3, 0), Na3DPoint(5, 3, 0));
    ASSERT_TRUE(getNearestParams(s, ct, ray2, arc));
    EXPECT_NEAR(s, 0.5, 1e-6);
    Na3DPoint q = P(arc, ct);
    EXPECT_NEAR(q.x, 5, 1e-4);
    EXPECT_NEAR(q.z, 1, 1e-6);
}

TEST(CurveIntersections, SegmentCurvesAndPlanes) {
    Na3DNurbsCurve circle;
    makeArcCurve(circle, Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0),
                 6.28318530717959);
    // The 42 must not survive a successful call, or the size below would be 3. At y = 0.5 a circle
    // of radius 2 has x = ±sqrt(3.75), about ±1.936.
    std::vector<double> ts = {42};
    ASSERT_TRUE(intersectCurveSegment(ts, circle,
                                      Na3DSegment(Na3DPoint(-3, 0.5, 1), Na3DPoint(3, 0.5, 1))));
    ASSERT_EQ(ts.size(), 2u);
    for (double t : ts) {
        EXPECT_NEAR(P(circle, t).y, 0.5, 1e-9);
        EXPECT_NEAR(std::fabs(P(circle, t).x), std::sqrt(4 - 0.25), 1e-9);
    }
    EXPECT_LT(ts[0], ts[1]);
    // A segment that stops short meets the circle once; one far away not at all.
    ASSERT_TRUE(
        intersectCurveSegment(ts, circle, Na3DSegment(Na3DPoint(0, 0.5, 1), Na3DPoint(3, 0.5, 1))));
    EXPECT_EQ(ts.size(), 1u);
    ts = {42};
    EXPECT_FALSE(
        intersectCurveSegment(ts, circle, Na3DSegment(Na3DPoint(5, 5, 1), Na3DPoint(6, 5, 1))));
    EXPECT_EQ(ts, std::vector<double>{42});

    // Two crossing curves, and the same pair moved apart in depth.
    Na3DNurbsCurve a, b;
    makeArcCurve(a, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), M_PI);
    makeLineCurve(b, Na3DSegment(Na3DPoint(0.5, -1, 0), Na3DPoint(0.5, 2, 0)));
    std::vector<double> pa, pb;
    ASSERT_TRUE(intersectCurves(pa, pb, a, b));
    ASSERT_EQ(pa.size(), 1u);
    EXPECT_LT(dist(P(a, pa[0]), P(b, pb[0])), 1e-7);
    EXPECT_NEAR(P(a, pa[0]).y, std::sqrt(0.75), 1e-7);
    Na3DNurbsCurve b2;
    makeLineCurve(b2, Na3DSegment(Na3DPoint(0.5, -1, 0.3), Na3DPoint(0.5, 2, 0.3)));
    EXPECT_FALSE(intersectCurves(pa, pb, a, b2));

    // Plane crossings agree with the sign changes of a dense sampling.
    const Na3DNurbsCurve w = wavyCubic();
    // Only the plane z = 0.2 counts, not the triangle's extent: crossings are expected along the
    // whole curve, though the triangle covers just a corner near the origin.
    const Na3DTriangle tri(Na3DPoint(0, 0, 0.2), Na3DPoint(1, 0, 0.2), Na3DPoint(0, 1, 0.2));
    ASSERT_TRUE(intersectCurveTrianglePlane(ts, w, tri));
    int changes = 0;
    double prev = P(w, 0).z - 0.2;
    for (int i = 1; i <= 3000; ++i) {
        const double cur = P(w, 3.0 * i / 3000).z - 0.2;
        // A value of exactly zero counts with the negative side, so a sample landing on the plane
        // during a crossing gives one change, not two.
        if ((cur > 0) != (prev > 0)) ++changes;
        prev = cur;
    }
    EXPECT_EQ(static_cast<int>(ts.size()), changes);
    for (double t : ts) EXPECT_NEAR(P(w, t).z, 0.2, 1e-9);
}

TEST(SurfaceIntersections, SegmentsAndPointInversion) {
    const Na3DNurbsSurface s = flatPatch();
    std::vector<double> us, vs;
    ASSERT_TRUE(intersectSurfaceSegment(
        us, vs, s, Na3DSegment(Na3DPoint(1.2, 2.1, -1), Na3DPoint(1.2, 2.1, 1))));
    ASSERT_EQ(us.size(), 1u);
    EXPECT_NEAR(us[0], 0.4, 1e-9);
    EXPECT_NEAR(vs[0], 0.7, 1e-9);
    // The segment runs parallel to the patch, one unit above it. On this miss the lists are
    // emptied, whereas intersectCurveSegment left its list alone.
    EXPECT_FALSE(
        intersectSurfaceSegment(us, vs, s, Na3DSegment(Na3DPoint(0, 0, 1), Na3DPoint(3, 3, 1))));
    EXPECT_TRUE(us.empty());

    const Na3DNurbsSurface w = wavySurface();
    double u = -1, v = -1;
    const Na3DPoint on = P(w, 0.63, 1.21);
    ASSERT_TRUE(getNearestSurfaceParams(u, v, on.x, on.y, on.z, w));
    EXPECT_NEAR(u, 0.63, 1e-6);
    EXPECT_NEAR(v, 1.21, 1e-6);
    // Beyond the u = 0 edge: the answer lies on that boundary.
    const Na3DPoint out = P(w, 0.0, 1.0) + Na3DPoint(-3, 0, 0);
    ASSERT_TRUE(getNearestSurfaceParams(u, v, out.x, out.y, out.z, w));
    EXPECT_NEAR(u, 0.0, 1e-9);
    Na3DNurbsSurface empty;
    u = v = 5;
    EXPECT_FALSE(getNearestSurfaceParams(u, v, 0, 0, 0, empty));
    EXPECT_EQ(u, 5);

    // A curve through the flat patch.
    Na3DNurbsCurve c;
    // The half circle stands in the plane x = 1.5 and goes from z = 1 through (1.5, 0.5, 0) to z =
    // -1. It meets the patch once, at u = 1.5 / 3 = 0.5.
    makeArcCurve(c, Na3DPoint(1.5, 1.5, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1), M_PI);
    std::vector<double> ts;
    ASSERT_TRUE(intersectSurfaceCurve(us, vs, ts, s, c));
    ASSERT_EQ(us.size(), 1u);
    EXPECT_NEAR(P(c, ts[0]).z, 0.0, 1e-9);
    EXPECT_NEAR(us[0], 0.5, 1e-9);

    // Projection onto a trim line in the parameter plane.
    Na2DNurbsCurve trim({0, 0, 1, 1}, {Na2DHPoint(0.1, 0.5, 1), Na2DHPoint(0.9, 0.5, 1)}, 1, false);
    Na3DPoint sp;
    // The trim line has v = 0.5 and u = 0.1 + 0.8t, so the surface point nearest (1.8, 1.0) on it
    // has u = 0.6, t = 0.625, which is (1.8, 1.5, 0). The later value 1.5 is outside the knot
    // range 0 to 1 and is refused.
    double tt = 0.2;
    ASSERT_TRUE(projectPointOntoTrimCurve(sp, Na3DPoint(1.8, 1.0, 0.5), trim, tt, s));
    EXPECT_NEAR(sp.x, 1.8, 1e-9);
    EXPECT_NEAR(sp.y, 1.5, 1e-9);
    tt = 1.5;
    EXPECT_FALSE(projectPointOntoTrimCurve(sp, Na3DPoint(1.8, 1.0, 0.5), trim, tt, s));
}

TEST(SurfaceIntersections, InversionOnAClosedSurfaceFindsTheNearSide) {
    // A periodic tube: the far side is a stationary point of the distance as well.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 6; ++iu) {
            const double a = iu * 2 * M_PI / 6;
            net.push_back(H(2 * std::cos(a), 2 * std::sin(a), iv));
        }
    const Na3DNurbsSurface tube(uniformKnots(13), {0, 0, 0, 1, 1, 1}, 6, 3, net, 3, 2, true, false);
    ASSERT_FALSE(tube.isEmpty());
    for (double u0 : {3.2, 4.5, 6.9, 8.7}) {
        for (double v0 : {0.3, 0.6}) {
            Na3DPoint on, nrm;
            ASSERT_TRUE(tube.getPointAndNormal(on, nrm, u0, v0));
            // Moving off along the normal keeps the point at u0, v0 as the foot of the
            // perpendicular, so the search has to come back to it and not to the opposite wall.
            const Na3DPoint q = on + 0.2 * nrm;
            double u, v;
            ASSERT_TRUE(getNearestSurfaceParams(u, v, q.x, q.y, q.z, tube));
            EXPECT_LT(dist(P(tube, u, v), on), 1e-6) << u0 << " " << v0;
        }
    }
}
