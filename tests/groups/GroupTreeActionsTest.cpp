// What the group tree pane's buttons and drops do to the document: selection with locked
// groups, showing and hiding (figures inside parts too), locking, deleting inside a bone chain
// and re-parenting, each one undoable step.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "app/NaMultiSelTreeCtrl.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "groups/JointTestSupport.h"
#include "groups/NaGroupTreeActions.h"
#include "groups/ui/NaGroupTreeIcons.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

using namespace NaGroupTreeActions;

std::wstring lastStep(const CTalvixDoc& doc) {
    std::wstring name;
    if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
    return name;
}

// top ─┬─ a (one member) ─── a1 (one member)
//      └─ b (one member)
// and a member of `top` itself.
struct Tree {
    Tree() {
        top = makeJoint(doc, L"top", {0});
        a = makeJoint(doc, L"a", {0}, top);
        a1 = makeJoint(doc, L"a1", {0}, a);
        b = makeJoint(doc, L"b", {0}, top);
        for (Na3DViewFigureGroup* g : {top, a, a1, b}) {
            auto* f = new TestFigure({Na3DPoint(members.size(), 0, 0)});
            doc.m_figures.push_back(f);
            g->addFigure(f, false);
            members.push_back(f);
        }
        doc.RecountFigureTypes();
    }
    ~Tree() { releaseMembers(doc); }
    std::vector<bool> selected() const {
        std::vector<bool> s;
        for (Na3DViewFigureBase* f : members) s.push_back(f->isSelected());
        return s;
    }
    CTalvixDoc doc;
    Na3DViewFigureGroup *top, *a, *a1, *b;
    std::vector<Na3DViewFigureBase*> members;  // of top, a, a1, b
};

TEST(GroupTreeActions, NothingSelectedIsRefusedByEveryButton) {
    Tree t;
    EXPECT_EQ(selectMembers(t.doc, {}, true), kNoGroupSelected);
    EXPECT_EQ(selectMembers(t.doc, {}, false), kNoGroupSelected);
    EXPECT_EQ(showMembers(t.doc, {}, false), kNoGroupSelected);
    EXPECT_EQ(deleteGroups(t.doc, {}), kNoGroupSelected);
    EXPECT_EQ(lockGroups(t.doc, {}, true),
              L"この操作は、一覧から固定されていないグループ/関節を選択してから行ってください。");
    EXPECT_EQ(lockGroups(t.doc, {}, false),
              L"この操作は、一覧から固定されているグループ/関節を選択してから行ってください。");
    EXPECT_TRUE(t.doc.m_history.empty());
}

TEST(GroupTreeActions, SelectingSkipsTheMembersOfALockedChild) {
    Tree t;
    t.a->setSelectionLock(true);
    EXPECT_EQ(selectMembers(t.doc, {t.top}, true),
              L"選択ロックされているグループ/関節の図形は選択されません。");
    EXPECT_EQ(t.selected(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(lastStep(t.doc), L"図形の選択");
    for (Na3DViewFigureGroup* g : t.doc.m_groups) EXPECT_EQ(g->m_marked, 0);
    // Deselecting has no lock check.
    EXPECT_EQ(selectMembers(t.doc, {t.top}, false), L"");
    EXPECT_EQ(t.selected(), (std::vector<bool>(4, false)));
    EXPECT_EQ(lastStep(t.doc), L"図形の選択解除");
    t.doc.OnUndo();
    EXPECT_EQ(t.selected(), (std::vector<bool>{true, false, true, true}));
}

TEST(GroupTreeActions, HidingReachesPartFiguresAndUndoRestoresTheSelection) {
    Tree t;
    auto* part = new Na3DViewFigureBlock();
    auto* inPart = new TestFigure({Na3DPoint(9, 9, 9)});
    part->setFigures({inPart}, false);
    t.doc.m_parts.push_back(part);
    t.a1->addFigure(inPart, false);
    t.members[1]->m_selected = true;
    t.members[2]->m_selected = true;

    EXPECT_EQ(showMembers(t.doc, {t.a}, false), L"");
    EXPECT_FALSE(t.members[1]->m_shown);
    EXPECT_FALSE(t.members[2]->m_shown);
    EXPECT_FALSE(inPart->m_shown);
    EXPECT_TRUE(t.members[0]->m_shown);
    EXPECT_TRUE(t.members[3]->m_shown);
    EXPECT_EQ(t.selected(), (std::vector<bool>(4, false)));
    EXPECT_EQ(t.doc.m_history.size(), 1u);

    t.doc.OnUndo();
    EXPECT_TRUE(t.members[1]->m_shown);
    EXPECT_TRUE(t.members[2]->m_shown);
    EXPECT_TRUE(inPart->m_shown);
    EXPECT_EQ(t.selected(), (std::vector<bool>{false, true, true, false}));
    t.a1->removeFigure(inPart);
}

TEST(GroupTreeActions, LockingAMixedSelectionLeavesTheLockedOnesDescendants) {
    Tree t;
    t.b->setSelectionLock(true);
    auto* bChild = makeJoint(t.doc, L"b1", {0}, t.b);
    t.members[1]->m_selected = true;  // a's member
    t.members[2]->m_selected = true;  // a1's member

    EXPECT_EQ(lockGroups(t.doc, {t.a, t.b}, true), L"");
    EXPECT_EQ(lastStep(t.doc), L"関節の固定");
    EXPECT_TRUE(t.a->isSelectionLocked());
    EXPECT_TRUE(t.a1->isSelectionLocked());
    EXPECT_TRUE(t.b->isSelectionLocked());
    EXPECT_FALSE(bChild->isSelectionLocked());
    EXPECT_FALSE(t.top->isSelectionLocked());
    EXPECT_EQ(t.selected(), (std::vector<bool>(4, false)));

    t.doc.OnUndo();
    EXPECT_FALSE(t.a->isSelectionLocked());
    EXPECT_FALSE(t.a1->isSelectionLocked());
    EXPECT_TRUE(t.b->isSelectionLocked());
    EXPECT_EQ(t.selected(), (std::vector<bool>{false, true, true, false}));

    // Unlocking takes the locked ones only.
    t.doc.OnRedo();
    EXPECT_EQ(lockGroups(t.doc, {t.a}, false), L"");
    EXPECT_EQ(lastStep(t.doc), L"グループ/関節の固定解除");
    EXPECT_FALSE(t.a->isSelectionLocked());
    EXPECT_FALSE(t.a1->isSelectionLocked());
    EXPECT_TRUE(t.b->isSelectionLocked());
}

TEST(GroupTreeActions, DeletingABoneInsideAChainFreesTheChainsSkin) {
    CTalvixDoc doc;
    auto* shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
    auto* elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, shoulder);
    auto* hand = makeJoint(doc, L"hand", {2, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, elbow);
    auto* skin = new TestFigure({Na3DPoint(5, 0, 0), Na3DPoint(15, 0, 0)});
    auto* held = new TestFigure({Na3DPoint(21, 0, 0)});
    doc.m_figures = {skin, held};
    shoulder->addFigure(skin, true);
    hand->addFigure(held, false);

    EXPECT_EQ(deleteGroups(doc, {elbow}), L"");
    EXPECT_EQ(lastStep(doc), L"グループ/関節の削除");
    EXPECT_EQ(doc.m_groups, (std::vector<Na3DViewFigureGroup*>{shoulder, hand}));
    EXPECT_EQ(skin->getGroup(), nullptr);
    EXPECT_EQ(shoulder->memberCount(), 0u);
    EXPECT_EQ(held->getGroup(), hand);  // not in the deleted chain root
    EXPECT_EQ(hand->m_parent, shoulder);
    ASSERT_NE(shoulder->children(), nullptr);
    EXPECT_EQ(*shoulder->children(), (std::vector<Na3DViewFigureGroup*>{hand}));

    doc.OnUndo();
    EXPECT_EQ(doc.m_groups, (std::vector<Na3DViewFigureGroup*>{shoulder, elbow, hand}));
    EXPECT_EQ(skin->getGroup(), shoulder);
    ASSERT_NE(shoulder->figureData(skin), nullptr);
    EXPECT_NE(shoulder->figureData(skin)->m_bonePoints, nullptr);
    EXPECT_EQ(hand->m_parent, elbow);
    EXPECT_EQ(*shoulder->children(), (std::vector<Na3DViewFigureGroup*>{elbow}));
    releaseMembers(doc);
}

TEST(GroupTreeActions, ReparentingRefusesOwnSubtreeAndMovesSiblingsTogether) {
    Tree t;
    auto* c = makeJoint(t.doc, L"c", {0}, t.top);
    // Onto its own grandchild, onto itself, under its present parent: nothing moves.
    EXPECT_FALSE(reparent(t.doc, {t.top}, t.a1));
    EXPECT_FALSE(reparent(t.doc, {t.a}, t.a));
    EXPECT_FALSE(reparent(t.doc, {t.a}, t.top));
    EXPECT_TRUE(t.doc.m_history.empty());

    EXPECT_TRUE(reparent(t.doc, {t.a, t.b}, c));
    EXPECT_EQ(lastStep(t.doc), L"グループ/関節の親の変更");
    EXPECT_EQ(t.a->m_parent, c);
    EXPECT_EQ(t.b->m_parent, c);
    EXPECT_EQ(*t.top->children(), (std::vector<Na3DViewFigureGroup*>{c}));
    // The root item: top level.
    EXPECT_TRUE(reparent(t.doc, {t.a1}, nullptr));
    EXPECT_EQ(t.a1->m_parent, nullptr);

    t.doc.OnUndo();
    t.doc.OnUndo();
    EXPECT_EQ(t.a->m_parent, t.top);
    EXPECT_EQ(t.b->m_parent, t.top);
    EXPECT_EQ(t.a1->m_parent, t.a);
    // Undo re-links the children; their order under the parent is not kept.
    std::vector<Na3DViewFigureGroup*> children = *t.top->children(), expected{t.a, t.b, c};
    std::sort(children.begin(), children.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(children, expected);
}

// Forty plain groups, a tenth at the top level and nine children under each, with five members
// each spread through the document (figure k belongs to group k % 40), the way groups brought in
// from a drawing hold their figures.
struct ManyGroups {
    static constexpr int kGroups = 40;
    ManyGroups() {
        for (int g = 0; g < kGroups; ++g)
            groups.push_back(makeJoint(doc, L"layer_" + std::to_wstring(g), {0},
                                       g % 10 ? groups[size_t(g - g % 10)] : nullptr));
        for (int k = 0; k < 5 * kGroups; ++k) {
            auto* f = new TestFigure({Na3DPoint(k, 0, 0)});
            doc.m_figures.push_back(f);
            groups[size_t(k % kGroups)]->addFigure(f, false);
        }
        doc.RecountFigureTypes();
    }
    ~ManyGroups() { releaseMembers(doc); }
    CTalvixDoc doc;
    std::vector<Na3DViewFigureGroup*> groups;
};

TEST(GroupTreeActions, LockingManyGroupsDeselectsExactlyTheirMembers) {
    ManyGroups m;
    // Every third figure selected; lock two top groups (with their children) and a child of one
    // of them, listed before its parent.
    for (size_t k = 0; k < m.doc.m_figures.size(); k += 3) m.doc.m_figures[k]->m_selected = true;
    const std::vector<bool> before = [&] {
        std::vector<bool> s;
        for (Na3DViewFigureBase* f : m.doc.m_figures) s.push_back(f->isSelected());
        return s;
    }();
    EXPECT_EQ(lockGroups(m.doc, {m.groups[10], m.groups[33], m.groups[30]}, true), L"");
    auto locked = [&](int g) { return (g >= 10 && g < 20) || g >= 30; };
    for (int g = 0; g < ManyGroups::kGroups; ++g)
        EXPECT_EQ(m.groups[size_t(g)]->isSelectionLocked(), locked(g)) << g;
    for (size_t k = 0; k < m.doc.m_figures.size(); ++k)
        EXPECT_EQ(m.doc.m_figures[k]->isSelected(), before[k] && !locked(int(k % 40))) << k;
    for (Na3DViewFigureGroup* g : m.doc.m_groups) EXPECT_EQ(g->m_marked, 0u);

    m.doc.OnUndo();
    for (size_t k = 0; k < m.doc.m_figures.size(); ++k)
        EXPECT_EQ(m.doc.m_figures[k]->isSelected(), before[k]) << k;
    for (Na3DViewFigureGroup* g : m.groups) EXPECT_FALSE(g->isSelectionLocked());
}

// Every node's parent and children list, to compare a tree before and after.
std::vector<std::pair<Na3DViewFigureGroup*, std::vector<Na3DViewFigureGroup*>>> shapeOf(
    const CTalvixDoc& doc) {
    std::vector<std::pair<Na3DViewFigureGroup*, std::vector<Na3DViewFigureGroup*>>> shape;
    for (Na3DViewFigureGroup* g : doc.m_groups)
        shape.push_back({g->m_parent, g->children() ? *g->children()
                                                    : std::vector<Na3DViewFigureGroup*>{}});
    return shape;
}

TEST(GroupTreeActions, DeletingManyGroupsIsUndoneAndRedoneInPlace) {
    ManyGroups m;
    const std::vector<Na3DViewFigureGroup*> before = m.doc.m_groups;
    const auto shapeBefore = shapeOf(m.doc);
    // Every third group: top groups with their children, and children alone.
    std::vector<Na3DViewFigureGroup*> chosen;
    for (size_t g = 0; g < m.groups.size(); g += 3) chosen.push_back(m.groups[g]);
    EXPECT_EQ(deleteGroups(m.doc, chosen), L"");
    const std::vector<Na3DViewFigureGroup*> after = m.doc.m_groups;
    const auto shapeAfter = shapeOf(m.doc);
    ASSERT_EQ(after.size(), m.groups.size() - chosen.size());
    for (size_t k = 0, g = 0; g < m.groups.size(); ++g)
        if (g % 3) {
            EXPECT_EQ(after[k++], m.groups[g]) << g;  // the others keep their order
        }
    // Children of a deleted group passed to its parent.
    for (Na3DViewFigureGroup* g : after)
        EXPECT_EQ(std::find(chosen.begin(), chosen.end(), g->m_parent), chosen.end());
    for (int round = 0; round < 2; ++round) {
        m.doc.OnUndo();
        EXPECT_EQ(m.doc.m_groups, before) << round;
        EXPECT_EQ(shapeOf(m.doc), shapeBefore) << round;
        m.doc.OnRedo();
        EXPECT_EQ(m.doc.m_groups, after) << round;
        EXPECT_EQ(shapeOf(m.doc), shapeAfter) << round;
    }
    m.doc.OnUndo();  // the whole tree again before the document goes
}

TEST(GroupTreeActions, DroppingManyGroupsOnOneKeepsEveryChildrenList) {
    ManyGroups m;
    const auto shapeBefore = shapeOf(m.doc);
    // Onto group 1 (a child of 0): children of other parents, a top group with its own
    // children, a sibling of the target, and one listed twice.
    Na3DViewFigureGroup* target = m.groups[1];
    const std::vector<Na3DViewFigureGroup*> dragged{m.groups[12], m.groups[20], m.groups[2],
                                                    m.groups[13], m.groups[12], m.groups[39]};
    ASSERT_TRUE(reparent(m.doc, dragged, target));
    EXPECT_EQ(*target->children(), (std::vector<Na3DViewFigureGroup*>{
                                       m.groups[12], m.groups[20], m.groups[2], m.groups[13],
                                       m.groups[39]}));
    for (Na3DViewFigureGroup* d : dragged) EXPECT_EQ(d->m_parent, target);
    // The former parents keep their other children in order; group 20 keeps its own.
    std::vector<Na3DViewFigureGroup*> ten, zero, thirty;
    for (int g = 11; g < 20; ++g)
        if (g != 12 && g != 13) ten.push_back(m.groups[size_t(g)]);
    for (int g = 1; g < 10; ++g)
        if (g != 2) zero.push_back(m.groups[size_t(g)]);
    for (int g = 31; g < 39; ++g) thirty.push_back(m.groups[size_t(g)]);
    EXPECT_EQ(*m.groups[10]->children(), ten);
    EXPECT_EQ(*m.groups[0]->children(), zero);
    EXPECT_EQ(*m.groups[30]->children(), thirty);
    EXPECT_EQ(m.groups[20]->children()->size(), 9u);

    // Undo puts every node back under its parent (a returning child goes to the end of the list).
    m.doc.OnUndo();
    const auto shapeUndone = shapeOf(m.doc);
    ASSERT_EQ(shapeUndone.size(), shapeBefore.size());
    for (size_t g = 0; g < shapeBefore.size(); ++g) {
        EXPECT_EQ(shapeUndone[g].first, shapeBefore[g].first) << g;
        auto a = shapeUndone[g].second, b = shapeBefore[g].second;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << g;
    }
    m.doc.OnRedo();
    EXPECT_EQ(*target->children(), (std::vector<Na3DViewFigureGroup*>{
                                       m.groups[12], m.groups[20], m.groups[2], m.groups[13],
                                       m.groups[39]}));
    EXPECT_EQ(*m.groups[10]->children(), ten);
}

TEST(GroupTreeActions, ThePaneKeepsEveryGroupsItemThroughRebuildsAndSelections) {
    ManyGroups m;
    QWidget window;
    auto* manager = new Na3DViewManager(&window);
    manager->setDocument(&m.doc);
    NaSelectGroupDlg pane(&window);
    pane.setViewManager(manager);
    auto buttonsOn = [&] {
        std::vector<bool> on;
        for (int id : {1218, 1554, 1345, 1346, 1561, 1562, 1221})
            on.push_back(pane.button(id)->isEnabled());
        return on;
    };
    auto itemsMatch = [&] {
        for (Na3DViewFigureGroup* g : m.doc.m_groups) {
            QTreeWidgetItem* item = pane.itemOf(g);
            if (!item || pane.groupOf(item) != g ||
                item->text(0) != QString::fromStdWString(g->m_name))
                return false;
            // A child's item hangs under its parent's, siblings by name.
            if (g->m_parent && item->parent() != pane.itemOf(g->m_parent)) return false;
            for (int c = 1; c < item->childCount(); ++c)
                if (item->child(c)->text(0) < item->child(c - 1)->text(0)) return false;
        }
        return true;
    };
    EXPECT_TRUE(itemsMatch());

    // A rectangle over every figure marks every group (children before their parents here).
    for (auto g = m.groups.rbegin(); g != m.groups.rend(); ++g) pane.selectGroup(*g, true);
    std::vector<Na3DViewFigureGroup*> selected, expanded;
    pane.collectSelectedGroups(selected);
    EXPECT_EQ(selected.size(), m.groups.size());
    EXPECT_EQ(buttonsOn(), std::vector<bool>(7, true));
    pane.collectExpandedGroups(expanded);
    EXPECT_EQ(expanded.size(), 4u);  // the parents, opened to show their marked children

    // Unmarking all but one top group keeps the buttons; unmarking that one too turns them off
    // once control returns.
    for (int g = 1; g < ManyGroups::kGroups; ++g) pane.selectGroup(m.groups[size_t(g)], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonsOn(), std::vector<bool>(7, true));
    selected.clear();
    pane.collectSelectedGroups(selected);
    EXPECT_EQ(selected, std::vector<Na3DViewFigureGroup*>{m.groups[0]});
    pane.selectGroup(m.groups[0], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonsOn(), std::vector<bool>(7, false));
    EXPECT_TRUE(pane.button(1773)->isEnabled());

    // The lock button over two marked groups (a top one marks its children too): they get the
    // key.
    pane.selectGroup(m.groups[20], true);
    pane.selectGroup(m.groups[35], true);
    pane.button(1561)->click();
    for (int g = 0; g < ManyGroups::kGroups; ++g) {
        const bool locked = (g >= 20 && g < 30) || g == 35;
        EXPECT_EQ(m.groups[size_t(g)]->isSelectionLocked(), locked) << g;
        EXPECT_EQ(pane.itemOf(m.groups[size_t(g)])->icon(0).pixmap(16, 16).toImage(),
                  NaGroupTreeIcons::of(*m.groups[size_t(g)]).pixmap(16, 16).toImage())
            << g;
    }

    // A rebuild keeps the marks and the opened branches; a deleted group loses its item.
    pane.rebuildTree();
    EXPECT_TRUE(itemsMatch());
    selected.clear();
    pane.collectSelectedGroups(selected);
    EXPECT_EQ(selected.size(), 11u);
    expanded.clear();
    pane.collectExpandedGroups(expanded);
    EXPECT_EQ(expanded.size(), 4u);
    Na3DViewFigureGroup* gone = m.groups[35];
    pane.button(1221)->click();  // deletes the eleven marked groups
    EXPECT_EQ(pane.itemOf(gone), nullptr);
    EXPECT_EQ(m.doc.m_groups.size(), size_t(ManyGroups::kGroups - 11));
    EXPECT_TRUE(itemsMatch());
    m.doc.OnUndo();
    pane.rebuildTree();
    EXPECT_EQ(m.doc.m_groups.size(), size_t(ManyGroups::kGroups));
    EXPECT_TRUE(itemsMatch());
    delete manager;
}

// A figure that counts how often anyone asks its kind: every pass over the figure list asks
// each figure once.
class CountedFigure : public TestFigure {
public:
    explicit CountedFigure(long long& asked) : m_asked(asked) {}
    NaFigureType getType() override {
        ++m_asked;
        return TestFigure::getType();
    }

private:
    long long& m_asked;
};

// n joints made one by one as the group pane and the placement tool make them, amid 10 n
// figures drawn before, between and after them, every tenth joint the parent of the nine after
// it; then every third joint deleted and its step undone and redone, and every third joint
// figure erased as a figure, undone and redone. The figures are asked their kind a few times
// each per step, however many joints there are: looking for each joint's figure among all
// figures, or counting every figure again for each new joint, asked n times as often.
TEST(GroupTreeActions, JointsAmidManyFiguresAreMadeAndErasedInOnePassOverTheFigures) {
    for (int n : {300, 3000}) {
        SCOPED_TRACE(n);
        CTalvixDoc doc;
        long long asked = 0;
        auto draw = [&](int count) {
            for (int k = 0; k < count; ++k) {
                doc.m_figures.push_back(new CountedFigure(asked));
                doc.CountAddedFigure(doc.m_figures.back());
            }
        };
        draw(4 * n);
        std::vector<Na3DViewFigureGroup*> joints;
        long long askedMaking = 0;
        for (int j = 0; j < n; ++j) {
            const long long askedBefore = asked;
            NewGroupValues v;
            v.name = L"j" + std::to_wstring(j);
            v.joint = true;
            v.kindIndex = j % 3;
            Na3DViewFigureGroup* made = nullptr;
            NaMEGroupCommand* record = makeGroup(doc, v, Na3DPoint(j, 0, 0), made);
            ASSERT_NE(record, nullptr);
            auto* step = new NaCommandComposite(L"新規グループ/関節");
            step->add(record);
            doc.AddCommand(step);
            askedMaking += asked - askedBefore;
            if (j % 10) {
                made->m_parent = joints[static_cast<size_t>(j - j % 10)];
                made->m_parent->addChild(made);
            }
            joints.push_back(made);
            if (j % 2) draw(4);
        }
        EXPECT_EQ(askedMaking, 0);
        draw(4 * n);
        ASSERT_EQ(doc.m_figures.size(), static_cast<size_t>(11 * n));
        // The joint figures were counted as they came.
        EXPECT_EQ(doc.m_shownTotal, 11 * n);
        EXPECT_EQ(doc.m_shownPerType[kFigJoint], n);

        const std::vector<Na3DViewFigureBase*> figuresBefore = doc.m_figures;
        const auto shapeBefore = shapeOf(doc);
        std::vector<Na3DViewFigureGroup*> chosen;
        std::vector<int> chosenFigures;
        for (size_t j = 0; j < joints.size(); j += 3) chosen.push_back(joints[j]);
        for (size_t i = 0, j = 0; i < figuresBefore.size(); ++i)
            if (figuresBefore[i]->getType() == kFigJoint && j++ % 3 == 0)
                chosenFigures.push_back(static_cast<int>(i));
        auto isChosen = [&](Na3DViewFigureBase* f) {
            return f->getType() == kFigJoint &&
                   std::find(chosen.begin(), chosen.end(), f->getGroup()) != chosen.end();
        };
        std::vector<Na3DViewFigureBase*> figuresLeft;
        for (Na3DViewFigureBase* f : figuresBefore)
            if (!isChosen(f)) figuresLeft.push_back(f);
        std::vector<Na3DViewFigureGroup*> groupsLeft;
        for (size_t j = 0; j < joints.size(); ++j)
            if (j % 3) groupsLeft.push_back(joints[j]);

        // Deleting in the pane and erasing the figures leave the same document.
        for (bool asFigures : {false, true}) {
            SCOPED_TRACE(asFigures ? "erased as figures" : "deleted in the pane");
            asked = 0;
            if (asFigures)
                doc.AddCommand(doc.EraseFigures(chosenFigures));
            else
                EXPECT_EQ(deleteGroups(doc, chosen), L"");
            EXPECT_LE(asked, 4LL * 10 * n);
            EXPECT_EQ(doc.m_groups, groupsLeft);
            EXPECT_EQ(doc.m_figures, figuresLeft);
            const auto shapeAfter = shapeOf(doc);
            // The children of a deleted joint passed to its parent (or to the top).
            for (Na3DViewFigureGroup* g : groupsLeft)
                EXPECT_EQ(std::find(chosen.begin(), chosen.end(), g->m_parent), chosen.end());
            for (int round = 0; round < 2; ++round) {
                doc.OnUndo();
                EXPECT_EQ(doc.m_groups, joints);
                EXPECT_EQ(doc.m_figures, figuresBefore);
                EXPECT_EQ(shapeOf(doc), shapeBefore);
                doc.OnRedo();
                EXPECT_EQ(doc.m_groups, groupsLeft);
                EXPECT_EQ(doc.m_figures, figuresLeft);
                EXPECT_EQ(shapeOf(doc), shapeAfter);
            }
            doc.OnUndo();
            for (Na3DViewFigureGroup* g : chosen) EXPECT_NE(g->getJointFigure(), nullptr);
        }
        // With the erase redone, the document goes while the step holds the joints and their
        // figures: each figure goes before its node.
        doc.OnRedo();
    }
}

}  // namespace
