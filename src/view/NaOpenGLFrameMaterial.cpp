// Texture-name batch, material and colour caches and the label font lists of the OpenGL frame.
#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaOpenGLTextureUpload.h"

namespace {

// Red is the lowest byte and blue the third; the top byte is ignored. Dividing by 256 keeps a
// channel just below 1: 0x0000FF80 gives 0.5, 0.996 and 0.
void packedToFloats(uint32_t c, float alpha, GLfloat* out) {
    out[0] = (c & 0xFF) / 256.0f;
    out[1] = ((c >> 8) & 0xFF) / 256.0f;
    out[2] = ((c >> 16) & 0xFF) / 256.0f;
    out[3] = alpha;
}

}  // namespace

// Throws the whole batch away and generates it again in a fixed order: material textures first,
// then background, then sky. Every uploaded mark starts false, so each image is sent again at its
// next bind.
void NaOpenGLFrame::rebuildTextureNames() {
    const bool taken = makeCurrent(true);
    // makeCurrent(true) reports whether this call took the context. A context that was current
    // already is usable too, but is then not released at the end.
    const bool usable = taken || isCurrent();
    if (!m_textureNames.empty() && usable)
        glDeleteTextures(static_cast<GLsizei>(m_textureNames.size()), m_textureNames.data());
    m_textureNames.clear();
    m_uploaded.clear();
    // The cached pointer would let bindTexture skip a bind although the name behind it is gone.
    m_boundTexture = nullptr;
    m_materialTextureCount = 0;
    m_backgroundSlot = -1;
    m_skySlot = -1;
    const int n = static_cast<int>(m_materialTextures.size()) + (m_backgroundTexture ? 1 : 0) +
                  (m_skyTexture ? 1 : 0);
    // Without a usable context the batch stays empty with both slots at -1, and binds fall back to
    // the scratch name.
    if (n >= 1 && usable) {
        m_textureNames.assign(n, 0);
        glGenTextures(n, m_textureNames.data());
        m_uploaded.assign(n, false);
        m_materialTextureCount = static_cast<int>(m_materialTextures.size());
        // Three material textures plus background and sky give n = 5: materials use slots 0 to 2,
        // background 3, sky 4.
        if (m_backgroundTexture && m_skyTexture) {
            m_backgroundSlot = n - 2;
            m_skySlot = n - 1;
        } else if (m_backgroundTexture) {
            m_backgroundSlot = n - 1;
        } else if (m_skyTexture) {
            m_skySlot = n - 1;
        }
    }
    if (taken) makeCurrent(false);
}

void NaOpenGLFrame::setMaterialTextures(const std::vector<NaOpenGLTexture*>& textures) {
    m_materialTextures = textures;
    rebuildTextureNames();
}

// Skips all work when t is the texture bound last. The comparison is by pointer, so code that
// changes the GL binding or deletes a texture must reset m_boundTexture. A null t just switches
// the alpha test off and leaves the GL binding as it is.
bool NaOpenGLFrame::bindTexture(NaOpenGLTextureBase* t) {
    if (t == m_boundTexture) return false;
    const bool alphaTest = t && t->needsAlphaTest();
    if (alphaTest)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    m_boundTexture = t;
    if (!t) return alphaTest;
    for (int i = 0; i < m_materialTextureCount; ++i) {
        if (m_materialTextures[i] != t) continue;
        glBindTexture(GL_TEXTURE_2D, m_textureNames[i]);
        // The image is sent on the first bind only; later binds reuse it until invalidateTexture
        // clears the mark.
        if (!m_uploaded[i]) {
            naUploadTexture(*t);
            m_uploaded[i] = true;
        }
        return alphaTest;
    }
    // Not in the batch: upload into a name of its own, so that no batch texture is overwritten
    // while its uploaded mark stays set.
    glBindTexture(GL_TEXTURE_2D, m_scratchTexture);
    naUploadTexture(*t);
    return alphaTest;
}

// Clearing the mark alone is not enough: if t is still the cached texture, bindTexture would
// return early and never reach the upload.
void NaOpenGLFrame::invalidateTexture(NaOpenGLTexture* t) {
    for (int i = 0; i < m_materialTextureCount; ++i)
        if (m_materialTextures[i] == t) m_uploaded[i] = false;
    if (m_boundTexture == t) m_boundTexture = nullptr;
}

// True means that nothing more is needed; false means that the rectangle was not sent and the
// texture is marked for a whole upload at its next bind.
bool NaOpenGLFrame::updateTextureRect(NaOpenGLTexture* t, int x, int y, int width, int height,
                                      const uint8_t* bgr) {
    if (!t || !bgr || width <= 0 || height <= 0) return true;
    int slot = -1;
    for (int i = 0; i < m_materialTextureCount; ++i)
        if (m_materialTextures[i] == t) slot = i;
    // Outside the batch the texture is uploaded at every bind; a copy not uploaded yet will be
    // uploaded whole.
    if (slot < 0 || !m_uploaded[slot]) return true;
    const NaBmp* image = t->image();
    // The rectangle counts in image pixels, so it can be sent as it stands only if powerOfTwoSize
    // leaves both image sizes unchanged.
    const bool ownSize = image && image->width > 0 && image->height > 0 &&
                         NaOpenGLTexture::powerOfTwoSize(image->width) == image->width &&
                         NaOpenGLTexture::powerOfTwoSize(image->height) == image->height;
    // The signs are tested before the casts. In a 256 wide image x = 200 with width 56 just fits,
    // width 57 does not.
    const bool inside = image && x >= 0 && y >= 0 && uint32_t(x) + uint32_t(width) <= image->width &&
                        uint32_t(y) + uint32_t(height) <= image->height;
    if (!ownSize || !inside || t->m_useClippingColor) {
        invalidateTexture(t);
        return false;
    }
    abortDraw();
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) {
        invalidateTexture(t);
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, m_textureNames[slot]);
    // The rows come without padding: a width of 3 is 9 bytes a row, where an alignment of 4 would
    // step 12. The default is put back for other uploads and the glyph bitmaps.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGR, GL_UNSIGNED_BYTE, bgr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The binding changed behind the cache: the next bind binds again.
    m_boundTexture = nullptr;
    if (taken) makeCurrent(false);
    return true;
}

uint32_t NaOpenGLFrame::setColor(uint32_t color) {
    if (color != m_colorCache) {
        m_colorCache = color;
        glColor4f((color & 0xFF) / 256.0f, ((color >> 8) & 0xFF) / 256.0f,
                  ((color >> 16) & 0xFF) / 256.0f, 1.0f);
    }
    return color;
}

// Only the colour is compared here; a change of m_alpha reaches the material through setAlpha,
// which sends both cached colours again.
void NaOpenGLFrame::setAmbientColor(uint32_t color) {
    if (color == m_ambientCache) return;
    m_ambientCache = color;
    GLfloat c[4];
    packedToFloats(color, m_alpha, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
}

void NaOpenGLFrame::setDiffuseColor(uint32_t color) {
    if (color == m_diffuseCache) return;
    m_diffuseCache = color;
    GLfloat c[4];
    packedToFloats(color, m_alpha, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
}

void NaOpenGLFrame::setSpecularColor(uint32_t color) {
    if (color == m_specularCache) return;
    m_specularCache = color;
    GLfloat c[4];
    packedToFloats(color, 1.0f, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
}

void NaOpenGLFrame::setShininess(float x) {
    if (x == m_shininessCache) return;
    m_shininessCache = x < 1.0f ? 1.0f : x;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, x);
}

void NaOpenGLFrame::setAlpha(float x) {
    // With transparency switched off every request becomes opaque.
    const float a = m_drawTransparency ? x : 1.0f;
    if (std::fabs(m_alpha - a) <= 0.001f) return;
    // Blending and depth writes change only when crossing between opaque and transparent; from 0.5
    // to 0.3 just the materials are sent. Transparent surfaces leave the depth buffer alone, so
    // they do not hide what is drawn after them.
    if (m_alpha > 0.999f) {
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else if (a > 0.999f) {
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    m_alpha = a;
    GLfloat c[4];
    packedToFloats(m_ambientCache, a, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    packedToFloats(m_diffuseCache, a, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
}

GLuint NaOpenGLFrame::buildFontLists() {
    // Glyphs of the application's font, Latin-1 byte values, rendered white on black and turned
    // into bitmaps (bottom row first, rows padded to the unpack alignment of 4).
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    // Reserves 256 consecutive names, so a character's list is base plus its byte value. Skipped
    // characters keep an empty list, and calling it draws nothing.
    const GLuint base = glGenLists(256);
    if (!base) return 0;
    for (int c = 0; c < 256; ++c) {
        const QString text(QChar(static_cast<char16_t>(c)));
        const int cx = c < 32 ? 0 : metrics.horizontalAdvance(text);
        const int cy = metrics.height();
        if (cx <= 0 || cy <= 0) continue;
        int W = 1, H = 1;
        while (W < cx) W <<= 1;
        while (H < cy) H <<= 1;
        QImage img(W, H, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(0, metrics.ascent(), text);
        }
        // Rounds a row up to whole bytes, then to a multiple of 4: W = 16 gives 2 and then 4, W =
        // 64 gives 8.
        const int rowBytes = ((W + 7) / 8 + 3) & ~3;
        std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * H, 0);
        for (int y = 0; y < H; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            GLubyte* row = &bits[static_cast<size_t>(H - 1 - y) * rowBytes];
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Even faint
            // antialiased pixels count as set.
            for (int x = 0; x < W; ++x)
                if (qGray(line[x]) > 0) row[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
        glNewList(base + c, GL_COMPILE);
        // The text fills the top cy rows, so the origin skips the empty ones below: H = 32 and cy
        // = 20 skip 12. The raster position then moves on by cx. The list keeps its own copy of
        // the bits.
        glBitmap(W, H, 0.0f, static_cast<GLfloat>(H - cy), static_cast<GLfloat>(cx), 0.0f,
                 bits.data());
        glEndList();
    }
    return base;
}
