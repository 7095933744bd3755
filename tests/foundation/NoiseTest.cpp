#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/NaNoise.h"

TEST(Noise, VanishesOnTheLatticeAndRepeatsEvery256Units) {
    for (int i = -3; i <= 3; ++i)
        for (int j = -2; j <= 2; ++j)
            EXPECT_EQ(signedNoise3D(float(i), float(j), float(i * j)), 0.0f) << i << "," << j;
    // Fractions that survive the shift by 256 exactly, so that the check is one of the lattice and
    // not of float rounding.
    const float points[][3] = {
        {0.25f, 0.75f, 0.125f}, {-5.25f, 12.5f, 3.75f}, {100.375f, -0.5f, 7.875f}};
    for (const auto& p : points) {
        const float v = signedNoise3D(p[0], p[1], p[2]);
        EXPECT_EQ(signedNoise3D(p[0] + 256.0f, p[1], p[2]), v);
        EXPECT_EQ(signedNoise3D(p[0], p[1] - 256.0f, p[2]), v);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Not a constant: somewhere between the lattice points the noise moves.
    float spread = 0;
    for (int k = 0; k < 50; ++k)
        spread = std::max(spread, std::abs(signedNoise3D(k * 0.37f, 0.5f, 0.25f)));
    EXPECT_GT(spread, 0.05f);
}

TEST(Noise, NegativeCoordinatesUseTheFloor) {
    // -0.25 lies in cell -1 with fraction 0.75: the value is the blend of the corners of cell -1,
    // which a truncating implementation (cell 0, fraction -0.25) would not reproduce.
    const float fx = 0.75f, fy = 0.5f, fz = 0.5f;
    const float u = (3 - 2 * fx) * fx * fx, v = (3 - 2 * fy) * fy * fy, w = (3 - 2 * fz) * fz * fz;
    auto d = [&](int a, int b, int c) {
        return latticeGradientDot(-1 + a, b, c, fx - a, fy - b, fz - c);
    };
    const float p = d(0, 0, 0) + u * (d(1, 0, 0) - d(0, 0, 0));
    const float q = d(0, 1, 0) + u * (d(1, 1, 0) - d(0, 1, 0));
    const float r = p + v * (q - p);
    const float s = d(0, 0, 1) + u * (d(1, 0, 1) - d(0, 0, 1));
    const float t = d(0, 1, 1) + u * (d(1, 1, 1) - d(0, 1, 1));
    EXPECT_FLOAT_EQ(signedNoise3D(-0.25f, 0.5f, 0.5f), r + w * ((s + v * (t - s)) - r));
}

TEST(Noise, CellValuesAreConstantPerCellAndBounded) {
    for (int i = -300; i < 300; i += 7) {
        const float c = signedCellNoise(i, 2 * i, -i);
        EXPECT_GE(c, -1.0f);
        EXPECT_LE(c, 1.0f);
        EXPECT_EQ(signedCellNoise(i + 256, 2 * i, -i), c);
    }
}

TEST(ColourSpline, EndsClampsAndKnotsByCount) {
    const float two[] = {-0.5f, 0.0f, 1.0f, 1.5f, 1.0f, 0.0f};
    const float three[] = {0.0f, 0.0f, 0.0f, 1.4f, 0.2f, 0.6f, 1.0f, 1.0f, 1.0f};
    const float five[] = {0.1f, 0.2f, 0.3f, 0.9f, 0.0f, 0.5f, 0.4f, 0.4f,
                          0.4f, 0.0f, 1.0f, 0.2f, 0.7f, 0.6f, 0.5f};
    struct Case {
        const float* knots;
        unsigned count;
        float t;
        float expect[3];
    };
    const Case cases[] = {
        {two, 2, 0.5f, {0.5f, 0.5f, 0.5f}},
        {two, 2, 0.0f, {-0.5f, 0.0f, 1.0f}},   // two knots are not clamped
        {two, 2, 7.0f, {1.5f, 1.0f, 0.0f}},    // t beyond 1 behaves as 1
        {three, 3, 0.5f, {1.0f, 0.2f, 0.6f}},  // the middle knot, clamped
        {three, 3, -3.0f, {0.0f, 0.0f, 0.0f}},
        {five, 5, 0.0f, {0.1f, 0.2f, 0.3f}},   // the first knot exactly
        {five, 5, 1.0f, {0.7f, 0.6f, 0.5f}},   // the last knot exactly
        {five, 5, 0.25f, {0.9f, 0.0f, 0.5f}},  // knot j at t = j / (count - 1)
        {five, 5, 0.5f, {0.4f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases) {
        float out[3] = {9, 9, 9};
        colorSpline(out, c.t, c.knots, c.count);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.expect[k], 1e-6f) << c.count << " knots at " << c.t;
    }
    float untouched[3] = {9, 9, 9};
    colorSpline(untouched, 0.5f, five, 0);
    EXPECT_EQ(untouched[0], 9.0f);
    // Between knots the spline stays within [0, 1] even where the curve would overshoot.
    const float sharp[] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        float out[3];
        colorSpline(out, t, sharp, 4);
        EXPECT_GE(out[0], 0.0f);
        EXPECT_LE(out[0], 1.0f);
    }
}

TEST(ColourConversion, BytesMapByTheSinglePrecisionFactor) {
    const unsigned char rgb[3] = {0, 128, 255};
    float out[3];
    EXPECT_EQ(colorBytesToFloat(out, rgb), out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(out[1]), 0x3F008081u);
    EXPECT_FLOAT_EQ(out[1], 0.50196081f);
    EXPECT_EQ(out[2], 1.0f);
    float same[3];
    colorComponentsToFloat(same, 0, 128, 255);
    EXPECT_EQ(std::vector<float>(same, same + 3), std::vector<float>(out, out + 3));
    float copy[3];
    copyFloatColor(copy, out);
    EXPECT_EQ(std::vector<float>(copy, copy + 3), std::vector<float>(out, out + 3));
    EXPECT_EQ(clampFloat(-1.0f, 0.0f, 255.0f), 0.0f);
    EXPECT_EQ(clampFloat(300.0f, 0.0f, 255.0f), 255.0f);
}
