// The control-point 2D offset of planar curves.
#include "CommandTestSupport.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// Builds a degree 1 curve whose control points, all of weight 1, are the corners of the polygon,
// so expected offsets can be worked out by hand.
Na3DNurbsCurve polygon(const std::vector<Na3DPoint>& p, bool closed) {
    std::vector<Na3DHPoint> h;
    for (const Na3DPoint& q : p) h.emplace_back(q.x, q.y, q.z, 1);
    std::vector<double> k;
    // A closed curve needs one knot more than an open one: four closed points take 0 to 6, three
    // open points take 0, 0, 1, 2, 2, with the end knots doubled so that the curve reaches its end
    // points.
    const size_t count = closed ? p.size() + 3 : p.size() + 2;
    if (closed) {
        for (size_t i = 0; i < count; ++i) k.push_back(double(i));
    } else {
        k.push_back(0);
        for (size_t i = 0; i < p.size(); ++i) k.push_back(double(i));
        k.push_back(double(p.size() - 1));
    }
    return Na3DNurbsCurve(k, h, 1, closed);
}

Na3DPoint point(const Na3DNurbsCurve& c, unsigned i) {
    Na3DPoint p;
    c.getControlPoint(p, i);
    return p;
}

const Na3DPoint X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

}  // namespace

TEST(CurveOffset, NormalsAndMovedPolygons) {
    const std::vector<Na3DPoint> ccw = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Na3DPoint> cw = ccw;
    // Reversing also changes which corner comes first: point 0 is now (0, 1, 0), and moving both
    // its edges inwards by 0.5 gives (0.5, 0.5, 0).
    std::reverse(cw.begin(), cw.end());
    struct Case {
        std::vector<Na3DPoint> points;
        bool closed;
        Na3DPoint normal, firstMoved;
    };
    // Each edge moves along its direction crossed with the normal: X × Z = -Y takes the lower edge
    // of the counter-clockwise square outwards, and point 0 lands where its two moved edges meet.
    const std::vector<Case> cases = {
        // Counter-clockwise: outwards; clockwise: the normal turned up, so inwards.
        {ccw, true, Z, {-0.5, -0.5, 0}},
        {cw, true, Z, {0.5, 0.5, 0}},
        // Straight along X with Z up: the offset plane holds the line and Z, so it moves along -Z.
        {{{0, 0, 0}, {2, 0, 0}}, false, {0, -1, 0}, {0, 0, -0.5}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Na3DNurbsCurve curve = polygon(c.points, c.closed);
        Na3DPoint N;
        // Asserted rather than expected, since the offsets below use N.
        ASSERT_TRUE(curvePlaneNormal(N, curve, X, Y, Z)) << i;
        EXPECT_LT((N - c.normal).length(), 1e-12) << i;
        const Na3DNurbsCurve moved = offsetControlPoints(curve, N, 0.5);
        ASSERT_EQ(moved.getControlPointCount(), curve.getControlPointCount()) << i;
        EXPECT_LT((point(moved, 0) - c.firstMoved).length(), 1e-9) << i;
        EXPECT_EQ(moved.getKnots(), curve.getKnots());
        // d = 0 gives the source back.
        const Na3DNurbsCurve same = offsetControlPoints(curve, N, 0);
        for (int k = 0; k < curve.getControlPointCount(); ++k)
            EXPECT_LT((point(same, unsigned(k)) - point(curve, unsigned(k))).length(), 1e-12);
    }
    // A normal with more negative components is turned over.
    Na3DPoint N;
    // The edges run along Z and then Y, and Z × Y = -X, which has to come back as X.
    ASSERT_TRUE(curvePlaneNormal(N, polygon({{2, 0, 0}, {2, 0, 1}, {2, 1, 1}}, false), X, Y, Z));
    EXPECT_LT((N - X).length(), 1e-12);
    // The first three points lie in z = 0 and the fourth at z = 1, so no single plane holds them.
    EXPECT_FALSE(
        curvePlaneNormal(N, polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, false), X, Y, Z));
}

TEST_F(CommandFixture, CurveOffsetSkipsNonPlanarCurvesWithAMessage) {
    add(new Na3DViewNurbsCurve(
        new Na3DNurbsCurve(polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true)), nullptr));
    add(new Na3DViewNurbsCurve(
        new Na3DNurbsCurve(polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, false)), nullptr));
    // The callback stands in for the dialog: it fills in the options, and true confirms them.
    offsetCurves2D(doc, [](NaCurveOffsetOptions& o) {
        o.distance = 1;
        return true;
    });
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("平面上にない曲線がありました。これらはオフセットされません。"));
    // Two sources plus one copy: the planar square is still offset although the other curve is
    // skipped.
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(lastStepName(), L"曲線の制御点オフセット");
    // Leaves the non-planar curve as the only one selected, which brings the other message and
    // adds no figure.
    for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(false);
    at(1)->setSelected(true);
    offsetCurves2D(doc, [](NaCurveOffsetOptions&) { return true; });
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], QStringLiteral("平面上にない曲線はオフセットできません。"));
    EXPECT_EQ(count(), 3u);
}
