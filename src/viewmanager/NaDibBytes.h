#pragma once

#include <cstdint>
#include <vector>

class NaBmp;

// A device-independent bitmap as the clipboard carries it: a 40-byte info header (size 40,
// width, height positive for bottom-up rows, 1 plane, 24 bits, no compression, image size, the
// remaining 16 bytes 0) followed by the rows in the bitmap's own row order, each pixel blue,
// green, red, each row padded with zero bytes to a multiple of 4.
std::vector<uint8_t> NaDibBytes(const NaBmp& bmp);
