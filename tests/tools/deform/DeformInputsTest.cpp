// What the deformation tools take from the user, without a display: the panel's repeated apply,
// the drag's scale, and the checks of the axis dialogs.
#include <gtest/gtest.h>

#include <QPoint>

#include "tools/deform/NaDeformAxisInput.h"
#include "tools/deform/NaDeformPanelValues.h"
#include "tools/deform/NaDeformToolInfo.h"
#include "tools/deform/NaGlobalCPointMoveHandler.h"

TEST(DeformPanelValues, ApplyRepeatsTheLastStepUntilSomethingIsTyped) {
    NaDeformPanelValues v;
    v.amountField = 10;
    const double expected[] = {10, 20, 30};
    for (double e : expected) {
        v.apply();
        EXPECT_EQ(v.amountField, e);
    }
    // A new value starts again from it.
    v.amountField = 5;
    v.apply();
    EXPECT_EQ(v.amountField, 5);
    v.apply();
    EXPECT_EQ(v.amountField, 10);
    // A drag to 45 makes 45 the step: Apply then gives 90.
    v.setAmount(45);
    v.apply();
    EXPECT_EQ(v.amountField, 90);
    // "0" clears the amount and the step; the range stays, clamped.
    v.rangeField = 1.5f;
    v.zero();
    EXPECT_EQ(v.amountField, 0);
    EXPECT_EQ(v.rangeField, 1);
    v.apply();
    EXPECT_EQ(v.amountField, 0);
    v.rangeField = -2;
    v.apply();
    EXPECT_EQ(v.rangeField, 0);
}

TEST(DeformPanelValues, ADragAcrossTheSmallerSideIsOneUnit) {
    using H = NaGlobalCPointMoveHandler;
    // Right and up increase the value; the smaller side of the view is the unit.
    EXPECT_DOUBLE_EQ(H::dragDelta({0, 0}, {400, 0}, 400, 400), 1);
    EXPECT_DOUBLE_EQ(H::dragDelta({0, 300}, {0, 0}, 400, 300), 1);
    EXPECT_DOUBLE_EQ(H::dragDelta({10, 10}, {-90, 110}, 200, 800), -1);
    EXPECT_EQ(H::dragDelta({0, 0}, {50, 0}, 0, 300), 0) << "a view without area";
    // A left drag across a square view: the twist turns 360 degrees further, the bend 180,
    // the others change by 2; a right drag stops at 0 (the bend at NaEpsilon).
    EXPECT_EQ(naDeformToolInfo(NaDeformKind::Twist).dragFactor, 360);
    EXPECT_EQ(naDeformToolInfo(NaDeformKind::Bend).dragFactor, 180);
    EXPECT_EQ(naDeformToolInfo(NaDeformKind::Bend).rangeMinimum, 5e-05);
    for (NaDeformKind k : {NaDeformKind::Taper, NaDeformKind::Wring, NaDeformKind::Shear,
                           NaDeformKind::Crush, NaDeformKind::Pinch}) {
        EXPECT_EQ(naDeformToolInfo(k).dragFactor, 2);
        EXPECT_EQ(naDeformToolInfo(k).rangeMinimum, 0);
    }
    for (int mode = 34; mode <= 40; ++mode)
        ASSERT_NE(naDeformToolInfoForMode(mode), nullptr) << mode;
    EXPECT_EQ(std::wstring(naDeformToolInfo(NaDeformKind::Crush).prompt),
              L"左ドラッグ：図形を縮めたり伸ばしたりします。　右ドラッグ：変形する範囲を指定します。");
}

TEST(DeformAxisInput, NullAndParallelDirectionsAreRefused) {
    using namespace NaDeformAxisInput;
    EXPECT_EQ(checkDirection({0, 0, 1}), L"");
    // The components are compared, not the length.
    EXPECT_EQ(checkDirection({0.0001, 0, 0}), L"");
    EXPECT_EQ(checkDirection({0, 0, 0}),
              L"中心軸の方向は、長さが０より大きいベクトルで指定して下さい。");
    EXPECT_EQ(checkFrame({1, 0, 0}, {0, 0, 1}), L"");
    EXPECT_EQ(checkFrame({0, 0, 0}, {0, 0, 1}),
              L"中心軸の方向は、長さが０より大きいベクトルを指定して下さい。");
    EXPECT_EQ(checkFrame({1, 0, 0}, {0, 0, 0}),
              L"基準軸の方向は、長さが０より大きいベクトルを指定して下さい。");
    EXPECT_EQ(checkFrame({0, 2, 0}, {0, -3, 0}), L"中心軸と基準軸には、平行でない方向を指定して下さい。");
    EXPECT_EQ(checkFrame({1, 1, 0}, {2, 2, 0}), L"中心軸と基準軸には、平行でない方向を指定して下さい。");
}

TEST(DeformAxisInput, CursorAndViewAxes) {
    using namespace NaDeformAxisInput;
    Na3DPoint x, z;
    const double none[3] = {0, 0, 0};
    cursorAxes(none, x, z);
    EXPECT_EQ(x, Na3DPoint(1, 0, 0));
    EXPECT_EQ(z, Na3DPoint(0, 0, 1));
    const double turned[3] = {90, 0, 0};  // a quarter turn about X takes Z to -Y
    cursorAxes(turned, x, z);
    EXPECT_EQ(z, Na3DPoint(0, -1, 0));
    // A view looking down -Y with +Z up (a front view), shifted: up is +Z, into the screen +Y.
    Na3DTMatrix m(1, 0, 0, 5, 0, 0, -1, 7, 0, 1, 0, 9, 0, 0, 0, 1);
    Na3DPoint up, forward;
    viewAxes(m, up, forward);
    EXPECT_EQ(up, Na3DPoint(0, 0, 1));
    EXPECT_EQ(forward, Na3DPoint(0, 1, 0));
}
