#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/Na3DViewFigureGroup.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaSMetaBallFigure.h"

namespace {
constexpr double h = 0.4542020189;
const Na3DPoint O(0, 0, 0);

NaMetaBallFigure ball(double radius, double softness = 1.0, double weight = 1.0,
                      Na3DPoint centre = O) {
    return NaMetaBallFigure(weight, radius, softness, centre, 255, 255, 255, nullptr);
}
}  // namespace

TEST(Factor, ProfileReachesHalfAtTheHalfValueRadius) {
    NaGWyvillPotFunc f;
    EXPECT_NEAR(f.valueAt(h), 0.5, 1e-9);
    EXPECT_NEAR(f.valueAtSquared(h * h), 0.5, 1e-9);
    EXPECT_EQ(f.valueAt(1.5), 0.0);
    // No lower clamp: beyond -1 the profile turns negative.
    EXPECT_LT(f.valueAt(-1.5), 0.0);
    EXPECT_DOUBLE_EQ(NaMetaBoxFigure::kCutOff, 1 - 1 / (h * h * h));
}

TEST(Factor, BallKnownValues) {
    // The default ball of the add dialog: visible radius 10, factor radius 10 / h.
    const NaMetaBallFigure b = ball(22.0166);
    EXPECT_DOUBLE_EQ(b.evaluate(0, 0, 0), 1.0);
    EXPECT_NEAR(b.evaluate(10, 0, 0), 0.5, 1e-4);
    EXPECT_NEAR(b.evaluate(0, -10, 0), 0.5, 1e-4);
    EXPECT_NEAR(b.evaluate(0, 0, 22.0166), 0.0, 1e-12);
    EXPECT_EQ(b.evaluate(30, 0, 0), 0.0);

    // Softness 0.4 (the hardest the dialogs give): about 0.154 at the centre; 0.5 gives one half
    // there; every softness keeps the half value at h * R.
    EXPECT_NEAR(ball(10, 0.4).evaluate(0, 0, 0), 0.1541, 1e-3);
    EXPECT_NEAR(ball(10, 0.5).evaluate(0, 0, 0), 0.5, 1e-6);
    for (double s : {0.4, 0.7, 1.0}) EXPECT_NEAR(ball(10, s).evaluate(10 * h, 0, 0), 0.5, 1e-5);

    // Out-of-range input is corrected: radius 0 becomes 0.00005, softness into [0, 1].
    EXPECT_EQ(ball(0).getRadius(), 0.00005);
    EXPECT_EQ(ball(5, 1.7).m_softness, 1.0);
    EXPECT_EQ(ball(5, -0.2).m_softness, 0.0);
    // A softness of 0 (only files give one) is the hard limit, never a division by zero.
    const NaMetaBallFigure hard = ball(10, 0.0);
    EXPECT_EQ(hard.evaluate(1, 0, 0), 1.0);
    EXPECT_EQ(hard.evaluate(9, 0, 0), 0.0);

    // transform moves the centre and keeps the radius, even under a scaling.
    NaMetaBallFigure moved = ball(4);
    Na3DTMatrix m;
    setScaleMatrix(m, 3, 3, 3);
    Na3DTMatrix t;
    setTranslateMatrix(t, 1, 2, 3);
    moved.transform(t * m);
    EXPECT_EQ(moved.getRadius(), 4.0);
    EXPECT_NEAR(moved.getCentrePoint().x, 1, 1e-12);
    double box[6];
    moved.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 5, 1e-5);
    EXPECT_NEAR(box[5], -1, 1e-5);
}

TEST(Factor, WarpedBallBoxHoldsTheWarpedSurfaceAndMovesItsSeed) {
    Na3DVImplicitWarp warp;
    warp.setExtent(10, 10, 10);
    warp.setScale(2, 1, 1);
    warp.setTranslation(3, 0, 0);
    NaMetaBallFigure b = ball(10);
    b.setCentre(Na3DPoint(1, 1, 1));
    b.setWarp(&warp);
    double box[6];
    b.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // x: scaled by 2 and moved by 3 about the centre.
    EXPECT_NEAR(box[0], 1 + 3 + 20, 1e-4);
    EXPECT_NEAR(box[3], 1 + 3 - 20, 1e-4);
    EXPECT_NEAR(box[1], 11, 1e-4);
    double cx, cy, cz;
    b.getCentre(cx, cy, cz);
    EXPECT_NEAR(cx, 4, 1e-5);
    // The field follows the warp: the stretched ball is half valued at 2 h R along x.
    EXPECT_NEAR(b.evaluate(1 + 3 + 2 * 10 * h, 1, 1), 0.5, 1e-4);
}

TEST(Factor, BoxAndPyramidFaces) {
    // Sizes 20, roundness 5: the visible faces lie at 10 - 5 + 5h from the centre.
    const NaMetaBoxFigure box(1, 20, 20, 20, 5, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    const double offset = 10 - 5 + 5 * h;
    EXPECT_EQ(box.evaluate(0, 0, 0), 1.0);
    EXPECT_NEAR(box.evaluate(offset, 0, 0), 0.5, 1e-5);
    EXPECT_NEAR(box.evaluate(0, 0, -offset), 0.5, 1e-5);
    EXPECT_EQ(box.evaluate(10, 0, 0), 0.0);
    EXPECT_EQ(box.evaluate(10.5, 10.5, 10.5), 0.0);
    const NaMetaBoxFigure soft(1, 20, 20, 20, 5, 0, 0, 0, 0.6, O, 0, 0, 0, nullptr);
    EXPECT_NEAR(soft.evaluate(0, offset, 0), 0.5, 1e-5);

    // The roundness is lowered to half the smallest size.
    const NaMetaBoxFigure flat(1, 2, 4, 4, 3, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    EXPECT_EQ(flat.getRoundness(), 1.0);

    // Rotated by 90 degrees about z the long side lies along y.
    const NaMetaBoxFigure turned(1, 40, 10, 10, 2, 0, 0, 90, 1, O, 0, 0, 0, nullptr);
    EXPECT_GT(turned.evaluate(0, 15, 0), 0.5);
    EXPECT_EQ(turned.evaluate(15, 0, 0), 0.0);

    // The pyramid's apex rounds off below the apex plane; its base lies where the box's does.
    const NaMetaPyramidFigure pyramid(1, 20, 20, 20, 2, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    const double base = 10 - 2 + 2 * h;
    EXPECT_NEAR(pyramid.evaluate(0, 0, -base), 0.5, 1e-5);
    EXPECT_GT(pyramid.evaluate(0, 0, 0), 0.5);
    EXPECT_LT(pyramid.evaluate(0, 0, base), 0.5);
    EXPECT_LT(pyramid.evaluate(7, 0, 5), 0.5);
}

TEST(Factor, ConeApexAndRoundness) {
    const NaMetaConeFigure cone(1, 10, 20, 2, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    const double D = 10 - 2 + 2 * h;
    // At the apex plane both side terms count fully: u = h * 2^(1/3).
    EXPECT_NEAR(cone.evaluate(0, 0, D), 0.304169, 1e-5);
    EXPECT_NEAR(cone.evaluate(0, 0, -D), 0.5, 1e-5);
    // The radius bounds the roundness, not half of it.
    EXPECT_EQ(NaMetaConeFigure(1, 1, 4, 2, 0, 0, 0, 1, O, 0, 0, 0, nullptr).getRoundness(), 1.0);
    EXPECT_EQ(NaMetaConeFigure(1, 3, 2, 3, 0, 0, 0, 1, O, 0, 0, 0, nullptr).getRoundness(), 1.0);
    double box[6];
    NaMetaConeFigure(1, 3, 8, 1, 0, 0, 0, 1, Na3DPoint(1, 2, 3), 0, 0, 0, nullptr)
        .getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 4, 1e-9);
    EXPECT_NEAR(box[5], -1, 1e-9);
}

TEST(Factor, CylinderCapsAndSeed) {
    const double u = 2, R = 10, H = 20;
    const double A = R - u + h * u;
    const NaMetaCylinderFigure closed(1, R, H, u, 0, 0, 0, 1, O, true, true, 0, 0, 0, nullptr);
    EXPECT_EQ(closed.evaluate(0, 0, 0), 1.0);
    EXPECT_NEAR(closed.evaluate(A, 0, 0), 0.5, 1e-5);
    EXPECT_NEAR(NaMetaCylinderFigure(1, R, H, u, 0, 0, 0, 0.6, O, true, true, 0, 0, 0, nullptr)
                    .evaluate(0, -A, 1),
                0.5, 1e-5);
    EXPECT_EQ(NaMetaCylinderFigure(1, R, H, 50, 0, 0, 0, 1, O, true, true, 0, 0, 0, nullptr)
                  .getRoundness(),
              10.0);

    // A tube: nothing on its axis, the wall half valued on its outer face; the seed lies in the
    // middle of the wall at mid-height.
    const NaMetaCylinderFigure tube(1, R, H, u, 0, 0, 0, 0.4, O, false, false, 0, 0, 0, nullptr);
    EXPECT_EQ(tube.evaluate(0, 0, 0), 0.0);
    EXPECT_NEAR(tube.evaluate(A, 0, 0), 0.5, 1e-5);
    const NaMetaCylinderFigure softTube(1, R, H, u, 0, 0, 0, 1, O, false, false, 0, 0, 0, nullptr);
    for (int n = 0; n < 4; ++n) {
        double x, y, z;
        softTube.getCentre(x, y, z);
        EXPECT_NEAR(std::hypot(x, y), R - u, 1e-4);
        EXPECT_NEAR(z, 0, 1e-6);
        EXPECT_GT(softTube.evaluate(x, y, z), 0.5);
    }
    // A cup open at the bottom: the inside of the top cap stays closed.
    const NaMetaCylinderFigure cup(1, R, H, u, 0, 0, 0, 1, O, true, false, 0, 0, 0, nullptr);
    EXPECT_GT(cup.evaluate(0, 0, H / 2 - u), 0.5);
    EXPECT_LT(cup.evaluate(0, 0, 0), 0.5);
}

TEST(Factor, TorusRingAndDegenerateTube) {
    const NaMetaTorusFigure torus(1, 10, 4, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    EXPECT_EQ(torus.evaluate(7, 0, 0), 1.0);
    EXPECT_NEAR(torus.evaluate(7 + 3 * h, 0, 0), 0.5, 1e-5);
    EXPECT_EQ(torus.evaluate(0, 0, 0), 0.0);
    double x, y, z;
    torus.getCentre(x, y, z);
    EXPECT_NEAR(std::hypot(x, y), 7, 1e-4);
    // Equal radii: a tube of no thickness contributes nothing, on its circle too, never NaN.
    const NaMetaTorusFigure thin(1, 5, 5, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    for (double px : {0.0, 5.0, 6.0}) {
        const double v = thin.evaluate(px, 0, 0);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(v, 0.0);
    }
}

TEST(Factor, EllipsoidExponentsAndRadii) {
    const NaSMetaBallFigure clamped(1, 0, 5, 5, 1, 13, -1, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    EXPECT_EQ(clamped.getRoundness(0), 2);
    EXPECT_EQ(clamped.getRoundness(1), 12);
    EXPECT_EQ(clamped.getRoundness(2), 12);
    EXPECT_EQ(clamped.getRadius(0), 0.00005);

    // The visible radii are h times the radii whatever the exponents.
    for (int e : {2, 6, 12}) {
        const NaSMetaBallFigure s(1, 10, 20, 30, e, e, e, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
        EXPECT_NEAR(s.evaluate(10 * h, 0, 0), 0.5, 1e-5) << e;
        EXPECT_NEAR(s.evaluate(0, 20 * h, 0), 0.5, 1e-5) << e;
        EXPECT_NEAR(s.evaluate(0, 0, -30 * h), 0.5, 1e-5) << e;
    }
    const NaSMetaBallFigure boxy(1, 10, 10, 10, 12, 2, 2, 0, 0, 0, 1, O, 0, 0, 0, nullptr);
    EXPECT_EQ(boxy.evaluate(9, 0, 0), 0.0);
}

TEST(Factor, LineCapsulesTapersAndSwallowedEnds) {
    const Na3DSegment seg(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0));
    const NaMetaLineFigure capsule(1, 4, 4, 1, seg, 0, 0, 0, nullptr);
    EXPECT_EQ(capsule.evaluate(5, 0, 0), 1.0);
    EXPECT_NEAR(capsule.evaluate(5, 4 * h, 0), 0.5, 1e-9);
    EXPECT_NEAR(capsule.evaluate(-4 * h, 0, 0), 0.5, 1e-9);

    // Tapered: the visible surface at h * rmin around the thin end and at
    // h * rmin + (rmax - rmin) around the thick one.
    const NaMetaLineFigure taper(1, 2, 5, 1, seg, 0, 0, 0, nullptr);
    EXPECT_NEAR(taper.evaluate(-2 * h, 0, 0), 0.5, 1e-6);
    EXPECT_NEAR(taper.evaluate(10 + 2 * h + 3, 0, 0), 0.5, 1e-6);

    // One end sphere swallows the other (the add dialog lets shown radii 2 and 12 on a 5-unit
    // segment through): no tangent cone exists, the field stays finite and the visible surface
    // keeps the shown radius about the thick end.
    const Na3DSegment shortSeg(Na3DPoint(0, 0, 0), Na3DPoint(5, 0, 0));
    const NaMetaLineFigure swallowed(1, 2 / h, 2 / h + 10, 1, shortSeg, 0, 0, 0, nullptr);
    for (double x = -20; x <= 25; x += 0.37)
        for (double y = 0; y <= 15; y += 1.1)
            ASSERT_TRUE(std::isfinite(swallowed.evaluate(x, y, 0.3))) << x << " " << y;
    EXPECT_NEAR(swallowed.evaluate(5, 12, 0), 0.5, 1e-6);

    // A segment of no length is a ball of the larger radius.
    const NaMetaLineFigure dot(1, 3, 6, 1, Na3DSegment(O, O), 0, 0, 0, nullptr);
    EXPECT_NEAR(dot.evaluate(6 * h, 0, 0), 0.5, 1e-9);
    // A vanishing end radius: points beyond the thin end inside the thick end's cylinder get
    // the full weight, and nothing is infinite.
    const NaMetaLineFigure needle(1, 0, 5, 1, seg, 0, 0, 0, nullptr);
    EXPECT_EQ(needle.evaluate(-0.5, 0.1, 0), 1.0);
    EXPECT_TRUE(std::isfinite(needle.evaluate(3, 1, 0)));
}

TEST(Factor, BlendingFollowsTheGroupsFusionModes) {
    auto group = [](int mode, Na3DViewFigureGroup* parent) {
        auto g = std::make_unique<Na3DViewFigureGroup>(L"g", 0);
        g->setMetaballFusion(mode);
        g->m_parent = parent;
        return g;
    };
    auto root0 = group(0, nullptr), other0 = group(0, nullptr);
    auto closed1 = group(1, nullptr), closed2 = group(1, nullptr);
    auto underClosed = group(0, closed1.get());
    auto line2 = group(2, root0.get()), sibling2 = group(2, root0.get());
    auto loose2 = group(2, nullptr);

    struct Case {
        Na3DViewFigureGroup* a;
        Na3DViewFigureGroup* b;
        bool blend;
    } cases[] = {
        {nullptr, nullptr, true},               // both without a group
        {root0.get(), other0.get(), true},      // both mode 0: no scope on either side
        {closed1.get(), closed2.get(), false},  // two closed subtrees
        {underClosed.get(), closed1.get(), true},
        {nullptr, underClosed.get(), false},  // a mode-1 ancestor closes the group
        {nullptr, root0.get(), true},
        {nullptr, loose2.get(), false},
        {line2.get(), root0.get(), true},  // along the line of ancestors
        {root0.get(), line2.get(), true},
        {line2.get(), sibling2.get(), false},
        {line2.get(), closed1.get(), false},
    };
    for (const Case& c : cases) {
        NaMetaBallFigure a = ball(1), b = ball(1);
        a.m_group = c.a;
        b.m_group = c.b;
        EXPECT_EQ(a.canBlendWith(&b), c.blend)
            << (c.a ? c.a->metaballFusion() : -1) << " / " << (c.b ? c.b->metaballFusion() : -1);
    }
}
