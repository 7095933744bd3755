#include "fileio/hiddenline/NaHiddenLineCrossingSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The widening of every segment in the grid (pixels), covering the crossing test's reach beyond
// a segment's ends (1e-9 of its length) and the single-precision rectangles of its partners.
constexpr double kSegmentWidening = 2e-3;
// Directions from a common end closer than this (radians), times a factor for unequal lengths,
// are paired. The crossing test's rounding moves a meeting at the common end by about
// 1e-15 (a + b)^2 / (a b sin angle) of the parameters for sides of lengths a and b; the cuts
// need it moved by 5e-5.
constexpr double kCloseAngle = 1e-7;
constexpr double kCrossingHalfPi = 1.5707963267948966;
constexpr double kCrossingPi = 3.141592653589793;
// Cells per edge taking part.
constexpr double kCellsPerEdge = 2.0;
// Edges meeting at an end from which on it is busy: its edges are looked up by direction.
constexpr int kBusyEnd = 16;

}  // namespace

NaHiddenLineCrossingSearch::NaHiddenLineCrossingSearch(const std::vector<double>& x0,
                                                       const std::vector<double>& y0,
                                                       const std::vector<double>& x1,
                                                       const std::vector<double>& y1)
    : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {
    const int n = static_cast<int>(x0.size());
    m_v0.assign(n, -1);
    m_v1.assign(n, -1);
    m_hub.assign(n, -1);
    m_hubAngle.assign(n, 0);
    m_widening.assign(n, 0);
    m_seen.assign(n, -1);

    // The ends: equal points (a zero of either sign) are one end.
    struct End {
        double x, y;
        int edge, which;
    };
    std::vector<End> ends;
    ends.reserve(2 * static_cast<size_t>(n));
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int e = 0; e < n; ++e) {
        const double c[4] = {x0[e], y0[e], x1[e], y1[e]};
        if (!std::all_of(c, c + 4, [](double v) { return std::isfinite(v); })) continue;
        if (c[0] == c[2] && c[1] == c[3]) continue;
        ends.push_back({c[0] + 0.0, c[1] + 0.0, e, 0});
        ends.push_back({c[2] + 0.0, c[3] + 0.0, e, 1});
        minX = std::min({minX, c[0], c[2]});
        maxX = std::max({maxX, c[0], c[2]});
        minY = std::min({minY, c[1], c[3]});
        maxY = std::max({maxY, c[1], c[3]});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.edge < b.edge;
    });
    int vertices = 0;
    m_endStart.push_back(0);
    for (size_t k = 0; k < ends.size(); ++k) {
        if (k > 0 && (ends[k].x != ends[k - 1].x || ends[k].y != ends[k - 1].y)) {
            m_endStart.push_back(static_cast<int>(k));
            ++vertices;
        }
        if (static_cast<int>(m_endX.size()) == vertices) {
            m_endX.push_back(ends[k].x);
            m_endY.push_back(ends[k].y);
        }
        (ends[k].which == 0 ? m_v0 : m_v1)[ends[k].edge] = vertices;
        m_endEdges.push_back(ends[k].edge);
    }
    if (!ends.empty()) ++vertices;
    m_endStart.push_back(static_cast<int>(ends.size()));
    std::vector<End>().swap(ends);
    auto degree = [this](int v) { return m_endStart[v + 1] - m_endStart[v]; };

    m_busyEnd.assign(vertices, 0);
    for (int v = 0; v < vertices; ++v) m_busyEnd[v] = degree(v) >= kBusyEnd;
    int active = 0;
    for (int e = 0; e < n; ++e) {
        if (m_v0[e] < 0) continue;
        ++active;
        const int a = m_v0[e], b = m_v1[e];
        m_hub[e] = degree(a) > degree(b) ? a : degree(b) > degree(a) ? b : std::min(a, b);
        // The direction from the hub end to the other, 0 to 2 pi.
        const int other = m_hub[e] == a ? b : a;
        double angle =
            std::atan2(m_endY[other] - m_endY[m_hub[e]], m_endX[other] - m_endX[m_hub[e]]);
        if (angle < 0) angle += 2 * kCrossingPi;
        m_hubAngle[e] = angle;
    }

    // Close pairs around every end, filed under their lower edge.
    std::vector<std::pair<int, int>> pairs;
    for (int v = 0; v < vertices; ++v)
        if (degree(v) > 1) closePairsAt(v, pairs);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    m_closeStart.assign(n + 1, 0);
    for (const auto& p : pairs) ++m_closeStart[p.first + 1];
    std::partial_sum(m_closeStart.begin(), m_closeStart.end(), m_closeStart.begin());
    m_close.reserve(pairs.size());
    for (const auto& p : pairs) m_close.push_back(p.second);
    std::vector<std::pair<int, int>>().swap(pairs);

    if (active == 0) return;
    // The widening: the rounding of crossings of a short segment reaches further; beyond the
    // whole extent it reaches everything anyway. The widest of each busy end's edges bounds how
    // near another edge must come to meet them.
    const double scale =
        std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    const double extent = std::max(maxX - minX, maxY - minY);
    m_hubWidest.assign(vertices, 0);
    for (int e = 0; e < n; ++e) {
        if (m_v0[e] < 0) continue;
        const double length = std::hypot(x1[e] - x0[e], y1[e] - y0[e]);
        m_widening[e] = std::min(kSegmentWidening + 1e-6 * scale + 1e-13 * extent * extent / length,
                                 2 * extent + kSegmentWidening);
        m_hubWidest[m_hub[e]] = std::max(m_hubWidest[m_hub[e]], m_widening[e]);
    }
    // The cells cover the segments: a widened segment meets another inside them.
    const double margin = kSegmentWidening + 1e-6 * scale;
    m_cells.build(
        n, minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin,
        kCellsPerEdge * active,
        [this](int e, const NaHiddenLineCellTree::Grid& grid, auto&& f) {
            if (m_v0[e] >= 0) forEachCell(e, grid, f);
        },
        [this](int e) { return !busy(e); });
    // Each cell's edges: first those around busy ends, by end and around it by direction; then
    // the others.
    std::vector<int>& entries = m_cells.entries();
    m_cellHubs.assign(entries.size(), -1);
    m_cellAngles.assign(entries.size(), 0);
    m_cellQuiet.assign(m_cells.cellCount(), 0);
    for (int c = 0; c < m_cells.cellCount(); ++c) {
        const int begin = m_cells.begin(c), end = m_cells.end(c);
        std::sort(entries.begin() + begin, entries.begin() + end, [this](int a, int b) {
            if (busy(a) != busy(b)) return busy(a);
            if (m_hub[a] != m_hub[b]) return m_hub[a] < m_hub[b];
            if (m_hubAngle[a] != m_hubAngle[b]) return m_hubAngle[a] < m_hubAngle[b];
            return a < b;
        });
        m_cellQuiet[c] = begin;
        for (int k = begin; k < end; ++k) {
            const int e = entries[k];
            m_cellHubs[k] = m_hub[e];
            m_cellAngles[k] = m_hubAngle[e];
            if (busy(e)) m_cellQuiet[c] = k + 1;
        }
    }
}

template <class F>
void NaHiddenLineCrossingSearch::forEachCell(int e, const NaHiddenLineCellTree::Grid& grid,
                                             F&& f) const {
    const double x0 = m_x0[e], y0 = m_y0[e], x1 = m_x1[e], y1 = m_y1[e];
    const double d = m_widening[e];
    const double low = std::min(y0, y1), high = std::max(y0, y1);
    auto row = [&grid](double y) { return NaHiddenLineCellTree::row(grid, y); };
    auto col = [&grid](double x) { return NaHiddenLineCellTree::column(grid, x); };
    auto xAt = [&](double y) { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); };
    const double right = grid.x + grid.cols * grid.side, bottom = grid.y + grid.rows * grid.side;
    if (high + d < grid.y || low - d > bottom) return;
    const int r0 = row(low - d), r1 = row(high + d);
    for (int r = r0; r <= r1; ++r) {
        // The part of the segment within the row's band, widened.
        double xa, xb;
        if (y0 == y1) {
            xa = std::min(x0, x1);
            xb = std::max(x0, x1);
        } else {
            const double ya = std::clamp(grid.y + r * grid.side - d, low, high);
            const double yb = std::clamp(grid.y + (r + 1) * grid.side + d, low, high);
            xa = xAt(ya);
            xb = xAt(yb);
            if (xa > xb) std::swap(xa, xb);
        }
        if (xb + d < grid.x || xa - d > right) continue;
        for (int c = col(xa - d), c1 = col(xb + d); c <= c1; ++c) f(c, r);
    }
}

void NaHiddenLineCrossingSearch::closePairsAt(int v,
                                              std::vector<std::pair<int, int>>& pairs) const {
    struct Side {
        double angle, length;
        int edge;
    };
    std::vector<Side> sides;
    double shortest = INFINITY, longest = 0;
    for (int k = m_endStart[v]; k < m_endStart[v + 1]; ++k) {
        const int e = m_endEdges[k];
        // The direction from this end to the other, as a line (modulo pi).
        const bool atStart = m_v0[e] == v;
        const double dx = atStart ? m_x1[e] - m_x0[e] : m_x0[e] - m_x1[e];
        const double dy = atStart ? m_y1[e] - m_y0[e] : m_y0[e] - m_y1[e];
        double angle = std::atan2(dy, dx);
        if (angle < 0) angle += kCrossingPi;
        if (angle >= kCrossingPi) angle -= kCrossingPi;
        const double length = std::hypot(dx, dy);
        sides.push_back({angle, length, e});
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    std::sort(sides.begin(), sides.end(),
              [](const Side& a, const Side& b) { return a.angle < b.angle; });
    const int g = static_cast<int>(sides.size());
    auto window = [](double ratio) { return kCloseAngle * (2 + ratio + 1 / ratio); };
    auto consider = [&](const Side& a, const Side& b) {
        if (a.edge >= b.edge) return;
        double apart = std::fabs(a.angle - b.angle);
        apart = std::min(apart, kCrossingPi - apart);
        if (apart > window(a.length / b.length)) return;
        // A pair with both ends in common is taken at the lower of them.
        const int otherA = m_v0[a.edge] == v ? m_v1[a.edge] : m_v0[a.edge];
        const int otherB = m_v0[b.edge] == v ? m_v1[b.edge] : m_v0[b.edge];
        if (otherA == otherB && otherA < v) return;
        pairs.emplace_back(a.edge, b.edge);
    };
    for (int k = 0; k < g; ++k) {
        const Side& a = sides[k];
        const double reach = window(std::max(longest / a.length, a.length / shortest));
        if (reach >= kCrossingHalfPi) {
            for (int j = 0; j < g; ++j)
                if (j != k) consider(a, sides[j]);
            continue;
        }
        for (int step = 1; step < g; ++step) {
            const Side& b = sides[(k + step) % g];
            double ahead = b.angle - a.angle;
            if (ahead < 0) ahead += kCrossingPi;
            if (ahead > reach) break;
            consider(a, b);
        }
        for (int step = 1; step < g; ++step) {
            const Side& b = sides[(k - step + g) % g];
            double behind = a.angle - b.angle;
            if (behind < 0) behind += kCrossingPi;
            if (behind > reach) break;
            consider(a, b);
        }
    }
}

void NaHiddenLineCrossingSearch::candidates(int m, std::vector<int>& out) {
    out.clear();
    if (m_v0[m] < 0) return;
    out.insert(out.end(), m_close.begin() + m_closeStart[m], m_close.begin() + m_closeStart[m + 1]);
    if (m_cells.cellCount() == 0) return;
    const bool busyM = busy(m);
    // A pair is taken from one side only: an edge around a busy end and another from the other
    // (which looks up the busy end's edges by direction); two of the same kind from the lower.
    const std::vector<int>& entries = m_cells.entries();
    auto take = [&](int begin, int end, bool lowerOnly) {
        for (int k = begin; k < end; ++k) {
            const int a = entries[k];
            if ((lowerOnly && a <= m) || a == m || m_seen[a] == m) continue;
            m_seen[a] = m;
            if (!shareAnEnd(a, m)) out.push_back(a);
        }
    };
    const double* angles = m_cellAngles.data();
    const int* hubs = m_cellHubs.data();
    auto visit = [&](auto&& self, int g) -> void {
        const NaHiddenLineCellTree::Grid& grid = m_cells.grid(g);
        forEachCell(m, grid, [&](int col, int row) {
            const int c = grid.first + row * grid.cols + col;
            const int quiet = m_cellQuiet[c];
            for (int k = m_cells.begin(c); k < quiet;) {
                const int hub = hubs[k];
                const int block =
                    static_cast<int>(std::upper_bound(hubs + k, hubs + quiet, hub) - hubs);
                // The edges around an end of m share it with m: they were paired by direction.
                if (hub == m_v0[m] || hub == m_v1[m]) {
                    k = block;
                    continue;
                }
                double from, to;
                if (!directionsToward(m, hub, from, to)) {
                    take(k, block, busyM);
                    k = block;
                    continue;
                }
                // Only the edges whose direction from the hub turns toward m can come near it.
                auto first = [&](double angle) {
                    return static_cast<int>(std::lower_bound(angles + k, angles + block, angle) -
                                            angles);
                };
                auto last = [&](double angle) {
                    return static_cast<int>(std::upper_bound(angles + k, angles + block, angle) -
                                            angles);
                };
                if (to <= 2 * kCrossingPi) {
                    take(first(from), last(to), busyM);
                } else {
                    take(first(from), block, busyM);
                    take(k, last(to - 2 * kCrossingPi), busyM);
                }
                k = block;
            }
            // Edges around busy ends meet the others from the others' side.
            if (busyM) return;
            if (m_cells.child(c) >= 0)
                self(self, m_cells.child(c));
            else
                take(quiet, m_cells.end(c), true);
        });
    };
    visit(visit, 0);
}

bool NaHiddenLineCrossingSearch::directionsToward(int m, int hub, double& from, double& to) const {
    const double hx = m_endX[hub], hy = m_endY[hub];
    const double px = m_x0[m] - hx, py = m_y0[m] - hy, qx = m_x1[m] - hx, qy = m_y1[m] - hy;
    // The distance from the hub to m.
    const double dx = qx - px, dy = qy - py;
    const double along = std::clamp(-(px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double distance = std::hypot(px + dx * along, py + dy * along);
    const double reach = m_widening[m] + m_hubWidest[hub];
    if (!(distance > 2 * reach)) return false;
    double a = std::atan2(py, px), b = std::atan2(qy, qx);
    double sweep = b - a;
    if (sweep > kCrossingPi) sweep -= 2 * kCrossingPi;
    if (sweep < -kCrossingPi) sweep += 2 * kCrossingPi;
    if (sweep < 0) {
        a = b;
        sweep = -sweep;
    }
    // Widened by the angle under which the reach shows from the hub, and for rounding.
    const double widen = std::asin(reach / distance) + 1e-9;
    if (sweep + 2 * widen >= kCrossingPi) return false;
    from = a - widen;
    if (from < 0) from += 2 * kCrossingPi;
    to = from + sweep + 2 * widen;
    return true;
}
