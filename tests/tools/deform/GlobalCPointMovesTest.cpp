// The moves behind the global deformation tools on real mesh figures in a real document: every
// application starts from the starting positions (previews never drift), the use files one step
// that undoes and redoes bit for bit, nothing changed files nothing, and a part selection
// deforms only its points, in a frame of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "figures/mesh/MeshTestUtil.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaGlobalCPointMoves.h"
#include "tools/deform/DeformTestSupport.h"

using namespace deform_test;
using namespace mesh_test;

namespace {

// A bar of 20 x 2 squares in the x-y plane at height z.
CountingMesh* addBar(CTalvixDoc& doc, double z) {
    auto* f = new CountingMesh;
    f->setGeometry(solidOf(gridTris(20, 2, 1.0, z)));
    doc.m_figures.push_back(f);
    f->setSelected(true);
    return f;
}

struct Bend {
    NaDeformFrame frame;
    NaDeformParameters parameters;
    void operator()(Na3DPoint& p) const { NaGlobalDeform::bend(frame, parameters, p); }
};

}  // namespace

TEST(GlobalCPointMoves, PreviewsStartFromTheStartAndTheStepUndoesExactly) {
    CTalvixDoc doc;
    CountingMesh* bar = addBar(doc, 0.3);
    const auto start = pointsOf(bar);
    const int steps = doc.GetHistoryPosition();
    std::vector<Na3DPoint> shown;
    {
        NaGlobalCPointMoves moves(&doc);
        moves.collectControlPoints({bar});
        ASSERT_EQ(moves.pointCount(), start.size());
        Bend bend;
        // Reference +X, centre axis +Z: the bar bends in its own plane.
        ASSERT_TRUE(NaGlobalDeform::buildCentredFrame(bend.frame, moves.positions(),
                                                      Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0)));
        moves.beginFigureChange();
        // A drag: many previews, each from the start.
        for (double a = 1; a <= 150; a += 7.3) {
            bend.parameters.amount = a;
            moves.undoRecordedMoves();
            moves.applyDeformation(bend);
        }
        bend.parameters.amount = 90;
        moves.undoRecordedMoves();
        moves.applyDeformation(bend);
        moves.endFigureChange();
        EXPECT_EQ(bar->begins, 1);
        EXPECT_EQ(bar->ends, 1);
        shown = pointsOf(bar);
        for (size_t i = 0; i < start.size(); ++i) {
            Na3DPoint expected = start[i];
            bend(expected);
            EXPECT_NEAR(shown[i].x, expected.x, 1e-12) << i;
            EXPECT_NEAR(shown[i].y, expected.y, 1e-12) << i;
            EXPECT_NEAR(shown[i].z, expected.z, 1e-12) << i;
        }
        // One application straight to 90 lands on exactly the same points.
        moves.undoRecordedMoves();
        expectSame(pointsOf(bar), start);
        moves.applyDeformation(bend);
        expectSame(pointsOf(bar), shown);
        EXPECT_TRUE(moves.commit(L"曲げる", true));
    }
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"曲げる");
    EXPECT_TRUE(doc.m_modified);
    doc.OnUndo();
    expectSame(pointsOf(bar), start);
    doc.OnRedo();
    expectSame(pointsOf(bar), shown);
    doc.OnUndo();
    expectSame(pointsOf(bar), start);
}

TEST(GlobalCPointMoves, NothingChangedFilesNothingAndPutsThePointsBack) {
    CTalvixDoc doc;
    CountingMesh* bar = addBar(doc, 0);
    const auto start = pointsOf(bar);
    NaGlobalCPointMoves moves(&doc);
    moves.collectControlPoints({bar});
    Bend bend;
    ASSERT_TRUE(NaGlobalDeform::buildCentredFrame(bend.frame, moves.positions(),
                                                  Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0)));
    bend.parameters.amount = 45;
    moves.applyDeformation(bend);
    EXPECT_TRUE(moves.moved());
    // The user set the amount back to 0 (the identity, up to rounding).
    EXPECT_FALSE(moves.commit(L"曲げる", false));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    EXPECT_FALSE(doc.m_modified);
    expectSame(pointsOf(bar), start);
}

TEST(GlobalCPointMoves, TwoFiguresAndAPartSelection) {
    CTalvixDoc doc;
    CountingMesh* whole = addBar(doc, 0);
    CountingMesh* part = addBar(doc, 5);
    part->setSelected(false);
    part->selectPart(0, true);  // one triangle at the bar's start
    const auto partStart = pointsOf(part);
    NaGlobalCPointMoves moves(&doc);
    moves.collectControlPoints({whole, part});
    EXPECT_EQ(moves.pointCount(), pointsOf(whole).size() + 3);
    // Taper along +X from the part's three points alone: their frame, not the whole bar's.
    NaDeformFrame frame;
    const std::vector<Na3DPoint> all = moves.positions();
    const std::vector<Na3DPoint> partPoints(all.end() - 3, all.end());
    ASSERT_TRUE(NaGlobalDeform::buildAxisFrame(frame, partPoints, Na3DPoint(1, 0, 0)));
    EXPECT_NEAR(frame.length, 1, 1e-12);
    NaDeformParameters p;
    p.amount = 0.5;
    moves.applyDeformation([&](Na3DPoint& q) { NaGlobalDeform::taper(frame, p, q); });
    ASSERT_EQ(moves.recorded().size(), 2u);
    const auto partMoved = pointsOf(part);
    int changed = 0;
    for (size_t i = 0; i < partStart.size(); ++i)
        if (!(partMoved[i] == partStart[i])) ++changed;
    EXPECT_GE(changed, 1);
    EXPECT_LE(changed, 3) << "only the selected part's points move";
    NaCommandBase* first = moves.recorded()[0];
    NaCommandBase* second = moves.recorded()[1];
    EXPECT_EQ(static_cast<NaMoveCPointCommand*>(first)->m_figures.front(), whole);
    ASSERT_TRUE(moves.commit(L"先細り", true));
    // The step holds the records last recorded first, so its undo runs in recording order.
    auto* step = dynamic_cast<NaCommandComposite*>(doc.m_history[doc.m_historyIndex]);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->childCount(), 2u);
    EXPECT_EQ(step->child(0), second);
    EXPECT_EQ(step->child(1), first);
    doc.OnUndo();
    expectSame(pointsOf(part), partStart);
}
