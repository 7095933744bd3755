// Undo records of the group and joint tree and of skin and animation data.
#include <gtest/gtest.h>

#include <memory>

#include "document/NaChangeBoneInfCommand.h"
#include "document/NaChangeGroupAnimationDataCommand.h"
#include "document/NaChangeGroupParentCommand.h"
#include "document/NaChangeGroupPropCommand.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaLockJointCommand.h"
#include "document/NaSetPoseCommand.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "document/RecordingViewHooks.h"
#include "groups/JointTestSupport.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

// Counts the two view notifications these tests care about, so a test can tell how many times a
// command announced itself. The other callbacks stay as RecordingViewHooks has them.
class CountingHooks : public RecordingViewHooks {
public:
    void onJointsChanged(const std::vector<Na3DViewFigureGroup*>& j) override {
        ++announcements;
        // Replaced on each call, so after several announcements just the last list can be checked.
        announced = j;
    }
    void onGroupCurvesChanged(Na3DViewFigureGroup*) override { ++curveRefreshes; }

    int announcements = 0;
    int curveRefreshes = 0;
    std::vector<Na3DViewFigureGroup*> announced;
};

// A straight degree-1 curve from (0, y0) to (1, y1), both weights 1. The second control point's y
// is therefore y1, which is what the tests read back as getHControlPoints()[1][1]: 1 for line(0,
// 1), 4 for line(3, 4).
Na2DNurbsCurve* line(double y0, double y1) {
    return new Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(0, y0, 1), Na2DHPoint(1, y1, 1)}, 1, false);
}

TEST(JointCommands, PropertySwapRestoresEverythingTheNodeHad) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"p", {5, {1, 2, 3}, {2, 0, 0}, {0, 0, 1}});
    j->setPath(Na3DNurbsCurve({0, 0, 1, 1}, {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(4, 0, 0, 1)}, 1, false));
    j->setAnimationData(line(0, 1), 1, 0, nullptr, 0, 0);
    TestFigure shown(std::vector<Na3DPoint>{}, kFigJoint);
    j->setJointFigure(&shown);
    j->setMetaballFusion(1);

    // The record has to be taken before the edits below: undo exchanges the recorded state with
    // the node's current one, and redo exchanges them again.
    NaChangeGroupPropCommand c(&doc, true, false);
    c.record(j);
    j->m_name = L"renamed";
    j->setCentre(Na3DPoint(9, 9, 9));
    j->setValues(0.75, 0);
    j->setAnimationData(line(3, 4), 5, 0, line(1, 1), 1, 0);
    // The node's own path is freed here, so the path found after undo must come from the command.
    // The pointer is cleared as well, or the swap would carry a dangling one into the record.
    delete j->m_path;
    j->m_path = nullptr;
    j->setMetaballFusion(2);
    // Cleared after the edits so that finding it set below proves undo raised it.
    doc.m_groupsChanged = false;

    ASSERT_TRUE(c.undo());
    EXPECT_TRUE(doc.m_groupsChanged);
    EXPECT_EQ(j->m_name, L"p");
    EXPECT_EQ(j->m_centre, Na3DPoint(1, 2, 3));
    EXPECT_EQ(j->m_value1, 0);
    ASSERT_NE(j->getPath(), nullptr);
    ASSERT_NE(j->m_animationCurve1, nullptr);
    EXPECT_EQ(j->m_animationCurve2, nullptr);
    EXPECT_EQ(j->m_animationCurve1->getHControlPoints()[1][1], 1);
    EXPECT_EQ(j->getJointFigure(), &shown);
    EXPECT_EQ(j->metaballFusion(), 1);
    ASSERT_TRUE(c.redo());
    EXPECT_EQ(j->m_name, L"renamed");
    EXPECT_EQ(j->m_value1, 0.75);
    EXPECT_EQ(j->getPath(), nullptr);
    ASSERT_NE(j->m_animationCurve2, nullptr);
    EXPECT_EQ(j->m_animationCurve1->getHControlPoints()[1][1], 4);
    EXPECT_EQ(j->getJointFigure(), &shown);
    EXPECT_EQ(j->metaballFusion(), 2);
}

TEST(JointCommands, PoseSwapMovesMembersBothWays) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"r", {2, {}, {1, 0, 0}, {0, 0, 1}});
    auto* f = new TestFigure({Na3DPoint(2, 0, 0)});
    doc.m_figures.push_back(f);
    j->addFigure(f, false);
    j->applyJointValues(0.3, 0);
    // Turned by 0.3 about Z, the point (2, 0, 0) is now near (1.911, 0.591).
    const Na3DPoint at03 = f->pts()[0];

    NaSetPoseCommand c;
    c.setFigures({f});
    c.record(j);
    j->applyJointValues(0.8, 0);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(j->m_value1, 0.3);
    EXPECT_TRUE(near3(f->pts()[0], at03, 1e-12));
    // A second undo in a row is refused and must not swap: had it done so, the redo below would
    // bring back 0.3 instead of 0.8.
    EXPECT_FALSE(c.undo());
    ASSERT_TRUE(c.redo());
    EXPECT_EQ(j->m_value1, 0.8);
    EXPECT_TRUE(near3(f->pts()[0], Na3DPoint(2 * std::cos(0.8), 2 * std::sin(0.8), 0), 1e-12));
    releaseMembers(doc);
}

TEST(JointCommands, JointDialogsAreAnnouncedOnUndoAndRedoOnly) {
    CTalvixDoc doc;
    CountingHooks hooks;
    doc.setViewHooks(&hooks);
    Na3DViewFigureGroup* j = makeJoint(doc, L"r", {2, {}, {1, 0, 0}, {0, 0, 1}});
    NaUpdateJointDialogsCommand c({j}, &hooks);
    j->setJointValues(&c, 0.5, 0, false, 0);
    // Runs the recorded joint change back without the command's own announcement, which is why the
    // count stays 0 while the value returns to 0.
    c.undoChildren();
    EXPECT_EQ(hooks.announcements, 0);
    EXPECT_EQ(j->m_value1, 0);
    // The children ran back; a fresh change fills a fresh command.
    NaUpdateJointDialogsCommand d({j}, &hooks);
    j->setJointValues(&d, 0.5, 0, false, 0);
    d.undo();
    EXPECT_EQ(hooks.announcements, 1);
    EXPECT_EQ(hooks.announced, std::vector<Na3DViewFigureGroup*>{j});
    d.redo();
    EXPECT_EQ(hooks.announcements, 2);
    EXPECT_EQ(j->m_value1, 0.5);
    // Locals are destroyed in reverse order, so hooks goes before doc; detaching it keeps the
    // document from holding a dead pointer.
    doc.setViewHooks(nullptr);
}

TEST(JointCommands, ParentSwap) {
    CTalvixDoc doc;
    auto* a = makeJoint(doc, L"a", {0});
    auto* b = makeJoint(doc, L"b", {0});
    auto* c = makeJoint(doc, L"c", {0}, a);
    NaChangeGroupParentCommand cmd(&doc);
    // Recording takes two calls around the relinking: the node before its parent changes, the
    // parent data once the new links stand.
    cmd.recordNode(c);
    a->removeChild(c);
    c->m_parent = b;
    b->addChild(c);
    cmd.recordParentData();
    ASSERT_TRUE(cmd.undo());
    EXPECT_EQ(c->m_parent, a);
    // A node left without children has a null list, not an empty one, so the pointer must be
    // checked before it is dereferenced.
    EXPECT_EQ(b->m_children, nullptr);
    EXPECT_EQ(*a->m_children, std::vector<Na3DViewFigureGroup*>{c});
    ASSERT_TRUE(cmd.redo());
    EXPECT_EQ(c->m_parent, b);
    EXPECT_EQ(a->m_children, nullptr);
}

TEST(JointCommands, SkinRecordsSwap) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"j", {2, {}, {1, 0, 0}, {0, 0, 1}, true});
    auto* f = new TestFigure({Na3DPoint(1, 0, 0)});
    doc.m_figures.push_back(f);
    auto* d = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(d, {0.5});
    j->addFigure(f, d);
    // Captures the weights 0.5 before the record is replaced; undo and redo then trade them with
    // 0.9 unchanged, so exact comparison holds.
    NaChangeBoneInfCommand c(&doc);
    c.addGroup(j);
    auto* other = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(other, {0.9});
    j->replaceFigureData(f, other);
    c.undo();
    EXPECT_EQ(recordWeights(j->figureData(f)), std::vector<double>{0.5});
    c.redo();
    EXPECT_EQ(recordWeights(j->figureData(f)), std::vector<double>{0.9});
    releaseMembers(doc);
}

TEST(JointCommands, AnimationDataSwapFromNoCurves) {
    CTalvixDoc doc;
    CountingHooks hooks;
    doc.setViewHooks(&hooks);
    Na3DViewFigureGroup* j = makeJoint(doc, L"j", {2, {}, {1, 0, 0}, {0, 0, 1}});
    // The constructor itself takes the record, here of a joint with no curves, so undo has to
    // restore null pointers.
    NaChangeGroupAnimationDataCommand c(j);
    EXPECT_EQ(c.m_curve1, nullptr);
    EXPECT_EQ(c.m_curve2, nullptr);
    j->setAnimationData(line(-5, 7), 1, 0, nullptr, 0, 0);
    // The range follows the curve's own values: line(-5, 7) gives bottom -5 and top 7.
    EXPECT_EQ(j->m_rangeTop1, 7);
    c.undo();
    EXPECT_FALSE(j->hasAnimation());
    EXPECT_EQ(hooks.curveRefreshes, 1);
    c.redo();
    ASSERT_TRUE(j->hasAnimation());
    EXPECT_EQ(j->m_rangeBottom1, -5);
    EXPECT_EQ(j->m_rangeTop1, 7);
    doc.setViewHooks(nullptr);
}

TEST(JointCommands, MovePathSwapEndsWithoutAListOfNulls) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"j", {1, {}, {1, 0, 0}, {0, 0, 1}});
    auto* f = new TestFigure({Na3DPoint(), Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)});
    doc.m_figures.push_back(f);
    j->addFigure(f, false);
    TestFigure loose;
    NaChangeMoveCPointJointPathCommand c;
    c.addFigure(&loose, {0});  // no group: not recorded
    c.addFigure(f, {0, 2});
    EXPECT_EQ(c.m_figures.size(), 1u);
    j->m_pathParameter = 0.5;
    // Points and indices pair up in order: (1, 1, 1) belongs to control point 0 and (2, 2, 2) to
    // control point 2.
    j->recordMovePathKeys(f, {Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2)}, {0, 2});
    ASSERT_NE(j->figureData(f)->m_movePaths, nullptr);
    c.undo();
    // Before the keys there was no list at all, so undo must leave a null pointer rather than
    // three null entries.
    EXPECT_EQ(j->figureData(f)->m_movePaths, nullptr);
    c.redo();
    ASSERT_NE(j->figureData(f)->m_movePaths, nullptr);
    EXPECT_NE((*j->figureData(f)->m_movePaths)[2], nullptr);
    // The list is indexed by control point, so the unkeyed point 1 keeps a null entry between the
    // two keyed ones.
    EXPECT_EQ((*j->figureData(f)->m_movePaths)[1], nullptr);
    releaseMembers(doc);
}

TEST(JointCommands, LockSwap) {
    Na3DViewFigureGroup j(L"j", 2);
    // The unlocked state is recorded on construction, so the command must be made before the lock
    // is set.
    NaLockJointCommand c(&j);
    j.setIKLock(true);
    c.undo();
    EXPECT_FALSE(j.m_ikLocked);
    c.redo();
    EXPECT_TRUE(j.m_ikLocked);
    std::wstring name;
    c.getName(name);
    EXPECT_EQ(name, L"IK時の関節ロック");
}

}  // namespace
