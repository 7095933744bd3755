// The command frame: which figures a command gets, the bone filter, the update bracket and the
// one undo step.
#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaPolyLineCommands.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"

using namespace cmd_test;

namespace {

// The types run from 0 to 22, 23 in all; leaving out four gives 19. As 0 is among those left out,
// the first is 1, while 22 stays as the last.
TEST(FigureTypes, AllButTheGivenOnesAscending) {
    const std::vector<int> types = allFigureTypesExcept({0, 5, 17, 20});
    ASSERT_EQ(types.size(), 19u);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    for (int t : {0, 5, 17, 20}) EXPECT_EQ(std::count(types.begin(), types.end(), t), 0);
    EXPECT_EQ(types.front(), 1);
    EXPECT_EQ(types.back(), 22);
    EXPECT_EQ(allFigureTypesExcept({}).size(), 23u);
}

// The raw pointer goes into the document's figure list through add(), so a mesh's index is its
// order of creation within the test.
struct FrameTest : CommandFixture {
    Na3DViewTPolyMesh* mesh(bool selected) {
        return add(mesh_test::meshOf(mesh_test::gridTris(1, 1)).release(), selected);
    }
};

TEST_F(FrameTest, SelectionCountsShownFiguresOfTheKindsOnceInListOrder) {
    Na3DViewTPolyMesh* hidden = mesh(true);
    hidden->m_shown = false;  // selected, then hidden: never counts
    Na3DViewTPolyMesh* whole = mesh(true);
    whole->selectPart(0, true);  // whole and partly selected: once
    Na3DViewTPolyMesh* part = mesh(false);
    part->selectPart(1, true);
    add(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), nullptr));  // not a mesh

    // The list is hidden 0, whole 1, part 2, segment 3. Asking for whole figures gives 1. Asking
    // for parts gives 1 and 2, as figure 1 has a selected part too. Asking for both must still
    // name figure 1 once.
    struct Case {
        bool whole, part;
        std::vector<int> expected;
    } cases[] = {{true, false, {1}}, {false, true, {1, 2}}, {true, true, {1, 2}}};
    for (const Case& c : cases) {
        NaCommandFrame frame(doc, 33125);
        NaCommandSelection request;
        request.types = {kFigTriangleMesh};
        request.whole = c.whole;
        request.part = c.part;
        std::vector<int> indices;
        EXPECT_TRUE(frame.select(request, indices));
        EXPECT_EQ(indices, c.expected);
        EXPECT_EQ(views.lastRequest.commandId, 33125u);
        EXPECT_EQ(views.lastRequest.partTypes, request.types);
        EXPECT_TRUE(views.lastRequest.prompt.empty());
    }
    // One end of the transient tool for each of the three successful selections.
    EXPECT_EQ(views.transientEnds, 3);
}

TEST_F(FrameTest, SameRuleWithoutViews) {
    // Without a view manager the selection stands as it is, by the same rule.
    doc.setViewHooks(nullptr);
    Na3DViewTPolyMesh* hidden = mesh(true);
    hidden->m_shown = false;
    mesh(true);
    NaCommandFrame frame(doc, 1);
    NaCommandSelection request;
    // With any type accepted, the type list may stay empty. Index 0 is hidden, so only 1 is left.
    request.anyType = true;
    std::vector<int> indices;
    EXPECT_TRUE(frame.select(request, indices));
    EXPECT_EQ(indices, std::vector<int>{1});
    doc.setViewHooks(&views);
}

TEST_F(FrameTest, CancelledWaitEndsTheCommandWithoutAnything) {
    Na3DViewPolyLine* p = add(new Na3DViewPolyLine, false);
    views.wait = FakeViews::Wait::Cancel;
    bool asked = false;
    // The assignment is also the return value: the callback notes that it was asked and would
    // accept the options.
    NaPolyLineCommands::meshInside(doc, [&asked](NaFaceInPLineOptions&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(views.waits, 1);
    // A cancelled wait returns before the transient tool is ended, the views are locked or a step
    // is recorded, hence the zeros here and below.
    EXPECT_EQ(views.transientEnds, 0);
    EXPECT_EQ(views.begins, 0);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(messages.texts.isEmpty());
    (void)p;
}

TEST_F(FrameTest, ConfirmedWaitRunsOnTheChosenFigures) {
    NaPolyLine square;
    // The first point is repeated at the end to close the outline, which gives the square an
    // inside to fill.
    square.setPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    add(new Na3DViewPolyLine(square, nullptr), false);
    add(new Na3DViewPolyLine(square, nullptr), false);
    views.wait = FakeViews::Wait::Pick;
    // The fake clears the whole selection and then selects index 1, so one of the two equal
    // squares is used: two outlines plus one new face make three figures.
    views.pickOnWait = {1};
    // An empty callback means that no options are asked for and the command goes straight on.
    NaPolyLineCommands::meshInside(doc, {});
    EXPECT_EQ(lastStepName(), L"ポリラインの内部に面を作成");
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(views.depth(), 0);
    EXPECT_EQ(views.redraws, 1);
}

TEST_F(FrameTest, BoneFilterDropsSilentlyOrRefusesWithTheMessage) {
    Na3DViewFigureGroup* bone = boneGroup();
    Na3DViewTPolyMesh* bound = mesh(true);
    bone->addFigure(bound, nullptr);
    {
        NaCommandFrame frame(doc, 1);
        std::vector<int> indices{0};
        // Given a message, the filter refuses: a bound figure makes it return false, empty the
        // list and show the text.
        EXPECT_FALSE(frame.dropBoneBound(indices, kNaBoneMoveMessage));
        EXPECT_TRUE(indices.empty());
    }
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneMoveMessage)});
    EXPECT_EQ(views.begins, 0) << "the views are never locked";

    messages.texts.clear();
    mesh(true);
    NaCommandFrame frame(doc, 1);
    std::vector<int> indices{0, 1};
    // Without a message, bound index 0 is dropped quietly and the command may go on with index 1.
    EXPECT_TRUE(frame.dropBoneBound(indices));
    EXPECT_EQ(indices, std::vector<int>{1});
    EXPECT_TRUE(messages.texts.isEmpty());
    // A plain group is no bone.
    auto* plain = new Na3DViewFigureGroup(L"plain", 0);
    doc.m_groups.push_back(plain);
    plain->addFigure(at(1), nullptr);
    // Membership in a group isn't enough; this one lacks the joint flag that boneGroup() sets.
    EXPECT_FALSE(NaCommandFrame::isBoneBound(at(1)));
}

TEST_F(FrameTest, StepUndoesErasedFiguresBackBeforeTakingTheNewOnesOut) {
    // Figures appended, then sources erased, in one composite: undo restores the order.
    Na3DViewTPolyMesh* a = mesh(true);
    Na3DViewTPolyMesh* b = mesh(true);
    Na3DViewTPolyMesh* c = mesh(true);
    NaCommandFrame frame(doc, 1);
    frame.beginUpdate(true);
    EXPECT_TRUE(views.waitCursor);
    auto* step = new NaCommandComposite(L"step");
    // This local hides the fixture's add() for the rest of the test, which is why the meshes are
    // made before it.
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    auto* g = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(g);
    Na3DViewTPolyMesh* made = mesh_test::meshOf(mesh_test::gridTris(2, 2)).release();
    frame.append(add, made, g);
    EXPECT_TRUE(g->hasMember(made));
    // The new mesh was appended at the end, as index 3, so 0 and 2 still mean a and c. Erasing
    // them turns a, b, c, made into b, made; undo has to give a, b, c again.
    step->add(frame.erase({0, 2}));
    // The composite holds both the addition and the erasure, so a single OnUndo() reverts the two
    // together.
    frame.record(step);
    frame.endUpdate();
    EXPECT_FALSE(views.waitCursor);
    EXPECT_EQ(views.depth(), 0);
    EXPECT_TRUE(doc.m_modified);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(at(0), b);
    EXPECT_EQ(at(1), made);
    doc.OnUndo();
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(0), a);
    EXPECT_EQ(at(1), b);
    EXPECT_EQ(at(2), c);
    doc.OnRedo();
    EXPECT_EQ(at(1), made);
}

// Leaving the scope without endUpdate() stands for a command that returns early. The frame's
// destructor must then balance beginUpdate() and take back the wait cursor, or the views would
// stay locked; there is no result to show, so no redraw is expected.
TEST_F(FrameTest, AnUnfinishedBracketIsClosedWithoutRedraw) {
    {
        NaCommandFrame frame(doc, 1);
        frame.beginUpdate(true);
    }
    EXPECT_EQ(views.depth(), 0);
    EXPECT_EQ(views.redraws, 0);
    EXPECT_FALSE(views.waitCursor);
}

}  // namespace
