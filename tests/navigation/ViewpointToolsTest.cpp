// The viewpoint tools on real views with real mouse events: click and rectangle zoom, drag zoom,
// the sphere zoom with its return, pan and trackball turn, perspective, target and eye tools.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>

#include "NavViewFixture.h"
#include "app/NaInputEdit.h"
#include "navigation/NaExpandBySphereHandler.h"
#include "navigation/NaSetPerspectiveHandler.h"
#include "navigation/NaSetViewpointPosHandler.h"
#include "navigation/NaSetViewpointWithPosAndVHandler.h"
#include "navigation/NaViewpointExRdHandler.h"

namespace {

// Each test starts from a sphere of radius 5 about the world origin, so a pick at the origin's
// pixel hits a point 5 units from it. The tests steer tools by command number and compare the
// camera before and after a gesture. The pixel numbers belong to a view 400 wide and 300 high,
// whose centre is (200, 150).
class ViewpointTools : public NavViewFixture {
protected:
    // The base fixture is set up first, since addSphere and settle are its helpers and need what
    // it prepares.
    void SetUp() override {
        NavViewFixture::SetUp();
        addSphere(Na3DPoint(0, 0, 0), 5);
        settle();
    }
    // World point under a view pixel at the current camera. Call it before the gesture and hand
    // the result to expectShownAt afterwards; once the camera has moved, the same pixel means
    // another point.
    Na3DPoint shownAt(double x, double y) {
        Na3DPoint p;
        main->frame->screenToWorld(p, x, y);
        return p;
    }
    // Projects the point with the camera as it is now and compares whole pixels, so one pixel of
    // rounding on either axis is allowed.
    void expectShownAt(const Na3DPoint& p, const QPoint& where) {
        const QPoint q = at(p);
        EXPECT_LE(std::abs(q.x() - where.x()), 1) << q.x() << " " << where.x();
        EXPECT_LE(std::abs(q.y() - where.y()), 1) << q.y() << " " << where.y();
    }
    Na3DTMatrix viewToWorld() {
        Na3DTMatrix m;
        main->frame->getViewToWorldMatrix(m);
        return m;
    }
    // The first three rows of column c as a vector: 1 is the view's up axis and 2 its viewing axis
    // in world terms. The length isn't brought to 1, so callers normalise before taking a dot
    // product.
    static Na3DPoint column(const Na3DTMatrix& m, int c) {
        return Na3DPoint(m.get(0, c), m.get(1, c), m.get(2, c));
    }
};

// The corners (100, 100) and (200, 150) give the width ratio 400 / 100 = 4 and the height ratio
// 300 / 50 = 6. The smaller one is used, so that the whole rectangle stays in view.
TEST_F(ViewpointTools, RectangleOf100By50ZoomsFourTimesAboutItsCentre) {
    ASSERT_TRUE(manager->onCommand(32784));
    ASSERT_EQ(manager->getMode(), 1);
    ASSERT_NE(dynamic_cast<NaViewpointExRdHandler*>(manager->currentHandler()), nullptr);
    // Counted before the press, so that no rubber band is in the picture. The later bound of three
    // times is loose, because a sphere four times as wide may be cut off by the view's edge.
    const int whiteBefore = countColour(picture(), qRgb(255, 255, 255));
    const double s0 = scaleOf();
    // The rectangle's centre: (100 + 200) / 2 = 150 and (100 + 150) / 2 = 125.
    const Na3DPoint middle = shownAt(150, 125);
    press(Qt::LeftButton, QPoint(100, 100));
    moveTo(Qt::LeftButton, QPoint(150, 125));
    EXPECT_TRUE(static_cast<NaViewpointExRdHandler*>(manager->currentHandler())->hasRubberBand());
    moveTo(Qt::LeftButton, QPoint(200, 150));
    release(Qt::LeftButton, QPoint(200, 150));
    EXPECT_FALSE(static_cast<NaViewpointExRdHandler*>(manager->currentHandler())->hasRubberBand());
    EXPECT_DOUBLE_EQ(scaleOf(), 4 * s0);
    expectShownAt(middle, QPoint(200, 150));
    // The sphere now fills much more of the view.
    EXPECT_GT(countColour(picture(), qRgb(255, 255, 255)), 3 * whiteBefore);
    EXPECT_EQ(doc.GetHistoryPosition(), 0) << "viewpoint changes are no undo steps";
}

// Checks the fallback from rectangle to click. By the rectangle rule 200 by 1 pixels would give
// min(400 / 200, 300 / 1) = 2, whereas a click gives 1.5, so the two outcomes can be told apart by
// the scale.
TEST_F(ViewpointTools, ThinRectangleIsAClickAndTheRightButtonZoomsOut) {
    ASSERT_TRUE(manager->onCommand(32784));
    const double s0 = scaleOf();
    // The right button zooms out even before any left press.
    click(Qt::RightButton, QPoint(200, 150));
    EXPECT_DOUBLE_EQ(scaleOf(), s0 / 1.5);
    // 200 wide and 1 high: a click at the release point, which comes to the centre.
    const Na3DPoint released = shownAt(300, 101);
    // The click multiplies s0 / 1.5 by 1.5, which brings back s0. It centres on the release point
    // (300, 101), not on the press point or the middle of the drag.
    drag(Qt::LeftButton, {QPoint(100, 100), QPoint(200, 100), QPoint(300, 101)});
    EXPECT_DOUBLE_EQ(scaleOf(), s0);
    expectShownAt(released, QPoint(200, 150));
}

TEST_F(ViewpointTools, DragZoomStaysWithinItsLimitsAndResetsTheShift) {
    ASSERT_TRUE(manager->onCommand(32892));
    // The shift starts away from zero so that the reset is visible below.
    main->frame->setScaleAndShift(1, 0.3, -0.2);
    // The scale follows 1 + 1.5 * dy / 300 from a start of 1. Here dy is -200, which gives 1 - 1 =
    // 0, and the tool holds the result at 0.01 because a scale of zero would leave nothing to see
    // or to zoom back from.
    drag(Qt::LeftButton, {QPoint(200, 200), QPoint(200, 150), QPoint(200, 0)});
    double s, sx, sy;
    main->frame->getScaleAndShift(s, sx, sy);
    EXPECT_DOUBLE_EQ(s, 0.01) << "two thirds of the height upwards reaches 0";
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    // Back to 1, so that the next expected value is the factor itself: 1 + 1.5 * 300 / 300 = 2.5.
    main->frame->setScaleAndShift(1, 0, 0);
    drag(Qt::LeftButton, {QPoint(200, 0), QPoint(200, 300)});
    EXPECT_DOUBLE_EQ(scaleOf(), 2.5) << "down the full height";
    // The right button pans: the target moves, the scale stays.
    const Na3DPoint before = targetOf();
    drag(Qt::RightButton, {QPoint(200, 150), QPoint(260, 150)});
    EXPECT_GT((targetOf() - before).length(), 0.1);
    EXPECT_DOUBLE_EQ(scaleOf(), 2.5);
}

// The right button turns and the left button pans in this tool, and both are checked in one
// session. The second part starts from the turned camera, so the pan must follow the pointer in
// that orientation too.
TEST_F(ViewpointTools, TurningAcrossTheShorterSideIsHalfATurn) {
    // Two spheres of their own colours so that a half turn shows a different picture.
    addSphere(Na3DPoint(0, 9, 0), 2, 0x000000FF);
    addSphere(Na3DPoint(0, -9, 0), 2, 0x0000FF00);
    settle();
    ASSERT_TRUE(manager->onCommand(32788));
    const QImage before = picture();
    const Na3DTMatrix m0 = viewToWorld();
    std::vector<QPoint> path;
    // Eleven points from x = 50 to x = 350 make 300 pixels, the shorter side of the view, sent in
    // ten moves of 30 as a hand would do it.
    for (int x = 50; x <= 350; x += 30) path.emplace_back(x, 150);
    drag(Qt::RightButton, path);
    const Na3DTMatrix m1 = viewToWorld();
    // About the screen's vertical axis: the viewing direction reverses, up stays.
    EXPECT_NEAR(dotProduct(column(m1, 2).normalized(), column(m0, 2).normalized()), -1, 1e-6);
    // This rules out a half turn about the horizontal axis, which would reverse the viewing
    // direction just the same but also turn the picture upside down.
    EXPECT_NEAR(dotProduct(column(m1, 1).normalized(), column(m0, 1).normalized()), 1, 1e-6);
    double a[3];
    main->getViewAngles(a[0], a[1], a[2]);
    // A half turn is where an angle can leave the range, for example 100 + 180 = 280, which has to
    // be given as -80.
    for (double v : a) {
        EXPECT_GE(v, -180);
        EXPECT_LE(v, 180);
    }
    EXPECT_GT(difference(picture(), before), 500);
    // A left drag pans the camera against the drag.
    const Na3DPoint target = targetOf();
    // The point under the press has to stay under the pointer: what was at (100, 100) must end at
    // (140, 120). For that the camera, and the target with it, moves the other way.
    const Na3DPoint shown = shownAt(100, 100);
    drag(Qt::LeftButton, {QPoint(100, 100), QPoint(140, 120)});
    expectShownAt(shown, QPoint(140, 120));
    EXPECT_GT((targetOf() - target).length(), 0);
}

TEST_F(ViewpointTools, SphereZoomLooksAtTheSphereAndReturnsOnce) {
    ASSERT_TRUE(manager->onCommand(33602));
    const Na3DPoint targetBefore = targetOf();
    const double scaleBefore = scaleOf();
    const QPoint centre = at(Na3DPoint(0, 0, 0));
    drag(Qt::LeftButton, {centre, centre + QPoint(20, 0), centre + QPoint(40, 0)});
    // The pointer stays good through the clicks below because no other tool is started in this
    // test.
    auto* tool = static_cast<NaExpandBySphereHandler*>(manager->currentHandler());
    ASSERT_TRUE(tool->hasSavedViewpoint());
    // Every view looks at the picked point on the sphere.
    const Na3DPoint c = targetOf();
    EXPECT_NEAR(c.length(), 5, 1e-6) << "on the sphere's surface";
    // The tool works on the whole set of views, so each target is compared with the main view's,
    // not just the one that was dragged in.
    for (int i = 0; i < manager->viewCount(); ++i)
        EXPECT_NEAR((targetOf(manager->getView(i)) - c).length(), 0, 1e-9);
    EXPECT_DOUBLE_EQ(scaleOf(), 1);
    // The right click returns to the viewpoint before, once.
    click(Qt::RightButton, centre);
    settle();
    EXPECT_NEAR((targetOf() - targetBefore).length(), 0, 1e-6);
    EXPECT_DOUBLE_EQ(scaleOf(), scaleBefore);
    EXPECT_FALSE(tool->hasSavedViewpoint());
    // The scale of 2 is a marker: a second return to the saved viewpoint would overwrite it.
    main->frame->setScaleAndShift(2, 0, 0);
    click(Qt::RightButton, centre);
    EXPECT_DOUBLE_EQ(scaleOf(), 2) << "a second right click does nothing";
}

TEST_F(ViewpointTools, EndingTheSphereToolMidDragTakesThePreviewOutOfTheViews) {
    ASSERT_TRUE(manager->onCommand(33602));
    // Taken with the tool active but before the press, this is the reference for both comparisons.
    // The viewpoint doesn't change in this test, so the last one can ask for no difference at all.
    const QImage before = picture();
    const QPoint centre = at(Na3DPoint(0, 0, 0));
    press(Qt::LeftButton, centre);
    moveTo(Qt::LeftButton, centre + QPoint(30, 10));
    moveTo(Qt::LeftButton, centre + QPoint(60, 20));
    EXPECT_GT(difference(picture(), before), 50) << "the preview shows";
    // Another tool ends this one while the button is down; the views repaint at once.
    ASSERT_TRUE(manager->onCommand(32788));
    // repaint() draws at once, whereas update() would wait for the event loop. A preview that
    // still hung in a view would therefore be drawn here.
    for (int i = 0; i < manager->viewCount(); ++i) manager->getView(i)->repaint();
    // The release reaches a tool that never saw the press, and it must not change the picture
    // either.
    release(Qt::LeftButton, centre + QPoint(60, 20));
    EXPECT_EQ(difference(picture(), before), 0) << "no preview is left in any view";
}

TEST_F(ViewpointTools, PerspectiveToolCancelsToWhereItStarted) {
    ASSERT_FALSE(main->frame->isPerspective());
    // The angle is read before the tool starts, the distance after it, because the command itself
    // switches the view to perspective. Cancel must bring back both numbers but leaves the
    // projection switched on.
    const double angle = main->frame->getPerspectiveAngle();
    ASSERT_TRUE(manager->onCommand(33047));
    ASSERT_TRUE(main->frame->isPerspective());
    const double distance = main->frame->getScreenDistance();
    // A left drag by half the manager's width to the left: the smallest distance.
    drag(Qt::LeftButton, {QPoint(300, 150), QPoint(100, 150)});
    EXPECT_NEAR(main->frame->getScreenDistance(), 0.00005, 1e-9);
    auto* tool = static_cast<NaSetPerspectiveHandler*>(manager->currentHandler());
    // The dialog follows the drag. Its value is compared in float precision, hence the float
    // literal.
    EXPECT_FLOAT_EQ(tool->dialog()->distance, 0.00005f);
    // Rejecting ends the tool and the mode goes back to 0, so tool isn't used from here on.
    tool->dialog()->reject();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_TRUE(main->frame->isPerspective()) << "left in perspective";
    EXPECT_NEAR(main->frame->getPerspectiveAngle(), angle, 1e-9);
    EXPECT_NEAR(main->frame->getScreenDistance(), distance, 1e-9);
}

// Apply and OK treat the same text differently: Apply limits the value and goes on, OK refuses it
// with a message and keeps the tool running until both fields are acceptable.
TEST_F(ViewpointTools, PerspectiveOkChecksAndApplyLimits) {
    ASSERT_TRUE(manager->onCommand(33047));
    auto* tool = static_cast<NaSetPerspectiveHandler*>(manager->currentHandler());
    NaSetPerspectiveDlg* dlg = tool->dialog();
    dlg->angleEdit()->setText(QStringLiteral("95"));
    // Applying 95 must leave the edit alone; if it were rewritten with the limited angle, the OK
    // below would pass and show no message.
    dlg->findChild<QPushButton*>(QStringLiteral("1078"))->click();
    EXPECT_NEAR(main->frame->getPerspectiveAngle(), 80, 1e-9) << "90, then the camera's limit";
    EXPECT_EQ(dlg->angleEdit()->text(), QStringLiteral("95")) << "the dialog keeps the text";
    dlg->accept();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("パース角度は、０度から９０度の間の角度を指定してください。"));
    EXPECT_EQ(manager->getMode(), 10) << "the tool goes on";
    // The angle is made valid first, so that the distance is the one thing left to refuse. Zero
    // itself is outside the allowed range.
    dlg->angleEdit()->setText(QStringLiteral("30"));
    dlg->distanceEdit()->setText(QStringLiteral("0"));
    dlg->accept();
    // The angle's message is still in the list, so the newest entry is the one to look at.
    EXPECT_EQ(messages.last(),
              QStringLiteral("画面までの距離は、０より大きな値を指定して下さい。"));
    dlg->distanceEdit()->setText(QStringLiteral("2"));
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_NEAR(main->frame->getPerspectiveAngle(), 30, 1e-5);
    EXPECT_NEAR(main->frame->getScreenDistance(), 2, 1e-5);
}

TEST_F(ViewpointTools, TargetToolApplyThenCancelPutsTheTargetBack) {
    const Na3DPoint start = targetOf();
    ASSERT_TRUE(manager->onCommand(32890));
    auto* tool = static_cast<NaSetViewpointPosHandler*>(manager->currentHandler());
    EXPECT_EQ(manager->markerCount(), 1u) << "a red marker at the target";
    // Setting the text doesn't move the target yet; the button 1078 below applies it and leaves
    // the dialog open.
    for (int k = 0; k < 3; ++k) tool->dialog()->coordinateEdit(k)->setText(QStringLiteral("7"));
    tool->dialog()->findChild<QPushButton*>(QStringLiteral("1078"))->click();
    settle();
    EXPECT_NEAR((targetOf() - Na3DPoint(7, 7, 7)).length(), 0, 1e-6);
    // Cancel goes back to the target from before the tool started, even though (7, 7, 7) has
    // already been applied, and takes the marker away.
    tool->dialog()->reject();
    settle();
    EXPECT_NEAR((targetOf() - start).length(), 0, 1e-6);
    EXPECT_EQ(manager->markerCount(), 0u);
    // A picked point with OK moves the target there.
    ASSERT_TRUE(manager->onCommand(32890));
    // The command has started the tool anew, so the pointer from the first session must not be
    // used again.
    tool = static_cast<NaSetViewpointPosHandler*>(manager->currentHandler());
    const QPoint front = at(Na3DPoint(0, 0, 0));
    click(Qt::LeftButton, front);
    // Read before accept, while the dialog of the running tool is certain to be there. The click
    // has put the picked point into these fields.
    const Na3DPoint picked(tool->dialog()->x, tool->dialog()->y, tool->dialog()->z);
    EXPECT_NEAR(picked.length(), 5, 1e-3) << "on the sphere";
    tool->dialog()->accept();
    settle();
    EXPECT_NEAR((targetOf() - picked).length(), 0, 1e-3);
}

// Clicks alternate: the first sets the eye, the second sets the direction from the eye to the
// clicked point, and nextClickSetsEye tells which comes next. The rubber line is shown between the
// two.
TEST_F(ViewpointTools, EyeAndDirectionRefusesAZeroVectorAndAppliesOnAnyOtherEnd) {
    ASSERT_TRUE(manager->onCommand(32977));
    auto* tool = static_cast<NaSetViewpointWithPosAndVHandler*>(manager->currentHandler());
    // Two clicks on the same point: a zero direction.
    const QPoint p = at(Na3DPoint(0, 0, 0));
    click(Qt::LeftButton, p);
    EXPECT_FALSE(tool->dialog()->nextClickSetsEye);
    // A move with no button held is enough to draw the line from the eye to the pointer.
    moveTo(Qt::NoButton, p + QPoint(30, 0));
    EXPECT_TRUE(tool->hasRubberLine());
    // Same pixel as the first click, so the direction is a point minus itself, which has no length
    // and can't be looked along.
    click(Qt::LeftButton, p);
    EXPECT_FALSE(tool->hasRubberLine());
    EXPECT_TRUE(tool->dialog()->nextClickSetsEye);
    tool->dialog()->accept();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("眺める方向には、長さが０より大きいベクトルを指定してください。"));
    EXPECT_EQ(manager->getMode(), 14);
    // Typed values; another tool command ends the tool and applies them.
    const float eye[3] = {30, 0, 0}, dir[3] = {-1, 0, 0};
    // The typed values replace the refused ones: an eye at (30, 0, 0) looking along -x, straight
    // at the sphere.
    for (int k = 0; k < 3; ++k) {
        NaToolDialog::setValue(tool->dialog()->eyeEdit(k), eye[k]);
        NaToolDialog::setValue(tool->dialog()->directionEdit(k), dir[k]);
    }
    // Nobody presses OK here. Starting another tool ends this one, which applies the valid values,
    // switches to perspective and removes its markers.
    ASSERT_TRUE(manager->onCommand(32784));
    ASSERT_TRUE(main->frame->isPerspective());
    Na3DPoint e, d, up;
    ASSERT_TRUE(main->frame->getEye(e, d, up));
    EXPECT_NEAR((e - Na3DPoint(30, 0, 0)).length(), 0, 1e-6);
    EXPECT_NEAR(dotProduct(d.normalized(), Na3DPoint(-1, 0, 0)), 1, 1e-9);
    EXPECT_EQ(manager->markerCount(), 0u);
}

}  // namespace

namespace {

// A pan that meets the screen's edge continues from the opposite edge. The view counts these jumps
// in wrapCountY, so that the drag distance keeps growing although the pointer's position falls
// back.
TEST_F(ViewpointTools, PanGoesOnPastTheScreensEdge) {
    ASSERT_TRUE(manager->onCommand(32788));
    QScreen* screen = main->screen();
    const int sh = screen->size().height();
    // Row of the view's upper edge counted from the top of its own screen, which needn't start at
    // global 0 when there are several. Subtracting it turns a screen row into a view row.
    const int top = (main->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft()).y();
    const Na3DPoint start = targetOf();
    press(Qt::LeftButton, QPoint(200, 20));
    // The pointer reaches the bottom of the screen: it jumps to the top and the drag goes on.
    moveTo(Qt::LeftButton, QPoint(200, sh - 1 - top));
    ASSERT_EQ(main->wrapCountY, 1);
    const double first = (targetOf() - start).length();
    // Screen row 43, shortly below the upper edge. Taken without the jump it would lie far above
    // the last position and pull the target back; with one jump counted it lies beyond the bottom
    // row.
    moveTo(Qt::LeftButton, QPoint(200, 3 + 40 - top));
    const double second = (targetOf() - start).length();
    release(Qt::LeftButton, QPoint(200, 3 + 40 - top));
    EXPECT_GT(second, first) << "the drag went on downwards instead of jumping back";
    // The release has to end the state, or later moves would still be treated as part of a drag.
    EXPECT_FALSE(main->endlessDrag);
}

}  // namespace
