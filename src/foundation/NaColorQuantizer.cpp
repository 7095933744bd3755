/*
 * Turns a bottom-up 24-bit picture into palette indices, top row first. One pass tries to give
 * every distinct colour its own entry and returns if that works. Otherwise its partial palette is
 * dropped, the pixels are counted into a histogram of coarse colour cells, and a list of boxes
 * over those cells is split repeatedly. Each box then yields one palette entry, and a last pass
 * over the pixels rewrites every index. The histogram is shared by all later steps: it weighs the
 * splits, gives the mean colours and supplies the colour that stands for a cell.
 */
#include "foundation/NaColorQuantizer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "foundation/NaBmp.h"

namespace {

constexpr int kCells = 1 << 15;

// Keeps the top five bits of each channel, red highest. For example (255, 128, 7) gives 31, 16, 0
// and so cell 31 * 1024 + 16 * 32 + 0 = 32256; channelOf undoes the packing.
inline int cellOf(uint8_t r, uint8_t g, uint8_t b) {
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

struct Cell {
    uint64_t count = 0;
    // 64 bits wide because a 32-bit sum would wrap after about 16.8 million pixels of value 255.
    uint64_t sum[3] = {0, 0, 0};  // r, g, b sums of the true colours
};

struct Box {
    std::vector<int> cells;  // histogram cells with a non-zero count
    uint64_t pixels = 0;
    int lo[3] = {31, 31, 31};
    int hi[3] = {0, 0, 0};
};

inline int channelOf(int cell, int ch) {
    return (cell >> (10 - 5 * ch)) & 31;
}

// Recomputes the bounds from the cells alone. The reset matters after a split, when the box still
// carries the wider bounds it had before.
void shrink(Box& box) {
    for (int c = 0; c < 3; ++c) {
        box.lo[c] = 31;
        box.hi[c] = 0;
    }
    for (int cell : box.cells)
        for (int c = 0; c < 3; ++c) {
            box.lo[c] = std::min(box.lo[c], channelOf(cell, c));
            box.hi[c] = std::max(box.hi[c], channelOf(cell, c));
        }
}

}  // namespace

void NaColorQuantizer::quantize(const NaBmp& bmp, std::vector<Color>& palette,
                                std::vector<uint8_t>& indices) {
    palette.clear();
    indices.clear();
    if (bmp.width == 0 || bmp.height == 0 || !bmp.pixels) return;
    const uint32_t w = bmp.width, h = bmp.height;
    indices.resize(size_t(w) * h);
    auto rowOf = [&](uint32_t topRow) {
        return bmp.pixels + size_t(h - 1 - topRow) * bmp.rowBytes;
    };

    // Exact palette when the picture has few colours.
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (uint32_t y = 0; y < h && fits; ++y) {
        const uint8_t* p = rowOf(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            const uint32_t key = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            auto it = exact.find(key);
            if (it == exact.end()) {
                // The 257th distinct colour ends the attempt; until then the map's size before
                // insertion is the new colour's palette index, 0 to 255.
                if (exact.size() == 256) {
                    fits = false;
                    break;
                }
                it = exact.emplace(key, uint8_t(exact.size())).first;
                palette.push_back({p[2], p[1], p[0]});
            }
            indices[size_t(y) * w + x] = it->second;
        }
    }
    if (fits) return;
    palette.clear();

    // Median cut over the 15-bit histogram.
    std::vector<Cell> hist(kCells);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = rowOf(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            Cell& c = hist[cellOf(p[2], p[1], p[0])];
            ++c.count;
            c.sum[0] += p[2];
            c.sum[1] += p[1];
            c.sum[2] += p[0];
        }
    }
    std::vector<Box> boxes(1);
    for (int i = 0; i < kCells; ++i)
        if (hist[i].count) {
            boxes[0].cells.push_back(i);
            boxes[0].pixels += hist[i].count;
        }
    shrink(boxes[0]);

    while (boxes.size() < 256) {
        // The box to split: widest channel range weighted by its pixels; single cells cannot split.
        int best = -1;
        double bestScore = 0.0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].cells.size() < 2) continue;
            int range = 0;
            for (int c = 0; c < 3; ++c) range = std::max(range, boxes[i].hi[c] - boxes[i].lo[c]);
            // A box of range 2 with 300 pixels (600) is split before one of range 4 with 100
            // pixels (400).
            const double score = double(range) * double(boxes[i].pixels);
            if (score > bestScore) {
                bestScore = score;
                best = int(i);
            }
        }
        // Two different cells differ in some channel, so this happens only when every box is down
        // to one cell; the palette then has fewer than 256 entries.
        if (best < 0) break;
        Box& box = boxes[best];
        int ch = 0;
        for (int c = 1; c < 3; ++c)
            if (box.hi[c] - box.lo[c] > box.hi[ch] - box.lo[ch]) ch = c;
        std::sort(box.cells.begin(), box.cells.end(),
                  [&](int a, int b) { return channelOf(a, ch) < channelOf(b, ch); });
        // Split at the pixel median, keeping at least one cell on each side.
        uint64_t acc = 0;
        size_t cut = 1;
        // The loop stops short of the last cell, so the upper box is never empty. Counts 1, 1, 10
        // never reach half of 12 in the loop and cut at 2; counts 10, 1, 1 cut at 1.
        for (size_t i = 0; i + 1 < box.cells.size(); ++i) {
            acc += hist[box.cells[i]].count;
            cut = i + 1;
            if (acc * 2 >= box.pixels) break;
        }
        Box upper;
        upper.cells.assign(box.cells.begin() + cut, box.cells.end());
        box.cells.resize(cut);
        box.pixels = 0;
        for (int c : box.cells) box.pixels += hist[c].count;
        for (int c : upper.cells) upper.pixels += hist[c].count;
        shrink(box);
        shrink(upper);
        // May move the boxes in memory, so the reference box must not be used after this.
        boxes.push_back(std::move(upper));
    }

    for (const Box& box : boxes) {
        uint64_t s[3] = {0, 0, 0};
        for (int c : box.cells)
            for (int k = 0; k < 3; ++k) s[k] += hist[c].sum[k];
        // Adding half the divisor rounds to nearest: a sum of 5 over 2 pixels gives 3. The divisor
        // is not zero, since every box holds at least one counted cell.
        palette.push_back({uint8_t((s[0] + box.pixels / 2) / box.pixels),
                           uint8_t((s[1] + box.pixels / 2) / box.pixels),
                           uint8_t((s[2] + box.pixels / 2) / box.pixels)});
    }

    // Nearest palette entry per used histogram cell, measured from the cell's mean colour.
    std::vector<int16_t> map(kCells, -1);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = rowOf(y);
        for (uint32_t x = 0; x < w; ++x, p += 3) {
            const int cell = cellOf(p[2], p[1], p[0]);
            // The search runs once per cell, at its first pixel; -1 marks a cell not yet searched,
            // which is why the entries are wider than a byte.
            if (map[cell] < 0) {
                const Cell& c = hist[cell];
                const int r = int(c.sum[0] / c.count), g = int(c.sum[1] / c.count),
                          b = int(c.sum[2] / c.count);
                int bestIndex = 0, bestDist = 1 << 30;
                for (size_t i = 0; i < palette.size(); ++i) {
                    const int dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < bestDist) {
                        bestDist = d;
                        bestIndex = int(i);
                    }
                }
                map[cell] = int16_t(bestIndex);
            }
            indices[size_t(y) * w + x] = uint8_t(map[cell]);
        }
    }
}
