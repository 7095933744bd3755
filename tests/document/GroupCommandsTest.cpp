#include <gtest/gtest.h>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaMEBlockCommand.h"

namespace {
struct GroupFixture : ::testing::Test {
    GroupFixture() {
        doc.setViewHooks(&hooks);
        for (int i = 0; i < 4; ++i) figs.push_back(new TestFigure({Na3DPoint(i, 0, 0)}));
        figs[3]->m_type = kFigJoint;
        addFigures(doc, figs, false);
    }
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    std::vector<TestFigure*> figs;
};
}  // namespace

TEST_F(GroupFixture, GroupingLeavesJointFiguresOutAndProposesTheNextName) {
    for (int i = 0; i < 3; ++i) doc.m_groups.push_back(new Na3DViewFigureGroup(L"g", 0));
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
    setRecordWeights(d, {0, 3});
    old->addFigure(figs[0], d);
    Na3DViewFigureGroup* g = doc.GroupFigures({0, 1}, L"new");
    EXPECT_EQ(figs[0]->getGroup(), g);
    EXPECT_FALSE(old->hasMember(figs[0]));
    doc.OnUndo();
    EXPECT_EQ(doc.m_groups, std::vector<Na3DViewFigureGroup*>{old});
    EXPECT_EQ(figs[0]->getGroup(), old);
    EXPECT_EQ(recordWeights(old->figureData(figs[0])), (std::vector<double>{0, 3}));
    EXPECT_EQ(figs[1]->getGroup(), nullptr);
    doc.OnRedo();
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(doc.m_groups.back(), g);
}

TEST_F(GroupFixture, SelectionsWithoutSuitableFiguresAreReported) {
    hooks.selection = {3};
    doc.OnGroup();
    ASSERT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(hooks.questions[0], L"この操作は、関節以外の図形を選択してから行ってください。");
    hooks.selection = {0, 1};
    doc.OnRemoveFromGroup();
    ASSERT_EQ(hooks.questions.size(), 2u);
    EXPECT_EQ(hooks.questions[1],
              L"この操作は、グループに属している図形を選択してから行ってください。");
    EXPECT_TRUE(doc.m_history.empty());
    hooks.inputOk = false;
    doc.OnGroup();
    EXPECT_TRUE(doc.m_groups.empty());
}

TEST_F(GroupFixture, RemovingFromGroupsKeepsTheEmptiedGroups) {
    Na3DViewFigureGroup* g = doc.GroupFigures({0, 1}, L"g");
    hooks.selection = {0, 1, 2};
    doc.OnRemoveFromGroup();
    EXPECT_EQ(doc.m_groups, std::vector<Na3DViewFigureGroup*>{g});
    EXPECT_EQ(g->memberCount(), 0u);
    doc.OnUndo();
    EXPECT_EQ(figs[1]->getGroup(), g);
}

TEST_F(GroupFixture, AddingToAGroupHidesThePaneDuringTheDialog) {
    Na3DViewFigureGroup* g = doc.GroupFigures({0}, L"g");
    hooks.groupPaneVisible = true;
    hooks.selection = {1};
    hooks.chosenGroup = 0;
    doc.OnAddToGroup();
    EXPECT_TRUE(hooks.groupPaneWasHiddenDuringDialog);
    EXPECT_TRUE(hooks.groupPaneVisible);
    EXPECT_EQ(figs[1]->getGroup(), g);
    hooks.groupOk = false;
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
    EXPECT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(figs[3]->getGroup(), nullptr);
}

TEST(Groups, UniqueNamesAreComparedWithGroupNamesOnly) {
    CTalvixDoc doc;
    std::wstring name = L"Arm";
    EXPECT_FALSE(doc.MakeUniqueName(name));
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"Arm", 0));
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"Arm(1)", 0));
    EXPECT_TRUE(doc.MakeUniqueName(name));
    EXPECT_EQ(name, L"Arm(2)");
    std::wstring other = L"Leg";
    EXPECT_FALSE(doc.MakeUniqueName(other));
}

TEST(Parts, MakingAndErasingPartsAsRecords) {
    CTalvixDoc doc;
    auto* part = new Na3DViewFigureBlock();
    EXPECT_EQ(part->m_boxMax[0], -1e16);
    EXPECT_EQ(part->m_boxMin[2], 1e16);
    part->setFigures({new TestFigure({Na3DPoint(1, 2, 3)})}, false);
    EXPECT_EQ(part->m_boxMax[1], 2);
    doc.m_parts.push_back(part);
    auto* make = new NaMEBlockCommand(&doc, true);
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
    doc.m_parts.erase(doc.m_parts.begin());
    erase->setPart(part, 0);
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
    doc.GroupFigures({0, 0, 9}, L"new");
    doc.OnUndo();
    EXPECT_EQ(figs[0]->getGroup(), old);
    doc.m_materials.push_back(new Na3DViewMaterial(L"m"));
    doc.ChangeMaterial({1, 1}, 1);
    doc.OnUndo();
    EXPECT_EQ(figs[1]->getGroup(), nullptr);
    EXPECT_EQ(figs[1]->getMaterial(), nullptr);
}
