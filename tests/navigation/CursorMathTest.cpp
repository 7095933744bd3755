// The arithmetic of the 3D cursor and drawing-plane tools, without windows.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "navigation/NaCursorMath.h"

using namespace NaCursorMath;

namespace {
void expectNear(const Na3DPoint& a, const Na3DPoint& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
}  // namespace

TEST(CursorMath, ApplyRepeatsItsStepUntilTheFieldsChange) {
    NaApplyRepeat<2> repeat;
    const std::array<double, 2> initial = {0, 100};
    repeat.reset(initial);
    // The first Apply places the typed values.
    EXPECT_EQ(repeat.step({10, 100}, initial), (std::array<double, 2>{10, 100}));
    // Each further Apply without edits moves again by typed - initial.
    EXPECT_EQ(repeat.step({10, 100}, initial), (std::array<double, 2>{20, 100}));
    EXPECT_EQ(repeat.step({20, 100}, initial), (std::array<double, 2>{30, 100}));
    // Differences within 5e-05 are no edit.
    EXPECT_EQ(repeat.step({30.00001, 100}, initial), (std::array<double, 2>{40, 100}));
    // A new value starts over from it.
    EXPECT_EQ(repeat.step({5, 90}, initial), (std::array<double, 2>{5, 90}));
    EXPECT_EQ(repeat.step({5, 90}, initial), (std::array<double, 2>{10, 80}));
}

TEST(CursorMath, SizesNeverGoBelowZeroAndCubesFollowX) {
    const std::array<double, 3> initial = {10, 20, 30};
    EXPECT_EQ(sizesFromDelta(initial, {-15, 5, -30}, false), (std::array<double, 3>{0, 25, 0}));
    EXPECT_EQ(sizesFromDelta(initial, {2, 5, -30}, true), (std::array<double, 3>{12, 12, 12}));
    EXPECT_EQ(sizesFromDelta(initial, {-40, 5, 0}, true), (std::array<double, 3>{0, 0, 0}));
}

TEST(CursorMath, NormalsGiveTheCursorsZAxis) {
    double a[3];
    anglesFromNormal(Na3DPoint(0, 0, 1), a);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0);
    // Straight down: upside down.
    anglesFromNormal(Na3DPoint(0, 0, -1), a);
    EXPECT_EQ(a[0], 0);
    EXPECT_DOUBLE_EQ(a[1], -3.14159265358979);
    EXPECT_EQ(a[2], 0);
    expectNear(zAxisOf(a), Na3DPoint(0, 0, -1), 1e-12);
    // A slanted face: the cursor's Z axis is its normal.
    const Na3DPoint n = Na3DPoint(1, 2, 2).normalized();
    anglesFromNormal(n, a);
    expectNear(zAxisOf(a), n);
}

TEST(CursorMath, PlacingAFaceOnThePickedPoint) {
    const double upright[3] = {0, 0, 0};
    const Na3DPoint p(1, 2, 3);
    expectNear(placedCentre(p, 0, upright, 10), p);
    expectNear(placedCentre(p, 1, upright, 10), Na3DPoint(1, 2, 8));   // bottom face on p
    expectNear(placedCentre(p, 2, upright, 10), Na3DPoint(1, 2, -2));  // top face on p
    double down[3];
    anglesFromNormal(Na3DPoint(0, 0, -1), down);
    expectNear(placedCentre(p, 1, down, 10), Na3DPoint(1, 2, -2));
}

TEST(CursorMath, TwoPointsGiveCentreAxisAndHeight) {
    Na3DPoint centre;
    double angles[3], height = 0;
    // On a vertical line, in either order: angles 0, midpoint, distance.
    for (const auto& [a, b] : {std::pair{Na3DPoint(1, 1, 0), Na3DPoint(1, 1, 8)},
                               std::pair{Na3DPoint(1, 1, 8), Na3DPoint(1, 1, 0)}}) {
        ASSERT_TRUE(frameFromTwoPoints(a, b, centre, angles, height));
        expectNear(centre, Na3DPoint(1, 1, 4));
        EXPECT_EQ(angles[0], 0);
        EXPECT_EQ(angles[1], 0);
        EXPECT_EQ(angles[2], 0);
        EXPECT_DOUBLE_EQ(height, 8);
    }
    ASSERT_TRUE(frameFromTwoPoints(Na3DPoint(0, 0, 0), Na3DPoint(3, 0, 4), centre, angles, height));
    EXPECT_DOUBLE_EQ(height, 5);
    expectNear(zAxisOf(angles), Na3DPoint(0.6, 0, 0.8));
    // Equal points make no cursor.
    EXPECT_FALSE(
        frameFromTwoPoints(Na3DPoint(2, 2, 2), Na3DPoint(2, 2, 2), centre, angles, height));
}

TEST(CursorMath, BaseChangesKeepTheFaceInPlace) {
    const Na3DPoint c(0, 0, 10), o(0, 0, 5);  // half the height along Z
    struct Case {
        int from, to;
        Na3DPoint centre;
    };
    // Bases of the drag tool: 0 bottom, 1 centre, 2 top.
    const Case cases[] = {
        {0, 1, Na3DPoint(0, 0, 5)},  {0, 2, Na3DPoint(0, 0, 0)},  {1, 0, Na3DPoint(0, 0, 15)},
        {1, 2, Na3DPoint(0, 0, 5)},  {2, 0, Na3DPoint(0, 0, 20)}, {2, 1, Na3DPoint(0, 0, 15)},
        {1, 1, Na3DPoint(0, 0, 10)},
    };
    for (const Case& k : cases) expectNear(centreForBaseChange(c, k.from, k.to, o), k.centre);
    // There and back returns the cursor to where it was.
    expectNear(centreForBaseChange(centreForBaseChange(c, 0, 2, o), 2, 0, o), c);
}

TEST(CursorMath, DragBoxesSitOnThePlaneByTheirBase) {
    const Na3DPoint anchor(0, 0, 0), g(4, 2, 0), half(0, 0, 3);
    struct Case {
        bool fromCentre;
        int base;
        Na3DPoint centre;
    };
    const Case cases[] = {
        {false, 0, Na3DPoint(2, 1, 3)},  {false, 1, Na3DPoint(2, 1, 0)},
        {false, 2, Na3DPoint(2, 1, -3)}, {true, 0, Na3DPoint(0, 0, 3)},
        {true, 1, Na3DPoint(0, 0, 0)},   {true, 2, Na3DPoint(0, 0, -3)},
    };
    for (const Case& k : cases)
        expectNear(dragBoxCentre(anchor, g, half, k.fromCentre, k.base), k.centre);
}

TEST(CursorMath, HeightDragStopsAtZero) {
    const Na3DPoint up(0, 0, 1);
    // Bottom face stays: a drag up by 3 grows the height by 3, a drag down past the bottom
    // stops at height 0 instead of flipping the cursor.
    EXPECT_DOUBLE_EQ(heightDragAmount(Na3DPoint(0, 0, 3), up, 0, 10), 3);
    EXPECT_DOUBLE_EQ(heightDragAmount(Na3DPoint(0, 0, -30), up, 0, 10), -10);
    // Centre stays: twice the drag; top stays: the height shrinks when dragged up.
    EXPECT_DOUBLE_EQ(heightDragAmount(Na3DPoint(0, 0, 3), up, 1, 10), 6);
    EXPECT_DOUBLE_EQ(heightDragAmount(Na3DPoint(0, 0, 3), up, 2, 10), -3);
}

TEST(CursorMath, MovedPlanesKeepTheirAxes) {
    const Na3DTriangle plane(Na3DPoint(1, 1, 1), Na3DPoint(101, 1, 1), Na3DPoint(1, 1, 101));
    const Na3DTriangle moved = planeAt(plane, Na3DPoint(5, -2, 0));
    expectNear(moved.getPoint0(), Na3DPoint(5, -2, 0));
    expectNear(moved.getPoint1() - moved.getPoint0(), Na3DPoint(100, 0, 0));
    expectNear(moved.getPoint2() - moved.getPoint0(), Na3DPoint(0, 0, 100));
}
