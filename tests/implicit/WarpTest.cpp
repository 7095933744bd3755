#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaPointWarps.h"

namespace {
struct P {
    float x, y, z;
};
P warp(const NaPointWarpBase& w, P p) {
    w.warpPoint(p.x, p.y, p.z);
    return p;
}
P unwarp(const NaPointWarpBase& w, P p) {
    w.unwarpPoint(p.x, p.y, p.z);
    return p;
}
void expectNear(P a, P b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Warp, ChainExamples) {
    Na3DVImplicitWarp identity;
    expectNear(warp(identity, {1, 2, 3}), {1, 2, 3});
    EXPECT_EQ(identity.affine(), nullptr);

    Na3DVImplicitWarp scale;
    scale.setScale(2, 1, 1);
    expectNear(warp(scale, {1, 0, 0}), {2, 0, 0});
    expectNear(unwarp(scale, {2, 0, 0}), {1, 0, 0});

    // The rotation acts before the move.
    Na3DVImplicitWarp turnThenMove;
    turnThenMove.setTranslation(1, 0, 0);
    turnThenMove.setRotation(0, 0, 90);
    expectNear(warp(turnThenMove, {1, 0, 0}), {1, 1, 0});

    // Shear scaled by the extent: a = 2 * 1 * 2 / 4.
    Na3DVImplicitWarp shear;
    shear.setExtent(2, 4, 2);
    shear.setShear(1, 0, 0);
    expectNear(warp(shear, {0, 2, 0}), {2, 2, 0});

    // Components within NaEpsilon of neutral make no warp; a shear with a zero y extent still
    // makes the affine warp, which then does nothing along x.
    Na3DVImplicitWarp tiny;
    tiny.setTaper(4e-5f, 0, 0);
    tiny.setScale(1.00004f, 1, 0.99996f);
    EXPECT_EQ(tiny.taper(), nullptr);
    EXPECT_EQ(tiny.affine(), nullptr);
    Na3DVImplicitWarp flatShear;
    flatShear.setExtent(2, 0, 2);
    flatShear.setShear(1, 0, 0);
    ASSERT_NE(flatShear.affine(), nullptr);
    expectNear(warp(flatShear, {0, 2, 0}), {0, 2, 0});
}

TEST(Warp, InversesRoundTrip) {
    Na3DVImplicitWarp affine;
    affine.setExtent(4, 4, 4);
    affine.setShear(0.3f, -0.2f, 0.1f);
    affine.setScale(1.5f, 0.5f, 2);
    affine.setRotation(10, 20, 30);
    affine.setTranslation(1, -2, 3);
    const NaTaperWarp taper(0.1f, 0, -0.05f);
    const NaTwistWarp twist(0.2f, 0.1f, -0.3f);
    NaBendWarp bend(0.8f, 0, 0);
    bend.setRange(5, 5, 5);
    NaWringWarp wring(0, 0, 0.6f);
    wring.setRange(5, 5, 5);
    const NaPointWarpBase* warps[] = {&affine, &taper, &twist, &bend, &wring};
    const P points[] = {{0.5f, 1.2f, -0.7f}, {-2, 1, 1.5f}, {1, -1.5f, -2}};
    for (const NaPointWarpBase* w : warps)
        for (const P& p : points) expectNear(unwarp(*w, warp(*w, p)), p, 2e-4f);
}

TEST(Warp, ConcreteWarpsAtTheirLimits) {
    // A taper of 1 along x collapses y and z at x = 1; the inverse divides by 0.001 there.
    const NaTaperWarp taper(1, 0, 0);
    expectNear(warp(taper, {1, 2, 3}), {1, 0, 0});
    expectNear(unwarp(taper, {1, 2, 3}), {1, 2000, 3000}, 1e-1f);

    // Bend: the mid-plane stays; the centre line maps to a right angle; a bend or wring without
    // half extents does nothing.
    NaBendWarp bend(1, 0, 0);
    bend.setRange(4, 4, 4);
    expectNear(warp(bend, {0.3f, 0, 2}), {0.3f, 0, 2});
    const P onAxis = unwarp(bend, {0, 1, 4});  // z = R = 4: on the centre line
    EXPECT_NEAR(onAxis.y, -4 * 1.5707963f, 1e-4f);
    const NaBendWarp idle(1, 1, 1);
    expectNear(warp(idle, {1, 2, 3}), {1, 2, 3});
    const NaWringWarp idleWring(0.5f, 0.5f, 0.5f);
    expectNear(warp(idleWring, {1, 2, 3}), {1, 2, 3});

    // Wring: 1 - w at the centre plane, nothing at and beyond the half extent.
    NaWringWarp wring(0, 0, 0.5f);
    wring.setRange(1, 1, 2);
    expectNear(warp(wring, {2, 4, 0}), {1, 2, 0});
    expectNear(warp(wring, {2, 4, 2}), {2, 4, 2});
    // An amount of 1 squeezes the centre plane to nothing; the inverse stays finite.
    NaWringWarp total(0, 0, 1);
    total.setRange(1, 1, 2);
    const P back = unwarp(total, {1, 1, 0});
    EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y));
}

TEST(Warp, SingularShearIsLeftOut) {
    // a = b = c = -1 on a cubic extent: 1 + abc = 0, the shear folds space flat.
    Na3DVImplicitWarp chain;
    chain.setExtent(2, 2, 2);
    chain.setShear(-0.5f, -0.5f, -0.5f);
    const P p = unwarp(chain, {0.3f, -0.4f, 0.7f});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    expectNear(p, {0.3f, -0.4f, 0.7f});
}

TEST(Warp, RescaleDialogValuesAndDeletion) {
    auto* chain = new Na3DVImplicitWarp;
    chain->setExtent(2, 2, 2);
    float v[24];
    chain->toDialogValues(v);
    v[12] = 0.5f;  // taper x, over the whole extent
    v[16] = 90;    // twist y in degrees over the extent
    v[23] = 1;     // wring z as shown
    chain->fromDialogValues(v);
    Na3DVImplicitWarp::rebuildOrDelete(chain);
    ASSERT_NE(chain, nullptr);
    float tx, ty, tz;
    chain->getTaper(tx, ty, tz);
    EXPECT_FLOAT_EQ(tx, 0.25f);
    chain->getWring(tx, ty, tz);
    EXPECT_FLOAT_EQ(tz, 0.8f);

    // Doubling the extent halves the per-length amounts; the dialog shows the same totals. An
    // axis rescaled to zero keeps its amounts.
    Na3DVImplicitWarp::rescale(chain, 4, 4, 0);
    chain->getTaper(tx, ty, tz);
    EXPECT_FLOAT_EQ(tx, 0.125f);
    chain->getTwist(tx, ty, tz);
    EXPECT_FLOAT_EQ(ty, 22.5f);
    float shown[24];
    chain->toDialogValues(shown);
    EXPECT_FLOAT_EQ(shown[12], 0.5f);
    EXPECT_FLOAT_EQ(shown[16], 90);
    EXPECT_FLOAT_EQ(shown[23], 1);

    // A deep copy survives its source.
    auto* copy = static_cast<Na3DVImplicitWarp*>(chain->clone());
    const P before = warp(*copy, {0.5f, 0.5f, 0.5f});
    delete chain;
    expectNear(warp(*copy, {0.5f, 0.5f, 0.5f}), before);

    // Back at identity the chain is deleted and the owner's pointer cleared.
    float zero[24] = {0, 0, 0, 1, 1, 1};
    copy->fromDialogValues(zero);
    Na3DVImplicitWarp::rebuildOrDelete(copy);
    EXPECT_EQ(copy, nullptr);
}

// What a document may hold: the dialog's values, even at their ends, lie within the limits;
// values no sound chain holds (a flipped byte's 1e30, the wring that polygonised for minutes)
// and non-finite ones do not, whichever parameter holds them.
TEST(Warp, LimitsKeepOutAbsurdValuesOnly) {
    Na3DVImplicitWarp sound;
    sound.setExtent(2, 2, 2);
    EXPECT_TRUE(sound.withinLimits());
    // The dialog's extremes, as totals over the extent, stored through the dialog values.
    const float extremes[24] = {-100, 100, 100, 0.1f,    5,        5,       -36000, 36000,
                                36000, -1e6f, 1e6f, 1e6f, -1,     1,        1,       -36000,
                                36000, 36000, -360, 360, 360,    -1,       1,       1};
    Na3DVImplicitWarp dialog;
    dialog.setExtent(0.01f, 2, 500);
    dialog.fromDialogValues(extremes);
    dialog.rebuild();
    EXPECT_TRUE(dialog.withinLimits());

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        void (*set)(Na3DVImplicitWarp&, float);
        float value;
    } refused[] = {
        {"move", [](Na3DVImplicitWarp& w, float v) { w.setTranslation(v, 0, 0); }, 1e30f},
        {"rotation", [](Na3DVImplicitWarp& w, float v) { w.setRotation(0, v, 0); }, 1e30f},
        {"scale", [](Na3DVImplicitWarp& w, float v) { w.setScale(v, 1, 1); }, 1e30f},
        {"scale 0", [](Na3DVImplicitWarp& w, float v) { w.setScale(1, v, 1); }, 0},
        {"shear", [](Na3DVImplicitWarp& w, float v) { w.setShear(v, 0, 0); }, 1e30f},
        {"taper", [](Na3DVImplicitWarp& w, float v) { w.setTaper(0, 0, v); }, 1e30f},
        {"twist", [](Na3DVImplicitWarp& w, float v) { w.setTwist(0, 0, v); }, 1e30f},
        {"bend", [](Na3DVImplicitWarp& w, float v) { w.setBend(v, 0, 0); }, 1e6f},
        {"wring", [](Na3DVImplicitWarp& w, float v) { w.setWring(v, v, v); }, 1e6f},
        {"wring byte", [](Na3DVImplicitWarp& w, float v) { w.setWring(0, 0, v); }, 2.5e30f},
        {"move inf", [](Na3DVImplicitWarp& w, float v) { w.setTranslation(0, v, 0); }, inf},
        {"shear nan", [](Na3DVImplicitWarp& w, float v) { w.setShear(0, v, 0); }, nan},
    };
    for (const auto& c : refused) {
        Na3DVImplicitWarp w;
        w.setExtent(2, 2, 2);
        c.set(w, c.value);
        EXPECT_FALSE(w.withinLimits()) << c.name;
    }
    // A taper per unit length that a zero extent hides from its total.
    Na3DVImplicitWarp flat;
    flat.setExtent(2, 2, 0);
    flat.setTaper(0, 0, 1e30f);
    EXPECT_FALSE(flat.withinLimits());
}
