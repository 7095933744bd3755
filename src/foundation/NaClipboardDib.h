#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NaBmp;

// The device-independent bitmap of the clipboard ("image/bmp" without its 14-byte file header).
//
// Written: a 40-byte header (size 40, width, positive height for bottom-up rows, 1 plane, 24
// bits, no compression, image size stride × height, the rest 0), then the image's rows as the
// image holds them (blue, green, red, padded with zero bytes to 4, bottom row first).
std::vector<uint8_t> naEncodeClipboardDib(const NaBmp& image);

// The same bitmap as a whole BMP file ("BM", the file's size, the pixels' offset 54, then the
// bitmap above): what other programs expect under "image/bmp" on the clipboard.
std::vector<uint8_t> naEncodeClipboardBmpFile(const NaBmp& image);

// Read: any header of at least 40 bytes (its own size field says how long; the colour table or
// the three masks follow it), 1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit fields,
// bottom-up or top-down. Every size is checked against the data. The picture's top row becomes
// the image's row height - 1. False, with `image` untouched, when the data is not such a bitmap.
bool naDecodeClipboardDib(const uint8_t* data, std::size_t size, NaBmp& image);
