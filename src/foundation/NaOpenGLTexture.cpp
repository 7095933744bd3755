/*
 * Holds colour images and coverage masks, and samples them at repeating texture coordinates. Both
 * samplers turn a coordinate into a pixel with locate and, when interpolating, blend it with the
 * nearest pixel on each axis from neighbour, wrapping at the edges. Colour sampling also keeps a
 * key colour from bleeding into the blend. A colour texture may carry a second image resampled to
 * power-of-two sides, which is derived from the main one and must be dropped when that changes.
 */
#include "foundation/NaOpenGLTexture.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "foundation/NaBmp.h"

namespace {

// Atomic because the limit is shared by the whole process and may be set while another thread
// reads it.
std::atomic<int> g_maxTextureSize{1024};

// Texture coordinate to a pixel position: the fractional part (in 0..1) times the size, with the
// pixel index kept inside the image even where rounding reaches the size itself.
struct Sample {
    double scaled;  // size * fraction
    int index;      // 0 .. size - 1
};

Sample locate(double t, uint32_t size) {
    double f = std::fmod(t, 1.0);
    // fmod keeps the sign of t, so negative coordinates are shifted up: t = -0.25 with size 4
    // gives 0.75, position 3.0 and index 3. A tiny negative t can round to exactly 1 here, which
    // the index limit below catches.
    if (f < 0) f += 1.0;
    const double s = size * f;
    int i = static_cast<int>(s);
    if (i >= static_cast<int>(size)) i = static_cast<int>(size) - 1;
    if (i < 0) i = 0;
    return {s, i};
}

int neighbour(const Sample& s, uint32_t size) {
    int n = s.index + (s.scaled > s.index + 0.5 ? 1 : -1);
    if (n >= static_cast<int>(size)) n = 0;
    if (n < 0) n = static_cast<int>(size) - 1;
    return n;
}

}  // namespace

void NaOpenGLTextureBase::setMaxTextureSize(int size) {
    if (size > 0) g_maxTextureSize = size;
}

int NaOpenGLTextureBase::maxTextureSize() {
    return g_maxTextureSize;
}

NaOpenGLTexture::NaOpenGLTexture() : m_image(new NaBmp) {
    m_kind = 0;
}

NaOpenGLTexture::NaOpenGLTexture(const NaBmp& image) : m_image(new NaBmp(image)) {
    m_kind = 0;
}

// The empty image must exist before the assignment, which writes through m_image.
NaOpenGLTexture::NaOpenGLTexture(const NaOpenGLTexture& other)
    : NaOpenGLTextureBase(), m_image(new NaBmp) {
    m_kind = 0;
    *this = other;
}

NaOpenGLTexture& NaOpenGLTexture::operator=(const NaOpenGLTexture& other) {
    if (this == &other) return *this;
    m_name = other.m_name;
    m_interpolation = other.m_interpolation;
    m_useTransparentColor = other.m_useTransparentColor;
    m_useClippingColor = other.m_useClippingColor;
    for (int i = 0; i < 3; ++i) {
        m_transparentColor[i] = other.m_transparentColor[i];
        m_clippingColor[i] = other.m_clippingColor[i];
    }
    m_strength = other.m_strength;
    *m_image = *other.m_image;
    // The scaled image was made from the old pixels; makePowerOfTwoImage builds a new one when
    // next called.
    dropPowerOfTwoImage();
    return *this;
}

NaOpenGLTexture::~NaOpenGLTexture() {
    delete m_image;
    delete m_scaledImage;
}

uint32_t NaOpenGLTexture::powerOfTwoSize(uint32_t a) {
    // A side of 0 or 1 stays 1: the smallest texture OpenGL accepts.
    uint32_t p = 1;
    while (p < a) p <<= 1;
    // With a limit of 1024, side 300 becomes 512 and side 3000 becomes 1024. A limit that is not a
    // power of two is rounded down, so 1500 also gives 1024.
    const uint32_t cap = static_cast<uint32_t>(maxTextureSize());
    if (p > cap) {
        p = 1;
        while ((p << 1) <= cap) p <<= 1;
    }
    return p;
}

// Leaves scaledImage() null when the image is empty, already has the wanted sides or cannot be
// resampled. An existing scaled image is kept even if the pixels or the size limit have changed
// since, so call dropPowerOfTwoImage first in that case.
void NaOpenGLTexture::makePowerOfTwoImage() {
    if (m_scaledImage || m_image->width == 0 || m_image->height == 0) return;
    const uint32_t w = powerOfTwoSize(m_image->width), h = powerOfTwoSize(m_image->height);
    if (w == m_image->width && h == m_image->height) return;
    auto* scaled = new NaBmp;
    if (!resampleBmp(*scaled, *m_image, w, h)) {
        delete scaled;
        return;
    }
    m_scaledImage = scaled;
}

void NaOpenGLTexture::dropPowerOfTwoImage() {
    delete m_scaledImage;
    m_scaledImage = nullptr;
}

void NaOpenGLTexture::sampleColor(uint8_t& r, uint8_t& g, uint8_t& b, double u, double v) const {
    const uint32_t W = m_image->width, H = m_image->height;
    if (W == 0 || H == 0) {
        r = g = b = 0;
        return;
    }
    const Sample sx = locate(u, W), sy = locate(v, H);
    auto pixel = [&](int x, int y, double* c) {
        uint8_t pr, pg, pb;
        m_image->getPixel(pr, pg, pb, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        c[0] = pr;
        c[1] = pg;
        c[2] = pb;
    };
    double p00[3];
    pixel(sx.index, sy.index, p00);
    if (!m_interpolation) {
        r = static_cast<uint8_t>(p00[0]);
        g = static_cast<uint8_t>(p00[1]);
        b = static_cast<uint8_t>(p00[2]);
        return;
    }
    const int x1 = neighbour(sx, W), y1 = neighbour(sy, H);
    double p10[3], p01[3], p11[3];
    pixel(x1, sy.index, p10);
    pixel(sx.index, y1, p01);
    pixel(x1, y1, p11);
    // The neighbour's weight is the distance from the pixel centre, from 0 at the centre to 0.5 at
    // the edge: position 2.75 in pixel 2 gives 0.25, leaving 0.75 for the pixel itself.
    const double wx = std::fabs(sx.scaled - sx.index - 0.5);
    const double wy = std::fabs(sy.scaled - sy.index - 0.5);

    // The clipping colour takes precedence when both keys are in use.
    const uint8_t* key = m_useClippingColor      ? m_clippingColor
                         : m_useTransparentColor ? m_transparentColor
                                                 : nullptr;
    double out[3];
    if (!key) {
        for (int c = 0; c < 3; ++c)
            out[c] = (p00[c] * (1 - wx) + p10[c] * wx) * (1 - wy) +
                     (p01[c] * (1 - wx) + p11[c] * wx) * wy;
    } else {
        auto isKey = [&](const double* p) {
            return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
        };
        const double k00 = isKey(p00), k10 = isKey(p10), k01 = isKey(p01), k11 = isKey(p11);
        // The share of the blend that falls on key pixels. Above one half the exact key colour is
        // returned, unblended; otherwise the key pixels are left out of the blend.
        const double kw = (k00 * (1 - wx) + k10 * wx) * (1 - wy) + (k01 * (1 - wx) + k11 * wx) * wy;
        if (kw > 0.5) {
            r = key[0];
            g = key[1];
            b = key[2];
            return;
        }
        for (int c = 0; c < 3; ++c) {
            // Blends one row without its key pixels: a single key pixel leaves the other's colour
            // at full weight, and two leave the row without a colour. Both rows cannot be without
            // one, since the key share would then be about 1 and the function would have returned
            // above.
            auto row = [&](const double* a, bool ka, const double* bb, bool kb, bool& exists) {
                exists = true;
                if (!ka && !kb) return a[c] * (1 - wx) + bb[c] * wx;
                if (ka && !kb) return bb[c];
                if (!ka && kb) return a[c];
                exists = false;
                return 0.0;
            };
            bool e0, e1;
            const double r0 = row(p00, k00 > 0, p10, k10 > 0, e0);
            const double r1 = row(p01, k01 > 0, p11, k11 > 0, e1);
            out[c] = (e0 && e1) ? r0 * (1 - wy) + r1 * wy : (e0 ? r0 : r1);
        }
    }
    r = static_cast<uint8_t>(out[0]);
    g = static_cast<uint8_t>(out[1]);
    b = static_cast<uint8_t>(out[2]);
}

NaOpenGLAlphaTexture::NaOpenGLAlphaTexture(uint32_t width, uint32_t height, uint8_t* data)
    : m_data(data), m_width(width), m_height(height) {
    auto pow2 = [](uint32_t a) { return a != 0 && (a & (a - 1)) == 0; };
    if (!pow2(width) || !pow2(height)) {
        // The destructor does not run when a constructor throws, so the data taken over is freed
        // here.
        delete[] data;
        m_data = nullptr;
        throw std::invalid_argument("alpha texture side is not a power of two");
    }
    m_kind = 1;
    m_interpolation = false;
}

NaOpenGLAlphaTexture::~NaOpenGLAlphaTexture() {
    delete[] m_data;
}

bool NaOpenGLAlphaTexture::isOpaqueAt(double u, double v) const {
    const Sample sx = locate(u, m_width), sy = locate(v, m_height);
    auto at = [&](int x, int y) { return static_cast<double>(m_data[y * m_width + x]); };
    if (!m_interpolation) return at(sx.index, sy.index) >= 129;
    const int x1 = neighbour(sx, m_width), y1 = neighbour(sy, m_height);
    const double wx = std::fabs(sx.scaled - sx.index - 0.5);
    const double wy = std::fabs(sy.scaled - sy.index - 0.5);
    const double val = (at(sx.index, sy.index) * (1 - wx) + at(x1, sy.index) * wx) * (1 - wy) +
                       (at(sx.index, y1) * (1 - wx) + at(x1, y1) * wx) * wy;
    // The same threshold as the unfiltered test: 128 is not opaque and 129 is, but a blend can
    // also fall between them, and 128.5 counts as opaque.
    return val > 128;
}
