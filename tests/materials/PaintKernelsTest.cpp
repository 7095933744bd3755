#include <gtest/gtest.h>

#include <vector>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaQuasiRandom.h"
#include "materials/paint/Na3DPaintKernels.h"
#include "materials/texture/NaTextureCommands.h"

namespace {

// A white texture; the pen paints black (right button).
NaOpenGLTexture whiteTexture(uint32_t w, uint32_t h) {
    NaBmp image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) image.setPixel(255, 255, 255, x, y);
    return NaOpenGLTexture(image);
}

std::vector<bool> painted(const NaOpenGLTexture& t) {
    const NaBmp& image = *t.image();
    std::vector<bool> out;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t r, g, b;
            image.getPixel(r, g, b, x, y);
            out.push_back(r != 255);
        }
    return out;
}

int count(const std::vector<bool>& v) {
    return static_cast<int>(std::count(v.begin(), v.end(), true));
}

}  // namespace

TEST(PaintKernels, DabRadiusAndWidthBounds) {
    struct Case {
        int width;
        int pixels;  // pixels strictly inside the disc of radius width / 2 (at least 1)
    };
    const Case cases[] = {{1, 1}, {3, 1}, {10, 69}, {4, 9}};
    for (const Case& c : cases) {
        NaOpenGLTexture t = whiteTexture(32, 32);
        Na3DPaintKernels k;
        k.penWidth = c.width;
        k.paintDab(16, 16, &t, 0);
        EXPECT_EQ(count(painted(t)), c.pixels) << "width " << c.width;
    }
    // Widths that would overflow the squared radius are held at the largest pen.
    EXPECT_EQ(Na3DPaintKernels::clampPenWidth(92682), Na3DPaintKernels::kMaxPenWidth);
    EXPECT_EQ(Na3DPaintKernels::clampPenWidth(0), 1);
    NaOpenGLTexture t = whiteTexture(8, 8);
    Na3DPaintKernels k;
    k.penWidth = 100000;
    k.paintDab(0, 0, &t, 0);
    EXPECT_EQ(count(painted(t)), 64) << "a huge pen covers the image without overflow";
}

TEST(PaintKernels, MixedDabFallsOffTowardsTheRim) {
    NaOpenGLTexture t = whiteTexture(32, 32);
    Na3DPaintKernels k;
    k.penWidth = 10;
    k.mixColours = true;
    k.paintDab(16, 16, &t, 0);
    uint8_t r, g, b;
    t.image()->getPixel(r, g, b, 16, 16);
    EXPECT_EQ(r, 0) << "the centre takes the colour fully";
    t.image()->getPixel(r, g, b, 20, 16);  // d² = 16 of 25
    EXPECT_GT(r, 240) << "the rim keeps almost its old colour";
}

// Spacing penWidth / 4: width 10 dabs every second pixel, the first point always; width 3 dabs
// every pixel. Counted by the dab centres on a horizontal line of a wide image.
TEST(PaintKernels, LineSpacingAndEdges) {
    NaOpenGLTexture t = whiteTexture(64, 8);
    Na3DPaintKernels k;
    k.penWidth = 3;
    int counter = -1;
    ASSERT_TRUE(k.paintLine(0, 4, 9, 4, &t, counter, 0));
    EXPECT_EQ(count(painted(t)), 10);

    NaOpenGLTexture spaced = whiteTexture(64, 8);
    k.penWidth = 10;
    counter = -1;
    std::vector<int> dabs;
    // Width 10 dabs have radius 5: read the centres from which columns the row 4 - 4 reaches.
    ASSERT_TRUE(k.paintLine(10, 4, 20, 4, &spaced, counter, 0));
    EXPECT_EQ(counter, 0) << "2 + 11 points of 1, less 6 dabs of 2, less the final 1: the next "
                             "segment's first point, this one's end, gets no second dab";
    NaBmp& image = *spaced.image();
    uint8_t r, g, b;
    image.getPixel(r, g, b, 10 - 4, 4);
    EXPECT_EQ(r, 0) << "the first point gets a dab";
    image.getPixel(r, g, b, 20 + 4, 4);
    EXPECT_EQ(r, 0) << "the last point (10 steps on) gets one too";
    image.getPixel(r, g, b, 20 + 5, 4);
    EXPECT_EQ(r, 255);

    counter = -1;
    EXPECT_FALSE(k.paintLine(-5, 0, -1, 3, &t, counter, 0)) << "wholly left of the image";
    EXPECT_FALSE(k.paintLine(0, 8, 5, 9, &t, counter, 0)) << "wholly below the last row";
}

TEST(PaintKernels, SegmentsWrapAndRecordTheirRectangles) {
    NaOpenGLTexture a = whiteTexture(40, 10), b = whiteTexture(40, 10);
    Na3DPaintKernels k;
    k.penWidth = 4;
    NaChangeTextureCommand record(nullptr);
    const auto plain = k.paintSegment(0.25, 0.5, 0.375, 0.5, &a, 0, &record);
    k.dabCounter = -1;
    const auto wrapped = k.paintSegment(1.25, 0.5, 1.375, 0.5, &b, 0, nullptr);
    EXPECT_GT(count(painted(a)), 0);
    EXPECT_EQ(painted(a), painted(b)) << "u 1.25..1.375 paints what 0.25..0.375 paints";
    EXPECT_EQ(plain.x0, 10 - 3);
    EXPECT_EQ(wrapped.x0, 50 - 3) << "the changed rectangle follows the unreduced coordinates";
    ASSERT_TRUE(record.undo());
    EXPECT_EQ(count(painted(a)), 0) << "the recorded rectangle holds every changed pixel";
}

TEST(PaintKernels, SprayDotCountsAndWrapping) {
    struct Case {
        int width;
        int dots;
    };
    for (const Case& c : {Case{1, 1}, Case{20, 20}}) {
        NaQuasiRandom::resetAllForTesting();
        NaOpenGLTexture t = whiteTexture(64, 64);
        Na3DPaintKernels k;
        k.penWidth = c.width;
        k.sprayAt(32, 32, &t, 0);
        EXPECT_LE(count(painted(t)), c.dots);
        EXPECT_GE(count(painted(t)), c.dots * 3 / 4) << "distinct dots of one burst";
    }
    NaQuasiRandom::resetAllForTesting();
    NaOpenGLTexture t = whiteTexture(64, 64);
    Na3DPaintKernels k;
    k.penWidth = 40;
    for (int i = 0; i < 5; ++i) k.sprayAt(0, 32, &t, 0);
    const std::vector<bool> p = painted(t);
    bool right = false;
    for (int y = 0; y < 64; ++y)
        for (int x = 44; x < 64; ++x) right = right || p[size_t(y * 64 + x)];
    EXPECT_TRUE(right) << "a burst at the left edge wraps onto the right edge";
}

// The paint window's segments come in screen rows (from the top of the picture): a drag from
// left of the image to right of it paints the row it crosses, and one wholly beyond an edge
// paints nothing and records nothing.
TEST(PaintKernels, ScreenSegmentsAreCutToTheImage) {
    NaOpenGLTexture t = whiteTexture(20, 10);
    Na3DPaintKernels k;
    k.penWidth = 1;
    NaChangeTextureCommand record(nullptr);
    int counter = -1;
    const auto r = k.paintScreenSegment(-5, 2, 30, 2, &t, counter, 0, &record);
    // Screen row 2 is image row 7; the rectangle is in image rows, widened by 1 and cut.
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.x1, 19);
    EXPECT_EQ(r.y0, 6);
    EXPECT_EQ(r.y1, 8);
    const std::vector<bool> p = painted(t);
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(p[size_t(7 * 20 + x)]) << "column " << x;
    EXPECT_EQ(count(p), 20);
    ASSERT_TRUE(record.undo());
    EXPECT_EQ(count(painted(t)), 0);

    NaChangeTextureCommand none(nullptr);
    counter = -1;
    const auto dropped = k.paintScreenSegment(-5, 2, -1, 8, &t, counter, 0, &none);
    EXPECT_LT(dropped.x1, dropped.x0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(count(painted(t)), 0);
}
