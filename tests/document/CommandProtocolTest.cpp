/*
 * Checks the rule that a command is either in effect or undone, and that a call which would not
 * change this state returns false without running the body. Trace commands write their ids into a
 * shared list, which shows which bodies ran and in what order, both alone and inside a composite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/NaCommandBase.h"
#include "document/NaCommandComposite.h"

namespace {
// A record that logs its bodies into a shared trace.
class TraceCommand : public NaCommandBase {
public:
    // The trace is borrowed, so the list must outlive the command.
    TraceCommand(std::vector<std::string>* trace, std::string id) : trace(trace), id(id) {}
    bool doUndo() override {
        trace->push_back("undo " + id);
        return true;
    }
    bool doRedo() override {
        trace->push_back("redo " + id);
        return true;
    }
    std::vector<std::string>* trace;
    std::string id;
};
}  // namespace

TEST(CommandProtocol, UndoAndRedoRunTheirBodiesOncePerTransition) {
    std::vector<std::string> trace;
    TraceCommand c(&trace, "a");
    EXPECT_FALSE(c.redo());  // a new command is in effect
    EXPECT_TRUE(c.undo());
    EXPECT_FALSE(c.undo());
    EXPECT_TRUE(c.redo());
    EXPECT_FALSE(c.redo());
    // Five calls leave two entries, as the three refused ones never reach doUndo or doRedo.
    EXPECT_EQ(trace, (std::vector<std::string>{"undo a", "redo a"}));
    std::wstring name = L"x";
    c.getName(name);
    // The default name is empty and overwrites what the caller's string held before.
    EXPECT_EQ(name, L"");
}

TEST(CommandProtocol, CompositeUndoesLastFirstAndSkipsChildrenAlreadyUndone) {
    std::vector<std::string> trace;
    NaCommandComposite comp;
    auto* a = new TraceCommand(&trace, "a");
    auto* b = new TraceCommand(&trace, "b");
    comp.add(a);
    comp.add(b);
    b->undo();  // undone on its own before the composite
    trace.clear();
    // Child b refuses a second undo, yet the composite still succeeds and goes on to a.
    EXPECT_TRUE(comp.undo());
    EXPECT_EQ(trace, (std::vector<std::string>{"undo a"}));
    trace.clear();
    EXPECT_TRUE(comp.redo());
    // By now both children are undone, so redo runs both, in the order they were added.
    EXPECT_EQ(trace, (std::vector<std::string>{"redo a", "redo b"}));
    trace.clear();
    comp.undo();
    EXPECT_EQ(trace, (std::vector<std::string>{"undo b", "undo a"}));
}

TEST(CommandProtocol, CompositeNameIsExactlyWhatTheCreatorGave) {
    NaCommandComposite empty;
    std::wstring name = L"junk";
    empty.getName(name);
    EXPECT_EQ(name, L"");
    EXPECT_TRUE(empty.undo());
    EXPECT_TRUE(empty.redo());
    NaCommandComposite named(L"図形のグループ化");
    named.getName(name);
    EXPECT_EQ(name, L"図形のグループ化");
}
