// Rounding and chamfering at selected break points and break lines.
#include <QLineEdit>

#include "app/NaInputEdit.h"
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCornerConstruction.h"
#include "commands/NaCurveCommands.h"
#include "commands/ui/NaCurveCornerDlgs.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// An L of degree p whose corner at the origin is a crease: the legs run along +x and +y,
// `legs` long, their control points evenly spaced (one Bézier span each).
Na3DNurbsCurve lCurve(int p, double legs = 4.0) {
    std::vector<Na3DHPoint> points;
    for (int i = 0; i <= p; ++i) points.push_back(H(legs * (p - i) / p, 0, 0));
    for (int i = 1; i <= p; ++i) points.push_back(H(0, legs * i / p, 0));
    std::vector<double> knots(static_cast<size_t>(p + 1), 0.0);
    knots.insert(knots.end(), static_cast<size_t>(p), 1.0);
    knots.insert(knots.end(), static_cast<size_t>(p + 1), 2.0);
    return Na3DNurbsCurve(knots, points, p, false);
}

// The closed cubic of exactly the shape of the square of side 20 about the origin, as the
// polyline conversion makes it (its corners are creases, the seam at a corner).
Na3DNurbsCurve closedSquare() {
    Na3DNurbsCurve c;
    NaCurveFromPLineOptions mode2;
    mode2.mode = 2;
    curveFromChain(c, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, true, mode2);
    return c;
}

template <class F>
double worstOver(const Na3DNurbsCurve& c, F distance, double from = 0, double to = 1) {
    double t0 = 0, t1 = 0, worst = 0;
    EXPECT_TRUE(c.getParamRange(t0, t1));
    for (int k = 0; k <= 1000; ++k) {
        Na3DPoint p;
        const double t = t0 + (t1 - t0) * (from + (to - from) * k / 1000.0);
        EXPECT_TRUE(c.getPoint(p, t));
        worst = std::max(worst, distance(p));
    }
    return worst;
}

// Distance of p from the outline of the square of side 20 with corners rounded by r.
double offRoundedSquare(const Na3DPoint& p, double r) {
    const double qx = std::fabs(p.x) - (10 - r), qy = std::fabs(p.y) - (10 - r);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return std::max(std::fabs(outside + std::min(std::max(qx, qy), 0.0) - r), std::fabs(p.z));
}

// Distance of p from the outline of the square of side 20 with corners cut off by d.
double offChamferedSquare(const Na3DPoint& p, double d) {
    const double ax = std::fabs(p.x), ay = std::fabs(p.y);
    return std::max(std::fabs(std::max({ax - 10, ay - 10, (ax + ay - (20 - d)) / std::sqrt(2.0)})),
                    std::fabs(p.z));
}

}  // namespace

// The known answer: the corner of the degree-2 L with r = 1 becomes the quarter circle about
// (1, 1, 0) from (1, 0, 0) to (0, 1, 0), the weight of the corner √2/2, legs straight, two more
// knots and points; at degree 3 the same circle with three more.
TEST(CurveCorners, RightAngleRoundedByTheExactArcAtDegreesTwoAndThree) {
    for (int p : {2, 3}) {
        const Na3DNurbsCurve source = lCurve(p);
        Na3DNurbsCurve round;
        const int N = source.getKnotCount() - 2 * p;
        ASSERT_TRUE(rebuildCurveCorners(round, source, bits(N, {1}), NaRoundCorner(1.0)))
            << "p=" << p;
        EXPECT_EQ(round.getDegree(), p);
        EXPECT_EQ(round.getControlPointCount(), source.getControlPointCount() + p);
        EXPECT_EQ(round.getKnotCount(), source.getKnotCount() + p);
        // The arc's span is [2/3, 4/3]: the last third of the span before, the first after.
        std::vector<double> want = {0, 0, 0};
        if (p == 3) want.push_back(0);
        want.insert(want.end(), static_cast<size_t>(p), 2.0 / 3);
        want.insert(want.end(), static_cast<size_t>(p), 4.0 / 3);
        want.insert(want.end(), static_cast<size_t>(p + 1), 2.0);
        ASSERT_EQ(round.getKnots().size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(round.getKnots()[i], want[i], 1e-12);
        const Na3DPoint centre(1, 1, 0);
        EXPECT_LT(worstOver(round, [&](const Na3DPoint& q) { return std::fabs((q - centre).length() - 1); },
                            1.0 / 3, 2.0 / 3),
                  1e-9)
            << "p=" << p;
        if (p == 2) {
            const Na3DHPoint& corner = round.getHControlPoints()[3];
            EXPECT_NEAR(corner[3], std::sqrt(0.5), 1e-12);
            EXPECT_NEAR(corner[0], 0, 1e-12);
        }
        // The legs stay on their lines, from the far ends to the tangent points.
        EXPECT_LT(worstOver(round, [](const Na3DPoint& q) { return std::fabs(q.y); }, 0, 1.0 / 3),
                  1e-12);
        EXPECT_LT(worstOver(round, [](const Na3DPoint& q) { return std::fabs(q.x); }, 2.0 / 3, 1),
                  1e-12);
        Na3DPoint t1;
        round.getPoint(t1, 2.0 / 3);
        EXPECT_LT((t1 - Na3DPoint(1, 0, 0)).length(), 1e-12);
    }
}

// Every corner of the closed square, the seam's among them, rounded or cut: the curve follows
// the rounded (cut) square exactly, still closes, and its knots stay periodic so that later
// knot edits keep its shape.
TEST(CurveCorners, ClosedSquareRoundedAndChamferedAllRoundAndAtTheSeamAlone) {
    const Na3DNurbsCurve square = closedSquare();
    const int N = square.getKnotCount() - 2 * square.getDegree() - 1;
    ASSERT_EQ(N, 12);
    std::vector<bool> all(static_cast<size_t>(N), true);
    struct Case {
        const char* what;
        const NaCornerConstruction& how;
        std::vector<bool> selected;
        std::function<double(const Na3DPoint&)> off;
    };
    const NaRoundCorner round(1.5);
    const NaCutCorner cut(2.0);
    // The seam is break point 0 (a run of three at the corner (10, -10)).
    const Case cases[] = {
        {"rounded", round, all, [](const Na3DPoint& q) { return offRoundedSquare(q, 1.5); }},
        {"cut", cut, all, [](const Na3DPoint& q) { return offChamferedSquare(q, 2.0); }},
        {"seam rounded", round, bits(N, {0, 1, 2}),
         [](const Na3DPoint& q) {
             return q.x > 0 && q.y < 0 ? offRoundedSquare(q, 1.5) : offRoundedSquare(q, 0.0);
         }},
        {"seam cut", cut, bits(N, {0}),
         [](const Na3DPoint& q) {
             return q.x > 0 && q.y < 0 ? offChamferedSquare(q, 2.0) : offRoundedSquare(q, 0.0);
         }},
    };
    for (const Case& c : cases) {
        Na3DNurbsCurve result;
        ASSERT_TRUE(rebuildCurveCorners(result, square, c.selected, c.how)) << c.what;
        EXPECT_TRUE(result.isClosed());
        EXPECT_LT(worstOver(result, c.off), 1e-9) << c.what;
        double t0, t1;
        result.getParamRange(t0, t1);
        Na3DPoint a, b;
        result.getPoint(a, t0);
        result.getPoint(b, t1);
        EXPECT_LT((a - b).length(), 1e-9) << c.what;
        const std::vector<double>& K = result.getKnots();
        const int n = result.getControlPointCount(), p = result.getDegree();
        ASSERT_EQ(static_cast<int>(K.size()), n + 2 * p + 1);
        for (int i = 1; i <= p; ++i)
            EXPECT_NEAR(K[static_cast<size_t>(i)] - K[static_cast<size_t>(i - 1)],
                        K[static_cast<size_t>(i + n)] - K[static_cast<size_t>(i + n - 1)], 1e-12)
                << c.what;
        Na3DNurbsCurve shifted = result;
        ASSERT_TRUE(NaCurveSurfaceOps::shiftClosedCurveSeam(shifted, 1));
        EXPECT_LT(worstOver(shifted, c.off), 1e-9) << c.what << " after a seam shift";
    }
}

// Parallel legs: straight through, the corner's spans collapse and are removed and the curve
// stays the segment it was; folded back, the corner becomes the parabola through A, C and B.
// Degree 1 is never rounded, but chamfered: the corner point becomes two.
TEST(CurveCorners, ParallelLegsAndLowDegrees) {
    Na3DNurbsCurve line({0, 0, 0, 0, 1, 2, 2, 2, 2},
                        {H(0, 0, 0), H(1, 0, 0), H(3, 0, 0), H(4, 0, 0), H(7, 0, 0)}, 3, false);
    Na3DNurbsCurve straight;
    ASSERT_TRUE(rebuildCurveCorners(straight, line, bits(3, {1}), NaRoundCorner(0.5)));
    EXPECT_LT(worstOver(straight, [](const Na3DPoint& q) {
                  return std::max({std::fabs(q.y), std::fabs(q.z), -q.x, q.x - 7});
              }),
              1e-9);
    Na3DPoint end;
    straight.getPoint(end, straight.getKnots().back());
    EXPECT_LT((end - Na3DPoint(7, 0, 0)).length(), 1e-12);
    // Full multiplicity gives 7 points; the collapsed corner span of the rounding is removed.
    EXPECT_EQ(straight.getControlPointCount(), 7);

    Na3DNurbsCurve fold({0, 0, 0, 1, 1, 2, 2, 2},
                        {H(4, 0, 0), H(2, 0, 0), H(0, 0, 0), H(3, 0, 0), H(6, 0, 0)}, 2, false);
    Na3DNurbsCurve folded;
    ASSERT_TRUE(rebuildCurveCorners(folded, fold, bits(4, {1}), NaRoundCorner(1)));
    // The corner span runs from A through C's pull to B; the legs collapsed and are gone.
    EXPECT_EQ(folded.getControlPointCount(), 3);
    EXPECT_LT((folded.getHControlPoints()[1] - H(0, 0, 0)).length(), 1e-12);

    Na3DNurbsCurve poly({0, 0, 1, 2, 2}, {H(0, 0, 0), H(3, 0, 0), H(3, 4, 0)}, 1, false);
    Na3DNurbsCurve out;
    EXPECT_FALSE(rebuildCurveCorners(out, poly, bits(3, {1}), NaRoundCorner(1)));
    ASSERT_TRUE(rebuildCurveCorners(out, poly, bits(3, {1}), NaCutCorner(1)));
    EXPECT_EQ(out.getControlPointCount(), 4);
    EXPECT_EQ(out.getKnotCount(), 6);
    EXPECT_LT((Na3DPoint(out.getHControlPoints()[1][0], out.getHControlPoints()[1][1], 0) -
               Na3DPoint(2, 0, 0))
                  .length(),
              1e-12);
    EXPECT_LT((Na3DPoint(out.getHControlPoints()[2][0], out.getHControlPoints()[2][1], 0) -
               Na3DPoint(3, 1, 0))
                  .length(),
              1e-12);
    // Only an end of an open curve selected: no corner.
    EXPECT_FALSE(rebuildCurveCorners(out, lCurve(2), bits(4, {0, 3}), NaRoundCorner(1)));
}

// A surface whose u rows are the degree-2 L at three heights: every row is rounded like the
// curve; v, of degree 1, is left alone although lines of it are selected too.
TEST(CurveCorners, SurfaceRowsRoundedLikeTheCurve) {
    const Na3DNurbsCurve l = lCurve(2);
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (const Na3DHPoint& h : l.getHControlPoints()) net.push_back(H(h[0], h[1], iv));
    const Na3DNurbsSurface s(l.getKnots(), {0, 0, 1, 2, 2}, 5, 3, net, 2, 1, false, false);
    // u lines 0..3, then v lines 0..2.
    Na3DNurbsSurface out;
    ASSERT_TRUE(rebuildSurfaceCorners(out, s, bits(7, {1, 2, 5}), NaRoundCorner(1)));
    Na3DNurbsCurve curve;
    ASSERT_TRUE(rebuildCurveCorners(curve, l, bits(4, {1, 2}), NaRoundCorner(1)));
    ASSERT_EQ(out.getControlPointCount(1), curve.getControlPointCount());
    EXPECT_EQ(out.getControlPointCount(2), 3);
    EXPECT_EQ(out.getKnots(1), curve.getKnots());
    EXPECT_EQ(out.getKnots(2), s.getKnots(2));
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < curve.getControlPointCount(); ++iu) {
            Na3DHPoint h;
            out.getHControlPoint(h, static_cast<unsigned>(iu), static_cast<unsigned>(iv));
            const Na3DHPoint& c = curve.getHControlPoints()[static_cast<size_t>(iu)];
            EXPECT_LT((h - Na3DHPoint(c[0], c[1], iv * c[3], c[3])).length(), 1e-12);
        }
}

// Next to a crease row of the other direction the tangent points are slid onto the lines
// through the crease row's tangent points along the cross legs, so that the crease stays
// straight beside the arc.
TEST(CurveCorners, TangentPointsBesideACreaseFollowTheCrease) {
    // u: an L of degree 2 (corner at index 2); v: degree 2 with a crease at row 3. Rows 0..3 are
    // right angles, rows 4..6 open to 60 degrees, each at the height of its row.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 7; ++iv) {
        const double a = iv <= 3 ? M_PI / 2 : M_PI / 3;
        for (int i = 0; i <= 2; ++i) net.push_back(H(4.0 - 2 * i, 0, iv));
        for (int i = 1; i <= 2; ++i) net.push_back(H(2 * i * std::cos(a), 2 * i * std::sin(a), iv));
    }
    const Na3DNurbsSurface s({0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 3, 4, 4, 4}, 5, 7, net, 2,
                             2, false, false);
    Na3DNurbsSurface out;
    ASSERT_TRUE(rebuildSurfaceCorners(out, s, bits(4 + 6, {1, 2}), NaRoundCorner(1)));
    // The arc starts at u index 2 in every row.
    auto T1 = [&out](int row) {
        Na3DPoint p;
        out.getControlPoint(p, 2, static_cast<unsigned>(row));
        return p;
    };
    EXPECT_LT((T1(3) - Na3DPoint(1, 0, 3)).length(), 1e-9);
    // Row 4 on its own would touch its legs √3 from the corner; next to the crease it follows
    // the crease row straight up instead.
    EXPECT_LT((T1(4) - Na3DPoint(1, 0, 4)).length(), 1e-9);
    EXPECT_LT((T1(5) - Na3DPoint(std::sqrt(3.0), 0, 5)).length(), 1e-9);
}

struct CornerCommandTest : CommandFixture {
    Na3DViewNurbsCurve* curve(Na3DNurbsCurve c, std::initializer_list<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
    static Ask<NaCornerOptions> radius(float r, int* asked = nullptr) {
        return [r, asked](NaCornerOptions& o) {
            if (asked) ++*asked;
            o.distance = r;
            return true;
        };
    }
};

// One undo step over every candidate of the list, hidden ones included; the selections are
// cleared; undo restores every figure, redo repeats.
TEST_F(CornerCommandTest, RoundsEveryCandidateOfTheListInOneStep) {
    Na3DViewNurbsCurve* shown = curve(lCurve(2), {1});
    Na3DViewNurbsCurve* hidden = curve(lCurve(3), {2});
    hidden->m_shown = false;
    Na3DViewNurbsCurve* untouched = curve(lCurve(2), {});
    roundCurvesAndSurfaces(doc, radius(1));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lastStepName(), L"曲線、曲面の丸み付け");
    EXPECT_EQ(shown->curve()->getControlPointCount(), 7);
    EXPECT_EQ(hidden->curve()->getControlPointCount(), 10);
    EXPECT_EQ(untouched->curve()->getControlPointCount(), 5);
    EXPECT_FALSE(shown->hasPartSelection());
    doc.OnUndo();
    EXPECT_EQ(shown->curve()->getControlPointCount(), 5);
    EXPECT_EQ(hidden->curve()->getControlPointCount(), 7);
    EXPECT_TRUE(shown->isBreakPointSelected(1));
    doc.OnRedo();
    EXPECT_EQ(hidden->curve()->getControlPointCount(), 10);
}

// The refusals: one bone-bound curve of degree 2 or more anywhere, even unselected; nothing
// but degree-1 curves or open ends selected; a cancelled dialog.
TEST_F(CornerCommandTest, RefusesBonesLowDegreesAndCancel) {
    Na3DViewNurbsCurve* poly = curve(Na3DNurbsCurve({0, 0, 1, 2, 2},
                                                    {H(0, 0, 0), H(3, 0, 0), H(3, 4, 0)}, 1, false),
                                     {1});
    Na3DViewNurbsCurve* l = curve(lCurve(2), {0});
    int asked = 0;
    roundCurvesAndSurfaces(doc, radius(1, &asked));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("この操作は、２次以上の曲線、曲面の区切りを部分選択してから行ってください。"));
    EXPECT_EQ(asked, 0);
    // The chamfer takes the degree-1 curve.
    chamferCurvesAndSurfaces(doc, radius(1, &asked));
    EXPECT_EQ(lastStepName(), L"曲線、曲面の面取り");
    EXPECT_EQ(poly->curve()->getControlPointCount(), 4);

    l->setBreakPointSelected(1, true);
    Na3DViewNurbsCurve* bound = curve(lCurve(2), {});
    boneGroup()->addFigure(bound, new Na3DViewFigureGroup::OneFigData);
    messages.texts.clear();
    roundCurvesAndSurfaces(doc, radius(1, &asked));
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneVertexMessage)});
    EXPECT_EQ(l->curve()->getControlPointCount(), 5);

    doc.m_groups.back()->removeFigure(bound);
    messages.texts.clear();
    roundCurvesAndSurfaces(doc, [](NaCornerOptions&) { return false; });
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(l->curve()->getControlPointCount(), 5);
}

TEST_F(CornerCommandTest, SurfaceRoundedAlongItsSelectedLine) {
    const Na3DNurbsCurve l = lCurve(2);
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 2; ++iv)
        for (const Na3DHPoint& h : l.getHControlPoints()) net.push_back(H(h[0], h[1], iv));
    auto* f = add(new Na3DViewNurbsSurface(
                      new Na3DNurbsSurface(l.getKnots(), {0, 0, 1, 1}, 5, 2, net, 2, 1, false, false),
                      nullptr),
                  false);
    f->setBreakLineSelected(1, true);
    roundCurvesAndSurfaces(doc, radius(1));
    EXPECT_EQ(f->surface()->getControlPointCount(1), 7);
    EXPECT_FALSE(f->hasPartSelection());
    doc.OnUndo();
    EXPECT_EQ(f->surface()->getControlPointCount(1), 5);
    EXPECT_TRUE(f->isBreakLineSelected(1));
}

// The dialogs' OK rules: the rounding refuses a radius of 0 and keeps only confirmed values; the
// chamfer refuses 0 as well but remembers whatever the field holds when it closes.
TEST(CornerDialogs, RadiusAndDistanceChecks) {
    MessageSink sink;
    NaRoundCurveAndSurfaceDlg::remembered().distance = 1.0f;
    {
        NaRoundCurveAndSurfaceDlg d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("曲線/曲面の丸み付け"));
        EXPECT_EQ(d.distanceEdit()->text(), QStringLiteral("1"));
        d.distanceEdit()->setText(QStringLiteral("0"));
        d.accept();
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral("半径には、０より大きな値を指定して下さい。")});
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.distanceEdit()->setText(QStringLiteral("2.5"));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(NaRoundCurveAndSurfaceDlg::remembered().distance, 2.5f);
    {
        NaRoundCurveAndSurfaceDlg d;
        d.distanceEdit()->setText(QStringLiteral("7"));
        d.reject();
    }
    EXPECT_EQ(NaRoundCurveAndSurfaceDlg::remembered().distance, 2.5f);

    sink.texts.clear();
    {
        NaCutCornerOfCurveAndSurfaceDlg d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("曲線/曲面の面取り"));
        d.distanceEdit()->setText(QStringLiteral("0"));
        d.accept();
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral("距離は、0より大きな値を指定して下さい。")});
        d.reject();
    }
    // The cancelled 0 is what the next opening shows.
    EXPECT_EQ(NaCutCornerOfCurveAndSurfaceDlg::remembered().distance, 0.0f);
    NaCutCornerOfCurveAndSurfaceDlg::remembered().distance = 1.0f;
}
