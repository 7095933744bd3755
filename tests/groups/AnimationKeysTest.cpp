// Joint animation curves: default display ranges, evaluation, keys, move paths and the pose of a
// time shown without undo records.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaCommandComposite.h"
#include "groups/JointTestSupport.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

// Tests joint animation from single curves up to a whole posed scene. A curve holds time in x and
// value in y, so a value is read by searching for the parameter whose x is the time and taking y
// there. Move path keys are recorded and read at the joint's m_pathParameter, which has to be set
// first. The closing test builds one scene twice, poses one copy with poseAnimationAt and the
// other with SetAnimationTime, and compares joints and points after each time.
const float kPiF = 3.1415927f;

// The search is checked with EXPECT because ASSERT macros cannot stand in a function that returns
// a value. The check of p.x then confirms that the parameter found really belongs to time t.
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
        // A kind 2 joint is given no second curve, so that one stays with the test; curves handed
        // over are left to the joint.
        if (kind != 4) delete c2;
        // A difference of 1e-7 is below a rotation joint's key threshold but not a free
        // rotation joint's.
        j->setValues(0.3 + 1e-7, 0.1);
        NaCommandComposite keys;
        j->recordAnimationKeys(&keys);
        EXPECT_EQ(keys.childCount(), kind == 4 ? 1u : 0u) << kind;
        // Keys are recorded at the document's time. The curve is read at 0.4f, not 0.4, to ask for
        // that very time: the float lies about 6e-9 above the double.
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

// The keys arrive out of time order, with one time repeated and two only 0.01 apart (0.25 and
// 0.26, values -2 and 4). The keys placed so far are read again after each insertion, so one that
// disturbs its neighbours shows at once.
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
        // The fourth key repeats time 0.5, so its value 0.5 replaces the 1 placed first; otherwise
        // the loop below would expect both.
        std::erase_if(placed, [&](const Key& p) { return std::fabs(p.t - k.t) < 1e-9; });
        placed.push_back(k);
        for (const Key& p : placed) EXPECT_NEAR(curveValueAt(c, p.t), p.v, 1e-6) << p.t;
        const auto& cp = c.getHControlPoints();
        // With equal weights, control points that never step back in x keep time from running
        // backwards along the curve. The ends must stay at 0 and 1 so that the whole time span can
        // be searched.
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
    // A top of 0.5 lies below the curve's highest value, 1, so fitting raises it to 1; the bottom
    // of -5 already covers the curve and stays.
    j->m_rangeTop1 = 0.5f;
    j->fitAnimationRanges();
    EXPECT_EQ(j->m_rangeTop1, 1);
    EXPECT_EQ(j->m_rangeBottom1, -5);

    NaCommandComposite c;
    j->applyAnimationAt(&c, 0);
    // As value equals time here, time 0 giving 1e-7 looks like a reading just after the curve's
    // start, while m_pathParameter is still exactly 0.
    EXPECT_NEAR(j->m_value1, 1e-7, 1e-12);
    EXPECT_EQ(j->m_pathParameter, 0);
    j->applyAnimationAt(&c, 0.6f);
    EXPECT_NEAR(j->m_value1, 0.6, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(j->m_pathParameter), 0.6f);
    // Both applications went into the same composite, so one undo goes back past 0.6 to the
    // starting 0.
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
    // The key is stored at the time in m_pathParameter. The last list names the figure's points
    // that the offsets belong to, here point 1 alone.
    j->recordMovePathKeys(f, {Na3DPoint(0, 0, 2)}, {1});
    std::vector<Na3DPoint> d;
    // The offsets come back in the order of the indices asked for: d[0] is point 0, which has no
    // path, and d[1] is point 1. In the later calls with {1}, point 1 is d[0].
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
    // The point already counts as carrying the offset of time 0.5, (0, 0, 3), so the step adds the
    // difference of the two offsets and not the whole new one.
    EXPECT_TRUE(near3(f->pts()[1], Na3DPoint(1, 0, 0) + d[0] - Na3DPoint(0, 0, 3), 1e-9));
    releaseMembers(doc);
}


// Every way a member follows its joints, every joint animated: three bones (rotation, rotation
// with limits, free rotation) with a blended skin, a translation joint below them whose member
// has a move path, and a scale joint on its own with a plain member.
struct AnimatedScene {
    AnimatedScene() {
        shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
        elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, shoulder);
        hand = makeJoint(doc, L"hand", {4, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, elbow);
        finger = makeJoint(doc, L"finger", {1, {25, 0, 0}, {1, 0, 0}, {0, 1, 0}}, hand);
        stretch = makeJoint(doc, L"stretch", {3, {0, 10, 0}, {0, 1, 0}, {0, 0, 1}});
        shoulder->setBoneWeights(0, 0.3f);
        elbow->setBoneWeights(0.3f, 0);
        // The elbow's curve runs from 0.2 to -0.9 and passes -0.5 at about time 0.64, so the
        // frames at 0.8 and 1 are held at the limit.
        elbow->setRange1(-0.5, 0.5);
        elbow->setUseLimits(true);
        std::vector<Na3DPoint> bind;
        // The 51 points run from x = 0 to 25, past the bone centres at 0, 10 and 20, so the skin
        // reaches over the whole chain.
        for (int i = 0; i <= 50; ++i) bind.emplace_back(i * 0.5, (i % 3) * 0.25 - 0.25, 0.1 * (i % 2));
        skin = figure(bind, shoulder, true);
        nail = figure({Na3DPoint(26, 0, 0), Na3DPoint(27, 1, 0)}, finger, false);
        finger->m_pathParameter = 0.5;
        finger->recordMovePathKeys(nail, {Na3DPoint(0, 0, 2)}, {1});
        finger->m_pathParameter = 0;
        block = figure({Na3DPoint(0, 12, 0), Na3DPoint(1, 15, 1)}, stretch, false);
        animate(shoulder, 0, 0.6);
        animate(elbow, 0.2, -0.9);  // beyond the lower limit towards the end
        animate(hand, 0.1, 0.7, 0.4, -1.2);
        animate(finger, 0, 2);
        animate(stretch, 1, 2.5);
    }
    // A destructor's body runs before the members are destroyed, so the figures are released while
    // doc still exists.
    ~AnimatedScene() { releaseMembers(doc); }

    TestFigure* figure(std::vector<Na3DPoint> points, Na3DViewFigureGroup* node, bool bound) {
        auto* f = new TestFigure(std::move(points));
        doc.m_figures.push_back(f);
        node->addFigure(f, bound);
        return f;
    }
    static Na2DNurbsCurve* line(double from, double to) {
        return new Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(0, from, 1), Na2DHPoint(1, to, 1)}, 1,
                                  false);
    }
    static void animate(Na3DViewFigureGroup* j, double from, double to, double from2 = 0,
                        double to2 = 0) {
        j->setAnimationData(line(from, to), 1, 0, j->getKind() == 4 ? line(from2, to2) : nullptr,
                            1, 0);
    }

    CTalvixDoc doc;
    Na3DViewFigureGroup *shoulder, *elbow, *hand, *finger, *stretch;
    TestFigure *skin, *nail, *block;
};

// Showing a frame poses without undo records; it must land exactly where the recorded value
// changes land, joint frames and every kind of member alike, time after time.
TEST(AnimationKeys, PosingWithoutRecordsLandsWhereRecordedStepsLand) {
    AnimatedScene shown;
    AnimatedScene recorded;
    const std::vector<Na3DPoint> bind = shown.skin->pts();
    bool skinMoved = false, nailMoved = false;
    for (float t : {0.3f, 0.8f, 0.0f, 1.0f, 0.55f}) {
        Na3DViewFigureGroup::poseAnimationAt(shown.doc.m_groups, t);
        // SetAnimationTime returns its undo record to the caller; deleting the record leaves the
        // new pose in place.
        delete recorded.doc.SetAnimationTime(t);
        for (size_t n = 0; n < shown.doc.m_groups.size(); ++n) {
            const Na3DViewFigureGroup* a = shown.doc.m_groups[n];
            const Na3DViewFigureGroup* b = recorded.doc.m_groups[n];
            EXPECT_TRUE(near3(a->m_centre, b->m_centre, 1e-9)) << t << " node " << n;
            EXPECT_TRUE(near3(a->m_xAxis, b->m_xAxis, 1e-9)) << t << " node " << n;
            EXPECT_TRUE(near3(a->m_zAxis, b->m_zAxis, 1e-9)) << t << " node " << n;
            EXPECT_NEAR(a->m_value1, b->m_value1, 1e-12) << t << " node " << n;
            EXPECT_NEAR(a->m_value2, b->m_value2, 1e-12) << t << " node " << n;
            EXPECT_EQ(a->m_pathParameter, b->m_pathParameter) << t << " node " << n;
        }
        const std::pair<TestFigure*, TestFigure*> figures[] = {
            {shown.skin, recorded.skin}, {shown.nail, recorded.nail}, {shown.block, recorded.block}};
        for (const auto& [a, b] : figures)
            for (size_t i = 0; i < a->pts().size(); ++i)
                EXPECT_TRUE(near3(a->pts()[i], b->pts()[i], 1e-9)) << t << " point " << i;
        // Two scenes that both stood still would compare equal, so these flags make sure that the
        // skin and the move path really took part.
        skinMoved = skinMoved || (shown.skin->pts().back() - bind.back()).length() > 1;
        // Rigid motion keeps the nail's two points sqrt(2) apart; its move path does not.
        const double apart = (shown.nail->pts()[1] - shown.nail->pts()[0]).length();
        nailMoved = nailMoved || std::fabs(apart - std::sqrt(2.0)) > 0.5;
        if (t == 1.0f) {
            EXPECT_EQ(shown.elbow->m_value1, -0.5);
        }
    }
    EXPECT_TRUE(skinMoved);
    EXPECT_TRUE(nailMoved);
}

}  // namespace
