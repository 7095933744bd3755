#pragma once

#include <cstdint>

class NaOpenGLTexture;

// Texture sampling shared by the textured parts (height field, mesh and surface triangles).
namespace NaRTTextureEffects {

// A texel as red, green, blue bytes.
struct Texel {
    uint8_t r, g, b;
    // blue x 65536 + green x 256 + red
    uint32_t packed() const { return uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r); }
    bool equals(const uint8_t* c) const { return r == c[0] && g == c[1] && b == c[2]; }
};

Texel sample(const NaOpenGLTexture& texture, double u, double v);
// Whether the texture's transparent colour is on and the texel shows it (its effects are then
// skipped).
bool isTransparent(const NaOpenGLTexture& texture, const Texel& t);
// Each byte times the float 1/255 times the texture's strength.
void color(float* out, const NaOpenGLTexture& texture, const Texel& t);
// strength x packed / 16777215 (the caller limits an opacity to 1).
double level(const NaOpenGLTexture& texture, const Texel& t);
// A clipping texture (channel 5) cuts where its texel is darker than the packed value 0x8FFFFF,
// except where it shows its transparent colour.
bool clipsAt(const NaOpenGLTexture& texture, const Texel& t);

// The gradient of a bump image's brightness (r + g + b) / 768 at texture coordinates (u, v),
// from a quadratic B-spline over 3 x 3 texels that wraps around the image's edges; in texel
// units per image width and height.
void bumpGradient(double& gx, double& gy, const NaOpenGLTexture& texture, double u, double v);

}  // namespace NaRTTextureEffects
