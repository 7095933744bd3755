/*
 * Packs a bitmap into one block of memory, header first, then the pixels fetched one by one
 * through getPixel; put32 writes the header's integers low byte first.
 */
#include "viewmanager/NaDibBytes.h"

#include <cstddef>

#include "foundation/NaBmp.h"

namespace {
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
}  // namespace

std::vector<uint8_t> NaDibBytes(const NaBmp& bmp) {
    // Width 5 needs 15 bytes a row, and (15 + 3) / 4 * 4 gives 16; the padding byte keeps the
    // vector's initial zero.
    const uint32_t stride = (3 * bmp.width + 3) / 4 * 4;
    std::vector<uint8_t> out(40 + static_cast<size_t>(stride) * bmp.height, 0);
    put32(out, 0, 40);
    put32(out, 4, bmp.width);
    put32(out, 8, bmp.height);
    out[12] = 1;
    out[14] = 24;
    put32(out, 20, stride * bmp.height);
    for (uint32_t y = 0; y < bmp.height; ++y) {
        uint8_t* row = out.data() + 40 + static_cast<size_t>(y) * stride;
        for (uint32_t x = 0; x < bmp.width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            bmp.getPixel(r, g, b, x, y);
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return out;
}
