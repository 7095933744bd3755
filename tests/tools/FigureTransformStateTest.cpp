// The state of the move/rotate and scale tools on real mesh figures in a real document: the
// totals are absolute, one use is one history step (or none when nothing moved), undo and redo
// give back the figures, and the figures' change bracket is opened once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/MeshTestUtil.h"
#include "tools/transform/NaObjectExRdState.h"
#include "tools/transform/NaObjectMoveState.h"
#include "support/NaSessionSteps.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace figure_transform_state_test_file {

using namespace mesh_test;

namespace {

CountingMesh* addCube(CTalvixDoc& doc, double x, double y, double z, double s) {
    auto* f = new CountingMesh;
    f->setGeometry(solidOf(cubeTris(x, y, z, s)));
    doc.m_figures.push_back(f);
    f->setSelected(true);
    return f;
}

std::vector<Na3DPoint> pointsOf(Na3DViewFigureBase* f) {
    std::vector<Na3DPoint> v;
    f->getVertices(v);
    return v;
}

void expectNear(const std::vector<Na3DPoint>& a, const std::vector<Na3DPoint>& b,
                double tolerance = 1e-9) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tolerance) << i;
        EXPECT_NEAR(a[i].y, b[i].y, tolerance) << i;
        EXPECT_NEAR(a[i].z, b[i].z, tolerance) << i;
    }
}

std::wstring stepName(const CTalvixDoc& doc) {
    return NaSessionSteps::currentStepName(doc);
}

}  // namespace

TEST(ObjectMoveState, MoveThenRotateAboutTheMovedCentreIsOneStepThatUndoes) {
    CTalvixDoc doc;
    CountingMesh* cube = addCube(doc, 0, 0, 0, 2);
    const auto before = pointsOf(cube);
    const int steps = doc.GetHistoryPosition();
    {
        NaObjectMoveState state(&doc);
        state.setFigures({0}, 0);
        EXPECT_EQ(state.centre(), Na3DPoint(1, 1, 1));
        state.applyMove(Na3DPoint(10, 0, 0));
        EXPECT_EQ(state.centre(), Na3DPoint(11, 1, 1));
        state.applyRotation(Na3DPoint(0, 0, M_PI / 2));
        // The corner (0, 0, 0) went to (10, 0, 0), then a quarter turn about (11, 1): (12, 0).
        const auto moved = pointsOf(cube);
        bool found = false;
        for (const Na3DPoint& p : moved)
            if (std::abs(p.x - 12) < 1e-9 && std::abs(p.y) < 1e-9 && std::abs(p.z) < 1e-9)
                found = true;
        EXPECT_TRUE(found);
        // A second move takes the figure from the start, not from where it is.
        state.applyMove(Na3DPoint(20, 0, 0));
        EXPECT_EQ(state.appliedMove(), Na3DPoint(20, 0, 0));
        EXPECT_TRUE(state.commit());
    }
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"図形の移動／回転");
    EXPECT_TRUE(doc.m_modified);
    const auto after = pointsOf(cube);
    doc.OnUndo();
    expectNear(pointsOf(cube), before);
    doc.OnRedo();
    expectNear(pointsOf(cube), after);
}

TEST(ObjectMoveState, NothingLeftAppliedFilesNoStep) {
    CTalvixDoc doc;
    CountingMesh* cube = addCube(doc, 0, 0, 0, 2);
    const auto before = pointsOf(cube);
    NaObjectMoveState state(&doc);
    state.setFigures({0}, 0);
    state.apply(Na3DPoint(5, 0, 0), Na3DPoint(0, 0, 0));
    state.apply(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 0));
    EXPECT_FALSE(state.commit());
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    EXPECT_FALSE(doc.m_modified);
    expectNear(pointsOf(cube), before);
}

TEST(ObjectMoveState, ApplyRepeatsTheStepAndAPartSelectionMovesOnlyItsPoints) {
    CTalvixDoc doc;
    CountingMesh* whole = addCube(doc, 0, 0, 0, 1);
    CountingMesh* part = addCube(doc, 5, 0, 0, 1);
    part->setSelected(false);
    part->selectPart(0, true);  // one triangle of the bottom face
    const auto partBefore = pointsOf(part);
    {
        NaObjectMoveState state(&doc);
        state.setFigures({0, 1}, 0);
        EXPECT_FALSE(state.allWhole());
        state.apply(Na3DPoint(5, 0, 0), Na3DPoint(0, 0, 0));
        state.apply(Na3DPoint(5, 0, 0), Na3DPoint(0, 0, 0));
        state.apply(Na3DPoint(10, 0, 0), Na3DPoint(0, 0, 0));
        EXPECT_EQ(state.appliedMove(), Na3DPoint(15, 0, 0));
        EXPECT_TRUE(state.commit());
    }
    int moved = 0;
    const auto partAfter = pointsOf(part);
    for (size_t i = 0; i < partAfter.size(); ++i) {
        const double dx = partAfter[i].x - partBefore[i].x;
        EXPECT_TRUE(std::abs(dx) < 1e-9 || std::abs(dx - 15) < 1e-9);
        if (std::abs(dx - 15) < 1e-9) ++moved;
    }
    EXPECT_EQ(moved, 3);
    auto* step = dynamic_cast<NaCommandComposite*>(doc.m_history[doc.m_historyIndex]);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->childCount(), 2u);  // the figure record and the control-point record
    doc.OnUndo();
    expectNear(pointsOf(part), partBefore);
    EXPECT_NEAR(pointsOf(whole)[0].x, 0, 1e-9);
}

TEST(ObjectMoveState, TheChangeBracketOpensOnceAndClosesOnce) {
    CTalvixDoc doc;
    CountingMesh* cube = addCube(doc, 0, 0, 0, 1);
    {
        NaObjectMoveState state(&doc);
        state.setFigures({0}, 0);
        state.beginFiguresChange();
        state.beginFiguresChange();  // the other button pressed mid-drag
        state.endFiguresChange();
        state.endFiguresChange();  // the capture lost after the release
        EXPECT_EQ(cube->begins, 1);
        EXPECT_EQ(cube->ends, 1);
        state.beginFiguresChange();
        // The tool ends mid-drag: the bracket still closes.
    }
    EXPECT_EQ(cube->begins, 2);
    EXPECT_EQ(cube->ends, 2);
}

TEST(ObjectExRdState, ScaleAboutTheUnionCentreUndoesThroughOneStep) {
    CTalvixDoc doc;
    CountingMesh* cube = addCube(doc, 0, 0, 0, 2);
    const auto before = pointsOf(cube);
    {
        NaObjectExRdState state(&doc);
        state.setFigures({0});
        EXPECT_EQ(state.centre(), Na3DPoint(1, 1, 1));
        state.applyScale({2, 2, 2}, false);
        state.applyScale({3, 1, 1}, false);  // absolute: from the start, not from factor 2
        double maxX = -1e9;
        for (const Na3DPoint& p : pointsOf(cube)) maxX = std::max(maxX, p.x);
        EXPECT_NEAR(maxX, 4, 1e-9);
        EXPECT_TRUE(state.commit());
    }
    EXPECT_EQ(stepName(doc), L"図形の拡大／縮小");
    doc.OnUndo();
    expectNear(pointsOf(cube), before);
}

TEST(ObjectExRdState, AFactorWithinToleranceOfOneIsTakenBackNotLeftUnrecorded) {
    CTalvixDoc doc;
    CountingMesh* cube = addCube(doc, 1000, 0, 0, 2);
    const auto before = pointsOf(cube);
    {
        NaObjectExRdState state(&doc);
        state.setFigures({0});
        state.setCentre(Na3DPoint(0, 0, 0));
        state.applyScale({1.00004, 1, 1}, false);
        EXPECT_GT(std::abs(pointsOf(cube)[0].x - before[0].x), 0.01);
        EXPECT_FALSE(state.commit());
    }
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    expectNear(pointsOf(cube), before);
}

TEST(ObjectExRdState, ZeroFactorsAreKeptAwayFromZero) {
    CTalvixDoc doc;
    addCube(doc, 0, 0, 0, 2);
    NaObjectExRdState state(&doc);
    state.setFigures({0});
    state.apply({0.5, 0.5, 0.5});
    state.apply({0.5, 0.5, 0.5});
    EXPECT_EQ(state.shownFactors()[0], 5e-05);
    state.apply(state.appliedFactors());
    EXPECT_NEAR(state.shownFactors()[0], -0.5, 1e-12);
    EXPECT_TRUE(state.commit());
}

}  // namespace figure_transform_state_test_file
