// The default tool: rotation of the main view by a left drag.
#include <QMenu>

#include "viewmanager/NaNormalHandler.h"
#include "viewmanager/VmViewFixture.h"

namespace {

// Sends mouse events to real views and reads their angles back, to check when the default tool
// turns the main view and when it must not. A drag is press, then moveTo with the left button
// held, then a release; losing the capture ends it as well. Other tests cover the range of angles
// set through the manager and the menu that a right click opens.
class NormalHandlerTest : public VmViewFixture {
protected:
    void press(Na3DView* v, QPoint p) { QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p); }
    void moveTo(Na3DView* v, QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(v, &move);
    }
    void angles(Na3DView* v, double out[3]) { v->getViewAngles(out[0], out[1], out[2]); }
};

TEST_F(NormalHandlerTest, DragOverTheFullHeightTurnsOnceAndResetsTheFirstAngle) {
    // The first angle starts at 10 so that its reset to 0 can be seen.
    main->setViewAngles(10, -30, -40);
    double start[3];
    angles(main, start);
    const int h = main->clientHeight(), w = main->clientWidth();
    press(main, QPoint(20, 10));
    // Moving down by the full height adds a whole turn to the second angle, and a quarter of the
    // width takes 90 off the third, from -40 to -130. w / 4 is an integer division, so the result
    // is this exact only when the width is a multiple of 4.
    moveTo(main, QPoint(20 + w / 4, 10 + h));
    double now[3];
    angles(main, now);
    EXPECT_NEAR(now[0], 0.0, 1e-9);
    EXPECT_NEAR(now[1], start[1], 1e-6);  // a whole turn comes back
    EXPECT_NEAR(now[2], start[2] - 90.0, 1e-6);
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, QPoint(20 + w / 4, 10 + h));
    EXPECT_FALSE(static_cast<NaNormalHandler*>(manager->currentHandler())->isDragging());
}

TEST_F(NormalHandlerTest, DragInAnotherViewRotatesNothing) {
    manager->setLayout(4);
    settle();
    // In layout 4 the main view is view 1, so view 2 is a visible view that must not react.
    Na3DView* other = manager->getView(2);
    double before[3], after[3];
    angles(other, before);
    double mainBefore[3], mainAfter[3];
    angles(main, mainBefore);
    press(other, QPoint(10, 10));
    moveTo(other, QPoint(60, 40));
    angles(other, after);
    angles(main, mainAfter);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(after[k], before[k]);
        EXPECT_DOUBLE_EQ(mainAfter[k], mainBefore[k]);
    }
    QTest::mouseRelease(other, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
}

TEST_F(NormalHandlerTest, LosingTheCaptureEndsTheDrag) {
    double before[3], after[3];
    press(main, QPoint(30, 30));
    manager->forwardCaptureChanged(main);
    // Read after the capture is lost, so the comparison shows only what the later move does,
    // although it still reports the left button as held.
    angles(main, before);
    moveTo(main, QPoint(80, 90));
    angles(main, after);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(after[k], before[k]);
}

TEST_F(NormalHandlerTest, ViewAnglesAreBroughtIntoRange) {
    // Whole turns are taken off until the angle lies between -180 and 180: 190 becomes -170 and
    // 725 - 720 gives 5. Both ends are kept as they are.
    const double cases[][2] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {725, 5}};
    for (const auto& c : cases) {
        manager->setViewAngles(0, c[0], 0);
        double a[3];
        angles(main, a);
        EXPECT_NEAR(a[1], c[1], 1e-9) << c[0];
    }
}

}  // namespace

namespace {

TEST_F(NormalHandlerTest, RightClickOpensTheViewMenuWhoseItemsRunCommands) {
    QTest::mousePress(main, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(main, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    // The release has already returned while the menu is open, so the menu must not block, and it
    // is found as a child of the view.
    QMenu* menu = main->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    // Separators are actions too and are part of the 14.
    ASSERT_EQ(actions.size(), 14);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("属性..."));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("平面"));
    // Without a command route listening, the manager runs the item itself: the top view.
    main->setViewAngles(0, -45, -45);
    // trigger acts like a click on the item. The angles were -45 before, so the -90 below can only
    // come from the command.
    actions[2]->trigger();
    double a[3];
    angles(main, a);
    EXPECT_NEAR(a[1], -90, 1e-9);
    EXPECT_NEAR(a[2], -90, 1e-9);
    menu->close();
}

}  // namespace
