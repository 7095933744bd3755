#include "mesh/NaSolidCut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <numeric>
#include <utility>
#include <vector>

#include "foundation/Na2DPoint.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaExactPredicates.h"
#include "foundation/NaParallel.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaPlanarTriangulation.h"

namespace {

using NaTSolidBase_detail::IndexRecord;

// One key for the pair of indices a and b in either order: the smaller in the high half.
inline uint64_t unorderedPairKey(int a, int b) {
    return static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
}

// A vertex of the second solid this close to a vertex of the first is moved onto it before
// anything is intersected (only where the solids' boxes meet).
constexpr double kSnap = 32 * NaEpsilon;
// Points of the curve this close in a face are one point, and a point this close to a piece of
// the curve or to an edge lies on it. Above the merge distance of the planar triangulation
// (NaEpsilon per coordinate), so that each face's triangulation sees exactly what it is given.
constexpr double kTol = 2 * NaEpsilon;
// A point on one edge of a face this close to another edge (near a sharp corner) is the corner.
constexpr double kCornerTol = 1.25 * NaEpsilon;
// How far a point found beside a corner (on both of its edges, or just outside the face) may be
// from it to be taken into it.
constexpr double kCornerReach = 8 * kTol;
// How far apart a vertex of each solid may be to become one point (the second solid's vertex
// moves, where that folds none of its triangles).
constexpr double kVertexReach = 32 * kTol;
// Element indices must fit the names of the curve points.
constexpr int kMaxElements = (1 << 30) - 1;
// findPairs' grid serves while its cells pair at most this many triangles per candidate.
constexpr double kCrowdedCells = 64;

// ---------------------------------------------------------------------------------------------
// Names and places of curve points

enum LocKind : int8_t { kNone = 0, kVertex = 1, kEdge = 2, kFace = 3 };

// Where a point or a piece of the curve lies on one solid: at a vertex (point index), on an edge
// (side index) or inside a face (triangle index).
struct Loc {
    int8_t kind = kNone;
    int id = -1;
    bool operator==(const Loc& o) const { return kind == o.kind && id == o.id; }
};

// The name of a curve point, the same from whichever pair of triangles finds it: a vertex of
// solid k, the crossing of an edge of solid k with a face of the other solid, or the crossing of
// an edge of the first solid with an edge of the second.
enum : uint64_t { kKeyVertex = 0, kKeyEdgeFace = 1, kKeyEdgeEdge = 2 };
inline uint64_t makeKey(uint64_t type, uint64_t solid, uint64_t a, uint64_t b) {
    return (type << 62) | (solid << 61) | (a << 30) | b;
}
inline uint64_t keyType(uint64_t key) {
    return key >> 62;
}
inline int keySolid(uint64_t key) {
    return static_cast<int>((key >> 61) & 1);
}
inline int keyA(uint64_t key) {
    return static_cast<int>((key >> 30) & 0x7FFFFFFF);
}
inline int keyB(uint64_t key) {
    return static_cast<int>(key & 0x3FFFFFFF);
}

struct End {
    uint64_t key = 0;
    Loc on[2];  // where the point lies on solid 0 and on solid 1
};

// A piece of the curve found by one pair of triangles: its two ends and where it lies on each
// solid (in a face, or along an edge).
struct PairSeg {
    End end[2];
    Loc sup[2];
};

// ---------------------------------------------------------------------------------------------
// Small geometry

int dropAxis(const Na3DPoint& n) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    return ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
}

double coord(const Na3DPoint& p, int axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// The point seen along the dropped axis; orientations in the picture are those in the plane
// times the sign of the normal's component on that axis.
Na2DPoint project(const Na3DPoint& p, int drop) {
    return Na2DPoint(coord(p, (drop + 1) % 3), coord(p, (drop + 2) % 3));
}

int popcount3(int m) {
    return (m & 1) + ((m >> 1) & 1) + ((m >> 2) & 1);
}

// The corner shared by the two edges whose bits are set (edge j runs from corner j to j + 1).
int cornerOfEdgePair(int mask) {
    if (mask == 3) return 1;  // edges 0 and 1
    if (mask == 6) return 2;  // edges 1 and 2
    return 0;                 // edges 2 and 0
}

int edgeOfMask(int mask) {
    return mask == 1 ? 0 : (mask == 2 ? 1 : 2);
}

double pointSegmentDistance2D(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b,
                              double* param = nullptr) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    if (param) *param = t;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

// A triangle prepared for many box tests (the separating-axis test with the box's three axes,
// the triangle's normal and the nine products of an edge with a box axis): its extent along
// each of those axes is made once, so that a test against a box only projects the box. The
// caller widens the box by far more than the rounding of these few products, so that a
// triangle that meets the box is never reported apart from it.
struct SolidCutBoxTestTriangle {
    double lo[3], hi[3];            // extent along the box axes
    double n[3], nAbs[3], nLo, nHi;  // normal, its components' sizes, extent along it
    double e[3][3], eAbs[3][3];     // edges, their components' sizes
    double eLo[3][3], eHi[3][3];    // extent along edge j crossed with box axis a

    void set(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2) {
        const Na3DPoint* p[3] = {&p0, &p1, &p2};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min({coord(p0, a), coord(p1, a), coord(p2, a)});
            hi[a] = std::max({coord(p0, a), coord(p1, a), coord(p2, a)});
        }
        for (int j = 0; j < 3; ++j)
            for (int a = 0; a < 3; ++a) {
                e[j][a] = coord(*p[(j + 1) % 3], a) - coord(*p[j], a);
                eAbs[j][a] = std::fabs(e[j][a]);
            }
        n[0] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
        n[1] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
        n[2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
        for (int a = 0; a < 3; ++a) nAbs[a] = std::fabs(n[a]);
        extent(n, p, nLo, nHi);
        for (int j = 0; j < 3; ++j) {
            const double* d = e[j];
            const double axes[3][3] = {{0, -d[2], d[1]}, {d[2], 0, -d[0]}, {-d[1], d[0], 0}};
            for (int a = 0; a < 3; ++a) extent(axes[a], p, eLo[j][a], eHi[j][a]);
        }
    }
    // Whether the triangle may touch the closed box of centre c and half sizes h. (Each edge
    // axis has a zero component: its products are written out without it.)
    bool mayTouch(const double c[3], const double h[3]) const {
        for (int a = 0; a < 3; ++a)
            if (lo[a] - c[a] > h[a] || hi[a] - c[a] < -h[a]) return false;
        const auto apart = [](double l, double u, double m, double r) {
            return l - m > r || u - m < -r;
        };
        // The triangle's plane first: it parts most boxes that the box axes leave (a box beside
        // a long thin triangle, which lies across its box).
        if (apart(nLo, nHi, n[0] * c[0] + n[1] * c[1] + n[2] * c[2],
                  h[0] * nAbs[0] + h[1] * nAbs[1] + h[2] * nAbs[2]))
            return false;
        for (int j = 0; j < 3; ++j) {
            const double* d = e[j];
            const double* s = eAbs[j];
            if (apart(eLo[j][0], eHi[j][0], d[1] * c[2] - d[2] * c[1], h[1] * s[2] + h[2] * s[1]) ||
                apart(eLo[j][1], eHi[j][1], d[2] * c[0] - d[0] * c[2], h[0] * s[2] + h[2] * s[0]) ||
                apart(eLo[j][2], eHi[j][2], d[0] * c[1] - d[1] * c[0], h[0] * s[1] + h[1] * s[0]))
                return false;
        }
        return true;
    }

private:
    static void extent(const double axis[3], const Na3DPoint* const p[3], double& l, double& u) {
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = axis[0] * p[i]->x + axis[1] * p[i]->y + axis[2] * p[i]->z;
        l = std::min({d[0], d[1], d[2]});
        u = std::max({d[0], d[1], d[2]});
    }
};

// A uniform grid of points for near-point queries, built once (counting sort into cells).
class PointGrid {
public:
    PointGrid(const std::vector<Na3DPoint>& points, double reach) : m_points(points) {
        if (points.empty()) return;
        for (int a = 0; a < 3; ++a) {
            m_lo[a] = NaHugeValue;
            double hi = -NaHugeValue;
            for (const Na3DPoint& p : points) {
                m_lo[a] = std::min(m_lo[a], coord(p, a));
                hi = std::max(hi, coord(p, a));
            }
            m_ext[a] = hi - m_lo[a];
        }
        // About two points per cell, never finer than the reach of a query.
        const double volume =
            std::max(m_ext[0], reach) * std::max(m_ext[1], reach) * std::max(m_ext[2], reach);
        m_cell = std::max(reach, std::cbrt(volume / (0.5 * static_cast<double>(points.size()))));
        for (int a = 0; a < 3; ++a)
            m_dim[a] = std::min(1 << 20, static_cast<int>(m_ext[a] / m_cell) + 1);
        const size_t cells = static_cast<size_t>(m_dim[0]) * m_dim[1] * m_dim[2];
        std::vector<size_t> cellOf(points.size());
        for (size_t i = 0; i < points.size(); ++i) cellOf[i] = cell(points[i]);
        // Points in one plane (the curve of two solids that cross along a flat loop) make a box
        // of no thickness, whose cells are sized as if it were as thick as the reach: far more
        // cells than points. Only the cells that hold points are then kept, in cell order,
        // and a query finds each of its cells by a search among them.
        if (cells > 8 * points.size() + 4096) {
            std::vector<int> order(points.size());
            for (size_t i = 0; i < points.size(); ++i) order[i] = static_cast<int>(i);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return cellOf[a] < cellOf[b]; });
            m_items = std::move(order);
            for (size_t i = 0; i < m_items.size(); ++i) {
                const size_t c = cellOf[static_cast<size_t>(m_items[i])];
                if (m_cellIds.empty() || m_cellIds.back() != c) {
                    m_cellIds.push_back(c);
                    m_start.push_back(i);
                }
            }
            m_start.push_back(m_items.size());
            return;
        }
        m_start.assign(cells + 1, 0);
        for (size_t i = 0; i < points.size(); ++i) ++m_start[cellOf[i] + 1];
        for (size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
        std::vector<size_t> fill(m_start.begin(), m_start.end() - 1);
        m_items.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) m_items[fill[cellOf[i]]++] = static_cast<int>(i);
    }
    // Calls fn(index) for every point within reach of p (and some a little farther).
    template <typename Fn>
    void near(const Na3DPoint& p, double reach, Fn&& fn) const {
        if (m_points.empty()) return;
        int r[3][2];
        for (int a = 0; a < 3; ++a) {
            const double c = coord(p, a) - m_lo[a];
            if (c + reach < 0 || c - reach > m_ext[a]) return;
            r[a][0] = std::clamp(static_cast<int>((c - reach) / m_cell), 0, m_dim[a] - 1);
            r[a][1] = std::clamp(static_cast<int>((c + reach) / m_cell), 0, m_dim[a] - 1);
        }
        for (int z = r[2][0]; z <= r[2][1]; ++z)
            for (int y = r[1][0]; y <= r[1][1]; ++y)
                for (int x = r[0][0]; x <= r[0][1]; ++x) {
                    size_t c = (static_cast<size_t>(z) * m_dim[1] + y) * m_dim[0] + x;
                    if (!m_cellIds.empty()) {
                        const auto at = std::lower_bound(m_cellIds.begin(), m_cellIds.end(), c);
                        if (at == m_cellIds.end() || *at != c) continue;
                        c = static_cast<size_t>(at - m_cellIds.begin());
                    }
                    for (size_t i = m_start[c]; i < m_start[c + 1]; ++i) fn(m_items[i]);
                }
    }

private:
    size_t cell(const Na3DPoint& p) const {
        size_t idx[3];
        for (int a = 0; a < 3; ++a)
            idx[a] = static_cast<size_t>(
                std::clamp(static_cast<int>((coord(p, a) - m_lo[a]) / m_cell), 0, m_dim[a] - 1));
        return (idx[2] * m_dim[1] + idx[1]) * m_dim[0] + idx[0];
    }
    const std::vector<Na3DPoint>& m_points;
    double m_lo[3] = {0, 0, 0}, m_ext[3] = {0, 0, 0}, m_cell = 1;
    int m_dim[3] = {1, 1, 1};
    std::vector<size_t> m_start;
    std::vector<int> m_items;
    // The occupied cells in order when only those are kept (m_start then runs over them).
    std::vector<size_t> m_cellIds;
};

// The points and pieces of one face by the cells of a square grid in its plane, for the checks
// that look for elements close to each other: a point is entered in its cell, a piece in every
// cell within one cell of a point of it. So a point nearer to another than a cell lies in the
// 3 x 3 cells around it; a point nearer to a piece than a quarter of a cell, and a point where
// two pieces meet, lies in a cell the piece was entered in. A face of few elements is not
// entered: every query then gives everything, which is as quick for it.
class SolidCutFaceCells {
public:
    // Enters the points and the pieces (pairs of indices into the points), in cells of at least
    // minSize.
    void build(const std::vector<Na2DPoint>& xy, const std::vector<std::array<int, 2>>& pieces,
               double minSize) {
        m_points.clear();
        m_pieces.clear();
        m_pieceCells.clear();
        m_pieceStart.assign(1, 0);
        m_pointCount = xy.size();
        m_pieceCount = pieces.size();
        m_all = xy.size() + pieces.size() <= kFew;
        if (m_all) return;
        // About one piece per cell along the pieces.
        double length = 0;
        for (const auto& p : pieces) length += (xy[p[1]] - xy[p[0]]).length();
        m_size = std::max(minSize, length / static_cast<double>(pieces.size() + 1));
        m_origin = xy.empty() ? Na2DPoint() : xy[0];
        for (size_t i = 0; i < xy.size(); ++i) m_points.emplace_back(cellOf(xy[i]), static_cast<int>(i));
        std::sort(m_points.begin(), m_points.end());
        std::vector<uint64_t> cells;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Na2DPoint a = xy[pieces[i][0]], b = xy[pieces[i][1]];
            const int steps = 1 + static_cast<int>(std::min(1e7, 2 * (b - a).length() / m_size));
            cells.clear();
            for (int t = 0; t <= steps; ++t) {
                const double s = static_cast<double>(t) / steps;
                const Na2DPoint at(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
                const int64_t cx = cellIndex(at.x - m_origin.x), cy = cellIndex(at.y - m_origin.y);
                for (int64_t dx = -1; dx <= 1; ++dx)
                    for (int64_t dy = -1; dy <= 1; ++dy) cells.push_back(key(cx + dx, cy + dy));
            }
            std::sort(cells.begin(), cells.end());
            cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
            for (uint64_t c : cells) m_pieces.emplace_back(c, static_cast<int>(i));
            m_pieceCells.insert(m_pieceCells.end(), cells.begin(), cells.end());
            m_pieceStart.push_back(m_pieceCells.size());
        }
        std::sort(m_pieces.begin(), m_pieces.end());
    }
    // The points in the 3 x 3 cells around p, ascending.
    void pointsAround(const Na2DPoint& p, std::vector<int>& out) const {
        if (m_all) return allOf(m_pointCount, out);
        out.clear();
        const int64_t cx = cellIndex(p.x - m_origin.x), cy = cellIndex(p.y - m_origin.y);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) collect(m_points, key(cx + dx, cy + dy), out);
        std::sort(out.begin(), out.end());
    }
    // The pieces entered in the cell of p, ascending.
    void piecesAt(const Na2DPoint& p, std::vector<int>& out) const {
        if (m_all) return allOf(m_pieceCount, out);
        out.clear();
        collect(m_pieces, cellOf(p), out);
        std::sort(out.begin(), out.end());
    }
    // The pieces entered in a cell that piece i was entered in, ascending, each once.
    void piecesMeeting(size_t i, std::vector<int>& out) const {
        if (m_all) return allOf(m_pieceCount, out);
        out.clear();
        for (size_t c = m_pieceStart[i]; c < m_pieceStart[i + 1]; ++c)
            collect(m_pieces, m_pieceCells[c], out);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr size_t kFew = 48;
    // Every element, 0 .. count - 1: the answer for a face too small to be entered.
    static void allOf(size_t count, std::vector<int>& out) {
        out.resize(count);
        std::iota(out.begin(), out.end(), 0);
    }
    int64_t cellIndex(double d) const { return static_cast<int64_t>(std::floor(d / m_size)); }
    static uint64_t key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x + (int64_t{1} << 31)) << 32 |
               static_cast<uint32_t>(y + (int64_t{1} << 31));
    }
    uint64_t cellOf(const Na2DPoint& p) const {
        return key(cellIndex(p.x - m_origin.x), cellIndex(p.y - m_origin.y));
    }
    static void collect(const std::vector<std::pair<uint64_t, int>>& entries, uint64_t cell,
                        std::vector<int>& out) {
        for (auto at = std::lower_bound(entries.begin(), entries.end(), std::make_pair(cell, 0));
             at != entries.end() && at->first == cell; ++at)
            out.push_back(at->second);
    }

    bool m_all = true;
    size_t m_pointCount = 0, m_pieceCount = 0;
    double m_size = 1;
    Na2DPoint m_origin;
    std::vector<std::pair<uint64_t, int>> m_points, m_pieces;  // (cell, index), sorted
    std::vector<uint64_t> m_pieceCells;                        // each piece's cells, in a run
    std::vector<size_t> m_pieceStart;
};

// Per triangle of a pair search (the first solid's, then the second's), the names of its corners
// that are corners of both solids (the first solid's point index), -1 for the others.
using SolidCutSharedCorners = std::vector<std::array<int, 3>>;

// At most this many corners of both solids are searched around on their own (starPairs): the
// ones around which the triangles of the two solids make the most pairs.
constexpr int kMaxStars = 64;
// A corner is searched around on its own when its triangles make more pairs than this.
constexpr double kStarPairs = 256;

// The corners of both solids around which their triangles make many pairs (`stars`, the busiest
// first, at most kMaxStars), and per triangle of the search the one of them it is labelled with
// (the busiest of its corners among them), -1 for none. Empty when there are none.
std::vector<int8_t> starLabels(const SolidCutSharedCorners& shared, size_t n0,
                               std::vector<int>& stars) {
    std::unordered_map<int, std::pair<double, double>> around;
    for (size_t n = 0; n < shared.size(); ++n)
        for (int c : shared[n])
            if (c >= 0) (n < n0 ? around[c].first : around[c].second) += 1;
    std::vector<std::pair<double, int>> busy;
    for (const auto& [c, count] : around)
        if (count.first * count.second > kStarPairs)
            busy.emplace_back(-count.first * count.second, c);
    std::sort(busy.begin(), busy.end());
    if (busy.size() > static_cast<size_t>(kMaxStars)) busy.resize(kMaxStars);
    stars.clear();
    if (busy.empty()) return {};
    std::unordered_map<int, int> labelOf;
    for (const auto& [pairs, c] : busy) {
        labelOf.emplace(c, static_cast<int>(stars.size()));
        stars.push_back(c);
    }
    std::vector<int8_t> label(shared.size(), -1);
    for (size_t n = 0; n < shared.size(); ++n)
        for (int c : shared[n]) {
            const auto it = c >= 0 ? labelOf.find(c) : labelOf.end();
            if (it != labelOf.end() && (label[n] < 0 || it->second < label[n]))
                label[n] = static_cast<int8_t>(it->second);
        }
    return label;
}

// The pairs of triangles (i of the first solid, j of the second, positions in `prepared`, whose
// first n0 entries are the first solid's and the next n1 the second's) whose boxes meet
// (boxesMeet(i, j)) and which both reach into one part of the box [lo, hi], the parts made by
// halving it along its longest side while that separates the triangles of the two solids; as
// j << 32 | i, sorted, each pair once. Triangles that meet, or come within twice the tolerance
// of each other, reach into one part: a point where they meet lies in some part, and each part
// is tested widened by more than that.
//
// With `label` (per triangle of the search, from starLabels), pairs of triangles with the same
// label are left out: they share a corner around which both solids have many triangles, and
// starPairs finds those of them that meet. Such pairs would crowd every part the triangles pass
// through (the two caps of coaxial cones in one plane overlap along every spoke).
template <typename BoxesMeet>
std::vector<uint64_t> pairsByHalving(const SolidCutBoxTestTriangle* prepared, size_t n0, size_t n1,
                                     const double lo[3], const double hi[3],
                                     const BoxesMeet& boxesMeet, const int8_t* label,
                                     size_t& boxTests) {
    // A part whose two lists make at most this many pairs is not halved further; nor one below
    // kMaxDepth halvings, nor one after kMaxStalls halvings in a row that each left more than
    // seven tenths of the pairs in a half, when its pairs stay crowded however small the part
    // (triangles of both solids that all pass through one point). Pairs crowded only down to
    // some size (the triangles around a vertex of one solid, beside those of the other a little
    // way off) are halved on until they part.
    constexpr double kFewPairs = 64;
    constexpr int kMaxDepth = 60;
    constexpr int kMaxStalls = 4;
    double scale = 0;
    for (int a = 0; a < 3; ++a) scale = std::max({scale, std::fabs(lo[a]), std::fabs(hi[a])});
    const double widen = 2 * kTol + 1e-9 * scale;
    struct Part {
        double lo[3], hi[3];
    };
    const auto triangle = [&](int k, int i) -> const SolidCutBoxTestTriangle& {
        return prepared[static_cast<size_t>(i) + (k == 0 ? 0 : n0)];
    };
    // The pairs the lists make, less those left out by their labels.
    const auto pairCount = [&](const std::vector<int>& A, const std::vector<int>& B) {
        double pairs = static_cast<double>(A.size()) * static_cast<double>(B.size());
        if (!label || pairs == 0) return pairs;
        double withLabel[kMaxStars] = {};
        for (int i : A)
            if (label[i] >= 0) withLabel[label[i]] += 1;
        for (int j : B)
            if (label[n0 + static_cast<size_t>(j)] >= 0)
                pairs -= withLabel[label[n0 + static_cast<size_t>(j)]];
        return pairs;
    };
    const auto reaches = [&](int k, int i, const Part& p) {
        double c[3], h[3];
        for (int a = 0; a < 3; ++a) {
            c[a] = 0.5 * (p.lo[a] + p.hi[a]);
            h[a] = 0.5 * (p.hi[a] - p.lo[a]) + widen;
        }
        return triangle(k, i).mayTouch(c, h);
    };
    // One halving of a part along its longest side: each half with the triangles that reach
    // into it, and the number of pairs they make (0 for a half without triangles of both).
    struct Halves {
        Part part[2];
        std::vector<int> A[2], B[2];
        double pairs[2];
    };
    const auto split = [&](const Part& part, const std::vector<int>& A, const std::vector<int>& B,
                           int depth, Halves& out) {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (part.hi[a] - part.lo[a] > part.hi[axis] - part.lo[axis]) axis = a;
        const double mid = 0.5 * (part.lo[axis] + part.hi[axis]);
        for (int side = 0; side < 2; ++side) {
            out.part[side] = part;
            (side == 0 ? out.part[side].hi : out.part[side].lo)[axis] = mid;
            out.A[side].clear();
            out.B[side].clear();
            out.pairs[side] = 0;
        }
        // Below the root every triangle of a list reaches its part as widened (as far as the box
        // test can tell), and so at least one half: one that lies on one side of the cut (as
        // widened) reaches that half, and one that does not reach the first half reaches the
        // second. One wholly beyond the cut reaches only the other half. (A triangle let
        // through by rounding may only add pairs that lie apart, which meet nowhere.)
        const auto sortInto = [&](int k, const std::vector<int>& from, std::vector<int>* to,
                                  const bool want[2]) {
            for (int i : from) {
                const SolidCutBoxTestTriangle& t = triangle(k, i);
                bool first = false;
                if (want[0] && t.lo[axis] <= mid + widen) {
                    first = (depth > 0 && t.hi[axis] <= mid + widen) || reaches(k, i, out.part[0]);
                    if (first) to[0].push_back(i);
                }
                if (want[1] && t.hi[axis] >= mid - widen &&
                    ((depth > 0 && (t.lo[axis] >= mid - widen || (want[0] && !first))) ||
                     reaches(k, i, out.part[1])))
                    to[1].push_back(i);
            }
        };
        const bool both[2] = {true, true};
        sortInto(0, A, out.A, both);
        const bool withA[2] = {!out.A[0].empty(), !out.A[1].empty()};
        if (!withA[0] && !withA[1]) return;
        sortInto(1, B, out.B, withA);
        for (int side = 0; side < 2; ++side) out.pairs[side] = pairCount(out.A[side], out.B[side]);
    };
    // How deep a part's pairs stay crowded: the halving followed into the half with more pairs
    // each time, the depth at which that half is left with at most half the part's pairs, or
    // kMaxDepth when it never is.
    const auto crowdedTo = [&](const Part& part, const std::vector<int>& A,
                               const std::vector<int>& B, int depth) {
        const double start = pairCount(A, B);
        Halves h;
        Part p = part;
        std::vector<int> a = A, b = B;
        for (; depth < kMaxDepth; ++depth) {
            split(p, a, b, depth, h);
            const int more = h.pairs[1] > h.pairs[0] ? 1 : 0;
            if (h.pairs[more] <= 0.5 * start) return depth + 1;
            p = h.part[more];
            a.swap(h.A[more]);
            b.swap(h.B[more]);
        }
        return kMaxDepth;
    };
    // Parts fewer than kSpawnDepth halvings down are tasks for whichever thread is free next,
    // each finding the pairs below it in a list of its own; the lists, joined, are sorted, so
    // the order the parts are taken in does not matter.
    constexpr int kSpawnDepth = 12;
    // How a part came about: its depth, the halvings in a row that each left it more than seven
    // tenths of its parent's pairs, and the depth by which crowdedTo, asked about an ancestor,
    // found the pairs parting (stalls above it do not end the halving).
    struct Descent {
        int depth, stalls, partsBy;
    };
    struct Task {
        Part part;
        std::vector<int> A, B;
        Descent at;
    };
    // A task's pairs, as j << 32 | i. Parts side by side report many of the same pairs (long
    // triangles lying close along each other share every part along them), so the list is
    // sorted and cleared of repeats whenever it has doubled since the last time.
    struct Found {
        std::vector<uint64_t> pairs;
        size_t boxTests = 0;
        size_t compactAt = size_t{1} << 16;
        void compact() {
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            compactAt = std::max(compactAt, 2 * pairs.size());
        }
    };
    // The pairs of a part small enough, into out; otherwise its halves, each with the
    // triangles that reach into it, to onHalf(half, A, B, descent).
    const auto halve = [&](const Part& part, const std::vector<int>& A, const std::vector<int>& B,
                           Descent at, Found& out, const auto& onHalf) {
        const double product = pairCount(A, B);
        bool leaf = product <= kFewPairs || at.depth >= kMaxDepth;
        if (!leaf && at.stalls >= kMaxStalls && at.depth >= at.partsBy) {
            at.partsBy = crowdedTo(part, A, B, at.depth);
            leaf = at.partsBy >= kMaxDepth;
        }
        if (leaf) {
            const auto emit = [&](int i, int j) {
                ++out.boxTests;
                if (boxesMeet(i, j))
                    out.pairs.push_back(uint64_t{static_cast<uint32_t>(j)} << 32 |
                                        static_cast<uint32_t>(i));
            };
            if (!label) {
                for (int j : B)
                    for (int i : A) emit(i, j);
            } else {
                // A in runs of one label, each B paired with the runs of other labels only.
                std::vector<int> byLabel(A);
                std::stable_sort(byLabel.begin(), byLabel.end(),
                                 [&](int x, int y) { return label[x] < label[y]; });
                for (int j : B) {
                    const int8_t own = label[n0 + static_cast<size_t>(j)];
                    for (size_t r = 0; r < byLabel.size();) {
                        const int8_t run = label[byLabel[r]];
                        size_t end = r + 1;
                        while (end < byLabel.size() && label[byLabel[end]] == run) ++end;
                        if (run < 0 || run != own)
                            for (size_t x = r; x < end; ++x) emit(byLabel[x], j);
                        r = end;
                    }
                }
            }
            if (out.pairs.size() >= out.compactAt) out.compact();
            return;
        }
        Halves h;
        split(part, A, B, at.depth, h);
        for (int side = 0; side < 2; ++side) {
            if (h.pairs[side] == 0) continue;
            const bool stalled = h.pairs[side] > 0.7 * product;
            onHalf(h.part[side], h.A[side], h.B[side],
                   Descent{at.depth + 1, stalled ? at.stalls + 1 : 0, at.partsBy});
        }
    };
    const auto descend = [&](const auto& self, const Part& part, const std::vector<int>& A,
                             const std::vector<int>& B, Descent at, Found& out) -> void {
        halve(part, A, B, at, out,
              [&](const Part& half, const std::vector<int>& A2, const std::vector<int>& B2,
                  Descent next) { self(self, half, A2, B2, next, out); });
    };
    Task root;
    for (int a = 0; a < 3; ++a) {
        root.part.lo[a] = lo[a];
        root.part.hi[a] = hi[a];
    }
    root.A.resize(n0);
    root.B.resize(n1);
    for (size_t i = 0; i < root.A.size(); ++i) root.A[i] = static_cast<int>(i);
    for (size_t j = 0; j < root.B.size(); ++j) root.B[j] = static_cast<int>(j);
    root.at = Descent{0, 0, 0};
    std::mutex listsLock;
    std::vector<std::vector<uint64_t>> lists;
    NaParallelTasks(std::move(root), 0, [&](Task& task, const auto& spawn) {
        Found out;
        halve(task.part, task.A, task.B, task.at, out,
              [&](const Part& half, const std::vector<int>& A2, const std::vector<int>& B2,
                  Descent next) {
                  if (next.depth < kSpawnDepth)
                      spawn(Task{half, A2, B2, next});
                  else
                      descend(descend, half, A2, B2, next, out);
              });
        task.A = {};
        task.B = {};
        if (!out.pairs.empty()) {
            out.compact();
            out.pairs.shrink_to_fit();
        }
        const std::lock_guard<std::mutex> guard(listsLock);
        boxTests += out.boxTests;
        if (!out.pairs.empty()) lists.push_back(std::move(out.pairs));
    });
    std::vector<uint64_t> found;
    NaAppendBlockLists(found, lists);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Adds to `found` (j << 32 | i, as pairsByHalving lists them) the pairs of triangles around each
// point of `stars`, a corner of triangles of both solids (named as in `shared`), that meet
// anywhere but in that point; corner(n, c) is corner c of triangle n of the search. Two
// triangles with a common corner meet elsewhere exactly when some ray from it runs in both. The
// rays of a corner's wedge (edge directions d1, d2 at an angle a of at most a right angle; wider
// wedges are halved) cross the arc of radius R between R d1 and R d2, which lies in the
// triangle of that chord and the tangents at its ends, (R d1, R d2, R m / cos(a / 2)) with m
// the bisector; and that triangle lies in the wedge, away from its corner. So the pairs are
// those whose such triangles meet, found by pairsByHalving among triangles that, unlike the
// wedges, share no point, and that lie along the arcs rather than across them, so that each
// part of the halving holds few of them. This keeps the search around a corner of many
// triangles of both solids (the centres of two fanned caps in one plane) near the number of
// pairs that meet instead of the product of the fans.
template <typename Corner>
void starPairs(std::vector<uint64_t>& found, const SolidCutSharedCorners& shared, size_t n0,
               const std::vector<int>& stars, const std::vector<int8_t>& label,
               const Corner& corner, size_t& boxTests) {
    constexpr double kFar = 1000;
    // The triangles labelled with each star (positions in the search, and their corner there).
    std::vector<std::vector<std::pair<size_t, int>>> around[2];
    around[0].resize(stars.size());
    around[1].resize(stars.size());
    for (size_t n = 0; n < shared.size(); ++n) {
        if (label[n] < 0) continue;
        const size_t l = static_cast<size_t>(label[n]);
        for (int c = 0; c < 3; ++c)
            if (shared[n][static_cast<size_t>(c)] == stars[l])
                around[n < n0 ? 0 : 1][l].emplace_back(n, c);
    }
    std::vector<SolidCutBoxTestTriangle> far;
    std::vector<uint32_t> owner;
    const auto addWedge = [&](const auto& self, const Na3DPoint& d1, const Na3DPoint& d2,
                              uint32_t of) -> void {
        const Na3DPoint sum = d1 + d2;
        const Na3DPoint m = sum.normalized();
        if (dotProduct(d1, d2) < 0) {
            self(self, d1, m, of);
            self(self, m, d2, of);
            return;
        }
        // |d1 + d2| is 2 cos(a / 2).
        far.emplace_back();
        far.back().set(d1 * kFar, d2 * kFar, m * (2 * kFar / sum.length()));
        owner.push_back(of);
    };
    for (size_t s = 0; s < stars.size(); ++s) {
        if (around[0][s].empty() || around[1][s].empty()) continue;
        far.clear();
        owner.clear();
        size_t farOfFirst = 0;
        for (int k = 0; k < 2; ++k) {
            for (const auto& [n, c] : around[k][s]) {
                const Na3DPoint& v = corner(n, c);
                const Na3DPoint d1 = (corner(n, (c + 1) % 3) - v).normalized();
                const Na3DPoint d2 = (corner(n, (c + 2) % 3) - v).normalized();
                addWedge(addWedge, d1, d2, static_cast<uint32_t>(k == 0 ? n : n - n0));
            }
            if (k == 0) farOfFirst = far.size();
        }
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = NaHugeValue;
            hi[a] = -NaHugeValue;
            for (const SolidCutBoxTestTriangle& t : far) {
                lo[a] = std::min(lo[a], t.lo[a]);
                hi[a] = std::max(hi[a], t.hi[a]);
            }
        }
        const double reach = 4 * kTol;
        const auto boxesMeet = [&](int i, int j) {
            const SolidCutBoxTestTriangle& t = far[static_cast<size_t>(i)];
            const SolidCutBoxTestTriangle& u = far[farOfFirst + static_cast<size_t>(j)];
            for (int a = 0; a < 3; ++a)
                if (t.lo[a] > u.hi[a] + reach || u.lo[a] > t.hi[a] + reach) return false;
            return true;
        };
        for (uint64_t f : pairsByHalving(far.data(), farOfFirst, far.size() - farOfFirst, lo, hi,
                                         boxesMeet, nullptr, boxTests))
            found.push_back(uint64_t{owner[farOfFirst + (f >> 32)]} << 32 | owner[f & 0xFFFFFFFFu]);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

// ---------------------------------------------------------------------------------------------
// The cut

template <typename T>
class Cutter {
public:
    using Tri = NaTSolidBase_TriangleTag_tag<T>;
    using Side = NaTSolidBase_SideTag_tag<T>;
    using Pt = NaTSolidBase_PointTag_tag<T>;

    // maxMove caps how far a vertex of b may be moved onto a vertex of a, or a point of the
    // curve onto a corner (infinite: the usual reaches).
    Cutter(NaTSForCutting<T>& a, NaTSForCutting<T>& b, double maxMove)
        : m_solid{&a, &b},
          m_snap(std::min(kSnap, maxMove)),
          m_vertexReach(std::min(kVertexReach, maxMove)),
          m_cornerReach(std::min(kCornerReach, maxMove)) {}
    ~Cutter() { clearSlots(); }

    bool run();
    // After run: how far the cut moved the surfaces, the largest distance of a vertex of b from
    // where it was, and of a point of a cut face's pieces from that face's plane.
    double displacement() const { return m_displacement; }
    // After run: what it looked at and did.
    const NaSolidCutCounts& counts() const { return m_counts; }

private:
    struct Seg {
        int p, q;
        Loc sup[2];
        bool alive = true;
    };
    // One face prepared for the checks and the triangulation: the points in the face's plane,
    // corners first, and the pieces that must become edges.
    struct FaceWork {
        int k = 0, f = 0;
        Na3DPoint origin, u, v;
        // Point ids, corners at 0, 1, 2. A corner so sharp that a point of the curve lies on
        // both of its edges, beyond any distance the point may be moved, is closed up to that
        // point (see buildFace): the point then stands in the corner's place.
        std::vector<int> ids;
        std::vector<Na2DPoint> xy;
        std::vector<int> onEdge;  // per point: the face's edge it is registered on, or -1
        std::vector<uint8_t> listed;  // per point: bit j set when it is in edgeLocal[j]
        struct Piece {
            int a, b;    // local point indices
            int edge;    // boundary edge 0..2, or -1 for a piece of the curve
            int seg;     // global segment id for a piece of the curve
            bool curve;  // a boundary piece that is also a piece of the curve
        };
        std::vector<Piece> pieces;
        // Scratch of the build: the points on each edge, the curve's pieces and their segments.
        std::vector<int> edgeLocal[3];
        std::vector<std::pair<int, int>> curve;
        std::vector<int> curveSeg;
        std::vector<std::pair<uint64_t, int>> boundaryEnds;
        // The corner closed up to points of its two edges (local indices), and the ids of the
        // points that the closing took out of the face (the corner's, and those of the points
        // on both edges nearer to it than the farthest, which takes its place).
        int zipCorner = -1;
        std::vector<int> zipPoints;
        std::vector<int> zipped;
        // Faces of more points than this find a point's local index and a repeated piece of
        // the curve by hash; smaller ones, nearly all, by looking through their few.
        static constexpr size_t kFew = 24;
        std::unordered_map<int, int> localOf;
        std::unordered_set<uint64_t> curveEnds;
        // Empties the lists, keeping their memory for the next face.
        void reset(int face, int solid) {
            k = solid;
            f = face;
            zipCorner = -1;
            zipPoints.clear();
            zipped.clear();
            ids.clear();
            xy.clear();
            onEdge.clear();
            listed.clear();
            pieces.clear();
            for (std::vector<int>& l : edgeLocal) l.clear();
            curve.clear();
            curveSeg.clear();
            if (!localOf.empty()) localOf.clear();
            if (!curveEnds.empty()) curveEnds.clear();
        }
        int local(int id) const {
            if (ids.size() > kFew) {
                const auto it = localOf.find(id);
                return it == localOf.end() ? -1 : it->second;
            }
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == id) return static_cast<int>(i);
            return -1;
        }
        // Appends a point; its local index.
        int add(int id, const Na2DPoint& p, int edge) {
            ids.push_back(id);
            xy.push_back(p);
            onEdge.push_back(edge);
            listed.push_back(0);
            if (ids.size() == kFew + 1)
                reindex();
            else if (ids.size() > kFew)
                localOf.emplace(id, static_cast<int>(ids.size()) - 1);
            return static_cast<int>(ids.size()) - 1;
        }
        // Makes the hash of local indices anew (after points were taken out).
        void reindex() {
            localOf.clear();
            if (ids.size() <= kFew) return;
            for (size_t i = 0; i < ids.size(); ++i) localOf.emplace(ids[i], static_cast<int>(i));
        }
        // Puts l on the list of edge j unless it is there.
        void list(int j, int l) {
            if (listed[static_cast<size_t>(l)] & (1u << j)) return;
            listed[static_cast<size_t>(l)] |= static_cast<uint8_t>(1u << j);
            edgeLocal[j].push_back(l);
        }
        // Whether the curve has a piece between local points lp and lq already; notes it if not.
        bool repeatsCurve(int lp, int lq) {
            if (curve.size() > kFew) {
                if (curveEnds.empty())
                    for (const auto& [x, y] : curve) curveEnds.insert(unorderedPairKey(x, y));
                return !curveEnds.insert(unorderedPairKey(lp, lq)).second;
            }
            for (const auto& [x, y] : curve)
                if ((x == lp && y == lq) || (x == lq && y == lp)) return true;
            return false;
        }
    };
    enum class Outcome { Clean, Changed, Uncut, Failed };

    // Preparation
    bool prepare();
    bool repairDegenerate(NaTSForCutting<T>& s);
    void snapVertices();
    void numberTags();
    void clearSlots();
    int pointIndex(const Pt* p) const { return NaTSolidBase_detail::indexOf(p->addedData); }
    int sideIndex(const Side* s) const { return NaTSolidBase_detail::indexOf(s->addedData); }
    int triIndex(const Tri* t) const { return NaTSolidBase_detail::indexOf(t->addedData); }

    // Intersection of triangle pairs
    // The pairs of triangles to intersect; boxTests counts the pairs whose boxes were compared.
    void findPairs(std::vector<std::pair<int, int>>& pairs, size_t& boxTests) const;
    SolidCutSharedCorners sharedCorners(const std::vector<int> cand[2]) const;
    void intersectPair(int ti, int ui, std::vector<PairSeg>& out) const;
    void coplanarPair(Tri* t, Tri* u, std::vector<PairSeg>& out) const;
    bool clipEdgeIntoFace(PairSeg& out, int s, const Side* edge, const Tri* face,
                          const Na2DPoint* corners, int sgn, int drop) const;
    static void normaliseEnd(End& e);

    // Global points and segments
    int vertexId(int k, int pointIdx) const { return m_vertexBase[k] + pointIdx; }
    int idOfKey(uint64_t key);
    Na3DPoint keyPosition(uint64_t key) const;
    int newPoint(const Na3DPoint& p);
    int find(int id);
    bool unite(int a, int b);
    bool vertexMayMove(int pointIdx, const Na3DPoint& to) const;
    int addSeg(int p, int q, const Loc sup[2]);
    void splitSeg(int s, int p);
    void registerOnEdge(int k, int side, int id);
    void mergeNearPoints();
    void keepFirstSolidsShape();

    // Faces
    std::vector<int> cutFaces(int k) const;
    Outcome buildFace(FaceWork& w, int k, int f);
    Outcome closeUpCorner(FaceWork& w);
    Outcome checkFace(int k, int f);
    // A point l of the face within the tolerance of both edges at corner c: that corner when
    // it is within reach of it, else a point of both edges (see closeUpCorner).
    Outcome intoSharpCorner(FaceWork& w, size_t l, int c, double reach);
    // The lists of one face's triangulation, kept from face to face.
    struct TriangulationScratch {
        std::vector<int> starts, ends, values;
        std::vector<NaHalfEdgeStructBase_Face*> faces;
        std::vector<signed char> side;
        std::vector<size_t> stack;
    };
    bool triangulateFace(const FaceWork& w, std::vector<int>& out,
                         TriangulationScratch& scratch) const;

    NaTSForCutting<T>* m_solid[2];
    std::vector<Pt*> m_points[2];
    std::vector<Side*> m_sides[2];
    std::vector<Tri*> m_tris[2];
    std::vector<IndexRecord> m_pointNo[2], m_sideNo[2], m_triNo[2];
    int m_vertexBase[2] = {0, 0};

    std::vector<Na3DPoint> m_pos;
    std::vector<int> m_parent;
    std::vector<int8_t> m_vertexSolid;  // solid whose vertex the point is, or -1
    std::vector<uint8_t> m_vertexMask;  // of a root: bit k set when its group holds a vertex of k
    std::unordered_map<uint64_t, int> m_keyId;
    std::vector<Seg> m_segs;
    std::unordered_map<int, std::vector<int>> m_faceSegs[2];  // face -> segments inside it
    std::unordered_map<int, std::vector<int>> m_edgePts[2];   // side -> points on it
    std::unordered_map<int, std::vector<int>> m_edgeSegs[2];  // side -> segments along it
    FaceWork m_check;  // checkFace's face, kept from call to call
    SolidCutFaceCells m_checkCells;  // and its cells, with their scratch
    std::vector<std::array<int, 2>> m_checkEnds;
    std::vector<int> m_checkNear;
    bool m_failed = false;
    const double m_snap, m_vertexReach, m_cornerReach;
    std::vector<Na3DPoint> m_originalB;  // b's vertices before the snap, in point-list order
    double m_displacement = 0.0;
    NaSolidCutCounts m_counts;
};

// ---------------------------------------------------------------------------------------------
// Preparation

template <typename T>
bool Cutter<T>::repairDegenerate(NaTSForCutting<T>& s) {
    // Each pass removes every degenerate triangle it finds; a division can make another one
    // (a neighbour whose far corner is close to the divided side), so a few passes are allowed.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<Tri*, int>> bad;  // with the index of the long side
        for (int i = 0; i < s.getTriangleCount(); ++i) {
            Tri* t = s.getTriangleTag(i);
            const Na3DPoint c[3] = {*t->getCorner(0), *t->getCorner(1), *t->getCorner(2)};
            int longest = 0;
            double len = -1;
            for (int j = 0; j < 3; ++j) {
                const double l = (c[(j + 1) % 3] - c[j]).length();
                if (l > len) {
                    len = l;
                    longest = j;
                }
            }
            const double area2 = crossProduct(c[1] - c[0], c[2] - c[0]).length();
            if (!(len > 0) || area2 / len < kTol) bad.emplace_back(t, longest);
        }
        if (bad.empty()) return true;
        // Erased triangles are remembered by address before anything new is made, so a tag
        // made later at a freed address is never taken for one of them.
        std::unordered_set<Tri*> gone;
        for (const auto& [t, j] : bad) {
            if (gone.count(t)) continue;
            Side* longSide = t->sides[j];
            const Na3DPoint m = *t->getCorner((j + 2) % 3);
            Tri* n = longSide->otherTriangle(t);
            if (n && gone.count(n)) continue;  // the next pass sees it again
            Na3DTriangle halves[2];
            T value{};
            if (n) {
                const int jn = n->sideIndexOf(longSide);
                const Na3DPoint p = *n->getCorner(jn), q = *n->getCorner((jn + 1) % 3),
                                c = *n->getCorner((jn + 2) % 3);
                // Corners that coincide mean a side of no length: nothing to divide.
                if (m == p || m == q) return false;
                halves[0] = Na3DTriangle(p, m, c);
                halves[1] = Na3DTriangle(m, q, c);
                value = n->value;
            }
            std::vector<Tri*> erase = {t};
            if (n) erase.push_back(n);
            for (Tri* x : erase) {
                gone.insert(x);
                typename NaTSolidBase<T>::TriangleIterator it{x, &s, -1};
                s.eraseTriangle(it);
            }
            if (n)
                for (const Na3DTriangle& h : halves)
                    if (!s.addTriangle(h, value)) return false;
            // New tags may reuse freed addresses: nothing after this point may meet an erased
            // triangle of the list, so the rest waits for the next pass.
            break;
        }
    }
    return false;
}

template <typename T>
void Cutter<T>::numberTags() {
    for (int k = 0; k < 2; ++k) {
        NaTSForCutting<T>& s = *m_solid[k];
        m_points[k].resize(s.getPointCount());
        m_sides[k].resize(s.getSideCount());
        m_tris[k].resize(s.getTriangleCount());
        m_pointNo[k].clear();
        m_sideNo[k].clear();
        m_triNo[k].clear();
        m_pointNo[k].reserve(m_points[k].size());
        m_sideNo[k].reserve(m_sides[k].size());
        m_triNo[k].reserve(m_tris[k].size());
        for (int i = 0; i < s.getPointCount(); ++i) {
            m_points[k][i] = s.getPoint(i);
            m_pointNo[k].emplace_back(i);
            m_points[k][i]->addedData = &m_pointNo[k].back();
        }
        for (int i = 0; i < s.getSideCount(); ++i) {
            m_sides[k][i] = s.getSideTag(i);
            m_sideNo[k].emplace_back(i);
            m_sides[k][i]->addedData = &m_sideNo[k].back();
        }
        for (int i = 0; i < s.getTriangleCount(); ++i) {
            m_tris[k][i] = s.getTriangleTag(i);
            m_triNo[k].emplace_back(i);
            m_tris[k][i]->addedData = &m_triNo[k].back();
        }
    }
}

template <typename T>
void Cutter<T>::clearSlots() {
    for (int k = 0; k < 2; ++k) {
        for (Pt* p : m_points[k]) p->addedData = nullptr;
        for (Side* s : m_sides[k]) s->addedData = nullptr;
        for (Tri* t : m_tris[k]) t->addedData = nullptr;
        // The lists and the numbers go at once: the pieces put in after this need the room.
        m_points[k] = {};
        m_sides[k] = {};
        m_tris[k] = {};
        m_pointNo[k] = {};
        m_sideNo[k] = {};
        m_triNo[k] = {};
    }
}

template <typename T>
void Cutter<T>::snapVertices() {
    // Each vertex of the second solid moves onto the nearest vertex of the first within reach
    // that no other vertex has taken, unless one of its sides is so short that the move could
    // fold a triangle. Only where the solids' boxes meet.
    double ba[6], bb[6];
    m_solid[0]->getBoundingBox(ba[0], ba[1], ba[2], ba[3], ba[4], ba[5]);
    m_solid[1]->getBoundingBox(bb[0], bb[1], bb[2], bb[3], bb[4], bb[5]);
    double hi[3], lo[3];
    // Solids whose boxes are apart by more than NaEpsilon do not meet; otherwise vertices up
    // to the snap distance beyond the common box may move.
    for (int a = 0; a < 3; ++a) {
        hi[a] = std::min(ba[a], bb[a]) + NaEpsilon;
        lo[a] = std::max(ba[a + 3], bb[a + 3]) - NaEpsilon;
        if (hi[a] < lo[a]) return;
        hi[a] += m_snap;
        lo[a] -= m_snap;
    }
    auto inBox = [&](const Na3DPoint& p) {
        return p.x <= hi[0] && p.y <= hi[1] && p.z <= hi[2] && p.x >= lo[0] && p.y >= lo[1] &&
               p.z >= lo[2];
    };
    NaTSForCutting<T>& A = *m_solid[0];
    NaTSForCutting<T>& B = *m_solid[1];
    std::vector<Pt*> targets;
    std::vector<Na3DPoint> at;
    for (int i = 0; i < A.getPointCount(); ++i)
        if (inBox(*A.getPoint(i))) {
            targets.push_back(A.getPoint(i));
            at.emplace_back(A.getPoint(i)->x, A.getPoint(i)->y, A.getPoint(i)->z);
        }
    if (targets.empty()) return;
    const PointGrid grid(at, m_snap);
    std::vector<char> taken(targets.size(), 0);
    std::unordered_set<const Pt*> shortSided;
    for (int i = 0; i < B.getSideCount(); ++i) {
        const Side* s = B.getSideTag(i);
        if ((*s->end - *s->start).length() < 4 * m_snap) {
            shortSided.insert(s->start);
            shortSided.insert(s->end);
        }
    }
    bool moved = false;
    for (int i = 0; i < B.getPointCount(); ++i) {
        Pt* p = B.getPoint(i);
        if (!inBox(*p) || shortSided.count(p)) continue;
        int best = -1;
        double bestD = m_snap;
        grid.near(*p, m_snap, [&](int j) {
            const double d = (at[j] - *p).length();
            if (d <= bestD && !taken[j]) {
                bestD = d;
                best = j;
            }
        });
        if (best < 0) continue;
        taken[best] = 1;
        if (p->x != at[best].x || p->y != at[best].y || p->z != at[best].z) {
            p->x = at[best].x;
            p->y = at[best].y;
            p->z = at[best].z;
            moved = true;
        }
    }
    if (moved) B.recalcBoundingBox();
}

template <typename T>
bool Cutter<T>::prepare() {
    for (NaTSForCutting<T>* s : m_solid) {
        for (int i = 0; i < s->getPointCount(); ++i) {
            const Pt* p = s->getPoint(i);
            if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return false;
        }
        if (!repairDegenerate(*s)) return false;
        // One point tag per fan, so that a vertex has one name.
        if (!s->isLocked()) s->lock();
        if (s->getPointCount() > kMaxElements || s->getSideCount() > kMaxElements ||
            s->getTriangleCount() > kMaxElements)
            return false;
    }
    m_originalB.clear();
    m_originalB.reserve(static_cast<size_t>(m_solid[1]->getPointCount()));
    for (int i = 0; i < m_solid[1]->getPointCount(); ++i) {
        const Pt* p = m_solid[1]->getPoint(i);
        m_originalB.emplace_back(p->x, p->y, p->z);
    }
    snapVertices();
    numberTags();
    m_vertexBase[0] = 0;
    m_vertexBase[1] = static_cast<int>(m_points[0].size());
    const size_t n = m_points[0].size() + m_points[1].size();
    m_pos.reserve(n + 1024);
    m_parent.reserve(n + 1024);
    m_vertexSolid.reserve(n + 1024);
    m_vertexMask.reserve(n + 1024);
    for (int k = 0; k < 2; ++k)
        for (Pt* p : m_points[k]) {
            m_pos.emplace_back(p->x, p->y, p->z);
            m_parent.push_back(static_cast<int>(m_parent.size()));
            m_vertexSolid.push_back(static_cast<int8_t>(k));
            m_vertexMask.push_back(static_cast<uint8_t>(1 << k));
        }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pairs of triangles

template <typename T>
void Cutter<T>::findPairs(std::vector<std::pair<int, int>>& pairs, size_t& boxTests) const {
    // Triangles reaching into the common box of the two solids (widened by the tolerance), put
    // into a uniform grid over that box; each candidate of the second solid meets those of the
    // first in the cells its box covers.
    double ba[6], bb[6];
    m_solid[0]->getBoundingBox(ba[0], ba[1], ba[2], ba[3], ba[4], ba[5]);
    m_solid[1]->getBoundingBox(bb[0], bb[1], bb[2], bb[3], bb[4], bb[5]);
    double hi[3], lo[3];
    for (int a = 0; a < 3; ++a) {
        hi[a] = std::min(ba[a], bb[a]) + kTol;
        lo[a] = std::max(ba[a + 3], bb[a + 3]) - kTol;
        if (!(hi[a] >= lo[a])) return;
    }
    struct Box {
        double hi[3], lo[3];
    };
    auto boxOf = [](const Tri* t) {
        Box b;
        for (int a = 0; a < 3; ++a) {
            const double c0 = coord(*t->getCorner(0), a), c1 = coord(*t->getCorner(1), a),
                         c2 = coord(*t->getCorner(2), a);
            b.hi[a] = std::max({c0, c1, c2}) + kTol;
            b.lo[a] = std::min({c0, c1, c2}) - kTol;
        }
        return b;
    };
    auto meets = [&](const Box& b) {
        for (int a = 0; a < 3; ++a)
            if (b.hi[a] < lo[a] || b.lo[a] > hi[a]) return false;
        return true;
    };
    // The first solid's candidate boxes are kept in single precision, rounded outwards: the
    // test against them lets through every pair the exact boxes would, and the few more it
    // lets through cannot meet (their triangles lie farther apart than the tolerance), so the
    // exact test of the pair finds nothing in them. The second solid's boxes are made again
    // where they are needed.
    struct FloatBox {
        float hi[3], lo[3];
    };
    std::vector<int> cand[2];
    std::vector<FloatBox> boxes0;
    boxes0.reserve(m_tris[0].size());
    double mean = 0;
    for (int k = 0; k < 2; ++k) {
        cand[k].reserve(m_tris[k].size());
        for (size_t i = 0; i < m_tris[k].size(); ++i) {
            const Box b = boxOf(m_tris[k][i]);
            if (!meets(b)) continue;
            cand[k].push_back(static_cast<int>(i));
            if (k != 0) continue;
            FloatBox f;
            for (int a = 0; a < 3; ++a) {
                mean += b.hi[a] - b.lo[a];
                f.hi[a] = naFloatAtLeast(b.hi[a]);
                f.lo[a] = naFloatAtMost(b.lo[a]);
            }
            boxes0.push_back(f);
        }
    }
    if (cand[0].empty() || cand[1].empty()) return;

    // Cell size from the mean extent of the first solid's candidates.
    mean /= 3.0 * static_cast<double>(cand[0].size());
    double ext[3];
    int dim[3];
    for (int a = 0; a < 3; ++a) ext[a] = hi[a] - lo[a];
    const double maxCells = 4.0 * static_cast<double>(cand[0].size()) + 64;
    // The search starts from cells of the mean extent, and from no finer than a billionth of
    // the grid's box below a unit (a part drawn in metres has boxes that small) or what
    // rounding at its coordinates leaves; the cells only group the candidates, the pairs they
    // give do not depend on their size.
    const double largest = std::max({ext[0], ext[1], ext[2]});
    const double magnitude = std::max({std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(lo[2]),
                                       std::fabs(hi[0]), std::fabs(hi[1]), std::fabs(hi[2])});
    double cell = std::max({mean, 1e-9 * std::min(1.0, largest), naRoundingAllowance(magnitude),
                            std::numeric_limits<double>::min()});
    for (;;) {
        double cells = 1;
        for (int a = 0; a < 3; ++a) cells *= std::floor(ext[a] / cell) + 1;
        if (cells <= maxCells) break;
        cell *= 1.5;
    }
    for (int a = 0; a < 3; ++a) dim[a] = static_cast<int>(std::floor(ext[a] / cell)) + 1;
    auto range = [&](double bLo, double bHi, int a, int& i0, int& i1) {
        i0 = std::clamp(static_cast<int>(std::floor((bLo - lo[a]) / cell)), 0, dim[a] - 1);
        i1 = std::clamp(static_cast<int>(std::floor((bHi - lo[a]) / cell)), 0, dim[a] - 1);
    };
    const size_t nCells = static_cast<size_t>(dim[0]) * dim[1] * dim[2];
    std::vector<int> start(nCells + 1, 0);
    auto forCells = [&](const auto& b, auto&& fn) {
        int r[3][2];
        for (int a = 0; a < 3; ++a) range(b.lo[a], b.hi[a], a, r[a][0], r[a][1]);
        for (int z = r[2][0]; z <= r[2][1]; ++z)
            for (int y = r[1][0]; y <= r[1][1]; ++y)
                for (int x = r[0][0]; x <= r[0][1]; ++x)
                    fn((static_cast<size_t>(z) * dim[1] + y) * dim[0] + x);
    };
    // The grid holds positions in the first solid's candidate list, which runs in triangle
    // order, so sorted positions are sorted triangles.
    const int n0 = static_cast<int>(cand[0].size());
    for (int i = 0; i < n0; ++i) forCells(boxes0[i], [&](size_t c) { ++start[c + 1]; });
    for (size_t c = 0; c < nCells; ++c) start[c + 1] += start[c];
    std::vector<int> fill(start.begin(), start.end() - 1);
    std::vector<int> items(static_cast<size_t>(start[nCells]));
    for (int i = 0; i < n0; ++i) forCells(boxes0[i], [&](size_t c) { items[fill[c]++] = i; });

    // Where many triangles of both solids crowd into the same cells, the cells pair each with
    // each although most such pairs lie far apart: the triangles around a vertex of many edges
    // (the centre of a finely segmented cone's cap) all have boxes that hold that vertex. The
    // pairs are then found by halving the common box instead (pairsByHalving), which keeps the
    // same pairs apart from some whose triangles lie farther apart than the tolerance.
    {
        std::vector<int> count1(nCells, 0);
        for (int ui : cand[1]) forCells(boxOf(m_tris[1][ui]), [&](size_t c) { ++count1[c]; });
        double load = 0;
        for (size_t c = 0; c < nCells; ++c)
            load += static_cast<double>(start[c + 1] - start[c]) * count1[c];
        if (load > kCrowdedCells * static_cast<double>(cand[0].size() + cand[1].size())) {
            std::vector<Box> boxes1;
            boxes1.reserve(cand[1].size());
            for (int ui : cand[1]) boxes1.push_back(boxOf(m_tris[1][ui]));
            // The candidates prepared for the box tests, the first solid's then the second's.
            // (Made on all threads: the memory is written for the first time as they go.)
            const size_t n1 = cand[1].size(), count = static_cast<size_t>(n0) + n1;
            std::unique_ptr<SolidCutBoxTestTriangle[]> prepared(new SolidCutBoxTestTriangle[count]);
            const auto tri = [&](size_t n) {
                return n < static_cast<size_t>(n0)
                           ? m_tris[0][static_cast<size_t>(cand[0][n])]
                           : m_tris[1][static_cast<size_t>(cand[1][n - static_cast<size_t>(n0)])];
            };
            NaParallelForBlocks(0, count, 1024, [&](size_t first, size_t last) {
                for (size_t n = first; n < last; ++n) {
                    const Tri* t = tri(n);
                    prepared[n].set(*t->getCorner(0), *t->getCorner(1), *t->getCorner(2));
                }
            });
            const SolidCutSharedCorners shared = sharedCorners(cand);
            std::vector<int> stars;
            const std::vector<int8_t> label = starLabels(shared, static_cast<size_t>(n0), stars);
            std::vector<uint64_t> found = pairsByHalving(
                prepared.get(), static_cast<size_t>(n0), n1, lo, hi,
                [&](int i, int j) {
                    const FloatBox& bt = boxes0[static_cast<size_t>(i)];
                    const Box& bu = boxes1[static_cast<size_t>(j)];
                    for (int a = 0; a < 3; ++a)
                        if (!(bt.lo[a] <= bu.hi[a] && bu.lo[a] <= bt.hi[a])) return false;
                    return true;
                },
                label.empty() ? nullptr : label.data(), boxTests);
            prepared.reset();
            if (!stars.empty())
                starPairs(
                    found, shared, static_cast<size_t>(n0), stars, label,
                    [&](size_t n, int c) -> const Na3DPoint& { return *tri(n)->getCorner(c); },
                    boxTests);
            pairs.reserve(pairs.size() + found.size());
            for (uint64_t f : found)
                pairs.emplace_back(cand[0][static_cast<size_t>(f & 0xFFFFFFFFu)],
                                   cand[1][static_cast<size_t>(f >> 32)]);
            return;
        }
    }

    // The second solid's candidates in runs of 256, each run's pairs in a list of its own.
    constexpr size_t kRun = 256;
    std::vector<std::vector<std::pair<int, int>>> found((cand[1].size() + kRun - 1) / kRun);
    std::vector<size_t> tests(found.size(), 0);
    NaParallelForBlocks(0, cand[1].size(), kRun, [&](size_t first, size_t last) {
        const size_t run = first / kRun;
        std::vector<int> hits;
        for (size_t n = first; n < last; ++n) {
            const int ui = cand[1][n];
            const Box bu = boxOf(m_tris[1][ui]);
            hits.clear();
            forCells(bu, [&](size_t c) {
                tests[run] += static_cast<size_t>(start[c + 1] - start[c]);
                for (int j = start[c]; j < start[c + 1]; ++j) {
                    const FloatBox& bt = boxes0[items[j]];
                    bool overlap = true;
                    for (int a = 0; a < 3 && overlap; ++a)
                        overlap = bt.lo[a] <= bu.hi[a] && bu.lo[a] <= bt.hi[a];
                    if (overlap) hits.push_back(items[j]);
                }
            });
            std::sort(hits.begin(), hits.end());
            hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
            for (int i : hits) found[run].emplace_back(cand[0][i], ui);
        }
    });
    NaAppendBlockLists(pairs, found);
    for (size_t t : tests) boxTests += t;
}

template <typename T>
SolidCutSharedCorners Cutter<T>::sharedCorners(const std::vector<int> cand[2]) const {
    // A vertex of the second solid at exactly the place of a vertex of the first (the snap puts
    // nearly coincident ones there) is a corner of both, named by the first solid's point.
    struct Place {
        double x, y, z;
        bool operator==(const Place& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct PlaceHash {
        size_t operator()(const Place& p) const {
            size_t h = 0;
            for (double c : {p.x, p.y, p.z}) h = h * 1000003u ^ std::hash<double>()(c);
            return h;
        }
    };
    // (+ 0.0 makes a negative zero the zero it equals.)
    auto placeOf = [](const Pt* p) { return Place{p->x + 0.0, p->y + 0.0, p->z + 0.0}; };
    std::unordered_map<Place, int, PlaceHash> firstAt;
    for (int ti : cand[0])
        for (int c = 0; c < 3; ++c) {
            const Pt* p = m_tris[0][static_cast<size_t>(ti)]->getCorner(c);
            firstAt.emplace(placeOf(p), pointIndex(p));
        }
    std::vector<int> nameOfFirst(m_points[0].size(), -1);
    SolidCutSharedCorners shared(cand[0].size() + cand[1].size());
    for (size_t j = 0; j < cand[1].size(); ++j)
        for (int c = 0; c < 3; ++c) {
            const auto it =
                firstAt.find(placeOf(m_tris[1][static_cast<size_t>(cand[1][j])]->getCorner(c)));
            const int name = it == firstAt.end() ? -1 : it->second;
            shared[cand[0].size() + j][static_cast<size_t>(c)] = name;
            if (name >= 0) nameOfFirst[static_cast<size_t>(name)] = name;
        }
    for (size_t i = 0; i < cand[0].size(); ++i)
        for (int c = 0; c < 3; ++c)
            shared[i][static_cast<size_t>(c)] = nameOfFirst[static_cast<size_t>(
                pointIndex(m_tris[0][static_cast<size_t>(cand[0][i])]->getCorner(c)))];
    return shared;
}

template <typename T>
void Cutter<T>::normaliseEnd(End& e) {
    // A point that is a vertex of both solids is named after the first solid's vertex.
    if (e.on[0].kind == kVertex && e.on[1].kind == kVertex)
        e.key = makeKey(kKeyVertex, 0, static_cast<uint64_t>(e.on[0].id), 0);
}

template <typename T>
void Cutter<T>::intersectPair(int ti, int ui, std::vector<PairSeg>& out) const {
    const Tri* t = m_tris[0][ti];
    const Tri* u = m_tris[1][ui];
    const Pt* a[3];
    const Pt* b[3];
    const Side* et[3];
    const Side* eu[3];
    bool tFirst[3], uFirst[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = t->getCorner(k);
        b[k] = u->getCorner(k);
        et[k] = t->sides[k];
        eu[k] = u->sides[k];
        tFirst[k] = et[k]->firstTriangle == t;
        uFirst[k] = eu[k]->firstTriangle == u;
    }
    int sg[3], tg[3];
    for (int i = 0; i < 3; ++i) sg[i] = orient3DSign(*b[0], *b[1], *b[2], *a[i]);
    if ((sg[0] > 0 && sg[1] > 0 && sg[2] > 0) || (sg[0] < 0 && sg[1] < 0 && sg[2] < 0)) return;
    for (int j = 0; j < 3; ++j) tg[j] = orient3DSign(*a[0], *a[1], *a[2], *b[j]);
    if ((tg[0] > 0 && tg[1] > 0 && tg[2] > 0) || (tg[0] < 0 && tg[1] < 0 && tg[2] < 0)) return;
    if (sg[0] == 0 && sg[1] == 0 && sg[2] == 0) {
        coplanarPair(const_cast<Tri*>(t), const_cast<Tri*>(u), out);
        return;
    }
    if (tg[0] == 0 && tg[1] == 0 && tg[2] == 0) return;  // only exact arithmetic could say

    const Na3DPoint pa[3] = {*a[0], *a[1], *a[2]};
    const Na3DPoint pb[3] = {*b[0], *b[1], *b[2]};
    // Exact place of a point lying in the plane of a triangle, seen along the dropped axis.
    auto locate = [](const Na3DPoint* c, const Na3DPoint& p, int& zeros) {
        const Na3DPoint n = crossProduct(c[1] - c[0], c[2] - c[0]);
        const int drop = dropAxis(n);
        const int sgn = coord(n, drop) > 0 ? 1 : -1;
        const Na2DPoint q = project(p, drop);
        zeros = 0;
        for (int j = 0; j < 3; ++j) {
            const int o = orient2DSign(project(c[j], drop), project(c[(j + 1) % 3], drop), q) * sgn;
            if (o < 0) return false;
            if (o == 0) zeros |= 1 << j;
        }
        return true;
    };

    End ends[8];
    int count = 0;
    auto add = [&](End e) {
        normaliseEnd(e);
        for (int i = 0; i < count; ++i)
            if (ends[i].key == e.key) return;
        ends[count++] = e;
    };
    // The part of t in the plane of u: its vertices in the plane and the crossings of its
    // edges, each kept when it lies in u.
    for (int i = 0; i < 3; ++i) {
        if (sg[i] != 0) continue;
        int zeros;
        if (!locate(pb, pa[i], zeros)) continue;
        End e;
        e.key = makeKey(kKeyVertex, 0, static_cast<uint64_t>(pointIndex(a[i])), 0);
        e.on[0] = {kVertex, pointIndex(a[i])};
        const int nz = popcount3(zeros);
        if (nz == 0)
            e.on[1] = {kFace, ui};
        else if (nz == 1)
            e.on[1] = {kEdge, sideIndex(eu[edgeOfMask(zeros)])};
        else
            e.on[1] = {kVertex, pointIndex(b[cornerOfEdgePair(zeros)])};
        add(e);
    }
    for (int k = 0; k < 3; ++k) {
        if (sg[k] * sg[(k + 1) % 3] >= 0) continue;
        const Side* e = et[k];
        const int sigmaEnd = tFirst[k] ? sg[(k + 1) % 3] : sg[k];
        int zeros = 0;
        bool inside = true;
        for (int j = 0; j < 3 && inside; ++j) {
            const Side* f = eu[j];
            const int s = orient3DSign(*e->start, *e->end, *f->start, *f->end);
            const int ins = (uFirst[j] ? s : -s) * sigmaEnd;
            if (ins < 0) inside = false;
            if (ins == 0) zeros |= 1 << j;
        }
        if (!inside) continue;
        End en;
        const int nz = popcount3(zeros);
        en.on[0] = {kEdge, sideIndex(e)};
        if (nz == 0) {
            en.key = makeKey(kKeyEdgeFace, 0, static_cast<uint64_t>(sideIndex(e)),
                             static_cast<uint64_t>(ui));
            en.on[1] = {kFace, ui};
        } else if (nz == 1) {
            const Side* f = eu[edgeOfMask(zeros)];
            en.key = makeKey(kKeyEdgeEdge, 0, static_cast<uint64_t>(sideIndex(e)),
                             static_cast<uint64_t>(sideIndex(f)));
            en.on[1] = {kEdge, sideIndex(f)};
        } else {
            const Pt* v = b[cornerOfEdgePair(zeros)];
            en.key = makeKey(kKeyVertex, 1, static_cast<uint64_t>(pointIndex(v)), 0);
            en.on[1] = {kVertex, pointIndex(v)};
        }
        add(en);
    }
    // The same for u in the plane of t.
    for (int j = 0; j < 3; ++j) {
        if (tg[j] != 0) continue;
        int zeros;
        if (!locate(pa, pb[j], zeros)) continue;
        End e;
        e.key = makeKey(kKeyVertex, 1, static_cast<uint64_t>(pointIndex(b[j])), 0);
        e.on[1] = {kVertex, pointIndex(b[j])};
        const int nz = popcount3(zeros);
        if (nz == 0)
            e.on[0] = {kFace, ti};
        else if (nz == 1)
            e.on[0] = {kEdge, sideIndex(et[edgeOfMask(zeros)])};
        else
            e.on[0] = {kVertex, pointIndex(a[cornerOfEdgePair(zeros)])};
        add(e);
    }
    for (int m = 0; m < 3; ++m) {
        if (tg[m] * tg[(m + 1) % 3] >= 0) continue;
        const Side* f = eu[m];
        const int tauEnd = uFirst[m] ? tg[(m + 1) % 3] : tg[m];
        int zeros = 0;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            const Side* e = et[i];
            const int s = orient3DSign(*e->start, *e->end, *f->start, *f->end);
            const int ins = (tFirst[i] ? s : -s) * tauEnd;
            if (ins < 0) inside = false;
            if (ins == 0) zeros |= 1 << i;
        }
        if (!inside) continue;
        End en;
        const int nz = popcount3(zeros);
        en.on[1] = {kEdge, sideIndex(f)};
        if (nz == 0) {
            en.key = makeKey(kKeyEdgeFace, 1, static_cast<uint64_t>(sideIndex(f)),
                             static_cast<uint64_t>(ti));
            en.on[0] = {kFace, ti};
        } else if (nz == 1) {
            const Side* e = et[edgeOfMask(zeros)];
            en.key = makeKey(kKeyEdgeEdge, 0, static_cast<uint64_t>(sideIndex(e)),
                             static_cast<uint64_t>(sideIndex(f)));
            en.on[0] = {kEdge, sideIndex(e)};
        } else {
            const Pt* v = a[cornerOfEdgePair(zeros)];
            en.key = makeKey(kKeyVertex, 0, static_cast<uint64_t>(pointIndex(v)), 0);
            en.on[0] = {kVertex, pointIndex(v)};
        }
        add(en);
    }
    if (count != 2) return;  // no crossing, or the triangles only touch in a point

    PairSeg ps;
    ps.end[0] = ends[0];
    ps.end[1] = ends[1];
    // Along an edge when both ends lie on it (or at its ends), else inside the face.
    auto support = [&](int k, const Pt* const* corner, const Side* const* edge, int faceIdx) {
        for (int j = 0; j < 3; ++j) {
            auto onEdge = [&](const Loc& l) {
                return (l.kind == kEdge && l.id == sideIndex(edge[j])) ||
                       (l.kind == kVertex &&
                        (l.id == pointIndex(corner[j]) || l.id == pointIndex(corner[(j + 1) % 3])));
            };
            if (onEdge(ends[0].on[k]) && onEdge(ends[1].on[k]))
                return Loc{kEdge, sideIndex(edge[j])};
        }
        return Loc{kFace, faceIdx};
    };
    ps.sup[0] = support(0, a, et, ti);
    ps.sup[1] = support(1, b, eu, ui);
    out.push_back(ps);
}

template <typename T>
bool Cutter<T>::clipEdgeIntoFace(PairSeg& out, int s, const Side* edge, const Tri* face,
                                 const Na2DPoint* C, int sgn, int drop) const {
    // The edge belongs to solid s, the face to the other solid w; both lie in one plane, seen
    // along the dropped axis. Orientation signs are taken in the face's own sense.
    const int w = 1 - s;
    const Na2DPoint Z = project(*edge->start, drop);
    const Na2DPoint W = project(*edge->end, drop);
    const Pt* corner[3] = {face->getCorner(0), face->getCorner(1), face->getCorner(2)};
    int oz[3], ow[3];
    for (int i = 0; i < 3; ++i) {
        oz[i] = orient2DSign(C[i], C[(i + 1) % 3], Z) * sgn;
        ow[i] = orient2DSign(C[i], C[(i + 1) % 3], W) * sgn;
    }
    auto vertexEnd = [&](int solid, const Pt* p) {
        End e;
        e.key = makeKey(kKeyVertex, static_cast<uint64_t>(solid),
                        static_cast<uint64_t>(pointIndex(p)), 0);
        e.on[solid] = {kVertex, pointIndex(p)};
        return e;
    };
    auto edgeEdgeKey = [&](const Side* fs, const Side* es) {
        // Named by the first solid's side, then the second's.
        const Side* s0 = s == 0 ? es : fs;
        const Side* s1 = s == 0 ? fs : es;
        return makeKey(kKeyEdgeEdge, 0, static_cast<uint64_t>(sideIndex(s0)),
                       static_cast<uint64_t>(sideIndex(s1)));
    };
    // Position along the edge, on the coordinate in which it extends more.
    const bool alongX = std::fabs(W.x - Z.x) >= std::fabs(W.y - Z.y);
    auto param = [&](const Na2DPoint& p) {
        return alongX ? (p.x - Z.x) / (W.x - Z.x) : (p.y - Z.y) / (W.y - Z.y);
    };

    // Along an edge of the face: their common part.
    for (int i = 0; i < 3; ++i) {
        if (oz[i] != 0 || ow[i] != 0) continue;
        const double c0 = param(C[i]), c1 = param(C[(i + 1) % 3]);
        const double lo = std::max(0.0, std::min(c0, c1)), hi = std::min(1.0, std::max(c0, c1));
        if (!(lo < hi)) return false;
        const Side* faceEdge = face->sides[i];
        auto endAt = [&](double t) {
            const bool atZ = t == 0.0, atW = t == 1.0;
            const bool atC0 = t == c0, atC1 = t == c1;
            End e;
            if (atZ || atW) {
                e = vertexEnd(s, atZ ? edge->start : edge->end);
                if (atC0 || atC1) {
                    e.on[w] = {kVertex, pointIndex(corner[atC0 ? i : (i + 1) % 3])};
                } else {
                    e.on[w] = {kEdge, sideIndex(faceEdge)};
                }
            } else {
                e = vertexEnd(w, corner[atC0 ? i : (i + 1) % 3]);
                e.on[s] = {kEdge, sideIndex(edge)};
            }
            normaliseEnd(e);
            return e;
        };
        out.end[0] = endAt(lo);
        out.end[1] = endAt(hi);
        out.sup[s] = {kEdge, sideIndex(edge)};
        out.sup[w] = {kEdge, sideIndex(faceEdge)};
        return out.end[0].key != out.end[1].key;
    }
    for (int i = 0; i < 3; ++i)
        if (oz[i] <= 0 && ow[i] <= 0) return false;  // in the outer half-plane of an edge

    struct Cand {
        End e;
        double t;
    };
    Cand cands[8];
    int count = 0;
    auto add = [&](End e, double t) {
        normaliseEnd(e);
        for (int i = 0; i < count; ++i)
            if (cands[i].e.key == e.key) return;
        cands[count++] = {e, t};
    };
    auto locOf = [&](const int* o) {
        int zeros = 0;
        for (int i = 0; i < 3; ++i)
            if (o[i] == 0) zeros |= 1 << i;
        const int nz = popcount3(zeros);
        if (nz == 0) return Loc{kFace, triIndex(face)};
        if (nz == 1) return Loc{kEdge, sideIndex(face->sides[edgeOfMask(zeros)])};
        return Loc{kVertex, pointIndex(corner[cornerOfEdgePair(zeros)])};
    };
    if (oz[0] >= 0 && oz[1] >= 0 && oz[2] >= 0) {
        End e = vertexEnd(s, edge->start);
        e.on[w] = locOf(oz);
        add(e, 0.0);
    }
    if (ow[0] >= 0 && ow[1] >= 0 && ow[2] >= 0) {
        End e = vertexEnd(s, edge->end);
        e.on[w] = locOf(ow);
        add(e, 1.0);
    }
    for (int i = 0; i < 3; ++i) {
        const Na2DPoint& P = C[i];
        const Na2DPoint& Q = C[(i + 1) % 3];
        if (oz[i] * ow[i] < 0) {
            const int q0 = orient2DSign(Z, W, P), q1 = orient2DSign(Z, W, Q);
            if (q0 * q1 < 0) {
                End e;
                e.key = edgeEdgeKey(face->sides[i], edge);
                e.on[s] = {kEdge, sideIndex(edge)};
                e.on[w] = {kEdge, sideIndex(face->sides[i])};
                // Crossing parameter on the edge from the two cross products.
                const double dz = (Q.x - P.x) * (Z.y - P.y) - (Q.y - P.y) * (Z.x - P.x);
                const double dw = (Q.x - P.x) * (W.y - P.y) - (Q.y - P.y) * (W.x - P.x);
                add(e, dz / (dz - dw));
            }
        }
        if (orient2DSign(Z, W, P) == 0) {
            const double t = param(P);
            if (t > 0.0 && t < 1.0) {
                End e = vertexEnd(w, corner[i]);
                e.on[s] = {kEdge, sideIndex(edge)};
                add(e, t);
            }
        }
    }
    if (count < 2) return false;
    int first = 0, last = 0;
    for (int i = 1; i < count; ++i) {
        if (cands[i].t < cands[first].t) first = i;
        if (cands[i].t > cands[last].t) last = i;
    }
    if (first == last) return false;
    out.end[0] = cands[first].e;
    out.end[1] = cands[last].e;
    out.sup[s] = {kEdge, sideIndex(edge)};
    out.sup[w] = {kFace, triIndex(face)};
    return true;
}

template <typename T>
void Cutter<T>::coplanarPair(Tri* t, Tri* u, std::vector<PairSeg>& out) const {
    // Triangles in one plane divide each other along the parts of their edges inside the other.
    const Na3DPoint nt =
        crossProduct(*t->getCorner(1) - *t->getCorner(0), *t->getCorner(2) - *t->getCorner(0));
    const Na3DPoint nu =
        crossProduct(*u->getCorner(1) - *u->getCorner(0), *u->getCorner(2) - *u->getCorner(0));
    const int drop = dropAxis(nt);
    const int sgnT = coord(nt, drop) > 0 ? 1 : -1;
    const int sgnU = coord(nu, drop) > 0 ? 1 : -1;
    Na2DPoint ct[3], cu[3];
    for (int k = 0; k < 3; ++k) {
        ct[k] = project(*t->getCorner(k), drop);
        cu[k] = project(*u->getCorner(k), drop);
    }
    for (int k = 0; k < 3; ++k) {
        PairSeg ps;
        if (clipEdgeIntoFace(ps, 1, u->sides[k], t, ct, sgnT, drop)) out.push_back(ps);
        if (clipEdgeIntoFace(ps, 0, t->sides[k], u, cu, sgnU, drop)) out.push_back(ps);
    }
}

// ---------------------------------------------------------------------------------------------
// Global points and segments

template <typename T>
int Cutter<T>::find(int id) {
    int r = id;
    while (m_parent[r] != r) r = m_parent[r];
    while (m_parent[id] != r) {
        const int next = m_parent[id];
        m_parent[id] = r;
        id = next;
    }
    return r;
}

template <typename T>
bool Cutter<T>::unite(int a, int b) {
    a = find(a);
    b = find(b);
    if (a == b) return true;
    // Two vertices of one solid are never one point (that would fold a triangle of it); a vertex
    // of each solid may be, when they are close, and then the second solid's vertex moves onto
    // the first's (which keeps its place) when the pieces are put in.
    if (m_vertexMask[a] & m_vertexMask[b]) return false;
    if (m_vertexMask[a] && m_vertexMask[b]) {
        // The group holding the second solid's vertex moves onto the first solid's vertex.
        const int moving = (m_vertexMask[a] & 2) ? a : b;
        const int target = moving == a ? b : a;
        if ((m_pos[a] - m_pos[b]).length() > m_vertexReach ||
            !vertexMayMove(moving - m_vertexBase[1], m_pos[target]))
            return false;
    }
    auto rank = [&](int r) { return (m_vertexMask[r] & 1) ? 2 : (m_vertexMask[r] ? 1 : 0); };
    int keep = a, go = b;
    if (rank(b) > rank(a) || (rank(b) == rank(a) && b < a)) std::swap(keep, go);
    m_parent[go] = keep;
    m_vertexMask[keep] |= m_vertexMask[go];
    return true;
}

template <typename T>
bool Cutter<T>::vertexMayMove(int pointIdx, const Na3DPoint& to) const {
    // Every triangle around the vertex keeps its direction and most of its area.
    const Pt* p = m_points[1][pointIdx];
    std::vector<typename NaTSolidBase<T>::TriangleIterator> fan;
    m_solid[1]->getTrianglesAroundPoint(fan, {const_cast<Pt*>(p), m_solid[1], -1});
    for (const auto& it : fan) {
        Na3DPoint c[3], moved[3];
        for (int k = 0; k < 3; ++k) {
            const Pt* corner = it.tag->getCorner(k);
            c[k] = *corner;
            moved[k] = corner == p ? to : c[k];
        }
        const Na3DPoint n = crossProduct(c[1] - c[0], c[2] - c[0]);
        const Na3DPoint m = crossProduct(moved[1] - moved[0], moved[2] - moved[0]);
        if (dotProduct(n, m) < 0.9 * n.length() * m.length() || m.length() < 0.5 * n.length())
            return false;
    }
    return true;
}

template <typename T>
int Cutter<T>::newPoint(const Na3DPoint& p) {
    const int id = static_cast<int>(m_pos.size());
    m_pos.push_back(p);
    m_parent.push_back(id);
    m_vertexSolid.push_back(-1);
    m_vertexMask.push_back(0);
    return id;
}

template <typename T>
Na3DPoint Cutter<T>::keyPosition(uint64_t key) const {
    if (keyType(key) == kKeyEdgeFace) {
        const int k = keySolid(key);
        const Side* e = m_sides[k][keyA(key)];
        const Tri* f = m_tris[1 - k][keyB(key)];
        double ox, oy;
        orient3DSign(*f->getCorner(0), *f->getCorner(1), *f->getCorner(2), *e->start, &ox);
        orient3DSign(*f->getCorner(0), *f->getCorner(1), *f->getCorner(2), *e->end, &oy);
        const double lambda = ox == oy ? 0.5 : std::clamp(ox / (ox - oy), 0.0, 1.0);
        return *e->start + (*e->end - *e->start) * lambda;
    }
    // The crossing of two edges: the middle of their closest points.
    const Side* e = m_sides[0][keyA(key)];
    const Side* f = m_sides[1][keyB(key)];
    const Na3DPoint d1 = *e->end - *e->start, d2 = *f->end - *f->start, r = *e->start - *f->start;
    const double a = dotProduct(d1, d1), b = dotProduct(d1, d2), c = dotProduct(d2, d2);
    const double d = dotProduct(d1, r), g = dotProduct(d2, r);
    const double den = a * c - b * b;
    double s = 0.5, t = 0.5;
    if (den > 1e-300) {
        s = std::clamp((b * g - c * d) / den, 0.0, 1.0);
        t = std::clamp((a * g - b * d) / den, 0.0, 1.0);
    }
    return ((*e->start + d1 * s) + (*f->start + d2 * t)) * 0.5;
}

template <typename T>
int Cutter<T>::idOfKey(uint64_t key) {
    if (keyType(key) == kKeyVertex) return vertexId(keySolid(key), keyA(key));
    auto it = m_keyId.find(key);
    if (it != m_keyId.end()) return it->second;
    const int id = newPoint(keyPosition(key));
    m_keyId.emplace(key, id);
    return id;
}

template <typename T>
int Cutter<T>::addSeg(int p, int q, const Loc sup[2]) {
    const int id = static_cast<int>(m_segs.size());
    m_segs.push_back({p, q, {sup[0], sup[1]}, true});
    for (int k = 0; k < 2; ++k) {
        if (sup[k].kind == kFace)
            m_faceSegs[k][sup[k].id].push_back(id);
        else
            m_edgeSegs[k][sup[k].id].push_back(id);
    }
    return id;
}

template <typename T>
void Cutter<T>::registerOnEdge(int k, int side, int id) {
    m_edgePts[k][side].push_back(id);
}

template <typename T>
void Cutter<T>::splitSeg(int s, int p) {
    const Seg old = m_segs[s];
    m_segs[s].alive = false;
    addSeg(old.p, p, old.sup);
    addSeg(p, old.q, old.sup);
    for (int k = 0; k < 2; ++k)
        if (old.sup[k].kind == kEdge) registerOnEdge(k, old.sup[k].id, p);
}

template <typename T>
void Cutter<T>::mergeNearPoints() {
    // Points of the curve close to a corner of a face they lie in (on either solid) are that
    // corner, and points of the curve close to each other are one point, decided on distances
    // in space so that every face sees the same points.
    const int firstCurve = m_vertexBase[1] + static_cast<int>(m_points[1].size());
    const int n = static_cast<int>(m_pos.size());
    if (n == firstCurve) return;
    std::vector<int> nearestVertex(static_cast<size_t>(n - firstCurve), -1);
    std::vector<double> nearestD(static_cast<size_t>(n - firstCurve), 2 * kTol);
    auto consider = [&](int id, int k, const Pt* v) {
        if (id < firstCurve) return;
        const int vid = vertexId(k, pointIndex(v));
        const double d = (m_pos[vid] - m_pos[id]).length();
        if (d <= nearestD[id - firstCurve]) {
            nearestD[id - firstCurve] = d;
            nearestVertex[id - firstCurve] = vid;
        }
    };
    for (const Seg& sg : m_segs) {
        for (int k = 0; k < 2; ++k) {
            for (int id : {sg.p, sg.q}) {
                if (sg.sup[k].kind == kFace) {
                    const Tri* t = m_tris[k][sg.sup[k].id];
                    for (int c = 0; c < 3; ++c) consider(id, k, t->getCorner(c));
                } else {
                    const Side* e = m_sides[k][sg.sup[k].id];
                    consider(id, k, e->start);
                    consider(id, k, e->end);
                }
            }
        }
    }
    for (int k = 0; k < 2; ++k)
        for (const auto& [e, pts] : m_edgePts[k]) {
            const Side* side = m_sides[k][e];
            for (int id : pts) {
                consider(id, k, side->start);
                consider(id, k, side->end);
            }
        }
    for (int id = firstCurve; id < n; ++id)
        if (nearestVertex[id - firstCurve] >= 0) unite(id, nearestVertex[id - firstCurve]);
    std::vector<Na3DPoint> curve(m_pos.begin() + firstCurve, m_pos.end());
    const PointGrid grid(curve, kTol);
    for (int id = firstCurve; id < n; ++id) {
        if (m_vertexMask[find(id)]) continue;
        int best = -1;
        double bestD = kTol;
        grid.near(m_pos[id], kTol, [&](int j) {
            const int other = firstCurve + j;
            if (find(other) == find(id)) return;
            const double d = (m_pos[other] - m_pos[id]).length();
            if (d <= bestD) {
                bestD = d;
                best = other;
            }
        });
        if (best >= 0) unite(id, best);
    }
}

template <typename T>
void Cutter<T>::keepFirstSolidsShape() {
    // Points of the curve on an edge of the first solid lie on that edge, and points inside one
    // of its faces lie in that face's plane, so that the first solid keeps its exact shape and
    // the second adapts to it (a vertex of the second taken into such a point moves with it,
    // where that folds none of its triangles).
    std::vector<char> onEdge(m_pos.size(), 0);
    auto place = [&](int r, const Na3DPoint& target) {
        if (m_vertexMask[r] & 1) return;  // a vertex of the first solid stays where it is
        if (m_pos[r].x == target.x && m_pos[r].y == target.y && m_pos[r].z == target.z) return;
        if ((m_vertexMask[r] & 2) && !vertexMayMove(r - m_vertexBase[1], target)) return;
        m_pos[r] = target;
    };
    for (const auto& [e, pts] : m_edgePts[0]) {
        const Side* side = m_sides[0][e];
        const Na3DPoint a = *side->start, b = *side->end;
        const Na3DPoint d = b - a;
        const double l2 = dotProduct(d, d);
        for (int raw : pts) {
            const int r = find(raw);
            if (m_vertexMask[r] & 1) continue;
            onEdge[r] = 1;
            const double t = std::clamp(dotProduct(m_pos[r] - a, d) / l2, 0.0, 1.0);
            place(r, a + d * t);
        }
    }
    for (const auto& [f, segs] : m_faceSegs[0]) {
        const Tri* t = m_tris[0][f];
        const Na3DPoint c0 = *t->getCorner(0);
        const Na3DPoint n = crossProduct(*t->getCorner(1) - c0, *t->getCorner(2) - c0).normalized();
        for (int s : segs) {
            if (!m_segs[s].alive) continue;
            for (int raw : {m_segs[s].p, m_segs[s].q}) {
                const int r = find(raw);
                if (onEdge[r] || (m_vertexMask[r] & 1)) continue;
                place(r, m_pos[r] - n * dotProduct(m_pos[r] - c0, n));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Faces

template <typename T>
std::vector<int> Cutter<T>::cutFaces(int k) const {
    std::vector<int> out;
    for (const auto& [f, segs] : m_faceSegs[k])
        if (!segs.empty()) out.push_back(f);
    for (const auto& [e, pts] : m_edgePts[k]) {
        if (pts.empty()) continue;
        const Side* s = m_sides[k][e];
        for (const Tri* t : {s->firstTriangle, s->secondTriangle})
            if (t) out.push_back(triIndex(t));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

template <typename T>
typename Cutter<T>::Outcome Cutter<T>::buildFace(FaceWork& w, int k, int f) {
    const Tri* t = m_tris[k][f];
    w.reset(f, k);
    const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1), c2 = *t->getCorner(2);
    const Na3DPoint n = crossProduct(c1 - c0, c2 - c0).normalized();
    w.origin = c0;
    w.u = (c1 - c0).normalized();
    w.v = crossProduct(n, w.u);
    auto to2D = [&](const Na3DPoint& p) {
        const Na3DPoint d = p - w.origin;
        return Na2DPoint(dotProduct(d, w.u), dotProduct(d, w.v));
    };
    auto addPoint = [&](int id, int edge) {
        const int l = w.local(id);
        if (l >= 0) {
            if (edge >= 0 && w.onEdge[l] < 0 && l >= 3) w.onEdge[l] = edge;
            return l;
        }
        return w.add(id, to2D(m_pos[id]), edge);
    };
    int corner[3];
    for (int j = 0; j < 3; ++j) {
        corner[j] = find(vertexId(k, pointIndex(t->getCorner(j))));
        addPoint(corner[j], -1);
    }
    bool any = false;
    // Points on the edges, in order along each edge as the face runs it.
    std::vector<int>* edgeLocal = w.edgeLocal;
    for (int j = 0; j < 3; ++j) {
        auto it = m_edgePts[k].find(sideIndex(t->sides[j]));
        if (it == m_edgePts[k].end()) continue;
        for (int raw : it->second) {
            const int id = find(raw);
            if (id == corner[j] || id == corner[(j + 1) % 3]) continue;
            if (id == corner[(j + 2) % 3]) return Outcome::Failed;
            if (m_vertexMask[id] & (1 << k))
                return Outcome::Failed;  // another vertex of this solid
            const int l = addPoint(id, j);
            if (w.onEdge[l] != j) {
                // On two edges of this face (two points merged from either side of a corner):
                // the point is that corner.
                const int e = w.onEdge[l];
                const int c = (e + 1) % 3 == j ? j : e;
                // At a sharp corner the points near both edges reach far from it.
                bool nearBoth = true;
                for (int edge : {e, j})
                    nearBoth &= pointSegmentDistance2D(w.xy[l], w.xy[edge], w.xy[(edge + 1) % 3]) <=
                                2 * kTol;
                if ((m_pos[id] - m_pos[corner[c]]).length() <=
                    (nearBoth ? m_vertexReach : m_cornerReach)) {
                    if (!unite(id, corner[c])) return Outcome::Failed;
                    return Outcome::Changed;
                }
                // Farther from the corner than a point may move: the corner is so sharp that
                // its two edges lie within the tolerance of each other up to the point (a long
                // sliver, which a curve crosses near its tip). The point stays where it is, on
                // both edges, and the tip of the face between them closes up to it.
                if (!nearBoth || (w.zipCorner >= 0 && w.zipCorner != c)) return Outcome::Failed;
                w.zipCorner = c;
                if (std::find(w.zipPoints.begin(), w.zipPoints.end(), l) == w.zipPoints.end())
                    w.zipPoints.push_back(l);
                any = true;
                continue;
            }
            w.list(j, l);
            any = true;
        }
    }
    if (w.zipCorner >= 0) {
        const Outcome closed = closeUpCorner(w);
        if (closed != Outcome::Clean) return closed;
    }
    // Pieces of the curve inside the face.
    std::vector<std::pair<int, int>>& curve = w.curve;
    std::vector<int>& curveSeg = w.curveSeg;
    auto it = m_faceSegs[k].find(f);
    if (it != m_faceSegs[k].end()) {
        for (int s : it->second) {
            Seg& sg = m_segs[s];
            if (!sg.alive) continue;
            const int p = find(sg.p), q = find(sg.q);
            if (p == q) {
                sg.alive = false;
                continue;
            }
            if (!w.zipped.empty()) {
                // A piece in the closed tip runs along the side its edges became, which the
                // faces beyond them hold; one leaving the tip for the rest of the face cannot be.
                const auto inTip = [&](int id) {
                    return std::find(w.zipped.begin(), w.zipped.end(), id) != w.zipped.end();
                };
                const int stand = w.ids[w.zipCorner];
                if ((inTip(p) || p == stand) && (inTip(q) || q == stand)) continue;
                if (inTip(p) || inTip(q)) return Outcome::Failed;
            }
            for (int id : {p, q})
                if ((m_vertexMask[id] & (1 << k)) && id != corner[0] && id != corner[1] &&
                    id != corner[2])
                    return Outcome::Failed;
            const int lp = addPoint(p, -1), lq = addPoint(q, -1);
            if (w.repeatsCurve(lp, lq)) {
                sg.alive = false;
                continue;
            }
            curve.emplace_back(lp, lq);
            curveSeg.push_back(s);
            any = true;
        }
    }
    if (!any) return Outcome::Uncut;
    // A point registered on an edge but listed as the end of a curve piece only is placed on
    // that edge's list as well.
    for (size_t l = 3; l < w.ids.size(); ++l)
        if (w.onEdge[l] >= 0) w.list(w.onEdge[l], static_cast<int>(l));
    // Boundary pieces.
    for (int j = 0; j < 3; ++j) {
        const Na2DPoint& A = w.xy[j];
        const Na2DPoint& B = w.xy[(j + 1) % 3];
        const double dx = B.x - A.x, dy = B.y - A.y;
        std::vector<int>& list = edgeLocal[j];
        std::sort(list.begin(), list.end(), [&](int x, int y) {
            return (w.xy[x].x - A.x) * dx + (w.xy[x].y - A.y) * dy <
                   (w.xy[y].x - A.x) * dx + (w.xy[y].y - A.y) * dy;
        });
        int prev = j;
        for (int l : list) {
            w.pieces.push_back({prev, l, j, -1, false});
            prev = l;
        }
        w.pieces.push_back({prev, (j + 1) % 3, j, -1, false});
    }
    // The boundary pieces by their ends, for the pieces of the curve that run along them.
    std::vector<std::pair<uint64_t, int>>& boundary = w.boundaryEnds;
    boundary.clear();
    for (size_t i = 0; i < w.pieces.size(); ++i)
        boundary.emplace_back(unorderedPairKey(w.pieces[i].a, w.pieces[i].b), static_cast<int>(i));
    std::sort(boundary.begin(), boundary.end());
    for (size_t i = 0; i < curve.size(); ++i) {
        const auto [lp, lq] = curve[i];
        bool onBoundary = false;
        for (auto at = std::lower_bound(boundary.begin(), boundary.end(),
                                        std::make_pair(unorderedPairKey(lp, lq), 0));
             at != boundary.end() && at->first == unorderedPairKey(lp, lq); ++at) {
            w.pieces[static_cast<size_t>(at->second)].curve = true;
            onBoundary = true;
        }
        if (!onBoundary) w.pieces.push_back({lp, lq, -1, curveSeg[i], true});
    }
    return Outcome::Clean;
}

template <typename T>
typename Cutter<T>::Outcome Cutter<T>::closeUpCorner(FaceWork& w) {
    // The tip between the corner and the farthest of the points on both its edges is no part of
    // the face any more: that point takes the corner's place, and the two edges run from it.
    // Any other point of either edge in the tip lies on both edges too, within the tolerance of
    // the other where the tip is narrower still (it then lies on the side that the tip's two
    // edges become, in the faces beyond them).
    const int c = w.zipCorner;
    const auto from = [&](int x) { return (w.xy[x] - w.xy[c]).length(); };
    int far = w.zipPoints.front();
    for (int x : w.zipPoints)
        if (from(x) > from(far)) far = x;
    const auto isZip = [&](int x) {
        return std::find(w.zipPoints.begin(), w.zipPoints.end(), x) != w.zipPoints.end();
    };
    const Tri* t = m_tris[w.k][w.f];
    bool registered = false;
    for (int edge : {c, (c + 2) % 3}) {
        const int other = edge == c ? (c + 2) % 3 : c;
        for (int x : w.edgeLocal[edge])
            if (!isZip(x) && from(x) <= from(far)) {
                registerOnEdge(w.k, sideIndex(t->sides[other]), w.ids[x]);
                registered = true;
            }
    }
    if (registered) return Outcome::Changed;
    for (int edge : {c, (c + 2) % 3}) {
        std::vector<int>& list = w.edgeLocal[edge];
        list.erase(std::remove_if(list.begin(), list.end(), isZip), list.end());
    }
    w.zipped.push_back(w.ids[c]);
    for (int x : w.zipPoints)
        if (x != far) w.zipped.push_back(w.ids[x]);
    w.ids[c] = w.ids[far];
    w.xy[c] = w.xy[far];
    // Out of the lists, the highest first so that the others keep their places meanwhile.
    std::vector<int> gone = w.zipPoints;
    std::sort(gone.rbegin(), gone.rend());
    for (int l : gone) {
        w.ids.erase(w.ids.begin() + l);
        w.xy.erase(w.xy.begin() + l);
        w.onEdge.erase(w.onEdge.begin() + l);
        w.listed.erase(w.listed.begin() + l);
        for (std::vector<int>& list : w.edgeLocal)
            for (int& x : list)
                if (x > l) --x;
    }
    w.reindex();
    return Outcome::Clean;
}

template <typename T>
typename Cutter<T>::Outcome Cutter<T>::intoSharpCorner(FaceWork& w, size_t l, int c, double reach) {
    const int id = w.ids[l];
    if ((m_pos[id] - m_pos[w.ids[c]]).length() <= reach)
        return unite(id, w.ids[c]) ? Outcome::Changed : Outcome::Failed;
    // Farther from the corner than a point may move: it lies on both edges, and buildFace
    // closes the tip of the face up to it.
    const Tri* t = m_tris[w.k][w.f];
    for (int edge : {c, (c + 2) % 3})
        if (w.onEdge[l] != edge) registerOnEdge(w.k, sideIndex(t->sides[edge]), id);
    return Outcome::Changed;
}

template <typename T>
typename Cutter<T>::Outcome Cutter<T>::checkFace(int k, int f) {
    FaceWork& w = m_check;
    const Outcome built = buildFace(w, k, f);
    if (built != Outcome::Clean) return built;
    const Tri* t = m_tris[k][f];
    const size_t np = w.ids.size();
    auto lift = [&](const Na2DPoint& p) { return w.origin + w.u * p.x + w.v * p.y; };
    auto neighbourEdge = [&](int j) { return sideIndex(t->sides[j]); };

    // Each check below looks at the elements in the order of their lists and acts on the first
    // one that needs it; the cells only leave out elements too far apart to need anything.
    std::vector<std::array<int, 2>>& ends = m_checkEnds;
    ends.clear();
    for (const auto& piece : w.pieces) ends.push_back({piece.a, piece.b});
    m_checkCells.build(w.xy, ends, 4 * kTol);
    std::vector<int>& near = m_checkNear;

    // Points that are one point: a point at a corner, or two points together.
    for (size_t l = 3; l < np; ++l) {
        m_checkCells.pointsAround(w.xy[l], near);
        m_counts.faceTests += near.size();
        for (int ci : near) {
            const size_t c = static_cast<size_t>(ci);
            if (c >= l) break;
            if ((w.xy[l] - w.xy[c]).length() > kTol) continue;
            if (!unite(w.ids[l], w.ids[c])) return Outcome::Failed;
            return Outcome::Changed;
        }
    }
    // A point within the tolerance of both edges at a corner is that corner (at a sharp corner
    // such points reach far from it).
    for (size_t l = 3; l < np; ++l) {
        for (int c = 0; c < 3; ++c) {
            const int before = (c + 2) % 3;  // the edges meeting at corner c
            if (pointSegmentDistance2D(w.xy[l], w.xy[c], w.xy[(c + 1) % 3]) > kTol ||
                pointSegmentDistance2D(w.xy[l], w.xy[before], w.xy[c]) > kTol)
                continue;
            return intoSharpCorner(w, l, c, m_vertexReach);
        }
    }
    // A point close to an edge lies on it; a point beyond an edge does not belong here. A point
    // already on one edge that comes close to the other edge at a corner (a sharp corner) is
    // that corner, once it is so close that the triangulation would take it for a point on
    // the other edge.
    for (size_t l = 3; l < np; ++l) {
        for (int j = 0; j < 3; ++j) {
            if (w.onEdge[l] == j) continue;
            const Na2DPoint& A = w.xy[j];
            const Na2DPoint& B = w.xy[(j + 1) % 3];
            const double len = (B - A).length();
            const double side =
                ((B.x - A.x) * (w.xy[l].y - A.y) - (B.y - A.y) * (w.xy[l].x - A.x)) / len;
            const double d = pointSegmentDistance2D(w.xy[l], A, B);
            if (w.onEdge[l] >= 0) {
                if (d > kCornerTol) continue;
                // Edges onEdge and j meet at the corner they share.
                const int e = w.onEdge[l];
                return intoSharpCorner(w, l, (e + 1) % 3 == j ? j : e, m_vertexReach);
            }
            if (d <= kTol) {
                registerOnEdge(k, neighbourEdge(j), w.ids[l]);
                return Outcome::Changed;
            }
            if (side < -kTol) {
                // Outside, which only a merge can bring about (a point of the curve taken into
                // a vertex of the other solid that lies just beyond this face): a little beyond
                // an edge it is on that edge; near a corner it is the corner.
                if (d <= 2 * kTol) {
                    registerOnEdge(k, neighbourEdge(j), w.ids[l]);
                    return Outcome::Changed;
                }
                int c = 0;
                for (int m = 1; m < 3; ++m)
                    if ((w.xy[l] - w.xy[m]).length() < (w.xy[l] - w.xy[c]).length()) c = m;
                if ((m_pos[w.ids[l]] - m_pos[w.ids[c]]).length() > m_cornerReach ||
                    !unite(w.ids[l], w.ids[c]))
                    return Outcome::Failed;
                return Outcome::Changed;
            }
        }
    }
    // A point close to the inside of a piece divides it.
    for (size_t l = 0; l < np; ++l) {
        m_checkCells.piecesAt(w.xy[l], near);
        m_counts.faceTests += near.size();
        for (int pi : near) {
            const auto& piece = w.pieces[static_cast<size_t>(pi)];
            if (piece.a == static_cast<int>(l) || piece.b == static_cast<int>(l)) continue;
            double param;
            const double d = pointSegmentDistance2D(w.xy[l], w.xy[piece.a], w.xy[piece.b], &param);
            if (d > kTol || param <= 0.0 || param >= 1.0) continue;
            if (piece.edge >= 0) {
                if (l < 3) return Outcome::Failed;  // a corner at another edge: a sliver
                const int e = w.onEdge[l];
                if (e == piece.edge) continue;
                if (e >= 0) {
                    // On one edge and this close to the other edge at a corner: the corner.
                    return intoSharpCorner(w, l, (e + 1) % 3 == piece.edge ? piece.edge : e,
                                           m_cornerReach);
                }
                registerOnEdge(k, neighbourEdge(piece.edge), w.ids[l]);
                return Outcome::Changed;
            }
            if (!m_segs[piece.seg].alive) continue;
            splitSeg(piece.seg, w.ids[l]);
            return Outcome::Changed;
        }
    }
    // Boundary pieces of two edges that cross (a corner moved onto the other solid's vertex
    // past points on its edges): the points beside that corner are the corner.
    for (size_t i = 0; i < w.pieces.size(); ++i) {
        const auto& p = w.pieces[i];
        if (p.edge < 0) continue;
        m_checkCells.piecesMeeting(i, near);
        m_counts.faceTests += near.size();
        for (int ji : near) {
            const size_t j = static_cast<size_t>(ji);
            if (j <= i) continue;
            const auto& q = w.pieces[j];
            if (q.edge < 0 || q.edge == p.edge) continue;
            if (p.a == q.a || p.a == q.b || p.b == q.a || p.b == q.b) continue;
            const Na2DPoint &A = w.xy[p.a], &B = w.xy[p.b], &C = w.xy[q.a], &D = w.xy[q.b];
            if (orient2DSign(A, B, C) * orient2DSign(A, B, D) > 0) continue;
            if (orient2DSign(C, D, A) * orient2DSign(C, D, B) > 0) continue;
            const int c = (p.edge + 1) % 3 == q.edge ? q.edge : p.edge;  // the shared corner
            int best = -1;
            double bestD = m_vertexReach;
            for (int l : {p.a, p.b, q.a, q.b}) {
                if (l < 3) continue;
                const double d = (m_pos[w.ids[l]] - m_pos[w.ids[c]]).length();
                if (d <= bestD) {
                    bestD = d;
                    best = l;
                }
            }
            if (best < 0 || !unite(w.ids[best], w.ids[c])) return Outcome::Failed;
            return Outcome::Changed;
        }
    }
    // Pieces that cross divide each other at the crossing.
    for (size_t i = 0; i < w.pieces.size(); ++i) {
        const auto& p = w.pieces[i];
        if (p.edge >= 0) continue;  // a curve piece against anything
        m_checkCells.piecesMeeting(i, near);
        m_counts.faceTests += near.size();
        for (int ji : near) {
            const size_t j = static_cast<size_t>(ji);
            if (j == i) continue;
            const auto& q = w.pieces[j];
            if (q.edge < 0 && j < i) continue;
            if (p.a == q.a || p.a == q.b || p.b == q.a || p.b == q.b) continue;
            const Na2DPoint &A = w.xy[p.a], &B = w.xy[p.b], &C = w.xy[q.a], &D = w.xy[q.b];
            if (orient2DSign(A, B, C) * orient2DSign(A, B, D) >= 0) continue;
            if (orient2DSign(C, D, A) * orient2DSign(C, D, B) >= 0) continue;
            const double dc = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
            const double dd = (B.x - A.x) * (D.y - A.y) - (B.y - A.y) * (D.x - A.x);
            const double s = dc / (dc - dd);
            const Na2DPoint X(C.x + (D.x - C.x) * s, C.y + (D.y - C.y) * s);
            const int x = newPoint(lift(X));
            splitSeg(p.seg, x);
            if (q.edge >= 0)
                registerOnEdge(k, neighbourEdge(q.edge), x);
            else
                splitSeg(q.seg, x);
            return Outcome::Changed;
        }
    }
    return Outcome::Clean;
}

template <typename T>
bool Cutter<T>::triangulateFace(const FaceWork& w, std::vector<int>& out,
                                TriangulationScratch& scratch) const {
    std::vector<int>& starts = scratch.starts;
    std::vector<int>& ends = scratch.ends;
    std::vector<int>& values = scratch.values;
    starts.clear();
    ends.clear();
    values.clear();
    for (size_t i = 0; i < w.pieces.size(); ++i) {
        starts.push_back(w.pieces[i].a);
        ends.push_back(w.pieces[i].b);
        values.push_back(static_cast<int>(i));
    }
    Na2DHalfEdgeStruct g;
    NaPlanarGraphStatus status = NaPlanarGraphStatus::Partial;
    if (!triangulatePlanarGraph(g, w.xy, starts, ends, values, -1, false, true, &status) ||
        status != NaPlanarGraphStatus::Clean)
        return false;
    using Face = NaHalfEdgeStructBase_Face;
    using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
    // Each face's place in the list is kept in its mark.
    std::vector<Face*>& faces = scratch.faces;
    faces.clear();
    for (Face* f = g.firstFace(); f; f = f->next) {
        HalfEdge* h = f->halfEdge;
        if (h->nextInLoop->nextInLoop->nextInLoop != h) return false;
        Na2DHalfEdgeStruct::F(f)->mark = static_cast<int>(faces.size());
        faces.push_back(f);
    }
    // Inside the face: the triangles left of a boundary piece run in the face's direction, and
    // every triangle reached from them without crossing the boundary.
    std::vector<signed char>& side = scratch.side;
    side.assign(faces.size(), 0);
    std::vector<size_t>& stack = scratch.stack;
    stack.clear();
    for (size_t i = 0; i < faces.size(); ++i) {
        HalfEdge* h = faces[i]->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
            const int val = Na2DHalfEdgeStruct::value(h);
            if (val < 0 || w.pieces[val].edge < 0) continue;
            const int from = Na2DHalfEdgeStruct::V(h->origin)->number;
            const signed char s = from == w.pieces[val].a ? 1 : -1;
            if (side[i] != 0 && side[i] != s) return false;
            if (side[i] == 0) {
                side[i] = s;
                stack.push_back(i);
            }
        }
    }
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        HalfEdge* h = faces[i]->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
            const int val = Na2DHalfEdgeStruct::value(h);
            if ((val >= 0 && w.pieces[val].edge >= 0) || !h->twin) continue;
            const size_t n = static_cast<size_t>(Na2DHalfEdgeStruct::F(h->twin->face)->mark);
            if (side[n] == 0) {
                side[n] = side[i];
                stack.push_back(n);
            } else if (side[n] != side[i]) {
                return false;
            }
        }
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        if (side[i] == 0) return false;
        if (side[i] < 0) continue;
        HalfEdge* h = faces[i]->halfEdge;
        for (int j = 0; j < 3; ++j, h = h->nextInLoop) {
            const int number = Na2DHalfEdgeStruct::V(h->origin)->number;
            if (number < 0 || number >= static_cast<int>(w.ids.size())) return false;
            out.push_back(w.ids[number]);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The whole run

template <typename T>
bool Cutter<T>::run() {
    if (!prepare()) return false;
    const bool closedBefore[2] = {m_solid[0]->isClosed(), m_solid[1]->isClosed()};

    // Pairs of triangles and the pieces of the curve each pair finds.
    std::vector<std::pair<int, int>> pairs;
    findPairs(pairs, m_counts.boxTests);
    m_counts.trianglePairs = pairs.size();
    std::vector<std::vector<PairSeg>> found((pairs.size() + 255) / 256);
    NaParallelForBlocks(0, pairs.size(), 256, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            intersectPair(pairs[i].first, pairs[i].second, found[first / 256]);
    });

    // One name, one position: ids for the points, registrations on edges, unique segments.
    struct SegKeyHash {
        size_t operator()(const std::array<int, 6>& k) const {
            size_t h = 0;
            for (int v : k) h = h * 1000003u ^ std::hash<int>()(v);
            return h;
        }
    };
    std::unordered_set<std::array<int, 6>, SegKeyHash> seen;
    // Each piece found names at most two new points and makes one segment: room for them all
    // at once, so that the point arrays (as long as both solids' vertices) are not moved while
    // they grow.
    size_t pieces = 0;
    for (const auto& list : found) pieces += list.size();
    seen.reserve(pieces);
    m_segs.reserve(pieces);
    m_pos.reserve(m_pos.size() + 2 * pieces + 1024);
    m_parent.reserve(m_pos.capacity());
    m_vertexSolid.reserve(m_pos.capacity());
    m_vertexMask.reserve(m_pos.capacity());
    for (const auto& list : found) {
        for (const PairSeg& ps : list) {
            int id[2];
            for (int e = 0; e < 2; ++e) {
                id[e] = idOfKey(ps.end[e].key);
                for (int k = 0; k < 2; ++k) {
                    const Loc& l = ps.end[e].on[k];
                    if (l.kind == kVertex) {
                        const int v = vertexId(k, l.id);
                        if (find(v) != find(id[e]) && !unite(v, id[e])) return false;
                    } else if (l.kind == kEdge) {
                        registerOnEdge(k, l.id, id[e]);
                    }
                }
            }
            if (id[0] == id[1]) continue;
            const std::array<int, 6> key = {std::min(id[0], id[1]), std::max(id[0], id[1]),
                                            ps.sup[0].kind,         ps.sup[0].id,
                                            ps.sup[1].kind,         ps.sup[1].id};
            if (!seen.insert(key).second) continue;
            addSeg(id[0], id[1], ps.sup);
        }
    }
    // What only the naming needed goes before the faces are worked on.
    pairs = {};
    found = {};
    seen = {};
    m_keyId = {};
    mergeNearPoints();

    // Make every face's points and pieces clean for its triangulation; changes spread to the
    // faces that share the points and pieces, so whole passes repeat until one changes nothing.
    bool clean = false;
    for (int pass = 0; pass < 64 && !clean; ++pass) {
        clean = true;
        keepFirstSolidsShape();
        for (int k = 0; k < 2; ++k) {
            for (int f : cutFaces(k)) {
                for (int step = 0; step < 64; ++step) {
                    const Outcome o = checkFace(k, f);
                    if (o == Outcome::Failed) return false;
                    if (o != Outcome::Changed) break;
                    clean = false;
                }
            }
        }
    }
    if (!clean) return false;

    // Triangulate every cut face, a batch at a time: each batch's faces are built in order,
    // then triangulated side by side, and only their triangles are kept, in one list.
    struct CutFace {
        int k, f;
        T value;
        size_t first, last;  // its triangles' points in cutTris
    };
    const std::vector<int> cut[2] = {cutFaces(0), cutFaces(1)};
    std::vector<CutFace> work;
    work.reserve(cut[0].size() + cut[1].size());
    std::vector<int> cutTris;
    constexpr size_t kBatch = 4096;
    std::vector<FaceWork> batch(std::min(kBatch, work.capacity()));
    std::vector<std::vector<int>> batchTris(batch.size());
    std::vector<char> batchOk(batch.size());
    size_t inBatch = 0;
    const auto triangulateBatch = [&] {
        NaParallelForBlocks(0, inBatch, 8, [&](size_t first, size_t last) {
            TriangulationScratch scratch;
            for (size_t i = first; i < last; ++i) {
                batchTris[i].clear();
                batchOk[i] = triangulateFace(batch[i], batchTris[i], scratch);
            }
        });
        for (size_t i = 0; i < inBatch; ++i) {
            if (!batchOk[i]) return false;
            CutFace& item = work[work.size() - inBatch + i];
            item.first = cutTris.size();
            cutTris.insert(cutTris.end(), batchTris[i].begin(), batchTris[i].end());
            item.last = cutTris.size();
        }
        inBatch = 0;
        return true;
    };
    for (int k = 0; k < 2; ++k) {
        for (int f : cut[k]) {
            const Outcome o = buildFace(batch[inBatch], k, f);
            if (o == Outcome::Uncut) continue;
            if (o != Outcome::Clean) return false;
            work.push_back({k, f, m_tris[k][f]->value, 0, 0});
            if (++inBatch == batch.size() && !triangulateBatch()) return false;
        }
    }
    if (inBatch > 0 && !triangulateBatch()) return false;
    batch.clear();
    batch.shrink_to_fit();
    batchTris.clear();
    batchTris.shrink_to_fit();

    // How far the surfaces moved: b's vertices from where they were, and every point of a cut
    // face's pieces from the plane of that face as it was.
    for (size_t i = 0; i < m_points[1].size(); ++i)
        m_displacement =
            std::max(m_displacement,
                     (m_pos[find(vertexId(1, static_cast<int>(i)))] - m_originalB[i]).length());
    for (const CutFace& item : work) {
        const Tri* t = m_tris[item.k][item.f];
        Na3DPoint c[3];
        for (int j = 0; j < 3; ++j) {
            const Pt* corner = t->getCorner(j);
            c[j] = item.k == 0 ? Na3DPoint(corner->x, corner->y, corner->z)
                               : m_originalB[static_cast<size_t>(pointIndex(corner))];
        }
        const Na3DPoint n = crossProduct(c[1] - c[0], c[2] - c[0]).normalized();
        for (size_t i = item.first; i < item.last; ++i)
            m_displacement =
                std::max(m_displacement, std::fabs(dotProduct(m_pos[cutTris[i]] - c[0], n)));
    }

    // Replace the cut faces by their pieces.
    std::vector<char> isCut[2] = {std::vector<char>(m_tris[0].size(), 0),
                                  std::vector<char>(m_tris[1].size(), 0)};
    for (const CutFace& item : work) isCut[item.k][item.f] = 1;
    // The pieces of the curve by their ends, each once, in the order of the segments: only the
    // sides that lie on them are kept below.
    std::unordered_set<uint64_t> curve;
    std::vector<uint64_t> curveOrder;
    curve.reserve(m_segs.size());
    for (const Seg& sg : m_segs) {
        if (!sg.alive) continue;
        const int p = find(sg.p), q = find(sg.q);
        if (p == q) continue;
        const uint64_t key = unorderedPairKey(p, q);
        if (curve.insert(key).second) curveOrder.push_back(key);
    }
    // Triangles of both solids on the same three points: the two surfaces lie on each other
    // there, and the triangle's sides are where they part. (A curve that runs within the
    // tolerance of an edge of each solid for a short stretch leaves a sliver between that
    // stretch and the piece before it, in the faces of both.) Those sides join the curve, as the
    // outline of faces lying on each other does, so that each such triangle is a region of its
    // own, which the Boolean operations keep once or drop as the two face; otherwise it would go
    // with its neighbours in each solid and could be kept twice, back to back.
    std::vector<std::pair<int, int>> coincidentUncut;  // solid and triangle, of faces not cut
    {
        struct Corners {
            std::array<int, 3> id;  // sorted
            int k, f;               // f: the uncut triangle, or -1 for a cut face's piece
            bool operator<(const Corners& o) const {
                return id != o.id ? id < o.id : k < o.k;
            }
        };
        std::vector<Corners> all;
        for (const CutFace& item : work)
            for (size_t i = item.first; i + 2 < item.last; i += 3) {
                Corners c{{cutTris[i], cutTris[i + 1], cutTris[i + 2]}, item.k, -1};
                std::sort(c.id.begin(), c.id.end());
                all.push_back(c);
            }
        std::vector<char> onCurve(m_pos.size(), 0);
        for (const uint64_t key : curveOrder) onCurve[key >> 32] = onCurve[key & 0xFFFFFFFFu] = 1;
        for (int k = 0; k < 2; ++k)
            for (size_t f = 0; f < m_tris[k].size(); ++f) {
                if (isCut[k][f]) continue;
                Corners c{{}, k, static_cast<int>(f)};
                bool touches = true;
                for (int j = 0; j < 3 && touches; ++j) {
                    c.id[j] = find(vertexId(k, pointIndex(m_tris[k][f]->getCorner(j))));
                    touches = onCurve[c.id[j]] != 0;
                }
                if (!touches) continue;
                std::sort(c.id.begin(), c.id.end());
                all.push_back(c);
            }
        std::sort(all.begin(), all.end());
        for (size_t i = 0; i < all.size();) {
            size_t end = i + 1;
            while (end < all.size() && all[end].id == all[i].id) ++end;
            if (all[i].k != all[end - 1].k) {
                const std::array<int, 3>& id = all[i].id;
                for (int j = 0; j < 3; ++j) {
                    const uint64_t key = unorderedPairKey(id[j], id[(j + 1) % 3]);
                    if (curve.insert(key).second) curveOrder.push_back(key);
                }
                for (size_t m = i; m < end; ++m)
                    if (all[m].f >= 0) coincidentUncut.emplace_back(all[m].k, all[m].f);
            }
            i = end;
        }
    }
    // The sides on the curve: those that stay (on edges neither of whose faces is cut) and
    // those of the cut faces' pieces.
    std::unordered_map<uint64_t, Side*> sideOf[2];
    for (int k = 0; k < 2; ++k) sideOf[k].reserve(curve.size());
    for (const auto& [k, f] : coincidentUncut) {
        const Tri* t = m_tris[k][static_cast<size_t>(f)];
        for (int j = 0; j < 3; ++j)
            sideOf[k][unorderedPairKey(find(vertexId(k, pointIndex(t->getCorner(j)))),
                                       find(vertexId(k, pointIndex(t->getCorner((j + 1) % 3)))))] =
                t->sides[j];
    }
    for (int k = 0; k < 2; ++k) {
        for (const auto& [e, segs] : m_edgeSegs[k]) {
            Side* s = m_sides[k][e];
            bool cut = false;
            for (const Tri* t : {s->firstTriangle, s->secondTriangle})
                if (t && isCut[k][triIndex(t)]) cut = true;
            if (cut) continue;
            const int p = find(vertexId(k, pointIndex(s->start)));
            const int q = find(vertexId(k, pointIndex(s->end)));
            const uint64_t key = unorderedPairKey(p, q);
            if (curve.count(key)) sideOf[k][key] = s;
        }
    }
    // Vertices of the second solid that became one point with a vertex of the first.
    for (size_t i = 0; i < m_points[1].size(); ++i) {
        const Na3DPoint& p = m_pos[find(vertexId(1, static_cast<int>(i)))];
        Pt* tag = m_points[1][i];
        tag->x = p.x;
        tag->y = p.y;
        tag->z = p.z;
    }
    // What finding the curve needed goes before the pieces are put in.
    clearSlots();
    for (int k = 0; k < 2; ++k) {
        m_faceSegs[k] = {};
        m_edgePts[k] = {};
        m_edgeSegs[k] = {};
    }
    m_segs = {};
    m_parent = {};
    m_vertexSolid = {};
    m_vertexMask = {};
    m_originalB = {};
    m_check = FaceWork();
    m_checkCells = SolidCutFaceCells();
    m_checkEnds = {};
    m_checkNear = {};
    for (const CutFace& item : work) {
        auto* record = new NaTSForCutting_TAddedDataForCut;
        record->erase = 1;
        m_solid[item.k]->getTriangleTag(item.f)->addedData = record;
    }
    // Each solid takes its pieces in the order of its cut faces (which come first for the
    // first solid): the two share nothing, so they do it side by side when both have many.
    const size_t firstOfB = static_cast<size_t>(
        std::find_if(work.begin(), work.end(), [](const CutFace& c) { return c.k == 1; }) -
        work.begin());
    bool added[2] = {true, true};
    const auto putIn = [&](size_t k) {
        NaTSForCutting<T>& s = *m_solid[k];
        size_t more = 0;
        for (size_t i = k == 0 ? 0 : firstOfB; i < (k == 0 ? firstOfB : work.size()); ++i)
            more += (work[i].last - work[i].first) / 3;
        s.reserveMore(more);
        s.unlock();
        for (size_t i = k == 0 ? 0 : firstOfB; i < (k == 0 ? firstOfB : work.size()); ++i) {
            const CutFace& item = work[i];
            const int* tris = cutTris.data() + item.first;
            for (size_t j = 0; j + 2 < item.last - item.first; j += 3) {
                const int id[3] = {tris[j], tris[j + 1], tris[j + 2]};
                if (!s.addTriangle(Na3DTriangle(m_pos[id[0]], m_pos[id[1]], m_pos[id[2]]),
                                   item.value)) {
                    added[k] = false;
                    continue;
                }
                Tri* t = s.getTriangleTag(s.getTriangleCount() - 1);
                for (int c = 0; c < 3; ++c) {
                    const uint64_t key = unorderedPairKey(id[c], id[(c + 1) % 3]);
                    if (curve.count(key)) sideOf[k][key] = t->sides[c];
                }
            }
        }
        s.releaseEmptyOpenSideIndex();
    };
    constexpr size_t kFacesForTwoThreads = 1024;
    if (std::min(firstOfB, work.size() - firstOfB) >= kFacesForTwoThreads) {
        NaParallelFor(2, 1, putIn);
    } else {
        putIn(0);
        putIn(1);
    }
    bool ok = added[0] && added[1];

    // Pair the sides that lie on one piece of the curve.
    for (const uint64_t key : curveOrder) {
        auto a = sideOf[0].find(key);
        auto b = sideOf[1].find(key);
        if (a == sideOf[0].end() || b == sideOf[1].end()) {
            ok = false;
            continue;
        }
        if (a->second->addedData || b->second->addedData) continue;
        m_solid[0]->markCutSide(a->second, b->second);
        m_solid[1]->markCutSide(b->second, a->second);
    }
    // The pieces of a cut face must meet their neighbours everywhere: a closed solid stays
    // closed.
    for (int k = 0; k < 2; ++k)
        if (closedBefore[k] && !m_solid[k]->isClosed()) ok = false;
    return ok;
}

}  // namespace

template <typename T>
bool cutSolidCopiesByEachOther(NaTSForCutting<T>& a, NaTSForCutting<T>& b, double maxMove,
                               double* displacement, size_t* trianglePairs,
                               NaSolidCutCounts* counts) {
    Cutter<T> cutter(a, b, maxMove);
    const bool ok = cutter.run();
    if (displacement) *displacement = cutter.displacement();
    if (trianglePairs) *trianglePairs = cutter.counts().trianglePairs;
    if (counts) *counts = cutter.counts();
    return ok;
}

template bool cutSolidCopiesByEachOther(NaTSForCutting<char>&, NaTSForCutting<char>&, double,
                                        double*, size_t*, NaSolidCutCounts*);
template bool cutSolidCopiesByEachOther(NaTSForCutting<NaOpenGLFrame_TextureData*>&,
                                        NaTSForCutting<NaOpenGLFrame_TextureData*>&, double,
                                        double*, size_t*, NaSolidCutCounts*);
