/*
 * Manages a 24-bit image block, with pixel access, rectangle filling and copying, and bilinear
 * resampling. A block is either owned, and released with delete[], or borrowed from the caller and
 * merely forgotten; attach is where a new block, its size and its ownership are set together.
 * Operations that replace the block allocate the new one before attaching it, so a failed
 * allocation leaves the old image in place. Rows can end in padding, which is why addresses step
 * by rowBytes and not by three times the width.
 */
#include "foundation/NaBmp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Size of a block in bytes; throws std::bad_alloc when the sizes cannot be represented.
size_t blockBytes(uint32_t w, uint32_t h) {
    // Rounds the three bytes per pixel up to a multiple of 4: a width of 5 needs 15 bytes and gets
    // 16. The arithmetic is 64-bit so that a large width is caught by the check below instead of
    // wrapping.
    const uint64_t row = (3ull * w + 3ull) & ~3ull;
    if (row > 0xFFFFFFFFull) throw std::bad_alloc();
    const uint64_t total = row * h;
    if (total > static_cast<uint64_t>(SIZE_MAX) / 2) throw std::bad_alloc();
    return static_cast<size_t>(total);
}

}  // namespace

// A block passed in is borrowed: the caller keeps ownership and must keep it alive as long as this
// image uses it. Without one, a zeroed block is allocated and owned. If either size is 0, the
// sizes are stored and the block argument is ignored.
NaBmp::NaBmp(uint32_t w, uint32_t h, uint8_t* block) {
    if (w == 0 || h == 0) {
        width = w;
        height = h;
        return;
    }
    if (block) {
        attach(w, h, block, false);
    } else {
        const size_t n = blockBytes(w, h);
        attach(w, h, new uint8_t[n], true);
        std::memset(pixels, 0, n);
    }
}

// Assignment reads pixels and owned, so both must already hold values when this body runs.
NaBmp::NaBmp(const NaBmp& src) {
    *this = src;
}

NaBmp& NaBmp::operator=(const NaBmp& src) {
    if (this == &src) return *this;
    // An empty source passes on its size but no block, so the target may have a non-zero size with
    // null pixels; the pixel methods test for that.
    if (src.width == 0 || src.height == 0 || !src.pixels) {
        freeBlock();
        width = src.width;
        height = src.height;
        rowBytes = rowBytesFor(width);
        return *this;
    }
    const size_t n = blockBytes(src.width, src.height);
    auto* block = new uint8_t[n];  // allocate first: on failure the target stays as it was
    std::memcpy(block, src.pixels, n);
    // The copy owns its block even when the source only borrowed one.
    attach(src.width, src.height, block, true);
    return *this;
}

NaBmp::~NaBmp() {
    freeBlock();
}

// Leaves width, height and rowBytes as they were; callers set them afterwards where needed.
void NaBmp::freeBlock() {
    if (owned) delete[] pixels;
    pixels = nullptr;
    owned = false;
}

void NaBmp::clear() {
    if (!pixels || width == 0 || height == 0) return;
    // Clears the pixel bytes only and leaves row padding alone. The size_t cast keeps the row
    // offset from wrapping in 32 bits.
    for (uint32_t y = 0; y < height; ++y) std::memset(pixels + size_t(y) * rowBytes, 0, 3u * width);
}

bool NaBmp::getPixel(uint8_t& r, uint8_t& g, uint8_t& b, uint32_t x, uint32_t y) const {
    if (x >= width || y >= height || !pixels) return false;
    // Bytes within a pixel are stored blue, green, red.
    const uint8_t* p = pixels + size_t(y) * rowBytes + 3u * x;
    b = p[0];
    g = p[1];
    r = p[2];
    return true;
}

bool NaBmp::setPixel(int r, int g, int b, uint32_t x, uint32_t y) {
    if (x >= width || y >= height || !pixels) return false;
    uint8_t* p = pixels + size_t(y) * rowBytes + 3u * x;
    // Components are reduced modulo 256, not clamped: 256 is stored as 0 and -1 as 255.
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    return true;
}

// With ownIt the block must come from new[], as freeBlock uses delete[]. Passing the block already
// held does not free it and only updates size and ownership.
uint32_t NaBmp::attach(uint32_t w, uint32_t h, uint8_t* block, bool ownIt) {
    if (block != pixels) freeBlock();
    pixels = block;
    owned = ownIt && block != nullptr;
    width = w;
    height = h;
    rowBytes = rowBytesFor(w);
    return rowBytes;
}

// Both ends are inclusive, so x0 == x1 fills one column.
void NaBmp::fillRect(int r, int g, int b, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    if (x1 < x0 || y1 < y0 || !pixels || width == 0 || height == 0) return;
    // A rectangle that leaves the image is clipped to it rather than written out of bounds.
    if (x0 >= width || y0 >= height) return;
    // Clipping also guarantees that the inclusive loops end: with x1 at the largest uint32_t, x <=
    // x1 would hold forever.
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    // The first row pixel by pixel, the others copied from it.
    uint8_t* first = pixels + size_t(y0) * rowBytes + 3u * x0;
    uint8_t* p = first;
    for (uint32_t x = x0; x <= x1; ++x, p += 3) {
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
    const size_t bytes = 3u * size_t(x1 - x0 + 1);
    for (uint32_t y = y0 + 1; y <= y1; ++y)
        std::memcpy(pixels + size_t(y) * rowBytes + 3u * x0, first, bytes);
}

bool NaBmp::copyRectTo(uint8_t* dest, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
    // The sums are 64-bit because x = 0xFFFFFFFF with w = 1 would wrap to 0 and pass the test.
    if (uint64_t(x) + w > width || uint64_t(y) + h > height) return false;
    // An empty rectangle within the image succeeds even when dest is null.
    if (w == 0 || h == 0) return true;
    if (!pixels || !dest) return false;
    // Destination rows are spaced by the stride of an image w pixels wide, not packed; bytes
    // between rows are not written.
    const uint32_t destRow = rowBytesFor(w);
    for (uint32_t i = 0; i < h; ++i)
        std::memcpy(dest + size_t(i) * destRow, pixels + size_t(y + i) * rowBytes + 3u * x, 3u * w);
    return true;
}

// Discards the old content and leaves a zeroed image; use resampleBmp to keep the picture. A zero
// size is ignored.
void NaBmp::resize(uint32_t w, uint32_t h) {
    if (w == 0 || h == 0) return;
    const size_t n = blockBytes(w, h);
    auto* block = new uint8_t[n];
    std::memset(block, 0, n);
    attach(w, h, block, true);
}

bool resampleBmp(NaBmp& dest, const NaBmp& src, uint32_t newWidth, uint32_t newHeight) {
    if (newWidth == 0 || newHeight == 0 || src.width == 0 || src.height == 0 || !src.pixels)
        return false;
    if (newWidth == src.width && newHeight == src.height) {
        dest = src;
        return true;
    }
    if (&dest == &src) {
        // Scaling an image into itself: work from a copy, since the new block replaces the old.
        const NaBmp copy(src);
        return resampleBmp(dest, copy, newWidth, newHeight);
    }

    const size_t n = [&] {
        const uint64_t row = (3ull * newWidth + 3ull) & ~3ull;
        if (row > 0xFFFFFFFFull) throw std::bad_alloc();
        return static_cast<size_t>(row * newHeight);
    }();
    auto* block = new uint8_t[n];
    dest.attach(newWidth, newHeight, block, true);

    const uint32_t sw = src.width, sh = src.height, srb = src.rowBytes;
    const uint8_t* sp = src.pixels;
    auto at = [&](uint32_t x, uint32_t y) { return sp + size_t(y) * srb + 3u * x; };

    const float sx = float(sw) / float(newWidth);
    const float sy = float(sh) / float(newHeight);
    const float xLimit = float(sw - 1) - 1e-5f;
    const float yLimit = float(sh - 1) - 1e-5f;
    // Maps pixel centres to pixel centres. Shrinking 4 rows to 2 gives sy = 2 and samples at 0.5
    // and 2.5, halfway between rows 0 and 1 and rows 2 and 3. Enlarging 2 rows to 4 starts at
    // -0.25, which is outside and uses the edge row.
    float y = sy * 0.5f - 0.5f;
    for (uint32_t j = 0; j < newHeight; ++j, y += sy) {
        uint8_t* out = dest.pixels + size_t(j) * dest.rowBytes;
        const bool yOut = y < 0.0f || y > yLimit;
        // Meaningful only when yOut is set; for a row inside the image the value is not used.
        const uint32_t yEdge = y < 0.0f ? 0 : sh - 1;
        float x = sx * 0.5f - 0.5f;
        for (uint32_t i = 0; i < newWidth; ++i, x += sx, out += 3) {
            // A source one pixel wide has a negative limit, so every x counts as outside and
            // column 0 is used without a right neighbour.
            const bool xOut = x < 0.0f || x > xLimit;
            const uint32_t xEdge = x < 0.0f ? 0 : sw - 1;
            if (xOut && yOut) {
                const uint8_t* c = at(xEdge, yEdge);
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            } else if (xOut) {
                // Only the column is outside, so the blend runs vertically along the edge column.
                // At y = 0.25 the weights are 0.75 and 0.25, and values 100 and 200 give 125.
                const float y0f = std::floor(y);
                const uint32_t y0 = static_cast<uint32_t>(y0f);
                const float w0 = (y0f + 1.0f) - y, w1 = y - y0f;
                const uint8_t* a = at(xEdge, y0);
                const uint8_t* b = at(xEdge, y0 + 1);
                for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(a[k] * w0 + b[k] * w1);
            } else if (yOut) {
                // Only the row is outside: the same blend, horizontally along the edge row.
                const float x0f = std::floor(x);
                const uint32_t x0 = static_cast<uint32_t>(x0f);
                const float w0 = (x0f + 1.0f) - x, w1 = x - x0f;
                const uint8_t* a = at(x0, yEdge);
                const uint8_t* b = at(x0 + 1, yEdge);
                for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(a[k] * w0 + b[k] * w1);
            } else {
                const float x0f = std::floor(x), y0f = std::floor(y);
                const uint32_t x0 = static_cast<uint32_t>(x0f), y0 = static_cast<uint32_t>(y0f);
                const float fx = x - x0f, fy = y - y0f;
                const uint8_t* c00 = at(x0, y0);
                const uint8_t* c10 = at(x0 + 1, y0);
                const uint8_t* c01 = at(x0, y0 + 1);
                const uint8_t* c11 = at(x0 + 1, y0 + 1);
                for (int k = 0; k < 3; ++k) {
                    // Blends along x in both rows, then along y. With 100 and 200 in row y0, 0 and
                    // 100 in the next and both fractions 0.5, lower is 150, upper is 50 and the
                    // result is 100. The cast drops any fraction.
                    const float lower = c00[k] + fx * float(c10[k] - c00[k]);
                    const float upper = c01[k] + fx * float(c11[k] - c01[k]);
                    out[k] = static_cast<uint8_t>(lower + fy * (upper - lower));
                }
            }
        }
    }
    return true;
}
