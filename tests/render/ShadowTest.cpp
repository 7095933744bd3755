// Shadow segments and light sampling: what blocks light, what filters it, and how extended
// lights are sampled.
#include <gtest/gtest.h>

#include <cmath>

#include "NaRenderTestSupport.h"
#include "figures/basic/NaLightFigure.h"

namespace {

// A point light at (0, 0, 10) over a screen at z = 5 (two triangles) and the floor z = 0.
struct ShadowScene {
    natest::Scene s;
    Na3DViewMaterial* screen;
    ShadowScene(float opacity, uint32_t diffuse, double index = 1.0, bool twice = false) {
        screen = s.material(diffuse);
        screen->m_opacity = opacity;
        screen->m_refractiveIndex = index;
        for (int k = 0; k < (twice ? 2 : 1); ++k)
            s.quad(Na3DPoint(-2, -2, 5), Na3DPoint(2, -2, 5), Na3DPoint(2, 2, 5),
                   Na3DPoint(-2, 2, 5), screen);
        s.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0),
               s.material(0xFFFFFF));
        s.light(NaLightFigure::kPoint, Na3DPoint(0, 0, 10), 0xFFFFFF, 1.0);
    }
    // The light arriving at the floor's centre (red channel), 0 when blocked.
    float lightAtFloor(std::function<void(NaRayTrace&)> configure) {
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 20);
        NaRayTrace& rt = s.build(cam, configure);
        NaRTLightLists lists;
        rt.sampleLights(lists, Na3DPoint(0.1, 0.1, 0));
        return lists.size() ? lists.colors[0].c[0] : 0.0f;
    }
};

}  // namespace

TEST(Shadow, WhatBlocksAndWhatFilters) {
    // Opaque: blocked.
    EXPECT_EQ(ShadowScene(1.0f, 0xFFFFFF).lightAtFloor([](NaRayTrace&) {}), 0.0f);
    // Passing 99.4% in one channel blocks completely without transparent shadows.
    const uint32_t almost = 0xFFFFFD;  // blue 253/255 = 0.992
    EXPECT_EQ(ShadowScene(0.0f, almost).lightAtFloor([](NaRayTrace&) {}), 0.0f);
    // With transparent shadows a semi-transparent screen filters: diffuse x (1 - opacity).
    const float half = ShadowScene(0.5f, 0xFFFFFF).lightAtFloor([](NaRayTrace& r) {
        r.transparentShadows = true;
    });
    EXPECT_NEAR(half, 0.5f, 1e-6);
    // Two coincident screens are one crossing.
    const float twice = ShadowScene(0.5f, 0xFFFFFF, 1.0, true).lightAtFloor([](NaRayTrace& r) {
        r.transparentShadows = true;
    });
    EXPECT_NEAR(twice, 0.5f, 1e-6);
    // In caustic mode clear glass of index 1.5 blocks (its light comes as caustic photons),
    // with or without transparent shadows; glass of index 1 passes.
    for (bool transparent : {false, true}) {
        EXPECT_EQ(ShadowScene(0.0f, 0xFFFFFF, 1.5).lightAtFloor([&](NaRayTrace& r) {
            r.globalIllumination = true;
            r.causticsOn = true;
            r.transparentShadows = transparent;
        }),
                  0.0f);
    }
    EXPECT_NEAR(ShadowScene(0.0f, 0xFFFFFF, 1.0).lightAtFloor([](NaRayTrace& r) {
        r.globalIllumination = true;
        r.causticsOn = true;
    }),
                1.0f, 1e-6);
    // Shadows off: no segment at all; but with global illumination they are traced anyway.
    EXPECT_NEAR(
        ShadowScene(1.0f, 0xFFFFFF).lightAtFloor([](NaRayTrace& r) { r.shadowsOn = false; }), 1.0f,
        1e-6);
    EXPECT_EQ(ShadowScene(1.0f, 0xFFFFFF).lightAtFloor([](NaRayTrace& r) {
        r.shadowsOn = false;
        r.globalIllumination = true;
    }),
              0.0f);
    // A screen wholly on the hidden side of the clip plane never blocks.
    const double plane[4] = {0, 0, 1, -4};  // z >= 4 hidden
    EXPECT_NEAR(ShadowScene(1.0f, 0xFFFFFF).lightAtFloor([&](NaRayTrace& r) {
        r.setClipPlane(true, plane);
    }),
                1.0f, 1e-6);
}

TEST(Shadow, ParallelLightsReachAcrossTheScene) {
    natest::Scene s;
    auto* m = s.material(0xFFFFFF);
    // A small blocker far above the floor, farther than the light vector's length.
    s.quad(Na3DPoint(-1, -1, 40), Na3DPoint(1, -1, 40), Na3DPoint(1, 1, 40), Na3DPoint(-1, 1, 40),
           m);
    s.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0), m);
    Na3DViewLight* sun = s.light(NaLightFigure::kParallel, Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0);
    sun->light().m_direction = Na3DPoint(0, 0, -1);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 60);
    NaRayTrace& rt = s.build(cam);
    NaRTLightLists lists;
    rt.sampleLights(lists, Na3DPoint(0, 0, 0));
    EXPECT_EQ(lists.size(), 0u);  // shadowed by the blocker 40 units up
    rt.sampleLights(lists, Na3DPoint(5, 5, 0));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_FALSE(lists.flags[0]);
    EXPECT_EQ(lists.vectors[0], Na3DPoint(0, 0, 1));
}

TEST(Shadow, ExtendedLightCellsCarryThePowerOfTheirSamples) {
    natest::Scene s;
    s.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0),
           s.material(0xFFFFFF));
    Na3DViewLight* area = s.light(NaLightFigure::kArea, Na3DPoint(0, 0, 10), 0xFFFFFF, 2.0);
    area->light().m_direction = Na3DPoint(0, 0, -1);
    area->light().m_size = 2;
    area->light().m_precision = 4;
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 20);
    NaRayTrace& rt = s.build(cam);
    NaRTLightLists lists;
    rt.sampleLights(lists, Na3DPoint(0, 0, 0));
    // 4 x 4 samples make 3 x 3 cells; without attenuation every sample has the same colour,
    // nothing is refined, and the cells together carry the whole strength.
    ASSERT_EQ(lists.size(), 9u);
    float sum = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        sum += lists.colors[i].c[0];
        EXPECT_FALSE(lists.flags[i]);
        EXPECT_NEAR(lists.directions[i].length(), 1, 1e-12);
    }
    EXPECT_NEAR(sum, 2.0f, 1e-5);
    // A line light of precision 1 (sampled as two points) has one row of cells: nothing from
    // it, and no division by zero.
    natest::Scene t;
    t.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0),
           t.material(0xFFFFFF));
    Na3DViewLight* line = t.light(NaLightFigure::kLine, Na3DPoint(-1, 0, 10), 0xFFFFFF, 1.0);
    line->light().m_direction = Na3DPoint(2, 0, 0);
    line->light().m_precision = 1;
    NaRayTrace& lt = t.build(cam);
    lists.clear();
    lt.sampleLights(lists, Na3DPoint(0, 0, 0));
    EXPECT_EQ(lists.size(), 1u);  // 2 rows x 2 equal columns: one cell
    EXPECT_TRUE(std::isfinite(lists.colors[0].c[0]));
}
