// Ruled surfaces between two curves and Coons patches inside four.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// Degree 1 over the knots 0, 0, 1, 1 with unit weights makes the line run evenly from `a` at
// parameter 0 to `b` at 1, so points on it can be worked out by hand.
Na3DNurbsCurve line(const Na3DPoint& a, const Na3DPoint& b) {
    return Na3DNurbsCurve({0, 0, 1, 1}, {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}}, 1, false);
}

// A full turn about the z axis at height `z`. The start vector {r, 0, 0} puts the seam at (r, 0,
// z), which the seam check below relies on.
Na3DNurbsCurve circle(double r, double z) {
    Na3DNurbsCurve c;
    NaCurveSurfaceOps::makeArcCurve(c, {0, 0, z}, {0, 0, 1}, {r, 0, 0}, 2 * M_PI);
    return c;
}

struct SurfaceTest : CommandFixture {
    // Puts a heap copy into the figure, so callers can pass a temporary `line` or `circle`.
    Na3DViewNurbsCurve* curve(const Na3DNurbsCurve& c, bool selected = true) {
        return add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), nullptr), selected);
    }
};

}  // namespace

// The curves have degrees 2 and 3, so the first has to be raised to 3 before both can share one
// set of u knots. The last argument asks for degree 3 across, which gives four rows of control
// points.
TEST(RuledSurface, RowsAtThirdsAreStraightBetweenTheCurves) {
    const Na3DNurbsCurve quad({0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, 2,
                              false);
    Na3DNurbsCurve cubic({0, 0, 0, 0, 1, 1, 1, 1},
                         {{0, 0, 3, 1}, {1, 0, 3, 1}, {2, 1, 3, 1}, {3, 0, 3, 1}}, 3, false);
    Na3DNurbsSurface s;
    ASSERT_TRUE(ruledSurface(s, quad, cubic, 3));
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_EQ(s.getDegree(2), 3);
    EXPECT_EQ(s.getControlPointCount(2), 4);
    // Every v line is straight from the first curve to the second.
    for (double u : {0.0, 0.3, 0.7, 1.0}) {
        // With rows at 0, 1/3, 2/3 and 1 of the way, a cubic in v advances evenly: at v = 0.4 the
        // terms 0.144 + 0.192 + 0.064 add up to 0.4. Unevenly placed rows would still give a
        // straight line, but `m` would sit elsewhere on it.
        Na3DPoint a, b, m;
        s.getPoint(a, u, 0);
        s.getPoint(b, u, 1);
        s.getPoint(m, u, 0.4);
        EXPECT_LT((m - (a + (b - a) * 0.4)).length(), 1e-9) << u;
        // Raising the degree must leave the first curve's shape and its parameter unchanged, so
        // the edge v = 0 is compared with `quad` at the same u.
        Na3DPoint onA;
        quad.getPoint(onA, u);
        EXPECT_LT((a - onA).length(), 1e-9) << u;
    }
}

TEST(RuledSurface, ClosedWithClosedStaysClosedAndClosedWithOpenIsCutAtTheSeam) {
    Na3DNurbsSurface s;
    ASSERT_TRUE(ruledSurface(s, circle(1, 0), circle(2, 1), 2));
    EXPECT_TRUE(s.isClosed(1));
    // The cut-open circle keeps its shape and starts at its seam.
    Na3DNurbsCurve c = circle(1, 0);
    ASSERT_TRUE(openClosedCurveForRuling(c));
    EXPECT_FALSE(c.isClosed());
    // Points + degree + 1 is the knot count of an open curve, here with degree 2.
    EXPECT_EQ(c.getKnotCount(), c.getControlPointCount() + 3);
    double t0 = 0, t1 = 0;
    c.getParamRange(t0, t1);
    for (int k = 0; k <= 100; ++k) {
        Na3DPoint p;
        c.getPoint(p, t0 + (t1 - t0) * k / 100);
        // The circle is rational, so its weights must survive the cut: losing them would pull
        // points between the knots off radius 1.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9);
    }
    Na3DPoint start;
    c.getPoint(start, t0);
    EXPECT_LT((start - Na3DPoint(1, 0, 0)).length(), 1e-9);
    // One open partner is enough to make the surface open in u, although the circle itself is
    // closed.
    ASSERT_TRUE(ruledSurface(s, circle(1, 0), line({-1, 0, 1}, {1, 0, 1}), 2));
    EXPECT_FALSE(s.isClosed(1));
}

TEST(CoonsSurface, QuadrilateralOfLinesInAnyOrderAndDirectionIsBilinear) {
    const Na3DPoint p0(0, 0, 0), p1(2, 0, 0), j(2, 3, 1), i(0, 3, 0);
    // C0 p0 -> p1; the others shuffled and partly reversed.
    Na3DNurbsSurface s;
    // The chain is p0, p1, j, i and back to p0. The third line has to be turned round to lead from
    // p1 to j, and the second lies opposite the first but runs against it. The first line sets the
    // direction of u and the edge v = 0.
    ASSERT_TRUE(coonsSurface(s, {line(p0, p1), line(j, i), line(j, p1), line(i, p0)}));
    EXPECT_EQ(s.getControlPointCount(1), 2);
    EXPECT_EQ(s.getControlPointCount(2), 2);
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            Na3DPoint p;
            s.getPoint(p, u, v);
            // At u = 0.25, v = 0.5 the lower edge gives (0.5, 0, 0) and the upper (0.5, 3, 0.25),
            // so the point wanted is (0.5, 1.5, 0.125). Swapped or reversed sides would miss it.
            const Na3DPoint want = (p0 * (1 - u) + p1 * u) * (1 - v) + (i * (1 - u) + j * u) * v;
            EXPECT_LT((p - want).length(), 1e-12) << u << " " << v;
        }
    // A gap in the chain is refused.
    EXPECT_FALSE(coonsSurface(s, {line(p0, p1), line(j, i), line(j, {2, 0.5, 0}), line(i, p0)}));
}

TEST_F(SurfaceTest, CommandsAddOneSurfaceKeepTheCurvesAndRefuseBadSelections) {
    curve(line({0, 0, 0}, {2, 0, 0}));
    curve(line({2, 3, 1}, {0, 3, 0}));
    curve(line({2, 3, 1}, {2, 0, 0}));
    curve(line({0, 3, 0}, {0, 0, 0}));
    curve(circle(5, 0));  // a closed curve is dropped before the count
    surfaceInsideFourCurves(doc);
    EXPECT_TRUE(messages.texts.isEmpty());
    // Five curves and the new surface, which is appended last and so is found at index 5.
    ASSERT_EQ(count(), 6u);
    EXPECT_NE(dynamic_cast<Na3DViewNurbsSurface*>(at(5)), nullptr);
    EXPECT_EQ(lastStepName(), L"四つの曲線の内部に曲面を作成");
    doc.OnUndo();
    // Undo takes away the surface alone; the five curves remain as input for the next command.
    EXPECT_EQ(count(), 5u);

    // A fifth open curve: refused with the message.
    curve(line({9, 9, 9}, {8, 8, 8}));
    surfaceInsideFourCurves(doc);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("この操作は、閉じていない，互いにつながっている四つ"
                                                "の曲線を選択してから行って下さい。"));
    EXPECT_EQ(count(), 6u);

    // Ruled: the first two selected; one curve alone makes nothing and reads nothing more.
    surfaceBetweenTwoCurves(doc);
    ASSERT_EQ(count(), 7u);
    auto* ruled = dynamic_cast<Na3DViewNurbsSurface*>(at(6));
    ASSERT_NE(ruled, nullptr);
    // Lines have degree 1, so the 2 cannot come from them.
    EXPECT_EQ(ruled->surface()->getDegree(1), 2);  // the circle's degree counts
    EXPECT_EQ(lastStepName(), L"二つの曲線の間に曲面を作成");
    for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(false);
    at(0)->setSelected(true);
    // The step count is compared as well as the figure count, since an empty undo step would leave
    // the figures unchanged and go unnoticed.
    const int before = steps();
    surfaceBetweenTwoCurves(doc);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(count(), 7u);
}
