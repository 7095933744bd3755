// Collapse and flatten at selected break points and break lines.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// A wavy open cubic with break points 0..5 at the knots 0, 1, 2, 2, 3, 4 (a double knot at 2).
Na3DNurbsCurve wavy() {
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4},
                          {H(0, 0, 0), H(1, 2, 0, 0.8), H(2, -1, 1), H(3, 1, 0, 1.3), H(4, 3, -1),
                           H(5, 0, 0.5), H(6, 2, 1, 0.9), H(7, 0, 0)},
                          3, false);
}

Na3DPoint P(const Na3DNurbsCurve& c, double t) {
    Na3DPoint p;
    EXPECT_TRUE(c.getPoint(p, t));
    return p;
}

// Largest distance of the curve over [t0, t1] from the line through its ends there.
double offLine(const Na3DNurbsCurve& c, double t0, double t1) {
    const Na3DPoint a = P(c, t0), b = P(c, t1);
    double worst = 0;
    for (int k = 0; k <= 100; ++k) {
        const Na3DPoint p = P(c, t0 + (t1 - t0) * k / 100);
        worst = std::max(worst, crossProduct(p - a, (b - a).normalized()).length());
    }
    return worst;
}

}  // namespace

// One interior break point: a crease of the same shape. Both ends: the end points meet halfway.
// Three break points, one of them a double knot selected twice: all meet at the mean of the
// three points of the curve there, each knot value counted once.
TEST(Collapse, CurveKnownAnswers) {
    const Na3DNurbsCurve c = wavy();
    Na3DNurbsCurve out;
    ASSERT_TRUE(collapseCurve(out, c, bits(6, {1})));
    EXPECT_EQ(out.getKnotMultiplicity(1.0), 3);
    EXPECT_LT(maxDeviation(c, out), 1e-9);

    ASSERT_TRUE(collapseCurve(out, c, bits(6, {0, 5})));
    EXPECT_FALSE(out.isClosed());
    EXPECT_LT((P(out, 0) - Na3DPoint(3.5, 0, 0)).length(), 1e-12);
    EXPECT_LT((P(out, 4) - Na3DPoint(3.5, 0, 0)).length(), 1e-12);

    ASSERT_TRUE(collapseCurve(out, c, bits(6, {1, 2, 3, 4})));
    const Na3DPoint mean = (P(c, 1) + P(c, 2) + P(c, 3)) * (1.0 / 3);
    for (double t : {1.0, 2.0, 3.0}) EXPECT_LT((P(out, t) - mean).length(), 1e-9) << t;
    // The spans away from the selection keep their far ends.
    EXPECT_LT((P(out, 0) - P(c, 0)).length(), 1e-12);
    EXPECT_LT((P(out, 4) - P(c, 4)).length(), 1e-12);
}

// Neighbouring selected break points: the span between them straight, the rest in place; a
// closed curve's span across the seam; a lone break point or a gap flattens nothing.
TEST(Flatten, CurveSpans) {
    const Na3DNurbsCurve c = wavy();
    Na3DNurbsCurve out;
    ASSERT_TRUE(flattenCurve(out, c, bits(6, {1, 2})));
    EXPECT_LT(offLine(out, 1, 2), 1e-9);
    EXPECT_GT(offLine(out, 2.2, 4), 0.1);
    EXPECT_LT((P(out, 1) - P(c, 1)).length(), 1e-9);
    EXPECT_LT((P(out, 2) - P(c, 2)).length(), 1e-9);
    EXPECT_LT((P(out, 4) - P(c, 4)).length(), 1e-12);

    ASSERT_TRUE(flattenCurve(out, c, bits(6, {1})));
    EXPECT_LT(maxDeviation(c, out), 1e-9);
    ASSERT_TRUE(flattenCurve(out, c, bits(6, {1, 4})));
    EXPECT_LT(maxDeviation(c, out), 1e-9);

    // A closed cubic of six points (range [3, 9]); break points 0..5 at 3..8.
    std::vector<Na3DHPoint> ring;
    for (int i = 0; i < 6; ++i)
        ring.push_back(H(3 * std::cos(i * M_PI / 3), 2 * std::sin(i * M_PI / 3), 0.3 * (i % 2)));
    const Na3DNurbsCurve closed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ring, 3, true);
    ASSERT_TRUE(flattenCurve(out, closed, bits(6, {5, 0})));
    // Break point 5 is at 8, the seam at 9 (= 3): the span [8, 9] is straight.
    EXPECT_LT(offLine(out, 8, 9), 1e-9);
    EXPECT_LT((P(out, 8) - P(closed, 8)).length(), 1e-9);
    EXPECT_LT((P(out, 9) - P(closed, 3)).length(), 1e-9);
    EXPECT_GT(offLine(out, 4, 7), 0.1);
}

// A selected u break line shrinks to one point (a pole), two lines to two poles; flattening two
// neighbouring v lines makes every v iso-line straight between them.
TEST(Collapse, SurfaceLinesBecomePoles) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 5; ++iu)
            net.push_back(H(iu, iv, std::sin(iu * 1.1) * std::cos(iv * 0.8)));
    const Na3DNurbsSurface s({0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2}, 5, 4, net, 3, 2,
                             false, false);
    // u lines 0..2 (knots 0, 1, 2), v lines 3..5 (knots 0, 1, 2).
    Na3DNurbsSurface out;
    ASSERT_TRUE(collapseOrFlattenSurface(out, s, bits(3, {1}), bits(3, {}), false));
    // u = 1 now passes through one column, all of whose points coincide.
    for (int j = 0; j <= 10; ++j) {
        Na3DPoint a, b;
        out.getPoint(a, 1, 0);
        out.getPoint(b, 1, j / 5.0);
        EXPECT_LT((a - b).length(), 1e-9);
    }
    ASSERT_TRUE(collapseOrFlattenSurface(out, s, bits(3, {0, 2}), bits(3, {}), false));
    Na3DPoint a0, a1, b0, b1;
    out.getPoint(a0, 0, 0);
    out.getPoint(a1, 0, 2);
    out.getPoint(b0, 2, 0);
    out.getPoint(b1, 2, 2);
    EXPECT_LT((a0 - a1).length(), 1e-9);
    EXPECT_LT((b0 - b1).length(), 1e-9);
    EXPECT_GT((a0 - b0).length(), 1);

    ASSERT_TRUE(collapseOrFlattenSurface(out, s, bits(3, {}), bits(3, {0, 1}), true));
    for (double u : {0.0, 0.5, 1.3, 2.0}) {
        Na3DPoint p0, p1;
        out.getPoint(p0, u, 0);
        out.getPoint(p1, u, 1);
        for (int k = 0; k <= 10; ++k) {
            Na3DPoint p;
            out.getPoint(p, u, k / 10.0);
            EXPECT_LT(crossProduct(p - p0, (p1 - p0).normalized()).length(), 1e-9) << u;
        }
    }
}

struct CollapseCommandTest : CommandFixture {
    Na3DViewNurbsCurve* curve(const Na3DNurbsCurve& c, std::initializer_list<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
};

TEST_F(CollapseCommandTest, WholeListOneStepUndoAndRefusals) {
    Na3DViewNurbsCurve* shown = curve(wavy(), {0, 5});
    Na3DViewNurbsCurve* hidden = curve(wavy(), {1});
    hidden->m_shown = false;
    collapseToPoint(doc);
    EXPECT_EQ(lastStepName(), L"一点に集める");
    EXPECT_LT((P(*shown->curve(), 0) - Na3DPoint(3.5, 0, 0)).length(), 1e-12);
    EXPECT_EQ(hidden->curve()->getKnotMultiplicity(1.0), 3);
    EXPECT_FALSE(shown->hasPartSelection());
    doc.OnUndo();
    EXPECT_LT((P(*shown->curve(), 0) - Na3DPoint(0, 0, 0)).length(), 1e-12);
    EXPECT_TRUE(shown->isBreakPointSelected(5));

    // Flatten: nothing neighbouring selected; then a bone-bound partly selected curve refuses
    // the whole command.
    flattenCurvesAndSurfaces(doc);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral(
                  "この操作は、曲線や曲面の隣同士の区切りを部分選択してから行って下さい。")});
    shown->setBreakPointSelected(4, true);
    Na3DViewNurbsCurve* bound = curve(wavy(), {2});
    boneGroup()->addFigure(bound, new Na3DViewFigureGroup::OneFigData);
    messages.texts.clear();
    flattenCurvesAndSurfaces(doc);
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneVertexMessage)});
    EXPECT_EQ(steps(), 0);
    // The collapse skips it silently and works on the others.
    messages.texts.clear();
    collapseToPoint(doc);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(bound->curve()->getKnotMultiplicity(1.0), 1);
    doc.m_groups.back()->removeFigure(bound);
    doc.OnUndo();
    flattenCurvesAndSurfaces(doc);
    EXPECT_EQ(lastStepName(), L"曲線、曲面を平らにする");
}

TEST_F(CollapseCommandTest, NothingSelectedAnywhere) {
    curve(wavy(), {});
    collapseToPoint(doc);
    EXPECT_EQ(messages.texts, QStringList{});  // the wait found nothing: no step, no message
    EXPECT_EQ(steps(), 0);
}
