// Starting, switching and ending tools: the mode state machine, the resume rule, the order of
// commits and the history switch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaNormalHandler.h"
#include "viewmanager/NaSelectionHandler.h"
#include "viewmanager/NaToolModes.h"
#include "common/NaTestQuad.h"

namespace {

struct ToolLog {
    std::vector<std::string> events;
    bool destroyedWhileCurrent = false;
    int undone = 0;
};

// A tool of any mode that logs its life and, when asked, commits one undo record in its
// destructor the way real tools do.
class RecordingTool : public Na3DViewHandler {
public:
    RecordingTool(Na3DViewManager* m, int mode, ToolLog* log, bool history, bool commits)
        : m_manager(m), m_mode(mode), m_log(log), m_history(history), m_commits(commits) {
        m_log->events.push_back("start " + std::to_string(mode));
    }
    ~RecordingTool() override {
        if (m_manager->currentHandler() == this) m_log->destroyedWhileCurrent = true;
        // Calls back into the manager, as a tool that refreshes the prompt would.
        m_manager->updatePrompt();
        if (m_commits && m_manager->document())
            m_manager->document()->AddCommand(new VmMarkCommand(&m_log->undone));
        m_log->events.push_back("end " + std::to_string(m_mode));
    }
    void getPrompt(std::wstring& text) override { text = L"tool " + std::to_wstring(m_mode); }
    bool allowsHistory() override { return m_history; }

    Na3DViewManager* m_manager;
    int m_mode;
    ToolLog* m_log;
    bool m_history;
    bool m_commits;
};

class ToolProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setDocument(&doc);
        for (int mode : {1, 2, 8, 18, 19, 33, 48, 60})
            manager.registerToolFactory(
                mode, [this, mode](Na3DViewManager& m, const NaToolStartArgs&) {
                    return new RecordingTool(&m, mode, &log, mode == 1 || mode == 60, commitOnEnd);
                });
    }
    void TearDown() override { manager.setDocument(nullptr); }

    int modeOfHandler() {
        if (dynamic_cast<NaNormalHandler*>(manager.currentHandler())) return 0;
        if (dynamic_cast<NaSelectionHandler*>(manager.currentHandler())) return 4;
        auto* r = dynamic_cast<RecordingTool*>(manager.currentHandler());
        return r ? r->m_mode : -1;
    }

    // The log outlives the manager, whose destructor ends the last tool.
    ToolLog log;
    bool commitOnEnd = false;
    CTalvixDoc doc;
    Na3DViewManager manager;
};

TEST_F(ToolProtocolTest, ResumableModesAreExactlyTheListedSet) {
    const std::set<int> expected{0,  1,  2,  4,  8,  14, 25, 26, 28, 41, 42,
                                 43, 44, 45, 46, 53, 54, 55, 56, 59, 60, 61};
    for (int mode = -1; mode <= 86; ++mode)
        EXPECT_EQ(NaToolModes::isResumable(mode), expected.count(mode) == 1) << mode;
    for (int unused : {6, 7, 12, 13, 84}) EXPECT_EQ(NaToolModes::find(unused), nullptr);
    EXPECT_EQ(NaToolModes::table().size(), 86u - 5u);
}

// Each row: the tools started one after another (a negative number ends the current tool), then
// the expected (current, remembered) modes and the handler that is current.
struct ProtocolCase {
    const char* name;
    std::vector<int> steps;
    int mode;
    int remembered;
};

TEST_F(ToolProtocolTest, StateMachineFollowsStartsAndEnds) {
    const ProtocolCase cases[] = {
        {"one-off end resumes the remembered selection tool", {4, 18, -1}, 4, 4},
        {"latest resumable tool is remembered", {4, 60, 18, -1}, 60, 60},
        {"resumable end returns to the default tool", {4, 60, -1}, 0, 0},
        {"one-off after one-off forgets", {18, 19, -1}, 0, 0},
        {"second start toggles a one-off tool off", {4, 18, 18}, 4, 4},
        {"second start of the selection tool returns to the default", {60, 4, 4}, 0, 4},
        {"walk-through started twice stays", {8, 8}, 8, 0},
        {"give thickness restarts instead of toggling", {48, 48}, 48, 0},
    };
    for (const ProtocolCase& c : cases) {
        manager.setMode(0);
        manager.setMode(0);  // forget any remembered mode
        for (int step : c.steps) {
            if (step < 0)
                manager.endTool();
            else
                ASSERT_TRUE(manager.startTool(step)) << c.name;
        }
        EXPECT_EQ(manager.getMode(), c.mode) << c.name;
        EXPECT_EQ(manager.getRememberedMode(), c.remembered) << c.name;
        EXPECT_EQ(modeOfHandler(), c.mode) << c.name;
    }
}

TEST_F(ToolProtocolTest, StartingAToolCommitsThePreviousOneFirst) {
    commitOnEnd = true;
    ASSERT_TRUE(manager.startTool(33));
    const int before = doc.GetHistoryPosition();
    log.events.clear();
    ASSERT_TRUE(manager.startTool(60));
    // The lattice tool's commit is in the history, and it ended before the measuring tool began.
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "end 33");
    EXPECT_EQ(log.events[1], "start 60");
}

TEST_F(ToolProtocolTest, AHandlerIsNeverCurrentWhileItsDestructorRuns) {
    for (auto end :
         {+[](Na3DViewManager& m) { m.setMode(0); }, +[](Na3DViewManager& m) { m.endTool(); },
          +[](Na3DViewManager& m) { m.installNormalHandler(); }}) {
        log.destroyedWhileCurrent = false;
        ASSERT_TRUE(manager.startTool(18));
        end(manager);
        EXPECT_FALSE(log.destroyedWhileCurrent);
    }
}

TEST_F(ToolProtocolTest, HistoryIsSwitchedByTheCurrentTool) {
    ASSERT_TRUE(manager.startTool(18));  // an add tool keeps the history off
    EXPECT_FALSE(doc.m_historyEnabled);
    manager.endTool();
    EXPECT_TRUE(doc.m_historyEnabled);  // the default tool allows it
    ASSERT_TRUE(manager.startTool(60));
    EXPECT_TRUE(doc.m_historyEnabled);
}

TEST_F(ToolProtocolTest, PromptFollowsTheCurrentTool) {
    ASSERT_TRUE(manager.startTool(19));
    EXPECT_EQ(manager.lastStatusText(), L"tool 19");
    manager.endTool();
    EXPECT_EQ(
        manager.lastStatusText(),
        L"左ドラッグ：画面を回転させます。\u3000右クリック：「属性」などのメニューを表示します。");
}

TEST_F(ToolProtocolTest, EndTransientToolKeepsResumableTools) {
    ASSERT_TRUE(manager.startTool(60));
    manager.endTransientTool();
    EXPECT_EQ(manager.getMode(), 60);
    ASSERT_TRUE(manager.startTool(18));
    manager.endTransientTool();
    EXPECT_EQ(manager.getMode(), 60);
    EXPECT_EQ(modeOfHandler(), 60);
}

TEST_F(ToolProtocolTest, ToolWithoutAHandlerCannotStartAndResumesAsDefault) {
    EXPECT_FALSE(manager.startTool(41));  // its subsystem registers no handler here
    EXPECT_EQ(manager.getMode(), 0);
    // A remembered mode whose tool cannot be made comes back as the default tool.
    manager.registerToolFactory(59, [this](Na3DViewManager& m, const NaToolStartArgs&) {
        return new RecordingTool(&m, 59, &log, true, false);
    });
    ASSERT_TRUE(manager.startTool(59));
    ASSERT_TRUE(manager.startTool(18));
    manager.registerToolFactory(59, nullptr);
    manager.endTool();
    EXPECT_EQ(manager.getMode(), 0);
    EXPECT_EQ(modeOfHandler(), 0);
}

TEST_F(ToolProtocolTest, DestroyingTheManagerCommitsTheCurrentTool) {
    commitOnEnd = true;
    CTalvixDoc other;
    {
        Na3DViewManager m;
        m.setDocument(&other);
        m.registerToolFactory(18, [this](Na3DViewManager& mm, const NaToolStartArgs&) {
            return new RecordingTool(&mm, 18, &log, false, true);
        });
        ASSERT_TRUE(m.startTool(18));
    }
    EXPECT_EQ(other.GetHistoryPosition(), 1);
    EXPECT_EQ(other.getViewHooks(), nullptr);
}

}  // namespace
