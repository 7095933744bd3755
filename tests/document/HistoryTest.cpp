/*
 * Checks the document's undo history with commands that change nothing and only log what is done
 * to them. The fixture connects one document to recording view hooks and a recording history bar,
 * so a test can compare the trace of command calls, the order of notifications and the entries on
 * show. Two counts run side by side: m_historyIndex is the index of the last command done, -1 for
 * none, while GetHistoryPosition(), MoveHistoryTo() and the bar's selection count the commands
 * done and so are one higher. Limits, the lock barrier and disabling are each tested for what they
 * refuse and what they leave alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingViewHooks.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"

namespace {
// A named record that logs its bodies and its deletion.
class StepCommand : public NaCommandBase {
public:
    // The trace is borrowed and must outlive the command, whose destructor still writes to it.
    StepCommand(std::vector<std::string>* trace, int id) : trace(trace), id(id) {}
    ~StepCommand() override { trace->push_back("delete " + std::to_string(id)); }
    void getName(std::wstring& name) const override { name = L"step" + std::to_wstring(id); }
    bool doUndo() override {
        trace->push_back("undo " + std::to_string(id));
        return true;
    }
    bool doRedo() override {
        trace->push_back("redo " + std::to_string(id));
        return true;
    }
    std::vector<std::string>* trace;
    int id;
};

struct HistoryFixture : ::testing::Test {
    HistoryFixture() {
        doc.setViewHooks(&hooks);
        doc.setHistoryBar(&bar);
    }
    // Both ends are included, so addSteps(5, 5) files one command. The document takes the commands
    // over and deletes them when they are dropped.
    void addSteps(int from, int to) {
        for (int i = from; i <= to; ++i) doc.AddCommand(new StepCommand(&trace, i));
    }
    // Declared before the document: members are destroyed in reverse order, so the trace, hooks
    // and bar still exist while the document is being destroyed.
    std::vector<std::string> trace;
    RecordingViewHooks hooks;
    RecordingHistoryBar bar;
    CTalvixDoc doc;
};
}  // namespace

TEST_F(HistoryFixture, TrimmingDeletesTheOldestBeyondTheMaximum) {
    doc.SetHistoryLimit(false, 20);
    addSteps(0, 20);
    // 21 commands against a limit of 20: step 0 goes, and the newest command has index 19.
    EXPECT_EQ(doc.m_history.size(), 20u);
    EXPECT_EQ(doc.m_historyIndex, 19);
    EXPECT_EQ(bar.entries.size(), 20u);
    EXPECT_EQ(bar.entries.front(), L"step1");
    EXPECT_EQ(trace, (std::vector<std::string>{"delete 0"}));

    // A smaller limit trims on the next command, not at once.
    doc.SetHistoryLimit(false, 5);
    EXPECT_EQ(doc.m_history.size(), 20u);
    addSteps(21, 21);
    // The 20 kept commands and the new one make 21, so 16 are trimmed at once and steps 17 to 21
    // remain.
    EXPECT_EQ(doc.m_history.size(), 5u);
    EXPECT_EQ(doc.GetHistoryPosition(), 5);
    EXPECT_EQ(bar.entries,
              (std::vector<std::wstring>{L"step17", L"step18", L"step19", L"step20", L"step21"}));
}

TEST_F(HistoryFixture, ANewCommandDropsTheRedoTail) {
    addSteps(0, 4);
    doc.OnUndo();
    doc.OnUndo();
    doc.OnUndo();
    // Three undos have moved the index from 4 to 1. Clearing their entries leaves only the
    // deletions caused by the next command.
    trace.clear();
    addSteps(5, 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"delete 2", "delete 3", "delete 4"}));
    EXPECT_EQ(doc.m_history.size(), 3u);
    EXPECT_EQ(doc.m_historyIndex, 2);
    EXPECT_EQ(bar.entries, (std::vector<std::wstring>{L"step0", L"step1", L"step5"}));
    EXPECT_EQ(bar.selected, 3);
}

TEST_F(HistoryFixture, UndoAndRedoNotifyTheToolAndBracketTheUpdate) {
    addSteps(0, 1);
    // Filing the steps has already marked the document modified, so the flag is reset to show that
    // undo sets it by itself.
    doc.m_modified = false;
    hooks.log.clear();
    doc.OnUndo();
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"beginUpdate", "beforeUndo", "afterUndo",
                                                   "endUpdate", "redraw"}));
    EXPECT_TRUE(doc.m_modified);
    EXPECT_EQ(bar.selected, 1);
    hooks.log.clear();
    doc.OnRedo();
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"beginUpdate", "beforeRedo", "afterRedo",
                                                   "endUpdate", "redraw"}));
    EXPECT_EQ(bar.selected, 2);
}

TEST_F(HistoryFixture, StepsBeyondEitherEndDoNothing) {
    doc.OnUndo();
    doc.OnRedo();
    EXPECT_TRUE(trace.empty());
    addSteps(0, 0);
    doc.OnRedo();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(doc.m_historyIndex, 0);
}

TEST_F(HistoryFixture, TheLockBarsUndoBelowTheBarrierButNotRedo) {
    addSteps(0, 6);
    doc.MoveHistoryTo(5);  // index 4
    doc.SetHistoryLock(true);
    // The barrier takes the index current at the moment of locking; that command and those before
    // it can no longer be undone.
    EXPECT_EQ(doc.m_historyBarrier, 4);
    EXPECT_FALSE(doc.CanUndo());
    doc.OnUndo();
    EXPECT_EQ(doc.m_historyIndex, 4);
    // Position 4 would mean index 3, below the barrier.
    doc.MoveHistoryTo(4);
    EXPECT_EQ(doc.m_historyIndex, 4);
    EXPECT_FALSE(bar.enabled);
    doc.OnRedo();
    doc.OnRedo();
    EXPECT_EQ(doc.m_historyIndex, 6);
    doc.OnUndo();
    EXPECT_EQ(doc.m_historyIndex, 5);
    // A jump that would cross the barrier is refused as a whole: the index stays 5 and does not
    // stop at the barrier.
    doc.MoveHistoryTo(4);
    EXPECT_EQ(doc.m_historyIndex, 5);
    doc.MoveHistoryTo(5);  // back to the barrier itself is allowed
    EXPECT_EQ(doc.m_historyIndex, 4);
    doc.SetHistoryLock(false);
    EXPECT_TRUE(bar.enabled);
    doc.MoveHistoryTo(2);
    EXPECT_EQ(doc.m_historyIndex, 1);
}

TEST_F(HistoryFixture, AJumpRunsEveryStepInOrderAndMarksTheDocumentModified) {
    addSteps(0, 4);
    doc.m_modified = false;  // as right after saving
    trace.clear();
    hooks.log.clear();
    doc.MoveHistoryTo(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"undo 4", "undo 3", "undo 2"}));
    EXPECT_EQ(doc.GetHistoryPosition(), 2);
    EXPECT_EQ(bar.selected, 2);
    EXPECT_TRUE(doc.m_modified) << "closing after a jump must ask about saving";
    EXPECT_EQ(hooks.log.front(), "beginUpdate");
    EXPECT_EQ(hooks.log.back(), "redraw");
    // Three commands ran but the view is redrawn once, and a jump does not send the beforeUndo
    // notice that a single undo sends.
    EXPECT_EQ(std::count(hooks.log.begin(), hooks.log.end(), "redraw"), 1);
    EXPECT_EQ(std::count(hooks.log.begin(), hooks.log.end(), "beforeUndo"), 0);

    trace.clear();
    doc.MoveHistoryTo(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"redo 2", "redo 3", "redo 4"}));

    doc.m_modified = false;
    doc.MoveHistoryTo(5);  // already there: nothing runs, nothing changes
    EXPECT_FALSE(doc.m_modified);
}

TEST_F(HistoryFixture, TrimmingMovesTheLockBarrierWithTheCommands) {
    doc.SetHistoryLimit(false, 5);
    addSteps(0, 4);            // index 4
    doc.SetHistoryLock(true);  // barrier 4: commands 0..4 are the tool's past
    addSteps(5, 6);            // trims two: index stays 4, the barrier must follow to 2
    EXPECT_EQ(doc.m_historyIndex, 4);
    // Steps 0 and 1 were trimmed, so step 4, the one locked at, moved from index 4 to 2.
    EXPECT_EQ(doc.m_historyBarrier, 2);
    EXPECT_TRUE(doc.CanUndo()) << "the tool's own two steps stay undoable";
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_EQ(doc.m_historyIndex, 2);
    EXPECT_FALSE(doc.CanUndo());

    // A trim that passes the barrier leaves it at -1 (nothing below to protect).
    doc.SetHistoryLimit(false, 1);
    addSteps(7, 7);
    // The new command first drops the undone steps 5 and 6, leaving 2, 3, 4 and 7. A limit of 1
    // trims three of them, which takes the barrier from 2 to -1.
    EXPECT_EQ(doc.m_historyBarrier, -1);
}

TEST_F(HistoryFixture, ClearingKeepsTheModifiedFlagAndTheLock) {
    addSteps(0, 2);
    doc.SetHistoryLock(true);
    doc.ClearHistory();
    EXPECT_TRUE(doc.m_history.empty());
    EXPECT_EQ(doc.m_historyIndex, -1);
    // The flag was set by filing the steps; emptying the history does not count as saving.
    EXPECT_TRUE(doc.m_modified);
    EXPECT_TRUE(doc.m_historyLocked);
    EXPECT_TRUE(bar.entries.empty());
    EXPECT_EQ(trace, (std::vector<std::string>{"delete 0", "delete 1", "delete 2"}));
}

TEST_F(HistoryFixture, ClearCommandAsksFirst) {
    addSteps(0, 0);
    hooks.answer = NaAnswer::kCancel;
    doc.OnClearHistory();
    EXPECT_EQ(doc.m_history.size(), 1u);
    ASSERT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(hooks.questions[0], L"編集履歴を削除します。よろしいですか。");
    hooks.answer = NaAnswer::kOk;
    doc.OnClearHistory();
    EXPECT_TRUE(doc.m_history.empty());
}

TEST_F(HistoryFixture, DisabledHistoryRefusesStepsUntilAToolReenablesIt) {
    addSteps(0, 1);
    doc.SetHistoryEnabled(false);
    EXPECT_FALSE(bar.enabled);
    doc.OnUndo();
    doc.MoveHistoryTo(0);
    // Neither the single undo nor the jump moved the index while the history was disabled.
    EXPECT_EQ(doc.m_historyIndex, 1);
    addSteps(2, 2);
    EXPECT_FALSE(doc.m_historyEnabled);
    // Filing a command re-enables the history only when the hooks ask for it; the command before
    // this one left it disabled.
    hooks.enablesHistory = true;
    addSteps(3, 3);
    EXPECT_TRUE(doc.m_historyEnabled);
    EXPECT_TRUE(bar.enabled);
}

TEST(History, WorksWithoutViewsOrHistoryBar) {
    // Declared before the document for the same reason as in the fixture: the commands write to it
    // when they are deleted.
    std::vector<std::string> trace;
    CTalvixDoc doc;
    doc.AddCommand(new StepCommand(&trace, 0));
    doc.OnUndo();
    doc.OnRedo();
    EXPECT_EQ(trace, (std::vector<std::string>{"undo 0", "redo 0"}));
}
