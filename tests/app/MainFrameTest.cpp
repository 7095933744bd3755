#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppWorkspace.h"
#include "app/NaCommandIcons.h"
#include "app/NaFramePane.h"
#include "app/NaRecentFiles.h"
#include "app/NaRegistry.h"
#include "app/NaToolBarsCustomizeDialog.h"
#include "app/NaMessageBox.h"
#include "app/NaTestDocument.h"
#include "resources/NaMenuTable.h"
#include "support/NaWaitUntil.h"

namespace {

// Collects every message box and answers with a fixed button.
struct MessageCatcher {
    QStringList texts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    NaMessageBoxHook old;
    MessageCatcher() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return answer;
        });
    }
    ~MessageCatcher() { naSetMessageBoxHook(old); }
};

}  // namespace

TEST(MainFrame, HasJapaneseMenusToolbarsStatusIndicatorsAndPanes) {
    CMainFrame frame;
    // The document and the view manager with its four views in the frame's middle, with the
    // default settings.
    NaAppWorkspace workspace(frame, nullptr);
    workspace.createViews();
    NaViewManagerSettings(workspace.viewManager()).applySettings(NaAppSettings{});
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    QStringList menus;
    for (QAction* a : frame.menuBar()->actions()) menus.append(a->text());
    const QStringList expected = {
        QStringLiteral("ファイル(&F)"),       QStringLiteral("編集(&E)"),
        QStringLiteral("表示(&V)"),           QStringLiteral("追加(&A)"),
        QStringLiteral("図形編集(&Z)"),       QStringLiteral("曲線/曲面(&C)"),
        QStringLiteral("細分割曲面(&D)"),     QStringLiteral("メタボール(&M)"),
        QStringLiteral("アニメーション(&N)"), QStringLiteral("操作(&O)"),
        QStringLiteral("設定(&S)"),           QStringLiteral("ヘルプ(&H)")};
    EXPECT_EQ(menus, expected);

    // Accelerators from the table.
    struct Acc {
        unsigned id;
        const char* keys;
    } accs[] = {
        {57600, "Ctrl+N"}, {33049, "Ctrl+S"}, {32814, "Del"}, {33092, "T"}, {57669, "Ctrl+F1"}};
    for (const Acc& a : accs)
        EXPECT_EQ(frame.commandAction(a.id)->shortcut(), QKeySequence(QString::fromLatin1(a.keys)))
            << a.id;
    EXPECT_EQ(frame.commandAction(33061)->text(), QStringLiteral("すべての設定を初期化(&I)..."));
    EXPECT_EQ(
        frame.commandAction(33061)->statusTip(),
        QStringLiteral("ショートカットキーやカスタマイズバー以外のすべての設定を初期化します。"));

    // Eight bars with their titles; the undo list sits on the main toolbar with one entry.
    QStringList titles;
    for (QToolBar* t : frame.toolBars()) titles.append(t->windowTitle());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("メイン"), QStringLiteral("ユーティリティ"),
                           QStringLiteral("図形の追加"), QStringLiteral("三次元カーソル"),
                           QStringLiteral("三次元点の指定"), QStringLiteral("マウスによる移動"),
                           QStringLiteral("マウスによる回転"), QStringLiteral("履歴バー")}));
    ASSERT_NE(frame.undoCombo(), nullptr);
    EXPECT_EQ(frame.undoCombo()->count(), 1);
    EXPECT_EQ(frame.undoCombo()->itemText(0), QStringLiteral("・・・"));
    EXPECT_TRUE(frame.historyToolBar()->actions().isEmpty());

    frame.setCoordinateTexts(QStringLiteral("X:1.0000"), QStringLiteral("Y:2.0000"),
                             QStringLiteral("Z:3.0000"));
    EXPECT_EQ(frame.coordinateLabel(2)->text(), QStringLiteral("Z:3.0000"));
    EXPECT_TRUE(frame.coordinateLabel(0)->isVisible());

    EXPECT_EQ(frame.centralWidget(), frame.viewManagerArea());
    EXPECT_EQ(frame.viewManagerArea()->objectName(), QStringLiteral("viewManagerArea"));
    const char* paneTitles[9] = {"視点角度ウインドウ", "コントロールパネル", "視点一覧",
                                 "グループ/関節一覧",  "材質設定",           "材質一覧",
                                 "テクスチャ一覧",     "アニメーション",     "ユーザー座標系一覧"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(frame.toolPane(i)->windowTitle(), QString::fromUtf8(paneTitles[i]));
        EXPECT_TRUE(frame.toolPane(i)->isFloating());
        EXPECT_FALSE(frame.toolPane(i)->isVisible());
    }

    // The screenshot artefact of the main window.
    const QByteArray artefacts = qgetenv("VELMORA_ARTIFACTS");
    const QString dir = artefacts.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(artefacts);
    QDir().mkpath(dir);
    const QString shot = dir + QStringLiteral("/main_window.png");
    // What the screen shows: the views draw through OpenGL, which a widget grab does not see.
    // The menu bar is drawn (its row is not one flat colour), and the middle shows the four
    // views: each quarter of the view area holds the grid and the cursor's lines on its
    // background, not only the background with the axis indicator in the bottom right corner.
    ASSERT_NE(frame.screen(), nullptr);
    const QRect area(frame.viewManagerArea()->mapTo(&frame, QPoint(0, 0)),
                     frame.viewManagerArea()->size());
    auto menuRowVaries = [&frame](const QImage& image) {
        const int y = frame.menuBar()->geometry().center().y();
        for (int x = 1; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, y)) return true;
        return false;
    };
    auto quarterShowsAView = [&area](const QImage& image, int q) {
        const int x0 = area.left() + (q % 2) * area.width() / 2;
        const int y0 = area.top() + (q / 2) * area.height() / 2;
        QSet<QRgb> colours;
        int lit = 0, all = 0;
        for (int y = y0 + 4; y < y0 + area.height() / 2 - 48; y += 2)
            for (int x = x0 + 4; x < x0 + area.width() / 2 - 48; x += 2) {
                colours.insert(image.pixel(x, y));
                ++all;
                lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
            }
        return colours.size() >= 3 && lit * 100 > all * 3;
    };
    // The screen shows it once the window and the views have been painted there.
    QImage image;
    (void)QTest::qWaitFor(
        [&] {
            image = frame.screen()->grabWindow(frame.winId()).toImage();
            if (!menuRowVaries(image)) return false;
            for (int q = 0; q < 4; ++q)
                if (!quarterShowsAView(image, q)) return false;
            return true;
        },
        NaWaitUntil::kHangLimitMs);
    ASSERT_TRUE(image.save(shot));
    EXPECT_GT(QFile(shot).size(), 0);
    EXPECT_TRUE(menuRowVaries(image));
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(quarterShowsAView(image, q)) << q;
}

TEST(MainFrame, ActionsTravelTheRouteAndFillTheHistoryBar) {
    CMainFrame frame;
    NaCommandMap document;
    int deletes = 0, spheres = 0;
    document.on(32814, [&](unsigned) { ++deletes; });
    document.on(32875, [&](unsigned) { ++spheres; });
    frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
    frame.updateCommandUI();  // the idle refresh, which a timer runs in the program

    frame.commandAction(32814)->trigger();
    frame.commandAction(32875)->trigger();
    frame.commandAction(32875)->trigger();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(spheres, 2);
    ASSERT_EQ(frame.historyToolBar()->actions().size(), 2);
    EXPECT_EQ(frame.historyToolBar()->actions()[0]->text(), QStringLiteral("球の追加"));

    // "L" repeats the leftmost history button.
    frame.updateCommandUI();
    EXPECT_TRUE(frame.commandAction(33208)->isEnabled());
    frame.commandAction(33208)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(spheres, 3);

    // Animation playback locks everything; the 3D-cursor tools lock one command.
    frame.SetCommandsEnabled(false);
    frame.updateCommandUI();
    EXPECT_FALSE(frame.commandAction(32814)->isEnabled());
    EXPECT_EQ(frame.OnCommand(32814), NaCommandRoute::Result::Dropped);
    frame.SetCommandsEnabled(true);
    frame.enableCommand(32814, false);
    frame.updateCommandUI();
    EXPECT_FALSE(frame.commandAction(32814)->isEnabled());
    frame.enableCommand(32814, true);
    EXPECT_EQ(deletes, 1);

    // Toolbar toggles show their check mark while the bar is visible.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.updateCommandUI();
    EXPECT_TRUE(frame.commandAction(32856)->isChecked());
    frame.commandAction(32856)->trigger();
    EXPECT_FALSE(frame.toolBars()[0]->isVisible());
    EXPECT_FALSE(frame.commandAction(32856)->isChecked());
}

TEST(MainFrame, CommandDuringSelectionWaitRunsOnceAfterTheWait) {
    CMainFrame frame;
    struct Wait : NaSelectionWait {
        bool waiting = true;
        bool isWaitingForSelection() const override { return waiting; }
        void cancelSelectionWait() override { waiting = false; }
    } wait;
    frame.route().setSelectionWait(&wait);
    NaCommandMap document;
    int runs = 0;
    document.on(32794, [&](unsigned) { ++runs; });
    frame.route().setTarget(NaCommandRoute::Stop::Document, &document);

    EXPECT_EQ(frame.OnCommand(32794), NaCommandRoute::Result::Reposted);
    EXPECT_FALSE(wait.waiting);
    EXPECT_EQ(runs, 0);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(MainFrame, PluginCommandsRunThroughTheirEntryPoint) {
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/plugin.log");
    qputenv("VELMORA_SAMPLE_PLUGIN_LOG", log.toLocal8Bit());
    MessageCatcher messages;
    CMainFrame frame;
    const unsigned good =
        frame.plugins().add(QStringLiteral(VELMORA_SAMPLE_PLUGIN), QStringLiteral("サンプル"));
    const unsigned missing =
        frame.plugins().add(dir.path() + QStringLiteral("/none.so"), QString());
    const unsigned noEntry = frame.plugins().add(QStringLiteral(VELMORA_NOENTRY_PLUGIN), QString());
    const unsigned preloaded =
        frame.plugins().add(QStringLiteral(VELMORA_SAMPLE_PLUGIN), QStringLiteral("常駐"), true);
    frame.rebuildPluginMenu();
    EXPECT_EQ(good, 20000u);
    EXPECT_EQ(frame.GetMessageString(good), QStringLiteral("サンプル"));
    EXPECT_EQ(frame.GetMessageString(20999), QString());

    EXPECT_EQ(frame.OnCommand(good), NaCommandRoute::Result::Executed);
    EXPECT_EQ(frame.OnCommand(preloaded), NaCommandRoute::Result::Executed);
    EXPECT_EQ(frame.OnCommand(good), NaCommandRoute::Result::Executed);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 3);
    EXPECT_TRUE(messages.texts.isEmpty());

    frame.OnCommand(missing);
    frame.OnCommand(noEntry);
    EXPECT_EQ(messages.texts, (QStringList{QStringLiteral("プラグインが見つかりませんでした。"),
                                           QStringLiteral("不正なプラグインファイルです。")}));
    // Beyond the list: disabled, nothing runs.
    EXPECT_EQ(frame.OnCommand(20010), NaCommandRoute::Result::Disabled);
    qunsetenv("VELMORA_SAMPLE_PLUGIN_LOG");
}

TEST(MainFrame, UndoListEntriesAndUndoRedoTexts) {
    CMainFrame frame;
    frame.addHistoryEntry(QStringLiteral("図形の追加"));
    frame.addHistoryEntry(QStringLiteral("図形の削除"));
    EXPECT_EQ(frame.undoList().names(),
              (QStringList{QStringLiteral("図形の追加"), QStringLiteral("図形の削除"),
                           QStringLiteral("・・・")}));
    EXPECT_EQ(frame.undoCombo()->currentIndex(), 2);
    QString tip;
    ASSERT_TRUE(frame.getUndoRedoToolTip(32832, tip));
    EXPECT_EQ(tip, QStringLiteral("元に戻す「図形の削除」"));
    EXPECT_FALSE(frame.getUndoRedoToolTip(32833, tip));
    frame.updateCommandUI();
    EXPECT_EQ(frame.commandAction(32832)->toolTip(), QStringLiteral("元に戻す「図形の削除」"));
    EXPECT_EQ(frame.commandAction(32833)->toolTip(), QStringLiteral("やり直す"));

    frame.setHistorySelection(1);
    ASSERT_TRUE(frame.getUndoRedoToolTip(32833, tip));
    EXPECT_EQ(tip, QStringLiteral("やり直す「図形の削除」"));
    frame.truncateHistoryEntries(1);  // a new command cut off the redo entry
    EXPECT_EQ(frame.undoList().names().size(), 2);
    frame.setHistorySelection(0);
    EXPECT_FALSE(frame.getUndoRedoToolTip(32832, tip));

    frame.enableHistoryList(false);
    frame.updateCommandUI();
    EXPECT_FALSE(frame.undoCombo()->isEnabled());
}

TEST(MainFrame, FloatingPanesAreKeptInTheRegistry) {
    {
        CMainFrame frame;
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.toolPane(2)->show();
        frame.toolPane(5)->show();
        frame.toolPane(3)->setFloating(false);  // docked panes belong to the saved layout
        frame.savePaneRegistry();
    }
    QSettings reg = registry();
    EXPECT_EQ(reg.value(QStringLiteral("FloatingPane/Count")).toInt(), 8);
    int visible = 0;
    for (int i = 1; i <= 8; ++i) {
        const QString section = QStringLiteral("FloatingPane_%1/").arg(i);
        if (reg.value(section + QStringLiteral("Visible")).toInt() == 1) {
            ++visible;
            const int id = reg.value(section + QStringLiteral("ID")).toInt();
            EXPECT_TRUE(id == 2 || id == 5) << id;
        }
    }
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(reg.value(QStringLiteral("CameraPane/Count")).toInt(), 0);

    // An index outside the nine panes is ignored.
    reg.setValue(QStringLiteral("FloatingPane_1/ID"), 42);
    reg.setValue(QStringLiteral("FloatingPane_1/Visible"), 1);
    reg.sync();
    CMainFrame again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    again.LoadFrame();
    int shown = 0;
    for (int i = 0; i < 9; ++i) shown += again.toolPane(i)->isVisible() ? 1 : 0;
    EXPECT_LE(shown, 2);
    reg.remove(QStringLiteral("FloatingPane"));
    for (int i = 1; i <= 8; ++i) reg.remove(QStringLiteral("FloatingPane_%1").arg(i));
}

TEST(MainFrame, HelpPages) {
    struct Case {
        unsigned data;
        const char* query;
    } cases[] = {{0x10000 + 33136, "?command=33136"},
                 {0x20000 + 385, "?resource=385"},
                 {0x1FFFF, "?command=65535"},
                 {0x40000, nullptr},
                 {0x0FFFF, nullptr}};
    for (const Case& c : cases) {
        const QString url = CMainFrame::contextHelpUrl(c.data);
        if (!c.query) {
            EXPECT_TRUE(url.isEmpty()) << c.data;
            continue;
        }
        EXPECT_TRUE(
            url.endsWith(QStringLiteral("/v1_2/hlp/contextHelp.aspx") + QLatin1String(c.query)))
            << url.toStdString();
    }
    EXPECT_TRUE(CMainFrame::helpStartUrl().endsWith(QStringLiteral("/v1_2/hlp/start.aspx")));

    // F1 opens the start page; context help sends the next command's page instead of running it.
    CMainFrame frame;
    QStringList opened;
    frame.setUrlOpener([&](const QString& u) {
        opened.append(u);
        return true;
    });
    NaCommandMap document;
    int runs = 0;
    document.on(32814, [&](unsigned) { ++runs; });
    frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
    frame.OnCommand(33136);
    frame.OnCommand(57669);
    frame.OnCommand(32814);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("?command=32814")));
    frame.OnCommand(32814);
    EXPECT_EQ(runs, 1);

    // Without a browser the user is told, instead of nothing happening.
    MessageCatcher catcher;
    frame.setUrlOpener([](const QString&) { return false; });
    frame.OnCommand(33136);
    ASSERT_EQ(catcher.texts.size(), 1);
    EXPECT_TRUE(catcher.texts[0].startsWith(
        QStringLiteral("ヘルプのページを開くことができませんでした。")));
    EXPECT_TRUE(catcher.texts[0].endsWith(CMainFrame::helpStartUrl()));
}

// Closing: the save question and its answers, with the document writing a real file.
TEST(MainFrameClose, SaveQuestionAndItsAnswers) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool modified;
        const char* path;  // relative to dir, "" for a new document
        QMessageBox::StandardButton answer;
        const char*
            dialogChoice;  // what the save dialog returns ("" = Cancel, nullptr = not asked)
        bool failWrite;
        bool closes;
        const char* writtenTo;  // relative to dir, nullptr when nothing is written
    } cases[] = {
        {"unmodified", false, "a.vlm", QMessageBox::Yes, nullptr, false, true, nullptr},
        {"cancel", true, "a.vlm", QMessageBox::Cancel, nullptr, false, false, nullptr},
        {"no", true, "a.vlm", QMessageBox::No, nullptr, false, true, nullptr},
        {"yes in place", true, "b.VLM", QMessageBox::Yes, nullptr, false, true, "b.VLM"},
        {"yes new, dialog cancelled", true, "", QMessageBox::Yes, "", false, false, nullptr},
        {"yes new, chosen", true, "", QMessageBox::Yes, "new.vlm", false, true, "new.vlm"},
        {"yes foreign extension", true, "c.dxf", QMessageBox::Yes, "c.vlm", false, true, "c.vlm"},
        {"yes, write fails", true, "d.vlm", QMessageBox::Yes, nullptr, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTalvixApp app;
        NaTestDocument doc;
        doc.modified = c.modified;
        doc.path = *c.path ? dir.path() + QLatin1Char('/') + QLatin1String(c.path) : QString();
        doc.failWrites = c.failWrite;
        app.setDocument(&doc);
        CMainFrame frame(&app);
        bool dialogAsked = false;
        frame.setSaveDialogHook([&](const QString&) {
            dialogAsked = true;
            return *c.dialogChoice ? dir.path() + QLatin1Char('/') + QLatin1String(c.dialogChoice)
                                   : QString();
        });
        MessageCatcher messages;
        messages.answer = c.answer;
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        const bool closed = frame.close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(dialogAsked, c.dialogChoice != nullptr);
        if (c.modified) {
            ASSERT_GE(messages.texts.size(), 1);
            const QString shown =
                doc.path.isEmpty() && !c.writtenTo ? QStringLiteral("無題") : QString();
            EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral("への変更を保存しますか？")));
            if (!shown.isEmpty()) {
                EXPECT_TRUE(messages.texts[0].startsWith(shown));
            }
        } else {
            EXPECT_TRUE(messages.texts.isEmpty());
        }
        if (c.writtenTo) {
            ASSERT_EQ(doc.written.size(), 1);
            EXPECT_EQ(doc.written[0], dir.path() + QLatin1Char('/') + QLatin1String(c.writtenTo));
        } else {
            EXPECT_TRUE(doc.written.isEmpty());
        }
        if (c.failWrite) {
            // The failure is reported and the changes stay in the open document.
            ASSERT_EQ(messages.texts.size(), 2);
            EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("d.vlm")));
            EXPECT_TRUE(doc.modified);
            EXPECT_TRUE(frame.isVisible());
        }
        app.setDocument(nullptr);
    }
}

TEST(AppStartup, CommandLineFileThatFailsToLoadIsNotAdopted) {
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/good.vlm");
    const QString bad = dir.path() + QStringLiteral("/bad.vlm");
    const QString extra = dir.path() + QStringLiteral("/extra.dxf");
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("VLM");
    g.close();
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("garbage");
    b.close();

    struct Case {
        QString first;
        QString expectedPath;
    } cases[] = {{good, good}, {bad, QString()}};
    for (const Case& c : cases) {
        CTalvixApp app;
        NaTestDocument doc;
        app.setDocument(&doc);
        app.workFolder.clear();
        // The same steps start-up runs, without showing a frame.
        app.commandLineFilesPending = true;
        const_cast<QStringList&>(app.commandLineFiles()) = QStringList{c.first, extra};
        app.openCommandLineFiles();
        EXPECT_EQ(doc.read, QStringList{c.first});
        EXPECT_EQ(doc.inserted, QStringList{extra});
        EXPECT_EQ(doc.path, c.expectedPath);
        EXPECT_EQ(QString::fromStdWString(app.workFolder),
                  c.expectedPath.isEmpty() ? QString() : dir.path() + QLatin1Char('/'));
        app.setDocument(nullptr);
    }
}

TEST(AppStartup, WorkFolderAndVersionCheck) {
    CTalvixApp app;
    app.SetWorkFolder(L"/home/user/models");
    EXPECT_EQ(app.workFolder, L"/home/user/models/");
    app.SetWorkFolder(L"/tmp/");
    EXPECT_EQ(app.workFolder, L"/tmp/");

    QSettings reg = registry();
    reg.remove(QStringLiteral("Version"));
    reg.setValue(QStringLiteral("FloatingPane/Count"), 3);
    reg.setValue(QStringLiteral("Workspace/State"), QByteArray("x"));
    reg.sync();
    EXPECT_TRUE(CTalvixApp::checkProductVersion());  // first run
    reg.sync();
    EXPECT_EQ(reg.value(QStringLiteral("FloatingPane/Count")).toInt(), 0);
    EXPECT_FALSE(reg.contains(QStringLiteral("Workspace/State")));
    EXPECT_FALSE(CTalvixApp::checkProductVersion());               // same build again
    reg.setValue(QStringLiteral("Version/ProductM"), 0x00020000);  // a newer build ran
    reg.sync();
    EXPECT_FALSE(CTalvixApp::checkProductVersion());
    reg.remove(QStringLiteral("Version"));
}

TEST(AppStartup, ResetAllSettingsAsksFirst) {
    CTalvixApp app;
    app.settings().app.pointSize = 12;
    {
        MessageCatcher m;
        m.answer = QMessageBox::No;
        app.OnResetAllSettings();
        EXPECT_EQ(m.texts,
                  QStringList{QStringLiteral("すべての設定を初期化します。よろしいですか？")});
    }
    EXPECT_EQ(app.settings().app.pointSize, 12);
    MessageCatcher m;
    m.answer = QMessageBox::Yes;
    app.OnResetAllSettings();
    EXPECT_EQ(app.settings().app.pointSize, 5);
}

TEST(AppStartup, RecentFilesKeepSixMostRecentAcrossRuns) {
    QTemporaryDir dir;
    {
        NaRecentFiles list;
        for (int i = 0; i < 7; ++i) list.add(dir.path() + QStringLiteral("/f%1.vlm").arg(i));
        list.add(dir.path() + QStringLiteral("/f3.vlm"));
        EXPECT_EQ(list.paths().size(), 6);
        EXPECT_EQ(list.paths().front(), dir.path() + QStringLiteral("/f3.vlm"));
        EXPECT_FALSE(list.paths().contains(dir.path() + QStringLiteral("/f0.vlm")));
        list.save();
    }
    NaRecentFiles again;
    again.load();
    EXPECT_EQ(again.paths().size(), 6);
    EXPECT_EQ(again.paths().front(), dir.path() + QStringLiteral("/f3.vlm"));

    // An entry that cannot be read leaves the list; a readable one moves to the front.
    CTalvixApp app;
    NaTestDocument doc;
    app.setDocument(&doc);
    app.recentFiles() = again;
    QFile good(again.paths()[2]);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("VLM");
    good.close();
    const QString goodPath = again.paths()[2];
    app.openRecentFile(0);  // does not exist
    EXPECT_EQ(app.recentFiles().paths().size(), 5);
    const int at = static_cast<int>(app.recentFiles().paths().indexOf(goodPath));
    app.openRecentFile(at);
    EXPECT_EQ(doc.path, goodPath);
    EXPECT_EQ(app.recentFiles().paths().front(), goodPath);
    app.setDocument(nullptr);
    QSettings reg = registry();
    reg.remove(QStringLiteral("Recent File List"));
}

TEST(MainFrame, BarsUseTheTintedFace) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QToolBar* bar = frame.toolBars()[0];
    const QImage img = bar->grab().toImage();
    // A pixel near the bar's far end, away from buttons.
    EXPECT_EQ(QColor(img.pixel(img.width() - 3, img.height() - 2)), QColor(210, 210, 240));
}

TEST(MainFrame, CustomizeDialogShowsBarsAndShortcuts) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.updateCommandUI();
    frame.commandAction(135)->trigger();
    NaToolBarsCustomizeDialog* dlg = frame.findChild<NaToolBarsCustomizeDialog*>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->tabs()->tabText(1), QStringLiteral("キーボード"));
    QStringList labels;
    for (QLabel* l : dlg->findChildren<QLabel*>()) labels.append(l->text());
    for (const char* t : {"現在のショートカット キー(&U):", "メニューの表示", "その他メニュー"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t;
    // A mnemonic is shown as one (never as a literal "&"): every such label has a buddy, and
    // Alt with the letter takes the keyboard to it.
    for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
    dlg->tabs()->setCurrentIndex(1);
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    QTest::keyClick(dlg, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(dlg->commandList()->hasFocus());

    // Unchecking a bar hides it.
    dlg->toolBarList()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(frame.toolBars()[2]->isVisible());

    for (int i = 0; i < dlg->commandList()->count(); ++i)
        if (dlg->commandList()->item(i)->data(Qt::UserRole).toUInt() == 57600)
            dlg->commandList()->setCurrentRow(i);
    EXPECT_EQ(dlg->currentKeys(),
              QKeySequence(QStringLiteral("Ctrl+N")).toString(QKeySequence::NativeText));
    dlg->close();
}

TEST(AppStartup, AutoSaveMinuteCount) {
    CTalvixApp app;
    app.SetAutoSaveInterval(3);
    std::vector<bool> due;
    for (int i = 0; i < 7; ++i) due.push_back(app.CountAutoSaveMinute());
    EXPECT_EQ(due, (std::vector<bool>{false, false, true, false, false, true, false}));
    // Changing the interval restarts the count; switching off and on again as well.
    app.SetAutoSaveInterval(2);
    EXPECT_FALSE(app.CountAutoSaveMinute());
    EXPECT_TRUE(app.CountAutoSaveMinute());
    EXPECT_FALSE(app.CountAutoSaveMinute());
    app.SetAutoSave(false);
    app.SetAutoSave(true);
    EXPECT_FALSE(app.CountAutoSaveMinute());
    EXPECT_TRUE(app.CountAutoSaveMinute());
    app.SetAutoSaveInterval(0);  // never below one minute
    EXPECT_EQ(app.settings().app.autoSaveInterval, 1);
}

TEST(MainFrame, HistoryButtonsShowAnImageOrTheStartAndEndOfTheirName) {
    CMainFrame frame;
    frame.resize(1600, 1000);
    NaCommandMap document;
    std::vector<unsigned> ids;
    for (const NaMenuItem& m : NaMenuTable::mainMenu())
        if (m.id != 0 && !NaHistoryBarModel::isExcluded(m.id) &&
            std::find(ids.begin(), ids.end(), m.id) == ids.end()) {
            ids.push_back(m.id);
            document.on(m.id, [](unsigned) {});
        }
    frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.updateCommandUI();
    QToolBar* bar = frame.historyToolBar();
    int textButtons = 0;
    for (unsigned id : ids) {
        if (frame.OnCommand(id) != NaCommandRoute::Result::Executed) continue;
        QApplication::processEvents();
        if (frame.historyBar().first() != id) continue;  // a command without a name
        QAction* a = bar->actions().value(0);
        ASSERT_NE(a, nullptr);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        if (!a->icon().isNull()) {
            EXPECT_FALSE(naCommandIconName(id).isEmpty()) << id;
            continue;
        }
        ++textButtons;
        // The whole name (the button leaves out a trailing "..." and the spaces around it), or
        // its start and end around an ellipsis.
        const QString tip = a->toolTip();
        const QString name = QString(tip).remove(QStringLiteral("...")).trimmed();
        const QString shown = button->text();
        if (shown != tip && shown != name) {
            const qsizetype cut = shown.indexOf(QChar(0x2026));
            ASSERT_GE(cut, 0) << id;
            EXPECT_TRUE(tip.startsWith(shown.left(cut))) << id;
            EXPECT_TRUE(tip.endsWith(shown.mid(cut + 1))) << id;
            EXPECT_FALSE(shown.mid(cut + 1).isEmpty()) << id;
        }
        EXPECT_GE(button->minimumWidth(), button->fontMetrics().horizontalAdvance(shown)) << id;
    }
    EXPECT_GT(textButtons, 100);

    // The add menu's other figures and the walk-throughs, whose names started alike on the
    // bar, have drawings of their own.
    QList<QImage> images;
    for (unsigned id : {32952u, 32972u, 33121u, 33122u, 33204u, 32974u, 33052u}) {
        ASSERT_EQ(frame.OnCommand(id), NaCommandRoute::Result::Executed) << id;
        QApplication::processEvents();
        const QImage image = bar->actions()[0]->icon().pixmap(24, 24).toImage();
        EXPECT_FALSE(image.isNull()) << id;
        EXPECT_FALSE(images.contains(image)) << id;
        images.append(image);
    }
}

// Ten commands whose names start alike on the bar at once, the window as wide as the screens
// people use: every shown button shows an image or a text that no other button on the bar
// shows, not cut at its edges, either the whole name or at least six characters of its start
// and of its end around the ellipsis, and at least the five newest buttons are shown.
TEST(MainFrame, HistoryTextButtonsTellNamesThatStartAlikeApart) {
    struct Case {
        QSize window;
        std::vector<unsigned> ids;
    };
    // Pipe, rounded box, polyhedron, the walk-throughs (images), beside the metaball display
    // modes, the camera path commands and the curved-surface commands (texts).
    const std::vector<unsigned> figures = {32952, 32972, 33204, 32974, 33052,
                                           33107, 33147, 33053, 33058, 33059};
    const std::vector<unsigned> surfaces = {33097, 33099, 33113, 33141, 32951,
                                            33111, 33219, 33121, 33122, 33043};
    // The camera path commands beside metaball figures; figures whose names start with a circle.
    const std::vector<unsigned> cameraPaths = {33051, 33053, 33058, 33059, 33060,
                                               33046, 33048, 33073, 33074, 33218};
    const std::vector<unsigned> circles = {32898, 33077, 33110, 33111, 32951,
                                           32967, 33119, 33219, 33121, 33122};
    const Case cases[] = {
        {QSize(1600, 1000), figures},     {QSize(1600, 1000), surfaces},
        {QSize(1280, 800), figures},      {QSize(1280, 800), surfaces},
        {QSize(1280, 800), cameraPaths},  {QSize(1280, 800), circles},
    };
    for (const Case& c : cases) {
        CMainFrame frame;
        frame.resize(c.window);
        NaCommandMap document;
        for (unsigned id : c.ids) document.on(id, [](unsigned) {});
        frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        for (unsigned id : c.ids)
            ASSERT_EQ(frame.OnCommand(id), NaCommandRoute::Result::Executed) << id;
        QApplication::processEvents();
        QApplication::processEvents();
        QToolBar* bar = frame.historyToolBar();
        ASSERT_EQ(bar->actions().size(), qsizetype(c.ids.size()));
        QSet<QString> texts;
        int shown = 0;
        for (QAction* a : bar->actions()) {
            const std::string where = std::to_string(c.window.width()) + " " +
                                      a->toolTip().toStdString();
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_NE(button, nullptr) << where;
            if (!button->isVisible()) continue;
            // The newest buttons are the ones shown, each whole inside the bar.
            EXPECT_EQ(shown, bar->actions().indexOf(a)) << where;
            ++shown;
            EXPECT_TRUE(bar->rect().contains(button->geometry())) << where;
            if (!a->icon().isNull()) continue;
            EXPECT_FALSE(texts.contains(button->text()))
                << where << " shows " << button->text().toStdString();
            texts.insert(button->text());
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                << where;
            // The whole name (without a trailing "..."), or enough of both its ends to read it.
            const QString tip = a->toolTip();
            const QString text = button->text();
            if (text == tip || text == QString(tip).remove(QStringLiteral("...")).trimmed())
                continue;
            const qsizetype cut = text.indexOf(QChar(0x2026));
            ASSERT_GE(cut, 0) << where << " shows " << text.toStdString();
            EXPECT_GE(cut, 6) << where << " shows " << text.toStdString();
            EXPECT_GE(text.size() - cut - 1, 6) << where << " shows " << text.toStdString();
            EXPECT_TRUE(tip.startsWith(text.left(cut))) << where;
            EXPECT_TRUE(tip.endsWith(text.mid(cut + 1))) << where;
        }
        EXPECT_GE(shown, 5) << c.window.width();
        EXPECT_TRUE(frame.rect().contains(bar->geometry())) << c.window.width();
    }
}

// The history bar's line is part of the saved window layout. Restored into a window of another
// width, a layout gets the line that suits the window: a narrow window puts the bar below the
// main tool bar, also from a layout of an older session that kept it beside it, and a wide one
// puts it back beside it. A bar the user docked elsewhere stays there. Widening the window
// brings the bar up only then, never while buttons come.
TEST(MainFrame, HistoryBarLineFollowsTheWindowWidthAndRestoredLayouts) {
    enum class Saved { BesideMain, OwnLine, Bottom };
    enum class Where { BesideMain, OwnLine, Bottom };
    struct Case {
        const char* what;
        Saved saved;
        int width;
        Where expected;
    };
    const Case cases[] = {
        {"older layout beside the main bar, narrow window", Saved::BesideMain, 1280, Where::OwnLine},
        {"older layout beside the main bar, wide window", Saved::BesideMain, 2400, Where::BesideMain},
        {"own line saved, restored wide", Saved::OwnLine, 2400, Where::BesideMain},
        {"own line saved, restored narrow", Saved::OwnLine, 1280, Where::OwnLine},
        {"docked at the bottom by the user", Saved::Bottom, 1280, Where::Bottom},
    };
    for (const Case& c : cases) {
        QByteArray state;
        {
            CMainFrame old;
            QToolBar* bar = old.historyToolBar();
            if (c.saved == Saved::BesideMain) old.removeToolBarBreak(bar);
            if (c.saved == Saved::OwnLine) old.insertToolBarBreak(bar);
            if (c.saved == Saved::Bottom) old.addToolBar(Qt::BottomToolBarArea, bar);
            state = old.saveState();
        }
        {
            QSettings reg = registry();
            reg.remove(QStringLiteral("Workspace"));
            reg.remove(QStringLiteral("FloatingPane"));
            reg.setValue(QStringLiteral("Workspace/State"), state);
            reg.sync();
        }
        // The window takes its width after the layout is loaded: loading brings a window inside
        // the screen, and the wide cases are wider than the test's screen.
        CMainFrame frame;
        frame.LoadFrame();
        frame.resize(c.width, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame)) << c.what;
        QApplication::processEvents();
        QToolBar* main = frame.toolBars()[0];
        QToolBar* bar = frame.historyToolBar();
        const QRect m = main->geometry();
        const QRect h = bar->geometry();
        switch (c.expected) {
        case Where::BesideMain:
            EXPECT_EQ(h.top(), m.top()) << c.what;
            EXPECT_GE(h.left(), m.right()) << c.what;
            break;
        case Where::OwnLine:
            EXPECT_GE(h.top(), m.bottom()) << c.what;
            EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea) << c.what;
            // The whole width of the window, less nothing but the window's frame.
            EXPECT_GE(h.width(), frame.width() - 4) << c.what;
            break;
        case Where::Bottom:
            EXPECT_EQ(frame.toolBarArea(bar), Qt::BottomToolBarArea) << c.what;
            break;
        }
        EXPECT_TRUE(frame.rect().contains(h)) << c.what;
        // An empty bar on its own line is as tall as it is with buttons: the views stay put.
        if (c.expected == Where::OwnLine) {
            const QRect area(frame.viewManagerArea()->geometry());
            NaCommandMap document;
            for (unsigned id : {33058u, 33059u, 32898u}) document.on(id, [](unsigned) {});
            frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
            for (unsigned id : {33058u, 33059u, 32898u})
                ASSERT_EQ(frame.OnCommand(id), NaCommandRoute::Result::Executed) << id;
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(frame.viewManagerArea()->geometry(), area) << c.what;
            // Wide enough again: the bar goes back beside the main bar.
            frame.resize(2400, 800);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(bar->geometry().top(), main->geometry().top()) << c.what;
        }
    }
    QSettings reg = registry();
    reg.remove(QStringLiteral("Workspace"));
}
