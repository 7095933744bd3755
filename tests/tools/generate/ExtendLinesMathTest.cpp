// The extend lines tool's geometry: the drag along an end's direction (and none when the
// direction projects to a point), the signed value, Apply stepping by the same amount, the arc's
// sweep candidates, and curve extensions that stay valid for every degree.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/generate/NaExtendLinesMath.h"

TEST(ExtendLinesMath, DragValuesAndApply) {
    Na3DPoint q;
    // The direction shows as 10 pixels right; a 25-pixel drag right moves 2.5 along it.
    ASSERT_TRUE(naExtendAlongDirection(q, {1, 0, 0}, {1, 0, 0}, 10, 0, 25, 7));
    EXPECT_NEAR(q.x, 3.5, 1e-12);
    EXPECT_NEAR(naExtensionValue(q, {1, 0, 0}, {1, 0, 0}), 2.5, 1e-12);
    // Dragged back past the other end: negative.
    ASSERT_TRUE(naExtendAlongDirection(q, {1, 0, 0}, {1, 0, 0}, 10, 0, -30, 0));
    EXPECT_NEAR(naExtensionValue(q, {1, 0, 0}, {1, 0, 0}), -3, 1e-12);
    // A direction seen end-on moves nothing, instead of dividing by zero.
    Na3DPoint untouched(9, 9, 9);
    EXPECT_FALSE(naExtendAlongDirection(untouched, {1, 0, 0}, {0, 0, 1}, 0, 0, 5, 5));
    EXPECT_EQ(untouched, Na3DPoint(9, 9, 9));

    double total = 0, step = 0;
    EXPECT_DOUBLE_EQ(naAccumulateApply(2.5, total, step), 2.5);
    EXPECT_DOUBLE_EQ(naAccumulateApply(2.5, total, step), 5.0);
    EXPECT_DOUBLE_EQ(naAccumulateApply(1.0, total, step), 1.0) << "a new value starts again";
}

TEST(ExtendLinesMath, ArcEndSweeps) {
    struct Case {
        double a;
        bool negative;
        double sweep, expected;
    } cases[] = {
        {NaPi / 2, false, NaPi / 3, NaPi / 2},
        {NaPi / 2, true, NaPi, 1.5 * NaPi},                     // past half a turn on the far side
        {NaPi / 2, true, -NaPi / 3, -NaPi / 2},                 // a negative arc stays negative
        {NaPi / 4, false, -NaPi, NaPi / 4 - 6.28318530717959},  // the turn the other way
    };
    for (const Case& c : cases) {
        const double got = naArcEndSweep(c.a, c.negative, c.sweep);
        EXPECT_LE(std::fabs(got), 6.28318530717959);
        EXPECT_NEAR(got, c.expected, 1e-12) << c.a << " " << c.sweep;
    }
}

TEST(ExtendLinesMath, CurvesOfEveryDegreeStayValid) {
    for (int p : {1, 2, 3, 4}) {
        const int n = p + 2;
        std::vector<Na3DHPoint> pts;
        for (int i = 0; i < n; ++i) pts.emplace_back(i, std::sin(i), 0, 1);
        std::vector<double> knots(static_cast<size_t>(p) + 1, 0.0);
        for (int i = 1; i < n - p; ++i) knots.push_back(i);
        knots.insert(knots.end(), static_cast<size_t>(p) + 1, static_cast<double>(n - p));
        for (bool atStart : {false, true}) {
            Na3DNurbsCurve curve(knots, pts, p, false);
            ASSERT_EQ(curve.getControlPointCount(), n);
            Na3DPoint oldEnd;
            curve.getControlPoint(oldEnd, atStart ? 0 : n - 1);
            const Na3DPoint q = oldEnd + Na3DPoint(atStart ? -2 : 2, 1, 0);
            ASSERT_TRUE(naExtendCurve(curve, q, atStart)) << p;
            EXPECT_EQ(curve.getControlPointCount(), n + p) << p;
            EXPECT_EQ(curve.getDegree(), p);
            // The new end is q; the old end is still on the curve, where the new span starts.
            const std::vector<double>& k = curve.getKnots();
            Na3DPoint end, joint;
            curve.getPoint(end, atStart ? k[p] : k[k.size() - 1 - p]);
            EXPECT_NEAR((end - q).length(), 0, 1e-9) << p << atStart;
            curve.getPoint(joint, atStart ? k[p + 1] : k[k.size() - 2 - p]);
            EXPECT_NEAR((joint - oldEnd).length(), 0, 1e-9) << p << atStart;
        }
    }
    Na3DNurbsCurve empty;
    EXPECT_FALSE(naExtendCurve(empty, {1, 1, 1}, false));
}
