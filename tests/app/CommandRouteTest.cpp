/*
 * Checks how a command id finds its handler and its state along a chain of four command maps, and
 * how a recent-command list orders and filters ids. The fixture hooks the maps to one route, and
 * the handlers it installs append a name to a shared list, which shows afterwards which map ran.
 * State queries and dispatch are tested side by side, because a command shown as disabled must not
 * run either. Later tests add command locks, a route-wide switch, a pending selection wait and id
 * ranges. The list model is tested by itself, without a route.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/NaCommandMap.h"
#include "app/NaCommandRoute.h"
#include "app/NaHistoryBarModel.h"

namespace {

// Four stops that record which of them ran a command.
struct RouteFixture : ::testing::Test {
    NaCommandRoute route;
    NaCommandMap viewManager, document, frame, application;
    // Shared by the handlers of all four maps, so a test that dispatches several commands has to
    // clear it in between or count the total.
    std::vector<std::string> ran;

    void SetUp() override {
        route.setTarget(NaCommandRoute::Stop::ViewManager, &viewManager);
        route.setTarget(NaCommandRoute::Stop::Document, &document);
        route.setTarget(NaCommandRoute::Stop::Frame, &frame);
        route.setTarget(NaCommandRoute::Stop::Application, &application);
    }
    void handle(NaCommandMap& m, unsigned id, std::string name) {
        // The name is captured by value because the handler runs long after this call has
        // returned. The id it receives is ignored, so the list tells which map acted, not which
        // command.
        m.on(id, [this, name](unsigned) { ran.push_back(name); });
    }
};

// Plays a selection loop that is still open. Cancelling drops the flag at once, so a second
// dispatch of the same command finds no wait, and the counter would reveal a second cancel.
struct Waiting : NaSelectionWait {
    bool waiting = false;
    int cancels = 0;
    bool isWaitingForSelection() const override { return waiting; }
    void cancelSelectionWait() override {
        waiting = false;
        ++cancels;
    }
};

}  // namespace

TEST_F(RouteFixture, CommandReachesTheFirstStopThatHandlesIt) {
    // Ids 1 to 3 are each handled by two neighbouring stops, so the winner shows the order: view
    // manager before document, document before frame, frame before application.
    handle(viewManager, 1, "view");
    handle(document, 1, "doc");
    handle(document, 2, "doc");
    handle(frame, 2, "frame");
    handle(frame, 3, "frame");
    handle(application, 3, "app");
    handle(application, 4, "app");
    struct Case {
        unsigned id;
        const char* expected;
    } cases[] = {{1, "view"}, {2, "doc"}, {3, "frame"}, {4, "app"}};
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(route.dispatch(c.id), NaCommandRoute::Result::Executed) << c.id;
        // Exactly one entry means that the search ended at the first handler. The check is fatal
        // because ran[0] must not be read from an empty list.
        ASSERT_EQ(ran.size(), 1u) << c.id;
        EXPECT_EQ(ran[0], c.expected) << c.id;
    }
    EXPECT_EQ(route.dispatch(99), NaCommandRoute::Result::Disabled);  // no handler: greyed out
}

TEST_F(RouteFixture, UpdateRulesDecideEnablingAndCheckMarks) {
    handle(document, 10, "doc");
    handle(document, 11, "doc");
    handle(frame, 12, "frame");
    // A view-manager rule for a command the document handles still decides its state.
    viewManager.onUpdate(10, [](unsigned, NaCommandState& s) { s.enabled = false; });
    frame.onUpdate(12, [](unsigned, NaCommandState& s) {
        s.checkable = true;
        s.checked = true;
    });
    EXPECT_FALSE(route.queryState(10).enabled);
    EXPECT_TRUE(route.queryState(11).enabled);   // handler without a rule
    EXPECT_FALSE(route.queryState(13).enabled);  // no handler anywhere
    const NaCommandState s12 = route.queryState(12);
    // The rule for 12 sets only the check marks, so being enabled has to come from the frame's
    // handler.
    EXPECT_TRUE(s12.enabled);
    EXPECT_TRUE(s12.checkable && s12.checked);

    // A disabled command does nothing.
    EXPECT_EQ(route.dispatch(10), NaCommandRoute::Result::Disabled);
    EXPECT_TRUE(ran.empty());
}

TEST_F(RouteFixture, FrameLocksOverrideTheRules) {
    handle(document, 20, "doc");
    handle(document, 21, "doc");
    route.enableCommand(20, false);
    EXPECT_FALSE(route.queryState(20).enabled);
    EXPECT_EQ(route.dispatch(20), NaCommandRoute::Result::Disabled);
    route.enableCommand(20, true);
    EXPECT_EQ(route.dispatch(20), NaCommandRoute::Result::Executed);

    // Animation playback: everything shows disabled and arriving commands are dropped.
    route.setCommandsEnabled(false);
    EXPECT_FALSE(route.queryState(21).enabled);
    // Command 21 has a handler and no lock of its own, so the result comes from the route-wide
    // switch alone and differs from the Disabled of a single lock.
    EXPECT_EQ(route.dispatch(21), NaCommandRoute::Result::Dropped);
    route.setCommandsEnabled(true);

    // Context help enables every item, even a disabled or unhandled one, so it can be clicked.
    route.enableCommand(21, false);
    route.setContextHelpMode(true);
    EXPECT_TRUE(route.queryState(21).enabled);
    EXPECT_TRUE(route.queryState(4242).enabled);
    // The one run is command 20 after its unlocking; the dropped command and the state queries
    // reached no handler.
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(RouteFixture, CommandDuringSelectionWaitCancelsItAndRunsOnceAfterwards) {
    Waiting wait;
    std::vector<unsigned> posted;
    route.setSelectionWait(&wait);
    // The poster only collects ids. The test then acts as the event loop and dispatches the
    // collected id itself.
    route.setPoster([&](unsigned id) { posted.push_back(id); });
    std::vector<unsigned> executed;
    route.setExecutedListener([&](unsigned id) { executed.push_back(id); });
    handle(document, 30, "doc");

    wait.waiting = true;
    EXPECT_EQ(route.dispatch(30), NaCommandRoute::Result::Reposted);
    EXPECT_EQ(wait.cancels, 1);
    EXPECT_TRUE(ran.empty()) << "the command must not run inside the wait";
    ASSERT_EQ(posted, std::vector<unsigned>{30});

    // The posted command arrives after the nested loop has ended.
    EXPECT_EQ(route.dispatch(posted[0]), NaCommandRoute::Result::Executed);
    EXPECT_EQ(ran.size(), 1u);
    // The listener hears of the command once, for the pass that ran it and not for the pass that
    // was reposted.
    EXPECT_EQ(executed, std::vector<unsigned>{30});
    EXPECT_EQ(wait.cancels, 1);
}

TEST_F(RouteFixture, RangesServeFamiliesOfCommands) {
    std::vector<unsigned> got;
    frame.onRange(20000, 21000, [&](unsigned id) { got.push_back(id); });
    // Both ids lie in the handled range, but the rule splits it: 20001 is below 20002 and runs,
    // while 20002 is not and stays disabled.
    frame.onUpdateRange(20000, 21000,
                        [](unsigned id, NaCommandState& s) { s.enabled = id < 20002; });
    EXPECT_EQ(route.dispatch(20001), NaCommandRoute::Result::Executed);
    EXPECT_EQ(route.dispatch(20002), NaCommandRoute::Result::Disabled);
    EXPECT_EQ(got, std::vector<unsigned>{20001});
}

TEST(HistoryBarModel, KeepsTenMostRecentDistinctCommands) {
    NaHistoryBarModel bar(10);
    for (int i = 0; i < 3; ++i) bar.record(32820);
    EXPECT_EQ(bar.commands(), std::vector<unsigned>{32820});

    // Eleven new ids after 32820 make twelve distinct ones for ten places, so the two oldest go
    // and 33010 down to 33001 remain.
    for (unsigned id = 33000; id < 33011; ++id) bar.record(id);
    ASSERT_EQ(bar.commands().size(), 10u);
    EXPECT_EQ(bar.first(), 33010u);
    EXPECT_EQ(bar.commands().back(), 33001u);  // 32820 and 33000 fell off the end

    bar.record(33005);  // again: moves to the front, no duplicate
    EXPECT_EQ(bar.first(), 33005u);
    EXPECT_EQ(bar.commands().size(), 10u);

    // Undo, redo, the undo list, repeat-last, exit and recent files never get a button.
    for (unsigned id : {32832u, 32833u, 33587u, 33208u, 57665u, 57616u, 57631u, 57670u, 65516u})
        EXPECT_FALSE(bar.record(id)) << id;
    EXPECT_EQ(bar.first(), 33005u);
}
