#include <gtest/gtest.h>

#include <cmath>

#include "MaterialsTestSupport.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/NaBmp.h"
#include "materials/material/NaMaterialPreview.h"

namespace {

struct Pixel {
    uint8_t r, g, b;
    bool operator==(const Pixel&) const = default;
};

Pixel at(const NaBmp& image, uint32_t x, uint32_t y) {
    Pixel p{};
    image.getPixel(p.r, p.g, p.b, x, y);
    return p;
}

// Only the diffuse colour: the known-answer material.
Na3DViewMaterial red() {
    Na3DViewMaterial m(L"red");
    m.m_ambientColor = 0;
    m.m_diffuseColor = 0x000080;
    m.m_specularColor = 0;
    m.m_emissionColor = 0;
    m.m_reflectionColor = 0;
    m.m_opacity = 1.0f;
    m.m_reflectivity = 0;
    m.m_emissionStrength = 0;
    m.m_shininess = 10.0f;
    return m;
}

NaBmp render(const Na3DViewMaterial& m, uint32_t w = 100, uint32_t h = 100) {
    NaBmp image(w, h);
    m.renderPreviewImage(image);
    return image;
}

}  // namespace

TEST(MaterialPreview, KnownPixels) {
    Na3DViewMaterial m = red();
    NaBmp image = render(m);
    EXPECT_EQ(at(image, 50, 50), (Pixel{63, 0, 0})) << "0.7 x 1/sqrt(2) x 0.5 x 256 = 63.36";
    EXPECT_EQ(at(image, 0, 0), (Pixel{0, 0, 0})) << "floor(-50 / 13.5) = -4 on both axes";
    // The sphere's radius is 40 pixels: a pixel on the circle is sphere (lit edge-on from the
    // right), the next one out is the board.
    EXPECT_GT(at(image, 90, 50).r, 0);
    EXPECT_EQ(at(image, 91, 50).g, at(image, 91, 50).r) << "board pixels are grey";

    m.m_specularColor = 0xFFFFFF;
    image = render(m);
    EXPECT_EQ(at(image, 50, 50), (Pixel{144, 80, 80}));

    // A shininess below 1 is used as 1.
    m.m_shininess = 0.5f;
    const NaBmp half = render(m);
    m.m_shininess = 1.0f;
    const NaBmp one = render(m);
    EXPECT_EQ(std::vector<uint8_t>(half.pixels, half.pixels + half.rowBytes * half.height),
              std::vector<uint8_t>(one.pixels, one.pixels + one.rowBytes * one.height));
}

TEST(MaterialPreview, ReflectionAndTransparencyLookAtTheBoard) {
    // At the centre the mirror direction meets the plane z = R at the pixel itself, a black cell:
    // a perfect mirror shows nothing there.
    Na3DViewMaterial mirror = red();
    mirror.m_reflectivity = 1.0;
    mirror.m_reflectionColor = 0xFFFFFF;
    EXPECT_EQ(at(render(mirror), 50, 50), (Pixel{63, 0, 0}));

    // Half transparent with index 1: the cell straight behind, tinted by the diffuse colour.
    Na3DViewMaterial glass = red();
    glass.m_opacity = 0.5f;
    glass.m_diffuseColor = 0x0000FF;
    const NaBmp image = render(glass);
    const double cell = 100 * 0.125 + 1;  // 13.5 pixels
    for (int x : {50, 56, 60, 66, 70}) {
        const int xo = x - 50, yo = 55 - 50;
        const int white = int((std::floor(xo / cell) + std::floor(yo / cell))) & 1;
        const double nz = std::sqrt(40.0 * 40 - xo * xo - yo * yo) / 40;
        const double nl = (xo / 40.0 + nz) / std::sqrt(2.0);
        const double v = 0.7 * 0.5 * nl * (255 / 256.0) + 0.5 * white * (255 / 256.0);
        EXPECT_EQ(at(image, x, 55).r, int(v * 256)) << "x = " << x;
    }
}

TEST(MaterialPreview, EffectsPassRaysAndReplaceTheLighting) {
    // Every hit passes: the plain board, and the second effect is never asked for those pixels.
    naResetTestEffect(L"velmora.test.pass");
    Na3DViewMaterial passing = red();
    passing.addFunctionalMaterial(naBoundEffect(L"velmora.test.pass"));
    passing.addFunctionalMaterial(naBoundEffect(L"velmora.test.pass"));
    const NaBmp board = render(passing);
    int spherePixels = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            const double xo = x - 50, yo = y - 50;
            if (xo * xo + yo * yo <= 1600) ++spherePixels;
            const int white = int(std::floor(xo / 13.5) + std::floor(yo / 13.5)) & 1;
            EXPECT_EQ(at(board, x, y),
                      (Pixel{uint8_t(white * 255), uint8_t(white * 255), uint8_t(white * 255)}))
                << x << "," << y;
        }
    const NaTestEffectCounters pass = naTestEffectCounters(L"velmora.test.pass");
    EXPECT_EQ(pass.hits, spherePixels);
    EXPECT_EQ(pass.init, 2) << "each effect once before the image";
    EXPECT_EQ(pass.cleanUp, 2);

    // A reflectance of constant 0.5 makes an opaque, plain sphere uniform grey 128.
    Na3DViewMaterial grey = red();
    grey.addFunctionalMaterial(naBoundEffect(L"velmora.test.grey"));
    const NaBmp image = render(grey);
    for (auto [x, y] : {std::pair{50, 50}, {20, 50}, {50, 85}, {75, 70}})
        EXPECT_EQ(at(image, x, y), (Pixel{128, 128, 128})) << x << "," << y;
}

TEST(MaterialPreview, PluginsSeeThePixelSizeAndNoLightsAndRunAroundEmptyImages) {
    naResetTestEffect(L"velmora.test.grey");
    Na3DViewMaterial m = red();
    m.m_previewRadius = 20.0f;
    m.addFunctionalMaterial(naBoundEffect(L"velmora.test.grey"));
    (void)render(m, 100, 60);
    auto answers =
        naPluginFunction<void (*)(float*, int*, int*)>(L"velmora.test.grey", "vfm_testHostAnswers");
    ASSERT_NE(answers, nullptr);
    float spot = 0;
    int lights = -1, pointersNull = 0;
    answers(&spot, &lights, &pointersNull);
    EXPECT_FLOAT_EQ(spot, float(20.0 / (0.4 * 60)));
    // No render runs during a preview: the light query answers nothing, without crashing.
    EXPECT_EQ(lights, 0);
    EXPECT_EQ(pointersNull, 1);

    naResetTestEffect(L"velmora.test.grey");
    NaBmp empty;
    m.renderPreviewImage(empty);
    const NaTestEffectCounters c = naTestEffectCounters(L"velmora.test.grey");
    EXPECT_EQ(c.init, 1);
    EXPECT_EQ(c.cleanUp, 1);
    EXPECT_EQ(c.hits, 0);
}
