// The arithmetic of the viewpoint tools, the panels and the mini views, without windows: known
// answers as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "document/NaViewCamera.h"
#include "foundation/NaConstants.h"
#include "navigation/NaNavigationMath.h"

using namespace NaNavMath;

TEST(NavigationMath, AngleRanges) {
    struct Case {
        double in, typed, wrapped, turns;
    };
    // Typed angles of the panel, the manager's remainder rule and whole turns.
    const Case cases[] = {
        {200, -160, -160, -160}, {540, -180, -180, 180}, {-200, 160, 160, 160},
        {90, 90, 90, 90},        {180, 180, 180, 180},   {-180, -180, -180, -180},
        {-540, 180, 180, -180},  {725, -355, 5, 5},      {-725, 355, -5, -5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(reduceTypedAngle(c.in), c.typed) << c.in;
        EXPECT_DOUBLE_EQ(wrapAngle(c.in), c.wrapped) << c.in;
        EXPECT_DOUBLE_EQ(wrapByTurns(c.in), c.turns) << c.in;
        EXPECT_DOUBLE_EQ(wrapAngle(c.typed), wrapAngle(c.in)) << "the manager settles the rest";
        EXPECT_GE(wrapByTurns(c.in), -180);
        EXPECT_LE(wrapByTurns(c.in), 180);
    }
    // A left drag of 360 pixels in the panel leaves the angle where it was.
    EXPECT_DOUBLE_EQ(wrapDragAngle(30 - 360), 30);
    EXPECT_DOUBLE_EQ(wrapDragAngle(-100 + 360), -100);
}

TEST(NavigationMath, ScrollBarsWrapByLinesAndStopByPages) {
    struct Case {
        int start;
        NaScrollCode code;
        int track;
        bool applies;
        int end;
    };
    const Case cases[] = {
        {180, NaScrollCode::LineDown, 0, true, -180}, {-180, NaScrollCode::LineUp, 0, true, 180},
        {10, NaScrollCode::LineDown, 0, true, 11},    {10, NaScrollCode::LineUp, 0, true, 9},
        {180, NaScrollCode::PageDown, 0, true, 180},  {175, NaScrollCode::PageDown, 0, true, 180},
        {-175, NaScrollCode::PageUp, 0, true, -180},  {0, NaScrollCode::PageUp, 0, true, -10},
        {0, NaScrollCode::ThumbTrack, 42, true, 42},  {7, NaScrollCode::Other, 42, false, 7},
    };
    for (const Case& c : cases) {
        int p = c.start;
        EXPECT_EQ(scrollPosition(p, c.code, c.track), c.applies);
        EXPECT_EQ(p, c.end) << "from " << c.start;
    }
}

TEST(NavigationMath, ZoomFactorsAndLimits) {
    // A rectangle 1 pixel high and 200 wide is a click: x1.5.
    NaZoomFactor z = zoomFactor(100, 100, 300, 101, 400, 300);
    EXPECT_TRUE(z.click);
    EXPECT_DOUBLE_EQ(z.factor, 1.5);
    // 100 x 50 in a 400 x 300 view: the smaller of 4 and 6.
    z = zoomFactor(10, 20, 110, 70, 400, 300);
    EXPECT_FALSE(z.click);
    EXPECT_DOUBLE_EQ(z.factor, 4);
    z = zoomFactor(110, 70, 10, 20, 400, 300);
    EXPECT_DOUBLE_EQ(z.factor, 4);

    // The drag-zoom tool: down the full height x2.5, up two thirds gives 0 and stops at 0.01,
    // and the scale never passes 100.
    EXPECT_DOUBLE_EQ(dragZoomScale(1, 0, 300, 300), 2.5);
    EXPECT_DOUBLE_EQ(dragZoomScale(1, 300, 100, 300), 0.01);
    EXPECT_DOUBLE_EQ(dragZoomScale(90, 0, 300, 300), 100);
    // The pad's and the mini view's drag: down the full height doubles, up the full height
    // gives 0.01, no upper limit.
    EXPECT_DOUBLE_EQ(linearZoomScale(3, 0, 200, 200), 6);
    EXPECT_DOUBLE_EQ(linearZoomScale(3, 200, 0, 200), 0.01);
    EXPECT_DOUBLE_EQ(linearZoomScale(90, 0, 200, 200), 180);

    // One wheel notch x1.12 forwards, /1.12 backwards, within 0.01..100.
    EXPECT_DOUBLE_EQ(wheelZoomScale(1, 120), 1.12);
    EXPECT_DOUBLE_EQ(wheelZoomScale(1, -120), 1 / 1.12);
    EXPECT_DOUBLE_EQ(wheelZoomScale(99, 120), 100);
    EXPECT_DOUBLE_EQ(wheelZoomScale(0.0105, -120), 0.01);
}

TEST(NavigationMath, PerspectiveToolValues) {
    // A drag left by half the width gives the factor 0 and the smallest values.
    const double f = perspectiveDragFactor(-200, 0, 400, 300);
    EXPECT_DOUBLE_EQ(f, 0);
    EXPECT_DOUBLE_EQ(dragScreenDistance(3, f), 0.00005);
    EXPECT_DOUBLE_EQ(dragPerspectiveAngle(30, f), 0.00005);
    EXPECT_DOUBLE_EQ(dragPerspectiveAngle(60, 3), 90 - 0.00005);
    EXPECT_DOUBLE_EQ(perspectiveDragFactor(0, -150, 400, 300), 2);

    double angle = 95, distance = 0;
    clampPerspectiveInput(angle, distance);
    EXPECT_DOUBLE_EQ(angle, 90);
    EXPECT_DOUBLE_EQ(distance, 0.00005);
    angle = -3;
    clampPerspectiveInput(angle, distance);
    EXPECT_DOUBLE_EQ(angle, 0.00005);

    EXPECT_EQ(checkPerspectiveInput(95, 1),
              L"パース角度は、０度から９０度の間の角度を指定してください。");
    // The angle is checked first.
    EXPECT_EQ(checkPerspectiveInput(0, 0),
              L"パース角度は、０度から９０度の間の角度を指定してください。");
    EXPECT_EQ(checkPerspectiveInput(45, 0), L"画面までの距離は、０より大きな値を指定して下さい。");
    EXPECT_TRUE(checkPerspectiveInput(90, 0.00005).empty());
}

TEST(NavigationMath, TripodFollowsTheAngles) {
    // At rest X points at the viewer, Y to the right and Z up.
    const double rest[3] = {0, 0, 0};
    NaTripodAxis x = tripodAxis(rest, 0, 30), y = tripodAxis(rest, 1, 30),
                 z = tripodAxis(rest, 2, 30);
    EXPECT_EQ(x.dx, 0);
    EXPECT_EQ(x.dy, 0);
    EXPECT_FALSE(x.away);
    EXPECT_EQ(y.dx, 30);
    EXPECT_EQ(y.dy, 0);
    EXPECT_EQ(z.dx, 0);
    EXPECT_EQ(z.dy, -30);
    // Turned half a turn about Z: Y points left and X away from the viewer (dotted).
    const double turned[3] = {0, 0, 180};
    EXPECT_EQ(tripodAxis(turned, 1, 30).dx, -30);
    EXPECT_TRUE(tripodAxis(turned, 0, 30).away);
}

TEST(NavigationMath, PresetsStandardViewsAndNames) {
    EXPECT_EQ(std::size(kAnglePresets), 14u);
    auto find = [](int button) {
        for (const NaAnglePreset& p : kAnglePresets)
            if (p.button == button) return p;
        return NaAnglePreset{0, 999, 999};
    };
    EXPECT_DOUBLE_EQ(find(1495).y, -90);
    EXPECT_DOUBLE_EQ(find(1495).z, -90);
    EXPECT_DOUBLE_EQ(find(1498).y, 90);
    EXPECT_DOUBLE_EQ(find(1509).z, -135);
    EXPECT_DOUBLE_EQ(find(1496).z, 180);
    // Front, side and top as the editing views have them.
    EXPECT_EQ(std::vector<double>(kFrontView, kFrontView + 3), (std::vector<double>{0, 0, -90}));
    EXPECT_EQ(std::vector<double>(kSideView, kSideView + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(kTopView, kTopView + 3), (std::vector<double>{0, -90, -90}));
    // Four saved positions propose 視点5, whatever their names.
    EXPECT_EQ(proposedEyePositionName(4), L"視点5");
    EXPECT_EQ(proposedEyePositionName(0), L"視点1");
}

TEST(NavigationMath, TrackballTurnsHalfATurnAcrossTheShorterSide) {
    NaViewCamera camera;
    camera.setViewport(400, 300);
    Na3DTMatrix viewToWorld;
    camera.getViewToWorldMatrix(viewToWorld);
    const double rest[3] = {0, 0, 0};
    double out[3];
    ASSERT_TRUE(trackballStep(viewToWorld, nullptr, 300, 0, 300, rest, out));
    EXPECT_NEAR(out[0], 0, 1e-9);
    EXPECT_NEAR(out[1], 0, 1e-9);
    EXPECT_NEAR(std::fabs(out[2]), 180, 1e-9);
    // A vertical drag of half the side turns a quarter about the screen's horizontal axis.
    ASSERT_TRUE(trackballStep(viewToWorld, nullptr, 0, 150, 300, rest, out));
    EXPECT_NEAR(std::fabs(out[1]), 90, 1e-6);
    // No movement: no axis, nothing changes.
    out[0] = out[1] = out[2] = 7;
    EXPECT_FALSE(trackballStep(viewToWorld, nullptr, 0, 0, 300, rest, out));
    EXPECT_EQ(out[2], 7);
}
