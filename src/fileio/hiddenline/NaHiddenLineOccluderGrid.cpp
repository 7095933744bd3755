#include "fileio/hiddenline/NaHiddenLineOccluderGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The widening of a triangle about its centre: the hiding test accepts barycentric coordinates
// down to -1e-7, a widening of 3e-7; the rest covers the rounding of its solve.
constexpr double kTriangleWidening = 1e-5;
constexpr double kPictureWidening = NaHiddenLineOccluderGrid::kPictureWidening;
// The smallest cell (pixels) and the most cells along a side.
constexpr double kSmallestCell = 0.25;
constexpr int kOccluderGridMaxSide = 1 << 14;

}  // namespace

NaHiddenLineOccluderGrid::NaHiddenLineOccluderGrid(const std::vector<Na3DTriangle>& triangles,
                                                   const double matrix[16], int width,
                                                   int height, double nearW, long long queries)
    : m_count(static_cast<int>(triangles.size())) {
    std::copy(matrix, matrix + 16, m_matrix);
    m_seen.assign(triangles.size(), -1);
    if (!std::isfinite(nearW) || nearW == 0 || width < 1 || height < 1) return;
    m_gridded = true;
    m_sign = nearW > 0 ? 1 : -1;
    // Points on the way from the near side to a line lie beyond the near side: half its value
    // leaves room for rounding and for the widened triangles.
    m_front = 0.5 * std::fabs(nearW);
    // Lines are cut to the view volume, so eye rays pass through the window; the margin takes
    // what the cut leaves beyond it.
    m_minX = -0.25 * width - 2;
    m_maxX = 1.25 * width + 2;
    m_minY = -0.25 * height - 2;
    m_maxY = 1.25 * height + 2;

    // What the pictures cover within that range.
    double lowX = INFINITY, lowY = INFINITY, highX = -INFINITY, highY = -INFINITY;
    int shown = 0;
    double px[4], py[4];
    for (const Na3DTriangle& t : triangles) {
        const int k = picture(t, px, py);
        if (k == 0) continue;
        const double x0 = *std::min_element(px, px + k), x1 = *std::max_element(px, px + k);
        const double y0 = *std::min_element(py, py + k), y1 = *std::max_element(py, py + k);
        if (x1 < m_minX || x0 > m_maxX || y1 < m_minY || y0 > m_maxY) continue;
        ++shown;
        lowX = std::min(lowX, std::max(x0, m_minX));
        highX = std::max(highX, std::min(x1, m_maxX));
        lowY = std::min(lowY, std::max(y0, m_minY));
        highY = std::max(highY, std::min(y1, m_maxY));
    }
    if (shown == 0) return;
    const double margin = kPictureWidening + 1e-9 * std::max({std::fabs(lowX), std::fabs(highX),
                                                               std::fabs(lowY), std::fabs(highY)});
    m_gx = lowX - 2 * margin;
    m_gy = lowY - 2 * margin;
    const double w = highX - lowX + 4 * margin, h = highY - lowY + 4 * margin;
    // About a cell per eye ray: fewer cells take fewer entries of long thin triangles, more
    // cells fewer triangles per ray.
    const double cellCount = std::clamp(double(queries), 0.5 * shown, 8.0 * shown);
    m_cell = std::max({std::sqrt(w * h / cellCount), kSmallestCell,
                       w / kOccluderGridMaxSide, h / kOccluderGridMaxSide});
    m_cols = std::clamp(static_cast<int>(std::ceil(w / m_cell)), 1, kOccluderGridMaxSide);
    m_rows = std::clamp(static_cast<int>(std::ceil(h / m_cell)), 1, kOccluderGridMaxSide);

    const size_t cells = static_cast<size_t>(m_cols) * m_rows;
    m_cellStart.assign(cells + 1, 0);
    for (const Na3DTriangle& t : triangles) {
        const int k = picture(t, px, py);
        forEachCell(px, py, k, [this](size_t c) { ++m_cellStart[c + 1]; });
    }
    std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
    m_cellTriangles.resize(m_cellStart.back());
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    m_sides.assign(9 * static_cast<size_t>(m_count), 0.0f);
    m_sideSlack.assign(m_count, INFINITY);
    for (int i = 0; i < m_count; ++i) {
        bool whole = false;
        const int k = picture(triangles[i], px, py, &whole);
        if (whole) keepSides(i, px, py);
        forEachCell(px, py, k, [&](size_t c) { m_cellTriangles[fill[c]++] = i; });
    }
}

void NaHiddenLineOccluderGrid::keepSides(int g, const double px[3], const double py[3]) {
    // Which way round the picture runs.
    const double turn = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (!(std::fabs(turn) > 0)) return;
    float* side = &m_sides[9 * static_cast<size_t>(g)];
    double scale = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double dx = px[j] - px[i], dy = py[j] - py[i];
        const double length = std::hypot(dx, dy);
        if (!(length > 0)) return;
        // The inward normal: left of the side when the picture turns counter-clockwise.
        double a = -dy / length, b = dx / length;
        if (turn < 0) {
            a = -a;
            b = -b;
        }
        const double c = -(a * px[i] + b * py[i]);
        side[3 * i] = static_cast<float>(a);
        side[3 * i + 1] = static_cast<float>(b);
        side[3 * i + 2] = static_cast<float>(c);
        scale = std::max(scale, std::fabs(c));
    }
    // The sides in single precision are off by about 1e-7 of the coordinates.
    m_sideSlack[g] = static_cast<float>(1e-6 * scale);
}

int NaHiddenLineOccluderGrid::picture(const Na3DTriangle& t, double px[4], double py[4],
                                      bool* whole) const {
    const double* m = m_matrix;
    const Na3DPoint centre = (t.getPoint0() + t.getPoint1() + t.getPoint2()) * (1.0 / 3);
    Na3DPoint corner[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
    double w[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = centre + (corner[i] - centre) * (1 + kTriangleWidening);
        const Na3DPoint& p = corner[i];
        w[i] = m_sign * (m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15]);
    }
    // The part in front: w at least m_front.
    Na3DPoint kept[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const bool inI = w[i] >= m_front, inJ = w[j] >= m_front;
        if (inI) kept[count++] = corner[i];
        if (inI != inJ) {
            const double f = (m_front - w[i]) / (w[j] - w[i]);
            kept[count++] = corner[i] + (corner[j] - corner[i]) * f;
        }
    }
    for (int i = 0; i < count; ++i) {
        const Na3DPoint& p = kept[i];
        const double d = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
        px[i] = (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / d;
        py[i] = (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / d;
        if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return 0;
    }
    if (whole) *whole = count == 3 && w[0] >= m_front && w[1] >= m_front && w[2] >= m_front;
    return count;
}

int NaHiddenLineOccluderGrid::column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - m_gx) / m_cell)), 0, m_cols - 1);
}

int NaHiddenLineOccluderGrid::row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - m_gy) / m_cell)), 0, m_rows - 1);
}

template <class F>
void NaHiddenLineOccluderGrid::forEachCell(const double px[4], const double py[4], int count,
                                           F&& f) const {
    if (count == 0) return;
    double scale = 0, low = INFINITY, high = -INFINITY;
    for (int i = 0; i < count; ++i) {
        scale = std::max({scale, std::fabs(px[i]), std::fabs(py[i])});
        low = std::min(low, py[i]);
        high = std::max(high, py[i]);
    }
    const double margin = kPictureWidening + 1e-9 * scale;
    const double gridRight = m_gx + m_cols * m_cell, gridBottom = m_gy + m_rows * m_cell;
    if (high + margin < m_gy || low - margin > gridBottom) return;
    for (int r = row(low - margin), r1 = row(high + margin); r <= r1; ++r) {
        // The picture's extent across the row's band, widened.
        const double ya = m_gy + r * m_cell - margin, yb = m_gy + (r + 1) * m_cell + margin;
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const double ax = px[i], ay = py[i], bx = px[j], by = py[j];
            const double lo = std::min(ay, by), hi = std::max(ay, by);
            if (hi < ya || lo > yb) continue;
            if (ay == by) {
                left = std::min({left, ax, bx});
                right = std::max({right, ax, bx});
                continue;
            }
            for (double y : {std::clamp(ya, lo, hi), std::clamp(yb, lo, hi)}) {
                const double x = ax + (bx - ax) * ((y - ay) / (by - ay));
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (left > right || right + margin < m_gx || left - margin > gridRight) continue;
        const size_t base = static_cast<size_t>(r) * m_cols;
        for (int c = column(left - margin), c1 = column(right + margin); c <= c1; ++c) f(base + c);
    }
}

std::pair<const int*, const int*> NaHiddenLineOccluderGrid::candidates(double x, double y,
                                                                       double ox, double oy) {
    auto inRange = [this](double px, double py) {
        return px >= m_minX && px <= m_maxX && py >= m_minY && py <= m_maxY;
    };
    if (!m_gridded || !inRange(x, y) || !inRange(ox, oy)) {
        if (!m_foundAll) {
            m_found.resize(m_count);
            std::iota(m_found.begin(), m_found.end(), 0);
            // The list of every triangle stays for the next such query.
            m_foundAll = true;
        }
        return {m_found.data(), m_found.data() + m_found.size()};
    }
    if (m_cellStart.empty()) return {nullptr, nullptr};
    const double x0 = std::min(x, ox), x1 = std::max(x, ox);
    const double y0 = std::min(y, oy), y1 = std::max(y, oy);
    const double gridRight = m_gx + m_cols * m_cell, gridBottom = m_gy + m_rows * m_cell;
    if (x1 < m_gx || x0 > gridRight || y1 < m_gy || y0 > gridBottom) return {nullptr, nullptr};
    const int c0 = column(x0), c1 = column(x1), r0 = row(y0), r1 = row(y1);
    if (c0 == c1 && r0 == r1) {
        const size_t c = static_cast<size_t>(r0) * m_cols + c0;
        const int* base = m_cellTriangles.data();
        return {base + m_cellStart[c], base + m_cellStart[c + 1]};
    }
    ++m_query;
    m_foundAll = false;
    m_found.clear();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * m_cols + c;
            for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const int g = m_cellTriangles[k];
                if (m_seen[g] == m_query) continue;
                m_seen[g] = m_query;
                m_found.push_back(g);
            }
        }
    return {m_found.data(), m_found.data() + m_found.size()};
}
