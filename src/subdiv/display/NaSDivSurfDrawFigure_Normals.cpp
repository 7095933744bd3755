// The normals of the display grids.
#include <algorithm>
#include <cmath>
#include <vector>

#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/display/NaSDivSurfGridMath.h"

namespace {

// A sum of cells' cross products that is no longer than this share of the mesh's mean cell area
// is what the rounding of the single-precision cells left of terms that cancel: it has no
// direction. Measured against the mesh's own cells, a part drawn in metres gets the normals the
// same part drawn in millimetres has.
constexpr double kNoDirection = 1e-6;

// Sums are kept in double and stored as float.
struct D3 {
    double x = 0, y = 0, z = 0;
    void add(NaV3 v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void add(const D3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    // The unit vector, or zero for a sum no longer than `least`.
    NaV3 unit(double least) const {
        const double len = std::sqrt(x * x + y * y + z * z);
        if (!(len > least)) return {};
        return {static_cast<float>(x / len), static_cast<float>(y / len),
                static_cast<float>(z / len)};
    }
};

}  // namespace

void NaSDivSurfDrawFigure::recalcNormals() {
    const size_t F = m_faces.size();
    if (F == 0) return;
    const int n = m_n;
    const int nn = n * n;
    const int inner = n - 2;
    const size_t S = 4 * F;
    const auto& twin = m_topo.twin;
    const auto& crease = m_topo.crease;
    auto P = [&](size_t f, int i) {
        const float* g = m_faces[f]->grids;
        return NaV3{g[i], g[nn + i], g[2 * nn + i]};
    };
    makeNormalGrids();
    // The mean area of a cell: each face's grid spans the parallelogram of its two sides from
    // its first corner, in (n - 1)^2 cells.
    double area = 0;
    for (size_t f = 0; f < F; ++f) {
        const NaV3 o = P(f, 0);
        const NaV3 a = P(f, n - 1) - o, b = P(f, nn - n) - o;
        const NaV3 c = cross(a, b);
        area += std::sqrt(double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z);
    }
    const double least = kNoDirection * area / (static_cast<double>(F) * (n - 1) * (n - 1));
    auto putN = [&](size_t f, int i, NaV3 v) {
        float* g = m_faces[f]->normals;
        g[i] = v.x;
        g[nn + i] = v.y;
        g[2 * nn + i] = v.z;
    };
    // The contribution of the cell of face f at corner s: its two sides from the corner, crossed.
    auto cornerCell = [&](size_t f, int s) {
        const NaV3 p = P(f, naSidePoint(s, 0, 0, n));
        return cross(P(f, naSidePoint(s, 1, 0, n)) - p, P(f, naSidePoint(s, 0, 1, n)) - p);
    };

    // Side points: the two cells of the own face touching each point, per side.
    std::vector<D3> sideSum(S * static_cast<size_t>(std::max(inner, 0)));
    for (size_t f = 0; f < F; ++f) {
        for (int s = 0; s < 4 && inner > 0; ++s) {
            const size_t h = 4 * f + static_cast<size_t>(s);
            for (int k = 1; k <= inner; ++k) {
                const NaV3 p = P(f, naSidePoint(s, k, 0, n));
                const NaV3 a = P(f, naSidePoint(s, k + 1, 0, n)) - p;
                const NaV3 b = P(f, naSidePoint(s, k, 1, n)) - p;
                const NaV3 c = P(f, naSidePoint(s, k - 1, 0, n)) - p;
                D3& sum = sideSum[h * static_cast<size_t>(inner) + static_cast<size_t>(k - 1)];
                sum.add(cross(a, b));
                sum.add(cross(b, c));
            }
        }
        // Interior points.
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j) {
                const NaV3 p = P(f, i * n + j);
                const NaV3 r = P(f, i * n + j + 1) - p;
                const NaV3 d = P(f, (i + 1) * n + j) - p;
                const NaV3 l = P(f, i * n + j - 1) - p;
                const NaV3 u = P(f, (i - 1) * n + j) - p;
                D3 sum;
                sum.add(cross(r, d));
                sum.add(cross(d, l));
                sum.add(cross(l, u));
                sum.add(cross(u, r));
                putN(f, i * n + j, sum.unit(least));
            }
    }
    // Shared sides get the sum of both faces' cells, creases and borders their own.
    if (inner > 0) {
        std::vector<char> done(S, 0);
        for (size_t h = 0; h < S; ++h) {
            if (done[h]) continue;
            done[h] = 1;
            const int t = twin[h];
            D3* own = &sideSum[h * static_cast<size_t>(inner)];
            if (t < 0 || crease[h] || crease[static_cast<size_t>(t)]) {
                for (int k = 0; k < inner; ++k)
                    putN(h / 4, naSidePoint(static_cast<int>(h % 4), k + 1, 0, n),
                         own[k].unit(least));
                continue;
            }
            done[static_cast<size_t>(t)] = 1;
            D3* other = &sideSum[static_cast<size_t>(t) * static_cast<size_t>(inner)];
            for (int k = 0; k < inner; ++k) {
                D3 sum = own[k];
                sum.add(other[inner - 1 - k]);
                const NaV3 u = sum.unit(least);
                putN(h / 4, naSidePoint(static_cast<int>(h % 4), k + 1, 0, n), u);
                putN(static_cast<size_t>(t) / 4, naSidePoint(t % 4, inner - k, 0, n), u);
            }
        }
    }

    // Corners: smooth over every face around the vertex, or per sector between crease edges
    // (and at cusps).
    const size_t V = m_topo.cusp.size();
    std::vector<int> creaseCount(V, 0);
    for (size_t h = 0; h < S; ++h)
        if (crease[h] && twin[h] >= 0) ++creaseCount[static_cast<size_t>(m_topo.corner[h])];
    std::vector<int> fan;
    for (size_t v = 0; v < V; ++v) {
        const int begin = m_topo.fanStart[v], end = m_topo.fanStart[v + 1];
        if (begin == end) continue;
        if (!m_topo.cusp[v] && creaseCount[v] == 0) {
            D3 sum;
            for (int e = begin; e < end; ++e) {
                const int h = m_topo.fanSides[static_cast<size_t>(e)];
                sum.add(cornerCell(static_cast<size_t>(h / 4), h % 4));
            }
            const NaV3 u = sum.unit(least);
            for (int e = begin; e < end; ++e) {
                const int h = m_topo.fanSides[static_cast<size_t>(e)];
                putN(static_cast<size_t>(h / 4), naSidePoint(h % 4, 0, 0, n), u);
            }
            continue;
        }
        // Sectors: the fan from a leaving crease (when the fan is closed), cut after every pair
        // whose entering half-edge is a crease.
        fan.assign(m_topo.fanSides.begin() + begin, m_topo.fanSides.begin() + end);
        if (!m_topo.fanOpen[v]) {
            for (size_t i = 0; i < fan.size(); ++i)
                if (crease[static_cast<size_t>(fan[i])]) {
                    std::rotate(fan.begin(), fan.begin() + static_cast<long>(i), fan.end());
                    break;
                }
        }
        size_t start = 0;
        for (size_t i = 0; i < fan.size(); ++i) {
            const int h = fan[i];
            const int entering = (h / 4) * 4 + (h % 4 + 3) % 4;
            const bool last = i + 1 == fan.size() || crease[static_cast<size_t>(entering)];
            if (!last) continue;
            D3 sum;
            for (size_t k = start; k <= i; ++k)
                sum.add(cornerCell(static_cast<size_t>(fan[k] / 4), fan[k] % 4));
            const NaV3 u = sum.unit(least);
            for (size_t k = start; k <= i; ++k)
                putN(static_cast<size_t>(fan[k] / 4), naSidePoint(fan[k] % 4, 0, 0, n), u);
            start = i + 1;
        }
    }
}
