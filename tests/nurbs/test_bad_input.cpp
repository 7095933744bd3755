// Bad numbers and impossible requests are refused (false, data and outputs unchanged) instead of
// being stored, evaluated to NaN, read past an array or asked of the memory.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NurbsTestUtil.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The indices used are valid throughout, so a refusal can come only from the number. Each setter
// gets the bad value in a different place, the weight included, and the points are compared with a
// copy taken beforehand to show that nothing was partly written.
TEST(BadInput, ControlPointSettersRefuseWhatConstructionRefuses) {
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        Na3DNurbsCurve c = wavyCubic();
        const std::vector<Na3DHPoint> before = c.getHControlPoints();
        EXPECT_FALSE(c.setHControlPoint(Na3DHPoint(bad, 0, 0, 1), 2));
        EXPECT_FALSE(c.setHControlPoint(Na3DHPoint(0, 0, 0, bad), 2));
        EXPECT_FALSE(c.setControlPoint(Na3DPoint(0, bad, 0), 2));
        EXPECT_EQ(c.getHControlPoints(), before);

        Na3DNurbsSurface s = wavySurface();
        const std::vector<Na3DHPoint> net = s.getHControlNet();
        EXPECT_FALSE(s.setHControlPoint(Na3DHPoint(0, 0, bad, 1), 1, 1));
        EXPECT_FALSE(s.setControlPoint(Na3DPoint(bad, 0, 0), 1, 1));
        EXPECT_EQ(s.getHControlNet(), net);

        // Four points of degree 2 with 4 + 2 + 1 = 7 knots; each triple is x, y and weight.
        Na2DNurbsCurve c2({0, 0, 0, 1, 2, 2, 2}, {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {3, 1, 1}}, 2,
                          false);
        const std::vector<Na2DHPoint> pts = c2.getHControlPoints();
        EXPECT_FALSE(c2.setHControlPoint(Na2DHPoint(bad, 0, 1), 0));
        EXPECT_FALSE(c2.setControlPoint(Na2DPoint(0, bad), 0));
        EXPECT_EQ(c2.getHControlPoints(), pts);
    }
}

TEST(BadInput, EvaluationRefusesParametersThatAreNotNumbers) {
    const Na3DNurbsCurve c = wavyCubic();
    const Na3DNurbsSurface s = wavySurface();
    const Na2DNurbsCurve c2({0, 0, 0, 1, 2, 2, 2}, {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {3, 1, 1}}, 2,
                            false);
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        // The outputs start with a value no call would produce by chance. Several calls share them
        // and they are checked once at the end, so a write by any of these calls shows.
        const Na3DPoint mark(7, 7, 7);
        Na3DPoint p = mark;
        Na3DPoint d[2] = {mark, mark};
        Na3DHPoint h;
        EXPECT_FALSE(c.getPoint(p, bad));
        EXPECT_FALSE(c.getHPoint(h, bad));
        EXPECT_FALSE(c.getCartesianDerivatives(d, bad, 1));
        EXPECT_FALSE(c.getCartesianDerivative(p, bad, 1));
        EXPECT_TRUE(p == mark && d[0] == mark && d[1] == mark);

        Na3DPoint n = mark;
        std::vector<std::vector<Na3DPoint>> table;
        Na3DHPoint du, dv;
        // Each of the two parameters is bad once while the other is valid, since checking just one
        // of them would let the other through.
        EXPECT_FALSE(s.getPoint(p, bad, 0.5));
        EXPECT_FALSE(s.getPoint(p, 0.5, bad));
        EXPECT_FALSE(s.getPointAndNormal(p, n, bad, 0.5));
        EXPECT_FALSE(s.getCartesianDerivatives(table, 0.5, bad, 1));
        EXPECT_FALSE(s.getPartialDerivatives(du, dv, bad, 0.5));
        EXPECT_TRUE(p == mark && n == mark && table.empty());

        Na2DPoint q(7, 7);
        EXPECT_FALSE(c2.getPoint(q, bad));
        EXPECT_FALSE(c2.getCartesianDerivative(q, bad, 1));
        EXPECT_TRUE(q.x == 7 && q.y == 7);
    }
}

TEST(BadInput, ForcedRemovalStopsAtTheFewestPointsAClosedCurveNeeds) {
    // A closed cubic of four points and the knots 0 .. 10: one forced removal of the knot 5
    // leaves three points, as many as the degree; a second would leave two and read past the
    // points while folding the curve back.
    Na3DNurbsCurve c(uniformKnots(11), {H(0, 0, 0), H(1, 0, 0), H(1, 1, 0), H(0, 1, 0)}, 3, true);
    // Makes sure the construction was accepted: 4 + 2 * 3 + 1 = 11 knots. An empty curve would
    // also refuse removals and make the rest meaningless.
    ASSERT_EQ(c.getDegree(), 3);
    // count goes in as the number of removals wanted and comes back as the number made.
    int count = 1;
    ASSERT_TRUE(removeCurveKnot(c, 5.0, count, true));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(c.getControlPointCount(), 3);
    // One point and one knot fewer, still in the closed form of points + 2 * degree + 1 = 10.
    EXPECT_EQ(c.getKnotCount(), 3 + 2 * 3 + 1);
    const Na3DNurbsCurve before = c;
    double t0, t1;
    ASSERT_TRUE(c.getParamRange(t0, t1));
    for (int k = 1; k < c.getKnotCount() - 1; ++k) {
        const double t = c.getKnots()[k];
        // Knots at or outside the range's ends belong to the periodic continuation, so just the
        // inner ones are tried.
        if (t <= t0 || t >= t1) continue;
        // Set again on each pass, because the call can write to it.
        count = 1;
        EXPECT_FALSE(removeCurveKnot(c, t, count, true)) << t;
    }
    EXPECT_EQ(c.getKnots(), before.getKnots());
    EXPECT_EQ(c.getHControlPoints(), before.getHControlPoints());
}

TEST(BadInput, PointInversionRefusesASurfaceItCannotEvaluate) {
    // Both surfaces have a matching number of knots, 4 + 3 + 1 = 8 and 4 + 6 + 1 = 11, and still
    // can't be evaluated: the first has a u range of length zero, the second would need at least
    // seven points for its degree.
    struct Case {
        const char* name;
        std::vector<double> knotsU;
        int countU, degreeU;
    } cases[] = {
        {"every u knot equal", std::vector<double>(8, 1.0), 4, 3},
        {"degree 6 over 4 points", uniformKnots(11), 4, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Na3DHPoint> net;
        for (int iv = 0; iv < 3; ++iv)
            for (int iu = 0; iu < k.countU; ++iu) net.push_back(H(iu, iv, 0.3 * iu * iv));
        Na3DNurbsSurface s(k.knotsU, {0, 0, 0, 1, 1, 1}, k.countU, 3, net, k.degreeU, 2, false,
                           false);
        // The constructor accepts such data, so it is the inversion that has to notice it.
        ASSERT_FALSE(s.isEmpty());
        // -7 marks the outputs as untouched.
        double u = -7, v = -7;
        EXPECT_FALSE(getNearestSurfaceParams(u, v, 1, 1, 0, s));
        EXPECT_EQ(u, -7);
        EXPECT_EQ(v, -7);
    }
    // Nor does a point that is not a number have a nearest one.
    double u = -7, v = -7;
    EXPECT_FALSE(getNearestSurfaceParams(u, v, kNaN, 1, 0, wavySurface()));
    EXPECT_EQ(u, -7);
}

// The limit applies to the size of the angle, in both directions, and includes the limit itself:
// kMaxArcTurns full turns are made and 0.001 more is refused. Without a bound, an angle of 1e9
// would ask for more than a thousand million points.
TEST(BadInput, ArcsWindABoundedNumberOfTurns) {
    const Na3DPoint centre(1, 2, 3), axis(0, 0, 1), start(2, 0, 0);
    struct Case {
        double angle;
        bool made;
    } cases[] = {
        {kMaxArcTurns * 2 * M_PI, true},
        {-kMaxArcTurns * 2 * M_PI, true},
        {kMaxArcTurns * 2 * M_PI + 1e-3, false},
        {1e9, false},
        {kNaN, false},
        {kInf, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        // Starts with a curve already in it, so that a refusal can be seen to leave its seven
        // points alone.
        Na3DNurbsCurve c = wavyCubic();
        EXPECT_EQ(makeArcCurve(c, centre, axis, start, k.angle), k.made);
        if (!k.made) {
            EXPECT_EQ(c.getControlPointCount(), wavyCubic().getControlPointCount());
            continue;
        }
        // Four spans a turn, every point on the circle.
        EXPECT_EQ(c.getControlPointCount(), 2 * 4 * static_cast<int>(kMaxArcTurns) + 1);
        // start is a direction from the centre, and its length of 2 is the radius. The parameters
        // reach far into the later turns, where errors would have added up.
        for (double t : {0.1, 100.0, 600.0}) EXPECT_NEAR(dist(P(c, t), centre), 2.0, 1e-9);
    }
    // The same for an empty curve: a bad centre must not leave a half-made arc in it.
    Na3DNurbsCurve c;
    EXPECT_FALSE(makeArcCurve(c, Na3DPoint(kNaN, 0, 0), axis, start, 1.0));
    EXPECT_TRUE(c.isEmpty());
}

}  // namespace
