/*
 * Checks the 3D and 2D NURBS curves against answers worked out independently: closed-form points,
 * finite differences, symmetry under reversal, and bounds on sampled polylines. Each test builds
 * its own curves or copies a shared fixture such as the wavy or closed cubic, so the tests share
 * no state and can run in any order. Throughout, an open curve of n points and degree p carries n
 * + p + 1 knots and a closed one n + 2p + 1, with the closed curve's period running from knot p to
 * knot n + p.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NurbsTestUtil.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

using namespace nurbstest;

// The two ways of loading data fail differently. The constructor cannot return a result, so bad
// input shows up as an empty curve of degree 0, while setData returns false and leaves the former
// contents in place.
TEST(Curve3D, ValidationRefusesUnsoundData) {
    const std::vector<Na3DHPoint> four = {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0)};
    struct Case {
        const char* what;
        std::vector<double> knots;
        std::vector<Na3DHPoint> pts;
        int degree;
        bool closed;
    };
    // Knot counts matter when adding a case, since a wrong count is itself a reason for refusal.
    // The closed cases have matching counts, 0 + 2 * 3 + 1 = 7 and 2 + 2 * 3 + 1 = 9, so only
    // their number of points is at fault.
    const Case cases[] = {
        {"closed without points", uniformKnots(7), {}, 3, true},
        {"closed with fewer points than its degree",
         uniformKnots(9),
         {H(0, 0, 0), H(1, 0, 0)},
         3,
         true},
        {"open with a wrong knot count", {0, 0, 0, 0, 1, 1, 1}, four, 3, false},
        {"zero weight",
         {0, 0, 0, 0, 1, 1, 1, 1},
         {H(0, 0, 0), Na3DHPoint(1, 1, 0, 0), H(2, 0, 0), H(3, 1, 0)},
         3,
         false},
        {"negative weight",
         {0, 0, 0, 0, 1, 1, 1, 1},
         {H(0, 0, 0), H(1, 1, 0, -1), H(2, 0, 0), H(3, 1, 0)},
         3,
         false},
        {"decreasing knots",
         {0, 0, 0, 2, 1, 3, 3, 3},
         {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0), H(4, 0, 0)},
         2,
         false},
        {"not finite",
         {0, 0, 0, 0, NAN, 1, 1, 1, 1},
         {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0), H(4, 0, 0)},
         3,
         false},
        {"degree zero", {0, 1, 2, 3}, four, 0, false},
    };
    const Na3DNurbsCurve good = wavyCubic();
    for (const Case& c : cases) {
        Na3DNurbsCurve made(c.knots, c.pts, c.degree, c.closed);
        EXPECT_EQ(made.getDegree(), 0) << c.what;
        EXPECT_TRUE(made.getKnots().empty()) << c.what;
        EXPECT_TRUE(made.getHControlPoints().empty()) << c.what;
        Na3DPoint q;
        EXPECT_FALSE(made.getPoint(q, 0.5)) << c.what;

        // Starts from a filled curve because an empty one could not show whether a refused setData
        // had overwritten anything.
        Na3DNurbsCurve kept = good;
        EXPECT_FALSE(kept.setData(c.knots, c.pts, c.degree, c.closed)) << c.what;
        EXPECT_EQ(kept.getKnots(), good.getKnots()) << c.what;
        EXPECT_EQ(kept.getControlPointCount(), good.getControlPointCount()) << c.what;
    }
    // An open curve with p = n: refused by the constructor, accepted by setData.
    const std::vector<Na3DHPoint> three = {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0)};
    // The knot count is right here, 3 + 3 + 1 = 7, so the refusal comes from the degree reaching
    // the number of points.
    EXPECT_EQ(Na3DNurbsCurve({0, 0, 0, 1, 1, 1, 1}, three, 3, false).getDegree(), 0);
    Na3DNurbsCurve c;
    EXPECT_TRUE(c.setData({0, 0, 0, 1, 1, 1, 1}, three, 3, false));
    Na3DPoint q;
    EXPECT_FALSE(c.getPoint(q, 0.5));  // no span to evaluate, reported rather than read past
    // A weight below NaEpsilon cannot be set on a control point either.
    Na3DNurbsCurve g = good;
    EXPECT_FALSE(g.setHControlPoint(Na3DHPoint(1, 1, 1, 1e-6), 2));
}

TEST(Curve3D, ClampedCurvePassesThroughEndsAndEvaluatesKnownPoint) {
    // Quadratic Bezier (0,0,0) (1,2,0) (2,0,0): midpoint (1,1,0).
    Na3DNurbsCurve c({0, 0, 0, 1, 1, 1}, {H(0, 0, 0), H(1, 2, 0), H(2, 0, 0)}, 2, false);
    EXPECT_LT(dist(P(c, 0), Na3DPoint(0, 0, 0)), 1e-12);
    EXPECT_LT(dist(P(c, 1), Na3DPoint(2, 0, 0)), 1e-12);
    // The Bernstein weights at 0.5 are 1/4, 1/2, 1/4, giving x = 1/2 * 1 + 1/4 * 2 = 1 and y = 1/2
    // * 2 = 1.
    EXPECT_LT(dist(P(c, 0.5), Na3DPoint(1, 1, 0)), 1e-12);
    // A rational quarter circle lies on its circle everywhere.
    const double w = std::sqrt(0.5);
    // The middle weight is the cosine of half the 90 degree sweep. With any other weight the curve
    // would still meet both ends but leave the unit circle between them.
    Na3DNurbsCurve arc({0, 0, 0, 1, 1, 1}, {H(1, 0, 0), H(1, 1, 0, w), H(0, 1, 0)}, 2, false);
    for (int i = 0; i <= 100; ++i) EXPECT_NEAR(P(arc, i / 100.0).length(), 1.0, 1e-12);
}

TEST(Curve3D, CartesianDerivativesMatchFiniteDifferences) {
    const Na3DNurbsCurve c = wavyCubic();
    const double h = 1e-5;
    // Keep new parameters more than h away from a knot such as the double one at 1.5: a difference
    // taken across it would mix two polynomial pieces.
    for (double t : {0.05, 0.4, 0.69, 1.1, 1.49, 1.8, 2.5, 2.95}) {
        Na3DPoint d1, d2, d3;
        ASSERT_TRUE(c.getCartesianDerivative(d1, t, 1));
        ASSERT_TRUE(c.getCartesianDerivative(d2, t, 2));
        ASSERT_TRUE(c.getCartesianDerivative(d3, t, 3));
        const Na3DPoint fd1 = (P(c, t + h) - P(c, t - h)) * (1 / (2 * h));
        // Dividing by h * h = 1e-10 magnifies rounding in the points, hence the looser 1e-3
        // tolerance for this order below.
        const Na3DPoint fd2 = (P(c, t + h) - 2.0 * P(c, t) + P(c, t - h)) * (1 / (h * h));
        Na3DPoint a, b;
        c.getCartesianDerivative(a, t + h, 2);
        c.getCartesianDerivative(b, t - h, 2);
        // Differences the analytic second derivative instead of the points, since dividing by h
        // cubed, 1e-15, would drown the result in rounding. It therefore relies on order 2 having
        // passed.
        const Na3DPoint fd3 = (a - b) * (1 / (2 * h));
        EXPECT_LT(dist(d1, fd1), 1e-6 * (1 + d1.length())) << t;
        EXPECT_LT(dist(d2, fd2), 1e-3 * (1 + d2.length())) << t;
        EXPECT_LT(dist(d3, fd3), 1e-4 * (1 + d3.length())) << t;
        // The homogeneous derivative matches its own finite difference too.
        Na3DHPoint hd, hp, hm;
        ASSERT_TRUE(c.getDerivative(hd, t, 1));
        c.getHPoint(hp, t + h);
        c.getHPoint(hm, t - h);
        for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(hd[k], (hp[k] - hm[k]) / (2 * h), 1e-6);
    }
    Na3DPoint d;
    EXPECT_FALSE(c.getCartesianDerivative(d, 1.0, 4));
}

TEST(Curve3D, ClosedCurveIsContinuousAcrossTheSeam) {
    const Na3DNurbsCurve c = closedCubic();
    double t0, t1;
    ASSERT_TRUE(c.getParamRange(t0, t1));
    EXPECT_EQ(t0, 3.0);
    EXPECT_EQ(t1, 8.0);
    // Stops at order 2 because a cubic is only twice continuously differentiable at a simple knot;
    // the third derivative may jump at the seam.
    for (int k = 0; k <= 2; ++k) {
        Na3DPoint a, b;
        ASSERT_TRUE(c.getCartesianDerivative(a, t0, k));
        ASSERT_TRUE(c.getCartesianDerivative(b, t1, k));
        EXPECT_LT(dist(a, b), 1e-9 * (1 + a.length())) << "order " << k;
    }
    EXPECT_LT(dist(P(c, t1 - 1e-7), P(c, t0 + 1e-7)), 1e-5);
    // The last span [7, 8] mixes P4, P0, P1, P2; at its start a uniform cubic B-spline gives
    // (P4 + 4 P0 + P1) / 6 in homogeneous coordinates, and just inside it P2 starts to count.
    Na3DHPoint h;
    ASSERT_TRUE(c.getHPoint(h, 7.0));
    const auto& pts = c.getHControlPoints();
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_NEAR(h[k], (pts[4][k] + 4 * pts[0][k] + pts[1][k]) / 6.0, 1e-12);
    // At the end of the period P4 has dropped out and P0, P1, P2 remain, the same mix as at t = 3,
    // which is what closes the curve.
    ASSERT_TRUE(c.getHPoint(h, 8.0));
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_NEAR(h[k], (pts[0][k] + 4 * pts[1][k] + pts[2][k]) / 6.0, 1e-12);
}

TEST(Curve3D, KnotMultiplicity) {
    Na3DNurbsCurve c(
        {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3},
        {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0), H(4, 0, 0), H(5, 1, 0), H(6, 0, 0)}, 3,
        false);
    struct Case {
        double t;
        int m;
    };
    // Interior knots give their stored count, but the clamped ends do not: 0 and 3 are both stored
    // four times, yet 3 and 1 are expected. The last case shows that a parameter 1e-5 away from a
    // knot still matches it.
    for (const Case& k :
         {Case{0, 3}, Case{3, 1}, Case{2, 2}, Case{1, 1}, Case{1.5, 0}, Case{2 + 1e-5, 2}}) {
        EXPECT_EQ(c.getKnotMultiplicity(k.t), k.m) << k.t;
    }
}

TEST(Curve3D, ReverseKeepsShape) {
    const Na3DNurbsCurve open = wavyCubic();
    Na3DNurbsCurve r = open;
    r.reverse();
    EXPECT_LT(maxCurveDeviation(open, r, [](double t) { return 3.0 - t; }), 1e-9);
    r.reverse();
    for (int i = 0; i < r.getKnotCount(); ++i)
        EXPECT_NEAR(r.getKnots()[i], open.getKnots()[i], 1e-12);

    Na3DNurbsCurve clamped({0, 0, 0, 1, 2, 2, 2}, {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0)},
                           2, false);
    clamped.reverse();
    // Mapping each knot k to 2 - k and reversing the order gives this same symmetric vector, so
    // exact equality can be asked for.
    EXPECT_EQ(clamped.getKnots(), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));

    const Na3DNurbsCurve closed = closedCubic();
    Na3DNurbsCurve rc = closed;
    rc.reverse();
    ASSERT_EQ(rc.getKnotCount(), 12);
    double a0, a1, b0, b1;
    closed.getParamRange(a0, a1);
    rc.getParamRange(b0, b1);
    EXPECT_NEAR(b1 - b0, a1 - a0, 1e-12);
    // The seam moves: old parameter t is met at (8 - t) taken into the new period [3, 8).
    EXPECT_LT(maxCurveDeviation(closed, rc,
                                [&](double t) {
                                    // For example, old t = 5 gives 3, the new start, while t = 7
                                    // gives 1, which lies below the period and becomes 1 + 5 = 6.
                                    const double s = 8.0 - t;
                                    return s < b0 ? s + (b1 - b0) : s;
                                }),
              1e-9);
    // Degree 3 with five points: P4 P3 P2 P1 P0.
    const auto& src = closed.getHControlPoints();
    const auto& dst = rc.getHControlPoints();
    for (int j = 0; j < 5; ++j) EXPECT_EQ(dst[j][0], src[4 - j][0]);
}

TEST(Curve3D, TransformKeepsWeightsAndBox) {
    Na3DNurbsCurve c = wavyCubic();
    Na3DTMatrix m;
    setTranslateMatrix(m, 1, 2, 3);
    const Na3DPoint before = P(c, 1.2);
    ASSERT_TRUE(c.transform(m));
    // The curve is rational, so it shifts by exactly the translation only if the weights are
    // carried through unchanged.
    EXPECT_LT(dist(P(c, 1.2), before + Na3DPoint(1, 2, 3)), 1e-12);
    EXPECT_DOUBLE_EQ(c.getHControlPoints()[1][3], 0.7);
    double bx[6], tx[6];
    // Recomputed explicitly so that the comparison with the box taken through the identity matrix
    // does not depend on what transform did to a stored box.
    c.recalcBoundingBox();
    c.getBoundingBox(bx[0], bx[1], bx[2], bx[3], bx[4], bx[5]);
    Na3DTMatrix id;
    setIdentityMatrix(id);
    c.getBoundingBox(tx[0], tx[1], tx[2], tx[3], tx[4], tx[5], id);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(bx[i], tx[i], 1e-12);
    EXPECT_NEAR(bx[0], 7.0, 1e-12);
    Na3DNurbsCurve empty;
    // The array still holds 7 from the check above, so reading 0 proves that an empty curve writes
    // its output.
    empty.getBoundingBox(bx[0], bx[1], bx[2], bx[3], bx[4], bx[5]);
    EXPECT_EQ(bx[0], 0.0);
}

TEST(Curve3D, SampleByAngle) {
    std::vector<Na3DPoint> pts;
    std::vector<double> ts;
    std::vector<bool> br;
    // A straight clamped cubic keeps only its ends.
    Na3DNurbsCurve line({0, 0, 0, 0, 1, 2, 2, 2, 2},
                        {H(0, 0, 0), H(1, 0, 0), H(2, 0, 0), H(3, 0, 0), H(4, 0, 0)}, 3, false);
    ASSERT_TRUE(line.sampleByAngle(pts, ts, br, 0.1));
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(ts.front(), 0.0);
    EXPECT_EQ(ts.back(), 2.0);
    EXPECT_TRUE(br.front() && br.back());
    // An angle this small is refused, and the earlier two samples stay in the list.
    EXPECT_FALSE(line.sampleByAngle(pts, ts, br, 4e-5));
    EXPECT_EQ(pts.size(), 2u);

    // A curve with a double knot: the break is kept, the polyline turns by at most the angle.
    const Na3DNurbsCurve w = wavyCubic();
    pts.clear();
    ts.clear();
    br.clear();
    const double angle = 0.1;
    ASSERT_TRUE(w.sampleByAngle(pts, ts, br, angle));
    ASSERT_GT(pts.size(), 10u);
    for (size_t i = 1; i < ts.size(); ++i) EXPECT_LT(ts[i - 1], ts[i]);
    // Stays false both when no sample falls on the double knot and when the sample there is not
    // flagged as a break.
    bool sawBreak = false;
    for (size_t i = 0; i < ts.size(); ++i)
        if (std::fabs(ts[i] - 1.5) < 1e-12) sawBreak = br[i];
    EXPECT_TRUE(sawBreak);
    // Every curve point lies near its chord (the sampler bounds the turning per chord).
    double bx[6];
    w.getBoundingBox(bx[0], bx[1], bx[2], bx[3], bx[4], bx[5]);
    // An arc turning by 0.1 rises about 0.1 / 8 = 0.0125 of its chord. The bound of 0.08 leaves
    // room because the middle parameter need not lie over the middle of the chord.
    for (size_t i = 1; i < pts.size(); ++i) {
        const Na3DPoint mid = P(w, 0.5 * (ts[i - 1] + ts[i]));
        const Na3DPoint chordMid = 0.5 * (pts[i - 1] + pts[i]);
        EXPECT_LT(dist(mid, chordMid), 0.08 * dist(pts[i - 1], pts[i]) + 1e-9) << i;
    }

    // A closed curve with simple knots is still sampled over its whole range.
    const Na3DNurbsCurve closed = closedCubic();
    pts.clear();
    ts.clear();
    br.clear();
    ASSERT_TRUE(closed.sampleByAngle(pts, ts, br, 0.1));
    ASSERT_GT(pts.size(), 10u);
    EXPECT_EQ(ts.front(), 3.0);
    EXPECT_EQ(ts.back(), 8.0);
    // The seam point appears twice, as first and last sample, so the polyline closes without an
    // added segment.
    EXPECT_LT(dist(pts.front(), pts.back()), 1e-9);
}

TEST(Curve2D, EvaluationClampsAndSamples) {
    const std::vector<Na2DHPoint> pts = {Na2DHPoint(0, 0, 1), Na2DHPoint(1, 2, 1),
                                         Na2DHPoint(4, 0, 2)};
    Na2DNurbsCurve c({0, 0, 0, 2, 2, 2}, pts, 2, false);
    ASSERT_EQ(c.getDegree(), 2);
    Na2DPoint q;
    ASSERT_TRUE(c.getPoint(q, 5.0));  // clamped to the end
    // Points are stored multiplied by their weight, so the last one, (4, 0, 2), stands for (4 / 2,
    // 0) = (2, 0).
    EXPECT_NEAR(q.x, 2.0, 1e-12);
    EXPECT_NEAR(q.y, 0.0, 1e-12);
    // The stray point shows that sampling replaces the list: 4 steps give 5 points, not 6. A
    // refused call with 0 steps empties it, unlike sampleByAngle, which kept its samples.
    std::vector<Na2DPoint> s = {Na2DPoint(9, 9)};
    ASSERT_TRUE(c.sampleUniform(s, 4));
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FALSE(c.sampleUniform(s, 0));
    EXPECT_TRUE(s.empty());
    // Derivative against a finite difference.
    Na2DPoint d, a, b;
    ASSERT_TRUE(c.getCartesianDerivative(d, 0.7, 1));
    c.getPoint(a, 0.7 + 1e-6);
    c.getPoint(b, 0.7 - 1e-6);
    EXPECT_NEAR(d.x, (a.x - b.x) / 2e-6, 1e-5);
    EXPECT_NEAR(d.y, (a.y - b.y) / 2e-6, 1e-5);
    // Validation as for the 3D curve.
    EXPECT_EQ(
        Na2DNurbsCurve({0, 0, 0, 2, 2, 2},
                       {Na2DHPoint(0, 0, 1), Na2DHPoint(1, 2, 0), Na2DHPoint(4, 0, 2)}, 2, false)
            .getDegree(),
        0);
    // Five knots are the right count for no points, 0 + 2 * 2 + 1, so the missing points cause the
    // refusal.
    EXPECT_EQ(Na2DNurbsCurve({0, 1, 2, 3, 4}, {}, 2, true).getDegree(), 0);
    Na2DNurbsCurve pn;
    // As in 3D, setData takes a degree equal to the number of points.
    EXPECT_TRUE(pn.setData({0, 0, 0, 1, 1, 1, 1}, pts, 3, false));
}
