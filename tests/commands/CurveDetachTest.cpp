// Detach: curves and surfaces cut at their selected break points and lines.
#include "CommandTestSupport.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

struct DetachTest : CommandFixture {
    // Adds a figure holding its own copy of c, so the caller's curve stays untouched for
    // comparison after the detach.
    Na3DViewNurbsCurve* curve(const Na3DNurbsCurve& c, std::vector<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
    // Null when the figure at i is not a curve, which is why the first test asserts on it before
    // reading the pieces.
    Na3DViewNurbsCurve* curveAt(size_t i) const { return dynamic_cast<Na3DViewNurbsCurve*>(at(i)); }
};

}  // namespace

// The open curve has two inner cuts and gives three pieces; the closed one has a single cut and
// gives one open curve, so two figures become four.
TEST_F(DetachTest, OpenCurveCutTwiceAndClosedCurveOpenedAtItsSeam) {
    const Na3DNurbsCurve source = wave();
    Na3DViewNurbsCurve* f = curve(source, {1, 3});
    Na3DNurbsCurve square;
    ASSERT_TRUE(curveFromChain(square, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, {2, 0}));
    curve(square, {0});
    detachPieces(doc);
    EXPECT_EQ(lastStepName(), L"切り離す");
    ASSERT_EQ(count(), 4u);
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_NE(curveAt(k), nullptr);
        EXPECT_FALSE(curveAt(k)->curve()->isClosed());
        // The distance is taken from the piece to the source, since a piece is shorter than its
        // source. It shows that a piece lies on the wave but not where it ends, hence the end
        // point check below.
        EXPECT_LT(offCurve(*curveAt(k)->curve(), source, 200), 1e-9) << k;
    }
    Na3DPoint cut;
    source.getPoint(cut, 1.0);
    double t0 = 0, t1 = 0;
    // The end parameter is read from the piece itself, so the check does not rely on the piece
    // keeping the source's parameters.
    curveAt(0)->curve()->getParamRange(t0, t1);
    Na3DPoint end;
    curveAt(0)->curve()->getPoint(end, t1);
    EXPECT_LT((end - cut).length(), 1e-9);
    const Na3DNurbsCurve& opened = *curveAt(3)->curve();
    EXPECT_FALSE(opened.isClosed());
    EXPECT_LT(offCurve(opened, square, 200), 1e-9);
    doc.OnUndo();
    ASSERT_EQ(count(), 2u);
    // Pointers are compared: undo must bring back the same figure object, not an equal copy.
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(f));
}

// Break points 0 and 4 are the two ends of the wave, where there is nothing to separate. The
// figure object stays in the list, yet a step name is still recorded.
TEST_F(DetachTest, OnlyTheEndsOfAnOpenCurveCutNothing) {
    Na3DViewNurbsCurve* f = curve(wave(), {0, 4});
    detachPieces(doc);
    EXPECT_EQ(lastStepName(), L"切り離す");
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(f));
}

TEST_F(DetachTest, SurfaceCutOnceInUAndTwiceInVWithItsTextureContinued) {
    std::vector<Na3DHPoint> net;
    // u runs fastest in the net, 4 points per row. The uneven knot intervals below keep a piece's
    // share of the range different from its share of the lines.
    for (int v = 0; v < 6; ++v)
        for (int u = 0; u < 4; ++u) net.emplace_back(u, v, (u * v) % 3, 1);
    auto* s = add(new Na3DViewNurbsSurface(
                      new Na3DNurbsSurface({0, 0, 0, 1, 3, 3, 3}, {0, 0, 0, 0, 1, 4, 5, 5, 5, 5}, 4,
                                           6, net, 2, 3, false, false),
                      nullptr),
                  false);
    auto* mapping = new NaSurfaceTexMapping;
    mapping->scaleU = 3.0f;
    mapping->offsetV = 1.0f;
    s->setTexture(mapping, 2);
    // Copied before the cut, so the comparison does not depend on the figure that the pieces
    // replace.
    const Na3DNurbsSurface source = *s->surface();
    const int uLines = s->getBreakLineCount(1);
    ASSERT_EQ(uLines, 3);
    s->setBreakLineSelected(1, true);           // u = 1
    s->setBreakLineSelected(uLines + 1, true);  // v = 1
    s->setBreakLineSelected(uLines + 2, true);  // v = 4
    detachPieces(doc);
    ASSERT_EQ(count(), 6u);
    // u-major: u in [0,1] with v pieces [0,1], [1,4], [4,5], then u in [1,3].
    const double uStart[2] = {0, 1}, uLen[2] = {1, 2};
    const double vStart[3] = {0, 1, 4}, vLen[3] = {1, 3, 1};
    for (size_t k = 0; k < 6; ++k) {
        auto* piece = dynamic_cast<Na3DViewNurbsSurface*>(at(k));
        ASSERT_NE(piece, nullptr);
        const size_t a = k / 3, b = k % 3;
        const NaSurfaceTexMapping* t = piece->getTexture(2);
        ASSERT_NE(t, nullptr) << k;
        // Each piece takes its share of the source's mapping: offset + scale * start / range, and
        // scale * length / range. For k = 4 (u in [1,3], v in [1,4]) that is offsetU 3 * 1/3 = 1,
        // scaleU 3 * 2/3 = 2, offsetV 1 + 1/5 = 1.2 and scaleV 3/5 = 0.6.
        EXPECT_FLOAT_EQ(t->offsetU, float(3.0 * uStart[a] / 3));
        EXPECT_FLOAT_EQ(t->scaleU, float(3.0 * uLen[a] / 3));
        EXPECT_FLOAT_EQ(t->offsetV, float(1.0 + vStart[b] / 5));
        EXPECT_FLOAT_EQ(t->scaleV, float(vLen[b] / 5));
        // The piece's middle lies on the source.
        double u0, u1, v0, v1;
        piece->surface()->getParamRange(u0, u1, 1);
        piece->surface()->getParamRange(v0, v1, 2);
        Na3DPoint p, q;
        piece->surface()->getPoint(p, (u0 + u1) / 2, (v0 + v1) / 2);
        double su = 0, sv = 0;
        ASSERT_TRUE(NaCurveSurfaceOps::getNearestSurfaceParams(su, sv, p.x, p.y, p.z, source));
        source.getPoint(q, su, sv);
        EXPECT_LT((p - q).length(), 1e-7) << k;
    }
}
