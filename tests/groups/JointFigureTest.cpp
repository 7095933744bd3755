// The joint figure: its mirror of the node, control-point edits, transforms, markers, drawing.
#include <gtest/gtest.h>

#include <memory>

#include "document/NaCommandComposite.h"
#include "figures/basic/BasicTestSupport.h"
#include "figures/joint/Na3DVJointFigureDObject.h"
#include "figures/joint/Na3DViewJointFigure.h"
#include "figures/joint/NaJointFigure.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "groups/JointTestSupport.h"
#include "nurbs/Na3DNurbsCurve.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace joint_figure_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

// The joint figure moves its three points itself; it asks nothing of the transfer.
struct NoTransfer : NaPointTransfer {
    void transferPoint(Na3DPoint&, const Na3DPoint&, const Na3DPoint&, const Na3DPoint&) override {}
};

Na3DViewJointFigure* figureOf(Na3DViewFigureGroup* g) {
    return dynamic_cast<Na3DViewJointFigure*>(g->getJointFigure());
}

// A joint with its figure in the document, as the command that makes joints leaves it.
Na3DViewFigureGroup* shownJoint(CTalvixDoc& doc, const JointSpec& s) {
    Na3DViewFigureGroup* g = makeJoint(doc, L"j", s);
    doc.m_figures.push_back(g->createJointFigure());
    return g;
}

TEST(JointFigure, MirrorsItsNodeBothWays) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* g = shownJoint(doc, {2, {1, 2, 3}});
    Na3DViewJointFigure* f = figureOf(g);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), kFigJoint);
    EXPECT_EQ(f->getGroup(), g);
    g->setCentre(Na3DPoint(4, 5, 6));
    EXPECT_EQ(f->mirror()->m_centre, Na3DPoint(4, 5, 6));
    f->translate(Na3DPoint(1, 0, 0));
    EXPECT_EQ(g->m_centre, Na3DPoint(5, 5, 6));

    // A clone mirrors no node until it is given one.
    std::unique_ptr<Na3DViewFigureBase> copy(f->clone());
    copy->translate(Na3DPoint(0, 0, 10));
    EXPECT_EQ(g->m_centre, Na3DPoint(5, 5, 6));
    EXPECT_EQ(copy->getGroup(), nullptr);
    copy->setGroup(g);
    EXPECT_EQ(g->m_centre, Na3DPoint(5, 5, 16));
    EXPECT_EQ(g->getJointFigure(), copy.get());
    copy.reset();
    // The node forgets a figure that is gone.
    EXPECT_EQ(g->getJointFigure(), nullptr);
}

TEST(JointFigure, ControlPointsKeepTheFrameOrthogonal) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* g = shownJoint(doc, {1, {0, 0, 0}, {2, 0, 0}, {0, 0, 3}});
    Na3DViewJointFigure* f = figureOf(g);
    NoTransfer none;
    // The X tip dragged onto the Z direction: Z is rebuilt across it with its old length.
    std::vector<Na3DPoint> offsets{Na3DPoint(-2, 0, 1)};
    std::vector<int> indices{1};
    f->moveControlPointsAll(offsets, indices, none);
    EXPECT_TRUE(near3(g->m_xAxisVector, Na3DPoint(0, 0, 1), 1e-12));
    EXPECT_NEAR(g->m_zAxisVector.length(), 3, 1e-12);
    EXPECT_NEAR(dotProduct(g->m_xAxisVector, g->m_zAxisVector), 0, 1e-12);

    // The centre alone carries both tips, and the movements report all three points.
    g->setXAxis(Na3DPoint(2, 0, 0));
    g->setZAxis(Na3DPoint(0, 0, 3));
    offsets = {Na3DPoint(1, 1, 1)};
    indices = {0};
    f->moveControlPointsAll(offsets, indices, none);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g->m_centre, Na3DPoint(1, 1, 1));
    EXPECT_EQ(g->m_xAxisVector, Na3DPoint(2, 0, 0));
    f->restoreControlPoints(offsets, indices);
    EXPECT_EQ(g->m_centre, Na3DPoint(0, 0, 0));
    EXPECT_EQ(g->m_xAxisVector, Na3DPoint(2, 0, 0));
    EXPECT_EQ(g->m_zAxisVector, Na3DPoint(0, 0, 3));

    // The Z tip alone: X is rebuilt.
    offsets = {Na3DPoint(3, 0, 0)};
    indices = {2};
    f->moveControlPoints(offsets, indices, false);
    EXPECT_NEAR(dotProduct(g->m_xAxisVector, g->m_zAxisVector), 0, 1e-12);
    EXPECT_NEAR(g->m_xAxisVector.length(), 2, 1e-12);
    EXPECT_TRUE(near3(g->m_zAxisVector, Na3DPoint(3, 0, 3), 1e-12));
}

TEST(JointFigure, TurnsAndTransformsKeepTheFrame) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* g = shownJoint(doc, {2, {1, 0, 0}, {1, 0, 0}, {0, 0, 2}});
    Na3DViewJointFigure* f = figureOf(g);
    f->rotate(0.3, -0.7, 1.1, Na3DPoint(5, 5, 5));
    EXPECT_NEAR(dotProduct(g->m_xAxis, g->m_zAxis), 0, 1e-12);
    f->unrotate(0.3, -0.7, 1.1, Na3DPoint(5, 5, 5));
    EXPECT_TRUE(near3(g->m_centre, Na3DPoint(1, 0, 0), 1e-12));
    EXPECT_TRUE(near3(g->m_xAxisVector, Na3DPoint(1, 0, 0), 1e-12));
    EXPECT_TRUE(near3(g->m_zAxisVector, Na3DPoint(0, 0, 2), 1e-12));

    // A shear that tilts Z towards X: Z ends across X with its own new length.
    Na3DTMatrix shear(1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    f->transform(shear);
    EXPECT_NEAR(dotProduct(g->m_xAxis, g->m_zAxis), 0, 1e-12);
    EXPECT_NEAR(g->m_zAxisVector.length(), std::sqrt(8.0), 1e-12);
}

// Undoing a transform of a bone joint puts the skin back as well as the joint.
TEST(JointFigure, TransformUndoCarriesTheSkin) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* g = shownJoint(doc, {2, {}, {1, 0, 0}, {0, 0, 1}, true});
    auto* skin = new TestFigure({Na3DPoint(0.5, 0, 0), Na3DPoint(1, 1, 0)});
    doc.m_figures.push_back(skin);
    g->addFigure(skin, true);
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, kPi / 2);
    std::unique_ptr<NaCommandBase> c(figureOf(g)->makeTransformCommand(m));
    EXPECT_TRUE(near3(skin->pts()[0], Na3DPoint(0, 0.5, 0), 1e-12));
    EXPECT_TRUE(near3(g->m_xAxis, Na3DPoint(0, 1, 0), 1e-12));
    c->undo();
    EXPECT_EQ(skin->pts()[0], Na3DPoint(0.5, 0, 0));
    EXPECT_EQ(skin->pts()[1], Na3DPoint(1, 1, 0));
    EXPECT_EQ(g->m_xAxisVector, Na3DPoint(1, 0, 0));
    c->redo();
    EXPECT_TRUE(near3(skin->pts()[1], Na3DPoint(-1, 1, 0), 1e-12));
    releaseMembers(doc);
}

TEST(JointFigure, PathSamplesAndMarkers) {
    NaJointFigure j(nullptr);
    j.m_kind = 5;
    j.setPath(Na3DNurbsCurve({0, 0, 1, 1}, {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(1, 0, 0, 1)}, 1, false));
    EXPECT_EQ(j.pathSampleCount(), 11);
    j.setPath(Na3DNurbsCurve({0, 0, 0, 1, 2, 3, 3, 3},
                             {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(1, 0, 0, 1), Na3DHPoint(2, 1, 0, 1),
                              Na3DHPoint(3, 1, 0, 1), Na3DHPoint(4, 0, 0, 1)},
                             2, false));
    EXPECT_EQ(j.pathSampleCount(), 31);

    struct Row {
        int kind;
        double value;
        Na3DPoint end;
    };
    for (const Row& r : {Row{1, 0.5, {1 + 1.5 * 2, 0, 0}}, Row{3, 2, {1 + 4, 0, 0}},
                         Row{2, kPi / 2, {1, 2, 0}}}) {
        Na3DViewFigureGroup g(L"g", r.kind);
        g.setCentre(Na3DPoint(1, 0, 0));
        g.setXAxis(Na3DPoint(2, 0, 0));
        g.setValues(r.value, 0);
        EXPECT_TRUE(near3(NaJointVDrawObject(&g, true).getPosition(), r.end, 1e-12)) << r.kind;
        EXPECT_EQ(NaJointVDrawObject(&g, false).getPosition(), Na3DPoint(1, 0, 0));
    }
}

// The symbols drawn for real: a scale joint's value cross lies beyond its arrow at twice the X
// vector; a locked joint's marker is grey.
TEST(JointFigure, DrawsItsSymbolAndLockedMarkers) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* g = shownJoint(doc, {3, {-8, 0, 0}, {6, 0, 0}, {0, 0, 1}});
    g->setValues(2, 0);
    auto frame = topDownFrame(10);
    ASSERT_NE(frame, nullptr);
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*frame, {figureOf(g)->getDrawObject()}, bmp));
    const uint32_t joint = drawnColour(0x0000C8C8);
    const double s = 0.025 * frame->getViewHalfSize();
    EXPECT_TRUE(colourNear(bmp, *frame, Na3DPoint(-5, 0, 0), joint));    // the arm
    EXPECT_TRUE(colourNear(bmp, *frame, Na3DPoint(4, 0.5 * s, 0), joint));  // the cross
    EXPECT_FALSE(colourNear(bmp, *frame, Na3DPoint(-8, 5, 0), joint, 4));
    EXPECT_FALSE(colourNear(bmp, *frame, Na3DPoint(0, 0.5 * s, 0), joint, 1));

    g->setIKLock(true);
    NaJointVDrawObject locked(g, false), free(g, true);
    free.m_selected = true;
    ASSERT_TRUE(renderObjects(*frame, {&locked, &free}, bmp));
    EXPECT_TRUE(colourNear(bmp, *frame, Na3DPoint(-8, 0, 0), drawnColour(0x00808080)));
    EXPECT_TRUE(colourNear(bmp, *frame, Na3DPoint(4, 0, 0),
                           drawnColour(frame->m_selectedControlPointColor)));
}

}  // namespace

}  // namespace joint_figure_test_file
