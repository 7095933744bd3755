// The control-point move tool's pending record on a real mesh in a real document: a selection
// change files the move as one step, a move back to the start files nothing, undo in the tool
// first files the pending move, ending the tool files it, and the history stays locked at the
// tool's start.
#include <gtest/gtest.h>

#include <memory>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaVertexMarker.h"
#include "figures/mesh/MeshTestUtil.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "tools/transform/NaMoveCPointSession.h"

using namespace mesh_test;

namespace {

struct Scene {
    Scene() {
        mesh = meshOf(gridTris(4, 1, 1.0)).release();  // points along x at 0..4, y 0 and 1
        doc.m_figures.push_back(mesh);
        auto* add = new NaAddCommand(&doc);
        add->addFigure(0);
        doc.AddCommand(add);
        doc.m_modified = false;
        mesh->setSelected(true);
        mesh->getVertices(start);
    }
    Na3DPoint point(int i) {
        std::vector<Na3DPoint> v;
        mesh->getVertices(v);
        return v[static_cast<size_t>(i)];
    }
    std::wstring stepName() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }
    CTalvixDoc doc;
    Na3DViewTPolyMesh* mesh = nullptr;
    std::vector<Na3DPoint> start;
};

}  // namespace

TEST(MoveCPointSession, EachSelectionChangeFilesTheMoveAsOneStep) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    {
        NaMoveCPointSession tool(&s.doc, {0});
        ASSERT_EQ(tool.markers().size(), s.start.size());
        EXPECT_FALSE(s.doc.CanUndo()) << "the step from before the tool is out of reach";
        tool.click({0}, false);
        tool.beginDrag();
        tool.dragTo(Na3DPoint(0, 0, 1), nullptr, true);
        tool.dragTo(Na3DPoint(0, 0, 2), nullptr, true);  // absolute: not 3
        tool.endDrag();
        EXPECT_EQ(s.point(0).z, 2);
        EXPECT_EQ(s.doc.GetHistoryPosition(), base) << "pending until the selection changes";
        tool.click({1}, false);
        EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
        EXPECT_EQ(s.stepName(), L"制御点の移動");
        EXPECT_TRUE(s.doc.CanUndo());
        // A move of the new selection, filed when the tool ends.
        tool.applyMove(Na3DPoint(0, 0, -1), nullptr);
    }
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 2);
    EXPECT_EQ(s.point(1).z, -1);
    s.doc.OnUndo();
    s.doc.OnUndo();
    EXPECT_EQ(s.point(0), s.start[0]);
    EXPECT_EQ(s.point(1), s.start[1]);
    EXPECT_TRUE(s.doc.CanUndo()) << "the lock ends with the tool";
}

TEST(MoveCPointSession, AMoveBackToTheStartFilesNothingAndLeavesNoResidue) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    {
        NaMoveCPointSession tool(&s.doc, {0});
        tool.click({2}, false);
        tool.beginDrag();
        tool.dragTo(Na3DPoint(3, 0, 0), nullptr, true);
        tool.dragTo(Na3DPoint(1e-6, 0, 0), nullptr, true);  // within rounding of the start
        tool.endDrag();
        tool.clearSelection();
        EXPECT_EQ(s.point(2), s.start[2]) << "the sub-tolerance rest is taken back";
        EXPECT_FALSE(tool.hasPendingMove());
    }
    EXPECT_EQ(s.doc.GetHistoryPosition(), base);
    EXPECT_FALSE(s.doc.m_modified);
}

TEST(MoveCPointSession, UndoInsideTheToolFilesThePendingMoveFirst) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    NaMoveCPointSession tool(&s.doc, {0});
    tool.click({0}, false);
    tool.applyMove(Na3DPoint(0, 0, 1), nullptr);
    tool.click({3}, false);  // files the first move; the history is on from here
    tool.applyMove(Na3DPoint(0, 0, 5), nullptr);
    tool.beforeUndo();
    EXPECT_EQ(tool.currentMove(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 2);
    s.doc.OnUndo();
    EXPECT_EQ(s.point(3), s.start[3]) << "the undo takes back exactly the pending move";
    EXPECT_EQ(s.point(0).z, 1);
    s.doc.OnUndo();
    EXPECT_EQ(s.point(0), s.start[0]);
    EXPECT_FALSE(s.doc.CanUndo());
}

TEST(MoveCPointSession, ShiftAddsAndRectanglesSelectAndDeselect) {
    Scene s;
    NaMoveCPointSession tool(&s.doc, {0});
    tool.click({1}, false);
    tool.click({4}, true);
    EXPECT_EQ(tool.selection(), (std::vector<int>{1, 4}));
    tool.click({4}, true);  // Shift never removes
    EXPECT_EQ(tool.selection(), (std::vector<int>{1, 4}));
    tool.selectRect({3, 0});
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 1, 3, 4}));
    tool.deselectRect({1, 3});
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 4}));
    EXPECT_EQ(tool.anchor(), 0);
    // With falloff the whole grid follows in part: a point one unit away gets the spline share.
    tool.click({0}, false);  // a selected point: the selection stays
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 4}));
    tool.clearSelection();
    tool.click({0}, false);
    NaMoveCPointParam falloff(2, 2, 0, 3);
    tool.applyMove(Na3DPoint(0, 0, 1), &falloff);
    EXPECT_NEAR(s.point(0).z, 1, 1e-12);
    const Na3DPoint p1 = s.point(1);
    EXPECT_GT(p1.z, 0);
    EXPECT_LT(p1.z, 1);
    EXPECT_EQ(s.point(4).z, 0) << "outside the cylinder";
}
