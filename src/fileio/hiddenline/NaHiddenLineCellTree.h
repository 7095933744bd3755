#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

// Cells over a rectangle of the window, each listing the elements (numbered from 0) that may
// reach it. Where many elements crowd one cell, and a finer grid of that cell would spread them
// out, the cell gets such a grid of its own and the elements that may move down go there: many
// short lines near the hub of a fan, the thin triangles of a tight bundle. Elements that stay
// (the spokes of a fan, looked up otherwise) remain listed in the cell itself.
//
// An element reaches cells through a function cover(element, grid, f) that calls f(column, row)
// for every cell of `grid` the element may reach, and for no cell outside the grid: a finer grid
// of a cell is asked about the elements of that cell, which may pass it by at a distance.
class NaHiddenLineCellTree {
public:
    // A grid: the corner of its first cell, the side of a cell, its columns and rows, the number
    // of its first cell among all cells and how many grids lie above it.
    struct Grid {
        double x = 0, y = 0, side = 1;
        int cols = 1, rows = 1;
        int first = 0;
        int depth = 0;
    };

    // Over the rectangle from (x, y), `width` by `height`, about `cells` square cells at the top.
    template <class Cover, class Descends>
    void build(int count, double x, double y, double width, double height, double cells,
               Cover&& cover, Descends&& descends);

    const Grid& grid(int g) const { return m_grids[g]; }
    // The cell of grid g at the point (clamped onto the grid).
    int cellAt(int g, double x, double y) const {
        const Grid& d = m_grids[g];
        return d.first + row(d, y) * d.cols + column(d, x);
    }
    // Cell c's elements, entries()[begin, end): all that reach it, or when it has a finer grid
    // (child >= 0) those that stay.
    int begin(int c) const { return m_start[c]; }
    int end(int c) const { return m_child[c] >= 0 ? m_staying[c] : m_end[c]; }
    int child(int c) const { return m_child[c]; }
    int cellCount() const { return static_cast<int>(m_start.size()); }
    // The listed elements; a client may reorder each cell's [begin, staying) range.
    std::vector<int>& entries() { return m_entries; }
    const std::vector<int>& entries() const { return m_entries; }

    static int column(const Grid& d, double x) {
        return std::clamp(static_cast<int>(std::floor((x - d.x) / d.side)), 0, d.cols - 1);
    }
    static int row(const Grid& d, double y) {
        return std::clamp(static_cast<int>(std::floor((y - d.y) / d.side)), 0, d.rows - 1);
    }

private:
    // More elements than this in a cell make it crowded; a finer grid aims at this many a cell.
    static constexpr int kCrowded = 32;
    static constexpr int kPerCell = 4;
    static constexpr int kMaxSide = 16;
    static constexpr int kMaxDepth = 10;

    std::vector<Grid> m_grids;
    // Per cell: where its elements start and end, where the ones that moved down start, and its
    // finer grid or -1.
    std::vector<int> m_start, m_end, m_staying, m_child;
    std::vector<int> m_entries;
};

template <class Cover, class Descends>
void NaHiddenLineCellTree::build(int count, double x, double y, double width, double height,
                                 double cells, Cover&& cover, Descends&& descends) {
    constexpr int kSideLimit = 1 << 15;
    Grid top;
    top.x = x;
    top.y = y;
    top.side = std::sqrt(width * height / std::max(cells, 1.0));
    top.side = std::max({top.side, width / kSideLimit, height / kSideLimit});
    if (!(top.side > 0) || !std::isfinite(top.side)) top.side = std::max({width, height, 1e-9});
    top.cols = std::clamp(static_cast<int>(std::ceil(width / top.side)), 1, kSideLimit);
    top.rows = std::clamp(static_cast<int>(std::ceil(height / top.side)), 1, kSideLimit);

    // Lists the elements of `list` in the cells of a new grid; returns false (and makes
    // nothing) when the grid would not spread them (as many entries as elements per cell).
    std::vector<int> counts;
    auto addGrid = [&](Grid d, const int* list, int size, bool always) {
        const int cellsOfGrid = d.cols * d.rows;
        counts.assign(cellsOfGrid + 1, 0);
        long long total = 0;
        for (int k = 0; k < size; ++k)
            cover(list[k], static_cast<const Grid&>(d), [&](int c, int r) {
                ++counts[r * d.cols + c + 1];
                ++total;
            });
        if (!always && 2 * total > static_cast<long long>(size) * cellsOfGrid) return false;
        d.first = static_cast<int>(m_start.size());
        std::partial_sum(counts.begin(), counts.end(), counts.begin());
        const int base = static_cast<int>(m_entries.size());
        m_entries.resize(m_entries.size() + static_cast<size_t>(total));
        for (int c = 0; c < cellsOfGrid; ++c) {
            m_start.push_back(base + counts[c]);
            m_end.push_back(base + counts[c]);
            m_staying.push_back(base + counts[c + 1]);
            m_child.push_back(-1);
        }
        for (int k = 0; k < size; ++k)
            cover(list[k], static_cast<const Grid&>(d),
                  [&](int c, int r) { m_entries[m_end[d.first + r * d.cols + c]++] = list[k]; });
        m_grids.push_back(d);
        return true;
    };
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    addGrid(top, all.data(), count, true);
    std::vector<int>().swap(all);

    std::vector<int> moving;
    int g = 0;
    for (int c = 0; c < static_cast<int>(m_start.size()); ++c) {
        // The grid of cell c (grids are made in the order of their cells).
        while (g + 1 < static_cast<int>(m_grids.size()) && m_grids[g + 1].first <= c) ++g;
        const Grid d = m_grids[g];
        if (d.depth >= kMaxDepth) continue;
        // The elements that may move down go to the end of the cell's list.
        int* b = m_entries.data() + m_start[c];
        int* e = m_entries.data() + m_end[c];
        int* split = std::stable_partition(b, e, [&](int el) { return !descends(el); });
        const int movers = static_cast<int>(e - split);
        if (movers <= kCrowded) continue;
        moving.assign(split, e);
        const int local = c - d.first;
        Grid fine;
        const int side = std::clamp(
            static_cast<int>(std::ceil(std::sqrt(static_cast<double>(movers) / kPerCell))), 2,
            kMaxSide);
        fine.cols = fine.rows = side;
        fine.side = d.side / side;
        fine.x = d.x + (local % d.cols) * d.side;
        fine.y = d.y + (local / d.cols) * d.side;
        fine.depth = d.depth + 1;
        const int staying = m_start[c] + static_cast<int>(split - b);
        if (addGrid(fine, moving.data(), movers, false)) {
            m_child[c] = static_cast<int>(m_grids.size()) - 1;
            m_staying[c] = staying;
        }
    }
}
