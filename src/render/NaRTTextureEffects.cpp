/*
 * Turns texture samples into shading values: colours, a scalar level, a clipping decision or a
 * bump slope. Most functions work on a texel already sampled, whereas bumpGradient reads nine
 * pixels around the point itself. The hit code tests isTransparent before using color or level;
 * clipsAt includes that test.
 */
#include "render/NaRTTextureEffects.h"

#include <cmath>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"

namespace NaRTTextureEffects {

Texel sample(const NaOpenGLTexture& texture, double u, double v) {
    Texel t{0, 0, 0};
    texture.sampleColor(t.r, t.g, t.b, u, v);
    return t;
}

bool isTransparent(const NaOpenGLTexture& texture, const Texel& t) {
    return texture.m_useTransparentColor && t.equals(texture.m_transparentColor);
}

void color(float* out, const NaOpenGLTexture& texture, const Texel& t) {
    const float k = float(texture.m_strength) * (1.0f / 255.0f);
    out[0] = t.r * k;
    out[1] = t.g * k;
    out[2] = t.b * k;
}

double level(const NaOpenGLTexture& texture, const Texel& t) {
    // Not capped: the hit code limits an opacity to 1 itself, but takes a reflectivity as it
    // comes.
    return texture.m_strength * double(t.packed()) / 16777215.0;
}

bool clipsAt(const NaOpenGLTexture& texture, const Texel& t) {
    return !isTransparent(texture, t) && t.packed() < 0x8FFFFFu;
}

namespace {

// The three texel indexes around x (in texels) and the spline parameter.
void taps(int* index, double& s, double x, int n) {
    // With n = 8, x = 4.3 gives texels 3, 4, 5 and s = 2.8; x = 4.7 gives 4, 5, 6 and s = 2.2. At
    // f = 0.5 both branches weight K and K + 1 by half, so the slope has no jump.
    const double k = std::floor(x);
    const double f = x - k;
    int K = int(k);
    if (K >= n) K = n - 1;
    if (K < 0) K = 0;
    if (f > 0.5) {
        index[0] = K;
        index[1] = (K + 1) % n;
        index[2] = (K + 2) % n;
        s = f + 1.5;
    } else {
        index[0] = K == 0 ? n - 1 : K - 1;
        index[1] = K;
        index[2] = (K + 1) % n;
        s = f + 2.5;
    }
}

double wrap01(double v) {
    double f = std::fmod(v, 1.0);
    if (f < 0) f += 1.0;
    // A tiny negative remainder plus 1.0 can round to exactly 1.0.
    if (f >= 1.0) f = 0.0;
    return f;
}

}  // namespace

void bumpGradient(double& gx, double& gy, const NaOpenGLTexture& texture, double u, double v) {
    gx = gy = 0;
    const NaBmp* image = texture.image();
    if (!image || image->width == 0 || image->height == 0) return;
    const int W = int(image->width), H = int(image->height);
    int cx[3], cy[3];
    double s, sy;
    taps(cx, s, wrap01(u) * W, W);
    taps(cy, sy, wrap01(v) * H, H);
    // The weights sum to 1 and their derivatives to 0, so an evenly coloured image gives no tilt.
    const double wx[3] = {0.5 * (s - 3) * (s - 3), s * (5 - s) - 5.5, 0.5 * (s - 2) * (s - 2)};
    const double dx[3] = {s - 3, 5 - 2 * s, s - 2};
    const double wy[3] = {0.5 * (sy - 3) * (sy - 3), sy * (5 - sy) - 5.5,
                          0.5 * (sy - 2) * (sy - 2)};
    const double dy[3] = {sy - 3, 5 - 2 * sy, sy - 2};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            uint8_t r = 0, g = 0, b = 0;
            image->getPixel(r, g, b, uint32_t(cx[i]), uint32_t(cy[j]));
            const double h = (double(r) + g + b) / 768.0;
            gx += dx[i] * wy[j] * h;
            gy += wx[i] * dy[j] * h;
        }
}

}  // namespace NaRTTextureEffects
