#pragma once

#include <cstdint>

// A 24-bit picture in memory, laid out like the pixel block of a bottom-up device-independent
// bitmap:
//   - height rows of rowBytes bytes; row y starts at byte y * rowBytes;
//   - pixel (x, y) is the three bytes from y * rowBytes + 3x, in the order blue, green, red;
//   - rowBytes is 3 * width rounded up to a multiple of 4; the padding bytes carry no meaning;
//   - row 0 is the bottom row of the picture.
//
// The block is either owned (allocated as an array of bytes by the NaBmp, freed by the destructor,
// assignment, attach and resize) or lent by a caller who keeps it alive. An image whose width or
// height is 0 is empty and has no block. Users read the public fields directly.
//
// No lock: threads writing one buffer at once must write disjoint pixels, and nothing may resize,
// reassign or destroy a buffer while another thread uses it.
class NaBmp {
public:
    uint8_t* pixels = nullptr;
    bool owned = false;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t rowBytes = 0;

    // With width or height 0: empty. With a block: lends it (contents untouched). Without:
    // allocates an owned block cleared to black.
    NaBmp(uint32_t w = 0, uint32_t h = 0, uint8_t* block = nullptr);
    NaBmp(const NaBmp& src);
    NaBmp& operator=(const NaBmp& src);
    virtual ~NaBmp();

    // Bytes per row for a width: 3 * width rounded up to 4.
    static uint32_t rowBytesFor(uint32_t w) { return (3u * w + 3u) & ~3u; }

    // Sets every pixel to black; padding untouched.
    void clear();

    // false when (x, y) lies outside the image.
    bool getPixel(uint8_t& r, uint8_t& g, uint8_t& b, uint32_t x, uint32_t y) const;
    // The channels are stored as their low bytes; false when (x, y) lies outside the image.
    bool setPixel(int r, int g, int b, uint32_t x, uint32_t y);

    // Frees an owned block, adopts `block` with the given ownership and sizes; returns rowBytes.
    uint32_t attach(uint32_t w, uint32_t h, uint8_t* block, bool ownIt);

    // Sets every pixel with x0 <= x <= x1 and y0 <= y <= y1 to the colour; nothing when x1 < x0
    // or y1 < y0. The rectangle is clipped to the image.
    void fillRect(int r, int g, int b, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1);

    // Copies the w by h block whose lower-left pixel is (x, y) into `dest`, whose rows are
    // rowBytesFor(w) apart (a bottom-up 24-bit block of its own). false when the block leaves
    // the image.
    bool copyRectTo(uint8_t* dest, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const;

    // New owned block of the given size, cleared to black; nothing when either size is 0.
    void resize(uint32_t w, uint32_t h);

private:
    void freeBlock();
};

// Bilinear scaling of `src` into `dest` at the new size. false (dest unchanged) when a size is 0.
bool resampleBmp(NaBmp& dest, const NaBmp& src, uint32_t newWidth, uint32_t newHeight);
