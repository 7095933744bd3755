// The enabling and check-mark rules of the view manager's commands, evaluated on state
// snapshots without windows.
#include <gtest/gtest.h>

#include <set>

#include "viewmanager/NaCommandRules.h"

namespace {

// Looks up one command's rule by its numeric id, evaluates it against a hand-built
// NaCommandContext and compares the resulting enabled, checkable and checked values with the
// expected ones. Each test sets the context fields it is about and leaves the rest at their
// defaults. stateOf is the common path: a missing rule is recorded as a failure with its id, and a
// default state is returned instead of following a null pointer. Several tests change one context
// step by step, so the order of their lines matters.
NaViewCommandState stateOf(unsigned id, const NaCommandContext& c) {
    const NaCommandRule* r = NaCommandRules::find(id);
    EXPECT_NE(r, nullptr) << id;
    NaViewCommandState s;
    if (r) NaCommandRules::evaluate(*r, c, s);
    return s;
}

TEST(CommandRulesTest, EveryCommandHasOneRuleAndRuleLessCommandsHaveNone) {
    std::set<unsigned> ids;
    // insert().second is false when the id is already in the set, so a second rule with the same
    // id fails here with that id printed.
    for (const NaCommandRule& r : NaCommandRules::table())
        EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    // The two lists must not overlap. Checking both find and the collected ids also catches a
    // table entry that the lookup would miss.
    for (unsigned id : NaCommandRules::commandsWithoutRule()) {
        EXPECT_EQ(NaCommandRules::find(id), nullptr) << id;
        EXPECT_EQ(ids.count(id), 0u) << id;
    }
    EXPECT_EQ(NaCommandRules::find(12345), nullptr);
}

TEST(CommandRulesTest, EmptyDocumentGreysFigureCommandsButNotPlainToolStarts) {
    // Nothing is set here, so these expectations also pin the defaults of NaCommandContext: a
    // changed default can turn them.
    const NaCommandContext empty;
    // Tool starts that are only marked stay available.
    for (unsigned id : {32784u, 32820u, 32906u, 33005u, 33602u, 33634u})
        EXPECT_TRUE(stateOf(id, empty).enabled) << id;
    // Everything that needs shown figures, a type or a texture is greyed out.
    for (unsigned id : {32789u, 32819u, 33613u, 32790u, 32794u, 33103u, 32900u, 33007u, 33017u,
                        33052u, 33592u, 33018u, 33134u, 33209u, 33213u})
        EXPECT_FALSE(stateOf(id, empty).enabled) << id;
}

struct TypeCase {
    unsigned id;
    int type;  // one shown figure of this type
    bool enabled;
};

TEST(CommandRulesTest, TypeRulesFollowTheShownCounts) {
    const TypeCase cases[] = {
        {32900, 2, true},  {32900, 4, false},  {32925, 3, true},  {32925, 15, false},
        {32949, 15, true}, {32991, 21, true},  {32991, 3, false}, {33017, 12, true},
        {33017, 2, false}, {33051, 4, true},   {33052, 9, true},  {33052, 4, false},
        {33126, 12, true}, {33126, 13, false}, {33173, 15, true}, {33209, 17, true},
        {33213, 21, true}, {33213, 3, false},  {33134, 1, true},  {33134, 0, false},
        {33018, 13, true}, {33018, 16, false},
    };
    for (const TypeCase& c : cases) {
        // Each row starts from a new context, so no count is left over from the row before.
        NaCommandContext s;
        // In the row {32900, 4, false} shown[4] and shownTotal are both 1 and the command is still
        // grey, so its rule has to look at the count of the type and not just at the total.
        s.shown[c.type] = 1;
        s.shownTotal = 1;
        EXPECT_EQ(stateOf(c.id, s).enabled, c.enabled) << c.id << " type " << c.type;
    }
}

TEST(CommandRulesTest, ShowAndHideRulesCountPartDefinitionsWhereTheySay) {
    struct Case {
        unsigned id;
        // The columns go to hidden, partHidden, shown and partShown in this order, at the index
        // given by type.
        int hiddenInList, hiddenInParts, shownInList, shownInParts;  // counts of the type
        int type;
        bool enabled;
    };
    const Case cases[] = {
        {32777, 0, 1, 0, 0, 2, true},  // a hidden triangle inside a part definition
        {32777, 0, 0, 5, 5, 2, false}, {32781, 1, 0, 0, 0, 0, true},  {32852, 0, 0, 0, 1, 0, true},
        {32853, 0, 0, 0, 1, 21, true}, {32854, 0, 1, 0, 0, 12, true}, {32855, 0, 0, 1, 0, 16, true},
        {33065, 0, 1, 0, 0, 9, false},  // camera paths in part definitions do not count
        {33065, 1, 0, 0, 0, 9, true},  {33066, 0, 0, 0, 1, 9, false}, {33066, 0, 0, 1, 0, 9, true},
    };
    for (const Case& c : cases) {
        NaCommandContext s;
        // Only the counts per type are set; the totals keep their defaults. In the row {32777, 0,
        // 0, 5, 5, 2, false} ten figures are shown and none is hidden, which leaves the command
        // grey.
        s.hidden[c.type] = c.hiddenInList;
        s.partHidden[c.type] = c.hiddenInParts;
        s.shown[c.type] = c.shownInList;
        s.partShown[c.type] = c.shownInParts;
        EXPECT_EQ(stateOf(c.id, s).enabled, c.enabled) << c.id;
    }
    NaCommandContext s;
    EXPECT_FALSE(stateOf(32850, s).enabled);
    // This rule reads a total of its own: one hidden part is enough while the counts per type are
    // still untouched.
    s.hiddenPartTotal = 1;
    EXPECT_TRUE(stateOf(32850, s).enabled);
}

TEST(CommandRulesTest, ToolStartsAreMarkedWhileTheirModeIsCurrent) {
    // 32788 is listed with modes 5 and 7, because one command can be marked in more than one mode.
    const std::pair<unsigned, int> cases[] = {
        {32788, 5},  {32788, 7},  {32899, 0},  {32789, 4},  {33236, 74},
        {33613, 75}, {33172, 49}, {33210, 48}, {33007, 62}, {32925, 47},
    };
    for (const auto& [id, mode] : cases) {
        NaCommandContext s;
        s.mode = mode;
        const NaViewCommandState on = stateOf(id, s);
        EXPECT_TRUE(on.checkable && on.checked) << id;
        // Mode 60 is in none of the rows, so the mark has to go out once the mode changes.
        s.mode = 60;
        EXPECT_FALSE(stateOf(id, s).checked) << id;
    }
    // Inverse kinematics is enabled by a joint figure but never marked.
    NaCommandContext s;
    s.mode = 73;
    s.shown[17] = 1;
    const NaViewCommandState ik = stateOf(33209, s);
    EXPECT_TRUE(ik.enabled);
    EXPECT_FALSE(ik.checked);
}

TEST(CommandRulesTest, OptionsAreReadFromTheMainView) {
    NaCommandContext s;
    // The options are set together, so a rule that reads the wrong slot marks or clears the wrong
    // command in the table below.
    s.values[kValueMoveMode] = 13;
    s.values[kValueRotateMode] = 11;
    s.values[kValueTextureKind] = 4;
    s.values[kValueClipMode] = 2;
    s.flags[kFlagFigureTarget] = true;
    s.values[kValueFigurePointKind] = 2;
    s.cursorTarget = true;
    s.cursorKind = 0;
    s.flags[kFlagMultiThreaded] = true;
    const std::pair<unsigned, bool> marks[] = {
        {32960, true},  {32958, false}, {32956, true},  {32955, false}, {32985, true},
        {32981, false}, {33143, true},  {33142, false}, {33220, true},  {32822, false},
        {32963, true},  {32961, false}, {33629, true},  {32911, false}, {32831, true},
    };
    for (const auto& [id, checked] : marks) EXPECT_EQ(stateOf(id, s).checked, checked) << id;
    // Point kinds of a switched-off target are greyed out; fixing the viewpoint needs perspective.
    s.flags[kFlagFigureTarget] = false;
    // The table above saw this command marked with the same point kind; clearing the flag alone
    // must grey it.
    EXPECT_FALSE(stateOf(33220, s).enabled);
    EXPECT_FALSE(stateOf(32912, s).enabled);
    EXPECT_FALSE(stateOf(33064, s).enabled);
    s.flags[kFlagPerspective] = true;
    EXPECT_TRUE(stateOf(33064, s).enabled);
    EXPECT_FALSE(stateOf(32889, s).enabled);
    // Nothing else changes between the two checks of 32889, so its rule depends on this value.
    s.synchronous = false;
    EXPECT_TRUE(stateOf(32889, s).enabled);
}

TEST(CommandRulesTest, PanesAndImages) {
    NaCommandContext s;
    // One visible pane marks two commands, 33563 and 33565, and leaves 32772 unmarked.
    s.paneVisible[8] = true;
    EXPECT_TRUE(stateOf(33563, s).checked);
    EXPECT_TRUE(stateOf(33565, s).checked);
    EXPECT_FALSE(stateOf(32772, s).checked);
    s.textureListEnabled = false;
    EXPECT_FALSE(stateOf(32998, s).enabled);
    EXPECT_FALSE(stateOf(32801, s).enabled);
    // The texture list is still off here: a sky image alone is enough to enable 32801.
    s.hasSkyImage = true;
    EXPECT_TRUE(stateOf(32801, s).enabled);
}

TEST(CommandRulesTest, MiniViewRuleDependsOnTheLimit) {
    NaCommandContext s;
    // With a limit of 1 the mark follows the visibility of the first mini view, and the command
    // stays enabled although the count has reached the limit.
    s.miniViewLimit = 1;
    s.miniViewCount = 1;
    s.firstMiniViewVisible = true;
    EXPECT_TRUE(stateOf(33187, s).checked);
    s.firstMiniViewVisible = false;
    EXPECT_FALSE(stateOf(33187, s).checked);
    EXPECT_TRUE(stateOf(33187, s).enabled);
    // With a higher limit the visible first view no longer gives a mark. At 3 of 3 the command is
    // grey until some mini view is hidden.
    s.miniViewLimit = 3;
    s.miniViewCount = 3;
    s.firstMiniViewVisible = true;
    EXPECT_FALSE(stateOf(33187, s).checked);
    EXPECT_FALSE(stateOf(33187, s).enabled);
    s.someMiniViewHidden = true;
    EXPECT_TRUE(stateOf(33187, s).enabled);
}

}  // namespace
