// Surface join, surface edge extrusion and surface offset.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

const std::vector<double> kBezier = {0, 0, 0, 0, 1, 1, 1, 1};

// A bicubic patch over [x0, x0 + 3] x [0, 3], gently curved; `wave` moves its first column
// (the u minimum edge) up by `edgeLift`; `w` weighs its second column.
Na3DNurbsSurface patch(double x0, double edgeLift = 0.0, double w = 1.0) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu) {
            const double x = x0 + iu;
            const double z = 0.2 * std::sin(x) * std::cos(iv) + (iu == 0 ? edgeLift : 0.0);
            net.push_back(H(x, iv, z, iu == 1 ? w : 1.0));
        }
    return Na3DNurbsSurface(kBezier, kBezier, 4, 4, net, 3, 3, false, false);
}

Na3DPoint at(const Na3DNurbsSurface& s, double u, double v) {
    Na3DPoint p;
    EXPECT_TRUE(s.getPoint(p, u, v));
    return p;
}

Na3DPoint controlPoint(const Na3DNurbsSurface& s, int iu, int iv) {
    Na3DPoint p;
    s.getControlPoint(p, static_cast<unsigned>(iu), static_cast<unsigned>(iv));
    return p;
}

// Largest distance between `a` at (u, v) and `b` at (u + du, v) over a grid of A's range.
double deviation(const Na3DNurbsSurface& a, const Na3DNurbsSurface& b, double du) {
    double worst = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double u = i / 40.0, v = j / 40.0;
            worst = std::max(worst, (at(a, u, v) - at(b, u + du, v)).length());
        }
    return worst;
}

// A cylinder of radius 2 about the z axis: closed cubic rows of 8 points counter-clockwise,
// three rows from z0 up to z0 + 3 (open quadratic in v).
Na3DNurbsSurface tube(double z0 = 0) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 8; ++iu)
            net.push_back(
                H(2 * std::cos(iu * M_PI / 4), 2 * std::sin(iu * M_PI / 4), z0 + 1.5 * iv));
    std::vector<double> ku;
    for (int i = 0; i < 15; ++i) ku.push_back(i);
    return Na3DNurbsSurface(ku, {0, 0, 0, 1, 1, 1}, 8, 3, net, 3, 2, true, false);
}

struct SurfaceCommandTest : CommandFixture {
    Na3DViewNurbsSurface* surface(const Na3DNurbsSurface& s, std::initializer_list<int> lines,
                                  bool selected = false) {
        auto* f = add(new Na3DViewNurbsSurface(new Na3DNurbsSurface(s), nullptr), selected);
        for (int l : lines) f->setBreakLineSelected(l, true);
        return f;
    }
};

}  // namespace

// Edges that coincide row by row are spliced (the shared column once); others get a bridge of
// one span, two handle columns for bicubics. Either way the joined surface is A over [0, 1] and
// B after the joint, and its knots match its points.
TEST(SurfaceJoin, SplicedOrBridgedKeepingBothShapes) {
    Na3DNurbsSurface joined;
    // Splice: B starts where A ends; weights differ inside, the edges agree.
    const Na3DNurbsSurface a = patch(0), b = patch(3, 0.0, 0.6);
    ASSERT_TRUE(joinSurfaces(joined, a, kSurfaceEdgeUMax, b, kSurfaceEdgeUMin));
    EXPECT_EQ(joined.getControlPointCount(1), 7);
    EXPECT_EQ(joined.getKnots(1), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_LT(deviation(a, joined, 0), 1e-9);
    EXPECT_LT(deviation(b, joined, 1), 1e-9);

    // Bridge: a gap of 1 between the edges.
    const Na3DNurbsSurface far = patch(4);
    ASSERT_TRUE(joinSurfaces(joined, a, kSurfaceEdgeUMax, far, kSurfaceEdgeUMin));
    EXPECT_EQ(joined.getControlPointCount(1), 10);
    EXPECT_EQ(joined.getKnotCount(1), 10 + 3 + 1);
    EXPECT_EQ(joined.getKnots(1), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_LT(deviation(a, joined, 0), 1e-9);
    EXPECT_LT(deviation(far, joined, 2), 1e-9);
    // The handles leave A and reach B along their last legs, half the gap long.
    for (int j = 0; j < 4; ++j) {
        const Na3DPoint E = controlPoint(a, 3, j), P = controlPoint(a, 2, j);
        const Na3DPoint G = controlPoint(far, 0, j), Q = controlPoint(far, 1, j);
        const double d = 0.5 * (E - G).length();
        EXPECT_LT((controlPoint(joined, 4, j) - (E + (E - P).normalized() * d)).length(), 1e-9);
        EXPECT_LT((controlPoint(joined, 5, j) - (G + (G - Q).normalized() * d)).length(), 1e-9);
    }

    // A's v maximum edge joined to B's u minimum: A is turned so that the joint lies at its u
    // maximum; the joined surface still contains A's shape and B's.
    const Na3DNurbsSurface top = patch(0);
    Na3DNurbsSurface turned;
    ASSERT_TRUE(joinSurfaces(turned, top, kSurfaceEdgeVMax, patch(10), kSurfaceEdgeUMin));
    EXPECT_EQ(turned.getKnotCount(1), turned.getControlPointCount(1) + 3 + 1);
    // u of the joined surface runs along A's v: A(u, v) = J(v, u).
    double worst = 0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            worst = std::max(worst, (at(top, i / 10.0, j / 10.0) - at(turned, j / 10.0, i / 10.0)).length());
    EXPECT_LT(worst, 1e-9);
}

// Two tubes joined rim to rim: the joint runs around the tubes, so the joined surface is
// closed along it; a surface whose along direction is open does not join a closed one.
TEST(SurfaceJoin, ClosedAlongDirections) {
    const Na3DNurbsSurface low = tube(), high = tube(3);
    Na3DNurbsSurface joined;
    ASSERT_TRUE(joinSurfaces(joined, low, kSurfaceEdgeVMax, high, kSurfaceEdgeVMin));
    EXPECT_TRUE(joined.isClosed(2));
    EXPECT_FALSE(joined.isClosed(1));
    // The rims coincide: spliced, each tube raised to degree 3 across (4 rings), 4 + 4 - 1.
    EXPECT_EQ(joined.getControlPointCount(1), 7);
    EXPECT_EQ(joined.getKnotCount(1), joined.getControlPointCount(1) + joined.getDegree(1) + 1);
    // Its rings lie on the cylinder from z = 0 to z = 6.
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            double u0, u1, v0, v1;
            joined.getParamRange(u0, u1, 1);
            joined.getParamRange(v0, v1, 2);
            const Na3DPoint p = at(joined, u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * j / 20);
            EXPECT_GE(p.z, -1e-9);
            EXPECT_LE(p.z, 6 + 1e-9);
        }
    EXPECT_FALSE(joinSurfaces(joined, patch(0), kSurfaceEdgeUMax, low, kSurfaceEdgeVMin));
}

TEST_F(SurfaceCommandTest, JoinCandidatesRecordAndUndo) {
    // u lines 0, 1 then v lines 2, 3 on each patch.
    Na3DViewNurbsSurface* trimmedLike = surface(patch(-5), {});
    Na3DViewNurbsSurface* a = surface(patch(0), {1});
    Na3DViewNurbsSurface* b = surface(patch(3), {0});
    Na3DViewNurbsSurface* third = surface(patch(6), {0});
    (void)trimmedLike;
    joinSurfaceFigures(doc);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
    EXPECT_EQ(lastStepName(), L"曲面の連結");
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(1), third);
    auto* joined = dynamic_cast<Na3DViewNurbsSurface*>(at(2));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->surface()->getControlPointCount(1), 7);
    doc.OnUndo();
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(at(1), a);
    EXPECT_EQ(at(2), b);

    // Only one candidate: the message; a bone-bound one counts as met.
    b->setBreakLineSelected(0, false);
    third->setBreakLineSelected(0, false);
    boneGroup()->addFigure(b, new Na3DViewFigureGroup::OneFigData);
    b->setBreakLineSelected(0, true);
    messages.texts.clear();
    joinSurfaceFigures(doc);
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneVertexMessage)});
    doc.m_groups.back()->removeFigure(b);
    b->setBreakLineSelected(0, false);
    messages.texts.clear();
    joinSurfaceFigures(doc);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("この操作は、二つの曲面の端を部分選択してから行ってください。")});
    EXPECT_EQ(count(), 4u);
}

// A straight edge is pulled towards its middle by the inward distance and the upward distance
// does nothing; a degree-3 edge grows three columns at thirds of the offset, one knot span.
TEST(SurfaceEdgeExtrusion, StraightEdgeKnownStrip) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu) net.push_back(H(iu, iv, 0));
    const Na3DNurbsSurface flat(kBezier, kBezier, 4, 4, net, 3, 3, false, false);
    Na3DNurbsSurface out;
    ASSERT_TRUE(extrudeSurfaceEdges(out, flat, 1, 0.9, 5.0));
    EXPECT_EQ(out.getControlPointCount(1), 7);
    EXPECT_EQ(out.getKnots(1), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(out.getKnots(2), kBezier);
    // Row 0's edge point (0, 0, 0) moves towards the edge's centre (0, 1.5, 0).
    EXPECT_LT((controlPoint(out, 0, 0) - Na3DPoint(0, 0.9, 0)).length(), 1e-12);
    EXPECT_LT((controlPoint(out, 1, 0) - Na3DPoint(0, 0.6, 0)).length(), 1e-12);
    EXPECT_LT((controlPoint(out, 2, 0) - Na3DPoint(0, 0.3, 0)).length(), 1e-12);
    EXPECT_LT((controlPoint(out, 3, 0) - Na3DPoint(0, 0, 0)).length(), 1e-12);
    EXPECT_LT((controlPoint(out, 6, 3) - Na3DPoint(3, 3, 0)).length(), 1e-12);
    // The old surface continues unchanged after the strip.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            EXPECT_LT((at(flat, i / 10.0, j / 10.0) - at(out, 1 + i / 10.0, j / 10.0)).length(),
                      1e-9);
    // Both distances 0: p coincident columns.
    ASSERT_TRUE(extrudeSurfaceEdges(out, flat, 2, 0, 0));
    EXPECT_EQ(controlPoint(out, 6, 2), Na3DPoint(3, 2, 0));
}

// Both rims of a tube closed around its axis: the v minimum rim moves down its axis by the
// upward distance, the v maximum rim up, both towards the axis by the inward distance.
TEST(SurfaceEdgeExtrusion, TubeRims) {
    Na3DNurbsSurface out;
    ASSERT_TRUE(extrudeSurfaceEdges(out, tube(), 4 | 8, 0.5, 1.0));
    ASSERT_EQ(out.getControlPointCount(2), 7);
    for (int iu = 0; iu < 8; ++iu) {
        const Na3DPoint low = controlPoint(out, iu, 0), high = controlPoint(out, iu, 6);
        EXPECT_NEAR(low.z, -1, 1e-12);
        EXPECT_NEAR(high.z, 4, 1e-12);
        EXPECT_NEAR(std::hypot(low.x, low.y), 1.5, 1e-12);
        EXPECT_NEAR(std::hypot(high.x, high.y), 1.5, 1e-12);
        EXPECT_NEAR(controlPoint(out, iu, 1).z, -0.5, 1e-12);
    }
    EXPECT_TRUE(out.isClosed(1));
}

TEST_F(SurfaceCommandTest, EdgeExtrusionCandidatesDialogAndUndo) {
    // The tube's u lines are those of a closed direction: no edge.
    Na3DViewNurbsSurface* t = surface(tube(), {0});
    int asked = 0;
    auto ask = [&asked](NaEdgeExtrusionOptions& o) {
        ++asked;
        o.inward = 0;
        o.upward = 1;
        return true;
    };
    extrudeSurfaceEdgeFigures(doc, ask);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("この操作は、閉じていない曲面の端を部分選択してから行ってください。")});
    EXPECT_EQ(asked, 0);
    const int uLines = t->getBreakLineCount(1);
    t->setBreakLineSelected(uLines, true);
    extrudeSurfaceEdgeFigures(doc, [](NaEdgeExtrusionOptions&) { return false; });
    EXPECT_EQ(steps(), 0);
    extrudeSurfaceEdgeFigures(doc, ask);
    EXPECT_EQ(lastStepName(), L"曲面の縁の押し出し");
    EXPECT_EQ(t->surface()->getControlPointCount(2), 5);
    EXPECT_FALSE(t->hasPartSelection());
    doc.OnUndo();
    EXPECT_EQ(t->surface()->getControlPointCount(2), 3);
    EXPECT_TRUE(t->isBreakLineSelected(uLines));

    boneGroup()->addFigure(t, new Na3DViewFigureGroup::OneFigData);
    messages.texts.clear();
    extrudeSurfaceEdgeFigures(doc, ask);
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneMoveMessage)});
}

// The offset of flat nets: every point moves along the net's u x v side, corners included; a
// cylinder closed around its axis grows by d across its facets; a fold moves onto the crossing
// of the two moved planes; d = 0 moves nothing.
TEST(SurfaceOffset, KnownNets) {
    std::vector<Na3DHPoint> xy, yx;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 5; ++iu) {
            xy.push_back(H(iu, iv * 0.7, 0));
            yx.push_back(H(iv * 0.7, iu, 0));
        }
    const std::vector<double> ku = {0, 0, 0, 0, 1, 2, 2, 2, 2}, kv = {0, 0, 0, 1, 2, 2, 2};
    const Na3DNurbsSurface up(ku, kv, 5, 4, xy, 3, 2, false, false);
    const Na3DNurbsSurface down(ku, kv, 5, 4, yx, 3, 2, false, false);
    for (const auto& [s, dz] : {std::pair{&up, 0.75}, std::pair{&down, -0.75}}) {
        const std::vector<Na3DPoint> moved = offsetControlNet(*s, 0.75);
        ASSERT_EQ(moved.size(), 20u);
        for (size_t k = 0; k < moved.size(); ++k) {
            const Na3DPoint p = controlPoint(*s, static_cast<int>(k % 5), static_cast<int>(k / 5));
            EXPECT_LT((moved[k] - (p + Na3DPoint(0, 0, dz))).length(), 1e-9) << k;
        }
    }
    const std::vector<Na3DPoint> still = offsetControlNet(up, 0);
    for (size_t k = 0; k < still.size(); ++k)
        EXPECT_LT((still[k] - controlPoint(up, static_cast<int>(k % 5), static_cast<int>(k / 5))).length(),
                  1e-12);

    // The tube's control polygon is a regular octagon prism: its facets move out by d, so every
    // vertex moves out by d / cos(pi / 8), heights unchanged.
    const Na3DNurbsSurface t = tube();
    const std::vector<Na3DPoint> grown = offsetControlNet(t, 0.5);
    for (size_t k = 0; k < grown.size(); ++k) {
        EXPECT_NEAR(std::hypot(grown[k].x, grown[k].y), 2 + 0.5 / std::cos(M_PI / 8), 1e-9) << k;
        EXPECT_NEAR(grown[k].z, 1.5 * static_cast<double>(k / 8), 1e-9);
    }

    // A net folded at a right angle along its middle column: the fold's inner points move to
    // (d, d) from the fold.
    std::vector<Na3DHPoint> fold;
    for (int iv = 0; iv < 3; ++iv) {
        fold.push_back(H(-2, iv, 0));
        fold.push_back(H(0, iv, 0));
        fold.push_back(H(0, iv, 2));
    }
    const Na3DNurbsSurface bent({0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, fold, 2, 2, false,
                                false);
    const std::vector<Na3DPoint> folded = offsetControlNet(bent, 0.25);
    // u x v is +z on the flat part and -x on the upright one.
    EXPECT_LT((folded[4] - Na3DPoint(-0.25, 1, 0.25)).length(), 1e-9);
    EXPECT_LT((folded[3] - Na3DPoint(-2, 1, 0.25)).length(), 1e-9);
    EXPECT_LT((folded[5] - Na3DPoint(-0.25, 1, 2)).length(), 1e-9);
}

TEST_F(SurfaceCommandTest, OffsetMakesCopiesInOneStep) {
    std::vector<Na3DViewNurbsSurface*> sources;
    for (int i = 0; i < 3; ++i) sources.push_back(surface(patch(4 * i), {}, true));
    auto* other = new Na3DViewMaterial(L"other");
    doc.m_materials.push_back(other);
    sources[1]->setMaterial(other);
    offsetSurfaces(doc, [](NaCurveOffsetOptions& o) {
        o.distance = 0.5;
        return true;
    });
    EXPECT_EQ(lastStepName(), L"曲面の制御点オフセット");
    ASSERT_EQ(count(), 6u);
    for (int i = 0; i < 3; ++i) {
        auto* copy = dynamic_cast<Na3DViewNurbsSurface*>(at(3 + static_cast<size_t>(i)));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->isSelected());
        EXPECT_TRUE(sources[static_cast<size_t>(i)]->isSelected());
        EXPECT_EQ(copy->getMaterial(), sources[static_cast<size_t>(i)]->getMaterial());
        EXPECT_EQ(copy->surface()->getKnots(1), sources[static_cast<size_t>(i)]->surface()->getKnots(1));
        EXPECT_NE(copy->surface(), sources[static_cast<size_t>(i)]->surface());
    }
    doc.OnUndo();
    EXPECT_EQ(count(), 3u);

    for (Na3DViewNurbsSurface* s : sources) boneGroup()->addFigure(s, new Na3DViewFigureGroup::OneFigData);
    offsetSurfaces(doc, [](NaCurveOffsetOptions&) { return true; });
    EXPECT_EQ(messages.texts, QStringList{q(kNaBoneMoveMessage)});
}
