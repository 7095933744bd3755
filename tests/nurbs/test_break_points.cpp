#include <gtest/gtest.h>

#include "FigureEditTestUtil.h"
#include "nurbs/NaBreakPoints.h"

using namespace nurbstest;

namespace {

std::vector<int> setBits(const std::vector<bool>& b) {
    std::vector<int> out;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i]) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> setFlags(const std::vector<unsigned char>& f) {
    std::vector<int> out;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i]) out.push_back(static_cast<int>(i));
    return out;
}

const std::vector<double> kTripleKnot = {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 4};

}  // namespace

// The known answer: a cubic with a triple knot at 2 has 7 break points, corners at both ends
// and at the three occurrences of 2, and passes through control points 0, 4 and 8.
TEST(BreakPoints, TripleKnotCubicCornersSelectionAndInterpolatedPoints) {
    EXPECT_EQ(NaBreakPoints::count(13, 3, false), 7);
    std::vector<bool> corners;
    ASSERT_TRUE(NaBreakPoints::computeCornerBits(corners, kTripleKnot, 3, false));
    EXPECT_EQ(setBits(corners), (std::vector<int>{0, 2, 3, 4, 6}));

    std::vector<bool> sel(7, false);
    NaBreakPoints::setRunSelected(sel, 3, true, kTripleKnot, 3, false);
    EXPECT_EQ(setBits(sel), (std::vector<int>{2, 3, 4}));
    NaBreakPoints::setRunSelected(sel, 2, false, kTripleKnot, 3, false);
    EXPECT_TRUE(setBits(sel).empty());

    std::vector<unsigned char> flags;
    NaBreakPoints::interpolatedFlags(flags, corners, 9, 3, false, false);
    EXPECT_EQ(setFlags(flags), (std::vector<int>{0, 4, 8}));
}

TEST(BreakPoints, SimpleKnotsGiveEndCornersOnlyAndEndsAreNotTwins) {
    // 7 control points, simple interior knots: 5 break points, corners at the ends.
    const std::vector<double> k = clampedKnots(7, 3);
    EXPECT_EQ(NaBreakPoints::count(static_cast<int>(k.size()), 3, false), 5);
    std::vector<bool> corners;
    ASSERT_TRUE(NaBreakPoints::computeCornerBits(corners, k, 3, false));
    EXPECT_EQ(setBits(corners), (std::vector<int>{0, 4}));
    // The clamped start knot repeats below index p, but an open curve's walk stops at p.
    std::vector<bool> sel(5, false);
    NaBreakPoints::setRunSelected(sel, 0, true, k, 3, false);
    EXPECT_EQ(setBits(sel), (std::vector<int>{0}));
    NaBreakPoints::setRunSelected(sel, 4, true, k, 3, false);
    EXPECT_EQ(setBits(sel), (std::vector<int>{0, 4}));
}

TEST(BreakPoints, ClosedSelectionWrapsAcrossTheSeam) {
    // A closed cubic whose seam knot is shared by break points 0 and b - 1.
    const std::vector<double> k = {-2, -1, 0, 0, 1, 2, 3, 3, 4, 5, 6};  // n = 4, p = 3
    const int b = NaBreakPoints::count(static_cast<int>(k.size()), 3, true);
    ASSERT_EQ(b, 4);
    std::vector<bool> sel(b, false);
    NaBreakPoints::setRunSelected(sel, 0, true, k, 3, true);
    EXPECT_EQ(setBits(sel), (std::vector<int>{0, 3}));
    std::vector<bool> corners;
    ASSERT_TRUE(NaBreakPoints::computeCornerBits(corners, k, 3, true));
    EXPECT_TRUE(setBits(corners).empty()) << "a double knot is no corner of a cubic";
}

TEST(BreakPoints, SurfaceDirectionWithTripleMiddleKnotInterpolatesThroughRowThree) {
    // 4 control points, no interior knot: 2 break lines. A triple knot in the middle makes 5,
    // and the shape passes through rows 0, 3 and 6 of 7 (the last by its end corner bit).
    EXPECT_EQ(NaBreakPoints::count(8, 3, false), 2);
    const std::vector<double> k = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    EXPECT_EQ(NaBreakPoints::count(static_cast<int>(k.size()), 3, false), 5);
    std::vector<bool> corners;
    ASSERT_TRUE(NaBreakPoints::computeCornerBits(corners, k, 3, false));
    std::vector<unsigned char> flags;
    NaBreakPoints::interpolatedFlags(flags, corners, 7, 3, false, false);
    EXPECT_EQ(setFlags(flags), (std::vector<int>{0, 3, 6}));
}

TEST(BreakPoints, DegreeOneMakesEveryBreakPointACornerEvenAtDoubleKnots) {
    const std::vector<double> k = {0, 0, 1, 1, 2, 2};  // a degree-1 polyline with a double knot
    std::vector<bool> corners;
    ASSERT_TRUE(NaBreakPoints::computeCornerBits(corners, k, 1, false));
    EXPECT_EQ(setBits(corners), (std::vector<int>{0, 1, 2, 3}));
}

TEST(BreakPoints, MarkerIndicesOfEndsAndClosedCurves) {
    struct Case {
        const char* what;
        int i, b, n, p;
        bool closed, curveRule;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"open first", 0, 5, 7, 3, false, true, {0, 1}},
        {"open interior", 2, 5, 7, 3, false, true, {3}},
        {"open last, curve rule repeats n - 2", 4, 5, 7, 3, false, true, {5, 5, 6}},
        {"open last, surface rule", 4, 5, 7, 3, false, false, {5, 6}},
        {"closed degree 1, line 0 before wrapping", 0, 5, 5, 1, true, true, {-1}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        NaBreakPoints::markerIndices(got, c.i, c.b, c.n, c.p, c.closed, c.curveRule);
        EXPECT_EQ(got, c.want) << c.what;
    }
    EXPECT_EQ(NaBreakPoints::wrapIndex(-1, 5), 4);
}
