/*
 * Checks the pixel block, ownership rules and resampling of a bitmap whose rows hold blue, green,
 * red triples padded to a multiple of four bytes. The tests write through setPixel, fillRect or
 * raw memory and read back through pixelAt, so range checks and byte layout are exercised
 * together. Ownership decides who frees the block: an image either allocates its own, borrows one
 * from the caller, or adopts one through attach. The resampling tests compare against values
 * worked out by hand from bilinear weights.
 */
#include "foundation/NaBmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A refused read is recorded as a failure but does not stop the test; the channels start at 0, so
// the result is defined even then.
Rgb pixelAt(const NaBmp& bmp, uint32_t x, uint32_t y) {
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(bmp.getPixel(r, g, b, x, y)) << x << "," << y;
    return {r, g, b};
}

}  // namespace

TEST(NaBmpTest, RowBytesAndBlockLayout) {
    struct Case {
        // The row size is 3 * w rounded up to a multiple of 4: w = 5 gives 15, hence 16, while w =
        // 4 gives 12 and needs no padding.
        uint32_t w, h, rowBytes;
    } cases[] = {{5, 2, 16}, {4, 1, 12}, {1, 1, 4}, {3, 2, 12}, {8, 3, 24}};
    for (const Case& c : cases) {
        NaBmp bmp(c.w, c.h);
        EXPECT_EQ(bmp.rowBytes, c.rowBytes) << c.w;
        EXPECT_TRUE(bmp.owned);
        // This must stop the test on failure, because the block is read directly below.
        ASSERT_NE(bmp.pixels, nullptr);
        // Pixel (x, y) is blue, green, red at y * rowBytes + 3x.
        bmp.setPixel(10, 20, 30, c.w - 1, c.h - 1);
        // The last pixel is the strictest choice: for 5 x 2 it starts at 1 * 16 + 3 * 4 = 28, and
        // a wrong row size would miss it.
        const uint8_t* p = bmp.pixels + (c.h - 1) * c.rowBytes + 3 * (c.w - 1);
        EXPECT_EQ(p[0], 30);
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 10);
    }
}

TEST(NaBmpTest, NewImageIsBlackAndAccessorsCheckRange) {
    NaBmp bmp(3, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            Rgb c = pixelAt(bmp, x, y);
            EXPECT_EQ(c.r + c.g + c.b, 0);
        }
    // Starting from 7 rather than 0 shows that a refused read leaves the output alone instead of
    // blackening it.
    uint8_t r = 7, g = 7, b = 7;
    EXPECT_FALSE(bmp.getPixel(r, g, b, 3, 0));
    EXPECT_FALSE(bmp.getPixel(r, g, b, 0, 2));
    EXPECT_EQ(r, 7);
    EXPECT_FALSE(bmp.setPixel(1, 1, 1, 3, 0));
    // Channels are stored as their low bytes.
    EXPECT_TRUE(bmp.setPixel(256 + 5, -1, 511, 2, 1));
    // 261 is 0x105 and keeps 0x05; -1 and 511 both end in 0xFF.
    Rgb c = pixelAt(bmp, 2, 1);
    EXPECT_EQ(c.r, 5);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
}

TEST(NaBmpTest, EmptyImagesHaveNoBlock) {
    NaBmp empty(0, 7);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_FALSE(empty.owned);
    empty.clear();  // nothing to do, must not touch memory

    // The target owns a block beforehand, so assignment has to let go of it and still take over
    // the 0 x 7 dimensions.
    NaBmp target(4, 4);
    target = empty;
    EXPECT_EQ(target.pixels, nullptr);
    EXPECT_FALSE(target.owned);
    EXPECT_EQ(target.width, 0u);
    EXPECT_EQ(target.height, 7u);
}

TEST(NaBmpTest, AssignmentOfLentImageMakesOwningCopy) {
    // Two pixels take 6 bytes, padded to 8, so two rows need 16 bytes.
    std::vector<uint8_t> block(8 * 2, 0xAB);
    NaBmp lent(2, 2, block.data());
    EXPECT_FALSE(lent.owned);
    EXPECT_EQ(lent.pixels, block.data());
    EXPECT_EQ(pixelAt(lent, 1, 1).r, 0xAB);  // contents untouched

    NaBmp copy(lent);
    EXPECT_TRUE(copy.owned);
    EXPECT_NE(copy.pixels, block.data());
    // The comparison spans whole rows, so the copy must reproduce the padding bytes as well.
    EXPECT_EQ(std::memcmp(copy.pixels, block.data(), block.size()), 0);

    NaBmp assigned;
    assigned = lent;
    EXPECT_TRUE(assigned.owned);
    // Blue is stored first, so a shared block would show 3 in block[0] after this write.
    assigned.setPixel(1, 2, 3, 0, 0);
    EXPECT_EQ(block[0], 0xAB);  // the lender's block is never written through a copy

    assigned = assigned;  // self-assignment keeps the image
    EXPECT_EQ(pixelAt(assigned, 0, 0).b, 3);
}

TEST(NaBmpTest, AttachAdoptsBlockAndFreesOwnedOne) {
    NaBmp bmp(2, 2);
    // Ownership passes to the image with the final argument true, so the test must not delete this
    // block itself.
    auto* block = new uint8_t[NaBmp::rowBytesFor(5) * 3];
    std::memset(block, 0x11, NaBmp::rowBytesFor(5) * 3);
    EXPECT_EQ(bmp.attach(5, 3, block, true), 16u);
    EXPECT_EQ(bmp.width, 5u);
    EXPECT_EQ(bmp.height, 3u);
    EXPECT_EQ(pixelAt(bmp, 4, 2).g, 0x11);
    // Freed by the destructor (ASan reports a leak otherwise).
}

TEST(NaBmpTest, FillRectBoundsIncludedAndClipped) {
    struct Case {
        // The bounds are listed as both x values, then both y values, in the order fillRect takes
        // them.
        uint32_t x0, x1, y0, y1;
        int filled;
    } cases[] = {
        {1, 1, 1, 1, 1},    // one pixel
        {2, 1, 0, 0, 0},    // x1 < x0: none
        {0, 0, 3, 2, 0},    // y1 < y0: none
        {0, 3, 0, 2, 12},   // whole image, bounds included
        {2, 99, 1, 99, 4},  // leaves the image: clipped
        {9, 12, 0, 0, 0},   // wholly outside
    };
    for (const Case& c : cases) {
        // A fresh black image per case keeps earlier fills out of the count.
        NaBmp bmp(4, 3);
        bmp.fillRect(200, 100, 50, c.x0, c.x1, c.y0, c.y1);
        int filled = 0;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                Rgb p = pixelAt(bmp, x, y);
                if (p.r == 200 && p.g == 100 && p.b == 50) ++filled;
            }
        EXPECT_EQ(filled, c.filled) << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1;
    }
}

TEST(NaBmpTest, CopyRectTo) {
    NaBmp bmp(5, 3);
    // Blue encodes the position as 10x + y, at most 42, so a misplaced pixel can be recognised.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) bmp.setPixel(int(x), int(y), int(x * 10 + y), x, y);

    // The whole image reproduces the block except padding.
    std::vector<uint8_t> all(bmp.rowBytes * 3, 0);
    ASSERT_TRUE(bmp.copyRectTo(all.data(), 0, 0, 5, 3));
    for (uint32_t y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(all.data() + y * 16, bmp.pixels + y * 16, 15), 0);

    // A 2 x 2 block at (3, 1): destination rows are rowBytesFor(2) = 8 apart.
    std::vector<uint8_t> part(8 * 2, 0);
    ASSERT_TRUE(bmp.copyRectTo(part.data(), 3, 1, 2, 2));
    // The view borrows the copied bytes, which lets pixelAt check them: source (3, 1) holds 31 and
    // source (4, 2) holds 42.
    NaBmp view(2, 2, part.data());
    EXPECT_EQ(pixelAt(view, 0, 0).r, 3);
    EXPECT_EQ(pixelAt(view, 0, 0).b, 31);
    EXPECT_EQ(pixelAt(view, 1, 1).b, 42);

    EXPECT_FALSE(bmp.copyRectTo(all.data(), 0, 0, 6, 3));  // x + w = width + 1
    EXPECT_FALSE(bmp.copyRectTo(all.data(), 0, 1, 5, 3));
    // In 32 bits 0xFFFFFFFF + 2 becomes 1, which a plain x + w <= width test would accept.
    EXPECT_FALSE(bmp.copyRectTo(all.data(), 0xFFFFFFFFu, 0, 2, 1));  // no wrap-around
}

TEST(NaBmpTest, ResizeDropsContents) {
    NaBmp bmp(2, 2);
    bmp.fillRect(9, 9, 9, 0, 1, 0, 1);
    bmp.resize(0, 4);  // ignored
    EXPECT_EQ(bmp.width, 2u);
    EXPECT_EQ(pixelAt(bmp, 1, 1).r, 9);
    bmp.resize(3, 1);
    EXPECT_EQ(bmp.width, 3u);
    EXPECT_EQ(bmp.height, 1u);
    EXPECT_EQ(bmp.rowBytes, 12u);
    // This position held 9 before the resize, so 0 proves the new block was cleared.
    EXPECT_EQ(pixelAt(bmp, 1, 0).r, 0);
}

TEST(NaBmpTest, ResampleRedBlueToFourPixels) {
    NaBmp src(2, 1);
    src.setPixel(255, 0, 0, 0, 0);
    src.setPixel(0, 0, 255, 1, 0);
    NaBmp dest;
    ASSERT_TRUE(resampleBmp(dest, src, 4, 1));
    ASSERT_EQ(dest.width, 4u);
    // Pixel centres map to -0.25, 0.25, 0.75 and 1.25 in the source; the outer two take the edge
    // colour. At 0.25 red is 255 * 0.75 = 191.25 and blue 63.75, and both fractions are dropped.
    const Rgb expected[] = {{255, 0, 0}, {191, 0, 63}, {63, 0, 191}, {0, 0, 255}};
    for (uint32_t x = 0; x < 4; ++x) {
        Rgb c = pixelAt(dest, x, 0);
        EXPECT_EQ(c.r, expected[x].r) << x;
        EXPECT_EQ(c.g, expected[x].g) << x;
        EXPECT_EQ(c.b, expected[x].b) << x;
    }
}

TEST(NaBmpTest, ResampleBilinearInterior) {
    // 2 x 2 to 4 x 4: the inner 2 x 2 samples lie at 0.25 / 0.75 in both axes.
    NaBmp src(2, 2);
    src.setPixel(0, 0, 0, 0, 0);
    src.setPixel(200, 0, 0, 1, 0);
    src.setPixel(0, 200, 0, 0, 1);
    src.setPixel(200, 200, 100, 1, 1);
    NaBmp dest;
    ASSERT_TRUE(resampleBmp(dest, src, 4, 4));
    Rgb c = pixelAt(dest, 1, 1);  // x = 0.25, y = 0.25
    EXPECT_EQ(c.r, 50);
    EXPECT_EQ(c.g, 50);
    EXPECT_EQ(c.b, 6);        // 100 * 0.0625 = 6.25
    c = pixelAt(dest, 2, 2);  // x = 0.75, y = 0.75
    EXPECT_EQ(c.r, 150);
    EXPECT_EQ(c.b, 56);       // 100 * 0.5625
    c = pixelAt(dest, 3, 3);  // both outside: the last corner
    EXPECT_EQ(c.r, 200);
    EXPECT_EQ(c.b, 100);
}

TEST(NaBmpTest, ResampleSameSizeAndRefusals) {
    NaBmp src(3, 2);
    src.setPixel(1, 2, 3, 2, 1);
    NaBmp dest(1, 1);
    dest.setPixel(9, 9, 9, 0, 0);
    // A refusal must leave the destination's size and pixels as they were.
    EXPECT_FALSE(resampleBmp(dest, src, 0, 5));
    EXPECT_EQ(dest.width, 1u);
    EXPECT_EQ(pixelAt(dest, 0, 0).r, 9);
    NaBmp empty;
    EXPECT_FALSE(resampleBmp(dest, empty, 2, 2));

    ASSERT_TRUE(resampleBmp(dest, src, 3, 2));
    EXPECT_EQ(std::memcmp(dest.pixels, src.pixels, src.rowBytes * 2), 0);
}

TEST(NaBmpTest, ResampleIntoItself) {
    NaBmp bmp(2, 1);
    bmp.setPixel(255, 0, 0, 0, 0);
    bmp.setPixel(0, 0, 255, 1, 0);
    // Source and destination are the same object, so the old pixels must still be readable while
    // the wider image is computed.
    ASSERT_TRUE(resampleBmp(bmp, bmp, 4, 1));
    EXPECT_EQ(bmp.width, 4u);
    EXPECT_EQ(pixelAt(bmp, 1, 0).r, 191);
    EXPECT_EQ(pixelAt(bmp, 3, 0).b, 255);
}
