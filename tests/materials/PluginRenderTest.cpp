// Renders call the functional plug-ins: the material effects start and end with each render and
// run per hit, asking the host for the lights and the pixel footprint of the running render; a
// noise effect changes the rendered pixels of its material.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "MaterialsTestSupport.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaBmp.h"
#include "materials/plugins/NaPluginCallbacks.h"
#include "render/NaRenderDriver.h"

namespace {

// A ball of radius 2 at the origin in the given material. The camera at rest looks along -X
// over the box of radius 5 around the origin; the editing light shines along -X too, so every
// point the camera sees is lit.
struct BallScene {
    CTalvixDoc doc;
    Na3DViewMaterial* material;
    explicit BallScene(uint32_t colour) {
        material = doc.GetMaterialByColor(colour, true, false);
        auto* ball = new Na3DViewPoint(Na3DPoint(0, 0, 0), material);
        ball->setRadius(2.0f);
        doc.m_figures.push_back(ball);
    }
};

NaBmp renderOf(CTalvixDoc& doc, int width = 40, int height = 30) {
    NaRenderSettings s;
    s.editingLight = true;
    s.antialiasing = false;
    s.threadNum = 2;
    NaRenderDriver driver(s);
    driver.setImageSize(width, height);
    NaRenderViewSetup v;
    v.camera.setViewport(unsigned(width), unsigned(height));
    v.camera.setTarget(Na3DPoint(0, 0, 0), 5, true);
    v.editingLightDirection = Na3DPoint(-1, 0, 0);
    EXPECT_TRUE(driver.renderNow(&doc, v, {0, 0, width, height}));
    return driver.image();
}

}  // namespace

TEST(PluginRender, MaterialEffectsStartEndAndAskForTheRendersLights) {
    BallScene scene(0x0000FF);
    const float grey = 0.75f;
    std::vector<unsigned char> bytes(sizeof grey);
    std::memcpy(bytes.data(), &grey, sizeof grey);
    scene.material->addFunctionalMaterial(naBoundEffect(L"velmora.test.grey", bytes));
    naResetTestEffect(L"velmora.test.grey");

    const NaBmp image = renderOf(scene.doc);
    const NaTestEffectCounters c = naTestEffectCounters(L"velmora.test.grey");
    EXPECT_EQ(c.init, 1);
    EXPECT_EQ(c.cleanUp, 1);
    EXPECT_GT(c.hits, 0);
    // The plug-in's reflectance replaces the lighting: the ball is its grey, byte trunc(0.75 x
    // 256).
    uint8_t r, g, b;
    image.getPixel(r, g, b, 20, 15);
    EXPECT_EQ(int(r), 192);
    EXPECT_EQ(int(g), 192);
    EXPECT_EQ(int(b), 192);
    // During the render the host answered with the light and a footprint.
    auto answers =
        naPluginFunction<void (*)(float*, int*, int*)>(L"velmora.test.grey", "vfm_testHostAnswers");
    ASSERT_NE(answers, nullptr);
    float spot = 0;
    int lights = -1, pointersNull = 1;
    answers(&spot, &lights, &pointersNull);
    EXPECT_EQ(lights, 1);
    EXPECT_EQ(pointersNull, 0);
    EXPECT_GT(spot, 0.0f);
    EXPECT_LT(spot, 1.0f);
    // After the render the lights are gone again.
    float* colours = nullptr;
    float* toLight = nullptr;
    float* directions = nullptr;
    char* flags = nullptr;
    int count = -1;
    const float at[3] = {0, 0, 2};
    EXPECT_EQ(vfm_getLight(at, &colours, &toLight, &directions, &flags, &count), 0);
    EXPECT_EQ(colours, nullptr);
}

// The plug-in asks for the lights at the hit it shades, handed over in single precision: the
// rounded point can lie just inside the ball, and the ball must not shadow it. Every hit the
// camera sees faces the light, at every model size.
TEST(PluginRender, EveryHitTheLightReachesIsLitForTheEffectAtEveryModelSize) {
    auto unlitHits = naPluginFunction<int (*)()>(L"velmora.test.grey", "vfm_testUnlitHits");
    ASSERT_NE(unlitHits, nullptr);
    for (double scale : {0.001, 1.0, 1000.0, 1e6}) {
        CTalvixDoc doc;
        Na3DViewMaterial* material = doc.GetMaterialByColor(0x0000FF, true, false);
        material->addFunctionalMaterial(naBoundEffect(L"velmora.test.grey"));
        auto* ball = new Na3DViewPoint(Na3DPoint(0.3 * scale, -0.2 * scale, 0.1 * scale), material);
        ball->setRadius(float(2.0 * scale));
        doc.m_figures.push_back(ball);
        naResetTestEffect(L"velmora.test.grey");

        NaRenderSettings s;
        s.editingLight = true;
        s.antialiasing = false;
        s.threadNum = 2;
        NaRenderDriver driver(s);
        driver.setImageSize(60, 45);
        NaRenderViewSetup v;
        v.camera.setViewport(60u, 45u);
        v.camera.setTarget(Na3DPoint(0, 0, 0), 5 * scale, true);
        v.editingLightDirection = Na3DPoint(-1, 0, 0);
        ASSERT_TRUE(driver.renderNow(&doc, v, {0, 0, 60, 45}));
        const NaTestEffectCounters c = naTestEffectCounters(L"velmora.test.grey");
        EXPECT_GT(c.hits, 200) << "scale " << scale;
        EXPECT_EQ(unlitHits(), 0) << "scale " << scale << ", of " << c.hits << " hits";
    }
}

TEST(PluginRender, TheNoiseEffectChangesThePixelsOfItsMaterial) {
    BallScene plainBall(0x3070C0);
    BallScene noisyBall(0x3070C0);
    // Strong noise at a scale the ball shows several cells of.
    const float settings[2] = {1.5f, 0.9f};
    std::vector<unsigned char> bytes(sizeof settings);
    std::memcpy(bytes.data(), settings, sizeof settings);
    noisyBall.material->addFunctionalMaterial(naBoundEffect(L"velmora.noise", bytes));
    ASSERT_TRUE(noisyBall.material->getFunctionalMaterial(0)->hasCrossMaterial());
    ASSERT_EQ(noisyBall.material, noisyBall.doc.m_figures[0]->getMaterial());
    auto counters = naPluginFunction<void (*)(int*, int*)>(L"velmora.noise", "vfm_sampleCounters");
    ASSERT_NE(counters, nullptr);
    int init0 = 0, clean0 = 0;
    counters(&init0, &clean0);

    const NaBmp a = renderOf(plainBall.doc);
    const NaBmp b = renderOf(noisyBall.doc);
    int differing = 0, ball = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            uint8_t r1, g1, b1, r2, g2, b2;
            a.getPixel(r1, g1, b1, x, y);
            b.getPixel(r2, g2, b2, x, y);
            if (r1 + g1 + b1 > 0) ++ball;
            if (std::abs(int(r1) - int(r2)) + std::abs(int(g1) - int(g2)) +
                    std::abs(int(b1) - int(b2)) > 6)
                ++differing;
        }
    EXPECT_GT(ball, 80);
    EXPECT_GT(differing, ball / 3) << "the noise varies the colour over the ball";
    int init1 = 0, clean1 = 0;
    counters(&init1, &clean1);
    EXPECT_EQ(init1 - init0, 1);
    EXPECT_EQ(clean1 - clean0, 1);
}
