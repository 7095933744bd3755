// The main frame with the real document and view manager: the views in the frame's middle, the
// command route through the manager and the document, the undo list driven by the document's
// history, the close question about the real document and the settings the manager applies.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppWorkspace.h"
#include "app/NaFramePane.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "resources/NaCommandIds.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "common/NaTestQuad.h"
#include "support/NaWaitUntil.h"

namespace {

struct Messages {
    QStringList texts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    NaMessageBoxHook old;
    Messages() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return answer;
        });
    }
    ~Messages() { naSetMessageBoxHook(old); }
};

// 0x00BBGGRR as the view's frame stores colours.
QRgb toRgb(uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Whether a view's image shows the scene (the grid, the axes, the 3D cursor) and not only the
// black background with the axis indicator in its bottom right corner: lines cover a few per
// cent of the picture outside that corner.
bool showsScene(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int lit = 0, all = 0;
    for (int y = 0; y < img.height() - 48; ++y)
        for (int x = 0; x < img.width() - 48; ++x) {
            ++all;
            lit += (img.pixel(x, y) & 0xFFFFFF) != 0;
        }
    return all > 0 && lit * 100 > all * 3;
}

// Equal up to the rounding of the colour through the frame buffer.
bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

class Workspace : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CTalvixApp>();
        frame = std::make_unique<CMainFrame>(app.get());
        workspace = std::make_unique<NaAppWorkspace>(*frame, app.get());
        workspace->createViews();
        // The defaults reach the manager as the settings load does at start-up.
        app->applyToOwners();
        frame->resize(1200, 900);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        manager = workspace->viewManager();
        doc = &workspace->document();
        settle();
    }

    void TearDown() override {
        workspace.reset();
        frame.reset();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            for (int v = 0; v < manager->viewCount(); ++v)
                if (manager->getView(v)->isVisible()) manager->getView(v)->repaint();
            QCoreApplication::processEvents();
        }
    }

    int visibleViews() const {
        int n = 0;
        for (int v = 0; v < manager->viewCount(); ++v) n += manager->getView(v)->isVisible();
        return n;
    }

    std::vector<bool> selection() const {
        std::vector<bool> s;
        for (Na3DViewFigureBase* f : doc->m_figures) s.push_back(f->isSelected());
        return s;
    }

    void addQuads(int n) {
        for (int i = 0; i < n; ++i) doc->m_figures.push_back(new VmQuad(-4 + 3 * i, -4, 0, 6));
        doc->RecountFigureTypes();
        doc->m_sceneChanged = true;
        settle();
    }

    std::unique_ptr<CTalvixApp> app;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<NaAppWorkspace> workspace;
    Na3DViewManager* manager = nullptr;
    CTalvixDoc* doc = nullptr;
};

}  // namespace

TEST_F(Workspace, FrameShowsFourViewsThatDrawTheScene) {
    EXPECT_EQ(manager->parentWidget(), frame->viewManagerArea());
    EXPECT_EQ(doc->getViewHooks(), manager);
    EXPECT_EQ(app->document(), &workspace->link());
    EXPECT_EQ(app->GetViewManager(), manager);
    // The world system's first viewpoint comes from the main view's camera.
    ASSERT_NE(doc->GetUserCoordSystem(0)->viewManager, nullptr);
    EXPECT_EQ(doc->GetUserCoordSystem(0)->viewManager->getMainViewCamera(),
              manager->getMainView()->frame->getCamera());
    ASSERT_EQ(manager->viewCount(), 4);
    ASSERT_EQ(visibleViews(), 4);
    // The manager fills the frame's middle and the four views share it without overlapping.
    EXPECT_EQ(manager->size(), frame->viewManagerArea()->size());
    QRect united;
    int area = 0;
    for (int v = 0; v < 4; ++v) {
        const QRect g = manager->getView(v)->geometry();
        EXPECT_GT(g.width(), 100) << v;
        EXPECT_GT(g.height(), 100) << v;
        united = united.united(g);
        area += g.width() * g.height();
    }
    EXPECT_LE(area, united.width() * united.height());

    // Every view draws: on the black background the axes, the drawing plane's grid and the 3D
    // cursor leave lines of several colours.
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        Na3DView* view = manager->getView(v);
        ASSERT_TRUE(view->isCreated());
        const QImage img = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        QSet<QRgb> colours;
        int background = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                colours.insert(p);
                background += p == 0;
            }
        const int samples = ((img.width() + 1) / 2) * ((img.height() + 1) / 2);
        EXPECT_GT(background, samples / 3);
        EXPECT_LT(background, samples);
        EXPECT_GE(colours.size(), 3);
        EXPECT_TRUE(showsScene(img));
    }

    // The 3D cursor command travels the route to the manager: the main view's image changes
    // when the cursor goes and comes back when it returns.
    Na3DView* main = manager->getMainView();
    const QImage before = main->grabFramebuffer();
    EXPECT_EQ(frame->OnCommand(NaCmd::Show3DCursor), NaCommandRoute::Result::Executed);
    EXPECT_FALSE(manager->is3DCursorShown());
    settle();
    const QImage without = main->grabFramebuffer();
    EXPECT_NE(before, without);
    frame->OnCommand(NaCmd::Show3DCursor);
    EXPECT_TRUE(manager->is3DCursorShown());
    settle();
    EXPECT_EQ(main->grabFramebuffer(), before);
}

TEST_F(Workspace, LayoutCommandThroughTheFrameReachesTheViewManager) {
    frame->updateCommandUI();
    QAction* toggle = frame->commandAction(33240);
    EXPECT_TRUE(toggle->isEnabled());
    toggle->trigger();
    QApplication::processEvents();
    EXPECT_EQ(visibleViews(), 1);
    EXPECT_EQ(manager->getLayout(), 1);
    // The executed command gets its button on the history bar.
    ASSERT_FALSE(frame->historyToolBar()->actions().isEmpty());
    EXPECT_EQ(frame->historyToolBar()->actions()[0]->text(),
              QStringLiteral("ー面図/四面図の切り替え"));
    EXPECT_EQ(frame->OnCommand(33240), NaCommandRoute::Result::Executed);
    QApplication::processEvents();
    EXPECT_EQ(visibleViews(), 4);
    // The views' context menu hands its commands to the frame, which routes them back: the
    // history bar records them like menu commands.
    addQuads(1);
    manager->routeCommand(32794);
    EXPECT_TRUE(doc->m_figures[0]->isSelected());
    EXPECT_EQ(frame->historyToolBar()->actions().value(0)->text(), QStringLiteral("すべて選択"));
    // The layout is what the settings keep.
    manager->setLayout(1);
    NaAppSettings saved;
    NaViewManagerSettings(manager).collectSettings(saved);
    EXPECT_EQ(saved.display.viewMode, 1);
}

TEST_F(Workspace, StatusBarShowsTheToolsTexts) {
    manager->setStatusText(L"点を指定して下さい。");
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("点を指定して下さい。"));
    // The idle prompt is the current tool's prompt.
    frame->OnCommand(32789);
    std::wstring prompt;
    manager->getPrompt(prompt);
    ASSERT_FALSE(prompt.empty());
    EXPECT_EQ(frame->GetMessageString(NaCmd::IdleMessage), QString::fromStdWString(prompt));
}

TEST_F(Workspace, StatusBarShowsTheMousePositionOnTheDrawingPlane) {
    Na3DView* view = manager->getView(0);
    ASSERT_TRUE(view->isVisible());
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, view->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    for (int axis = 0; axis < 3; ++axis) {
        const QString text = frame->coordinateLabel(axis)->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("XYZ").mid(axis, 1) + QLatin1Char(':')))
            << text.toStdString();
    }
}

TEST_F(Workspace, PaneCommandsShowTheFramesDockingPanes) {
    // The viewpoint-angle pane (0) and the user coordinate system pane (8).
    struct Case {
        unsigned command;
        int pane;
    } cases[] = {{32772, 0}, {33563, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_FALSE(frame->toolPane(c.pane)->isVisible());
        // An empty pane is not offered: its dialog comes with a later part of the program.
        frame->updateCommandUI();
        EXPECT_FALSE(frame->commandAction(c.command)->isEnabled());
        EXPECT_EQ(frame->OnCommand(c.command), NaCommandRoute::Result::Disabled);
        EXPECT_FALSE(frame->toolPane(c.pane)->isVisible());
        // Once the pane holds its dialog the command shows and hides it.
        frame->toolPane(c.pane)->setHostedDialog(new QWidget, false);
        frame->updateCommandUI();
        EXPECT_TRUE(frame->commandAction(c.command)->isEnabled());
        EXPECT_EQ(frame->OnCommand(c.command), NaCommandRoute::Result::Executed);
        EXPECT_TRUE(frame->toolPane(c.pane)->isVisible());
        frame->updateCommandUI();
        EXPECT_TRUE(frame->commandAction(c.command)->isChecked());
        frame->OnCommand(c.command);
        EXPECT_FALSE(frame->toolPane(c.pane)->isVisible());
        frame->updateCommandUI();
        EXPECT_FALSE(frame->commandAction(c.command)->isChecked());
    }
}

TEST_F(Workspace, SelectAllUndoRedoAndTheUndoListFollowTheDocumentHistory) {
    addQuads(3);
    frame->updateCommandUI();
    EXPECT_FALSE(frame->commandAction(NaCmd::Undo)->isEnabled());
    EXPECT_FALSE(frame->commandAction(NaCmd::Redo)->isEnabled());

    const std::vector<bool> none(3, false), all(3, true);
    EXPECT_EQ(frame->OnCommand(32794), NaCommandRoute::Result::Executed);
    EXPECT_EQ(selection(), all);
    EXPECT_EQ(frame->historyToolBar()->actions().value(0)->text(), QStringLiteral("すべて選択"));
    EXPECT_EQ(frame->undoList().names(),
              (QStringList{QStringLiteral("すべての図形を選択"), QStringLiteral("・・・")}));
    EXPECT_EQ(frame->undoCombo()->currentIndex(), 1);
    frame->updateCommandUI();
    EXPECT_TRUE(frame->commandAction(NaCmd::Undo)->isEnabled());
    EXPECT_EQ(frame->commandAction(NaCmd::Undo)->toolTip(),
              QStringLiteral("元に戻す「すべての図形を選択」"));

    struct Step {
        unsigned command;
        std::vector<bool> selected;
        int listIndex;
        bool undoEnabled, redoEnabled;
    } steps[] = {
        {NaCmd::Undo, none, 0, false, true},
        {NaCmd::Undo, none, 0, false, true},  // nothing more to undo: disabled, no change
        {NaCmd::Redo, all, 1, true, false},
        {NaCmd::Undo, none, 0, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        frame->OnCommand(s.command);
        EXPECT_EQ(selection(), s.selected);
        EXPECT_EQ(frame->undoCombo()->currentIndex(), s.listIndex);
        EXPECT_EQ(doc->GetHistoryPosition(), s.listIndex);
        EXPECT_EQ(frame->commandAction(NaCmd::Undo)->isEnabled(), s.undoEnabled);
        EXPECT_EQ(frame->commandAction(NaCmd::Redo)->isEnabled(), s.redoEnabled);
    }
    // Undo and redo are history actions, not history-bar buttons.
    for (QAction* a : frame->historyToolBar()->actions())
        EXPECT_NE(a->data().toUInt(), NaCmd::Undo);

    // Choosing an entry of the undo list moves the document's history there.
    frame->OnCommand(32794);  // cuts off nothing: the redo entry was the same command
    frame->OnCommand(32790);  // clear the selection
    EXPECT_EQ(selection(), none);
    ASSERT_EQ(frame->undoCombo()->count(), 3);
    emit frame->undoCombo()->activated(1);
    EXPECT_EQ(doc->GetHistoryPosition(), 1);
    EXPECT_EQ(selection(), all);
    emit frame->undoCombo()->activated(0);
    EXPECT_EQ(selection(), none);
    EXPECT_EQ(frame->undoCombo()->currentIndex(), 0);

    // A new command after an undo cuts the redo entries off the list as off the history.
    frame->OnCommand(32794);
    EXPECT_EQ(frame->undoList().names(),
              (QStringList{QStringLiteral("すべての図形を選択"), QStringLiteral("・・・")}));
}

TEST_F(Workspace, LimitedHistoryTrimsTheUndoListWithIt) {
    addQuads(2);
    app->settings().document.historyUnlimited = false;
    app->settings().document.historyMax = 2;
    app->applyToOwners();
    for (unsigned id : {32794u, 32790u, 32794u, 32790u}) frame->OnCommand(id);
    ASSERT_EQ(doc->m_history.size(), 2u);
    EXPECT_EQ(frame->undoList().names(),
              (QStringList{QStringLiteral("すべての図形を選択"),
                           QStringLiteral("すべての選択を解除"), QStringLiteral("・・・")}));
    EXPECT_EQ(frame->undoCombo()->currentIndex(), 2);
    frame->OnCommand(NaCmd::Undo);
    EXPECT_EQ(frame->undoCombo()->currentIndex(), 1);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
}

TEST_F(Workspace, SelectionColourFromTheSettingsIsWhatTheViewsDraw) {
    doc->m_figures.push_back(new VmQuad(4, 4, 1, 3));
    doc->RecountFigureTypes();
    doc->m_sceneChanged = true;
    const uint32_t colour = naRGB(10, 200, 90);
    app->settings().edit.selectionColor = colour;
    app->settings().edit.controlPointColor = naRGB(1, 2, 3);
    app->applyToOwners();
    for (int v = 0; v < manager->viewCount(); ++v) {
        EXPECT_EQ(manager->getView(v)->frame->m_selectionColor, colour);
        EXPECT_EQ(manager->getView(v)->frame->m_controlPointColor, naRGB(1, 2, 3));
    }
    frame->OnCommand(32794);
    settle();
    // The free view sees the quad from above: its middle shows the selection colour.
    Na3DView* main = manager->getMainView();
    double x = 0, y = 0;
    main->frame->worldToScreen(x, y, Na3DPoint(4, 4, 1));
    const QImage img = main->grabFramebuffer();
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy)
        for (int dx = -3; dx <= 3 && !found; ++dx)
            found =
                near(img.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy), toRgb(colour));
    EXPECT_TRUE(found);

    // What the manager holds goes back into the settings when they are saved.
    manager->setSelectionColor(naRGB(7, 8, 9));
    NaAppSettings saved;
    NaViewManagerSettings(manager).collectSettings(saved);
    EXPECT_EQ(saved.edit.selectionColor, naRGB(7, 8, 9));
}

TEST_F(Workspace, ClosingAModifiedDocumentAsksAndCancelKeepsTheFrame) {
    addQuads(1);
    EXPECT_FALSE(workspace->link().isModified());
    frame->OnCommand(32794);
    ASSERT_TRUE(workspace->link().isModified());

    // A tool in use ends when the frame is asked to close, whatever the answer.
    frame->OnCommand(32789);
    ASSERT_NE(manager->getMode(), 0);

    Messages messages;
    messages.answer = QMessageBox::Cancel;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("無題への変更を保存しますか？"));

    // Yes: the native format cannot be written yet, so the save fails visibly and the frame
    // stays open with the changes.
    QTemporaryDir dir;
    frame->setSaveDialogHook([&](const QString&) { return dir.path() + "/scene.vlm"; });
    messages.texts.clear();
    messages.answer = QMessageBox::Yes;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], QStringLiteral("ファイルを保存できませんでした。"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/scene.vlm"));
    EXPECT_TRUE(workspace->link().isModified());

    // Undoing back does not make the document unmodified: the question still comes.
    frame->OnCommand(NaCmd::Undo);
    messages.texts.clear();
    messages.answer = QMessageBox::No;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST_F(Workspace, UnmodifiedDocumentClosesWithoutAQuestion) {
    Messages messages;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Workspace, FilesTheDocumentCannotReadFailWithTheirMessage) {
    QTemporaryDir dir;
    const QString foreign = dir.path() + QStringLiteral("/scene.vlm");
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a scene");
    f.close();
    const QString missing = dir.path() + QStringLiteral("/missing.vlm");

    struct Case {
        QString path;
        const char* message;
    } cases[] = {{foreign, "この形式のファイルは読み込めません。"},
                 {missing, "ファイルが開けません。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Messages messages;
        // A failed read leaves the open document as it was, its path and title included.
        workspace->link().setPathName(dir.path() + QStringLiteral("/old.vlm"));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("old.vlm - Velmora"));
        EXPECT_FALSE(workspace->link().readFile(c.path));
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(workspace->link().pathName(), dir.path() + QStringLiteral("/old.vlm"));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("old.vlm - Velmora"));
        EXPECT_FALSE(workspace->link().isModified());
        workspace->link().setPathName(QString());
    }

    // The views still show the empty scene's grid and cursor.
    settle();
    EXPECT_TRUE(showsScene(manager->getMainView()->grabFramebuffer()));

    // Command-line files take the same road: nothing is adopted, the start goes on.
    Messages messages;
    const_cast<QStringList&>(app->commandLineFiles()) = QStringList{foreign, missing};
    app->openCommandLineFiles();
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(workspace->link().pathName().isEmpty());
    EXPECT_TRUE(app->recentFiles().paths().isEmpty() ||
                !app->recentFiles().paths().contains(foreign));
}

TEST_F(Workspace, DisplaySettingsReachTheViewsAndComeBackWhenSaved) {
    // Every value away from its default, so that a value applied to the wrong switch shows.
    NaAppSettings s;
    s.display.drawBackFace = false;
    s.display.wireFrame = true;
    s.display.drawFigureDirection = true;
    s.display.drawTransparency = false;
    s.display.drawTexture = false;
    s.display.backgroundColor[0] = 0.25f;
    s.display.backgroundColor[1] = 0.5f;
    s.display.backgroundColor[2] = 0.75f;
    s.display.drawBackgroundImage = true;
    s.display.fitBackgroundImage = false;
    s.display.drawCoordSystem = false;
    s.display.draw3DCursor = false;
    s.display.drawDrawingPlane = false;
    s.display.drawSelection = false;
    s.display.perspective = true;
    s.display.perspectiveAngle = 35;
    s.display.viewMode = 1;
    s.edit.moveMode = 3;
    s.edit.rotateMode = 7;
    s.edit.synchronousDrawing = false;
    s.edit.partSelectionColor = naRGB(1, 1, 1);
    s.edit.selectedControlPointColor = naRGB(2, 2, 2);
    s.edit.figureFrameColor = naRGB(3, 3, 3);
    s.document.historyUnlimited = false;
    s.document.historyMax = 7;
    s.document.voxelSize = 0.5;
    s.document.savePreview = false;

    app->settings() = s;
    app->applyToOwners();
    EXPECT_EQ(visibleViews(), 1);
    EXPECT_TRUE(manager->getMainView()->frame->isPerspective());

    NaAppSettings back;
    NaViewManagerSettings(manager).collectSettings(back);
    NaDocumentSettings(*doc).collectSettings(back);
    EXPECT_EQ(back.display, s.display);
    EXPECT_EQ(back.document, s.document);
    EXPECT_EQ(back.edit.moveMode, 3);
    EXPECT_EQ(back.edit.rotateMode, 7);
    EXPECT_FALSE(back.edit.synchronousDrawing);
    EXPECT_EQ(back.edit.partSelectionColor, naRGB(1, 1, 1));
    EXPECT_EQ(back.edit.selectedControlPointColor, naRGB(2, 2, 2));
    EXPECT_EQ(back.edit.figureFrameColor, naRGB(3, 3, 3));

    // Layout 2 puts a fixed view in the main place: the perspective setting leaves it parallel.
    s.display.viewMode = 2;
    app->settings() = s;
    app->applyToOwners();
    app->applyToOwners();  // now applied with the fixed view in the main place
    EXPECT_EQ(manager->getMainView(), manager->getView(0));
    EXPECT_FALSE(manager->getView(0)->frame->isPerspective());
}

// Views first shown by a layout change set up their OpenGL frames late; they must still show
// the empty scene's grid and cursor.
TEST(WorkspaceLayout, ViewsFirstShownByALayoutChangeDraw) {
    CTalvixApp app;
    CMainFrame frame(&app);
    {
        NaAppWorkspace workspace(frame, &app);
        workspace.createViews();
        app.settings().display.viewMode = 1;
        app.applyToOwners();
        frame.resize(1000, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        Na3DViewManager* manager = workspace.viewManager();
        // The one view of the layout sets its frame up when it is first shown; view 0, hidden,
        // would have been set up by the same showing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->getView(1)->isCreated(); },
                                    NaWaitUntil::kHangLimitMs));
        ASSERT_FALSE(manager->getView(0)->isCreated());
        frame.OnCommand(33240);
        // Each view sets its frame up when it is first shown and is fitted to the scene after
        // its first picture, however long a busy machine takes for that.
        (void)QTest::qWaitFor(
            [&] {
                for (int v = 0; v < 4; ++v)
                    if (!showsScene(manager->getView(v)->grabFramebuffer())) return false;
                return true;
            },
            NaWaitUntil::kHangLimitMs);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(v);
            EXPECT_TRUE(showsScene(manager->getView(v)->grabFramebuffer()));
        }
    }
}
