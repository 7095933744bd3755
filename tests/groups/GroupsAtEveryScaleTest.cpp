// Joints and part references on rigs and scenes drawn at every size users draw at
// (na_scale::kModelScales): the inverse kinematics solve a rig in metres as closely as in
// millimetres, and the part dialog's OK gives references at survey coordinates back unmoved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/NaScaleFixtures.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaCommandComposite.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "groups/JointTestSupport.h"
#include "groups/NaInverseKinematicsSolver.h"
#include "groups/NaPartActions.h"
#include "groups/ui/NaPartDialogs.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace groups_at_every_scale_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

double wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

// The two-link arm (10 and 8 long, turning about Z) at every size reaches what the closed form
// reaches, to within a ten-thousandth of its reach.
TEST(InverseKinematicsAtEveryScale, ReachesAsCloselyAtEverySize) {
    const Na3DPoint targets[] = {{12, 6, 0}, {3, 14, 0}, {-8, 5, 0}};
    for (double s : na_scale::kModelScales) {
        for (const Na3DPoint& target : targets) {
            SCOPED_TRACE(std::to_string(s) + " to " + std::to_string(target.x));
            CTalvixDoc doc;
            auto* shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {10 * s, 0, 0}});
            auto* elbow = makeJoint(doc, L"elbow", {2, {10 * s, 0, 0}, {8 * s, 0, 0}}, shoulder);
            NaJointVDrawObject end(elbow, true);
            const Na3DPoint t = target * s;
            NaInverseKinematicsSolver::solve(elbow, end, t);
            EXPECT_LT((end.getPosition() - t).length() / (18 * s), 1e-4);
            const double d2 = target.x * target.x + target.y * target.y;
            const double elbowAngle = std::acos((d2 - 100 - 64) / (2 * 10 * 8));
            EXPECT_NEAR(std::fabs(wrap(elbow->m_value1)), elbowAngle, 1e-3);
        }
    }
}

// References placed at survey coordinates (millimetres, tens of kilometres out): OK on their
// property dialog without typing anything leaves every one where it was, to the last digit,
// though the dialog shows the numbers in single precision.
TEST(PartReferencesAtEveryScale, OkWithoutTypingMovesNothing) {
    CTalvixDoc doc;
    auto* part = new Na3DViewFigureBlock();
    part->m_name = L"post";
    part->setFigures({new TestFigure({Na3DPoint(0, 0, 0), Na3DPoint(100, 100, 3000)})}, false);
    doc.m_parts.push_back(part);
    std::vector<Na3DViewBlockRef*> refs;
    const double xs[] = {3.2400001e7 + 0.3, 3.2400001e7 + 0.3};
    const double ys[] = {1.1300000e7 + 0.7, 1.1305000e7 + 0.7};
    for (int k = 0; k < 2; ++k) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(part));
        r->blockRef()->setTransformParams(xs[k], ys[k], 80123.4, 0, 0, 0.25, 1.5, 1.5, 1.5);
        doc.m_figures.push_back(r);
        refs.push_back(r);
    }
    NaBlockRefPropertyDlg dialog(refs, &doc);
    EXPECT_FALSE(dialog.values().mixed[0]);
    EXPECT_TRUE(dialog.values().mixed[1]);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    NaCommandComposite step(L"属性");
    EXPECT_EQ(NaPartActions::applyRefValues(doc, refs, dialog.values(), &step), L"");
    for (int k = 0; k < 2; ++k) {
        const NaBlockRef& b = *refs[k]->blockRef();
        EXPECT_EQ(b.m_position[0], xs[k]);
        EXPECT_EQ(b.m_position[1], ys[k]);
        EXPECT_EQ(b.m_position[2], 80123.4);
        EXPECT_DOUBLE_EQ(b.m_angles[2], 0.25);
        EXPECT_EQ(b.m_scales[0], 1.5);
    }
}

}  // namespace groups_at_every_scale_test_file
