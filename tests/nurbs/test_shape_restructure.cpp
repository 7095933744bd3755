#include <gtest/gtest.h>

#include "FigureEditTestUtil.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaShapeRestructure.h"

using namespace nurbstest;
using namespace NaShapeRestructure;

namespace {

// An open cubic whose last control point repeats its first (a loop that ends where it began).
Na3DNurbsCurve loopCurve() {
    std::vector<Na3DHPoint> pts = {H(0, 0, 0),      H(2, -1, 0.5, 1.3), H(4, 1, 0),
                                   H(3, 4, 1, 0.8), H(0, 3, 0),         H(0, 0, 0)};
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 2.5, 3, 3, 3, 3}, pts, 3, false);
}

// Every point of a (sampled) lies on b: the same shape, whatever the parameterisation.
double shapeDistance(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    double t0, t1;
    a.getParamRange(t0, t1);
    double worst = 0;
    for (int i = 0; i <= 60; ++i) {
        const Na3DPoint q = P(a, t0 + (t1 - t0) * i / 60.0);
        double t = 0;
        EXPECT_TRUE(NaCurveSurfaceOps::getNearestCurveParam(t, q, b));
        worst = std::max(worst, dist(P(b, t), q));
    }
    return worst;
}

}  // namespace

TEST(CurveRestructure, DegreeAndClosedChangesFollowTheirRules) {
    const Na3DNurbsCurve open = openCurve(3, clampedKnots(7, 3));

    Na3DNurbsCurve raised = open;
    restructureCurve(raised, 5, false);
    EXPECT_EQ(raised.getDegree(), 5);
    EXPECT_LT(maxCurveDeviation(open, raised), 1e-9) << "raising keeps the shape";
    expectValid(raised);

    Na3DNurbsCurve lowered = open;
    restructureCurve(lowered, 2, false);
    EXPECT_EQ(lowered.getDegree(), 2);
    EXPECT_EQ(lowered.getControlPointCount(), 7);
    EXPECT_EQ(lowered.getKnots(), uniformKnots(7, 2, false));

    // Degree 6 on four points while closing: capped at 3, uniform periodic knots.
    Na3DNurbsCurve small = openCurve(3, clampedKnots(4, 3));
    restructureCurve(small, 6, true);
    EXPECT_TRUE(small.isClosed());
    EXPECT_EQ(small.getDegree(), 3);
    EXPECT_EQ(small.getControlPointCount(), 4);
    expectValid(small);

    // Closing a curve whose ends differ: periodic over the same points.
    Na3DNurbsCurve closedAnyway = open;
    restructureCurve(closedAnyway, 3, true);
    EXPECT_TRUE(closedAnyway.isClosed());
    EXPECT_EQ(closedAnyway.getControlPointCount(), 7);
    EXPECT_EQ(closedAnyway.getKnotCount(), 7 + 2 * 3 + 1);
}

TEST(CurveRestructure, ClosingWhereTheEndsMeetAndOpeningAgainKeepTheShape) {
    const Na3DNurbsCurve loop = loopCurve();
    Na3DNurbsCurve closed = loop;
    restructureCurve(closed, 3, true);
    ASSERT_TRUE(closed.isClosed());
    EXPECT_EQ(closed.getControlPointCount(), 5);
    expectValid(closed);
    EXPECT_LT(shapeDistance(loop, closed), 1e-6);
    EXPECT_LT(shapeDistance(closed, loop), 1e-6);

    Na3DNurbsCurve reopened = closed;
    restructureCurve(reopened, 3, false);
    EXPECT_FALSE(reopened.isClosed());
    expectValid(reopened);
    EXPECT_LT(shapeDistance(closed, reopened), 1e-6);
}

TEST(SurfaceRestructure, RaisingLoweringOpeningAndClosingDirections) {
    const Na3DNurbsSurface base = openSurface(clampedKnots(6, 2), clampedKnots(5, 3), 2, 3);

    // Raising u from 2 to 3 keeps the shape; every interior u knot then has multiplicity 3.
    Na3DNurbsSurface raised = base;
    restructureSurface(raised, 3, 3, false, false);
    EXPECT_EQ(raised.getDegree(1), 3);
    EXPECT_LT(maxSurfaceDeviation(base, raised), 1e-9);
    for (double k : {1.0, 2.0, 3.0}) EXPECT_EQ(raised.getKnotMultiplicity(k, 1), 3) << k;

    // Lowering v from 3 to 2: uniform clamped knots over the same nv = 5 rows (nv + 3 knots).
    Na3DNurbsSurface lowered = base;
    restructureSurface(lowered, 2, 2, false, false);
    EXPECT_EQ(lowered.getDegree(2), 2);
    EXPECT_EQ(lowered.getKnots(2), uniformKnots(5, 2, false));
    EXPECT_EQ(lowered.getKnotCount(2), 5 + 3);
    EXPECT_EQ(lowered.getKnots(1), base.getKnots(1)) << "u did not change";

    // Closing u whose first and last columns differ: closed, nu columns, nu + 2pu + 1 knots.
    Na3DNurbsSurface closedUniform = base;
    restructureSurface(closedUniform, 2, 3, true, false);
    EXPECT_TRUE(closedUniform.isClosed(1));
    EXPECT_EQ(closedUniform.getControlPointCount(1), 6);
    EXPECT_EQ(closedUniform.getKnotCount(1), 6 + 2 * 2 + 1);

    // Opening that closed direction keeps its shape: the seam knot goes to full multiplicity
    // (one more column), then one more column, first equal to last.
    Na3DNurbsSurface opened = closedUniform;
    restructureSurface(opened, 2, 3, false, false);
    EXPECT_FALSE(opened.isClosed(1));
    const int nOpen = opened.getControlPointCount(1);
    EXPECT_EQ(nOpen, 6 + 1 + 1);
    for (int iv = 0; iv < 5; ++iv) {
        Na3DPoint a, b;
        opened.getControlPoint(a, 0, iv);
        opened.getControlPoint(b, nOpen - 1, iv);
        EXPECT_LT(dist(a, b), 1e-9);
    }
    double u0, u1, w0, w1;
    closedUniform.getParamRange(u0, u1, 1);
    opened.getParamRange(w0, w1, 1);
    EXPECT_NEAR(w1 - w0, u1 - u0, 1e-12);
    EXPECT_LT(
        maxSurfaceDeviation(closedUniform, opened, [&](double& u, double&) { u = w0 + (u - u0); }),
        1e-9);

    // Closing it again: the ends meet, so the shape stays with one column less.
    Na3DNurbsSurface reclosed = opened;
    restructureSurface(reclosed, 2, 3, true, false);
    EXPECT_TRUE(reclosed.isClosed(1));
    EXPECT_EQ(reclosed.getControlPointCount(1), nOpen - 1);
    expectValid(reclosed);
    double r0, r1;
    reclosed.getParamRange(r0, r1, 1);
    EXPECT_LT(maxSurfaceDeviation(opened, reclosed, [&](double& u, double&) { u = r0 + (u - w0); }),
              1e-9);
}

TEST(SurfaceRestructure, NothingRequestedChangesNothing) {
    const Na3DNurbsSurface base = openSurface(clampedKnots(6, 2), clampedKnots(5, 3), 2, 3);
    Na3DNurbsSurface same = base;
    restructureSurface(same, 2, 3, false, false);
    EXPECT_EQ(same.getKnots(1), base.getKnots(1));
    EXPECT_EQ(same.getKnots(2), base.getKnots(2));
}
