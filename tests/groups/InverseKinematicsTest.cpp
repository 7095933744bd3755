// The CCD solver against the closed-form two-link solution, unreachable targets, locked joints,
// limits and the other joint kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "figures/joint/NaJointVDrawObject.h"
#include "groups/JointTestSupport.h"
#include "groups/NaInverseKinematicsSolver.h"
#include "nurbs/Na3DNurbsCurve.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace inverse_kinematics_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

double wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// A planar arm: the shoulder at the origin and the elbow 10 along X, both turning about Z, the
// elbow's arm 8 long; the marker is the elbow's end.
struct TwoLink {
    TwoLink() {
        shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {10, 0, 0}});
        elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {8, 0, 0}}, shoulder);
    }
    CTalvixDoc doc;
    Na3DViewFigureGroup* shoulder;
    Na3DViewFigureGroup* elbow;
};

TEST(InverseKinematics, ReachesWhatTheClosedFormReaches) {
    const Na3DPoint targets[] = {{12, 6, 0}, {3, 14, 0}, {-8, 5, 0}, {14, -4, 0}, {5, 1, 0}};
    for (const Na3DPoint& t : targets) {
        TwoLink arm;
        NaJointVDrawObject end(arm.elbow, true);
        NaInverseKinematicsSolver::solve(arm.elbow, end, t);
        SCOPED_TRACE(t.x);
        EXPECT_LT((end.getPosition() - t).length(), 1e-4);
        // The two closed-form solutions of the elbow angle: +-acos((d^2 - l1^2 - l2^2) / 2 l1 l2).
        const double d2 = t.x * t.x + t.y * t.y;
        const double elbowAngle = std::acos((d2 - 100 - 64) / (2 * 10 * 8));
        const double e = wrap(arm.elbow->m_value1);
        EXPECT_NEAR(std::fabs(e), elbowAngle, 1e-3);
        const double shoulderAngle =
            std::atan2(t.y, t.x) - std::atan2(8 * std::sin(e), 10 + 8 * std::cos(e));
        EXPECT_NEAR(wrap(arm.shoulder->m_value1 - shoulderAngle), 0, 1e-3);
    }
}

TEST(InverseKinematics, StraightensTowardsWhatItCannotReach) {
    TwoLink arm;
    NaJointVDrawObject end(arm.elbow, true);
    const Na3DPoint t(30, 20, 0);
    const int sweeps = NaInverseKinematicsSolver::solve(arm.elbow, end, t);
    EXPECT_LE(sweeps, NaInverseKinematicsSolver::kMaxSweeps);
    EXPECT_NEAR(wrap(arm.elbow->m_value1), 0, 0.05);
    const Na3DPoint p = end.getPosition();
    EXPECT_NEAR(std::atan2(p.y, p.x), std::atan2(t.y, t.x), 0.01);
    EXPECT_NEAR(p.length(), 18, 0.01);
}

TEST(InverseKinematics, LockedJointsAndLimitsHold) {
    {
        TwoLink arm;
        arm.shoulder->setIKLock(true);
        NaJointVDrawObject end(arm.elbow, true);
        NaInverseKinematicsSolver::solve(arm.elbow, end, Na3DPoint(12, 6, 0));
        EXPECT_EQ(arm.shoulder->m_value1, 0);
        // The elbow alone points its arm at the target as well as it can.
        EXPECT_NEAR(wrap(arm.elbow->m_value1), std::atan2(6, 2), 1e-3);
    }
    {
        TwoLink arm;
        arm.elbow->setUseLimits(true);
        arm.elbow->setRange1(-0.5, 0.5);
        NaJointVDrawObject end(arm.elbow, true);
        NaInverseKinematicsSolver::solve(arm.elbow, end, Na3DPoint(0, 12, 0));
        EXPECT_LE(arm.elbow->m_value1, 0.5 + 1e-12);
        EXPECT_GE(arm.elbow->m_value1, -0.5 - 1e-12);
    }
    {
        // Past half a turn the angle goes on by a whole turn, not by half.
        CTalvixDoc doc;
        auto* j = makeJoint(doc, L"j", {2, {0, 0, 0}, {5, 0, 0}});
        j->setValues(3.0, 0);
        NaJointVDrawObject end(j, true);
        NaInverseKinematicsSolver::solve(j, end, Na3DPoint(-5 * std::cos(0.2), -5 * std::sin(0.2), 0));
        EXPECT_NEAR(j->m_value1, 0.2 - kPi, 1e-6);
    }
}

TEST(InverseKinematics, SlidesScalesAndFollowsPaths) {
    {
        CTalvixDoc doc;
        auto* t = makeJoint(doc, L"t", {1, {0, 0, 0}, {2, 0, 0}});
        t->setValues(0.2, 0);
        NaJointVDrawObject end(t, true);
        NaInverseKinematicsSolver::solve(t, end, Na3DPoint(3.5, 1, 0));
        // The translation's end slides along X towards the target's foot, in steps that
        // shrink as the value nears 1.
        EXPECT_NEAR(end.getPosition().x, 3.5, 1e-2);
        t->setValues(1, 0);
        const Na3DPoint c = end.getPosition();
        NaInverseKinematicsSolver::step(*t, c, c + Na3DPoint(2, 0, 0), c, true);
        EXPECT_NEAR(t->m_value1, 1 + 1 * 0.05, 1e-12);
    }
    {
        CTalvixDoc doc;
        auto* s = makeJoint(doc, L"s", {3, {0, 0, 0}, {2, 0, 0}});
        NaJointVDrawObject end(s, true);
        NaInverseKinematicsSolver::solve(s, end, Na3DPoint(3, 0, 0));
        EXPECT_NEAR(s->m_value1, 1.5, 1e-3);
    }
    {
        CTalvixDoc doc;
        auto* p = makeJoint(doc, L"p", {5});
        p->setPath(Na3DNurbsCurve({0, 0, 1, 1}, {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(10, 0, 0, 1)}, 1,
                                  false));
        p->updateJointMatrices();
        NaJointVDrawObject end(p, true);
        NaInverseKinematicsSolver::solve(p, end, Na3DPoint(4, 3, 0));
        EXPECT_NEAR(p->m_value1, 0.4, 1e-6);
    }
}

}  // namespace

}  // namespace inverse_kinematics_test_file
