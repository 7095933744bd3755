// The mini 3D views on a real manager: command 33187 and its limit, the share of the scene, the
// view's own camera (wheel, keys, standard views, fits, tools) and its saved state.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>

#include "NavViewFixture.h"
#include "app/NaAppSettings.h"
#include "document/Na3DViewEyePosition.h"
#include "navigation/NaMiniViewSettings.h"
#include "navigation/mini/NaCameraFrame.h"
#include "navigation/mini/NaCameraView.h"
#include "navigation/mini/NaM3DHandlers.h"
#include "navigation/ui/NaMini3DEyePositionsDlg.h"
#include "viewmanager/NaViewCommandState.h"

namespace {

class MiniViews : public NavViewFixture {
protected:
    NaCameraFrame* mini(int i) { return dynamic_cast<NaCameraFrame*>(manager->getMiniView(i)); }
    NaCameraFrame* open() {
        manager->onCommand(33187);
        settle();
        NaCameraFrame* m = mini(manager->getMiniViewCount() - 1);
        if (m) {
            m->resize(400, 300 + m->view()->y());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m));
        }
        return m;
    }
    static QImage shot(NaCameraFrame* m) {
        QCoreApplication::processEvents();
        return m->view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    static double scale(NaCameraView* v) {
        double s, x, y;
        v->frame()->getScaleAndShift(s, x, y);
        return s;
    }
    static void wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF p(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    bool enabled33187() {
        NaViewCommandState state;
        manager->onUpdateCommand(33187, state);
        return state.enabled;
    }
};

TEST_F(MiniViews, ShowsTheSceneAndItsWheelZoomsItAlone) {
    addSphere(Na3DPoint(0, 0, 0), 5);
    settle();
    NaCameraFrame* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->paneNumber(), 1);
    EXPECT_TRUE(m->isPaneVisible());
    // It takes the main view's camera and shows the sphere.
    double a[3], b[3];
    m->view()->getAngles(a[0], a[1], a[2]);
    main->getViewAngles(b[0], b[1], b[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(b, b + 3));
    const int white = countColour(shot(m), qRgb(255, 255, 255));
    EXPECT_GT(white, 500);
    // One notch forward zooms the mini view by 1.12; the main view stays.
    const double mainScale = scaleOf();
    const double s0 = scale(m->view());
    wheel(m->view(), 120);
    EXPECT_DOUBLE_EQ(scale(m->view()), s0 * 1.12);
    EXPECT_DOUBLE_EQ(scaleOf(), mainScale);
    EXPECT_GT(countColour(shot(m), qRgb(255, 255, 255)), white);
    wheel(m->view(), -120);
    EXPECT_DOUBLE_EQ(scale(m->view()), s0);
    for (int i = 0; i < 100; ++i) wheel(m->view(), 1200);
    EXPECT_DOUBLE_EQ(scale(m->view()), 100);
}

TEST_F(MiniViews, DocumentChangesReachEveryMiniFrameOnce) {
    NaCameraFrame* first = open();
    NaCameraFrame* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->paneNumber(), 2);
    const int builds = manager->sceneBuildCount();
    addSphere(Na3DPoint(0, 0, 0), 5);
    // Until the editing views have taken the change the mini views show their background.
    QImage pending = shot(first);
    float r, g, bl;
    first->frame()->getBackgroundColor(r, g, bl);
    const QRgb background =
        qRgb(static_cast<int>((r + 0.01f) * 255), static_cast<int>((g + 0.01f) * 255),
             static_cast<int>((bl + 0.01f) * 255));
    EXPECT_EQ(countColour(pending, background), pending.width() * pending.height());
    settle();
    EXPECT_EQ(manager->sceneBuildCount(), builds + 1) << "one build for all frames";
    EXPECT_GT(countColour(shot(first), qRgb(255, 255, 255)), 100);
    EXPECT_GT(countColour(shot(second), qRgb(255, 255, 255)), 100);
    // A camera step draws without building the lists again.
    wheel(first->view(), 120);
    settle();
    EXPECT_EQ(manager->sceneBuildCount(), builds + 1);
    // Freezing reaches the mini views.
    manager->freezeViews();
    EXPECT_TRUE(first->view()->isFrozen());
    manager->unfreezeViews();
    EXPECT_FALSE(first->view()->isFrozen());
}

TEST_F(MiniViews, CommandFollowsTheLimit) {
    // With a limit of 1 the command toggles the single mini view.
    manager->setMiniViewCount(1);
    NaCameraFrame* m = open();
    ASSERT_NE(m, nullptr);
    manager->onCommand(33187);
    EXPECT_FALSE(m->isPaneVisible());
    EXPECT_EQ(manager->getMiniViewCount(), 1);
    manager->onCommand(33187);
    EXPECT_TRUE(m->isPaneVisible());
    EXPECT_EQ(manager->getMiniViewCount(), 1);
    // With 5: a hidden one is shown first; new ones take the lowest free pane number.
    manager->setMiniViewCount(5);
    open();
    open();
    ASSERT_EQ(manager->getMiniViewCount(), 3);
    mini(0)->setPaneVisible(false);
    manager->onCommand(33187);
    EXPECT_TRUE(mini(0)->isPaneVisible());
    EXPECT_EQ(manager->getMiniViewCount(), 3);
    delete mini(1);
    ASSERT_EQ(manager->getMiniViewCount(), 2);
    NaCameraFrame* next = open();
    EXPECT_EQ(next->paneNumber(), 2);
    open();
    open();
    EXPECT_EQ(manager->getMiniViewCount(), 5);
    EXPECT_FALSE(enabled33187()) << "five of five shown";
    mini(4)->setPaneVisible(false);
    EXPECT_TRUE(enabled33187());
}

TEST_F(MiniViews, KeysStandardViewsFitsAndTools) {
    NaCameraFrame* m = open();
    NaCameraView* v = m->view();
    v->frame()->setPerspective(true, 20);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_F);
    double a[3];
    v->getAngles(a[0], a[1], a[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{0, 0, -90}));
    EXPECT_FALSE(v->frame()->isPerspective());
    QTest::keyClick(v, Qt::Key_T);
    v->getAngles(a[0], a[1], a[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{0, -90, -90}));
    QTest::keyClick(v, Qt::Key_S);
    v->getAngles(a[0], a[1], a[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{0, 0, 0}));

    // Fit of an empty document: the 40-unit cube around the origin.
    v->frame()->setScaleAndShift(3, 0.1, 0);
    m->action(33192)->trigger();
    double box[6];
    v->frame()->getViewBox(box);
    EXPECT_NEAR(box[0], 20, 1e-9);
    EXPECT_NEAR(box[1], -20, 1e-9);
    EXPECT_DOUBLE_EQ(scale(v), 1);
    // Fit to the selection without one: the message only.
    m->action(33193)->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("この操作は、図形を選択してから行って下さい。"));

    // The zoom tool twice: back to the turning tool, and the buttons follow.
    m->action(33189)->trigger();
    EXPECT_EQ(v->currentTool(), 1);
    EXPECT_TRUE(m->action(33189)->isChecked());
    m->action(33189)->trigger();
    EXPECT_EQ(v->currentTool(), 0);
    EXPECT_TRUE(m->action(33188)->isChecked());
    EXPECT_FALSE(m->action(33189)->isChecked());
    // The zoom tool: 100 x 50 in the 400 x 300 view multiplies the scale by 4.
    m->action(33189)->trigger();
    ASSERT_EQ(v->width(), 400);
    ASSERT_EQ(v->height(), 300);
    const double s0 = scale(v);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPoint(200, 150), v->mapToGlobal(QPoint(200, 150)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    EXPECT_TRUE(static_cast<NaM3DExpandHandler*>(v->listener())->hasRubberBand());
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_DOUBLE_EQ(scale(v), 4 * s0);
    // The middle button turns with the first angle at 0, whatever tool is current.
    v->setViewAngles(30, -20, 10);
    QTest::mousePress(v, Qt::MiddleButton, {}, QPoint(200, 150));
    QMouseEvent turn(QEvent::MouseMove, QPoint(240, 150), v->mapToGlobal(QPoint(240, 150)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(v, &turn);
    QTest::mouseRelease(v, Qt::MiddleButton, {}, QPoint(240, 150));
    v->getAngles(a[0], a[1], a[2]);
    EXPECT_EQ(a[0], 0);
    EXPECT_DOUBLE_EQ(a[2], 10 - 40.0 / 400 * 360);
    // The move tool shows the thin cross without a button down.
    m->action(33191)->trigger();
    EXPECT_EQ(v->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MiniViews, EyePositionsAndSavedStates) {
    const wchar_t* names[3] = {L"視点1", L"視点2", L"視点10"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new Na3DViewEyePosition(names[i]);
        e->angles[2] = 10.0 * (i + 1);
        doc.m_eyePositions.push_back(e);
    }
    NaCameraFrame* m = open();
    NaMini3DEyePositionsDlg dialog(m->view());
    ASSERT_EQ(dialog.list()->count(), 3);
    EXPECT_EQ(dialog.list()->item(2)->text(), QStringLiteral("視点10")) << "document order";
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.list()->setCurrentRow(2);
    dialog.accept();
    double a[3];
    m->view()->getAngles(a[0], a[1], a[2]);
    EXPECT_DOUBLE_EQ(a[2], 30);
    EXPECT_EQ(doc.m_currentUCS, 0);

    // The states go into the settings by pane identifier and come back from them.
    NaMiniViewSettings settings(manager);
    NaAppSettings saved;
    m->view()->setAngles(1, -2, 3);
    m->view()->frame()->setWireframe(true);
    settings.collectSettings(saved);
    ASSERT_EQ(saved.cameraWindows.size(), 1u);
    EXPECT_EQ(saved.cameraWindows[0].paneId, NaMiniView::kCameraPaneIdBase + 1);
    EXPECT_TRUE(saved.cameraWindows[0].wireFrame);
    m->view()->setAngles(0, 0, 0);
    m->view()->frame()->setWireframe(false);
    settings.applySettings(saved);
    m->view()->getAngles(a[0], a[1], a[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{1, -2, 3}));
    EXPECT_TRUE(m->view()->frame()->m_wireframe);
}

}  // namespace
