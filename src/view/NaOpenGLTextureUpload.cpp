/*
 * Turns the pixels a texture object holds in memory into the image of whichever OpenGL texture is
 * bound during the call. naUploadTexture picks an overload by the object's dynamic type; both
 * overloads set the filters and then define mipmap level 0. An image texture first passes through
 * makePowerOfTwoImage, and its scaled copy is preferred when there is one.
 */
#include "view/NaOpenGLTextureUpload.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"

namespace {

void setFilters(bool linear) {
    const GLint f = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // The OpenGL default for minification reads mipmaps; as just level 0 is defined here, the
    // texture would be incomplete without this call.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
}

void upload(NaOpenGLTexture& t) {
    setFilters(t.m_interpolation);
    t.makePowerOfTwoImage();
    const NaBmp* src = t.scaledImage() ? t.scaledImage() : t.image();
    if (src->width == 0 || src->height == 0) return;
    const GLsizei w = static_cast<GLsizei>(src->width), h = static_cast<GLsizei>(src->height);
    if (!t.m_useClippingColor) {
        // OpenGL works out the row stride itself, so rows must be padded to 4 bytes: 5 pixels take
        // 15 bytes and the next row starts at 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_BGR, GL_UNSIGNED_BYTE, src->pixels);
        return;
    }
    const uint8_t* const clip = t.m_clippingColor;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (GLsizei y = 0; y < h; ++y) {
        const uint8_t* row = src->pixels + static_cast<size_t>(y) * src->rowBytes;
        for (GLsizei x = 0; x < w; ++x) {
            const uint8_t* p = row + 3 * x;
            uint8_t* q = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            // The clipping colour is stored red first and the pixels blue first, so the indices
            // cross: clip 255, 0, 0 matches pixel bytes 0, 0, 255. The match is exact, without
            // tolerance.
            const bool key = p[2] == clip[0] && p[1] == clip[1] && p[0] == clip[2];
            q[3] = key ? 0 : 255;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
}

void upload(const NaOpenGLAlphaTexture& t) {
    setFilters(t.m_interpolation);
    // Mask rows are read without padding, so a width of 5 advances 5 bytes; the usual 4 is put
    // back afterwards for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, static_cast<GLsizei>(t.m_width),
                 static_cast<GLsizei>(t.m_height), 0, GL_ALPHA, GL_UNSIGNED_BYTE, t.m_data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

void naUploadTexture(NaOpenGLTextureBase& texture) {
    if (auto* mask = dynamic_cast<NaOpenGLAlphaTexture*>(&texture))
        upload(*mask);
    else if (auto* image = dynamic_cast<NaOpenGLTexture*>(&texture))
        upload(*image);
}
