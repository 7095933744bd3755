// Joint animation curves: default display ranges, evaluation, keys and move paths.
#include <gtest/gtest.h>

#include "document/NaCommandComposite.h"
#include "groups/JointTestSupport.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

const float kPiF = 3.1415927f;

double curveValueAt(const Na2DNurbsCurve& c, double t) {
    double u = 0;
    EXPECT_TRUE(Na3DViewFigureGroup::findAnimationCurveParameter(c, u, t)) << t;
    Na2DPoint p;
    c.getPoint(p, u);
    EXPECT_NEAR(p.x, t, 1e-9);
    return p.y;
}

TEST(AnimationKeys, DefaultDisplayRangesByKind) {
    struct Row {
        int kind;
        double v1, v2;
        float top1, bottom1, top2, bottom2;
    };
    const Row rows[] = {
        {1, 0.8, 0, 1.6f, 0, 1, 0},        {1, 0.2, 0, 1, 0, 1, 0},
        {2, 2.0, 0, 4, -kPiF, 1, 0},       {3, 1, 0, 10, 0, 1, 0},
        {4, 0.5, -2, kPiF, 0, kPiF, -4},   {5, 0.5, 0, 1, 0, 1, 0},
        {0, 5, 5, 1, 0, 1, 0},
    };
    for (const Row& r : rows) {
        Na3DViewFigureGroup g(L"g", r.kind);
        g.setValues(r.v1, r.v2);
        const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
        float t1, b1, t2, b2;
        g.getAnimationData(c1, t1, b1, c2, t2, b2);
        EXPECT_EQ(c1, nullptr);
        EXPECT_FLOAT_EQ(t1, r.top1) << r.kind;
        EXPECT_FLOAT_EQ(b1, r.bottom1) << r.kind;
        EXPECT_FLOAT_EQ(t2, r.top2) << r.kind;
        EXPECT_FLOAT_EQ(b2, r.bottom2) << r.kind;
    }
}

TEST(AnimationKeys, FlatCurvesAndKeyThresholds) {
    CTalvixDoc doc;
    for (int kind : {2, 4}) {
        Na3DViewFigureGroup* j = makeJoint(doc, L"j", {kind, {}, {1, 0, 0}, {0, 0, 1}});
        j->setValues(0.3, 0.1);
        auto* c1 = new Na2DNurbsCurve();
        auto* c2 = new Na2DNurbsCurve();
        j->makeConstantAnimationCurves(*c1, *c2);
        for (double t : {0.0, 0.2, 0.5, 0.999, 1.0}) EXPECT_NEAR(curveValueAt(*c1, t), 0.3, 1e-12);
        j->setAnimationData(c1, 1, 0, kind == 4 ? c2 : nullptr, 1, 0);
        if (kind != 4) delete c2;
        // A difference of 1e-7 is below a rotation joint's key threshold but not a free
        // rotation joint's.
        j->setValues(0.3 + 1e-7, 0.1);
        NaCommandComposite keys;
        j->recordAnimationKeys(&keys);
        EXPECT_EQ(keys.childCount(), kind == 4 ? 1u : 0u) << kind;
        doc.m_animationTime = 0.4f;
        const double before = curveValueAt(*j->m_animationCurve1, 0.4f);
        j->setValues(0.9, 0.1);
        NaCommandComposite more;
        j->recordAnimationKeys(&more);
        ASSERT_EQ(more.childCount(), 1u);
        EXPECT_NEAR(curveValueAt(*j->m_animationCurve1, 0.4f), 0.9, 1e-9);
        // The ranges widened to the key.
        EXPECT_GE(j->m_rangeTop1, 0.9f);
        // Undo takes the key back.
        more.undo();
        EXPECT_NEAR(curveValueAt(*j->m_animationCurve1, 0.4f), before, 1e-12);
        doc.m_animationTime = 0;
    }
}

TEST(AnimationKeys, KeysLandOnTheirTimesWithMonotoneTimes) {
    Na2DNurbsCurve c({0, 0, 0, 0, 1, 1, 1, 1},
                     {Na2DHPoint(0, 0, 1), Na2DHPoint(1.0 / 3, 0, 1), Na2DHPoint(2.0 / 3, 0, 1),
                      Na2DHPoint(1, 0, 1)},
                     3, false);
    struct Key {
        double t, v;
    };
    const std::vector<Key> keys = {{0.5, 1}, {0.25, -2}, {0.8, 3}, {0.5, 0.5}, {0.05, 1}, {0.26, 4}};
    std::vector<Key> placed;
    for (const Key& k : keys) {
        double u = 0;
        ASSERT_TRUE(Na3DViewFigureGroup::findAnimationCurveParameter(c, u, k.t)) << k.t;
        Na3DViewFigureGroup::setAnimationKey(c, u, k.v);
        std::erase_if(placed, [&](const Key& p) { return std::fabs(p.t - k.t) < 1e-9; });
        placed.push_back(k);
        for (const Key& p : placed) EXPECT_NEAR(curveValueAt(c, p.t), p.v, 1e-6) << p.t;
        const auto& cp = c.getHControlPoints();
        for (size_t i = 1; i < cp.size(); ++i) EXPECT_LE(cp[i - 1][0], cp[i][0] + 1e-12);
        EXPECT_NEAR(cp.front()[0], 0, 1e-12);
        EXPECT_NEAR(cp.back()[0], 1, 1e-12);
    }
}

TEST(AnimationKeys, RangesNeverShrinkAndApplyAtTimeZero) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"j", {1, {}, {1, 0, 0}, {0, 0, 1}});
    // value = time
    j->setAnimationData(new Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(0, 0, 1), Na2DHPoint(1, 1, 1)},
                                           1, false),
                        5, -5, nullptr, 0, 0);
    EXPECT_EQ(j->m_rangeTop1, 5);
    EXPECT_EQ(j->m_rangeBottom1, -5);
    j->m_rangeTop1 = 0.5f;
    j->fitAnimationRanges();
    EXPECT_EQ(j->m_rangeTop1, 1);
    EXPECT_EQ(j->m_rangeBottom1, -5);

    NaCommandComposite c;
    j->applyAnimationAt(&c, 0);
    EXPECT_NEAR(j->m_value1, 1e-7, 1e-12);
    EXPECT_EQ(j->m_pathParameter, 0);
    j->applyAnimationAt(&c, 0.6f);
    EXPECT_NEAR(j->m_value1, 0.6, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(j->m_pathParameter), 0.6f);
    c.undo();
    EXPECT_EQ(j->m_value1, 0);
}

TEST(AnimationKeys, MovePathsPlayBackTheirKeys) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* j = makeJoint(doc, L"j", {1, {1, 2, 3}, {0, 1, 0}, {0, 0, 1}});
    auto* f = new TestFigure({Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0)});
    doc.m_figures.push_back(f);
    j->addFigure(f, false);
    j->m_pathParameter = 0.5;
    j->recordMovePathKeys(f, {Na3DPoint(0, 0, 2)}, {1});
    std::vector<Na3DPoint> d;
    j->evaluateMovePaths(f, d, {0, 1});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], Na3DPoint());
    EXPECT_TRUE(near3(d[1], Na3DPoint(0, 0, 2), 1e-12));
    // The path vanishes at both ends of the time.
    j->m_pathParameter = 0;
    j->evaluateMovePaths(f, d, {1});
    EXPECT_TRUE(near3(d[0], Na3DPoint(), 1e-12));
    // A second key at the same time adds to it; one elsewhere keeps the first.
    j->m_pathParameter = 0.5;
    j->recordMovePathKeys(f, {Na3DPoint(0, 0, 1)}, {1});
    j->m_pathParameter = 0.25;
    j->recordMovePathKeys(f, {Na3DPoint(1, 0, 0)}, {1});
    j->m_pathParameter = 0.5;
    j->evaluateMovePaths(f, d, {1});
    EXPECT_TRUE(near3(d[0], Na3DPoint(0, 0, 3), 1e-9));
    EXPECT_TRUE(j->hasMovePaths());

    // Playing the animation moves the point along its path: from time 0.5 to 0.25.
    NaCommandComposite c;
    j->setJointValues(&c, 0, 0, false, 0.25);
    j->m_pathParameter = 0.25;
    j->evaluateMovePaths(f, d, {1});
    EXPECT_TRUE(near3(f->pts()[1], Na3DPoint(1, 0, 0) + d[0] - Na3DPoint(0, 0, 3), 1e-9));
    releaseMembers(doc);
}

}  // namespace
