/*
 * Sorts the window pictures of triangles into a uniform grid, so that a short way across the
 * window is tested only against the triangles whose pictures may lie on it. The constructor does
 * all the building, in a fixed order: range, cell size, fans, counted cell lists, then the sorting
 * inside each cell. After that candidates() only reads the cells, but it writes the query number,
 * the marks in m_seen and the list m_found, so one object cannot serve two threads at once. Where
 * the grid does not apply, a query gets every triangle.
 */
#include "fileio/hiddenline/NaHiddenLineOccluderGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace {

// The widening of a triangle about its centre: the hiding test accepts barycentric coordinates
// down to -1e-7, a widening of 3e-7; the rest covers the rounding of its solve.
constexpr double kTriangleWidening = 1e-5;
constexpr double kPictureWidening = NaHiddenLineOccluderGrid::kPictureWidening;
// The smallest cell (pixels) and the most cells along a side.
constexpr double kSmallestCell = 0.25;
constexpr int kOccluderGridMaxSide = 1 << 14;
// Triangles meeting at a corner from which on they are a fan, looked up by direction.
constexpr int kFanTriangles = 16;

}  // namespace

// The two early returns leave different states, which candidates() tells apart. Without m_gridded
// there is no grid and a query gets all triangles; with m_gridded set but m_cellStart empty, no
// picture reaches the range and a query inside it gets none.
NaHiddenLineOccluderGrid::NaHiddenLineOccluderGrid(const std::vector<Na3DTriangle>& triangles,
                                                   const double matrix[16], int width, int height,
                                                   double nearW, long long queries)
    : m_count(static_cast<int>(triangles.size())) {
    std::copy(matrix, matrix + 16, m_matrix);
    m_seen.assign(triangles.size(), -1);
    if (!std::isfinite(nearW) || nearW == 0 || width < 1 || height < 1) return;
    m_gridded = true;
    // With this sign w is positive in front of the eye, whichever sign the matrix gives it there,
    // so picture() needs only one comparison.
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
        // Pictures are cut to the range before they count toward the extent; otherwise a single
        // triangle reaching far outside the window would stretch the grid and coarsen its cells.
        lowX = std::min(lowX, std::max(x0, m_minX));
        highX = std::max(highX, std::min(x1, m_maxX));
        lowY = std::min(lowY, std::max(y0, m_minY));
        highY = std::max(highY, std::min(y1, m_maxY));
    }
    if (shown == 0) return;
    const double margin = kPictureWidening + 1e-9 * std::max({std::fabs(lowX), std::fabs(highX),
                                                              std::fabs(lowY), std::fabs(highY)});
    // Two margins on each side leave room for the one that forEachCell adds to a picture, and keep
    // w and h above zero even when all pictures shrink to one point.
    m_gx = lowX - 2 * margin;
    m_gy = lowY - 2 * margin;
    const double w = highX - lowX + 4 * margin, h = highY - lowY + 4 * margin;
    // About a cell per eye ray: fewer cells take fewer entries of long thin triangles, more
    // cells fewer triangles per ray.
    const double cellCount = std::clamp(double(queries), 0.5 * shown, 8.0 * shown);
    m_cell = std::max({std::sqrt(w * h / cellCount), kSmallestCell, w / kOccluderGridMaxSide,
                       h / kOccluderGridMaxSide});
    m_cols = std::clamp(static_cast<int>(std::ceil(w / m_cell)), 1, kOccluderGridMaxSide);
    m_rows = std::clamp(static_cast<int>(std::ceil(h / m_cell)), 1, kOccluderGridMaxSide);

    // Has to come before the cells are sorted, since their order is taken from m_hub and m_from.
    findFans(triangles);
    const size_t cells = static_cast<size_t>(m_cols) * m_rows;
    // The counts are kept one place further on, so that the running sum turns them into starts:
    // counts 2, 0, 3 become 0, 2, 2, 5, and cell c owns the entries from m_cellStart[c] up to
    // m_cellStart[c + 1].
    m_cellStart.assign(cells + 1, 0);
    for (const Na3DTriangle& t : triangles) {
        const int k = picture(t, px, py);
        forEachCell(px, py, k, [this](size_t c) { ++m_cellStart[c + 1]; });
    }
    std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
    m_cellTriangles.resize(m_cellStart.back());
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    m_sides.assign(9 * static_cast<size_t>(m_count), 0.0f);
    // An infinite slack marks a triangle without usable sides; keepSides replaces it only once all
    // three sides are written.
    m_sideSlack.assign(m_count, INFINITY);
    // This pass must visit exactly the cells the counting pass visited, with the same pictures, or
    // the entries would run into the next cell's part of the list.
    for (int i = 0; i < m_count; ++i) {
        bool whole = false;
        const int k = picture(triangles[i], px, py, &whole);
        if (whole) keepSides(i, px, py);
        forEachCell(px, py, k, [&](size_t c) { m_cellTriangles[fill[c]++] = i; });
    }
    // Each cell's triangles: first those of fans, by hub and around it by direction; then the
    // others.
    m_cellQuiet.assign(cells, 0);
    for (size_t c = 0; c < cells; ++c) {
        int* begin = m_cellTriangles.data() + m_cellStart[c];
        int* end = m_cellTriangles.data() + m_cellStart[c + 1];
        // The searches by hub in candidates() and by direction in takeFan are binary and depend on
        // this order. The last comparison, by number, makes the order definite where directions
        // are equal.
        std::sort(begin, end, [this](int a, int b) {
            const bool fa = m_hub[a] >= 0, fb = m_hub[b] >= 0;
            if (fa != fb) return fa;
            if (m_hub[a] != m_hub[b]) return m_hub[a] < m_hub[b];
            if (m_from[a] != m_from[b]) return m_from[a] < m_from[b];
            return a < b;
        });
        int* quiet = std::find_if(begin, end, [this](int g) { return m_hub[g] < 0; });
        m_cellQuiet[c] = static_cast<int>(quiet - m_cellTriangles.data());
    }
    // These copies run parallel to m_cellTriangles, so the binary searches can work on them
    // directly; any reordering of the entries would have to be repeated here.
    m_cellHubs.resize(m_cellTriangles.size());
    m_cellFrom.resize(m_cellTriangles.size());
    for (size_t k = 0; k < m_cellTriangles.size(); ++k) {
        m_cellHubs[k] = m_hub[m_cellTriangles[k]];
        m_cellFrom[k] = m_from[m_cellTriangles[k]];
    }
}

// Finds the corners where many pictures meet by sorting all corners by place and numbering each
// run of equal ones. Each triangle then takes its most-shared corner as hub, if enough corners
// meet there, and records the direction at which its wedge starts and how far it turns. Triangles
// left with hub -1 are listed among the others of their cells.
void NaHiddenLineOccluderGrid::findFans(const std::vector<Na3DTriangle>& triangles) {
    m_hub.assign(m_count, -1);
    m_from.assign(m_count, 0);
    m_width.assign(m_count, 0);
    // The window points of the corners of every triangle wholly in front; equal points are one.
    struct Corner {
        double x, y;
        int triangle, which;
    };
    std::vector<Corner> corners;
    double px[4], py[4];
    for (int i = 0; i < m_count; ++i) {
        bool whole = false;
        if (picture(triangles[i], px, py, &whole) == 0 || !whole) continue;
        const Na3DPoint p[3] = {triangles[i].getPoint0(), triangles[i].getPoint1(),
                                triangles[i].getPoint2()};
        for (int k = 0; k < 3; ++k) {
            double x, y;
            // The corners as given are projected, not the widened ones: each triangle is widened
            // about its own centre, so neighbours' widened corners would no longer be equal.
            project(p[k], x, y);
            corners.push_back({x + 0.0, y + 0.0, i, k});
        }
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.triangle < b.triangle;
    });
    // Per triangle its corners' points and how many triangles meet there.
    std::vector<int> point(3 * static_cast<size_t>(m_count), -1), meeting;
    std::vector<double> pointX, pointY;
    for (size_t k = 0; k < corners.size();) {
        size_t next = k;
        while (next < corners.size() && corners[next].x == corners[k].x &&
               corners[next].y == corners[k].y)
            ++next;
        const int id = static_cast<int>(meeting.size());
        // Corners are counted here, so a triangle with two corners at the same window point counts
        // twice.
        meeting.push_back(static_cast<int>(next - k));
        pointX.push_back(corners[k].x);
        pointY.push_back(corners[k].y);
        for (size_t j = k; j < next; ++j) point[3 * corners[j].triangle + corners[j].which] = id;
        k = next;
    }
    std::vector<Corner>().swap(corners);
    std::unordered_map<int, int> fanOf;
    for (int i = 0; i < m_count; ++i) {
        const int* pt = &point[3 * static_cast<size_t>(i)];
        // A triangle has either all three points numbered or none, so looking at the first is
        // enough.
        if (pt[0] < 0) continue;
        int hub = 0;
        for (int k = 1; k < 3; ++k)
            if (meeting[pt[k]] > meeting[pt[hub]]) hub = k;
        if (meeting[pt[hub]] < kFanTriangles) continue;
        const int h = pt[hub], a = pt[(hub + 1) % 3], b = pt[(hub + 2) % 3];
        if (a == h || b == h) continue;
        // The directions from the hub to the other corners, and the turn between them.
        double from = std::atan2(pointY[a] - pointY[h], pointX[a] - pointX[h]);
        double to = std::atan2(pointY[b] - pointY[h], pointX[b] - pointX[h]);
        // The smaller of the two turns is kept, counted upward from `from`. From 170 to -170
        // degrees the difference -340 becomes 20, starting at 170; from 40 to 10 degrees it
        // becomes 330, so the ends are swapped and the turn is 30, starting at 10.
        double turn = to - from;
        if (turn < 0) turn += 2 * M_PI;
        if (turn > M_PI) {
            std::swap(from, to);
            turn = 2 * M_PI - turn;
        }
        // A half turn has no definite inner side, and a turn that is not a number fails this test
        // too; both stay outside the fans.
        if (!(turn < M_PI)) continue;
        if (from < 0) from += 2 * M_PI;
        // How far the widened picture reaches beyond the triangle's own.
        bool whole = false;
        picture(triangles[i], px, py, &whole);
        const Na3DPoint p[3] = {triangles[i].getPoint0(), triangles[i].getPoint1(),
                                triangles[i].getPoint2()};
        double widening = 0, size = 0;
        for (int k = 0; k < 3; ++k) {
            double x, y;
            project(p[k], x, y);
            // px[k] belongs to corner k only because the picture is whole: picture() then keeps
            // the three corners in their order.
            widening = std::max(widening, std::hypot(px[k] - x, py[k] - y));
            size = std::max(size, std::hypot(x - pointX[h], y - pointY[h]));
        }
        auto [it, added] = fanOf.try_emplace(h, static_cast<int>(m_fans.size()));
        if (added) m_fans.push_back({pointX[h], pointY[h], 0, 0});
        Fan& fan = m_fans[it->second];
        // The fan keeps the largest turn and widening of its members, so one search range in
        // takeFan serves them all.
        fan.widest = std::max(fan.widest, turn);
        fan.widening = std::max(fan.widening, widening + 1e-9 * size);
        m_hub[i] = it->second;
        m_from[i] = from;
        m_width[i] = turn;
    }
}

// Keeps the three side lines of a widened picture as a, b, c, scaled so that a*x + b*y + c is the
// distance from the side, positive inside. For (0,0), (4,0), (0,3) the turn is 12 and the first
// side becomes 0, 1, 0, which puts (1,1) at distance 1 inside. Only whole pictures may be passed,
// as a cut one can have four corners.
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

// Divides without looking at which side of the eye the point is on, so it is meant for corners of
// triangles that picture() found whole.
void NaHiddenLineOccluderGrid::project(const Na3DPoint& p, double& x, double& y) const {
    const double* m = m_matrix;
    const double d = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    x = (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / d;
    y = (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / d;
}

// Gives the window polygon of the widened triangle's part in front: 0 corners when nothing is
// left, otherwise 3 or 4, in order around it, which forEachCell needs to walk the sides.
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
            // The point where the side crosses w = m_front. With m_front 1 and w of 3, -1, 3, both
            // cut sides give f = 0.5, and the picture has four corners.
            const double f = (m_front - w[i]) / (w[j] - w[i]);
            kept[count++] = corner[i] + (corner[j] - corner[i]) * f;
        }
    }
    for (int i = 0; i < count; ++i) {
        const Na3DPoint& p = kept[i];
        // The sign is not applied here, as the numerators carry the same sign and it cancels.
        const double d = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
        px[i] = (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / d;
        py[i] = (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / d;
        // This return leaves `whole` untouched, so callers set it to false beforehand.
        if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return 0;
    }
    // Three corners alone do not prove a whole triangle: with two corners behind, the cut leaves
    // three as well.
    if (whole) *whole = count == 3 && w[0] >= m_front && w[1] >= m_front && w[2] >= m_front;
    return count;
}

// Places beyond the grid land in its border columns, so callers first turn away what misses the
// grid entirely; row() does the same for y.
int NaHiddenLineOccluderGrid::column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - m_gx) / m_cell)), 0, m_cols - 1);
}

int NaHiddenLineOccluderGrid::row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - m_gy) / m_cell)), 0, m_rows - 1);
}

// Walks the rows the picture reaches and calls f for the columns between its leftmost and
// rightmost point in each row. This relies on the picture being convex, and it visits a cell at
// most once per picture, so no cell lists a triangle twice.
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
            // A level side has no slope to divide by, so both its ends count.
            if (ay == by) {
                left = std::min({left, ax, bx});
                right = std::max({right, ax, bx});
                continue;
            }
            // Along a straight side the extremes lie at the ends of its part within the band: from
            // (0,0) to (10,10), a band from 2 to 4 gives x from 2 to 4.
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

// Gives the triangles listed in the cells of the rectangle around the way from (x, y) to (ox, oy),
// each once. The range points into this object's own lists, and a later call may overwrite
// m_found, so it has to be used up before the next query.
std::pair<const int*, const int*> NaHiddenLineOccluderGrid::candidates(double x, double y,
                                                                       double ox, double oy) {
    auto inRange = [this](double px, double py) {
        return px >= m_minX && px <= m_maxX && py >= m_minY && py <= m_maxY;
    };
    // Coordinates that are not a number fail these comparisons as well and get the full list.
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
        // One cell without fans: its list as it is.
        const size_t cell = static_cast<size_t>(r0) * m_cols + c0;
        if (m_cellQuiet[cell] == m_cellStart[cell]) {
            const int* base = m_cellTriangles.data();
            return {base + m_cellStart[cell], base + m_cellStart[cell + 1]};
        }
    }
    ++m_query;
    // m_found is about to be overwritten, so the full list must be built anew when next needed.
    // The one-cell return above leaves it intact.
    m_foundAll = false;
    m_found.clear();
    // takeFan looks from (x, y) alone; the rest of the way enters only through the length given
    // here.
    const double slack = slackAt(x, y, std::hypot(ox - x, oy - y));
    auto take = [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const int g = m_cellTriangles[k];
            // A triangle may be listed in several of the cells; its mark holds the number of the
            // last query that took it, so nothing has to be cleared between queries.
            if (m_seen[g] == m_query) continue;
            m_seen[g] = m_query;
            m_found.push_back(g);
        }
    };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * m_cols + c;
            const int quiet = m_cellQuiet[cell];
            for (int k = m_cellStart[cell]; k < quiet;) {
                const int hub = m_cellHubs[k];
                const int block = static_cast<int>(
                    std::upper_bound(m_cellHubs.begin() + k, m_cellHubs.begin() + quiet, hub) -
                    m_cellHubs.begin());
                takeFan(hub, k, block, x, y, slack, take);
                k = block;
            }
            take(quiet, m_cellStart[cell + 1]);
        }
    return {m_found.data(), m_found.data() + m_found.size()};
}

// Passes on the entries of one fan, within one cell, whose wedges may come within reach of (x, y).
// The entries from begin to end must share the hub and be sorted by direction.
template <class F>
void NaHiddenLineOccluderGrid::takeFan(int hub, int begin, int end, double x, double y,
                                       double slack, F&& take) const {
    const Fan& fan = m_fans[hub];
    // The picture of a triangle of the fan lies within `reach` of the wedge from the hub between
    // its sides: a point away from the hub meets only the wedges that turn toward it.
    const double reach = slack + fan.widening + 1e-6 * (std::fabs(fan.x) + std::fabs(fan.y));
    const double distance = std::hypot(x - fan.x, y - fan.y);
    // This near the hub the direction says little, so the whole block is taken. Beyond it the
    // quotient below stays under one half, well within the domain of asin.
    if (!(distance > 2 * reach)) {
        take(begin, end);
        return;
    }
    // The angle that `reach` covers as seen from the hub: a reach of 1 at distance 10 gives about
    // 0.1, or 5.7 degrees.
    const double widen = std::asin(reach / distance) + 1e-9;
    double at = std::atan2(y - fan.y, x - fan.x);
    if (at < 0) at += 2 * M_PI;
    // The wedges starting up to the widest turn before the point's direction.
    const double low = at - widen - fan.widest, high = at + widen;
    const double* from = m_cellFrom.data();
    auto first = [&](double a) {
        return static_cast<int>(std::lower_bound(from + begin, from + end, a) - from);
    };
    auto last = [&](double a) {
        return static_cast<int>(std::upper_bound(from + begin, from + end, a) - from);
    };
    // The search range rests on the widest wedge of the fan, so each triangle is checked again by
    // its own width. With a wedge from 30 degrees turning 20 and a widening of 2, a point at 51 is
    // taken (21 ahead), one at 29 too (359 ahead), and one at 60 is not.
    auto takeTurning = [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            const int g = m_cellTriangles[k];
            double ahead = at - m_from[g];
            if (ahead < 0) ahead += 2 * M_PI;
            if (ahead <= m_width[g] + widen || ahead >= 2 * M_PI - widen) take(k, k + 1);
        }
    };
    // Directions are stored from 0 to a full turn, so a range across zero is searched in two
    // pieces. For a point at 10 degrees, a widening of 2 and a widest turn of 20, the range from
    // -12 to 12 becomes 348 to the end and the beginning to 12.
    if (high - low >= 2 * M_PI) {
        takeTurning(begin, end);
    } else if (low < 0) {
        takeTurning(first(low + 2 * M_PI), end);
        takeTurning(begin, last(high));
    } else if (high >= 2 * M_PI) {
        takeTurning(first(low), end);
        takeTurning(begin, last(high - 2 * M_PI));
    } else {
        takeTurning(first(low), last(high));
    }
}
