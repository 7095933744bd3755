// Joint transforms: how a value change moves members and the joints below.
#include <gtest/gtest.h>

#include "document/NaCommandComposite.h"
#include "groups/JointTestSupport.h"
#include "nurbs/Na3DNurbsCurve.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace joint_maths_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

struct MoveCase {
    const char* name;
    JointSpec spec;
    double from1, from2, to1, to2;
    Na3DPoint before, after;
};

TEST(JointMaths, ValueChangesMoveMembersByKind) {
    const MoveCase cases[] = {
        // A translation joint moves by value times the length of its X axis vector.
        {"translation", {1, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}}, 0, 0, 0.5, 0, {5, 5, 5}, {6, 5, 5}},
        {"rotation", {2, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 0, 0, kPi / 2, 0, {2, 0, 0}, {1, 1, 0}},
        // Scaling along X about the plane through the centre.
        {"scale", {3, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 1, 0, 2, 0, {3, 1, 0}, {5, 1, 0}},
        {"free rotation", {4, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 0, 0, kPi / 2, 0, {2, 0, 0}, {0, 2, 0}},
        {"free rotation turned", {4, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 0, 0, kPi / 2, kPi / 2,
         {2, 0, 0}, {0, 0, 2}},
        // The same rotation in a frame turned about Y.
        {"rotation tilted", {2, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}}, 0, 0, kPi / 2, 0, {0, 0, -3},
         {0, 3, 0}},
    };
    for (const MoveCase& c : cases) {
        CTalvixDoc doc;
        Na3DViewFigureGroup* j = makeJoint(doc, L"j", c.spec);
        j->setValues(c.from1, c.from2);
        j->updateJointMatrices();
        auto* f = new TestFigure({c.before});
        doc.m_figures.push_back(f);
        j->addFigure(f, false);
        j->applyJointValues(c.to1, c.to2);
        EXPECT_TRUE(near3(f->pts()[0], c.after, 1e-12)) << c.name;
        // And back to where it started.
        j->applyJointValues(c.from1, c.from2);
        EXPECT_TRUE(near3(f->pts()[0], c.before, 1e-12)) << c.name;
        releaseMembers(doc);
    }
}

TEST(JointMaths, PathJointFollowsItsPathToTheEnd) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"p", {5, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    j->setFollowPath(false);
    j->setPath(Na3DNurbsCurve({0, 0, 0, 2, 2, 2},
                              {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(5, 0, 0, 1), Na3DHPoint(10, 0, 0, 1)},
                              2, false));
    j->updateJointMatrices();
    auto* f = new TestFigure({Na3DPoint(1, 1, 1)});
    doc.m_figures.push_back(f);
    j->addFigure(f, false);
    // 1.0 is the end of the range, not the start again.
    j->applyJointValues(1.0, 0);
    EXPECT_TRUE(near3(f->pts()[0], Na3DPoint(11, 1, 1), 1e-9));
    j->applyJointValues(0.5, 0);
    EXPECT_TRUE(near3(f->pts()[0], Na3DPoint(6, 1, 1), 1e-9));
    releaseMembers(doc);
}

TEST(JointMaths, ScaleNeverReachesZeroAndLimitsClamp) {
    struct Row {
        double in, stored;
    };
    for (const Row r : {Row{0.0005, 0.001}, Row{-0.0002, -0.001}, Row{0.0, 0.001}, Row{2.5, 2.5}}) {
        Na3DViewFigureGroup s(L"s", 3);
        s.setJointDelta(r.in, 0);
        EXPECT_EQ(s.m_value1, r.stored) << r.in;
    }
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"r", {2, {}, {1, 0, 0}, {0, 0, 1}});
    j->setRange1(-1, 1);
    j->setUseLimits(true);
    NaCommandComposite c;
    j->setJointValues(&c, 3, 0, false, 0);
    EXPECT_EQ(j->m_value1, 1);
    j->setJointValues(&c, -7, 0, false, 0);
    EXPECT_EQ(j->m_value1, -1);
}

TEST(JointMaths, ChangeMovesOnlyTheChangedJointsSubtree) {
    CTalvixDoc doc;
    auto* root = makeJoint(doc, L"root", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
    auto* elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, root);
    auto* hand = makeJoint(doc, L"hand", {2, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, elbow);
    auto* side = makeJoint(doc, L"side", {1, {0, 5, 0}, {1, 0, 0}, {0, 0, 1}, false}, root);
    // A member of the chain's root that is not bound (no bone data) follows the root's delta.
    auto* loose = new TestFigure({Na3DPoint(3, 3, 3)});
    doc.m_figures.push_back(loose);
    root->addFigure(loose, false);

    elbow->applyJointValues(kPi / 2, 0);
    EXPECT_TRUE(near3(hand->m_centre, Na3DPoint(10, 10, 0), 1e-12));
    EXPECT_TRUE(near3(hand->m_xAxis, Na3DPoint(0, 1, 0), 1e-12));
    EXPECT_TRUE(near3(hand->m_zAxis, Na3DPoint(0, 0, 1), 1e-12));
    EXPECT_EQ(root->m_centre, Na3DPoint(0, 0, 0));
    EXPECT_EQ(side->m_centre, Na3DPoint(0, 5, 0));
    EXPECT_EQ(elbow->m_centre, Na3DPoint(10, 0, 0));
    EXPECT_EQ(loose->pts()[0], Na3DPoint(3, 3, 3));

    // The root turns the whole tree with it, frames included.
    root->applyJointValues(kPi, 0);
    EXPECT_TRUE(near3(elbow->m_centre, Na3DPoint(-10, 0, 0), 1e-12));
    EXPECT_TRUE(near3(hand->m_centre, Na3DPoint(-10, -10, 0), 1e-12));
    EXPECT_TRUE(near3(side->m_centre, Na3DPoint(0, -5, 0), 1e-12));
    EXPECT_TRUE(near3(loose->pts()[0], Na3DPoint(-3, -3, 3), 1e-12));
    // Axes keep their lengths.
    EXPECT_NEAR(side->m_xAxisVector.length(), 1.0, 1e-12);
    releaseMembers(doc);
}

TEST(JointMaths, SolveStepMovesFramesButNotMembers) {
    CTalvixDoc doc;
    auto* a = makeJoint(doc, L"a", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    auto* b = makeJoint(doc, L"b", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}}, a);
    auto* f = new TestFigure({Na3DPoint(15, 0, 0)});
    doc.m_figures.push_back(f);
    b->addFigure(f, false);
    a->solveStep(kPi / 2, 0);
    EXPECT_EQ(a->m_value1, kPi / 2);
    EXPECT_TRUE(near3(b->m_centre, Na3DPoint(0, 10, 0), 1e-12));
    EXPECT_NEAR(dotProduct(b->m_xAxis, b->m_zAxis), 0.0, 1e-12);
    EXPECT_EQ(f->pts()[0], Na3DPoint(15, 0, 0));
    // The transform from the rest pose that the solver hands to the members.
    Na3DTMatrix m;
    a->getJointTransform(m, kPi, 0, true);
    Na3DPoint p;
    m.transformPoint(p, Na3DPoint(1, 0, 0));
    EXPECT_TRUE(near3(p, Na3DPoint(-1, 0, 0), 1e-12));
    releaseMembers(doc);
}

}  // namespace

}  // namespace joint_maths_test_file
