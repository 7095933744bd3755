#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <map>
#include <vector>

#include "app/CMainFrame.h"
#include "app/NaColorFrameCtrl.h"
#include "app/NaFramePane.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "support/NaEnvironmentValue.h"
#include "support/NaSessionSteps.h"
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

    // A tool is offered only while its part has registered it: the editing light's direction
    // tool (mode 26) of the settings menu, taken away here whoever registered it.
    session.manager()->registerToolFactory(26, {});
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
    // The zoom and pan tools are taken away here, whoever registered them.
    session.manager()->registerToolFactory(2, {});
    session.manager()->registerToolFactory(5, {});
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
    // An empty document: nothing to fit to or to edit; no zoom or pan tool; the standard views
    // and "フィット" always work. Every item shows what the main menus show.
    struct Case {
        unsigned id;
        bool enabled;
    } cases[] = {{32858, false}, {32835, false}, {32892, false}, {32788, false},
                 {33092, true},  {33090, true},  {33091, true},  {32824, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(items.count(c.id)) << c.id;
        EXPECT_EQ(items[c.id]->isEnabled(), c.enabled) << c.id;
    }
    for (auto& [id, a] : items)
        EXPECT_EQ(a->isEnabled(), session.frame()->route().queryState(id).enabled) << id;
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

namespace {

// Pixels of `image` within `tolerance` of `colour` on every channel.
int countNear(const QImage& image, QColor colour, int tolerance = 3) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The view's own picture (a screen grab would show any window that lies over it).
QImage viewImage(Na3DView* view) {
    NaAppSession::settle();
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// Opens the environment sheet from the menu and lets `edit` work on it before OK.
void runEnvironmentSheet(NaAppSession& session, std::function<void(QDialog*)> edit) {
    NaAppSession::onNextDialog([edit](QDialog* dlg) {
        edit(dlg);
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    EXPECT_TRUE(
        session.clickMenu({QStringLiteral("設定"), QStringLiteral("編集画面の環境設定...")}));
}

}  // namespace

TEST(Shell, EnvironmentSheetAppliesItsOwnFieldsAndItsColoursReachTheViews) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewManager* manager = session.manager();
    // The colours an earlier session may have saved give way to the defaults.
    session.app()->ResetAllSettings();
    // The user changes the layout and the move constraint after start-up.
    const int layout = manager->getLayout();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("表示"), QStringLiteral("ー面図/四面図の切り替え")}));
    const int changedLayout = manager->getLayout();
    ASSERT_NE(changedLayout, layout);
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("編集"), QStringLiteral("マウスによる移動"), QStringLiteral("ZX方向")}));
    ASSERT_EQ(manager->getMainView()->moveMode, 1);

    // The grid of the drawing plane is drawn in the drawing-plane colour (grey 70) and the axes in
    // the axis colours (X red 200), not in fixed colours of the views.
    QImage before = viewImage(manager->getMainView());
    NaAppSession::saveArtifact(before, QStringLiteral("shell_view_default_colours.png"));
    EXPECT_GT(countNear(before, QColor(70, 70, 70)), 200);
    EXPECT_EQ(countNear(before, QColor(128, 128, 128)), 0);
    EXPECT_GT(countNear(before, QColor(199, 0, 0), 4), 3);

    // An untouched sheet's OK keeps the layout and the constraint.
    runEnvironmentSheet(session, [](QDialog*) {});
    EXPECT_EQ(manager->getLayout(), changedLayout);
    EXPECT_EQ(manager->getMainView()->moveMode, 1);

    // New colours for the drawing plane and the X axis on the 色 page.
    std::vector<QColor> picks = {QColor(255, 0, 255), QColor(0, 160, 0)};
    NaColorFrameCtrl::setPicker([&picks](const QColor&) {
        const QColor c = picks.front();
        picks.erase(picks.begin());
        return c;
    });
    runEnvironmentSheet(session, [](QDialog* dlg) {
        auto* tabs = dlg->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("色"))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
        const auto frames = tabs->currentWidget()->findChildren<NaColorFrameCtrl*>();
        ASSERT_EQ(frames.size(), 12);
        QTest::mouseClick(frames[5], Qt::LeftButton);   // ウインドウのＸ：
        QTest::mouseClick(frames[11], Qt::LeftButton);  // 描画平面：
    });
    NaColorFrameCtrl::setPicker({});
    EXPECT_EQ(manager->getLayout(), changedLayout);
    QImage after = viewImage(manager->getMainView());
    NaAppSession::saveArtifact(after, QStringLiteral("shell_view_sheet_colours.png"));
    EXPECT_EQ(countNear(after, QColor(70, 70, 70)), 0);
    EXPECT_GT(countNear(after, QColor(0, 159, 0), 4), 200);
    EXPECT_GT(countNear(after, QColor(254, 0, 254), 4), 3);
    EXPECT_EQ(session.app()->settings().app.drawingPlaneColor, 0x0000A000u);
    // The sessions after this one start from the defaults again (the settings are saved at
    // close).
    session.app()->ResetAllSettings();
    manager->setLayout(layout);
}

TEST(Shell, QtDialogsSpeakJapanese) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    // The standard buttons of a question.
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(NaAppSession::plainText(box.button(QMessageBox::Yes)->text()),
              QStringLiteral("はい"));
    EXPECT_EQ(NaAppSession::plainText(box.button(QMessageBox::No)->text()),
              QStringLiteral("いいえ"));
    EXPECT_EQ(NaAppSession::plainText(box.button(QMessageBox::Cancel)->text()),
              QStringLiteral("キャンセル"));

    // The save dialog of the close question: answered Yes for a modified, never saved document.
    session.document().m_modified = true;
    session.answer = QMessageBox::Yes;
    QStringList buttons;
    NaAppSession::onNextDialog([&buttons](QDialog* dlg) {
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty()) buttons.append(b->text());
        QImage shot = dlg->grab().toImage();
        NaAppSession::saveArtifact(shot, QStringLiteral("shell_save_dialog_japanese.png"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("キャンセル")));
    });
    session.frame()->close();
    NaAppSession::settle();
    EXPECT_TRUE(session.frame()->isVisible());
    for (QString& b : buttons) b = NaAppSession::plainText(b);
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存"))) << buttons.join(',').toStdString();
    session.document().m_modified = false;
}

TEST(Shell, TerminationClosesWithoutTheSaveQuestion) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    session.document().m_modified = true;
    session.answer = QMessageBox::Cancel;  // a question would keep the program open
    session.frame()->closeWithoutQuestion();
    NaAppSession::settle();
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('|').toStdString();
    EXPECT_FALSE(session.frame()->isVisible());
}

// A settings file that cannot be read (cut short) or a place where the settings cannot be kept
// (the configuration folder named by a file) is told in the status bar at start-up, with the
// file and the reason; the program starts on the defaults either way.
TEST(Shell, SettingsThatCannotBeReadOrKeptAreToldInTheStatusBar) {
    QTemporaryDir dir;
    {
        const QString file = dir.filePath(QStringLiteral("a-file"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const NaEnvironmentValue config("XDG_CONFIG_HOME", file);
        NaAppSession session;
        ASSERT_TRUE(session.started());
        EXPECT_EQ(session.frame()->statusBar()->currentMessage(),
                  QStringLiteral("設定ファイル %1 に設定を保存できません。%2")
                      .arg(file + QStringLiteral("/Tarnwick/Velmora.xml"),
                           qt_error_string(ENOTDIR)));
    }
    {
        const QString home = dir.filePath(QStringLiteral("config"));
        const QString own = home + QStringLiteral("/Tarnwick/Velmora.xml");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Tarnwick")));
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><ApplicationState><EditSetting><Po");
        f.close();
        const NaEnvironmentValue config("XDG_CONFIG_HOME", home);
        NaAppSession session(true);
        ASSERT_TRUE(session.started());
        EXPECT_EQ(session.frame()->statusBar()->currentMessage(),
                  QStringLiteral("設定ファイル %1 を読み込めないため、初期設定を使用します。"
                                 "ファイルが壊れています。")
                      .arg(own));
    }
}

// At 1600 x 1200 every tool bar shows all its buttons as images, none in an overflow menu, and
// the history bar has room for its ten buttons beside the main tool bar.
TEST(Shell, ToolBarsShowImagesAndFitTheScreen) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    // Maximised on the 1600 x 1200 screen (Xvfb has no window manager to maximise it).
    const QRect before = frame->geometry();
    frame->setGeometry(frame->screen()->availableGeometry());
    NaAppSession::settle(200);
    ASSERT_GE(frame->width(), 1590);

    for (QToolBar* bar : frame->toolBars()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || a->data().toUInt() == 0) continue;
            const unsigned id = a->data().toUInt();
            ASSERT_FALSE(a->icon().isNull()) << id;
            // The drawing is there and has pixels (the SVG support is installed).
            const QImage img = a->icon().pixmap(24, 24).toImage();
            int opaque = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 0;
            EXPECT_GT(opaque, 20) << id;
            // The command text stays as the tooltip.
            EXPECT_FALSE(a->toolTip().isEmpty()) << id;
        }
    }
    // The menus show the same images.
    EXPECT_FALSE(frame->commandAction(32875)->icon().isNull());

    // Ten different commands fill the history bar (commands that change no saved preference;
    // the top view last, as the main view started).
    for (unsigned id :
         {33090u, 33091u, 32824u, 32786u, 32836u, 33105u, 33144u, 33027u, 33104u, 33092u})
        EXPECT_EQ(frame->OnCommand(id), NaCommandRoute::Result::Executed) << id;
    NaAppSession::settle(200);
    ASSERT_EQ(frame->historyBar().commands().size(), 10u);
    QToolBar* history = frame->historyToolBar();
    for (QAction* a : history->actions()) {
        QWidget* button = history->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->data().toUInt();
        // A button without an image shows its (shortened) name whole, not cut at its edges.
        if (auto* tb = qobject_cast<QToolButton*>(button); tb && a->icon().isNull()) {
            EXPECT_GE(tb->width(), tb->fontMetrics().horizontalAdvance(tb->text()))
                << tb->text().toStdString();
        }
    }
    for (QToolBar* bar : frame->toolBars()) {
        auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!overflow || !overflow->isVisible()) << bar->windowTitle().toStdString();
    }
    QImage shot = NaAppSession::grab(frame);
    NaAppSession::saveArtifact(shot, QStringLiteral("shell_main_window_1600.png"));
    // The window layout is saved at close: later sessions find the window as it was.
    frame->setGeometry(before);
}

// At 1280 x 800 the history bar shows its newest buttons whole and folds none into an overflow
// menu; the views keep their place while buttons come; a wider window shows all ten again.
TEST(Shell, HistoryBarShowsTheNewestButtonsAt1280WithoutMovingTheViews) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    const QRect before = frame->geometry();
    const QRect screen = frame->screen()->availableGeometry();
    frame->setGeometry(QRect(screen.topLeft(), QSize(1280, 800)));
    NaAppSession::settle(200);
    ASSERT_EQ(frame->width(), 1280);
    Na3DViewManager* manager = session.manager();
    const auto viewPlaces = [&] {
        std::vector<QRect> places;
        for (int i = 0; i < manager->viewCount(); ++i) {
            const Na3DView* v = manager->getView(i);
            places.emplace_back(v->mapTo(frame, QPoint(0, 0)), v->size());
        }
        return places;
    };
    const std::vector<QRect> places = viewPlaces();
    QToolBar* history = frame->historyToolBar();
    const auto overflow = [history] {
        return history->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    };
    // Commands with and without an image; none changes a saved preference.
    const unsigned ids[] = {33090, 33091, 32824, 32786, 32836, 33105, 33144, 33027, 33104, 33092};
    for (size_t n = 0; n < std::size(ids); ++n) {
        EXPECT_EQ(frame->OnCommand(ids[n]), NaCommandRoute::Result::Executed) << ids[n];
        NaAppSession::settle(100);
        EXPECT_EQ(viewPlaces(), places) << "after " << ids[n];
        EXPECT_TRUE(!overflow() || !overflow()->isVisible()) << "after " << ids[n];
        const QList<QAction*> actions = history->actions();
        ASSERT_EQ(actions.size(), qsizetype(n + 1));
        EXPECT_EQ(actions.front()->data().toUInt(), ids[n]);
        // The shown buttons are the newest ones, each whole inside the bar.
        int shown = 0;
        for (QAction* a : actions) {
            QWidget* button = history->widgetForAction(a);
            if (!button->isVisible()) continue;
            EXPECT_EQ(shown, actions.indexOf(a)) << "an older button shown after a left-out one";
            EXPECT_TRUE(history->rect().contains(button->geometry())) << a->toolTip().toStdString();
            ++shown;
        }
        EXPECT_GE(shown, std::min<int>(int(n) + 1, 5)) << "after " << ids[n];
    }
    // The newest button runs its command again.
    QTest::mouseClick(history->widgetForAction(history->actions().front()), Qt::LeftButton);
    NaAppSession::settle(100);
    EXPECT_EQ(history->actions().front()->data().toUInt(), ids[std::size(ids) - 1]);
    NaAppSession::saveArtifact(NaAppSession::grab(frame),
                               QStringLiteral("shell_history_bar_1280.png"));

    // Wider: the left-out buttons come back.
    frame->setGeometry(screen);
    NaAppSession::settle(200);
    for (QAction* a : history->actions())
        EXPECT_TRUE(history->widgetForAction(a)->isVisible()) << a->toolTip().toStdString();
    EXPECT_TRUE(!overflow() || !overflow()->isVisible());
    frame->setGeometry(before);
}

// At 1280 x 800 the figures whose names start with a circle, added one after another as a user
// adds them (each through its dialog), each leave a history button that tells which figure it adds: an image or the whole
// name, or at least six characters of its start and of its end, no two buttons alike.
TEST(Shell, HistoryBarTellsLookAlikeNamesApartAt1280) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    const QRect before = frame->geometry();
    frame->setGeometry(QRect(frame->screen()->availableGeometry().topLeft(), QSize(1280, 800)));
    NaAppSession::settle(200);
    ASSERT_EQ(frame->width(), 1280);
    const unsigned ids[] = {32898, 33077, 33110, 33111, 32951, 32967, 33119, 33219, 32880, 33042};
    for (unsigned id : ids) {
        // Each opens its dialog; its values as they stand.
        NaAppSession::onNextDialog([id](QDialog* dlg) {
            EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK"))) << id;
        });
        EXPECT_EQ(frame->OnCommand(id), NaCommandRoute::Result::Executed) << id;
        NaAppSession::settle(50);
    }
    NaAppSession::settle(200);
    QToolBar* history = frame->historyToolBar();
    ASSERT_EQ(history->actions().size(), qsizetype(std::size(ids)));
    QSet<QString> texts;
    int shown = 0;
    for (QAction* a : history->actions()) {
        auto* button = qobject_cast<QToolButton*>(history->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        if (!button->isVisible()) continue;
        ++shown;
        if (!a->icon().isNull()) continue;
        const QString tip = a->toolTip();
        const QString text = button->text();
        const std::string where = tip.toStdString() + " shows " + text.toStdString();
        EXPECT_FALSE(texts.contains(text)) << where;
        texts.insert(text);
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(text)) << where;
        if (text == tip) continue;
        const qsizetype cut = text.indexOf(QChar(0x2026));
        ASSERT_GE(cut, 6) << where;
        EXPECT_GE(text.size() - cut - 1, 6) << where;
        EXPECT_TRUE(tip.startsWith(text.left(cut)) && tip.endsWith(text.mid(cut + 1))) << where;
    }
    EXPECT_GE(shown, 5);
    NaAppSession::saveArtifact(NaAppSession::grab(frame),
                               QStringLiteral("shell_history_bar_circles_1280.png"));
    frame->setGeometry(before);
}

// Escape in a pane, pressed where a user has just clicked inside it, never leaves the pane's
// frame without its content: the pane either stays as it was or closes whole, and its menu
// item then brings it back whole, at its size.
TEST(Shell, EscapeInAPaneNeverLeavesItsFrameEmpty) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    const QList<QStringList> items = NaAppSession::paneMenuItems();
    const auto shownPanes = [&s] {
        QSet<Na3DViewFramePane*> shown;
        for (Na3DViewFramePane* p : s.frame()->findChildren<Na3DViewFramePane*>())
            if (p->isVisible()) shown.insert(p);
        return shown;
    };
    // Shown whole: the content visible and filling the pane, at least as large as it was.
    const auto expectWhole = [](Na3DViewFramePane* pane, const QSize& size,
                                const std::string& where) {
        ASSERT_TRUE(pane->isVisible()) << where;
        ASSERT_NE(pane->widget(), nullptr) << where;
        EXPECT_TRUE(pane->widget()->isVisible()) << where << ": the content is gone";
        EXPECT_GE(pane->width(), size.width()) << where;
        EXPECT_GE(pane->height(), size.height()) << where;
        EXPECT_GE(pane->widget()->width(), pane->widget()->minimumSizeHint().width()) << where;
    };
    for (const QStringList& item : items) {
        const std::string where = item.join('>').toStdString();
        const QSet<Na3DViewFramePane*> before = shownPanes();
        ASSERT_TRUE(s.clickMenu(item)) << where;
        NaAppSession::settle(200);
        QSet<Na3DViewFramePane*> opened = shownPanes() - before;
        ASSERT_EQ(opened.size(), 1) << where;
        Na3DViewFramePane* pane = *opened.begin();
        const QSize size = pane->size();
        expectWhole(pane, size, where + " opened");

        // A click on the first control that takes one (a list, a tree, a field), then Escape
        // where the focus went.
        QWidget* target = pane->widget();
        for (QWidget* w : pane->widget()->findChildren<QWidget*>())
            if (w->isVisible() && (w->focusPolicy() & Qt::ClickFocus) &&
                !qobject_cast<QAbstractButton*>(w)) {
                target = w;
                break;
            }
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        NaAppSession::settle();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !pane->isAncestorOf(focus)) focus = target;
        QTest::keyClick(focus, Qt::Key_Escape);
        NaAppSession::settle(200);
        if (pane->isVisible()) {
            expectWhole(pane, size, where + " after Escape");
            ASSERT_TRUE(s.clickMenu(item)) << where;  // hides it
            NaAppSession::settle(100);
        }
        EXPECT_FALSE(pane->isVisible()) << where;
        ASSERT_TRUE(s.clickMenu(item)) << where;
        NaAppSession::settle(200);
        expectWhole(pane, size, where + " shown again");
        ASSERT_TRUE(s.clickMenu(item)) << where;
        NaAppSession::settle(100);
    }
}

// With room on the history bar, short names that mix half- and full-width characters show
// whole, at the window widths of the common screens.
TEST(Shell, HistoryBarShowsShortNamesWholeWhileItHasRoom) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    const QRect before = frame->geometry();
    const QRect screen = frame->screen()->availableGeometry();
    // A box to export, added through its dialog.
    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_EQ(frame->OnCommand(32877), NaCommandRoute::Result::Executed);
    NaAppSession::settle(100);
    ASSERT_EQ(session.document().m_figures.size(), 1u);
    // アニメーション > 設定/実行, the DXF and the 3DS export (their file dialogs cancelled).
    const unsigned ids[] = {33223, 32975, 33133};
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        frame->setGeometry(QRect(screen.topLeft(), size));
        NaAppSession::settle(200);
        for (unsigned id : ids) {
            if (id != 33223) NaAppSession::onNextDialog([](QDialog* d) { d->reject(); });
            EXPECT_EQ(frame->OnCommand(id), NaCommandRoute::Result::Executed) << id;
            NaAppSession::settle(100);
        }
        NaAppSession::settle(300);
        QToolBar* history = frame->historyToolBar();
        for (QAction* a : history->actions()) {
            const std::string where =
                std::to_string(size.width()) + " " + a->toolTip().toStdString();
            auto* button = qobject_cast<QToolButton*>(history->widgetForAction(a));
            ASSERT_NE(button, nullptr) << where;
            ASSERT_TRUE(button->isVisible()) << where;
            if (!a->icon().isNull()) continue;
            EXPECT_EQ(button->text().toStdString(), a->toolTip().toStdString()) << where;
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                << where;
        }
        if (size.width() == 1280)
            NaAppSession::saveArtifact(NaAppSession::grab(frame),
                                       QStringLiteral("shell_history_bar_short_names.png"));
    }
    frame->setGeometry(before);
}

namespace {

// The windows of the program shown besides the main window (menus and tool tips left out).
QList<QWidget*> shownBesideMain(CMainFrame* frame) {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != frame && w->isVisible() && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip)
            shown.append(w);
    return shown;
}

// A window that belongs to the main window: a tool window transient for it, which a window
// manager keeps above it.
void expectBelongsToMain(QWidget* w, CMainFrame* frame, const std::string& where) {
    const std::string what =
        where + ": " + w->metaObject()->className() + " " + w->windowTitle().toStdString();
    EXPECT_EQ(w->windowType(), Qt::Tool) << what;
    ASSERT_NE(w->windowHandle(), nullptr) << what;
    EXPECT_EQ(w->windowHandle()->transientParent(), frame->windowHandle()) << what;
}

}  // namespace

// Every pane and the dialogs of the tools and selections are tool windows of the main window,
// transient for it, so that a window manager keeps them above it when the user clicks in a view;
// a tool's dialog opens without taking the keyboard from the main window, where the user goes on
// working in the views. Panes shown at the last close come back so too.
TEST(Shell, PanesAndToolDialogsBelongToTheMainWindow) {
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CMainFrame* frame = s.frame();
        CTalvixDoc& doc = s.document();
        // A mesh: the reduction tool starts on its selected triangles.
        auto* solid = new NaTPolyMesh();
        for (int i = 0; i < 4; ++i)
            solid->addTriangle(
                Na3DTriangle(Na3DPoint(i, 0, 0), Na3DPoint(i + 1, 0, 0), Na3DPoint(i, 1, 0.2 * i)),
                0);
        solid->lock();
        auto* mesh = new Na3DViewTPolyMesh();
        mesh->setGeometry(solid);
        mesh->setMaterial(doc.m_materials[0]);
        NaSessionSteps::addAsStep(doc, mesh);
        doc.RedrawViews();

        for (const QStringList& item : NaAppSession::paneMenuItems())
            ASSERT_TRUE(s.clickMenu(item)) << item.join('>').toStdString();
        NaAppSession::settle(200);
        const QList<QWidget*> panes = shownBesideMain(frame);
        EXPECT_GE(panes.size(), 9);
        for (QWidget* w : panes) expectBelongsToMain(w, frame, "pane");
        // An item hides its pane when the pane is in front and brings a covered one forward:
        // the panes go from the last shown, which lies above the others.
        const QList<QStringList> items = NaAppSession::paneMenuItems();
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            ASSERT_TRUE(s.clickMenu(*item)) << item->join('>').toStdString();
        NaAppSession::settle(100);
        ASSERT_TRUE(shownBesideMain(frame).isEmpty());

        struct Tool {
            QStringList menu;
            bool partsSelected;
            bool waitsForSelection;  // cancelled once checked
        } tools[] = {
            {{QStringLiteral("編集"), QStringLiteral("指定の図形を選択...")}, false, false},
            {{QStringLiteral("編集"), QStringLiteral("部分選択...")}, false, false},
            {{QStringLiteral("図形編集"), QStringLiteral("三角形数の削減...")}, false, true},
            {{QStringLiteral("図形編集"), QStringLiteral("三角形数の削減...")}, true, false},
            {{QStringLiteral("編集"), QStringLiteral("三次元カーソル"),
              QStringLiteral("位置の直接指定...")},
             false,
             false},
            {{QStringLiteral("追加"), QStringLiteral("点...")}, false, false},
        };
        for (const Tool& t : tools) {
            const std::string where = t.menu.join('>').toStdString();
            s.manager()->endTool();
            NaAppSession::settle();
            for (int k = 0; k < mesh->getTriangleCount(); ++k) mesh->selectPart(k, t.partsSelected);
            // Checked once the dialog shows: a wait for a selection holds the menu's command
            // (and the click) until it ends, and is cancelled from here.
            bool checked = false;
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (shownBesideMain(frame).isEmpty()) return;
                poll.stop();
                NaAppSession::settle(200);
                const QList<QWidget*> shown = shownBesideMain(frame);
                for (QWidget* w : shown) expectBelongsToMain(w, frame, where);
                EXPECT_EQ(QApplication::activeWindow(), frame) << where << ": the keyboard moved";
                checked = true;
                if (t.waitsForSelection)
                    for (QWidget* w : shown)
                        NaAppSession::clickButton(w, QStringLiteral("キャンセル"));
            });
            poll.start();
            ASSERT_TRUE(s.clickMenu(t.menu)) << where;
            EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, 10000)) << where << ": no dialog";
            poll.stop();
        }
        s.manager()->endTool();
        NaAppSession::settle();

        // A pane a window manager minimised on its own is out of sight: its menu item is not
        // marked, and brings it back instead of hiding it.
        const QStringList controlPanel = NaAppSession::paneMenuItems()[1];
        ASSERT_TRUE(s.clickMenu(controlPanel));
        NaAppSession::settle();
        QWidget* pane = frame->toolPane(1);
        ASSERT_TRUE(pane->isVisible());
        pane->setWindowState(pane->windowState() | Qt::WindowMinimized);
        NaAppSession::settle();
        frame->updateCommandUI();
        EXPECT_FALSE(frame->commandAction(32861)->isChecked());
        ASSERT_TRUE(s.clickMenu(controlPanel));
        NaAppSession::settle();
        EXPECT_TRUE(pane->isVisible());
        EXPECT_FALSE(pane->isMinimized());
        frame->updateCommandUI();
        EXPECT_TRUE(frame->commandAction(32861)->isChecked());
        // The session closes with the control panel shown.
    }
    NaAppSession again(true);
    ASSERT_TRUE(again.started());
    NaAppSession::settle(200);
    QWidget* pane = again.frame()->toolPane(1);
    ASSERT_TRUE(pane->isVisible()) << "the control panel did not come back";
    expectBelongsToMain(pane, again.frame(), "pane shown at the last close");
}
