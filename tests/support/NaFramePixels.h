#pragma once

// Reading a real frame's pixels back in tests: a frame looking straight down Z, pixels by window
// position, colour comparison with a tolerance, and the colour the frame writes for a packed one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/NaBmp.h"
#include "view/NaOpenGLFrame.h"

namespace NaFramePixels {

// Turns the frame into a size x size view looking down Z (X right, Y up) at the square of
// half-width `half` around (cx, cy).
inline void aimTopDown(NaOpenGLFrame& f, double half, int size, double cx = 0, double cy = 0) {
    f.setAutoFit(false);
    f.resize(size, size);
    f.setViewAngles(0, -90, -90);
    const double box[6] = {cx + half, cx - half, cy + half, cy - half, half, -half};
    f.fitToBox(box);
}

// A started frame aimed as aimTopDown says (a failed start fails the test).
inline std::unique_ptr<NaOpenGLFrame> topFrame(double half, int size = 200, double cx = 0,
                                               double cy = 0) {
    auto f = std::make_unique<NaOpenGLFrame>();
    EXPECT_TRUE(f->init(false));
    aimTopDown(*f, half, size, cx, cy);
    return f;
}

// Pixel at a window point (y downwards) as 0x00BBGGRR.
inline uint32_t pixelAt(const NaBmp& bmp, int x, int y) {
    uint8_t r = 0, g = 0, b = 0;
    bmp.getPixel(r, g, b, static_cast<uint32_t>(x), bmp.height - 1 - static_cast<uint32_t>(y));
    return r | (g << 8) | (b << 16);
}

// Every channel of two 0x00BBGGRR colours within tol.
inline bool colorNear(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 24; s += 8) {
        const int ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        if (std::abs(ca - cb) > tol) return false;
    }
    return true;
}

// What the frame writes for a packed colour with lighting off (each byte times 255/256).
inline uint32_t drawn(uint32_t packed) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
        out |= static_cast<uint32_t>(((packed >> s) & 0xFF) * 255 / 256) << s;
    return out;
}

// Whether a pixel within `radius` of window point (x, y) has the colour within tol (pixels
// outside the image read as black, as pixelAt gives them).
inline bool anyNear(const NaBmp& bmp, int x, int y, uint32_t colour, int radius, int tol) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (colorNear(pixelAt(bmp, x + dx, y + dy), colour, tol)) return true;
    return false;
}

// The same around the window position of a world point.
inline bool anyNear(const NaBmp& bmp, const NaOpenGLFrame& f, const Na3DPoint& p, uint32_t colour,
                    int radius, int tol) {
    double x, y;
    f.worldToScreen(x, y, p);
    return anyNear(bmp, static_cast<int>(x), static_cast<int>(y), colour, radius, tol);
}

}  // namespace NaFramePixels
