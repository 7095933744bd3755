#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <functional>

#include "app/CMainFrame.h"
#include "figures/NaAppSession.h"
#include "resources/NaCommandIds.h"
#include "view/Na3DView.h"
#include "viewmanager/NaNormalHandler.h"
#include "viewmanager/NaToolModes.h"

// The shell as a user meets it: what the menus and tool bars offer, the view's context menu.
namespace {

// Every command item of the menu bar (submenus included) and of the tool bars.
std::vector<QAction*> commandItems(CMainFrame* frame) {
    std::vector<QAction*> items;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && a->data().toUInt() != 0)
                items.push_back(a);
        }
    };
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu()) walk(top->menu());
    for (QToolBar* bar : frame->toolBars())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->data().toUInt() != 0) items.push_back(a);
    return items;
}

// Fails on an enabled item that nothing would run, or whose tool cannot be made.
void expectEveryEnabledItemRuns(NaAppSession& session) {
    CMainFrame* frame = session.frame();
    frame->updateCommandUI();
    Na3DViewManager* manager = session.manager();
    int enabled = 0;
    for (QAction* a : commandItems(frame)) {
        const unsigned id = a->data().toUInt();
        if (!a->isEnabled()) continue;
        ++enabled;
        EXPECT_TRUE(frame->route().hasHandler(id))
            << id << " " << a->text().toStdString() << " is enabled without a handler";
        const int mode = NaToolModes::modeOfStartCommand(id);
        if (mode >= 0 && manager->hasCommand(id)) {
            EXPECT_TRUE(manager->hasToolFactory(mode))
                << id << " " << a->text().toStdString() << " starts a tool that cannot be made";
        }
    }
    EXPECT_GT(enabled, 50);
}

// A stand-in for a tool of a part not built yet; like the default tool it opens the context
// menu on a right click.
class FixedTool : public NaNormalHandler {
public:
    explicit FixedTool(Na3DViewManager* m) : NaNormalHandler(m) {}
};

}  // namespace

TEST(Shell, EveryEnabledMenuAndToolBarItemDoesSomething) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    expectEveryEnabledItemRuns(session);

    // Tools of parts not built yet are offered once their part registers them: the editing
    // light's direction tool (mode 26) of the settings menu.
    frame->updateCommandUI();
    EXPECT_FALSE(frame->commandAction(32839)->isEnabled());
    EXPECT_FALSE(session.clickMenu(
        {QStringLiteral("設定"), QStringLiteral("編集用光源"), QStringLiteral("方向(&L)...")}));
    EXPECT_EQ(frame->OnCommand(32839), NaCommandRoute::Result::Disabled);
    // A command that did nothing files no button on the history bar.
    EXPECT_TRUE(frame->historyBar().commands().empty());

    session.manager()->registerToolFactory(
        26, [](Na3DViewManager& m, const NaToolStartArgs&) { return new FixedTool(&m); });
    frame->updateCommandUI();
    EXPECT_TRUE(frame->commandAction(32839)->isEnabled());
    EXPECT_TRUE(session.clickMenu(
        {QStringLiteral("設定"), QStringLiteral("編集用光源"), QStringLiteral("方向(&L)...")}));
    EXPECT_EQ(session.manager()->getMode(), 26);
    ASSERT_FALSE(frame->historyBar().commands().empty());
    EXPECT_EQ(frame->historyBar().commands().front(), 32839u);
    expectEveryEnabledItemRuns(session);
    session.manager()->setMode(0);
    session.manager()->registerToolFactory(26, {});
}

TEST(Shell, ViewContextMenuGreysAndMarksLikeTheMainMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DView* view = session.manager()->getMainView();
    ASSERT_NE(view, nullptr);
    const QPoint at(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000));
    std::map<unsigned, QAction*> items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items[a->data().toUInt()] = a;
    menu->close();
    ASSERT_EQ(items.size(), 10u);
    // An empty document: nothing to fit to or to edit; the zoom and pan tools and the two panes
    // are not built; the standard views and "フィット" always work.
    struct Case {
        unsigned id;
        bool enabled;
    } cases[] = {{32858, false}, {32835, false}, {32892, false}, {32788, false}, {32772, false},
                 {32861, false}, {33092, true},  {33090, true},  {33091, true},  {32824, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(items.count(c.id)) << c.id;
        EXPECT_EQ(items[c.id]->isEnabled(), c.enabled) << c.id;
    }
    // The zoom-by-drag tool, once registered and running, shows its check mark there too.
    session.manager()->registerToolFactory(
        2, [](Na3DViewManager& m, const NaToolStartArgs&) { return new FixedTool(&m); });
    ASSERT_EQ(session.frame()->OnCommand(32892), NaCommandRoute::Result::Executed);
    QTest::mouseClick(view, Qt::RightButton, {}, at);
    menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000));
    QAction* zoom = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == 32892) zoom = a;
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_TRUE(zoom->isChecked());
    menu->close();
    session.manager()->setMode(0);
    session.manager()->registerToolFactory(2, {});
}
