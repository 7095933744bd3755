#include <gtest/gtest.h>

#include "FigureEditTestUtil.h"
#include "nurbs/NaBreakPointEdits.h"
#include "nurbs/NaBreakPoints.h"

using namespace nurbstest;
using namespace NaBreakPointEdits;

namespace {

int breakCount(const Na3DNurbsCurve& c) {
    return NaBreakPoints::count(c.getKnotCount(), c.getDegree(), c.isClosed());
}

std::vector<double> interiorKnots(const Na3DNurbsCurve& c) {
    const auto& K = c.getKnots();
    const int p = c.getDegree();
    return std::vector<double>(K.begin() + p + 1, K.end() - p - 1);
}

void expectKnots(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "knot " << i;
}

}  // namespace

// ---- deleting break points ----------------------------------------------------------------

TEST(DeleteBreakPoints, CountsAndMinimumsOfOpenCurves) {
    struct Case {
        const char* what;
        int degree;
        int points;
        std::vector<int> selected;
        int pointsAfter;
        int degreeAfter;
    };
    const Case cases[] = {
        {"interior break point of a cubic", 3, 7, {2}, 6, 3},
        {"only interior break point of a 5-point cubic", 3, 5, {1}, 4, 3},
        {"first break point of a 4-point cubic: minimum kept", 3, 4, {0}, 4, 3},
        {"last break point of a 4-point cubic: minimum kept", 3, 4, {1}, 4, 3},
        {"first break point of a 6-point cubic cuts the first span", 3, 6, {0}, 5, 3},
        {"last break point of a 6-point cubic cuts the last span", 3, 6, {3}, 5, 3},
        {"first break point of a 5-point quartic lowers the degree", 4, 5, {0}, 4, 3},
        {"every interior break point of a 9-point cubic stops at 4 points",
         3,
         9,
         {1, 2, 3, 4, 5},
         4,
         3},
    };
    for (const Case& c : cases) {
        Na3DNurbsCurve curve = openCurve(c.degree, clampedKnots(c.points, c.degree));
        const int b = breakCount(curve);
        std::vector<bool> sel(b, false);
        for (int i : c.selected) sel[i] = true;
        EXPECT_TRUE(deleteCurveBreakPoints(curve, sel)) << c.what;
        EXPECT_EQ(curve.getControlPointCount(), c.pointsAfter) << c.what;
        EXPECT_EQ(curve.getDegree(), c.degreeAfter) << c.what;
        expectValid(curve);
    }
}

TEST(DeleteBreakPoints, QuarticWithoutInteriorKnotsBecomesAClampedCubic) {
    Na3DNurbsCurve curve = openCurve(4, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    ASSERT_EQ(curve.getControlPointCount(), 5);
    ASSERT_TRUE(deleteCurveBreakPoints(curve, bitsOf(2, {0})));
    EXPECT_EQ(curve.getDegree(), 3);
    expectKnots(curve.getKnots(), {0, 0, 0, 0, 1, 1, 1, 1});
}

TEST(DeleteBreakPoints, FirstSpanCutKeepsFourZerosAndTheRightInteriorKnotGoes) {
    // Break points 0 and 3 (knot 3): the first span goes, which lowers every knot by 1, and the
    // knot removed afterwards must be the one that was 3, not the one now valued 3.
    Na3DNurbsCurve curve = openCurve(3, clampedKnots(8, 3));  // interior 1, 2, 3, 4
    ASSERT_TRUE(deleteCurveBreakPoints(curve, bitsOf(6, {0, 3})));
    EXPECT_EQ(curve.getControlPointCount(), 6);
    const auto& K = curve.getKnots();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(K[i], 0.0);
    expectKnots(interiorKnots(curve), {1, 3});
    expectValid(curve);
}

TEST(DeleteBreakPoints, CuttingTheFirstSpanOfACurveStartingAwayFromZeroStaysIncreasing) {
    Na3DNurbsCurve curve = openCurve(3, {5, 5, 5, 5, 6, 7, 8, 8, 8, 8});
    ASSERT_TRUE(deleteCurveBreakPoints(curve, bitsOf(4, {0})));
    EXPECT_EQ(curve.getControlPointCount(), 5);
    expectValid(curve);
    double t0, t1;
    ASSERT_TRUE(curve.getParamRange(t0, t1));
    EXPECT_NEAR(t0, 0.0, 1e-12);
    EXPECT_NEAR(t1, 2.0, 1e-12);
}

TEST(DeleteBreakPoints, ClosedCurvesKeepThreePointsAndTrackKnotsAfterTheSeam) {
    Na3DNurbsCurve four = closedCurve(4);
    ASSERT_TRUE(deleteCurveBreakPoints(four, bitsOf(4, {1})));
    EXPECT_EQ(four.getControlPointCount(), 3);
    EXPECT_TRUE(four.isClosed());
    expectValid(four);
    EXPECT_FALSE(deleteCurveBreakPoints(four, bitsOf(breakCount(four), {0})));
    EXPECT_EQ(four.getControlPointCount(), 3);

    // The seam and a later break point together: the seam removal renumbers the knot vector,
    // and the second removal must still take the knot that was selected.
    Na3DNurbsCurve seven = closedCurve(7);
    ASSERT_TRUE(deleteCurveBreakPoints(seven, bitsOf(7, {0, 4})));
    EXPECT_EQ(seven.getControlPointCount(), 5);
    expectValid(seven);
    // The uniform period had seven unit intervals; removing the seam and break point 4 merges
    // the intervals on both sides of each, so the period reads 1, 1, 2, 1, 2 from some start.
    // Had the second removal hit a renumbered neighbour, the twos would sit elsewhere.
    std::vector<double> gaps;
    for (int i = 0; i < 5; ++i)
        gaps.push_back(seven.getKnots()[3 + i + 1] - seven.getKnots()[3 + i]);
    const std::vector<double> pattern = {1, 1, 2, 1, 2};
    bool rotation = false;
    for (int r = 0; r < 5 && !rotation; ++r) {
        bool same = true;
        for (int i = 0; i < 5; ++i) same = same && std::fabs(gaps[i] - pattern[(i + r) % 5]) < 1e-9;
        rotation = same;
    }
    EXPECT_TRUE(rotation) << gaps[0] << " " << gaps[1] << " " << gaps[2] << " " << gaps[3] << " "
                          << gaps[4];
}

TEST(DeleteBreakPoints, NothingSelectedIsRefused) {
    Na3DNurbsCurve curve = openCurve(3, clampedKnots(7, 3));
    const std::vector<double> knots = curve.getKnots();
    EXPECT_FALSE(deleteCurveBreakPoints(curve, std::vector<bool>(5, false)));
    EXPECT_EQ(curve.getKnots(), knots);
}

// ---- creases --------------------------------------------------------------------------------

TEST(CurveCreases, AddKeepsTheShapeAndRemoveLowersFullKnotsOnly) {
    const Na3DNurbsCurve original = openCurve(3, clampedKnots(7, 3));
    Na3DNurbsCurve c = original;
    addCurveCreases(c, bitsOf(5, {2}));
    EXPECT_EQ(c.getControlPointCount(), 9);
    EXPECT_EQ(c.getKnotMultiplicity(2.0), 3);
    EXPECT_LT(maxCurveDeviation(original, c), 1e-9);
    expectValid(c);
    // The curve now passes through a control point at the crease.
    Na3DPoint cp;
    ASSERT_TRUE(c.getControlPoint(cp, 4));
    EXPECT_LT(dist(P(c, 2.0), cp), 1e-9);

    // Adding again, or at the ends, changes nothing.
    Na3DNurbsCurve again = c;
    addCurveCreases(again, bitsOf(7, {2, 3, 4}));
    EXPECT_EQ(again.getKnots(), c.getKnots());
    Na3DNurbsCurve ends = original;
    addCurveCreases(ends, bitsOf(5, {0, 4}));
    EXPECT_EQ(ends.getKnots(), original.getKnots());

    // Removing takes the triple knot back to one occurrence.
    removeCurveCreases(c, bitsOf(7, {2, 3, 4}));
    EXPECT_EQ(c.getKnotMultiplicity(2.0), 1);
    EXPECT_EQ(c.getControlPointCount(), 7);
    expectValid(c);

    // A double knot of a cubic is left alone by removal.
    Na3DNurbsCurve dbl = openCurve(3, {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3});
    removeCurveCreases(dbl, bitsOf(5, {2, 3}));
    EXPECT_EQ(dbl.getKnotMultiplicity(2.0), 2);
}

TEST(CurveCreases, ClosedSeamCreaseAndItsRemoval) {
    const Na3DNurbsCurve original = closedCurve(6);
    Na3DNurbsCurve c = original;
    addCurveCreases(c, bitsOf(6, {0}));
    EXPECT_EQ(c.getControlPointCount(), 8);
    EXPECT_TRUE(c.isClosed());
    expectValid(c);
    EXPECT_LT(maxCurveDeviation(original, c), 1e-9);
    // The seam knot now has full multiplicity: break points 0, 1 and 2 share it.
    const int p = 3;
    EXPECT_EQ(c.getKnots()[p], c.getKnots()[p + 1]);
    EXPECT_EQ(c.getKnots()[p], c.getKnots()[p + 2]);

    removeCurveCreases(c, bitsOf(breakCount(c), {0, 1, 2}));
    EXPECT_EQ(c.getControlPointCount(), 6);
    EXPECT_TRUE(c.isClosed());
    expectValid(c);
}

TEST(CurveCreases, RemovalOfSeveralCreasesOnAClosedCurveFindsEachKnot) {
    // Two creases at break points 2 and 5 of a closed cubic; removal renumbers the knots of a
    // closed curve, and the second crease must still be found.
    Na3DNurbsCurve c = closedCurve(8);
    addCurveCreases(c, bitsOf(8, {2, 5}));
    ASSERT_EQ(c.getControlPointCount(), 12);
    std::vector<bool> sel(breakCount(c), false);
    for (int i = 0; i < breakCount(c); ++i) {
        const double k = c.getKnots()[3 + i];
        sel[i] = c.getKnotMultiplicity(k) == 3;
    }
    removeCurveCreases(c, sel);
    EXPECT_EQ(c.getControlPointCount(), 8);
    expectValid(c);
}

// ---- surfaces -------------------------------------------------------------------------------

TEST(SurfaceBreakLines, DeletionPerDirectionAndTheMinimumThatStopsIt) {
    const Na3DNurbsSurface base = openSurface(clampedKnots(7, 3), clampedKnots(6, 3), 3, 3);
    const int cu = 5, cv = 4;
    struct Case {
        const char* what;
        Na3DNurbsSurface s;
        std::vector<int> bits;
        int nu, nv;
    };
    Case cases[] = {
        {"u line 2", base, {2}, 6, 6},
        {"u line 2 and v line 1 (found by its bit from before)", base, {2, cu + 1}, 6, 5},
        {"v line 1 alone", base, {cu + 1}, 7, 5},
    };
    for (Case& c : cases) {
        std::vector<bool> sel(cu + cv, false);
        for (int i : c.bits) sel[i] = true;
        deleteSurfaceBreakLines(c.s, sel);
        EXPECT_EQ(c.s.getControlPointCount(1), c.nu) << c.what;
        EXPECT_EQ(c.s.getControlPointCount(2), c.nv) << c.what;
        expectValid(c.s);
    }

    // A 4-point cubic u direction with its first line selected changes nothing, and no v line
    // goes in the same call; with no u line selected the v line still goes.
    const Na3DNurbsSurface narrow = openSurface(clampedKnots(4, 3), clampedKnots(6, 3), 3, 3);
    Na3DNurbsSurface s = narrow;
    deleteSurfaceBreakLines(s, bitsOf(2 + 4, {0, 2 + 1}));
    EXPECT_EQ(s.getControlPointCount(1), 4);
    EXPECT_EQ(s.getControlPointCount(2), 6);
    s = narrow;
    deleteSurfaceBreakLines(s, bitsOf(2 + 4, {2 + 1}));
    EXPECT_EQ(s.getControlPointCount(2), 5);
}

TEST(SurfaceBreakLines, QuarticDirectionLosesADegreeAtItsFirstLine) {
    Na3DNurbsSurface s = openSurface({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, clampedKnots(4, 3), 4, 3);
    deleteSurfaceBreakLines(s, bitsOf(2 + 2, {0}));
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_EQ(s.getControlPointCount(1), 4);
    expectKnots(s.getKnots(1), {0, 0, 0, 0, 1, 1, 1, 1});
}

TEST(SurfaceCreases, BothDirectionsInOneCallKeepTheShape) {
    const Na3DNurbsSurface base = openSurface(clampedKnots(6, 3), clampedKnots(5, 3), 3, 3);
    Na3DNurbsSurface s = base;
    // u line 1 (knot 1) and v line 1 (knot 1).
    addSurfaceCreases(s, bitsOf(4 + 3, {1, 4 + 1}));
    EXPECT_EQ(s.getKnotMultiplicity(1.0, 1), 3);
    EXPECT_EQ(s.getKnotMultiplicity(1.0, 2), 3);
    EXPECT_EQ(s.getControlPointCount(1), 8);
    EXPECT_EQ(s.getControlPointCount(2), 7);
    EXPECT_LT(maxSurfaceDeviation(base, s), 1e-9);
    expectValid(s);
    const int cu = NaBreakPoints::count(s.getKnotCount(1), 3, false);
    const int cv = NaBreakPoints::count(s.getKnotCount(2), 3, false);
    std::vector<bool> sel(cu + cv, false);
    sel[1] = sel[2] = sel[3] = true;
    removeSurfaceCreases(s, sel);
    EXPECT_EQ(s.getKnotMultiplicity(1.0, 1), 1);
    EXPECT_EQ(s.getKnotMultiplicity(1.0, 2), 3) << "v was not selected";
    expectValid(s);
}
