// The start commands of the edit, deformation, attribute, texture, paint and reduction tools and
// the selection extent commands: what each keeps of the selection and hands to its tool.
#include <QTimer>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandComposite.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaViewMessages.h"
#include "viewmanager/VmViewFixture.h"

namespace {

// Filled in by the factory lambdas of the fixture. A mode of -1 means that no factory has run; a
// later start overwrites mode and args, while count keeps adding up, which tells a restart from a
// tool left running.
struct Started {
    int mode = -1;
    NaToolStartArgs args;
    int count = 0;
};

class StartTool : public Na3DViewHandler {};

// Each test builds figures, sets their selection, sends a command id through manager->onCommand
// and then reads started, messages and the manager's mode. Setup runs the base fixture first,
// because the registrations need its manager.
class StartCommandsTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        // Each lambda captures its own mode by value, so started.mode names the factory that ran.
        // Mode 75 is not in this list; the test that needs it registers a factory itself.
        for (int mode : {9, 11, 15, 16, 17, 27, 29, 30, 34, 35, 33, 47, 48, 49, 58, 62, 66, 74, 76})
            manager->registerToolFactory(mode,
                                         [this, mode](Na3DViewManager&, const NaToolStartArgs& a) {
                                             started.mode = mode;
                                             started.args = a;
                                             ++started.count;
                                             return new StartTool;
                                         });
        manager->messageHook = [this](const std::wstring& m) { messages.push_back(m); };
    }

    // A bone joint group with its joint figure, under `parent` when given.
    Na3DViewFigureGroup* bone(Na3DViewFigureGroup* parent, VmQuad** jointFigure) {
        // The group is marked as a bone by m_boneJoint, not by the constructor arguments: a later
        // test passes the same 2 for a joint that is no bone.
        auto* g = new Na3DViewFigureGroup(L"bone", 2);
        g->m_boneJoint = true;
        groups.emplace_back(g);
        if (parent) {
            parent->addChild(g);
            g->m_parent = parent;
        }
        // The joint figure joins the document's figures as well as the group, so the order of
        // bone() calls fixes the positions that tests compare.
        VmQuad* j = addQuad(0, 0, 0, 1, kFigJoint);
        g->addFigure(j, nullptr);
        if (jointFigure) *jointFigure = j;
        return g;
    }

    void TearDown() override {
        // The figures belong to the base fixture's document and outlive the groups vector of this
        // class. Detaching them first keeps any figure from pointing at a deleted group.
        for (Na3DViewFigureBase* f : doc.m_figures) f->setGroup(nullptr);
        VmViewFixture::TearDown();
    }

    Started started;
    std::vector<std::wstring> messages;
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> groups;
};

TEST_F(StartCommandsTest, ControlPointMoveTogglesAndHandsPositions) {
    addQuad(0, 0, 0, 1, kFigTriangleMesh)->setSelected(true);
    addQuad(5, 0, 0, 1, kFigPoint);
    addQuad(9, 0, 0, 1, kFigPoint)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32844));
    EXPECT_EQ(manager->getMode(), 27);
    // Positions are indexes into the document's figures, not counts within the selection: of the
    // three figures, the unselected one at index 1 is skipped, which leaves 0 and 2.
    EXPECT_EQ(started.args.positions, (std::vector<int>{0, 2}));
    EXPECT_FALSE(started.args.animated);
    ASSERT_TRUE(manager->onCommand(32844));  // toggles the tool off
    EXPECT_EQ(manager->getMode(), 0);
    // Toggling off ends the tool without another call to its factory, so the count stays at 1.
    EXPECT_EQ(started.count, 1);
}

TEST_F(StartCommandsTest, BoneOwnedSelectionsAreRefusedWithTheirMessages) {
    VmQuad* joint = nullptr;
    Na3DViewFigureGroup* g = bone(nullptr, &joint);
    // The selected figure is an ordinary mesh inside the bone group, not its joint figure;
    // belonging to the group is enough for a refusal.
    VmQuad* member = addQuad(3, 0, 0, 1, kFigTriangleMesh);
    g->addFigure(member, nullptr);
    member->setSelected(true);
    const std::pair<unsigned, const wchar_t*> cases[] = {
        {32837, NaViewMessages::kM1}, {32844, NaViewMessages::kM2}, {32949, NaViewMessages::kM2}};
    for (const auto& [id, text] : cases) {
        // Cleared for each command, so that the size check proves exactly one message per refusal.
        // onCommand still returns true, since a refused command counts as handled.
        messages.clear();
        ASSERT_TRUE(manager->onCommand(id));
        ASSERT_EQ(messages.size(), 1u) << id;
        EXPECT_EQ(messages[0], text);
        EXPECT_EQ(manager->getMode(), 0);
    }
    EXPECT_EQ(started.count, 0);
}

TEST_F(StartCommandsTest, ThickeningRestartsInsteadOfToggling) {
    addQuad(0, 0, 0, 1, kFigTriangleMesh)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32949));
    // A different command id reaches the same mode 48. The count of 2 shows that the factory ran
    // again, where a toggle would have left count at 1 and the mode at 0.
    ASSERT_TRUE(manager->onCommand(33210));
    EXPECT_EQ(started.count, 2);
    EXPECT_EQ(manager->getMode(), 48);
    ASSERT_EQ(started.args.figures.size(), 1u);
    EXPECT_EQ(started.args.figures[0], doc.m_figures[0]);
}

TEST_F(StartCommandsTest, SelectingAJointMovesItsWholeBoneTree) {
    VmQuad *rootJoint = nullptr, *childJoint = nullptr, *grandJoint = nullptr;
    Na3DViewFigureGroup* root = bone(nullptr, &rootJoint);
    Na3DViewFigureGroup* child = bone(root, &childJoint);
    bone(child, &grandJoint);
    VmQuad* plain = addQuad(8, 0, 0, 1, kFigPoint);
    // Only the deepest joint is selected. The command has to climb from it through child to root
    // and then collect downwards, giving indexes 0, 1 and 2; the loose point at index 3 stays out.
    grandJoint->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32819));
    EXPECT_EQ(manager->getMode(), 11);
    // From the topmost bone down, joint figures only.
    EXPECT_EQ(started.args.positions, (std::vector<int>{0, 1, 2}));
    (void)plain;
}

TEST_F(StartCommandsTest, ExtendLinesKeepsOnlyOpenLines) {
    // Replaces the geometric test by a rule on the type: polylines count as closed, everything
    // else as open.
    manager->closedLineTest = [](Na3DViewFigureBase* f) { return f->getType() == kFigPolyline; };
    addQuad(0, 0, 0, 1, kFigPolyline)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(33213));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], NaViewMessages::kM4);
    // Both lines are selected now. The closed one at index 0 is dropped silently and the tool
    // starts with index 1 alone; the message came only when no open line was left.
    addQuad(5, 0, 0, 1, kFigSegment)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(33213));
    EXPECT_EQ(manager->getMode(), 66);
    EXPECT_EQ(started.args.positions, std::vector<int>{1});
}

TEST_F(StartCommandsTest, LoftAndWalkThroughNeedNoSelectionRequest) {
    ASSERT_TRUE(manager->onCommand(33126));
    EXPECT_EQ(manager->getMode(), 58);
    EXPECT_TRUE(started.args.positions.empty());
    manager->setMode(0);
    ASSERT_TRUE(manager->onCommand(33052));
    EXPECT_EQ(messages.back(), NaViewMessages::kM3);
    VmQuad* path = addQuad(0, 0, 0, 1, kFigCameraPath);
    bool asked = false;
    // Stands in for the question which path to use. Writing 1 into c picks the second path by
    // index, and returning true accepts the choice.
    manager->cameraPathHook = [&](const std::vector<Na3DViewFigureBase*>&, int& c) {
        asked = true;
        c = 1;
        return true;
    };
    ASSERT_TRUE(manager->onCommand(33052));
    EXPECT_FALSE(asked);  // one path starts at once
    EXPECT_EQ(started.args.figures, std::vector<Na3DViewFigureBase*>{path});
    manager->setMode(0);
    VmQuad* second = addQuad(5, 0, 0, 1, kFigCameraPath);
    ASSERT_TRUE(manager->onCommand(33052));
    EXPECT_TRUE(asked);
    EXPECT_EQ(started.args.figures, std::vector<Na3DViewFigureBase*>{second});
}

TEST_F(StartCommandsTest, DeformationChecksBeforeItsDialogAndConvertsDirections) {
    // A coordinate system turned 90 degrees about Z.
    Na3DTMatrix r;
    // With this turn, the direction (1, 0, 0) given in user coordinates becomes (0, 1, 0) in world
    // coordinates, the result checked further down.
    setRotateXYZMatrix(r, 0, 0, M_PI / 2);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"u", r, nullptr)));
    // The system just added is the last in the list, hence size minus one.
    ASSERT_TRUE(
        doc.SetCurrentUserCoordSystem(static_cast<int>(doc.m_userCoordSystems.size()) - 1, false));
    int dialogs = 0;
    manager->registerToolPreparation(34, [&](Na3DViewManager&, NaToolStartArgs& a) {
        ++dialogs;
        a.directions = {Na3DPoint(1, 0, 0)};
        return true;
    });
    // Nothing selected: the selection wait runs and is cancelled, so no dialog is shown.
    QTimer::singleShot(0, manager, [this] { manager->cancelSelectionWait(); });
    // This call blocks in the selection wait, so the cancel must already be queued as a timer; it
    // fires once the wait processes events.
    ASSERT_TRUE(manager->onCommand(33032));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(started.count, 0);

    VmQuad* f = addQuad(0, 0, 0, 1, kFigTriangleMesh);
    f->setSelected(true);
    ASSERT_TRUE(manager->onCommand(33032));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(manager->getMode(), 34);
    ASSERT_EQ(started.args.directions.size(), 1u);
    // A tolerance is needed because the cosine of M_PI / 2 is a tiny non-zero number in floating
    // point.
    EXPECT_NEAR(started.args.directions[0].x, 0, 1e-9);
    EXPECT_NEAR(started.args.directions[0].y, 1, 1e-9);
    // The animated twist takes only figures of non-bone joints: M5 before any dialog.
    manager->setMode(0);
    manager->registerToolPreparation(76, [&](Na3DViewManager&, NaToolStartArgs&) {
        ++dialogs;
        return true;
    });
    // The mesh is still selected but belongs to no group, so the command is refused and the dialog
    // count stays at 1.
    ASSERT_TRUE(manager->onCommand(33605));
    EXPECT_EQ(messages.back(), NaViewMessages::kM5);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(StartCommandsTest, DialogCancelLeavesTheToolAlone) {
    addQuad(0, 0, 0, 1, kFigTriangleMesh)->setSelected(true);
    // Returning false acts as a cancelled dialog. Preparation runs before the current tool is
    // ended, so the control point tool started below in mode 27 survives.
    manager->registerToolPreparation(35, [](Na3DViewManager&, NaToolStartArgs&) { return false; });
    ASSERT_TRUE(manager->onCommand(32844));
    ASSERT_TRUE(manager->onCommand(33033));
    EXPECT_EQ(manager->getMode(), 27);
}

TEST_F(StartCommandsTest, AnimatedControlPointMoveTakesJointOwnedSelections) {
    Na3DViewFigureGroup joint(L"j", 1);
    VmQuad* member = addQuad(0, 0, 0, 1, kFigTriangleMesh);
    joint.addFigure(member, nullptr);
    // With nothing selected, the animated start answers with a message at once instead of waiting
    // for a selection.
    ASSERT_TRUE(manager->onCommand(33236));
    EXPECT_EQ(messages.back(), NaViewMessages::kM5);
    member->setSelected(true);
    ASSERT_TRUE(manager->onCommand(33236));
    EXPECT_EQ(manager->getMode(), 74);
    EXPECT_TRUE(started.args.animated);
    EXPECT_EQ(started.args.positions, std::vector<int>{0});
    // The group is a local object while its member lives on in the document, so the two are
    // separated before the group goes out of scope.
    joint.removeFigure(member);
}

// The animated starts (control points, lattice, deformations) take only selected members of
// joints that are no bones, and never a joint's own figure; anything else gives M5 before any
// dialog.
TEST_F(StartCommandsTest, AnimatedStartsRefuseWhatIsNoMemberOfAPlainJoint) {
    int dialogs = 0;
    for (int mode : {75, 76})
        manager->registerToolPreparation(mode, [&](Na3DViewManager&, NaToolStartArgs&) {
            // Counts dialogs and then cancels, so even an accepted selection starts no tool. The
            // counter alone shows how far a command got.
            ++dialogs;
            return false;
        });
    manager->registerToolFactory(75, [](Na3DViewManager&, const NaToolStartArgs&) {
        return new StartTool;
    });
    Na3DViewFigureGroup plain(L"g", 0), joint(L"j", 2), boneJoint(L"b", 2);
    boneJoint.m_boneJoint = true;
    VmQuad* plainMember = addQuad(0, 0, 0, 1, kFigTriangleMesh);
    plain.addFigure(plainMember, nullptr);
    VmQuad* boneMember = addQuad(2, 0, 0, 1, kFigTriangleMesh);
    boneJoint.addFigure(boneMember, nullptr);
    VmQuad* jointFigure = addQuad(4, 0, 0, 1, kFigJoint);
    joint.addFigure(jointFigure, nullptr);
    VmQuad* loose = addQuad(6, 0, 0, 1, kFigTriangleMesh);
    for (VmQuad* selected : {plainMember, boneMember, jointFigure, loose}) {
        // Exactly one figure is selected per round: a member of a plain group, a member of a bone,
        // a joint's own figure, or a figure without a group. Each is tried with all three
        // commands.
        for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(f == selected);
        for (unsigned id : {33236u, 33613u, 33605u}) {
            messages.clear();
            ASSERT_TRUE(manager->onCommand(id)) << id;
            ASSERT_EQ(messages.size(), 1u) << id;
            EXPECT_EQ(messages.back(), NaViewMessages::kM5) << id;
            EXPECT_EQ(manager->getMode(), 0) << id;
        }
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(started.count, 0);
    // A selected member of a plain joint: the lattice goes on to its dialog.
    VmQuad* member = addQuad(8, 0, 0, 1, kFigTriangleMesh);
    joint.addFigure(member, nullptr);
    for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(f == member);
    ASSERT_TRUE(manager->onCommand(33613));
    EXPECT_EQ(dialogs, 1);
    for (Na3DViewFigureGroup* g : {&plain, &joint, &boneJoint}) g->removeAllFigures();
}

TEST_F(StartCommandsTest, TextureNoticesAndPaintChecks) {
    addQuad(0, 0, 0, 1, kFigNurbsSurface)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32900));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(started.args.surfacesOnly);
    EXPECT_TRUE(main->showTextures);
    manager->setMode(0);
    addQuad(5, 0, 0, 1, kFigHeightField)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32900));
    // The surface from before is still selected, so the selection is mixed. Comparing the whole
    // vector checks the order of the two notices as well as their text.
    EXPECT_EQ(messages, (std::vector<std::wstring>{NaViewMessages::kT3, NaViewMessages::kT4}));
    manager->setMode(0);
    messages.clear();
    ASSERT_TRUE(manager->onCommand(33007));
    EXPECT_EQ(messages, std::vector<std::wstring>{NaViewMessages::kT1});
}

TEST_F(StartCommandsTest, FitToSelectionStoresThePendingBox) {
    addQuad(0, 0, 0, 1);
    addQuad(10, 0, 5, 2)->setSelected(true);
    addQuad(-10, 4, 0, 1)->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32835));
    double max[3], min[3];
    // The maximum comes first here, unlike coordRangeHook, which passes the minimum first. The
    // selected quads span x 8 to 12 and -11 to -9, y -2 to 2 and 3 to 5, and lie at z 5 and 0;
    // their union gives the values below.
    ASSERT_TRUE(manager->viewBoxPending(max, min));
    EXPECT_DOUBLE_EQ(max[0], 12);
    EXPECT_DOUBLE_EQ(min[0], -11);
    EXPECT_DOUBLE_EQ(max[1], 5);
    EXPECT_DOUBLE_EQ(min[1], -2);
    EXPECT_DOUBLE_EQ(max[2], 5);
    EXPECT_DOUBLE_EQ(min[2], 0);
    // The next paint fits the views once and drops the request.
    settle();
    EXPECT_FALSE(manager->viewBoxPending(max, min));
}

TEST_F(StartCommandsTest, CoordinateRangeCollapsesFlatAxes) {
    addQuad(10, 0, 5, 2)->setSelected(true);
    double lo[3] = {}, hi[3] = {};
    manager->coordRangeHook = [&](const double mn[3], const double mx[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = mn[k];
            hi[k] = mx[k];
        }
    };
    ASSERT_TRUE(manager->onCommand(33103));
    EXPECT_DOUBLE_EQ(lo[0], 8);
    EXPECT_DOUBLE_EQ(hi[0], 12);
    // The quad has no extent in z, so both ends equal its z of 5 and no margin is added; in x,
    // centre 10 and half size 2 give 8 to 12.
    EXPECT_DOUBLE_EQ(lo[2], 5);
    EXPECT_DOUBLE_EQ(hi[2], 5);
}

TEST_F(StartCommandsTest, AttributesOfAnUnselectedClickedFigureLeaveTheSelection) {
    VmQuad* a = addQuad(-30, 0, 0, 5, kFigTriangleMesh);
    VmQuad* b = addQuad(30, 0, 0, 5, kFigTriangleMesh);
    VmQuad* c = addQuad(0, 30, 0, 5, kFigTriangleMesh);
    main->setTopView();
    // The views must be up to date before at() turns a figure's centre into a click point.
    settle();
    a->setSelected(true);
    b->setSelected(true);
    std::vector<Na3DViewFigureBase*> edited;
    std::vector<bool> selectedDuring;
    // The editor is registered on the class, not on this document, and its lambda refers to local
    // variables. It is therefore reset at the end of the test, before those variables vanish.
    CTalvixDoc::SetPropertyEditor(
        kFigTriangleMesh,
        [&](NaCommandComposite*, const std::vector<Na3DViewFigureBase*>& f, CTalvixDoc* d) {
            edited = f;
            for (Na3DViewFigureBase* x : d->m_figures) selectedDuring.push_back(x->isSelected());
        });
    manager->setFocusedView(main);
    manager->setContextPoint(at(c->centre()));
    ASSERT_TRUE(manager->onCommand(32858));
    EXPECT_EQ(edited, std::vector<Na3DViewFigureBase*>{c});
    // While the editor runs, the clicked figure is the only selected one; the earlier selection of
    // a and b is back once the command returns.
    EXPECT_EQ(selectedDuring, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, false}));
    // Clicking a selected figure edits the whole selection.
    manager->setContextPoint(at(b->centre()));
    ASSERT_TRUE(manager->onCommand(32858));
    EXPECT_EQ(edited, (std::vector<Na3DViewFigureBase*>{a, b}));
    CTalvixDoc::SetPropertyEditor(kFigTriangleMesh, nullptr);
}

}  // namespace
