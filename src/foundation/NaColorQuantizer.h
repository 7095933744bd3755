#pragma once

#include <cstdint>
#include <vector>

class NaBmp;

// Reduces a 24-bit picture to an indexed one of at most 256 colours, for formats that store a
// palette. A picture with 256 colours or fewer keeps its colours exactly. Otherwise the colours
// are reduced by median cut on a 15-bit histogram (5 bits per channel): the box with the widest
// channel range, weighted by its pixel count, is split at the median of that channel until 256
// boxes exist; each palette entry is the mean of the true colours of its box, and every pixel
// takes the nearest palette entry of its histogram cell.
class NaColorQuantizer {
public:
    struct Color {
        uint8_t r, g, b;
    };

    // Fills palette (1..256 entries) and indices (width * height, the picture's top row first,
    // left to right). An empty picture gives an empty palette and no indices.
    static void quantize(const NaBmp& bmp, std::vector<Color>& palette,
                         std::vector<uint8_t>& indices);
};
