#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class QFont;

// The font record of a text figure, laid out as the 92-byte font record the native files keep
// (little-endian, face name as 32 UTF-16 units). Heights and widths are in pixels: a negative
// height gives the character height, a positive one the cell height, 0 the default size. Two
// records are equal when all 92 bytes are (the record is compared as 23 32-bit words).
struct NaLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    std::wstring faceName() const;
    // Copies up to 31 characters and ends the name with a 0.
    void setFaceName(const std::wstring& name);

    bool operator==(const NaLogFont& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    bool operator!=(const NaLogFont& o) const { return !(*this == o); }
};
static_assert(sizeof(NaLogFont) == 92, "the font record is 92 bytes");

// The font a record describes (pixel size |lfHeight|, the default size for 0), without
// antialiasing when asked (the text image is a one-bit raster).
QFont naFontFromLogFont(const NaLogFont& font, bool antialias = true);
// The default font of new texts: the system font at three times its pixel size.
NaLogFont naDefaultTextFont();
