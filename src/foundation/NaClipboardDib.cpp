#include "foundation/NaClipboardDib.h"

#include <cstring>

#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + static_cast<size_t>(k)] = uint8_t(v >> (8 * k));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> naEncodeClipboardDib(const NaBmp& image) {
    const uint32_t stride = NaBmp::rowBytesFor(image.width);
    const size_t bits = size_t(stride) * image.height;
    std::vector<uint8_t> out(40 + bits, 0);
    put32(out, 0, 40);
    put32(out, 4, image.width);
    put32(out, 8, image.height);
    out[12] = 1;   // planes
    out[14] = 24;  // bits per pixel
    put32(out, 20, static_cast<uint32_t>(bits));
    // The image's padding bytes carry no meaning; the clipboard's are zero.
    if (image.pixels)
        for (uint32_t y = 0; y < image.height; ++y)
            std::memcpy(out.data() + 40 + size_t(y) * stride,
                        image.pixels + size_t(y) * image.rowBytes, 3u * size_t(image.width));
    return out;
}

std::vector<uint8_t> naEncodeClipboardBmpFile(const NaBmp& image) {
    const std::vector<uint8_t> dib = naEncodeClipboardDib(image);
    std::vector<uint8_t> out(14 + dib.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, 14 + 40);
    std::memcpy(out.data() + 14, dib.data(), dib.size());
    return out;
}

bool naDecodeClipboardDib(const uint8_t* data, size_t size, NaBmp& image) {
    // The header says how long it is; the bits follow the header, the three masks of a short
    // bit-field header and the colour table.
    if (!data || size < 40) return false;
    const uint32_t headerSize = get32(data);
    if (headerSize < 40 || headerSize > size) return false;
    const uint32_t bitCount = uint32_t(data[14]) | uint32_t(data[15]) << 8;
    const uint32_t compression = get32(data + 16);
    const uint32_t colorsUsed = get32(data + 32);
    uint64_t offset = headerSize;
    if (compression == 3 && headerSize == 40) offset += 12;
    if (colorsUsed)
        offset += uint64_t(colorsUsed) * 4;
    else if (bitCount < 16)
        offset += (uint64_t(1) << bitCount) * 4;
    // The file reader checks every size against the data: hand it the bitmap as a file.
    std::vector<uint8_t> file(14 + size);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(file.size()));
    put32(file, 10, static_cast<uint32_t>(std::min<uint64_t>(14 + offset, UINT32_MAX)));
    std::memcpy(file.data() + 14, data, size);
    NaBmp decoded;
    try {
        decodeBmp(decoded, file.data(), file.size());
    } catch (const NaException<int>&) {
        return false;
    }
    image = decoded;
    return true;
}
