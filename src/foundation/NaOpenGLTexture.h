#pragma once

#include <cstdint>
#include <string>

class NaBmp;

// The textures of the document and of text figures: their images and parameters, which the ray
// tracer samples and the file readers and writers fill and read as they are. No OpenGL here: a
// frame uploads them to the texture object it binds (view/NaOpenGLTextureUpload.h).

// A texture a frame can bind.
class NaOpenGLTextureBase {
public:
    // Whether drawing with it needs the alpha test (cut-out pixels must not write depth).
    virtual bool needsAlphaTest() const = 0;
    virtual ~NaOpenGLTextureBase() = default;

    // Process-wide largest texture side, read by every frame's initialisation; the last value
    // read holds.
    static void setMaxTextureSize(int size);
    static int maxTextureSize();

    bool m_interpolation = false;  // linear (true) or nearest filtering, also used by sampling
    int32_t m_kind = 0;            // 0 NaOpenGLTexture, 1 NaOpenGLAlphaTexture
};

// An image placed on figures: uploaded to OpenGL at power-of-two size with the clipping colour
// cut out through alpha, and sampled directly by the renderer with colour-key aware filtering.
class NaOpenGLTexture : public NaOpenGLTextureBase {
public:
    NaOpenGLTexture();
    explicit NaOpenGLTexture(const NaBmp& image);
    NaOpenGLTexture(const NaOpenGLTexture& other);
    NaOpenGLTexture& operator=(const NaOpenGLTexture& other);
    ~NaOpenGLTexture() override;

    bool needsAlphaTest() const override { return m_useClippingColor; }
    void makePowerOfTwoImage();
    void dropPowerOfTwoImage();
    // Colour at texture coordinates (u, v), repeating outside 0..1.
    void sampleColor(uint8_t& r, uint8_t& g, uint8_t& b, double u, double v) const;

    const NaBmp* image() const { return m_image; }
    NaBmp* image() { return m_image; }
    const NaBmp* scaledImage() const { return m_scaledImage; }

    // The power-of-two side used for a dimension (capped at the largest texture side).
    static uint32_t powerOfTwoSize(uint32_t a);

    std::wstring m_name;
    bool m_useTransparentColor = false;
    bool m_useClippingColor = false;
    uint8_t m_transparentColor[3] = {0, 0, 0};  // red, green, blue
    uint8_t m_clippingColor[3] = {0, 0, 0};     // red, green, blue
    double m_strength = 1.0;

private:
    NaBmp* m_image;
    NaBmp* m_scaledImage = nullptr;
};

// The coverage mask of text figures: width x height bytes, rows from the bottom.
class NaOpenGLAlphaTexture : public NaOpenGLTextureBase {
public:
    // Takes ownership of data; throws std::invalid_argument (after freeing data) when a side is
    // not a power of two.
    NaOpenGLAlphaTexture(uint32_t width, uint32_t height, uint8_t* data);
    ~NaOpenGLAlphaTexture() override;
    NaOpenGLAlphaTexture(const NaOpenGLAlphaTexture&) = delete;
    NaOpenGLAlphaTexture& operator=(const NaOpenGLAlphaTexture&) = delete;

    bool needsAlphaTest() const override { return true; }
    bool isOpaqueAt(double u, double v) const;

    uint8_t* m_data;
    uint32_t m_width;
    uint32_t m_height;
};
