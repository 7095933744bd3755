#include "foundation/Na2DGridWithDepth.h"

#include <algorithm>
#include <cmath>
#include <vector>

Na2DGridWithDepth::Na2DGridWithDepth(float w, float h, int countX, int countY)
    : nx(std::max(1, countX)),
      ny(std::max(1, countY)),
      nxLimit(float(nx) + 0.001f),
      nyLimit(float(ny) + 0.001f),
      width(w),
      height(h),
      cellWidth(w / float(nx)),
      cellHeight(h / float(ny)),
      cellsPerX(float(nx) / w),
      cellsPerY(float(ny) / h),
      cells(new Node*[size_t(nx) * size_t(ny)]()) {}

Na2DGridWithDepth::~Na2DGridWithDepth() {
    delete[] cells;
}

Na2DGridWithDepth::Record* Na2DGridWithDepth::newRecord(float maxX, float maxY, float depth,
                                                        float minX, float minY, int id) {
    return records.add(Record{maxX, maxY, depth, minX, minY, id});
}

// Covered cells x0 <= x < x1, y0 <= y < y1. A maximum exactly on a border also covers the next
// cell. Rounding is downward (the same as truncation for the grid's own, non-negative, range), so
// that a rectangle wholly at negative coordinates covers nothing.
void Na2DGridWithDepth::cellRange(const Record* r, int& x0, int& x1, int& y0, int& y1) const {
    auto cellOf = [](float v, float perCell, int n) {
        const float c = std::floor(v * perCell);
        if (!(c >= -1.0f)) return -1;  // also NaN
        return c > float(n) ? n : int(c);
    };
    x0 = std::max(0, cellOf(r->minX, cellsPerX, nx));
    x1 = std::min(nx, cellOf(r->maxX, cellsPerX, nx) + 1);
    y0 = std::max(0, cellOf(r->minY, cellsPerY, ny));
    y1 = std::min(ny, cellOf(r->maxY, cellsPerY, ny) + 1);
}

void Na2DGridWithDepth::link(int x, int y, Record* r) {
    Node*& head = cells[size_t(y) * size_t(nx) + size_t(x)];
    head = nodes.add(Node{r, head});
}

bool Na2DGridWithDepth::addRectangle(float maxX, float maxY, float depth, float minX, float minY,
                                     int id) {
    Record* r = newRecord(maxX, maxY, depth, minX, minY, id);
    int x0, x1, y0, y1;
    cellRange(r, x0, x1, y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) link(x, y, r);
    return true;
}

bool Na2DGridWithDepth::addTriangle(float maxX, float maxY, float depth, float minX, float minY,
                                    const float* t, int id) {
    Record* r = newRecord(maxX, maxY, depth, minX, minY, id);
    int x0, x1, y0, y1;
    cellRange(r, x0, x1, y0, y1);
    const int cols = x1 - x0, rows = y1 - y0;

    const float e1x = t[2] - t[0], e1y = t[3] - t[1];
    const float e2x = t[4] - t[0], e2y = t[5] - t[1];
    const float inv = 1.0f / (e1x * e2y - e2x * e1y);
    if (cols < 2 || rows < 2 || !std::isfinite(inv)) {
        // Small ranges, and triangles without area, enter every cell of their range.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) link(x, y, r);
        return true;
    }

    // Barycentric coordinates (u along e1, v along e2) at the cell corners, stepped per cell.
    const float dux = cellWidth * inv * e2y, dvx = -e1y * cellWidth * inv;
    const float duy = -e2x * cellHeight * inv, dvy = e1x * cellHeight * inv;
    const float px = float(x0) * cellWidth - t[0], py = float(y0) * cellHeight - t[1];
    const float u00 = inv * (px * e2y - py * e2x);
    const float v00 = inv * (py * e1x - e1y * px);
    // Per axis, which corner (0 or 1) gives the smaller value.
    const int uxLo = dux >= 0 ? 0 : 1, uyLo = duy >= 0 ? 0 : 1;
    const int vxLo = dvx >= 0 ? 0 : 1, vyLo = dvy >= 0 ? 0 : 1;
    // Rounding of the stepped values must not drop a cell that the triangle touches only at a
    // corner or along an edge.
    const float tol = 1e-5f;

    std::vector<float> uRow(size_t(cols) + 1), vRow(size_t(cols) + 1);
    std::vector<float> uNext(size_t(cols) + 1), vNext(size_t(cols) + 1);
    auto fillRow = [&](int j, std::vector<float>& u, std::vector<float>& v) {
        float uc = u00 + float(j) * duy, vc = v00 + float(j) * dvy;
        for (int i = 0; i <= cols; ++i, uc += dux, vc += dvx) {
            u[size_t(i)] = uc;
            v[size_t(i)] = vc;
        }
    };
    fillRow(0, uRow, vRow);
    for (int j = 0; j < rows; ++j) {
        fillRow(j + 1, uNext, vNext);
        const std::vector<float>* uRows[2] = {&uRow, &uNext};
        const std::vector<float>* vRows[2] = {&vRow, &vNext};
        for (int i = 0; i < cols; ++i) {
            const float uMin = (*uRows[uyLo])[size_t(i + uxLo)];
            const float uMax = (*uRows[1 - uyLo])[size_t(i + 1 - uxLo)];
            const float vMin = (*vRows[vyLo])[size_t(i + vxLo)];
            const float vMax = (*vRows[1 - vyLo])[size_t(i + 1 - vxLo)];
            const float wHigh = 1.0f - uMin - vMin;
            const float wLow = 1.0f - uMax - vMax;
            if (uMin <= 1.0f + tol && uMax >= -tol && vMin <= 1.0f + tol && vMax >= -tol &&
                wLow <= 1.0f + tol && wHigh >= -tol)
                link(x0 + i, y0 + j, r);
        }
        std::swap(uRow, uNext);
        std::swap(vRow, vNext);
    }
    return true;
}

void Na2DGridWithDepth::flatten() {
    const size_t count = size_t(nx) * size_t(ny);
    cellStart.assign(count + 1, 0);
    flat.clear();
    flat.reserve(nodes.size());
    for (size_t c = 0; c < count; ++c) {
        cellStart[c] = flat.size();
        for (const Node* n = cells[c]; n; n = n->next) flat.push_back(*n->record);
        cells[c] = nullptr;
    }
    cellStart[count] = flat.size();
    nodes = Store<Node>();
}
