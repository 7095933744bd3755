/*
 * Builds arcs, lines and interpolating cubics and checks them against geometry worked out
 * separately: distance from a centre, rotated end points, data points met at known parameters.
 * Control point and knot counts are checked too, since they show how many pieces a maker chose and
 * whether it stored a closed curve. Some refused inputs are tried on a curve that already holds
 * data, whose knots must then be unchanged. Later tests call the parameter, end point and linear
 * system helpers directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NurbsTestUtil.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

TEST(Arc, ExactCircleForEveryAngle) {
    struct Case {
        double angle;
        int points;
        int knots;
        bool closed;
    };
    // An open arc of q pieces, each about a quarter turn at most, has 2q + 1 points and three more
    // knots than points: 3.0 rad needs two pieces, so 5 and 8. The closed circle has 8 points and
    // 8 + 2 * 2 + 1 = 13 periodic knots. Near misses pin the tolerances: 4e-5 past a quarter turn
    // is still one piece, 1e-4 past it is two; 6.28318 closes, while 6.2831, about 8.5e-5 short,
    // stays open.
    const Case cases[] = {
        {6.28318530717959, 8, 13, true},
        {M_PI / 2, 3, 6, false},
        {M_PI / 2 + 4e-5, 3, 6, false},
        {M_PI / 2 + 1e-4, 5, 8, false},
        {3.0, 5, 8, false},
        {6.28318, 8, 13, true},
        {6.2831, 9, 12, false},
        {-2.0, 5, 8, false},
        {-6.2831, 9, 12, false},
        {0.3, 3, 6, false},
    };
    const Na3DPoint centre(1, -2, 0.5), axis(0.3, 0.2, 1.0);
    const Na3DPoint A = axis.normalized();
    const Na3DPoint V = crossProduct(A, Na3DPoint(1, 0, 0)).normalized() * 2.5;
    for (const Case& c : cases) {
        Na3DNurbsCurve arc;
        ASSERT_TRUE(makeArcCurve(arc, centre, axis, V, c.angle)) << c.angle;
        EXPECT_EQ(arc.getControlPointCount(), c.points) << c.angle;
        EXPECT_EQ(arc.getKnotCount(), c.knots) << c.angle;
        EXPECT_EQ(arc.isClosed(), c.closed) << c.angle;
        const std::vector<double>& K = arc.getKnots();
        for (size_t i = 1; i < K.size(); ++i) EXPECT_GE(K[i], K[i - 1]) << c.angle;
        double t0, t1;
        ASSERT_TRUE(arc.getParamRange(t0, t1));
        // Constant distance from the centre would accept any curve on a sphere; the dot product
        // also keeps the samples in the arc's plane.
        for (int i = 0; i < 1000; ++i) {
            const Na3DPoint q = P(arc, t0 + (t1 - t0) * i / 999.0) - centre;
            EXPECT_NEAR(q.length(), 2.5, 1e-9) << c.angle;
            EXPECT_NEAR(dotProduct(q, A), 0.0, 1e-9) << c.angle;
        }
        if (!c.closed) {
            EXPECT_LT(dist(P(arc, t0), centre + V), 1e-9);
            // The arc ends where the rotation by the signed angle takes the start vector.
            const Na3DPoint B = crossProduct(A, V);
            // A is a unit vector perpendicular to V, so this is V rotated about the axis. A
            // negative angle flips the sine term and so checks the direction of travel.
            const Na3DPoint end = centre + V * std::cos(c.angle) + B * std::sin(c.angle);
            EXPECT_LT(dist(P(arc, t1), end), 1e-9) << c.angle;
        }
    }
    // The full circle starts with the middle point of the last quarter, weight cos(pi/4).
    Na3DNurbsCurve circle;
    makeArcCurve(circle, Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), 6.28318530717959);
    EXPECT_NEAR(circle.getHControlPoints()[0][3], std::cos(M_PI / 4), 1e-12);
    Na3DPoint c0;
    circle.getControlPoint(c0, 0);
    EXPECT_LT(dist(c0, Na3DPoint(1, -1, 0)), 1e-9);

    Na3DNurbsCurve untouched = wavyCubic();
    EXPECT_FALSE(makeArcCurve(untouched, centre, Na3DPoint(), V, 1.0));
    EXPECT_FALSE(makeArcCurve(untouched, centre, axis, Na3DPoint(), 1.0));
    EXPECT_EQ(untouched.getKnots(), wavyCubic().getKnots());
}

TEST(Arc, LineAndReparameterisation) {
    Na3DNurbsCurve line;
    makeLineCurve(line, Na3DSegment(Na3DPoint(1, 2, 3), Na3DPoint(3, 2, 1)));
    EXPECT_EQ(line.getDegree(), 1);
    EXPECT_LT(dist(P(line, 0.5), Na3DPoint(2, 2, 2)), 1e-12);

    Na3DNurbsCurve c({2, 2, 2, 2, 3, 4, 4, 4, 4},
                     {H(0, 0, 0), H(1, 1, 0), H(2, 0, 0), H(3, 1, 0), H(4, 0, 0)}, 3, false);
    const Na3DNurbsCurve before = c;
    ASSERT_TRUE(reparameterizeCurve(c, 0, 1));
    // Knots move linearly from [2, 4] to [0, 1], so 3 becomes (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ(c.getKnots(), (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    EXPECT_LT(maxCurveDeviation(c, before, [](double t) { return 2 + 2 * t; }), 1e-12);
    EXPECT_FALSE(reparameterizeCurve(c, 1, 1));
    Na3DNurbsCurve empty;
    EXPECT_FALSE(reparameterizeCurve(empty, 0, 1));
}

TEST(Interpolation, PassesThroughPointsOpenAndClosed) {
    const std::vector<Na3DPoint> pts = {Na3DPoint(0, 0, 0), Na3DPoint(1, 2, 0), Na3DPoint(3, 3, 1),
                                        Na3DPoint(4, 1, 2), Na3DPoint(6, 0, 1), Na3DPoint(7, 2, 0)};
    for (bool closed : {false, true}) {
        Na3DNurbsCurve c;
        ASSERT_TRUE(makeInterpolatingCurve(c, pts, closed)) << closed;
        EXPECT_EQ(c.getDegree(), 3);
        // Six points need two extra control points on the open curve, and none on the closed one,
        // where the points wrap round.
        EXPECT_EQ(c.getControlPointCount(), closed ? 6 : 8);
        const std::vector<double>& K = c.getKnots();
        // The data parameters are knots: open t_j = K[3 + j]; closed t_j = K[2 + j] (t_n = t_0 +
        // period).
        for (size_t j = 0; j < pts.size(); ++j) {
            const double t = closed ? K[2 + j] : K[3 + j];
            double t0, t1;
            c.getParamRange(t0, t1);
            // On the closed curve t_0 = K[2] lies before the range, which starts at K[3], so it is
            // moved up by one period before evaluation.
            const double tt = t < t0 ? t + (t1 - t0) : t;
            EXPECT_LT(dist(P(c, tt), pts[j]), 1e-9) << "closed " << closed << " point " << j;
        }
        if (closed) {
            double t0, t1;
            c.getParamRange(t0, t1);
            Na3DPoint a, b;
            c.getCartesianDerivative(a, t0, 2);
            c.getCartesianDerivative(b, t1, 2);
            EXPECT_LT(dist(a, b), 1e-8);
        }
    }
}

TEST(Interpolation, SmallCasesAndCollinearPoints) {
    Na3DNurbsCurve two;
    ASSERT_TRUE(makeInterpolatingCurve(two, {Na3DPoint(0, 0, 0), Na3DPoint(3, 0, 0)}, false));
    EXPECT_EQ(two.getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    Na3DPoint q;
    two.getControlPoint(q, 1);
    EXPECT_NEAR(q.x, 1.0, 1e-12);
    // The weight is 0.9999999, not 1. The coordinates carry the same factor, and dividing by the
    // weight cancels it, so x is still 1.
    EXPECT_NEAR(two.getHControlPoints()[1][3], 3 * 0.3333333, 1e-15);
    Na3DNurbsCurve twoClosed;
    EXPECT_FALSE(makeInterpolatingCurve(twoClosed, {Na3DPoint(0, 0, 0), Na3DPoint(3, 0, 0)}, true));
    std::vector<Na3DHPoint> cps;
    // The routine underneath accepts the same two points and returns four control points, so the
    // refusal of a two-point loop belongs to makeInterpolatingCurve.
    EXPECT_TRUE(interpolateCubicControlPoints(cps, {0, 1, 2}, {H(0, 0, 0), H(3, 0, 0)}, true));
    EXPECT_EQ(cps.size(), 4u);

    Na3DNurbsCurve three;
    const std::vector<Na3DPoint> p3 = {Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(3, 0, 0)};
    ASSERT_TRUE(makeInterpolatingCurve(three, p3, false));
    EXPECT_EQ(three.getControlPointCount(), 4);
    double best = 1e9;
    // Four control points of a cubic leave no interior knot at which to look up the middle point,
    // so the curve is searched for its closest approach. The tolerance allows for the step between
    // samples.
    for (int i = 0; i <= 20000; ++i) {
        double t0, t1;
        three.getParamRange(t0, t1);
        best = std::min(best, dist(P(three, t0 + (t1 - t0) * i / 20000.0), p3[1]));
    }
    EXPECT_LT(best, 1e-3);

    Na3DNurbsCurve line;
    ASSERT_TRUE(makeInterpolatingCurve(
        line, {Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2), Na3DPoint(3, 3, 3)},
        false));
    for (int i = 0; i < line.getControlPointCount(); ++i) {
        line.getControlPoint(q, i);
        EXPECT_NEAR(q.x, q.y, 1e-12);
        EXPECT_NEAR(q.y, q.z, 1e-12);
    }

    Na3DNurbsCurve square;
    ASSERT_TRUE(makeInterpolatingCurve(
        square, {Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(0, 1, 0)},
        true));
    EXPECT_EQ(square.getControlPointCount(), 4);
    EXPECT_EQ(square.getKnotCount(), 11);

    std::vector<double> t;
    getCentripetalParameters(t, {H(0, 0, 0), H(1, 0, 0), H(1, 4, 0)}, false);
    // Each step is the square root of the distance: 1 and 4 give steps of 1 and 2, summed to 0, 1,
    // 3.
    EXPECT_EQ(t, (std::vector<double>{0, 1, 3}));

    Na3DHPoint first, last;
    ASSERT_TRUE(getParabolicEndControlPoints(
        first, last, {H(0, 0, 0), H(1, 0, 0), H(2, 0, 0), H(3, 0, 0)}, {0, 1, 2, 3}));
    // The points advance at unit speed, so the end control point lies a third of the first
    // interval along the end tangent, and likewise 1 / 3 before the last point.
    EXPECT_NEAR(first[0], 1.0 / 3, 1e-12);
    EXPECT_NEAR(last[0], 3 - 1.0 / 3, 1e-12);
    EXPECT_FALSE(getParabolicEndControlPoints(
        first, last, {H(0, 0, 0), H(1, 0, 0), H(2, 0, 0), H(3, 0, 0)}, {0, 0, 0, 3}));
}

TEST(Interpolation, CoincidentPointsAreDroppedNotTurnedIntoNaN) {
    const std::vector<Na3DPoint> clean = {Na3DPoint(0, 0, 0), Na3DPoint(1, 2, 0),
                                          Na3DPoint(3, 3, 1), Na3DPoint(4, 1, 2),
                                          Na3DPoint(6, 0, 1)};
    std::vector<Na3DPoint> dup = clean;
    // Both inserts go to index 2, so the second point stands three times in a row. Equal
    // neighbours are zero apart and would give a zero parameter step.
    dup.insert(dup.begin() + 2, clean[1]);
    dup.insert(dup.begin() + 2, clean[1]);
    dup.push_back(clean.back());
    for (bool closed : {false, true}) {
        Na3DNurbsCurve a, b;
        ASSERT_TRUE(makeInterpolatingCurve(a, clean, closed));
        ASSERT_TRUE(makeInterpolatingCurve(b, dup, closed));
        EXPECT_EQ(a.getKnots(), b.getKnots());
        EXPECT_LT(maxCurveDeviation(a, b), 1e-12);
    }
    // A closed list whose last point repeats the first is the same loop.
    std::vector<Na3DPoint> loop = clean;
    loop.push_back(clean.front());
    Na3DNurbsCurve a, b;
    ASSERT_TRUE(makeInterpolatingCurve(a, clean, true));
    ASSERT_TRUE(makeInterpolatingCurve(b, loop, true));
    EXPECT_EQ(a.getControlPointCount(), b.getControlPointCount());
    // Nothing left to interpolate: refused, curve untouched.
    Na3DNurbsCurve c = wavyCubic();
    // One distinct point is left here. The closed call below is left with two once its repeated
    // end is dropped, too few for a loop.
    EXPECT_FALSE(makeInterpolatingCurve(c, {Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1)}, false));
    EXPECT_FALSE(makeInterpolatingCurve(
        c, {Na3DPoint(1, 1, 1), Na3DPoint(2, 1, 1), Na3DPoint(1, 1, 1)}, true));
    EXPECT_EQ(c.getKnots(), wavyCubic().getKnots());
}

TEST(Interpolation, SingularCyclicSystemIsRefused) {
    NaMatrix<double> m(3, 3);
    const double v[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1};
    for (int i = 0; i < 9; ++i) m(i / 3, i % 3) = v[i];
    std::vector<int> perm;
    // The second row is twice the first, so elimination finds no usable pivot.
    EXPECT_FALSE(luDecompose(m, perm));
    // A well-posed system solves exactly.
    NaMatrix<double> g(3, 3);
    const double w[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    for (int i = 0; i < 9; ++i) g(i / 3, i % 3) = w[i];
    ASSERT_TRUE(luDecompose(g, perm));
    std::vector<double> x;
    // The rows of the matrix sum to 3, 5 and 5, so the solution is all ones. By now g holds the
    // factors, and perm must come from the same decomposition.
    ASSERT_TRUE(luBackSubstitute(x, g, {3, 5, 5}, perm));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 1, 1e-12);
    EXPECT_NEAR(x[2], 1, 1e-12);
    // Zero rows in the cyclic coefficients make the solve fail instead of storing NaN.
    std::vector<Na3DHPoint> out;
    EXPECT_FALSE(solveCyclicControlPoints(out, {H(0, 0, 0), H(1, 0, 0), H(2, 0, 0)}, {0, 0, 0},
                                          {0, 0, 0}, {0, 0, 0}));
    EXPECT_TRUE(out.empty());
}
