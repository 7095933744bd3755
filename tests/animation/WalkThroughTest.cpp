// The walk-through: the camera step of each drag mode (plain arithmetic), and the tool in the
// running application: a drag up the whole view walks forward by twice the viewing distance, the
// speed bar and the tilt box, and the recorded positions becoming one camera path at the end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <vector>

#include "animation/NaWalkThroughHandler.h"
#include "animation/NaWalkThroughMove.h"
#include "animation/ui/NaWalkThroughDlg.h"
#include "app/NaFramePane.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "figures/NaAppSession.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "foundation/Na3DTMatrix.h"
#include "navigation/ui/NaEyePositionsDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// A camera looking along +X with up +Z at the centre of a box of half extents (3, 4, 12): the
// viewing distance (half diagonal) is 13.
NaWalkDrag lookingAlongX(int mode) {
    NaWalkDrag d;
    d.mode = mode;
    const double b[6] = {3, -3, 4, -4, 12, -12};
    for (int k = 0; k < 6; ++k) d.box[k] = b[k];
    d.direction = Na3DPoint(1, 0, 0);
    d.up = Na3DPoint(0, 0, 1);
    d.angles[0] = 10;
    d.angles[1] = 20;
    d.angles[2] = 30;
    return d;
}

double centre(const double box[6], int axis) {
    return (box[2 * axis] + box[2 * axis + 1]) / 2;
}

}  // namespace

TEST(WalkThroughMove, EachModeMovesOrTurnsTheSavedCamera) {
    CTalvixDoc doc;
    double box[6], angles[3];
    bool setsAngles = true;

    // Forward by the whole height: twice the viewing distance times the speed.
    NaWalkDrag forward = lookingAlongX(0);
    forward.fy = 1;
    forward.speed = 0.5;
    forward.direction = Na3DPoint(0.6, 0, 0.8);
    naWalkThroughMove(doc, forward, box, setsAngles, angles);
    EXPECT_FALSE(setsAngles);
    EXPECT_NEAR(centre(box, 0), 0.6 * 13, 1e-9);
    EXPECT_NEAR(centre(box, 2), 0.8 * 13, 1e-9);
    forward.moveOnXYPlane = true;
    naWalkThroughMove(doc, forward, box, setsAngles, angles);
    EXPECT_NEAR(centre(box, 2), 0, 1e-12) << "the height above the world XY plane stays";

    // Sideways with a tilted coordinate system: only the motion along its Z axis goes.
    Na3DTMatrix turn;
    setRotateXYZMatrix(turn, 0.5, 0, 0);
    auto* tilted = new Na3DViewUserCoordSystemData(L"傾き", turn, nullptr);
    ASSERT_TRUE(doc.AddUserCoordSystem(tilted));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(static_cast<int>(doc.m_userCoordSystems.size()) - 1,
                                              false));
    NaWalkDrag side = lookingAlongX(1);
    side.fx = 0.2;
    side.moveOnXYPlane = true;
    naWalkThroughMove(doc, side, box, setsAngles, angles);
    Na3DPoint origin, x, y, z;
    doc.GetCurrentUCSFrame(origin, x, y, z);
    const Na3DPoint moved(centre(box, 0), centre(box, 1), centre(box, 2));
    EXPECT_NEAR(dotProduct(moved, z), 0, 1e-9);
    EXPECT_GT(moved.length(), 1) << "the motion across the system's Z axis stays";

    // Tilt: the roll follows the horizontal offset, the box stays.
    NaWalkDrag tilt = lookingAlongX(3);
    tilt.fx = 0.5;
    naWalkThroughMove(doc, tilt, box, setsAngles, angles);
    EXPECT_TRUE(setsAngles);
    EXPECT_DOUBLE_EQ(angles[0], 10 - 45);
    EXPECT_DOUBLE_EQ(angles[2], 30);
    EXPECT_DOUBLE_EQ(box[0], 3);

    EXPECT_DOUBLE_EQ(naWalkThroughWrapAngle(190), -170);
    EXPECT_DOUBLE_EQ(naWalkThroughWrapAngle(-200), 160);
    EXPECT_DOUBLE_EQ(naWalkThroughWrapAngle(45), 45);
    EXPECT_DOUBLE_EQ(naWalkPositionToSpeed(0), 0.01);
    EXPECT_DOUBLE_EQ(naWalkPositionToSpeed(100), 10);
    EXPECT_EQ(naWalkSpeedToPosition(100), 100);
    EXPECT_EQ(naWalkSpeedToPosition(1.25), 12);
}

TEST(WalkThroughSession, DraggingWalksAndRecordedKeysBecomeAPath) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    // One path exists already: the recorded one is number 2.
    auto* existing = new Na3DViewCameraPath();
    s.document().m_figures.push_back(existing);

    ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("ウォークスルー...")}));
    EXPECT_EQ(s.manager()->getMode(), 8);
    auto* tool = dynamic_cast<NaWalkThroughHandler*>(s.manager()->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaWalkThroughDlg* dlg = tool->dialog();
    ASSERT_TRUE(QTest::qWaitFor([dlg] { return dlg->isVisible(); }));
    Na3DView* view = s.manager()->getMainView();
    ASSERT_TRUE(view->frame->isPerspective()) << "the main view is switched to perspective";
    EXPECT_EQ(s.manager()->lastStatusText(), L"ドラッグ：カメラを前後に移動させます。");

    // The speed bar: 0 gives 0.01, the far end 10; then back to 1.
    dlg->speedBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ(dlg->speed, 0.01);
    dlg->speedBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_DOUBLE_EQ(dlg->speed, 10);
    dlg->speedBar()->setSliderPosition(10);
    dlg->speedBar()->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_DOUBLE_EQ(dlg->speed, 1);

    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1482")), Qt::LeftButton);
    Na3DPoint e0, d0, u0;
    ASSERT_TRUE(view->frame->getEye(e0, d0, u0));
    double box[6];
    view->frame->getViewBox(box);
    const double U = std::sqrt(std::pow(box[0] - box[1], 2) + std::pow(box[2] - box[3], 2) +
                               std::pow(box[4] - box[5], 2)) /
                     2;

    // A drag from the bottom edge to the top edge walks forward by 2 U.
    const int h = view->clientHeight(), w = view->clientWidth();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(w / 2, h - 1));
    QTest::mouseMove(view, QPoint(w / 2, h / 2));
    QTest::mouseMove(view, QPoint(w / 2, -1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(w / 2, -1));
    NaAppSession::settle();
    Na3DPoint e1, d1, u1;
    ASSERT_TRUE(view->frame->getEye(e1, d1, u1));
    const Na3DPoint step = e1 - e0;
    EXPECT_NEAR(step.length(), 2 * U * double(h) / h, U * 0.02);
    EXPECT_NEAR(dotProduct(step.normalized(), d0.normalized()), 1.0, 1e-6);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1482")), Qt::LeftButton);

    // The tilt box: off while tilting returns to forward and back and disables the tilt mode.
    QTest::mouseClick(dlg->modeButton(3), Qt::LeftButton);
    EXPECT_EQ(dlg->mode, 3);
    QTest::mouseClick(dlg->tiltBox(), Qt::LeftButton, {},
                      QPoint(6, dlg->tiltBox()->height() / 2));
    EXPECT_EQ(dlg->mode, 0);
    EXPECT_FALSE(dlg->modeButton(3)->isEnabled());

    // Closing ends the tool: two keys, one undo step.
    const size_t steps = s.document().m_history.size();
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("閉じる")));
    NaAppSession::settle();
    EXPECT_EQ(s.manager()->getMode(), 0);
    ASSERT_EQ(s.document().m_figures.size(), 2u);
    auto* path = dynamic_cast<Na3DViewCameraPath*>(s.document().m_figures[1]);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getName(), L"カメラ経路2");
    ASSERT_EQ(path->path().getKeyCount(), 2);
    Na3DPoint k0, k1, look;
    path->path().getEyePoint(k0, 0);
    path->path().getEyePoint(k1, 1);
    path->path().getTargetPoint(look, 1);
    EXPECT_NEAR((k0 - e0).length(), 0, 1e-9);
    EXPECT_NEAR((k1 - e1).length(), 0, 1e-9);
    EXPECT_NEAR((look - d1).length(), 0, 1e-9);
    EXPECT_EQ(s.document().m_history.size(), steps + 1);

    // The next use shows the speed and boxes of this one, and the first mode.
    ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("ウォークスルー...")}));
    auto* again = dynamic_cast<NaWalkThroughHandler*>(s.manager()->currentHandler());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->dialog()->tiltViewpoint);
    EXPECT_EQ(again->dialog()->mode, 0);
    EXPECT_DOUBLE_EQ(again->dialog()->speed, 1);
    // Ending without a recording makes nothing.
    s.manager()->endTool();
    EXPECT_EQ(s.document().m_figures.size(), 2u);
    NaWalkThroughDlg::remembered() = NaWalkThroughDlg::Remembered();
}

// An eye position registered right after walking brings every view back as it was when shown:
// the walked main view and the other views, which kept their own look-at box while it moved.
TEST(WalkThroughSession, EyePositionRegisteredAfterWalkingFramesEveryViewAsItWas) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    Na3DViewManager* manager = s.manager();
    NaAppSession::settle(200);

    // Walk forward and to the side, then close the pane.
    ASSERT_TRUE(
        s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("ウォークスルー...")}));
    auto* tool = dynamic_cast<NaWalkThroughHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaWalkThroughDlg* dlg = tool->dialog();
    ASSERT_TRUE(QTest::qWaitFor([dlg] { return dlg->isVisible(); }));
    Na3DView* main = manager->getMainView();
    const int w = main->clientWidth(), h = main->clientHeight();
    const auto walk = [&](QPoint to) {
        QTest::mousePress(main, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
        QTest::mouseMove(main, to);
        QTest::mouseRelease(main, Qt::LeftButton, {}, to);
        NaAppSession::settle();
    };
    walk(QPoint(w / 2, h / 4));
    QTest::mouseClick(dlg->modeButton(1), Qt::LeftButton);
    walk(QPoint(w * 3 / 4, h / 3));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("閉じる")));
    NaAppSession::settle();

    // Registered by the menu, its dialog answered with OK.
    NaAppSession::onNextDialog(
        [](QDialog* d) { NaAppSession::clickButton(d, QStringLiteral("OK")); });
    ASSERT_TRUE(
        s.clickMenu({QStringLiteral("設定"), QStringLiteral("現在の視点位置を登録(&C)...")}));
    NaAppSession::settle();
    ASSERT_EQ(s.document().m_eyePositions.size(), 1u);

    struct Framing {
        double box[6], scale, shiftX, shiftY, angles[3];
    };
    const auto framings = [&] {
        std::vector<Framing> all(manager->viewCount());
        for (int i = 0; i < manager->viewCount(); ++i) {
            Na3DView* v = manager->getView(i);
            v->frame->getViewBox(all[i].box);
            v->frame->getScaleAndShift(all[i].scale, all[i].shiftX, all[i].shiftY);
            v->getViewAngles(all[i].angles[0], all[i].angles[1], all[i].angles[2]);
        }
        return all;
    };
    const std::vector<Framing> registered = framings();
    // The walk left the main view's box apart from the others'.
    const int other = manager->getView(0) == main ? 1 : 0;
    const int walked = other == 0 ? (manager->getView(1) == main ? 1 : -1) : 0;
    ASSERT_GE(walked, 0);
    EXPECT_GT(std::fabs(registered[walked].box[0] - registered[other].box[0]), 1.0);

    // The views change: fitted again, the main view turned.
    ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), QStringLiteral("フィット")}));
    ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), QStringLiteral("正面")}));
    NaAppSession::settle(200);

    // Shown from the eye-position pane.
    ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), QStringLiteral("視点一覧(&C)...")}));
    auto* pane = s.frame()->toolPane(2)->findChild<NaEyePositionsDlg*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    pane->list()->item(0)->setSelected(true);
    QTest::mouseClick(pane->button(1345), Qt::LeftButton);
    NaAppSession::settle(300);

    const std::vector<Framing> shown = framings();
    for (int i = 0; i < manager->viewCount(); ++i) {
        const Framing &a = shown[i], &b = registered[i];
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.box[k], b.box[k], 1e-9) << "view " << i;
        EXPECT_NEAR(a.scale, b.scale, 1e-12) << "view " << i;
        EXPECT_NEAR(a.shiftX, b.shiftX, 1e-12) << "view " << i;
        EXPECT_NEAR(a.shiftY, b.shiftY, 1e-12) << "view " << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.angles[k], b.angles[k], 1e-9) << "view " << i;
    }
    EXPECT_TRUE(main->frame->isPerspective());
}
