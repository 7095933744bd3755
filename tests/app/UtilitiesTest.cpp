/*
 * Checks small parts of the application without opening a document: path splitting, plugin
 * discovery, the file dialog's start path, a docking pane, an arrow button and event delivery.
 * Each test builds its own objects, and those that need files work in a temporary directory, so no
 * test depends on another's order or leftovers. The event test is compiled for x86-64 alone,
 * because it puts the processor's vector registers into a given state before each delivery.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaFramePane.h"
#include "support/NaUpperVectorState.h"
#include "app/NaPathUtils.h"
#include "app/NaPluginCommands.h"

// The title ends at the last dot of the last path component: "a.b.vlm" gives "a.b", and ".hidden"
// gives an empty title. A dot in a folder name, as in "my.models/scene", cuts nothing.
TEST(PathUtils, FoldersAndTitles) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* title;
    } cases[] = {
        {L"model.vlm", L"", L"model"},
        {L"/home/u/models/", L"/home/u/models", L""},
        {L"/home/u/my.models/scene", L"/home/u/my.models", L"scene"},
        {L"/tmp/a.b.vlm", L"/tmp", L"a.b"},
        {L"/tmp/.hidden", L"/tmp", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFolderOfPath(c.path), c.folder);
        EXPECT_EQ(getFileTitleOfPath(c.path), c.title);
    }
    EXPECT_FALSE(getExeFolder().empty());
}

TEST(PluginCommands, FolderDiscoveryInNameOrder) {
    QTemporaryDir dir;
    // The copies are made in the reverse of name order, so numbering by order of creation would
    // fail the prompt checks below.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SAMPLE_PLUGIN),
                            dir.path() + QStringLiteral("/b_tool.so")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_NOENTRY_PLUGIN),
                            dir.path() + QStringLiteral("/a_tool.so")));
    // The temporary QFile creates an empty file and closes it when the statement ends.
    QFile(dir.path() + QStringLiteral("/readme.txt")).open(QIODevice::WriteOnly);
    NaPluginCommands plugins;
    EXPECT_EQ(plugins.addFolder(dir.path()), 2);
    // Ids run from 20000 in name order, so 20002 is past the two plugins and yields an empty
    // prompt.
    EXPECT_EQ(plugins.prompt(20000), QStringLiteral("a_tool"));
    EXPECT_EQ(plugins.prompt(20001), QStringLiteral("b_tool"));
    EXPECT_EQ(plugins.prompt(20002), QString());
    EXPECT_EQ(plugins.addFolder(dir.path() + QStringLiteral("/missing")), 0);
}

TEST(FileDialog, InitialFolderOrFile) {
    QTemporaryDir dir;
    QFile(dir.path() + QStringLiteral("/scene.vlm")).open(QIODevice::WriteOnly);
    Na3DViewFileDialog inFolder(true, QStringLiteral("vlm"), dir.path() + QLatin1Char('/'),
                                QStringLiteral("Velmoraファイル (*.vlm)"));
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(inFolder.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(inFolder.initialName().isEmpty());

    Na3DViewFileDialog onFile(false, QStringLiteral("vlm"),
                              dir.path() + QStringLiteral("/scene.vlm"),
                              QStringLiteral("Velmoraファイル (*.vlm)"));
    EXPECT_EQ(QDir(onFile.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(onFile.initialName(), QStringLiteral("scene.vlm"));
    ASSERT_FALSE(onFile.selectedFiles().isEmpty());
    EXPECT_TRUE(onFile.selectedFiles().front().endsWith(QStringLiteral("/scene.vlm")));
}

TEST(FramePane, FloatingPaneFitsItsHostedDialog) {
    QMainWindow frame;
    auto* pane = new Na3DViewFramePane(QStringLiteral("材質設定"), &frame);
    frame.addDockWidget(Qt::RightDockWidgetArea, pane);
    // Floating makes the pane a window of its own, which the exposure wait below relies on.
    pane->setFloating(true);
    frame.show();
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    auto* dlg = new QWidget;
    dlg->resize(300, 180);
    pane->setHostedDialog(dlg, true);
    QApplication::processEvents();
    EXPECT_EQ(pane->hostedWindow(), dlg);
    EXPECT_EQ(pane->widget(), dlg);
    EXPECT_TRUE(dlg->isVisible());
    // Two pixels of the requested 300 may be lost, so 298 still passes.
    EXPECT_GE(dlg->width(), 300 - 2);
}

TEST(ExpandButton, ArrowFollowsTheState) {
    NaDlgExpandButton b;
    EXPECT_EQ(b.arrowType(), Qt::UpArrow);
    b.setExpanded(false);
    EXPECT_EQ(b.arrowType(), Qt::DownArrow);
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
}

#if defined(__x86_64__)
namespace {
// Records whether the upper register halves were live when it handled a user event.
class UpperStateProbe : public QObject {
public:
    int handled = 0, dirty = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        // Sampled inside the handler, so it shows the state in which delivery left the registers.
        dirty += upperStateInUse() ? 1 : 0;
        return true;
    }
};
}  // namespace

// Live upper halves left by a library on the window thread must not slow the commands the
// window thread runs next: every event, sent or posted, is handled with them cleared.
TEST(AppEvents, WindowThreadHandlesEventsWithoutLiveUpperVectorHalves) {
    if (!upperStateReadable()) GTEST_SKIP() << "the processor does not report its register state";
    CTalvixApp app;
    UpperStateProbe probe;
    ASSERT_TRUE(makeUpperStateDirty());
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&probe, &sent);
    // Made dirty again so that the posted route is tested independently of the sent one.
    ASSERT_TRUE(makeUpperStateDirty());
    // The queue takes ownership of a posted event, hence the heap allocation; the sent one can
    // live on the stack.
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&probe, QEvent::User);
    // Without this count, a probe that received nothing would also report zero dirty events.
    EXPECT_EQ(probe.handled, 2);
    EXPECT_EQ(probe.dirty, 0);
}
#endif
