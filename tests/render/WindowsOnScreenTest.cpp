// Every pane and window the 表示 menu opens lies inside the screen's available area, also when
// its remembered place is off the screen; the rule that brings a window inside, as a table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "app/CMainFrame.h"
#include "app/NaFramePane.h"
#include "app/NaKeepOnScreen.h"
#include "figures/NaAppSession.h"
#include "render/ui/NaRenderWnd.h"
#include "viewmanager/NaToolWindow.h"

TEST(WindowsOnScreen, AWindowIsBroughtInsideTheArea) {
    const QRect area(0, 0, 1280, 800);
    struct Row {
        QRect frame;
        QPoint corner;
    };
    const Row rows[] = {
        {{100, 100, 300, 200}, {100, 100}},     // inside: stays
        {{0, 799, 300, 400}, {0, 400}},         // below the bottom edge
        {{1200, 50, 300, 200}, {980, 50}},      // beyond the right edge
        {{-50, -20, 300, 200}, {0, 0}},         // above and left
        {{2000, 2000, 300, 200}, {980, 600}},   // wholly off the screen
        {{500, 300, 1400, 900}, {0, 0}},        // larger than the area: its corner inside
    };
    for (const Row& r : rows)
        EXPECT_EQ(NaKeepOnScreen::placedInside(r.frame, area), r.corner) << r.frame.x() << ","
                                                                       << r.frame.y();
    const QRect offset(100, 30, 1280, 800);
    EXPECT_EQ(NaKeepOnScreen::placedInside(QRect(0, 900, 200, 100), offset), QPoint(100, 730));
}

TEST(WindowsOnScreen, EveryPaneOpensInsideTheScreen) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    // The panes first shown below the screen, as a pane remembered from a taller screen is.
    for (Na3DViewFramePane* pane : s.frame()->findChildren<Na3DViewFramePane*>()) {
        if (pane->isVisible()) continue;
        pane->setFloating(true);
        pane->move(0, area.bottom() - 1);
    }
    const QString items[] = {
        QStringLiteral("視点角度ウインドウ..."), QStringLiteral("コントロールパネル..."),
        QStringLiteral("視点一覧..."),           QStringLiteral("グループ/関節一覧..."),
        QStringLiteral("材質一覧..."),           QStringLiteral("材質設定ウインドウ..."),
        QStringLiteral("テクスチャ一覧..."),     QStringLiteral("ユーザー座標系一覧..."),
        QStringLiteral("レンダリングウインドウ..."),
    };
    for (const QString& item : items) {
        ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), item})) << item.toStdString();
        NaAppSession::settle(50);
    }
    NaAppSession::settle(200);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        ++shown;
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << w->metaObject()->className() << " " << w->windowTitle().toStdString() << " at "
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << " size "
            << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    }
    EXPECT_GE(shown, 9);
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), QStringLiteral("panes_on_screen.png"));
}

// The panes where the program itself first puts them (for a 200 × 200 pane: the bottom left and
// right corners), opened from their menus: each takes the size of what it holds once shown, and
// still lies wholly inside the available area then; so does a pane that grows afterwards. The
// rectangles are recorded as test properties (run with --gtest_output=xml to read them).
TEST(WindowsOnScreen, EveryPaneStaysInsideTheScreenOnceItHasItsSize) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    const QList<QStringList> items = NaAppSession::paneMenuItems();
    for (const QStringList& item : items) {
        ASSERT_TRUE(s.clickMenu(item)) << item.join('>').toStdString();
        NaAppSession::settle(100);
    }
    NaAppSession::settle(300);
    const auto describe = [](QWidget* w) {
        const QRect f = w->frameGeometry();
        return QStringLiteral("%1 (%2, %3) %4 x %5")
            .arg(w->windowTitle())
            .arg(f.x())
            .arg(f.y())
            .arg(f.width())
            .arg(f.height())
            .toStdString();
    };
    QList<Na3DViewFramePane*> shown;
    for (Na3DViewFramePane* pane : s.frame()->findChildren<Na3DViewFramePane*>())
        if (pane->isVisible() && pane->isFloating()) shown.append(pane);
    EXPECT_GE(shown.size(), 9);
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        EXPECT_TRUE(area.contains(w->frameGeometry())) << describe(w);
        ::testing::Test::RecordProperty("window" + std::to_string(++n), describe(w));
    }

    // A pane that grows past the bottom of the area comes back inside, as does one that grows
    // taller than the area (it keeps what fits).
    Na3DViewFramePane* pane = shown.value(0);
    ASSERT_NE(pane, nullptr);
    pane->move(pane->x(), area.bottom() - pane->frameGeometry().height());
    NaAppSession::settle();
    pane->resize(pane->width() + 40, pane->height() + 120);
    NaAppSession::settle();
    EXPECT_TRUE(area.contains(pane->frameGeometry())) << "grown: " << describe(pane);
    EXPECT_GE(pane->height(), 120);
    pane->resize(pane->width(), area.height() + 200);
    NaAppSession::settle();
    EXPECT_TRUE(area.contains(pane->frameGeometry())) << "taller than the area: " << describe(pane);
}

// A window's item in the 表示 menu hides the window only when the user sees it in front; a
// window behind another of the program's windows is brought forward instead, the render window
// and a pane alike.
TEST(WindowsOnScreen, AnItemBringsItsWindowForwardFromBehindAnother) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    const QStringList paneItem = {QStringLiteral("表示"), QStringLiteral("コントロールパネル...")};
    const QStringList renderItem = {QStringLiteral("表示"),
                                    QStringLiteral("レンダリングウインドウ...")};
    Na3DViewFramePane* pane = nullptr;
    for (Na3DViewFramePane* p : s.frame()->findChildren<Na3DViewFramePane*>())
        if (p->windowTitle() == QStringLiteral("コントロールパネル")) pane = p;
    ASSERT_NE(pane, nullptr);
    if (!pane->isVisible()) {
        ASSERT_TRUE(s.clickMenu(paneItem));
    }
    pane->setFloating(true);
    NaAppSession::settle(100);
    ASSERT_TRUE(pane->isVisible());
    ASSERT_TRUE(s.clickMenu(renderItem));
    NaRenderWnd* render = NaRenderWnd::instance();
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(render));
    // The render window partly over the pane, then the pane raised over it, as a click in the
    // pane does.
    render->move(pane->frameGeometry().topLeft() + QPoint(30, 30));
    pane->raise();
    NaAppSession::settle(100);
    ASSERT_TRUE(NaToolWindow::inFront(pane));
    ASSERT_FALSE(NaToolWindow::inFront(render));

    ASSERT_TRUE(s.clickMenu(renderItem));
    NaAppSession::settle(100);
    EXPECT_TRUE(render->isVisible()) << "the item hid the render window behind the pane";
    EXPECT_TRUE(NaToolWindow::inFront(render));
    EXPECT_FALSE(NaToolWindow::inFront(pane));

    ASSERT_TRUE(s.clickMenu(paneItem));
    NaAppSession::settle(100);
    EXPECT_TRUE(pane->isVisible()) << "the item hid the pane behind the render window";
    EXPECT_TRUE(NaToolWindow::inFront(pane));

    // In front, each item hides its window.
    ASSERT_TRUE(s.clickMenu(paneItem));
    NaAppSession::settle(100);
    EXPECT_FALSE(pane->isVisible());
    ASSERT_TRUE(s.clickMenu(renderItem));
    NaAppSession::settle(100);
    EXPECT_FALSE(render->isVisible());
}
