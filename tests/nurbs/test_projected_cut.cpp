#include <gtest/gtest.h>

#include "FigureEditTestUtil.h"
#include "nurbs/NaProjectedCut.h"

using namespace nurbstest;
using namespace NaProjectedCut;

namespace {

// A plain top view: 10 pixels a unit, y downwards, origin at (100, 100).
void topView(double& x, double& y, const Na3DPoint& p) {
    x = 100 + 10 * p.x;
    y = 100 - 10 * p.y;
}

// The world point that the top view shows at window (x, y), on z = 5 (the drawn line's plane).
Na3DPoint at(double x, double y) {
    return Na3DPoint((x - 100) / 10, (100 - y) / 10, 5);
}

// A flat open cubic along x from 0 to 6 at y = 0 (z varies; the view does not see it).
Na3DNurbsCurve flatCurve() {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < 7; ++i) pts.push_back(H(i, 0, std::sin(i * 0.8), 1.0 + 0.2 * (i % 2)));
    return Na3DNurbsCurve(clampedKnots(7, 3), pts, 3, false);
}

}  // namespace

TEST(ProjectedCut, EachPieceOfTheStrokeGivesItsNearestCrossing) {
    const Na3DNurbsCurve c = flatCurve();
    // One vertical piece at x = 2.5 crossing y = 0.
    std::vector<double> t = findCurveCrossings(c, {at(125, 80), at(125, 130)}, topView);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(P(c, t[0]).x, 2.5, 1e-9);

    // Three pieces, each crossing once: three parameters in piece order.
    t = findCurveCrossings(c, {at(110, 80), at(110, 120), at(130, 80), at(150, 120)}, topView);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(P(c, t[0]).x, 1.0, 1e-9);
    EXPECT_NEAR(P(c, t[1]).x, 2.0, 1e-9);
    EXPECT_NEAR(P(c, t[2]).x, 4.0, 1e-9);

    // A stroke that misses the curve's window box finds nothing.
    EXPECT_TRUE(findCurveCrossings(c, {at(110, 10), at(150, 20)}, topView).empty());
    // Fewer than two stroke points make no piece.
    EXPECT_TRUE(findCurveCrossings(c, {at(110, 80)}, topView).empty());
}

TEST(ProjectedCut, OnePieceCrossingTwiceKeepsTheCrossingNearItsStart) {
    // A closed loop around the origin; one horizontal piece passes through it twice.
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < 6; ++i) {
        const double a = i * 2 * M_PI / 6;
        pts.push_back(H(3 * std::cos(a), 3 * std::sin(a), 0));
    }
    const Na3DNurbsCurve loop(uniformKnots(13), pts, 3, true);
    const std::vector<double> t = findCurveCrossings(loop, {at(40, 100), at(160, 100)}, topView);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_LT(P(loop, t[0]).x, 0.0) << "the crossing on the piece's starting side";
}

TEST(ProjectedCut, SurfaceCrossingsGoIntoTheDirectionOfTheKnotLineCrossed) {
    // A flat bicubic: x depends on u alone, y on v alone (range u 0..4, v 0..2).
    Na3DNurbsSurface flat = openSurface(clampedKnots(7, 3), clampedKnots(5, 3), 3, 3);
    for (int iv = 0; iv < 5; ++iv)
        for (int iu = 0; iu < 7; ++iu) flat.setControlPoint(Na3DPoint(iu, iv, 0), iu, iv);

    // A vertical piece at x = 2.1 crosses the iso-line v = 0 (y = 0): a new u knot there.
    std::vector<SurfaceCrossing> c =
        findSurfaceCrossings(flat, {at(121, 95), at(121, 105)}, topView);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].dir, 1);
    Na3DPoint q;
    ASSERT_TRUE(flat.getPoint(q, c[0].param, 0.0));
    EXPECT_NEAR(q.x, 2.1, 1e-6);

    // A horizontal piece at y = 0.5 across the iso-line u = 1: a new v knot at y = 0.5.
    Na3DPoint k1;
    ASSERT_TRUE(flat.getPoint(k1, 1.0, 0.0));
    const double wx = 100 + 10 * k1.x;
    c = findSurfaceCrossings(flat, {at(wx - 3, 95), at(wx + 3, 95)}, topView);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].dir, 2);
    ASSERT_TRUE(flat.getPoint(q, 1.0, c[0].param));
    EXPECT_NEAR(q.y, 0.5, 1e-6);

    // Both pieces in one stroke: one crossing each, in piece order; a miss finds nothing.
    c = findSurfaceCrossings(flat, {at(121, 95), at(121, 105), at(wx - 3, 95), at(wx + 3, 95)},
                             topView);
    EXPECT_GE(c.size(), 2u);
    EXPECT_EQ(c.front().dir, 1);
    EXPECT_EQ(c.back().dir, 2);
    EXPECT_TRUE(findSurfaceCrossings(flat, {at(300, 300), at(310, 320)}, topView).empty());
}
