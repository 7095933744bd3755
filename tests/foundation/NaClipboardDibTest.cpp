#include "foundation/NaClipboardDib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"

namespace {

// The clipboard bitmap is the BMP file without its 14-byte file header, except that it states
// the size of its pixel block; the padding of each row is zero whatever the image's own padding
// bytes hold.
TEST(NaClipboardDibTest, MatchesTheBmpFileBodyWithZeroPadding) {
    for (uint32_t width : {1u, 2u, 4u, 5u}) {
        NaBmp image(width, 3);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < width; ++x) image.setPixel(10 * x + 1, 20 * y + 2, 7, x, y);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t pad = 3 * width; pad < image.rowBytes; ++pad)
                image.pixels[y * image.rowBytes + pad] = 0xAB;

        const std::vector<uint8_t> dib = naEncodeClipboardDib(image);
        std::string file = encodeBmp(image, false);
        ASSERT_EQ(dib.size() + 14, file.size()) << width;
        const uint32_t block = image.rowBytes * 3;
        for (int k = 0; k < 4; ++k) file[14 + 20 + k] = char(block >> (8 * k));
        EXPECT_EQ(0, std::memcmp(dib.data(), file.data() + 14, dib.size())) << width;
        // The clipboard's whole-file form is that BMP file byte for byte.
        const std::vector<uint8_t> whole = naEncodeClipboardBmpFile(image);
        ASSERT_EQ(whole.size(), file.size()) << width;
        EXPECT_EQ(0, std::memcmp(whole.data(), file.data(), file.size())) << width;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t pad = 3 * width; pad < image.rowBytes; ++pad)
                EXPECT_EQ(dib[40 + y * image.rowBytes + pad], 0) << width << " row " << y;
    }
}

}  // namespace
