// Smoothing the corners of selected creases.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// A cubic with a triple knot at 1 (break points 1, 2, 3) whose corner P3 sits at the origin
// between A = P2 and B = P4.
Na3DNurbsCurve* creased(const Na3DPoint& a, const Na3DPoint& b) {
    return new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
                              {{3, 0, 0, 1},
                               {2, 0, 0, 1},
                               {a.x, a.y, a.z, 1},
                               {0, 0, 0, 1},
                               {b.x, b.y, b.z, 1},
                               {b.x, b.y + 1, b.z, 1},
                               {b.x, b.y + 2, b.z, 1}},
                              3, false);
}

struct SmoothTest : CommandFixture {
    Na3DViewNurbsCurve* curve(Na3DNurbsCurve* c, std::vector<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(c, nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
};

Na3DPoint point(const Na3DNurbsCurve& c, unsigned i) {
    Na3DPoint p;
    c.getControlPoint(p, i);
    return p;
}

}  // namespace

TEST_F(SmoothTest, RightAngleCreaseKnownAnswerOnceForTheWholeCrease) {
    Na3DViewNurbsCurve* f = curve(creased({1, 0, 0}, {0, 2, 0}), {1, 2, 3});
    // The whole list counts: a hidden curve's selected crease is smoothed too.
    Na3DViewNurbsCurve* hidden = curve(creased({1, 0, 0}, {0, 2, 0}), {2});
    hidden->m_shown = false;
    const std::vector<double> knots = f->curve()->getKnots();
    smoothCreases(doc);
    EXPECT_LT((point(*hidden->curve(), 2) - Na3DPoint(std::sqrt(0.5), -std::sqrt(0.5), 0)).length(),
              1e-12);
    EXPECT_EQ(lastStepName(), L"折り目を滑らかにする");
    const double r = std::sqrt(0.5);
    EXPECT_LT((point(*f->curve(), 2) - Na3DPoint(r, -r, 0)).length(), 1e-12);
    EXPECT_LT((point(*f->curve(), 4) - Na3DPoint(-std::sqrt(2.0), std::sqrt(2.0), 0)).length(),
              1e-12);
    EXPECT_EQ(point(*f->curve(), 3), Na3DPoint(0, 0, 0));
    EXPECT_EQ(f->curve()->getKnots(), knots);
    EXPECT_TRUE(f->isBreakPointSelected(2));  // the selection stays
    doc.OnUndo();
    EXPECT_EQ(point(*f->curve(), 2), Na3DPoint(1, 0, 0));
}

TEST_F(SmoothTest, StraightCornerMovesNothingButIsRecordedAndLowDegreesRefuse) {
    Na3DViewNurbsCurve* f = curve(creased({1, 0, 0}, {-2, 0, 0}), {1});
    smoothCreases(doc);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(point(*f->curve(), 4), Na3DPoint(-2, 0, 0));
    f->setBreakPointSelected(1, false);

    auto* quad =
        curve(new Na3DNurbsCurve(
                  {0, 0, 0, 1, 1, 2, 2, 2},
                  {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}}, 2, false),
              {1});
    smoothCreases(doc);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral(
                  "この操作は、三次以上の曲線、曲面の折り目を部分選択してから行ってください。"));
    // A bone-bound cubic anywhere refuses the command, even with another candidate.
    quad->setBreakPointSelected(1, false);
    f->setBreakPointSelected(1, true);
    Na3DViewNurbsCurve* bone = curve(creased({1, 0, 0}, {0, 2, 0}), {});
    boneGroup()->addFigure(bone, nullptr);
    smoothCreases(doc);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], q(kNaBoneVertexMessage));
    EXPECT_EQ(steps(), 1);
}

TEST_F(SmoothTest, CrossingCreasesOfASurfaceCompleteTheParallelograms) {
    // Bicubic, 7 x 7 points, a crease (triple knot) in the middle of each direction: corner
    // lines 3 in u and in v; the net is bent along both creases.
    const std::vector<double> k = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 7; ++v)
        for (int u = 0; u < 7; ++u)
            net.emplace_back(u, v, std::abs(u - 3) + 0.5 * std::abs(v - 3), 1);
    auto* f = add(new Na3DViewNurbsSurface(
                      new Na3DNurbsSurface(k, k, 7, 7, net, 3, 3, false, false), nullptr),
                  false);
    const int uLines = f->getBreakLineCount(1);
    f->setBreakLineSelected(1, true);
    f->setBreakLineSelected(uLines + 1, true);
    smoothCreases(doc);
    EXPECT_TRUE(messages.texts.isEmpty());
    const Na3DNurbsSurface& s = *f->surface();
    auto P = [&s](int u, int v) {
        Na3DPoint p;
        s.getControlPoint(p, unsigned(u), unsigned(v));
        return p;
    };
    // Along every row crossing the u crease the three points are in line through the corner.
    for (int v : {0, 1, 5, 6}) {
        const Na3DPoint e = P(2, v) - P(3, v), g = P(4, v) - P(3, v);
        EXPECT_LT(crossProduct(e, g).length(), 1e-9) << v;
        EXPECT_LT(dotProduct(e, g), 0) << v;
    }
    for (int du : {-1, 1})
        for (int dv : {-1, 1})
            EXPECT_LT((P(3 + du, 3 + dv) - (P(3 + du, 3) + P(3, 3 + dv) - P(3, 3))).length(), 1e-9)
                << du << " " << dv;
}
