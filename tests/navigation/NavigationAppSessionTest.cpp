// The whole application driven through its menus and dialogs with the mouse, on a scene with a
// sphere: zoom by rectangle, turn the main view, open a mini view and zoom it, move the 3D
// cursor, move the drawing plane and take the move back. A screenshot goes to the artefacts. The
// control panel's buttons show the program's drawings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "NavTestSphere.h"
#include "app/NaCommandIcons.h"
#include "common/NaIconPixels.h"
#include "document/NaAddCommand.h"
#include "app/NaFramePane.h"
#include "figures/NaAppSession.h"
#include "navigation/NaMove3DCursorHandler.h"
#include "navigation/NaSetDrawingPlaneHandler.h"
#include "navigation/mini/NaCameraFrame.h"
#include "navigation/mini/NaCameraView.h"
#include "navigation/ui/NaRotateViewDynamicDlg.h"
#include "navigation/ui/NaViewpointExRdDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"

namespace {

QString menuText(const char* text) {
    return QString::fromUtf8(text);
}

void dragOn(QWidget* w, Qt::MouseButton b, const QPoint& from, const QPoint& to, int steps = 6) {
    NaAppSession::drag(w, b, from, to, steps);
}

int brightPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230) ++n;
        }
    return n;
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

TEST(NavigationAppSession, ViewpointCursorPlaneAndMiniViewThroughTheMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* add = new NaAddCommand(&doc);
    doc.m_figures.push_back(new NavTestSphere(Na3DPoint(0, 0, 0), 5));
    add->addFigure(0);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("フィット")}));
    Na3DView* view = manager->getMainView();
    ASSERT_NE(view, nullptr);
    const int w = view->clientWidth(), h = view->clientHeight();
    const QPoint middle(w / 2, h / 2);

    // Zoom by a 100 x 50 rectangle: the scale grows by the smaller of W / 100 and H / 50.
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("視野の拡大/縮小（クリック）")}));
    EXPECT_EQ(manager->getMode(), 1);
    double s0, sx, sy;
    view->frame->getScaleAndShift(s0, sx, sy);
    const QImage before = NaAppSession::grab(view);
    dragOn(view, Qt::LeftButton, middle - QPoint(50, 25), middle + QPoint(50, 25));
    double s1;
    view->frame->getScaleAndShift(s1, sx, sy);
    EXPECT_NEAR(s1, s0 * std::min(w / 100.0, h / 50.0), 1e-9);
    const QImage zoomed = NaAppSession::grab(view);
    EXPECT_GT(brightPixels(zoomed), 2 * brightPixels(before));

    // Turn the main view with the move tool's right drag: its angles and its picture change.
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("視点の平行移動/回転(&M)")}));
    EXPECT_EQ(manager->getMode(), 5);
    double a0[3], a1[3];
    view->getViewAngles(a0[0], a0[1], a0[2]);
    dragOn(view, Qt::RightButton, middle, middle + QPoint(0, 60));
    view->getViewAngles(a1[0], a1[1], a1[2]);
    EXPECT_GT(std::fabs(a1[1] - a0[1]) + std::fabs(a1[2] - a0[2]), 5);
    EXPECT_GT(differingPixels(NaAppSession::grab(view), zoomed), 100);

    // The angle pane shows the main view's angles; a preset clicked with the mouse turns it.
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("視点角度ウインドウ(&E)...")}));
    QWidget* anglePane = session.frame()->toolPane(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(anglePane));
    auto* panel = anglePane->findChild<NaRotateViewDynamicDlg*>();
    ASSERT_NE(panel, nullptr);
    double shown[3];
    panel->getAngles(shown[0], shown[1], shown[2]);
    EXPECT_NEAR(shown[2], a1[2], 1e-4);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("1500")), Qt::LeftButton);
    view->getViewAngles(a1[0], a1[1], a1[2]);
    EXPECT_EQ(std::vector<double>(a1, a1 + 3), (std::vector<double>{0, -45, 45}));

    // A mini view: it shows the sphere, and its wheel zooms it alone.
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("ミニ3D画面(&3)...")}));
    ASSERT_EQ(manager->getMiniViewCount(), 1);
    auto* mini = dynamic_cast<NaCameraFrame*>(manager->getMiniView(0));
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(mini->pane(), nullptr);
    EXPECT_TRUE(mini->pane()->isVisible());
    EXPECT_EQ(mini->pane()->windowTitle(), QStringLiteral("ミニ3D"));
    NaAppSession::settle(200);
    NaCameraView* miniView = mini->view();
    // Its own fit button (mouse on the toolbar) shows the whole sphere.
    QWidget* fitButton = mini->findChild<QToolBar*>()->widgetForAction(mini->action(33192));
    ASSERT_NE(fitButton, nullptr);
    QTest::mouseClick(fitButton, Qt::LeftButton);
    NaAppSession::settle();
    const int miniWhite = brightPixels(miniView->grabFramebuffer());
    EXPECT_GT(miniWhite, 20) << "the mini view shows the sphere";
    double m0, mainBefore;
    miniView->frame()->getScaleAndShift(m0, sx, sy);
    view->frame->getScaleAndShift(mainBefore, sx, sy);
    const QPointF c(miniView->width() / 2.0, miniView->height() / 2.0);
    QWheelEvent notch(c, miniView->mapToGlobal(c), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(miniView, &notch);
    double m1, mainAfter;
    miniView->frame()->getScaleAndShift(m1, sx, sy);
    view->frame->getScaleAndShift(mainAfter, sx, sy);
    EXPECT_DOUBLE_EQ(m1, m0 * 1.12);
    EXPECT_DOUBLE_EQ(mainAfter, mainBefore);
    EXPECT_GT(brightPixels(miniView->grabFramebuffer()), miniWhite);

    // The 3D cursor's move tool: a left drag carries the cursor by the dragged amount on the
    // XY plane; its show command is off while the tool runs.
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("フィット")}));
    ASSERT_TRUE(session.clickMenu(
        {menuText("編集"), menuText("三次元カーソル(&C)"), menuText("移動/回転(&M)...")}));
    auto* cursorTool = dynamic_cast<NaMove3DCursorHandler*>(manager->currentHandler());
    ASSERT_NE(cursorTool, nullptr);
    EXPECT_TRUE(session.frame()->route().isCommandDisabled(32905));
    Na3DCursorDObject* cursor = manager->get3DCursor();
    view->moveMode = 0;
    const Na3DPoint start = cursor->m_center, goal = start + Na3DPoint(8, 4, 0);
    double fx, fy, gx, gy;
    view->frame->worldToScreen(fx, fy, start);
    view->frame->worldToScreen(gx, gy, goal);
    dragOn(view, Qt::LeftButton, QPoint(qRound(fx), qRound(fy)), QPoint(qRound(gx), qRound(gy)));
    double vw, vh;
    view->frame->getViewSize(vw, vh);
    EXPECT_NEAR((cursor->m_center - goal).length(), 0, 3 * vw / w);
    ASSERT_TRUE(NaAppSession::clickButton(cursorTool->dialog(), QStringLiteral("OK")));
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_FALSE(session.frame()->route().isCommandDisabled(32905));
    EXPECT_NEAR((cursor->m_center - goal).length(), 0, 3 * vw / w);

    // The drawing plane moved along Z and the move taken back with undo.
    ASSERT_TRUE(session.clickMenu(
        {menuText("編集"), menuText("描画平面(&D)"), menuText("基準点の移動(&M)...")}));
    auto* planeTool = dynamic_cast<NaSetDrawingPlaneHandler*>(manager->currentHandler());
    ASSERT_NE(planeTool, nullptr);
    // The dialog opens in the mode last used in this run: "移動" drags the planes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(planeTool->dialog()));
    QRadioButton* drag = planeTool->dialog()->findChild<QRadioButton*>(QStringLiteral("1547"));
    // On the button's mark (a radio button takes clicks on its mark and its label only).
    QTest::mouseClick(drag, Qt::LeftButton, {}, QPoint(8, drag->height() / 2));
    ASSERT_EQ(planeTool->dialog()->mode(), 0);
    view->moveMode = 7;
    const Na3DPoint origin = view->drawingPlane.getPoint0();
    double ox, oy, tx, ty;
    view->frame->worldToScreen(ox, oy, origin);
    view->frame->worldToScreen(tx, ty, origin + Na3DPoint(0, 0, 10));
    dragOn(view, Qt::LeftButton, QPoint(qRound(ox), qRound(oy)), QPoint(qRound(tx), qRound(ty)));
    const Na3DPoint moved = view->drawingPlane.getPoint0();
    EXPECT_GT(moved.z - origin.z, 5);
    ASSERT_TRUE(NaAppSession::clickButton(planeTool->dialog(), QStringLiteral("OK")));
    EXPECT_NEAR((view->drawingPlane.getPoint0() - moved).length(), 0, 1e-9);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("navigation_app_session.png"));
    ASSERT_TRUE(session.clickMenu({menuText("編集"), menuText("元に戻す「描画平面の設定」")}));
    EXPECT_NEAR((view->drawingPlane.getPoint0() - origin).length(), 0, 1e-9);
    for (int i = 0; i < manager->viewCount(); ++i)
        EXPECT_NEAR((manager->getView(i)->drawingPlane.getPoint0() - origin).length(), 0, 1e-9);
}

TEST(NavigationAppSession, CameraPanesComeBackWithTheirMiniViews) {
    // No camera pane from an earlier session of this process.
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Velmora"))
        .setValue(QStringLiteral("CameraPane/Count"), 0);
    {
        NaAppSession first;
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(first.clickMenu({menuText("表示"), menuText("ミニ3D画面(&3)...")}));
        ASSERT_EQ(first.manager()->getMiniViewCount(), 1);
    }
    // The next start (a restart: the settings kept) finds the camera pane in the registry and
    // puts a mini view into it.
    NaAppSession second(true);
    ASSERT_TRUE(second.started());
    ASSERT_EQ(second.manager()->getMiniViewCount(), 1);
    auto* mini = dynamic_cast<NaCameraFrame*>(second.manager()->getMiniView(0));
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->paneNumber(), 1);
    ASSERT_EQ(second.frame()->cameraPanes().size(), 1u);
    EXPECT_EQ(second.frame()->cameraPanes()[0]->hostedWindow(), mini);
    // The command shows it or adds the next one; it never makes a second pane number 1.
    ASSERT_TRUE(second.clickMenu({menuText("表示"), menuText("ミニ3D画面(&3)...")}));
    for (int i = 1; i < second.manager()->getMiniViewCount(); ++i)
        EXPECT_NE(second.manager()->getMiniView(i)->paneNumber(), 1);
}

// The mini view's 正面, 側面 and 平面 (its right-click menu) and its turn button say what they do
// in the main window's status bar while the mouse rests on them.
TEST(NavigationAppSession, MiniViewCommandsShowTheirPromptsInTheStatusBar) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("ミニ3D画面(&3)...")}));
    auto* mini = dynamic_cast<NaCameraFrame*>(session.manager()->getMiniView(0));
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(mini->pane(), nullptr);
    NaAppSession::settle(200);
    QStatusBar* bar = session.frame()->statusBar();

    QWidget* turn = mini->findChild<QToolBar*>()->widgetForAction(mini->action(33188));
    ASSERT_NE(turn, nullptr);
    QTest::mouseMove(turn);
    NaAppSession::settle(100);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("画面を回転させます。"));

    const std::pair<const char*, const char*> items[] = {
        {"正面", "正面（X軸負の方向）から図形を眺めます。"},
        {"側面", "横（Y軸正の方向）から図形を眺めます。"},
        {"平面", "上（Ｚ軸正の方向）から図形を眺めます。"},
    };
    QStringList seen;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        timer->stop();
        timer->deleteLater();
        for (const auto& [item, prompt] : items) {
            QAction* hit = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().section(QLatin1Char('\t'), 0, 0) == QString::fromUtf8(item)) hit = a;
            if (!hit) {
                seen.append(QStringLiteral("no item ") + QString::fromUtf8(item));
                continue;
            }
            QTest::mouseMove(menu, menu->actionGeometry(hit).center());
            NaAppSession::settle(50);
            seen.append(bar->currentMessage());
        }
        menu->close();
    });
    timer->start();
    // A right click without a drag opens the menu of the turn tool.
    NaCameraView* view = mini->view();
    const QPoint c(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::RightButton, {}, c);
    QTest::mouseRelease(view, Qt::RightButton, {}, c);
    NaAppSession::settle(100);
    QStringList want;
    for (const auto& [item, prompt] : items) want.append(QString::fromUtf8(prompt));
    EXPECT_EQ(seen, want);
}

TEST(NavigationAppSession, ControlPanelButtonsShowTheProgramsDrawings) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.clickMenu({menuText("表示"), menuText("コントロールパネル...")}));
    auto* pad = session.frame()->findChild<NaViewpointExRdDlg*>();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pad] { return pad->isVisible(); }, 3000));
    const std::pair<const char*, QIcon> buttons[] = {
        {"1499", naNamedIcon("panel_rotate")},
        {"1484", naNamedIcon("panel_zoom")},
        {"1485", naNamedIcon("panel_zoom_move")},
        {"1502", naNamedIcon("panel_plane_move")},
        {"1079", naCommandIcon(32824)},
    };
    std::vector<QImage> shown;
    for (const auto& [name, drawing] : buttons) {
        auto* b = pad->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        const QSize size = b->iconSize();
        const QImage image = b->icon().pixmap(size).toImage();
        EXPECT_EQ(image, drawing.pixmap(size).toImage()) << name;
        // Drawn in the family's outline colour (a drawn letter has none).
        EXPECT_GT(naOutlinePixels(image), 4) << name;
        for (const QImage& other : shown) EXPECT_NE(image, other) << name;
        shown.push_back(image);
    }
}
