/*
 * Checks that adding and erasing figures can be undone and redone without losing object identity,
 * list order or group data. The tests build a document directly, by pushing figures and groups
 * into its lists, then run a command and compare those lists with pointer snapshots after undo and
 * redo. Comparing pointers shows that the same objects come back, not equal copies. A figure that
 * counts its own deletion shows who owns an erased figure at each stage: the record while the
 * erase is in effect, the document once it is undone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaEraseCommand.h"

namespace {
// A figure that tells when it is deleted.
struct MortalFigure : TestFigure {
    // The counter belongs to the caller and must outlive the figure, since the destructor writes
    // to it. The tests declare it before the document for that reason.
    explicit MortalFigure(int* deaths) : deaths(deaths) {}
    ~MortalFigure() override { ++*deaths; }
    int* deaths;
};

// Puts the figures straight into the document's list, so no add record is filed and the history
// holds only what the test itself does. Figure i has its single point at x = i. The returned
// pointers are only for comparison.
std::vector<Na3DViewFigureBase*> makeFigures(CTalvixDoc& doc, int n) {
    std::vector<Na3DViewFigureBase*> out;
    for (int i = 0; i < n; ++i) {
        auto* f = new TestFigure({Na3DPoint(i, 0, 0)});
        doc.m_figures.push_back(f);
        out.push_back(f);
    }
    return out;
}

// Wraps one weight in new group data, so that a test can recognise the same value after an undo or
// redo.
Na3DViewFigureGroup::OneFigData* dataWith(double w) {
    auto* d = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(d, {w});
    return d;
}
}  // namespace

TEST(AddCommand, UndoAndRedoGiveBackTheSameObjectsInTheSameOrder) {
    CTalvixDoc doc;
    makeFigures(doc, 2);
    auto* a = new TestFigure();
    auto* b = new TestFigure();
    auto* c = new TestFigure();
    addFigures(doc, {a, b, c});
    EXPECT_EQ(a->addedCount, 1);
    // A snapshot of pointers: the comparison after redo fails if any figure was recreated or put
    // in another position.
    const std::vector<Na3DViewFigureBase*> after = doc.m_figures;
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"図形の追加");

    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(a->erasedCount, 1);
    doc.OnRedo();
    EXPECT_EQ(doc.m_figures, after);
    EXPECT_EQ(a->addedCount, 2);
}

TEST(AddCommand, UndoTakesFiguresOutOfTheirGroupAndRedoRestoresTheData) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(group);
    auto* f = new TestFigure();
    doc.m_figures.push_back(f);
    group->addFigure(f, dataWith(0.25));
    auto* add = new NaAddCommand(&doc);
    // The figure is already in the list and in its group when the record takes index 0, so undo
    // has both to take back and redo has the weight 0.25 to restore.
    add->addFigure(0);
    doc.AddCommand(add);

    doc.OnUndo();
    EXPECT_EQ(f->getGroup(), nullptr);
    EXPECT_FALSE(group->hasMember(f));
    EXPECT_FALSE(add->addFigure(0)) << "an undone record records nothing";
    EXPECT_EQ(add->m_indices.size(), 1u);
    doc.OnRedo();
    EXPECT_EQ(f->getGroup(), group);
    ASSERT_NE(group->figureData(f), nullptr);
    EXPECT_EQ(recordWeights(group->figureData(f)), std::vector<double>{0.25});
}

TEST(EraseCommand, ErasedFiguresReturnToTheirFormerPlaces) {
    CTalvixDoc doc;
    auto figs = makeFigures(doc, 5);
    NaCommandComposite* erase = doc.EraseFigures({3, 1, 3});  // any order, duplicates once
    ASSERT_EQ(doc.m_figures.size(), 3u);
    // Indices 1 and 3 are gone and 0, 2, 4 remain, so position 1 now holds figs[2]. The erase
    // takes effect at once, before the record is filed in the history.
    EXPECT_EQ(doc.m_figures[1], figs[2]);
    doc.AddCommand(erase);
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures, figs);
    doc.OnRedo();
    EXPECT_EQ(doc.m_figures, (std::vector<Na3DViewFigureBase*>{figs[0], figs[2], figs[4]}));
}

TEST(EraseCommand, TheRecordOwnsTheErasedFiguresOnlyWhileInEffect) {
    int deaths = 0;
    {
        CTalvixDoc doc;
        doc.m_figures.push_back(new MortalFigure(&deaths));
        doc.m_figures.push_back(new MortalFigure(&deaths));
        NaCommandComposite* erase = doc.EraseFigures({0});
        delete erase;  // in effect: the erased figure goes with it
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(doc.m_figures.size(), 1u);

        NaCommandComposite* erase2 = doc.EraseFigures({0});
        erase2->undo();
        delete erase2;  // undone: holds nothing of the document
        EXPECT_EQ(deaths, 1);
        ASSERT_EQ(doc.m_figures.size(), 1u);
    }
    // The undone erase gave the second figure back to the document, which deleted it at the end of
    // the block.
    EXPECT_EQ(deaths, 2);

    // The history deletes an erase record it trims, and the figures with it.
    deaths = 0;
    CTalvixDoc doc;
    // With room for one record, filing the second one pushes out the erase while it is still in
    // effect.
    doc.SetHistoryLimit(false, 1);
    doc.m_figures.push_back(new MortalFigure(&deaths));
    doc.AddCommand(doc.EraseFigures({0}));
    doc.AddCommand(new NaCommandComposite(L"next"));
    EXPECT_EQ(deaths, 1);
}

TEST(EraseCommand, EraseFigureRefusesOnceUndone) {
    CTalvixDoc doc;
    NaEraseCommand erase(&doc);
    erase.undo();
    // The figure lives on the stack, so the record must not take hold of it; a refused call has to
    // leave the held list empty.
    TestFigure f;
    EXPECT_FALSE(erase.eraseFigure(&f, 0));
    EXPECT_TRUE(erase.m_heldFigures.empty());
}

TEST(EraseFigures, ErasingAJointRemovesItsNodeAndReleasesItsMembers) {
    CTalvixDoc doc;
    auto figs = makeFigures(doc, 3);
    auto* parent = new Na3DViewFigureGroup(L"parent", 0);
    auto* joint = new TestJointGroup(L"elbow");
    auto* child = new Na3DViewFigureGroup(L"hand", 0);
    doc.m_groups = {parent, joint, child};
    parent->addChild(joint);
    // The tree is linked in both directions by hand, child list and parent pointer, because the
    // undo checks below look at both.
    joint->m_parent = parent;
    joint->addChild(child);
    child->m_parent = joint;
    // The joint's figure sits between the members in the list.
    auto* jointFigure = new TestFigure({Na3DPoint()}, kFigJoint);
    // The list is now figs[0], jointFigure, figs[1], figs[2], so index 1 below erases the joint's
    // figure and undo has to put it back between the others.
    doc.m_figures.insert(doc.m_figures.begin() + 1, jointFigure);
    joint->addFigure(jointFigure, nullptr);
    joint->addFigure(figs[0], dataWith(0.5));
    joint->addFigure(figs[2], dataWith(0.75));
    const std::vector<Na3DViewFigureBase*> before = doc.m_figures;

    doc.AddCommand(doc.EraseFigures({1}));
    EXPECT_EQ(doc.m_groups, (std::vector<Na3DViewFigureGroup*>{parent, child}));
    EXPECT_EQ(doc.m_figures, figs) << "the members stay, the joint figure goes";
    EXPECT_EQ(figs[0]->getGroup(), nullptr);
    EXPECT_EQ(child->m_parent, parent) << "the parent adopts the erased node's children";
    EXPECT_TRUE(doc.m_groupsChanged);

    doc.OnUndo();
    EXPECT_EQ(doc.m_groups, (std::vector<Na3DViewFigureGroup*>{parent, joint, child}));
    EXPECT_EQ(doc.m_figures, before);
    EXPECT_EQ(figs[0]->getGroup(), joint);
    EXPECT_EQ(recordWeights(joint->figureData(figs[2])), std::vector<double>{0.75});
    EXPECT_EQ(joint->m_parent, parent);
    EXPECT_EQ(child->m_parent, joint);
    ASSERT_NE(parent->m_children, nullptr);
    EXPECT_EQ(*parent->m_children, std::vector<Na3DViewFigureGroup*>{joint});
    ASSERT_NE(joint->m_children, nullptr);
    // Undo has to reverse the adoption as well: the child hangs under the joint again and no
    // longer directly under the parent.
    EXPECT_EQ(*joint->m_children, std::vector<Na3DViewFigureGroup*>{child});

    doc.OnRedo();
    EXPECT_EQ(doc.m_groups.size(), 2u);
    EXPECT_EQ(doc.m_figures, figs);
}

TEST(EraseFigures, ErasingAGroupedFigureKeepsTheGroupDataForUndo) {
    CTalvixDoc doc;
    auto figs = makeFigures(doc, 2);
    auto* g = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(g);
    g->addFigure(figs[1], dataWith(2.0));
    doc.AddCommand(doc.EraseFigures({1}));
    EXPECT_FALSE(g->hasMember(figs[1]));
    EXPECT_EQ(doc.m_groups.size(), 1u) << "a plain group stays even when emptied";
    doc.OnUndo();
    EXPECT_EQ(figs[1]->getGroup(), g);
    EXPECT_EQ(recordWeights(g->figureData(figs[1])), std::vector<double>{2.0});
}

TEST(EraseFigures, TheAnimationPaneForgetsAnErasedCameraPath) {
    // Declared before the document, which keeps a pointer to it, so that it is destroyed after the
    // document.
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    auto figs = makeFigures(doc, 3);
    hooks.cameraPath = figs[2];
    doc.AddCommand(doc.EraseFigures({0}));
    EXPECT_EQ(hooks.cameraPath, figs[2]);
    // The first erase moved figs[2] from index 2 to index 1, so this one hits the camera path
    // itself.
    doc.AddCommand(doc.EraseFigures({1}));
    EXPECT_EQ(hooks.cameraPath, nullptr);
    EXPECT_EQ(hooks.updateDepth, 0);
}
