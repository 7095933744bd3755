// Boundary curves of open surface directions.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// Two full circles of radius 1 about the z axis, at z = 0 and z = 2, joined by a ruled surface:
// closed around the circles and open from rim to rim. The caller takes over the returned pointer.
Na3DNurbsSurface* cylinder() {
    Na3DNurbsCurve a, b;
    NaCurveSurfaceOps::makeArcCurve(a, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2 * M_PI);
    NaCurveSurfaceOps::makeArcCurve(b, {0, 0, 2}, {0, 0, 1}, {1, 0, 0}, 2 * M_PI);
    auto* s = new Na3DNurbsSurface;
    EXPECT_TRUE(ruledSurface(*s, a, b, 2));
    return s;
}

struct BoundaryTest : CommandFixture {
    Na3DViewNurbsSurface* surface(Na3DNurbsSurface* s, bool selected = true) {
        return add(new Na3DViewNurbsSurface(s, nullptr), selected);
    }
    // Gives null when the figure at that index is not a curve, so the tests assert on the result
    // before using it.
    Na3DViewNurbsCurve* curveAt(size_t i) const { return dynamic_cast<Na3DViewNurbsCurve*>(at(i)); }
};

// Asks the curve for its parameter range, since a boundary curve may keep the knots of its surface
// rather than run from 0 to 1.
Na3DPoint endOf(const Na3DNurbsCurve& c, bool start) {
    double t0 = 0, t1 = 0;
    c.getParamRange(t0, t1);
    Na3DPoint p;
    c.getPoint(p, start ? t0 : t1);
    return p;
}

}  // namespace

TEST_F(BoundaryTest, OpenPatchGivesItsOutlineAndCylinderItsRims) {
    Na3DViewNurbsSurface* plane = surface(flatPatch());
    plane->m_shown = false;  // hidden surfaces count too
    surface(cylinder());
    makeBoundaryCurves(doc);
    EXPECT_EQ(lastStepName(), L"境界曲線の作成");
    // The two surfaces stay; the patch, open both ways, adds four sides and the cylinder, open one
    // way, adds two rims.
    ASSERT_EQ(count(), 2u + 4u + 2u);
    // u start (x = 0), u end (x = 2), v start (y = 0), v end (y = 3).
    const Na3DPoint want[4][2] = {{{0, 0, 0}, {0, 3, 0}},
                                  {{2, 0, 0}, {2, 3, 0}},
                                  {{0, 0, 0}, {2, 0, 0}},
                                  {{0, 3, 0}, {2, 3, 0}}};
    // New curves are appended in the order of the surfaces, so the patch owns indices 2 to 5.
    // Start and end are compared separately, which also fixes the direction of each side.
    for (size_t k = 0; k < 4; ++k) {
        Na3DViewNurbsCurve* c = curveAt(2 + k);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->isSelected());
        EXPECT_LT((endOf(*c->curve(), true) - want[k][0]).length(), 1e-12) << k;
        EXPECT_LT((endOf(*c->curve(), false) - want[k][1]).length(), 1e-12) << k;
    }
    for (size_t k = 6; k < 8; ++k) {
        Na3DViewNurbsCurve* c = curveAt(k);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->curve()->isClosed());
        double t0 = 0, t1 = 0;
        c->curve()->getParamRange(t0, t1);
        // Twenty-one evenly spaced samples check the whole rim, not just its seam: each must lie
        // on the unit circle, at z = 0 for curve 6 and z = 2 for curve 7.
        for (int j = 0; j <= 20; ++j) {
            Na3DPoint p;
            c->curve()->getPoint(p, t0 + (t1 - t0) * j / 20);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9);
            EXPECT_NEAR(p.z, k == 6 ? 0.0 : 2.0, 1e-9);
        }
    }
    EXPECT_TRUE(plane->isSelected());
    // One undo removes all six curves, so the command records them as a single step.
    doc.OnUndo();
    EXPECT_EQ(count(), 2u);
}

TEST_F(BoundaryTest, SurfaceClosedBothWaysGetsTheMessage) {
    // A torus-like surface closed both ways, from the periodic net of a circle.
    Na3DNurbsCurve circle;
    NaCurveSurfaceOps::makeArcCurve(circle, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2 * M_PI);
    const std::vector<double>& k = circle.getKnots();
    const int n = circle.getControlPointCount();
    std::vector<Na3DHPoint> net;
    // Row v repeats the circle at height v. The coordinates are homogeneous, so z is stored as
    // weight times v and becomes v again after the division by the weight.
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
            Na3DHPoint p;
            circle.getHControlPoint(p, unsigned(u));
            net.push_back(Na3DHPoint(p[0], p[1], p[3] * v, p[3]));
        }
    surface(new Na3DNurbsSurface(k, k, n, n, net, 2, 2, true, true));
    makeBoundaryCurves(doc);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(
        messages.texts[0],
        QStringLiteral("この操作は、縦、横どちらかが開いている曲面を選択してから行ってください。"));
    // The refusal must leave no undo step behind.
    EXPECT_EQ(steps(), 0);
}
