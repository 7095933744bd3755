/*
 * Computes repeatable gradient noise from a table that is built once and then only read.
 * signedNoise3D finds the cell around a point, asks latticeGradientDot for the contribution of its
 * eight corners and blends them along x, then y, then z.
 */
#include "materials/NaNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

struct NoiseTable {
    std::array<uint8_t, 256> index{};
    std::array<std::array<float, 3>, 256> gradient{};
};

// The table begins with fixed values and continues with draws of the classic 15-bit generator:
// the index bytes are not a permutation (values repeat), the gradients are random directions of
// unit length.
NoiseTable makeTable() {
    NoiseTable t;
    uint32_t state = 1;
    auto draw = [&state] {
        // The fixed seed and the wrapping 32-bit arithmetic give the same sequence on each run;
        // the first draw is (214013 + 2531011) >> 16 = 41, which becomes index[8]. Changing the
        // number or order of draws changes every later table entry.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    const uint8_t start[8] = {0, 144, 49, 207, 149, 122, 89, 229};
    for (int i = 0; i < 256; ++i)
        t.index[i] = i < 8 ? start[i] : static_cast<uint8_t>(draw() & 0xFF);
    const float first[3][3] = {{-0.33350739f, 0.37464738f, 0.86510819f},
                               {-0.68294591f, 0.37650052f, 0.62596512f},
                               {0.93366390f, 0.30210942f, -0.19235817f}};
    for (int r = 0; r < 256; ++r) {
        if (r < 3) {
            t.gradient[r] = {first[r][0], first[r][1], first[r][2]};
            continue;
        }
        double v[3], len2;
        // Draws 0..32767 map to -1..1. Points outside the unit sphere are rejected so that
        // directions do not crowd towards the cube's corners, and points near the centre so that
        // the division by len stays accurate.
        do {
            for (double& c : v) c = draw() / 16383.5 - 1.0;
            len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        } while (len2 > 1.0 || len2 < 1e-4);
        const double len = std::sqrt(len2);
        t.gradient[r] = {float(v[0] / len), float(v[1] / len), float(v[2] / len)};
    }
    return t;
}

const NoiseTable& table() {
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static const NoiseTable t = makeTable();
    return t;
}

}  // namespace

float latticeGradientDot(int i, int j, int k, float dx, float dy, float dz) {
    const NoiseTable& t = table();
    // The three coordinates are hashed one inside the other; corner (1, 0, 0) goes through
    // index[0] = 0 twice and ends at index[1] = 144. Masking with 255 also wraps negative
    // coordinates, -1 becoming 255.
    const int h = t.index[(i + t.index[(j + t.index[k & 255]) & 255]) & 255];
    const auto& g = t.gradient[h];
    return g[0] * dx + g[1] * dy + g[2] * dz;
}

float signedNoise3D(float x, float y, float z) {
    const double fxi = std::floor(static_cast<double>(x)), fyi = std::floor(static_cast<double>(y)),
                 fzi = std::floor(static_cast<double>(z));
    const int xi = static_cast<int>(fxi), yi = static_cast<int>(fyi), zi = static_cast<int>(fzi);
    const float fx = x - static_cast<float>(fxi), fy = y - static_cast<float>(fyi),
                fz = z - static_cast<float>(fzi);
    // The weights have zero slope at 0 and 1, so neighbouring cells join without a crease; a
    // fraction of 0.25 gives 2.5 * 0.0625 = 0.15625.
    const float u = (3 - 2 * fx) * fx * fx, v = (3 - 2 * fy) * fy * fy, w = (3 - 2 * fz) * fz * fz;
    auto d = [&](int a, int b, int c) {
        return latticeGradientDot(xi + a, yi + b, zi + c, fx - a, fy - b, fz - c);
    };
    const float d000 = d(0, 0, 0), d100 = d(1, 0, 0), d010 = d(0, 1, 0), d110 = d(1, 1, 0);
    const float d001 = d(0, 0, 1), d101 = d(1, 0, 1), d011 = d(0, 1, 1), d111 = d(1, 1, 1);
    const float p = d000 + u * (d100 - d000), q = d010 + u * (d110 - d010);
    const float r = p + v * (q - p);
    const float s = d001 + u * (d101 - d001), t = d011 + u * (d111 - d011);
    const float raw = r + w * ((s + v * (t - s)) - r);
    // A single corner's dot product can be as large as its offset, up to the square root of 3, so
    // the clamp guarantees the range.
    return std::clamp(raw, -1.0f, 1.0f);
}
