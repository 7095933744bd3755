// The background of rays that hit nothing: the sky image looked up by direction, and the chain
// of functional background effects.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaBmp.h"
#include "render/Na3DVRayTraceBackground.h"

namespace {

// An image whose pixel (x, y) has red = x and green = y (blue 255).
NaBmp coded(uint32_t w, uint32_t h) {
    NaBmp image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) image.setPixel(int(x), int(y), 255, x, y);
    return image;
}

struct Rgb {
    double r, g, b;
};

Rgb look(const Na3DVRayTraceBackground& bg, const Na3DPoint& d, int secondary = 0) {
    Rgb c{0.1, 0.2, 0.3};
    bg.getColor(c.r, c.g, c.b, Na3DPoint(0, 0, 0), d, secondary);
    return c;
}

class Tint : public NaBackgroundEffect {
public:
    explicit Tint(float add) : m_add(add) {}
    void callGetColor(NaBackgroundColorBlock* record) const override {
        seen = record->color[0];
        record->color[0] += m_add;
        width = record->imageWidth;
    }
    mutable float seen = 0;
    mutable int width = 0;

private:
    float m_add;
};

}  // namespace

TEST(Background, SkyImageByDirection) {
    const NaBmp image = coded(16, 8);
    Na3DVRayTraceBackground bg;
    // Without an image the plain colour passes through.
    Rgb c = look(bg, Na3DPoint(1, 0, 0));
    EXPECT_DOUBLE_EQ(c.r, 0.1);
    bg.setSkyImage(&image, 0, 1, true, false, false);
    // Along +x (a = 0): u = 0.5, column 8; level: v = 0.5, row 8 - 1 - 4 = 3. Bytes / 256.
    c = look(bg, Na3DPoint(1, 0, 0));
    EXPECT_DOUBLE_EQ(c.r, 8 / 256.0);
    EXPECT_DOUBLE_EQ(c.g, 3 / 256.0);
    EXPECT_DOUBLE_EQ(c.b, 255 / 256.0);  // a full byte is 255/256
    // Straight up: column 0 of the top row; straight down: of the bottom row.
    c = look(bg, Na3DPoint(0, 0, 1));
    EXPECT_DOUBLE_EQ(c.r, 0);
    EXPECT_DOUBLE_EQ(c.g, 7 / 256.0);
    c = look(bg, Na3DPoint(0, 0, -1));
    EXPECT_DOUBLE_EQ(c.g, 0);
    // Reflected rays keep the plain colour unless the image is shown in reflections.
    c = look(bg, Na3DPoint(1, 0, 0), 1);
    EXPECT_DOUBLE_EQ(c.r, 0.1);
    // Twice around the horizon, shifted by a quarter image.
    bg.setSkyImage(&image, 0.25, 2, true, true, false);
    // Along +y (dy > 0): a = 0.25, u = 2 (0.5 - 0.25) - 0.25 = 0.25 -> column 4.
    c = look(bg, Na3DPoint(0, 1, 0));
    EXPECT_DOUBLE_EQ(c.r, 4 / 256.0);
    // Along -x: a = 0.5 (dy = 0 takes a + 0.5): u = 2 - 0.25 = 1.75 -> 0.75, column 12.
    c = look(bg, Na3DPoint(-1, 0, 0), 1);
    EXPECT_DOUBLE_EQ(c.r, 12 / 256.0);
}

TEST(Background, InterpolationAtTheEdges) {
    const NaBmp image = coded(4, 4);
    Na3DVRayTraceBackground bg;
    bg.setSkyImage(&image, 0, 1, true, true, true);
    // u just below 1 (the right edge): column 3 with its neighbour clamped to 3.
    const double a = 0.49 * 2 * 3.14159265358979;  // u = 0.5 + 0.49 = 0.99 for dy <= 0
    Rgb c = look(bg, Na3DPoint(std::cos(a), -std::sin(a), 0));
    EXPECT_NEAR(c.r, 3 / 256.0, 1e-9);
    // u just above 0 (the left edge, dy > 0): column 0; the diagonal sample wraps to column 3,
    // so red rises above 0 only through it.
    c = look(bg, Na3DPoint(std::cos(a), std::sin(a), 0.3));
    EXPECT_GT(c.r, 0);
    EXPECT_LT(c.r, 3 / 256.0);
}

TEST(Background, EffectsRunInOrderOnTheRecord) {
    Na3DVRayTraceBackground bg;
    Tint first(0.5f), second(0.25f);
    const Na3DPoint corners[4];
    const double mx[3] = {1, 1, 1}, mn[3] = {0, 0, 0};
    bg.prepare({&first, &second}, mx, mn, Na3DPoint(0, 0, 5), corners, false, 320, 240);
    const Rgb c = look(bg, Na3DPoint(1, 0, 0));
    EXPECT_FLOAT_EQ(first.seen, 0.1f);
    EXPECT_FLOAT_EQ(second.seen, 0.6f);  // the second sees what the first wrote
    EXPECT_NEAR(c.r, 0.85, 1e-6);
    EXPECT_EQ(second.width, 320);
}
