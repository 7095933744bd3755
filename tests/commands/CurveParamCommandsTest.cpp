// Surface directions reversed and exchanged; uniform spacing of curves and surfaces.
#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// A bicubic-by-quadratic patch of 4 x 6 control points with uneven knots.
Na3DNurbsSurface* patch() {
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 6; ++v)
        for (int u = 0; u < 4; ++u) net.emplace_back(u, v, (u * v) % 3, 1);
    return new Na3DNurbsSurface({0, 0, 0, 1, 3, 3, 3}, {0, 0, 0, 0, 1, 4, 5, 5, 5, 5}, 4, 6, net, 2,
                                3, false, false);
}

struct ParamTest : CommandFixture {
    Na3DViewNurbsSurface* surface(bool selected = true) {
        return add(new Na3DViewNurbsSurface(patch(), nullptr), selected);
    }
};

}  // namespace

TEST(UniformKnots, OpenClosedDoubleKnotsAndNoSpan) {
    struct Case {
        std::vector<double> knots;
        int degree;
        bool closed;
        int breaks;
        std::vector<double> want;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 1, 3, 6, 6, 6, 6}, 3, false, 4, {0, 0, 0, 0, 2, 4, 6, 6, 6, 6}},
        // A double knot stays double at its new place.
        {{0, 0, 0, 0, 1, 1, 3, 6, 6, 6, 6}, 3, false, 5, {0, 0, 0, 0, 2, 2, 4, 6, 6, 6, 6}},
        // A closed cubic of three spans: a periodic vector of equal intervals.
        {{0, 4, 9, 12, 16, 21, 24, 28, 33, 36}, 3, true, 3, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}},
    };
    for (const Case& c : cases) {
        std::vector<double> out;
        ASSERT_TRUE(uniformKnots(out, c.knots, c.degree, c.closed, c.breaks));
        ASSERT_EQ(out.size(), c.want.size());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.want[i], 1e-12) << i;
    }
    // No break lines (a trimmed surface): nothing to space, nothing divided by zero.
    std::vector<double> out = {7};
    EXPECT_FALSE(uniformKnots(out, {0, 0, 0, 0, 1, 1, 1, 1}, 3, false, 0));
    EXPECT_EQ(out, std::vector<double>{7});
}

TEST_F(ParamTest, SwapAndReverseKeepTheShapeAndUndoRestoresIt) {
    Na3DViewNurbsSurface* f = surface();
    const Na3DNurbsSurface original = *f->surface();
    f->setBreakLineSelected(1, true);
    swapSurfacesUV(doc);
    EXPECT_EQ(lastStepName(), L"曲面の方向交換");
    const Na3DNurbsSurface& s = *f->surface();
    EXPECT_EQ(s.getControlPointCount(1), 6);
    EXPECT_EQ(s.getControlPointCount(2), 4);
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_FALSE(f->hasPartSelection());
    for (double a : {0.0, 0.7, 2.2, 3.0})
        for (double b : {0.0, 1.5, 4.9, 5.0}) {
            Na3DPoint p, q;
            original.getPoint(p, a, b);
            s.getPoint(q, b, a);
            EXPECT_LT((p - q).length(), 1e-9);
        }
    doc.OnUndo();
    EXPECT_EQ(f->surface()->getControlPointCount(1), 4);
    EXPECT_TRUE(f->isBreakLineSelected(1));

    flipSurfacesH(doc);
    EXPECT_EQ(lastStepName(), L"曲面横反転");
    for (double a : {0.0, 0.7, 2.2})
        for (double b : {0.0, 1.5, 4.9}) {
            Na3DPoint p, q;
            original.getPoint(p, a, b);
            f->surface()->getPoint(q, 3.0 - a, b);
            EXPECT_LT((p - q).length(), 1e-9);
        }
    flipSurfacesV(doc);
    EXPECT_EQ(lastStepName(), L"曲面縦反転");
}

TEST_F(ParamTest, UniformSpacingRulesOfTheWholeList) {
    std::vector<Na3DHPoint> p;
    for (int i = 0; i < 6; ++i) p.emplace_back(i, i % 2, 0, 1);
    auto* c = add(new Na3DViewNurbsCurve(
        new Na3DNurbsCurve({0, 0, 0, 0, 1, 3, 6, 6, 6, 6}, p, 3, false), nullptr));
    int asked = 0;
    auto ask = [&asked](NaUniformOptions& o) {
        ++asked;
        EXPECT_TRUE(o.u && o.v);
        o.u = false;
        return true;
    };
    makeUniform(doc, ask);  // only a curve: no dialog
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(c->curve()->getKnots(), (std::vector<double>{0, 0, 0, 0, 2, 4, 6, 6, 6, 6}));
    EXPECT_EQ(lastStepName(), L"曲線・曲面を等間隔にする");

    // With a surface: the dialog; only 縦 ticked leaves the u knots alone.
    Na3DViewNurbsSurface* s = surface();
    makeUniform(doc, ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s->surface()->getKnots(1), (std::vector<double>{0, 0, 0, 1, 3, 3, 3}));
    EXPECT_EQ(s->surface()->getKnots(2),
              (std::vector<double>{0, 0, 0, 0, 5. / 3, 10. / 3, 5, 5, 5, 5}));

    // A selected bone-bound figure anywhere, hidden as well, refuses the whole command.
    Na3DViewNurbsSurface* bone = surface();
    bone->m_shown = false;
    boneGroup()->addFigure(bone, nullptr);
    const int before = steps();
    makeUniform(doc, ask);
    EXPECT_EQ(steps(), before);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(messages.texts.back(), q(kNaBoneVertexMessage));
}

TEST_F(ParamTest, UniformWithNothingTickedOrNothingSelected) {
    Na3DViewNurbsSurface* s = surface();
    makeUniform(doc, [](NaUniformOptions& o) {
        o.u = o.v = false;
        return true;
    });
    EXPECT_EQ(steps(), 0);  // only surfaces, both boxes clear
    // Nothing selected and the selection wait cancelled: nothing asked, nothing changed.
    s->setSelected(false);
    views.wait = FakeViews::Wait::Cancel;
    int asked = 0;
    makeUniform(doc, [&asked](NaUniformOptions&) { return ++asked, true; });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(steps(), 0);
}
