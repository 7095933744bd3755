// A path joint that follows its path: the pose of its present value and the transform of a point
// to another value carry and turn alike along the path.
#include <gtest/gtest.h>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

::testing::AssertionResult movesTo(const Na3DTMatrix& m, const Na3DPoint& from,
                                   const Na3DPoint& to) {
    Na3DPoint p;
    m.transformPoint(p, from);
    if ((p - to).length() < 1e-9) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << p.x << ", " << p.y << ", " << p.z << ") instead of (" << to.x << ", " << to.y
           << ", " << to.z << ")";
}

// A path joint at the origin with the world's axes that follows a quarter turn drawn `s` times
// the size of one of 10 units: it leaves the origin along +x and arrives at (10, 10, 0) * s along
// +y; at value 1.
Na3DViewFigureGroup* quarterTurnJoint(CTalvixDoc& doc, double s) {
    auto* joint = new Na3DViewFigureGroup(L"path", 5);
    doc.m_groups.push_back(joint);
    joint->setCentre(Na3DPoint(0, 0, 0));
    joint->setXAxis(Na3DPoint(1, 0, 0));
    joint->setZAxis(Na3DPoint(0, 0, 1));
    joint->setFollowPath(true);
    joint->setPath(Na3DNurbsCurve(
        {0, 0, 0, 1, 1, 1},
        {Na3DHPoint(0, 0, 0, 1), Na3DHPoint(10 * s, 0, 0, 1), Na3DHPoint(10 * s, 10 * s, 0, 1)}, 2,
        false));
    joint->setValues(1, 0);
    joint->updateJointMatrices();
    return joint;
}

}  // namespace

TEST(PathJoint, PoseAndPointTransformTurnWithThePath) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* joint = quarterTurnJoint(doc, 1);

    // The pose of value 1: from the start of the path to its end, turned a quarter.
    EXPECT_TRUE(movesTo(joint->m_poseMatrix, Na3DPoint(0, 0, 0), Na3DPoint(10, 10, 0)));
    EXPECT_TRUE(movesTo(joint->m_poseMatrix, Na3DPoint(1, 0, 0), Na3DPoint(10, 11, 0)));

    // The same move for a point taken to value 1 from the start.
    Na3DTMatrix absolute;
    joint->getPointTransform(absolute, Na3DPoint(1, 0, 0), 1, 0, true);
    EXPECT_TRUE(movesTo(absolute, Na3DPoint(0, 0, 0), Na3DPoint(10, 10, 0)));
    EXPECT_TRUE(movesTo(absolute, Na3DPoint(1, 0, 0), Na3DPoint(10, 11, 0)));

    // From the present value back to the start: the move undone.
    Na3DTMatrix back;
    joint->getPointTransform(back, Na3DPoint(10, 10, 0), 0, 0, false);
    EXPECT_TRUE(movesTo(back, Na3DPoint(10, 10, 0), Na3DPoint(0, 0, 0)));
    EXPECT_TRUE(movesTo(back, Na3DPoint(10, 11, 0), Na3DPoint(1, 0, 0)));
}

TEST(PathJoint, ThePathTurnsThePoseAlikeAtEverySize) {
    // The quarter turn above drawn 10 µm to 10 km across: at its end the pose has turned a
    // quarter as at unit size, its derivative however short.
    for (double s : {1e-6, 1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        CTalvixDoc doc;
        const Na3DViewFigureGroup* joint = quarterTurnJoint(doc, s);
        Na3DPoint end, side;
        joint->m_poseMatrix.transformPoint(end, Na3DPoint(0, 0, 0));
        joint->m_poseMatrix.transformPoint(side, Na3DPoint(s, 0, 0));
        EXPECT_NEAR((end - Na3DPoint(10 * s, 10 * s, 0)).length() / s, 0, 1e-9);
        EXPECT_NEAR((side - Na3DPoint(10 * s, 11 * s, 0)).length() / s, 0, 1e-9);
    }
}
