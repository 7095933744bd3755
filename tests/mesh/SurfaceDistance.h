#pragma once
// How far one surface lies from another, for the reduction's tests and the benchmarks that
// compare reductions: the distance from a point to the nearest triangle of a surface, through a
// grid of cells about the size of a triangle, and points spread over a surface to measure from.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

namespace surface_distance {

inline double pointTriangle(const Na3DPoint& p, const Na3DPoint& a, const Na3DPoint& b,
                            const Na3DPoint& c) {
    const Na3DPoint ab = b - a, ac = c - a, ap = p - a;
    const Na3DPoint n = crossProduct(ab, ac);
    const double n2 = n.squaredLength();
    if (n2 > 0) {
        // Inside the triangle's prism: the distance to its plane.
        const double u = dotProduct(crossProduct(ap, ac), n) / n2;
        const double v = dotProduct(crossProduct(ab, ap), n) / n2;
        if (u >= 0 && v >= 0 && u + v <= 1) return std::fabs(dotProduct(ap, n)) / std::sqrt(n2);
    }
    auto toSegment = [&p](const Na3DPoint& s, const Na3DPoint& e) {
        const Na3DPoint d = e - s;
        const double l2 = d.squaredLength();
        const double t = l2 > 0 ? std::clamp(dotProduct(p - s, d) / l2, 0.0, 1.0) : 0.0;
        return (s + d * t - p).length();
    };
    return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
}

// The least and the greatest corner of the box around the triangles.
inline std::pair<Na3DPoint, Na3DPoint> bounds(const std::vector<Na3DTriangle>& triangles) {
    Na3DPoint lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const Na3DTriangle& t : triangles)
        for (const Na3DPoint& q : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
            lo = Na3DPoint(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Na3DPoint(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
    return {lo, hi};
}

// The triangles of a surface in a grid of cells, for nearest-triangle queries.
class TriangleGrid {
public:
    explicit TriangleGrid(const std::vector<Na3DTriangle>& triangles)
        : m_triangles(triangles), m_seen(triangles.size(), 0) {
        const auto [lo, hi] = bounds(triangles);
        m_lo = lo;
        const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-12});
        m_n = std::clamp(static_cast<int>(std::cbrt(4.0 * static_cast<double>(triangles.size()))),
                         1, 96);
        m_cell = extent / m_n * 1.0000001;
        m_cells.resize(static_cast<size_t>(m_n) * m_n * m_n);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const Na3DTriangle& t = triangles[i];
            const Na3DPoint q[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
            int a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                double mn = 1e300, mx = -1e300;
                for (const Na3DPoint& v : q) {
                    mn = std::min(mn, coordinate(v, k));
                    mx = std::max(mx, coordinate(v, k));
                }
                a[k] = index(mn, k);
                b[k] = index(mx, k);
            }
            // Only the cells the triangle passes through: a long thin triangle's box holds
            // many cells it comes nowhere near.
            const bool one = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
            for (int x = a[0]; x <= b[0]; ++x)
                for (int y = a[1]; y <= b[1]; ++y)
                    for (int z = a[2]; z <= b[2]; ++z) {
                        const Na3DPoint centre =
                            m_lo + Na3DPoint(x + 0.5, y + 0.5, z + 0.5) * m_cell;
                        if (one || pointTriangle(centre, q[0], q[1], q[2]) <= 0.87 * m_cell)
                            m_cells[(static_cast<size_t>(x) * m_n + y) * m_n + z].push_back(
                                static_cast<int>(i));
                    }
        }
    }

    // The distance from p to the nearest triangle, and that triangle's index (-1 for none):
    // rings of cells until the nearest found lies within the cells searched.
    std::pair<double, int> nearest(const Na3DPoint& p) {
        double best = 1e300;
        int which = -1;
        const int cx = index(p.x, 0), cy = index(p.y, 1), cz = index(p.z, 2);
        for (int r = 0; r <= m_n; ++r) {
            for (int x = std::max(0, cx - r); x <= std::min(m_n - 1, cx + r); ++x)
                for (int y = std::max(0, cy - r); y <= std::min(m_n - 1, cy + r); ++y)
                    for (int z = std::max(0, cz - r); z <= std::min(m_n - 1, cz + r); ++z) {
                        if (std::max({std::abs(x - cx), std::abs(y - cy), std::abs(z - cz)}) != r)
                            continue;
                        for (int i : m_cells[(static_cast<size_t>(x) * m_n + y) * m_n + z]) {
                            if (m_seen[static_cast<size_t>(i)]) continue;
                            m_seen[static_cast<size_t>(i)] = 1;
                            m_looked.push_back(i);
                            const Na3DTriangle& t = m_triangles[static_cast<size_t>(i)];
                            const double d =
                                pointTriangle(p, t.getPoint0(), t.getPoint1(), t.getPoint2());
                            if (d < best) {
                                best = d;
                                which = i;
                            }
                        }
                    }
            if (best <= r * m_cell) break;
        }
        for (int i : m_looked) m_seen[static_cast<size_t>(i)] = 0;
        m_looked.clear();
        return {best, which};
    }

private:
    static double coordinate(const Na3DPoint& v, int k) {
        return k == 0 ? v.x : k == 1 ? v.y : v.z;
    }
    int index(double v, int k) const {
        return std::clamp(static_cast<int>((v - coordinate(m_lo, k)) / m_cell), 0, m_n - 1);
    }

    const std::vector<Na3DTriangle>& m_triangles;
    std::vector<std::vector<int>> m_cells;
    std::vector<char> m_seen;
    std::vector<int> m_looked;
    Na3DPoint m_lo;
    int m_n = 1;
    double m_cell = 1;
};

// Mean and largest distance from every point to the nearest of the triangles.
inline std::pair<double, double> toSurface(const std::vector<Na3DPoint>& points,
                                           const std::vector<Na3DTriangle>& triangles) {
    TriangleGrid grid(triangles);
    double sum = 0, worst = 0;
    for (const Na3DPoint& p : points) {
        const double d = grid.nearest(p).first;
        sum += d;
        worst = std::max(worst, d);
    }
    return {points.empty() ? 0.0 : sum / static_cast<double>(points.size()), worst};
}

// Points spread over the triangles: the corners and the centre, and on a triangle longer than
// `spacing` a grid of barycentric points about that far apart (at most 24 steps along a side).
inline std::vector<Na3DPoint> samples(const std::vector<Na3DTriangle>& triangles, double spacing) {
    std::vector<Na3DPoint> out;
    for (const Na3DTriangle& t : triangles) {
        const Na3DPoint a = t.getPoint0(), b = t.getPoint1(), c = t.getPoint2();
        const double longest = std::sqrt(
            std::max({(b - a).squaredLength(), (c - b).squaredLength(), (a - c).squaredLength()}));
        const int n = std::clamp(static_cast<int>(std::ceil(longest / spacing)), 1, 24);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j)
                out.push_back(a + (b - a) * (static_cast<double>(i) / n) +
                              (c - a) * (static_cast<double>(j) / n));
        // The centre, which a triangle of one cell has no grid point at.
        if (n == 1) out.push_back((a + b + c) * (1.0 / 3.0));
    }
    return out;
}

}  // namespace surface_distance
