// Textures: sampling with colour keys and wrapping, power-of-two uploads, the frame's name batch
// and material caches, checked on sampled colours and rendered pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "ViewTestObjects.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "support/NaWaitUntil.h"
#include "view/NaOpenGLFrame.h"

namespace {

// W x 1 image whose column x has red = 10 x, green = 0, blue = 0.
NaOpenGLTexture ramp(uint32_t w) {
    NaBmp img(w, 1);
    for (uint32_t x = 0; x < w; ++x) img.setPixel(static_cast<int>(10 * x), 0, 0, x, 0);
    return NaOpenGLTexture(img);
}

std::unique_ptr<NaOpenGLFrame> sideFrame(int size = 100) {
    auto f = std::make_unique<NaOpenGLFrame>();
    EXPECT_TRUE(f->init(false));
    f->setAutoFit(false);
    f->resize(size, size);
    f->setViewAngles(0, 0, 0);
    const double box[6] = {1, -1, 1, -1, 1, -1};
    f->fitToBox(box);
    return f;
}

}  // namespace

TEST(TextureSampleTest, NearestSamplingWrapsAndNeverLeavesTheImage) {
    NaOpenGLTexture t = ramp(4);
    struct Case {
        double u;
        int red;
    };
    const Case cases[] = {
        {0.0, 0},
        {0.3, 10},
        {0.99, 30},
        {1.0, 0},  // u = 1 wraps to column 0
        {-0.25, 30},
        {2.6, 20},                 // 0.75 and 0.6 of the width
        {-1e-17, 30},              // rounds to 1.0: the last column
        {0.9999999999999999, 30},  // 4 * u rounds up to 4
    };
    for (const auto& c : cases) {
        uint8_t r = 99, g = 99, b = 99;
        t.sampleColor(r, g, b, c.u, 0.5);
        EXPECT_EQ(r, c.red) << "u = " << c.u;
    }
}

TEST(TextureSampleTest, InterpolationBlendsAcrossTheWrap) {
    NaOpenGLTexture t = ramp(4);
    t.m_interpolation = true;
    uint8_t r, g, b;
    // Near the left edge of column 0 the neighbour is the last column (red 30).
    t.sampleColor(r, g, b, 0.05, 0.5);  // x = 0.2: weight 0.3 towards the left neighbour
    EXPECT_EQ(r, static_cast<int>(0 * 0.7 + 30 * 0.3));
    // The centre of a pixel is that pixel.
    t.sampleColor(r, g, b, 0.375, 0.5);
    EXPECT_EQ(r, 10);
}

TEST(TextureSampleTest, ColourKeysDecideOrAreLeftOut) {
    NaBmp img(2, 1);
    img.setPixel(0, 255, 0, 0, 0);  // the key
    img.setPixel(200, 0, 0, 1, 0);
    NaOpenGLTexture t(img);
    t.m_interpolation = true;
    t.m_useClippingColor = true;
    t.m_clippingColor[1] = 255;
    uint8_t r, g, b;
    // At the centre of the keyed pixel: the key itself, with or without interpolation.
    for (bool interp : {false, true}) {
        t.m_interpolation = interp;
        t.sampleColor(r, g, b, 0.25, 0.5);
        EXPECT_EQ(g, 255);
        EXPECT_EQ(r, 0);
    }
    // Mostly over the other pixel: only the unkeyed sample counts.
    t.m_interpolation = true;
    t.sampleColor(r, g, b, 0.6, 0.5);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 0);
}

TEST(TextureSampleTest, PowerOfTwoSizes) {
    struct Case {
        uint32_t w, h, pw, ph;
    };
    NaOpenGLTextureBase::setMaxTextureSize(4096);
    for (const Case& c : {Case{100, 60, 128, 64}, Case{256, 256, 256, 256}, Case{1, 3, 1, 4},
                          Case{5000, 2, 4096, 2}}) {  // capped at the largest texture side
        NaOpenGLTexture t{NaBmp(c.w, c.h)};
        t.makePowerOfTwoImage();
        const NaBmp* s = t.scaledImage() ? t.scaledImage() : t.image();
        EXPECT_EQ(s->width, c.pw) << c.w;
        EXPECT_EQ(s->height, c.ph);
        EXPECT_EQ(t.scaledImage() == nullptr, c.w == c.pw && c.h == c.ph);
    }
}

TEST(TextureSampleTest, AlphaTextureNeedsPowerOfTwoSides) {
    EXPECT_THROW(NaOpenGLAlphaTexture(3, 4, new uint8_t[12]()), std::invalid_argument);
    auto* data = new uint8_t[4]{0, 128, 129, 255};
    NaOpenGLAlphaTexture a(4, 1, data);
    EXPECT_FALSE(a.isOpaqueAt(0.375, 0.5));  // 128
    EXPECT_TRUE(a.isOpaqueAt(0.625, 0.5));   // 129
    EXPECT_TRUE(a.isOpaqueAt(-1e-17, 0.5));  // wraps to the last column, not one past it
}

TEST(TextureFrameTest, ATextureOutsideTheBatchDoesNotOverwriteABatchTexture) {
    NaBmp redImg(2, 2), blueImg(2, 2);
    redImg.fillRect(255, 0, 0, 0, 1, 0, 1);
    blueImg.fillRect(0, 0, 255, 0, 1, 0, 1);
    NaOpenGLTexture red(redImg), blue(blueImg);
    auto f = sideFrame();
    f->setMaterialTextures({&red});
    // Red (in the batch), then blue (outside it), then red again: red must still be red.
    TestTexturedSquare first(&red, 1.0), second(&blue, 0.5), third(&red, 0.25);
    f->addFigureObjects({&first});
    f->addToolObject(&second);
    f->addVertexObject(&third);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_TRUE(colorNear(pixelAt(bmp, 50, 50), 0x000000FF, 3)) << std::hex << pixelAt(bmp, 50, 50);
    double x, y;
    f->worldToScreen(x, y, Na3DPoint(0, 0.4, 0.4));  // only the blue square
    EXPECT_TRUE(colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)), 0x00FF0000, 3));
    f->worldToScreen(x, y, Na3DPoint(0, 0.8, 0.8));  // only the first red square
    EXPECT_TRUE(colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)), 0x000000FF, 3));
}

// Painting sends the changed rectangle to the uploaded copy: only those texels change on the
// screen (the copy is not uploaded again), while a copy resampled to a power of two is marked
// for a whole upload instead.
TEST(TextureFrameTest, ChangedRectanglesPatchTheUploadedCopy) {
    for (uint32_t side : {4u, 3u}) {
        NaBmp image(side, side);
        image.fillRect(255, 0, 0, 0, int(side) - 1, 0, int(side) - 1);
        NaOpenGLTexture t(image);
        auto f = sideFrame();
        f->setMaterialTextures({&t});
        TestTexturedSquare square(&t, 1.0);
        f->addFigureObjects({&square});
        NaBmp bmp;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        // The whole image turns blue, but only its left column is sent.
        t.image()->fillRect(0, 0, 255, 0, int(side) - 1, 0, int(side) - 1);
        t.dropPowerOfTwoImage();
        std::vector<uint8_t> column(size_t(side) * 3);
        for (uint32_t k = 0; k < side; ++k) column[3 * k] = 255;  // blue, green, red
        EXPECT_EQ(f->updateTextureRect(&t, 0, 0, 1, int(side), column.data()), side == 4)
            << side;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        double x, y;
        f->worldToScreen(x, y, Na3DPoint(0, -0.9, 0));  // u near 0
        const uint32_t left = pixelAt(bmp, int(x), int(y));
        f->worldToScreen(x, y, Na3DPoint(0, 0.9, 0));  // u near 1
        const uint32_t right = pixelAt(bmp, int(x), int(y));
        EXPECT_TRUE(colorNear(left, 0x00FF0000, 3)) << side << " " << std::hex << left;
        if (side == 4)
            EXPECT_TRUE(colorNear(right, 0x000000FF, 3)) << "not uploaded again " << std::hex << right;
        else
            EXPECT_TRUE(colorNear(right, 0x00FF0000, 3)) << "uploaded whole " << std::hex << right;
    }
}

TEST(TextureFrameTest, TransparencyDisplaySwitchesBlending) {
    auto f = sideFrame();
    ASSERT_TRUE(f->makeCurrent(true));
    f->setAlpha(0.3f);  // transparency display off: stays opaque
    EXPECT_FLOAT_EQ(f->currentAlpha(), 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    f->setDrawTransparency(true);
    f->setAlpha(0.3f);
    EXPECT_FLOAT_EQ(f->currentAlpha(), 0.3f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(depthWrites);
    // Switching the display off while transparent: the next call goes back to opaque.
    f->setDrawTransparency(false);
    f->setAlpha(0.3f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // Shininess below 1 is sent as given but cached as 1, so the same value is sent again.
    f->setShininess(0.5f);
    GLfloat sent = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &sent);
    EXPECT_FLOAT_EQ(sent, 0.5f);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 7.0f);
    f->setShininess(0.5f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &sent);
    EXPECT_FLOAT_EQ(sent, 0.5f);
    f->makeCurrent(false);
}

TEST(TextureFrameTest, StretchedAndFittedBackgroundImage) {
    NaBmp img(4, 4);
    img.fillRect(255, 255, 0, 0, 3, 0, 3);  // yellow
    struct Case {
        bool stretch;
        bool edgeCovered;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        auto f = std::make_unique<NaOpenGLFrame>();
        ASSERT_TRUE(f->init(false));
        f->setAutoFit(false);
        f->resize(200, 100);  // wide view, square image
        const double box[6] = {1, -1, 1, -1, 1, -1};
        f->fitToBox(box);
        f->m_showBackgroundImage = true;
        f->m_stretchBackgroundImage = c.stretch;
        f->setBackgroundImage(&img);
        NaBmp bmp;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        EXPECT_TRUE(colorNear(pixelAt(bmp, 100, 50), 0x0000FFFF, 3));  // centre always
        EXPECT_EQ(colorNear(pixelAt(bmp, 10, 50), 0x0000FFFF, 3), c.edgeCovered) << c.stretch;
        // Fitted: the full height, centred in x (from 50 to 150).
        if (!c.stretch) {
            EXPECT_TRUE(colorNear(pixelAt(bmp, 52, 2), 0x0000FFFF, 3));
            EXPECT_TRUE(colorNear(pixelAt(bmp, 47, 50), 0x00003300, 3));
        }
    }
}

TEST(TextureFrameTest, SkySphereOnlyInPerspective) {
    NaBmp img(8, 8);
    img.fillRect(0, 255, 255, 0, 7, 0, 7);  // cyan
    for (bool perspective : {false, true}) {
        auto f = sideFrame(64);
        f->setPerspective(perspective, 30);
        f->m_showSkyImage = true;
        f->setSkyImage(&img);
        NaBmp bmp;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        EXPECT_EQ(colorNear(pixelAt(bmp, 32, 32), 0x00FFFF00, 3), perspective)
            << std::hex << pixelAt(bmp, 32, 32);
    }
}

TEST(OverlayTest, ViewIndicatorSitsInTheLowerRightCorner) {
    auto f = sideFrame(200);
    f->drawNow();
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    // From +X the Y axis points right: a 12-pixel line from (179, 21) (y up) to (191, 21).
    const int yDown = 200 - 1 - 21;
    const uint32_t yColour = 0x0063FE63;
    int found = 0;
    for (int x = 181; x <= 187; ++x)
        if (colorNear(pixelAt(shown, x, yDown), yColour, 3) ||
            colorNear(pixelAt(shown, x, yDown + 1), yColour, 3))
            ++found;
    EXPECT_EQ(found, 7);
    // The axis label "y", a glyph of the application's font, sits beyond the line's end.
    int label = 0;
    for (int gy = 8; gy <= 40; ++gy)
        for (int x = 186; x < 200; ++x)
            if ((gy < 19 || gy > 23) && colorNear(pixelAt(shown, x, 199 - gy), yColour, 3))
                ++label;
    EXPECT_GE(label, 4);
    // Nothing of it in the captured bitmap.
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_TRUE(colorNear(pixelAt(bmp, 185, yDown), 0x00003300));
}

TEST(OverlayTest, PolylinesAddedDuringAThreadPassAppearWithItsPresent) {
    std::unique_ptr<TestTriangles> tri(new TestTriangles(0, 0x000000FF));
    for (int i = 0; i < 200; ++i) tri->add({0, -1, -1}, {0, 1, -1}, {0, -1, 1});
    // The frame (and its drawing thread) goes before the objects it draws.
    auto f = sideFrame(100);
    f->addFigureObjects({tri.get()});
    f->setElementsPerPass(100000);  // no partial present
    tri->hold = true;
    f->requestDraw();
    ASSERT_TRUE(NaWaitUntil::waitUntil([&] { return tri->holding.load(); }));
    // Never waits for the pass: the polyline is in while the pass is still held in its first
    // element. (Were it to wait, the pass would be let go only at the hang limit.)
    std::atomic<bool> added{false};
    std::thread letGo([&] {
        NaWaitUntil::waitUntil([&] { return added.load(); });
        tri->hold = false;
    });
    const uintptr_t h = f->addXorPolyline({{10, 90}, {90, 90}});
    const bool passStillHeld = tri->holding;
    added = true;
    letGo.join();
    EXPECT_TRUE(passStillHeld) << "adding a polyline waited for the running pass";
    ASSERT_NE(h, 0u);
    NaBmp shown;
    f->waitForDraw();
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, 50, 90), 0x00003300 ^ 0x00FFFFFF));
}
