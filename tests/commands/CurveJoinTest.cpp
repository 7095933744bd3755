// Curve join: splices and bridges with their knot vectors, and the command's candidates.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// A cubic Bézier on the x axis from a to b, with the weight of its first and last points.
Na3DNurbsCurve bezier(double a, double b, double w0 = 1, double w3 = 1, double y = 0) {
    // Coordinates are stored multiplied by the weight, so a weight changes the stored point but
    // not its position: bezier(3, 6, 2, 1) starts with (6, 0, 0, 2), still at x = 3.
    auto at = [&](double x, double w) { return Na3DHPoint(x * w, y * w, 0, w); };
    return Na3DNurbsCurve(
        {0, 0, 0, 0, 1, 1, 1, 1},
        {at(a, w0), at(a + (b - a) / 3, 1), at(a + 2 * (b - a) / 3, 1), at(b, w3)}, 3, false);
}

// The position at one end of the curve, taken from its own parameter range because a joined
// curve's range grows with its spans.
Na3DPoint pointAt(const Na3DNurbsCurve& c, bool start) {
    double t0 = 0, t1 = 0;
    c.getParamRange(t0, t1);
    Na3DPoint p;
    c.getPoint(p, start ? t0 : t1);
    return p;
}

}  // namespace

// The flags name the end of each curve that takes part: here the end of the first at x = 3 and the
// start of the second at x = 5. The gap is filled by one cubic span that shares its end points
// with both curves and adds two handles, 4 + 2 + 4 = 10 points. Each inner knot has multiplicity
// 3, so the three spans keep their own shapes.
TEST(JoinCurves, BridgeOfTwoCubicsKnownAnswer) {
    Na3DNurbsCurve joined;
    ASSERT_TRUE(joinCurves(joined, bezier(0, 3), false, bezier(5, 8), true));
    EXPECT_EQ(joined.getControlPointCount(), 10);
    EXPECT_EQ(joined.getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    Na3DPoint h;
    joined.getControlPoint(h, 4);
    EXPECT_EQ(h, Na3DPoint(4, 0, 0));  // on the first curve's last leg, half the gap away

    // Equal positions with different weights are bridged, not spliced.
    ASSERT_TRUE(joinCurves(joined, bezier(0, 3), false, bezier(3, 6, 2, 1), true));
    EXPECT_EQ(joined.getControlPointCount(), 10);
    // The same with equal weights is a splice.
    ASSERT_TRUE(joinCurves(joined, bezier(0, 3), false, bezier(3, 6), true));
    // The shared end point is merged, 4 + 4 - 1 = 7, and no span is put in between, which leaves a
    // single inner knot of multiplicity 3.
    EXPECT_EQ(joined.getControlPointCount(), 7);
    EXPECT_EQ(joined.getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
}

// In every case the result runs in A's direction. B is reversed exactly when the two flags are
// equal, since two starts or two ends cannot follow each other head to tail.
TEST(JoinCurves, EveryPairingOfEndsKeepsBothShapesAndTheKnotCount) {
    // A runs 0 -> 3 on y = 0; B runs 3 -> 6 (or reversed) bending away on y.
    struct Case {
        bool startOfA, startOfB;
        Na3DNurbsCurve a, b;
        Na3DPoint first, last;
    };
    const Na3DNurbsCurve A = bezier(0, 3);
    std::vector<Case> cases = {
        {false, true, A, bezier(3, 6), {0, 0, 0}, {6, 0, 0}},             // A, then B
        {true, false, A, bezier(-3, 0), {-3, 0, 0}, {3, 0, 0}},           // B, then A
        {false, false, A, bezier(6, 3), {0, 0, 0}, {6, 0, 0}},            // A, then B reversed
        {true, true, A, bezier(0, -3), {-3, 0, 0}, {3, 0, 0}},            // B reversed, then A
        {false, true, A, bezier(5, 8, 1, 1, 1), {0, 0, 0}, {8, 1, 0}},    // bridged
        {true, true, A, bezier(-2, -5, 1, 1, 1), {-5, 1, 0}, {3, 0, 0}},  // bridged, reversed
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Na3DNurbsCurve j;
        ASSERT_TRUE(joinCurves(j, c.a, c.startOfA, c.b, c.startOfB)) << i;
        // A knot vector must hold points + degree + 1 values; a splice that dropped a point but
        // not its knot would fail here.
        EXPECT_EQ(j.getKnotCount(), j.getControlPointCount() + j.getDegree() + 1) << i;
        EXPECT_LT((pointAt(j, true) - c.first).length(), 1e-9) << i;
        EXPECT_LT((pointAt(j, false) - c.last).length(), 1e-9) << i;
        // Each input is measured against the joined curve, not the other way round, so the span of
        // a bridge does not count as a deviation.
        EXPECT_LT(offCurve(c.a, j, 50), 1e-7) << i;
        EXPECT_LT(offCurve(c.b, j, 50), 1e-7) << i;
    }
}

TEST(JoinCurves, DegreesAreRaisedToTheLargestAndTheBridgeIsStraightBetweenItsHandles) {
    const Na3DNurbsCurve quad({0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, 2,
                              false);
    const Na3DNurbsCurve quad2({0, 0, 0, 1, 1, 1}, {{5, 0, 0, 1}, {6, 1, 0, 1}, {7, 0, 0, 1}}, 2,
                               false);
    Na3DNurbsCurve j;
    // Both inputs are quadratic, yet the bridged result is cubic: the degree here does not stay at
    // the larger of the two.
    ASSERT_TRUE(joinCurves(j, quad, false, quad2, true));
    EXPECT_EQ(j.getDegree(), 3);
    Na3DNurbsCurve quintic = bezier(-6, -1);
    // Raising the cubic by 2 gives degree 5 and 6 points without changing its shape.
    ASSERT_TRUE(NaCurveSurfaceOps::elevateCurveDegree(quintic, 2));
    ASSERT_TRUE(joinCurves(j, quintic, false, quad2, true));
    EXPECT_EQ(j.getDegree(), 5);
    const int nF = quintic.getControlPointCount();
    Na3DPoint h1, m1, m2, h2;
    // At degree 5 the bridge has four inner points. The first curve fills indices 0 to nF - 1, so
    // they sit at nF to nF + 3: a handle at each side and two points that divide the line between
    // the handles into thirds.
    j.getControlPoint(h1, unsigned(nF));
    j.getControlPoint(m1, unsigned(nF + 1));
    j.getControlPoint(m2, unsigned(nF + 2));
    j.getControlPoint(h2, unsigned(nF + 3));
    EXPECT_LT((m1 - (h1 + (h2 - h1) * (1.0 / 3))).length(), 1e-12);
    EXPECT_LT((m2 - (h1 + (h2 - h1) * (2.0 / 3))).length(), 1e-12);
    EXPECT_EQ(j.getControlPointCount(), nF + 6 + 5 - 1);  // the quadratic raised to 6 points
}

namespace {

struct JoinTest : CommandFixture {
    // A single Bézier span has just two break points, 0 at its start and 1 at its end, so the
    // indices passed in choose the end to join.
    Na3DViewNurbsCurve* curve(const Na3DNurbsCurve& c, std::vector<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
};

}  // namespace

// The first curve has no end selected and is passed over; the last is a third candidate and must
// keep both its place and its selection.
TEST_F(JoinTest, FirstTwoCandidatesOfTheWholeListJoinInOneStep) {
    Na3DViewNurbsCurve* other = curve(bezier(10, 12), {});
    Na3DViewNurbsCurve* a = curve(bezier(0, 3), {1});
    a->m_shown = false;                                   // hidden figures are candidates too
    Na3DViewNurbsCurve* b = curve(bezier(3, 6), {0, 1});  // both ends: its start counts
    Na3DViewNurbsCurve* third = curve(bezier(20, 23), {0});
    joinCurveFigures(doc);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(lastStepName(), L"曲線の連結");
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(other));
    EXPECT_EQ(at(1), static_cast<Na3DViewFigureBase*>(third));
    EXPECT_TRUE(third->isBreakPointSelected(0));
    auto* joined = dynamic_cast<Na3DViewNurbsCurve*>(at(2));
    ASSERT_NE(joined, nullptr);
    // Seven points prove that b's start was used: it meets a's end at x = 3 and is spliced. Taking
    // b's end at x = 6 would have needed a bridge and given 10.
    EXPECT_EQ(joined->curve()->getControlPointCount(), 7);
    doc.OnUndo();
    ASSERT_EQ(count(), 4u);
    // Undo puts both sources back at their former positions in the list, as the same objects.
    EXPECT_EQ(at(1), static_cast<Na3DViewFigureBase*>(a));
    EXPECT_EQ(at(2), static_cast<Na3DViewFigureBase*>(b));
}

// Two refusals in turn: first the second curve is bound to a bone, then it is free but no longer
// selected, so only one candidate is left.
TEST_F(JoinTest, TooFewCandidatesTellWhyAndChangeNothing) {
    curve(bezier(0, 3), {1});
    Na3DViewNurbsCurve* bone = curve(bezier(3, 6), {0});
    boneGroup()->addFigure(bone, nullptr);
    joinCurveFigures(doc);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], q(kNaBoneVertexMessage));
    doc.m_groups.back()->removeFigure(bone);
    bone->setGroup(nullptr);
    // Without this the two curves would be a valid pair and the second call would join them
    // instead of refusing.
    bone->setBreakPointSelected(0, false);
    joinCurveFigures(doc);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(
        messages.texts[1],
        QStringLiteral("この操作は、開いた二つの曲線の端点を部分選択してから行ってください。"));
    // Neither refusal may leave an undo step behind.
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(count(), 2u);
}
