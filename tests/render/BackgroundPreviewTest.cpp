// The background as the render camera sees it, without figures: the environment page's preview
// (its size, the colour passed through, the sample gradient plug-in beside
// this executable) and a whole render whose empty pixels the same plug-in colours.
#include <gtest/gtest.h>

#include "document/CTalvixDoc.h"
#include "document/NaBqdManager.h"
#include "document/NaPluginHostState.h"
#include "foundation/NaBmp.h"
#include "render/NaBackgroundPreview.h"
#include "render/NaRenderDriver.h"

namespace {

// A perspective camera looking horizontally along +Y, Z up.
NaViewCamera levelCamera(int width = 400, int height = 300) {
    NaViewCamera camera;
    camera.setViewport(unsigned(width), unsigned(height));
    double a0, a1, a2;
    camera.lookFrom(a0, a1, a2, Na3DPoint(0, -10, 0), Na3DPoint(0, 1, 0), Na3DPoint(0, 0, 1));
    camera.setPerspectiveAngle(50);
    camera.setTarget(Na3DPoint(0, 0, 0), 5, true);
    return camera;
}

NaBqdManager gradient() {
    NaBqdManager g;
    EXPECT_TRUE(g.attachByKey(L"velmora.gradient")) << "the sample background beside the tests";
    return g;
}

int brightness(const NaBmp& image, uint32_t x, uint32_t row) {
    uint8_t r, g, b;
    image.getPixel(r, g, b, x, row);
    return int(r) + int(g) + int(b);
}

}  // namespace

TEST(BackgroundPreview, TakesTheImageShapeWithinTheFrame) {
    struct Case {
        int imageWidth, imageHeight, width, height;
    };
    // A wide image fills the width less 2 pixels, a tall one the height.
    for (const Case& c : {Case{320, 240, 98, 73}, Case{240, 320, 73, 98}, Case{100, 100, 98, 98}}) {
        NaBackgroundPreviewScene scene;
        scene.camera = levelCamera();
        scene.imageWidth = c.imageWidth;
        scene.imageHeight = c.imageHeight;
        NaBmp target;
        ASSERT_TRUE(naRenderBackgroundPreview(100, 100, {}, scene, target));
        EXPECT_EQ(int(target.width), c.width) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(int(target.height), c.height) << c.imageWidth << "x" << c.imageHeight;
    }
}

TEST(BackgroundPreview, PlainColourPassesUnchanged) {
    NaBackgroundPreviewScene scene;
    scene.camera = levelCamera();
    scene.backgroundColor = 0x00FF80u | (7u << 16);  // red 128, green 255, blue 7
    NaBmp target;
    ASSERT_TRUE(naRenderBackgroundPreview(50, 50, {}, scene, target));
    for (uint32_t y = 0; y < target.height; y += 7)
        for (uint32_t x = 0; x < target.width; x += 7) {
            uint8_t r, g, b;
            target.getPixel(r, g, b, x, y);
            ASSERT_EQ(int(r), 128);
            ASSERT_EQ(int(g), 255);
            ASSERT_EQ(int(b), 7);
        }
}

TEST(BackgroundPreview, AFunctionalBackgroundColoursThePreviewAsTheRenderSeesIt) {
    const NaBqdManager g = gradient();
    NaBackgroundPreviewScene scene;
    scene.camera = levelCamera();
    NaBmp plain, coloured;
    ASSERT_TRUE(naRenderBackgroundPreview(100, 100, {}, scene, plain));
    ASSERT_TRUE(naRenderBackgroundPreview(100, 100, {&g}, scene, coloured));
    EXPECT_EQ(brightness(plain, 49, 36), 0);
    // Rays going up reach the white top colour, rays going down the dark blue: the top of the
    // picture (the last row of the bottom-up image) is the brighter.
    const uint32_t top = coloured.height - 1;
    EXPECT_GT(brightness(coloured, 49, top), brightness(coloured, 49, 0) + 60);
    EXPECT_GT(brightness(coloured, 49, 36), 0);
    // The plug-ins hear the angle one preview pixel covers.
    EXPECT_GT(NaPluginHostState::spotAngle(), 0.001);
    EXPECT_LT(NaPluginHostState::spotAngle(), 0.05);
}

TEST(BackgroundPreview, ARenderCallsTheBackgroundsForItsEmptyPixels) {
    CTalvixDoc doc;  // nothing to hit: every pixel is background
    NaRenderSettings s;
    s.editingLight = false;
    s.antialiasing = false;
    s.threadNum = 2;
    s.backgroundEffects.effects.push_back(gradient());
    NaRenderDriver driver(s);
    driver.setImageSize(40, 30);
    NaRenderViewSetup view;
    view.camera = levelCamera(40, 30);
    ASSERT_TRUE(driver.renderNow(&doc, view, {0, 0, 40, 30}));
    const NaBmp& image = driver.image();
    EXPECT_GT(brightness(image, 20, 29), brightness(image, 20, 0) + 60);
    // The settings' own instance is untouched by the render's copy (same settings bytes).
    EXPECT_EQ(s.backgroundEffects.effects.size(), 1u);
    EXPECT_TRUE(s.backgroundEffects.effects[0].isBound());

    // Without the effect the empty pixels take the plain background colour.
    s.backgroundEffects.effects.clear();
    ASSERT_TRUE(driver.renderNow(&doc, view, {0, 0, 40, 30}));
    EXPECT_EQ(brightness(driver.image(), 20, 29), 0);
}
