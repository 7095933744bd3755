// The loft builder: ruled surfaces between two curves, one span across three, closed lofts,
// curves made compatible in closure, degree and knots, and the refusals where no surface can be
// made (too few sections, knot structures that cannot be joined).
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaLoftBuilder.h"

namespace {

// A cubic through `count` control points along x at height z (uniform clamped knots).
Na3DNurbsCurve line(double z, int count = 4, int degree = 3, double y = 0) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(i, y, z, 1);
    std::vector<double> knots(static_cast<size_t>(degree) + 1, 0.0);
    const int spans = count - degree;
    for (int i = 1; i < spans; ++i) knots.push_back(static_cast<double>(i) / spans);
    knots.insert(knots.end(), static_cast<size_t>(degree) + 1, 1.0);
    return Na3DNurbsCurve(knots, pts, degree, false);
}

Na3DNurbsCurve ring(double z, double r = 1) {
    Na3DNurbsCurve c;
    EXPECT_TRUE(NaCurveSurfaceOps::makeArcCurve(c, {0, 0, z}, {0, 0, 1}, {r, 0, 0}, 2 * NaPi));
    return c;
}

}  // namespace

TEST(LoftBuilder, OpenLoftsAcrossTwoThreeAndFourCurves) {
    struct Case {
        int curves, across;
        std::vector<double> knots;
    } cases[] = {
        {2, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
        {3, 4, {0, 0, 0, 0, 4, 4, 4, 4}},  // spacing 1 and 2 apart: t1 + t2 = 1 + 3
        {4, 6, {0, 0, 0, 0, 1, 3, 6, 6, 6, 6}},
    };
    const double heights[] = {0, 1, 3, 6};
    for (const Case& c : cases) {
        std::vector<Na3DNurbsCurve> curves;
        for (int i = 0; i < c.curves; ++i) curves.push_back(line(heights[i]));
        Na3DNurbsSurface s;
        ASSERT_EQ(naLoftSurface(s, curves, false), NaLoftResult::Made) << c.curves;
        EXPECT_EQ(s.getControlPointCount(0), c.across) << c.curves;
        EXPECT_EQ(s.getKnots(0), c.knots) << c.curves;
        EXPECT_FALSE(s.isClosed(0));
        // The surface passes through every section.
        double u0, u1, v0, v1;
        s.getParamRange(u0, u1, 1);
        s.getParamRange(v0, v1, 0);
        Na3DPoint p;
        s.getPoint(p, (u0 + u1) / 2, v1);
        EXPECT_NEAR(p.z, heights[c.curves - 1], 1e-9) << c.curves;
    }
    // Two curves: the ruled surface has its inner rows at thirds.
    std::vector<Na3DNurbsCurve> two{line(0), line(3)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, two, false), NaLoftResult::Made);
    Na3DPoint q;
    s.getControlPoint(q, 0, 1);
    EXPECT_NEAR(q.z, 1, 1e-12);
}

TEST(LoftBuilder, ClosedLoftsAndTheirMinimum) {
    std::vector<Na3DNurbsCurve> four{ring(0), ring(1, 2), ring(2), ring(3, 2)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, four, true), NaLoftResult::Made);
    EXPECT_TRUE(s.isClosed(0));
    EXPECT_TRUE(s.isClosed(1));
    EXPECT_EQ(s.getControlPointCount(0), 4);
    EXPECT_EQ(s.getKnotCount(0), 4 + 7);

    // A closed loft needs three sections: two would make a periodic cubic of two points.
    std::vector<Na3DNurbsCurve> two{ring(0), ring(1)};
    EXPECT_EQ(naLoftSurface(s, two, true), NaLoftResult::TooFewCurves);
    std::vector<Na3DNurbsCurve> one{ring(0)};
    EXPECT_EQ(naLoftSurface(s, one, false), NaLoftResult::TooFewCurves);
}

TEST(LoftBuilder, CurvesAreMadeCompatible) {
    // One closed among open ones is opened; the surface is open along the curves.
    std::vector<Na3DNurbsCurve> mixed{line(0, 4, 3, -1), ring(1), line(2, 4, 3, -1)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, mixed, false), NaLoftResult::Made);
    EXPECT_FALSE(s.isClosed(1));

    // A quadratic with a cubic of another knot structure: raised and given the union of knots.
    std::vector<Na3DNurbsCurve> degrees{line(0, 3, 2), line(1, 5, 3)};
    ASSERT_EQ(naLoftSurface(s, degrees, false), NaLoftResult::Made);
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_EQ(degrees[0].getControlPointCount(), degrees[1].getControlPointCount());
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 0);
    for (double u : {0.0, 0.3, 0.8}) {
        Na3DPoint p;
        s.getPoint(p, u0 + (u1 - u0) * u, v0);
        EXPECT_NEAR(p.z, 0, 1e-9);
        EXPECT_NEAR(p.y, 0, 1e-9);
    }
}

TEST(LoftBuilder, CurvesThatCannotBeJoinedAreRefused) {
    // Closed curves of different structure: a circle and a closed cubic of five points.
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < 5; ++i)
        pts.emplace_back(std::cos(i * 2 * NaPi / 5), std::sin(i * 2 * NaPi / 5), 1, 1);
    std::vector<double> knots;
    for (int i = 0; i < 5 + 2 * 3 + 1; ++i) knots.push_back(i);
    Na3DNurbsCurve cubicRing(knots, pts, 3, true);
    ASSERT_TRUE(cubicRing.isClosed());
    std::vector<Na3DNurbsCurve> curves{ring(0), cubicRing, ring(2)};
    Na3DNurbsSurface s;
    EXPECT_EQ(naLoftSurface(s, curves, false), NaLoftResult::Incompatible);
    EXPECT_TRUE(s.isEmpty()) << "nothing is made of them";

    // A section repeated in place among three leaves no room for the cubic across.
    std::vector<Na3DNurbsCurve> repeated{line(0), line(0), line(2)};
    EXPECT_EQ(naLoftSurface(s, repeated, false), NaLoftResult::Incompatible);
}
