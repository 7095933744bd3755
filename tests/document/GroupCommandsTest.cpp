/*
 * Checks grouping, ungrouping and part records, from the document's menu handlers down to the
 * group's own member list. Recording hooks take the place of the dialogs: a test sets the
 * selection and the answers, calls a handler, and then reads the proposed names and messages back.
 * Edits go into the document's history, so most tests compare groups, member order and bone
 * records after undo and redo as well. The last tests use many members to stress the order and the
 * pairing of figures with their records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaMEBlockCommand.h"

namespace {
// Gives each test a document with four figures at x = 0 to 3, the last of them a joint, which the
// grouping handlers must leave out.
struct GroupFixture : ::testing::Test {
    GroupFixture() {
        doc.setViewHooks(&hooks);
        for (int i = 0; i < 4; ++i) figs.push_back(new TestFigure({Na3DPoint(i, 0, 0)}));
        figs[3]->m_type = kFigJoint;
        addFigures(doc, figs, false);
    }
    // Declared before the document and therefore destroyed after it, as the document is given a
    // pointer to the hooks.
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    std::vector<TestFigure*> figs;
};
}  // namespace

TEST_F(GroupFixture, GroupingLeavesJointFiguresOutAndProposesTheNextName) {
    // With three groups present the proposed name counts on to group_4, although none of the three
    // has a name of that form.
    for (int i = 0; i < 3; ++i) doc.m_groups.push_back(new Na3DViewFigureGroup(L"g", 0));
    // The joint, index 3, sits between two suitable figures, so leaving it out must not end the
    // handling of the selection.
    hooks.selection = {0, 3, 1};
    doc.OnGroup();
    EXPECT_EQ(hooks.proposedName, L"group_4");
    ASSERT_EQ(doc.m_groups.size(), 4u);
    Na3DViewFigureGroup* g = doc.m_groups.back();
    EXPECT_EQ(g->m_name, L"group_4");
    EXPECT_EQ(figs[0]->getGroup(), g);
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(figs[3]->getGroup(), nullptr);
    EXPECT_TRUE(doc.m_groupsChanged);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"図形のグループ化");

    hooks.enteredName = L"g";  // an existing name makes a second group of that name
    hooks.selection = {2};
    doc.OnGroup();
    EXPECT_EQ(doc.m_groups.back()->m_name, L"g");
}

TEST_F(GroupFixture, GroupingMovesFiguresAndUndoPutsThemBack) {
    auto* old = new Na3DViewFigureGroup(L"old", 0);
    doc.m_groups.push_back(old);
    auto* d = new Na3DViewFigureGroup::OneFigData();
    // Figure 0 carries a record in its old group, so undo has to restore the record together with
    // the membership.
    setRecordWeights(d, {0, 3});
    old->addFigure(figs[0], d);
    Na3DViewFigureGroup* g = doc.GroupFigures({0, 1}, L"new");
    EXPECT_EQ(figs[0]->getGroup(), g);
    // A figure has one group at a time, so grouping it anew takes it out of the old one.
    EXPECT_FALSE(old->hasMember(figs[0]));
    doc.OnUndo();
    EXPECT_EQ(doc.m_groups, std::vector<Na3DViewFigureGroup*>{old});
    EXPECT_EQ(figs[0]->getGroup(), old);
    EXPECT_EQ(recordWeights(old->figureData(figs[0])), (std::vector<double>{0, 3}));
    EXPECT_EQ(figs[1]->getGroup(), nullptr);
    doc.OnRedo();
    // Redo brings back the very same group object, so undo must keep it alive after taking it out
    // of the document's list.
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(doc.m_groups.back(), g);
}

TEST_F(GroupFixture, SelectionsWithoutSuitableFiguresAreReported) {
    hooks.selection = {3};
    doc.OnGroup();
    ASSERT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(hooks.questions[0], L"この操作は、関節以外の図形を選択してから行ってください。");
    // Figures 0 and 1 are fine for grouping but belong to no group, which makes them unsuitable
    // for removal and gives a different message.
    hooks.selection = {0, 1};
    doc.OnRemoveFromGroup();
    ASSERT_EQ(hooks.questions.size(), 2u);
    EXPECT_EQ(hooks.questions[1],
              L"この操作は、グループに属している図形を選択してから行ってください。");
    // A refused operation leaves no history entry, so undo does not step through something that
    // never happened.
    EXPECT_TRUE(doc.m_history.empty());
    // The selection is still the suitable pair 0 and 1, so the cancelled name input is what stops
    // the group from being made.
    hooks.inputOk = false;
    doc.OnGroup();
    EXPECT_TRUE(doc.m_groups.empty());
}

TEST_F(GroupFixture, RemovingFromGroupsKeepsTheEmptiedGroups) {
    Na3DViewFigureGroup* g = doc.GroupFigures({0, 1}, L"g");
    // Figure 2 has no group and is passed over; the two members are still removed.
    hooks.selection = {0, 1, 2};
    doc.OnRemoveFromGroup();
    EXPECT_EQ(doc.m_groups, std::vector<Na3DViewFigureGroup*>{g});
    // The emptied group stays in the document's list, so undo can return the figures to the same
    // object.
    EXPECT_EQ(g->memberCount(), 0u);
    doc.OnUndo();
    EXPECT_EQ(figs[1]->getGroup(), g);
}

TEST_F(GroupFixture, AddingToAGroupHidesThePaneDuringTheDialog) {
    Na3DViewFigureGroup* g = doc.GroupFigures({0}, L"g");
    hooks.groupPaneVisible = true;
    hooks.selection = {1};
    // The chosen group is an index into the document's group list.
    hooks.chosenGroup = 0;
    doc.OnAddToGroup();
    EXPECT_TRUE(hooks.groupPaneWasHiddenDuringDialog);
    EXPECT_TRUE(hooks.groupPaneVisible);
    EXPECT_EQ(figs[1]->getGroup(), g);
    hooks.groupOk = false;
    // The pane has to be shown again on this way out too, while figure 2 stays ungrouped.
    hooks.selection = {2};
    doc.OnAddToGroup();
    EXPECT_TRUE(hooks.groupPaneVisible) << "shown again also on Cancel";
    EXPECT_EQ(figs[2]->getGroup(), nullptr);
}

// Adding to a group leaves joints out, and refuses a selection of joints alone.
TEST_F(GroupFixture, AddingToAGroupLeavesJointsOut) {
    Na3DViewFigureGroup* g = doc.GroupFigures({0}, L"g");
    hooks.chosenGroup = 0;
    hooks.selection = {3};
    doc.OnAddToGroup();
    ASSERT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(hooks.questions[0], L"この操作は、関節以外の図形を選択してから行ってください。");
    EXPECT_EQ(figs[3]->getGroup(), nullptr);
    hooks.selection = {3, 1};
    doc.OnAddToGroup();
    // The count is still one, so a mixed selection is accepted without a message and the joint is
    // dropped silently.
    EXPECT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(figs[3]->getGroup(), nullptr);
}

TEST(Groups, UniqueNamesAreComparedWithGroupNamesOnly) {
    CTalvixDoc doc;
    std::wstring name = L"Arm";
    // False means that the name was free and needed no change.
    EXPECT_FALSE(doc.MakeUniqueName(name));
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"Arm", 0));
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"Arm(1)", 0));
    EXPECT_TRUE(doc.MakeUniqueName(name));
    // Arm and Arm(1) are both taken, so the number goes up until Arm(2) is free.
    EXPECT_EQ(name, L"Arm(2)");
    std::wstring other = L"Leg";
    EXPECT_FALSE(doc.MakeUniqueName(other));
}

TEST(Parts, MakingAndErasingPartsAsRecords) {
    CTalvixDoc doc;
    auto* part = new Na3DViewFigureBlock();
    // An empty box starts inside out, with a maximum of -1e16 and a minimum of 1e16, so the first
    // point replaces both bounds.
    EXPECT_EQ(part->m_boxMax[0], -1e16);
    EXPECT_EQ(part->m_boxMin[2], 1e16);
    part->setFigures({new TestFigure({Na3DPoint(1, 2, 3)})}, false);
    EXPECT_EQ(part->m_boxMax[1], 2);
    doc.m_parts.push_back(part);
    auto* make = new NaMEBlockCommand(&doc, true);
    // The new part is already in the document at index 0, so null is passed along with its
    // position. Undo then takes the part out of the list, and redo has to bring the same object
    // back.
    make->setPart(nullptr, 0);
    doc.AddCommand(make);
    doc.OnUndo();
    EXPECT_TRUE(doc.m_parts.empty());
    doc.OnRedo();
    EXPECT_EQ(doc.m_parts, std::vector<Na3DViewFigureBlock*>{part});

    // Erasing a part and the figures of another part that referred to it.
    auto* user = new Na3DViewFigureBlock();
    auto* r0 = new TestFigure();
    auto* keep = new TestFigure();
    auto* r2 = new TestFigure();
    user->setFigures({r0, keep, r2}, false);
    doc.m_parts.push_back(user);
    auto* erase = new NaMEBlockCommand(&doc, false);
    // Unlike the creation above, the part is taken out of the list first and then handed to the
    // record with its old index, which undo needs to put it back in front of the other part.
    doc.m_parts.erase(doc.m_parts.begin());
    erase->setPart(part, 0);
    // This call also removes the figures from the part. The indices run downwards, so taking out 2
    // does not shift 0. In rising order, removing 0 would leave two figures and index 2 would be
    // out of range.
    erase->recordPartFigureRemoval(user, {2, 0});
    EXPECT_EQ(user->m_figures, std::vector<Na3DViewFigureBase*>{keep});
    doc.AddCommand(erase);
    doc.OnUndo();
    EXPECT_EQ(doc.m_parts, (std::vector<Na3DViewFigureBlock*>{part, user}));
    EXPECT_EQ(user->m_figures, (std::vector<Na3DViewFigureBase*>{r0, keep, r2}));
    doc.OnRedo();
    EXPECT_EQ(doc.m_parts, std::vector<Na3DViewFigureBlock*>{user});
    // The history owns the erased part and the removed figures until it is deleted.
}

TEST_F(GroupFixture, RepeatedIndicesAreTakenOnce) {
    auto* old = new Na3DViewFigureGroup(L"old", 0);
    doc.m_groups.push_back(old);
    old->addFigure(figs[0], nullptr);
    // Figure 0 is named twice and index 9 is beyond the four figures. Undo must find the group the
    // figure had before the call, not the new one that a second pass over it would see.
    doc.GroupFigures({0, 0, 9}, L"new");
    doc.OnUndo();
    EXPECT_EQ(figs[0]->getGroup(), old);
    doc.m_materials.push_back(new Na3DViewMaterial(L"m"));
    doc.ChangeMaterial({1, 1}, 1);
    doc.OnUndo();
    // Figure 1 had neither a group nor a material at the start, so both must be null again after
    // the repeated index.
    EXPECT_EQ(figs[1]->getGroup(), nullptr);
    EXPECT_EQ(figs[1]->getMaterial(), nullptr);
}

// Members keep their order and their records through removals in any place (which leave gaps
// the group closes later), additions, and re-additions that replace a record; lists taken and
// given back position by position line up with the members that are left.
TEST(Groups, MembersKeepOrderAndRecordsThroughRemovalsAndAdditions) {
    // The figures are declared before the group, so the group is destroyed while they still exist.
    std::vector<std::unique_ptr<TestFigure>> figures;
    for (int i = 0; i < 120; ++i) figures.push_back(std::make_unique<TestFigure>());
    Na3DViewFigureGroup group(L"g", 0);
    // The expected members in order, each with the weight its record carries.
    std::vector<std::pair<TestFigure*, double>> expected;
    // Applies an addition to the group and to the expected list alike. A figure that is already a
    // member keeps its place and takes the new weight; any other goes to the end.
    auto add = [&](int i, double weight) {
        auto* d = new Na3DViewFigureGroup::OneFigData();
        setRecordWeights(d, {weight});
        group.addFigure(figures[i].get(), d);
        for (auto& e : expected)
            if (e.first == figures[i].get()) {
                e.second = weight;
                return;
            }
        expected.emplace_back(figures[i].get(), weight);
    };
    auto remove = [&](int i) {
        // Membership is read before the removal, because removeFigure must report whether the
        // figure was a member. Removing a stranger returns false and changes nothing.
        const bool member = group.hasMember(figures[i].get());
        EXPECT_EQ(group.removeFigure(figures[i].get()), member);
        std::erase_if(expected, [&](const auto& e) { return e.first == figures[i].get(); });
        EXPECT_EQ(figures[i]->getGroup(), nullptr);
    };
    // Compares the group with the expected list from each side: order, count, back pointers, the
    // record of each member, and the absence of the figures that are not expected.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<Na3DViewFigureBase*> got;
        group.getFigures(got);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(group.memberCount(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(got[i], expected[i].first) << i;
            EXPECT_EQ(expected[i].first->getGroup(), &group);
            EXPECT_EQ(recordWeights(group.figureData(expected[i].first)),
                      std::vector<double>{expected[i].second});
        }
        // The clones belong to the caller. The smart pointer frees just the vector, so the records
        // in it are deleted one by one below.
        std::unique_ptr<std::vector<Na3DViewFigureGroup::OneFigData*>> records(
            group.cloneAllFigureData());
        ASSERT_EQ(records->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(recordWeights((*records)[i]), std::vector<double>{expected[i].second});
        for (auto* r : *records) delete r;
        for (auto& f : figures)
            if (std::none_of(expected.begin(), expected.end(),
                             [&](const auto& e) { return e.first == f.get(); })) {
                EXPECT_FALSE(group.hasMember(f.get()));
            }
    };
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps build on each other. The first adds 100 members, removing every third leaves 66,
    // the front removal leaves 40 and the last ones 38, since 99 was already gone. Adding after
    // the gaps gives 59, with figure 0 now at the end. Removing most leaves seven: 40, 115 to 119,
    // and 0. The final step adds 5 before 4, so an order sorted by index would fail.
    const std::vector<Step> steps = {
        {"add all", [&] { for (int i = 0; i < 100; ++i) add(i, i); }},
        {"remove every third", [&] { for (int i = 0; i < 100; i += 3) remove(i); }},
        {"remove again", [&] { remove(3); remove(6); }},
        {"a member takes a new record in its place", [&] { add(10, 1000); add(1, 1001); }},
        {"remove from the front", [&] { for (int i = 0; i < 40; ++i) remove(i); }},
        {"remove the last ones", [&] { remove(99); remove(98); remove(97); }},
        {"add after gaps", [&] { for (int i = 100; i < 120; ++i) add(i, i); add(0, 7); }},
        {"remove most", [&] { for (int i = 41; i < 115; ++i) remove(i); }},
        {"remove the rest", [&] { for (int i = 0; i < 120; ++i) remove(i); }},
        {"add into the emptied group", [&] { add(5, 5); add(4, 4); }},
    };
    // The check runs after each step, so a failure names the step that first broke the order.
    for (const Step& s : steps) {
        s.run();
        check(s.name);
    }

    // Records given back by position go to the members in member order, also after removals.
    for (int i = 20; i < 60; ++i) add(i, i);
    // Removing the even figures from 20 to 48 leaves gaps in the middle. The members are now 5, 4,
    // the odd ones from 21 to 49, and 50 to 59, which makes 27.
    for (int i = 20; i < 50; i += 2) remove(i);
    std::unique_ptr<std::vector<Na3DViewFigureGroup::OneFigData*>> records(
        group.cloneAllFigureData());
    // Reversing the clones makes each position carry a different record, apart from the middle
    // one, so a shift by one place would show.
    std::reverse(records->begin(), records->end());
    std::vector<double> weights;
    // The weights are copied first because the loop below overwrites them while it still reads
    // from the far end. Figure 5 in front gets 59, and figure 59 at the end gets 5.
    for (auto& e : expected) weights.push_back(e.second);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i].second = weights[weights.size() - 1 - i];
    // Records are matched to members by position alone, so the list must have one entry per member
    // in member order, with the gaps not counted.
    group.restoreAllFigureData(*records);
    check("records given back in reverse");
    group.removeAllFigures();
    // Emptying the group must also clear the back pointer of each former member.
    for (auto& f : figures) EXPECT_EQ(f->getGroup(), nullptr);
}

// Adding many figures to a group that has members, undoing and redoing it, and removing them
// again keep the members that were there first, in their order.
TEST_F(GroupFixture, UndoAndRedoOfAddingManyKeepTheOrder) {
    std::vector<TestFigure*> more;
    for (int i = 0; i < 60; ++i) more.push_back(new TestFigure({Na3DPoint(i, 1, 0)}));
    addFigures(doc, more, false);
    // The indices are given out of order, so the order in which the group holds its first members
    // is not taken for granted but read from it next.
    Na3DViewFigureGroup* g = doc.GroupFigures({2, 0, 1}, L"g");
    std::vector<Na3DViewFigureBase*> before, after;
    g->getFigures(before);
    std::vector<int> added;
    // The fixture added four figures, so the 60 new ones have the document indices 4 to 63.
    for (int i = 0; i < 60; ++i) added.push_back(4 + i);
    doc.AddFiguresToGroup(added, 0);
    // New members go behind the existing ones in the order of the index list, which gives 63 in
    // total.
    std::vector<Na3DViewFigureBase*> all = before;
    all.insert(all.end(), more.begin(), more.end());
    g->getFigures(after);
    EXPECT_EQ(after, all);
    doc.OnUndo();
    g->getFigures(after);
    // Undo takes out the 60 added figures and leaves the first three in their places.
    EXPECT_EQ(after, before);
    for (TestFigure* f : more) EXPECT_EQ(f->getGroup(), nullptr);
    doc.OnRedo();
    g->getFigures(after);
    EXPECT_EQ(after, all);
    // The removal is a history entry of its own, so the undo after it reverts the removal and not
    // the addition.
    doc.RemoveFiguresFromGroups(added);
    g->getFigures(after);
    EXPECT_EQ(after, before);
    doc.OnUndo();
    g->getFigures(after);
    // The removed figures must return in their former order, not merely as members.
    EXPECT_EQ(after, all);
}
