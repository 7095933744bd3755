#pragma once

#include <cstdint>
#include <string>

class CTalvixDoc;
class NaBmp;
class NaOpenGLTexture;

// What the texture list does to the document, apart from its rows: each change is made and
// recorded as one undoable step. The dialogs call these; tests call them without a display.

// The values of the new-texture dialog.
struct NaNewTextureValues {
    std::wstring name;
    int width = 256;
    int height = 256;
    uint32_t color = 0xFFFFFF;  // 0x00BBGGRR
};

// The largest side of a new texture: what OpenGL implementations take at least, and far from
// what the 32-bit sizes of the image code could overflow.
constexpr int kMaxNewTextureSide = 4096;

// The message that refuses the values, or empty when they are acceptable: a name, and both
// sides within 1..4096.
std::wstring naCheckNewTexture(const NaNewTextureValues& values);

// The spin buttons of the sizes step in powers of two: up doubles (at most 4096), down halves
// dropping the fraction (at least 1).
int naNewTextureSizeStep(int value, bool up);

// Appends a texture of one colour, named as given; one step "新規テクスチャ". Returns its index,
// or -1 when the values are refused (nothing changes).
int naCreateTexture(CTalvixDoc& document, const NaNewTextureValues& values);

// The texture name a loaded file gets: the characters after the last separator ('\' or '/') up
// to the first '.' after it; "tile" for "D:\img\tile.v2.png".
std::wstring naTextureNameFromPath(const std::wstring& path);

// Reads an image file and appends it as a texture; one step "テクスチャの読み込み". Returns its
// index, or -1 with the image reader's message in `error` (nothing changes).
int naLoadTexture(CTalvixDoc& document, const std::wstring& path, std::wstring& error);

// Removes texture `index` from the list and from every figure (of the document and its part
// definitions) that uses it; one step "テクスチャの削除". False for an invalid index.
bool naDeleteTexture(CTalvixDoc& document, int index);

// The channels (bit k: channel k) in which figures of the document use the texture.
unsigned naTextureChannelMask(CTalvixDoc& document, NaOpenGLTexture* texture);

// The attributes the texture attributes dialog edits.
struct NaTextureAttributes {
    std::wstring name;
    bool interpolate = false;
    bool useTransparentColor = false;
    uint32_t transparentColor = 0;  // 0x00BBGGRR
    bool useClippingColor = false;
    uint32_t clippingColor = 0;  // 0x00BBGGRR
    float strength = 1.0f;
};
NaTextureAttributes naTextureAttributesOf(const NaOpenGLTexture& texture);

// Gives texture `index` the image of `work` (a pasted image) and the attributes; one step
// "テクスチャの変更". False for an invalid index.
bool naApplyTextureAttributes(CTalvixDoc& document, int index, const NaOpenGLTexture& work,
                              const NaTextureAttributes& attributes);

// Gives the texture another image; its name, interpolation, colour keys and strength stay.
void naReplaceTextureImage(NaOpenGLTexture& texture, const NaBmp& image);
