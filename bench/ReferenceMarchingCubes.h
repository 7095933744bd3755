#pragma once

// A plain marching cubes over a dense lattice, the yardstick of the metaball polygoniser: every
// lattice point of the factors' joint box gets its field value (each factor added into the points
// of its own box), every cell with mixed signs is looked up in the polygon table, one vertex is
// made per crossed lattice edge (placed and snapped as the polygoniser places it) and each
// polygon is fanned into triangles. With normals, a vertex gets the field gradient by forward
// differences of 0.0005, the factors near it found through a coarse grid of bins. The field is
// taken at double-precision points (the lattice points, the single-precision vertices plus the
// step), as the polygoniser takes it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "implicit/NaImplicitCaseTable.h"
#include "implicit/NaImplicitFactor.h"

template <class T>
struct NaRefMarchingCubes {
    using Factor = NaImplicitFactor<T>;
    std::vector<float> p, n;  // x, y, z per vertex (normals only when asked for)
    std::vector<int> tri;     // three vertices per triangle, outwards by the right-hand rule

    void run(const std::vector<Factor*>& factors, const double o[3], const double s[3], double iso,
             double snap, bool normals) {
        p.clear(), n.clear(), tri.clear();
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        std::vector<double> boxes(factors.size() * 6);
        for (size_t f = 0; f < factors.size(); ++f) {
            double* b = &boxes[f * 6];
            factors[f]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], b[a + 3]), hi[a] = std::max(hi[a], b[a]);
        }
        if (factors.empty()) return;
        int g0[3], N[3];  // first lattice point and point count per axis, one spare all round
        for (int a = 0; a < 3; ++a) {
            g0[a] = static_cast<int>(std::floor((lo[a] - o[a]) / s[a])) - 1;
            N[a] = static_cast<int>(std::floor((hi[a] - o[a]) / s[a])) + 3 - g0[a];
        }
        auto at = [&](int a, int i) { return o[a] + (g0[a] + i) * s[a]; };
        auto id = [&](int i, int j, int k) { return (static_cast<size_t>(k) * N[1] + j) * N[0] + i; };
        std::vector<double> v(static_cast<size_t>(N[0]) * N[1] * N[2], 0.0);
        for (size_t f = 0; f < factors.size(); ++f) {
            const double* b = &boxes[f * 6];
            int r0[3], r1[3];
            for (int a = 0; a < 3; ++a) {
                r0[a] = std::max(0, static_cast<int>(std::floor((b[a + 3] - o[a]) / s[a])) - g0[a]);
                r1[a] = std::min(N[a] - 1, static_cast<int>(std::ceil((b[a] - o[a]) / s[a])) - g0[a]);
            }
            for (int k = r0[2]; k <= r1[2]; ++k)
                for (int j = r0[1]; j <= r1[1]; ++j)
                    for (int i = r0[0]; i <= r1[0]; ++i)
                        v[id(i, j, k)] += factors[f]->evaluate(at(0, i), at(1, j), at(2, k));
        }
        for (double& x : v) x -= iso;
        // Bins of 8 cells listing the factors whose boxes meet them, for the normals' evaluations.
        const int B[3] = {N[0] / 8 + 1, N[1] / 8 + 1, N[2] / 8 + 1};
        std::vector<std::vector<Factor*>> bins(normals ? static_cast<size_t>(B[0]) * B[1] * B[2] : 0);
        auto binOf = [&](int a, double x) {
            return std::clamp(static_cast<int>(std::floor((x - o[a]) / s[a])) - g0[a], 0, N[a] - 1) / 8;
        };
        for (size_t f = 0; normals && f < factors.size(); ++f) {
            const double* b = &boxes[f * 6];
            for (int k = binOf(2, b[5]); k <= binOf(2, b[2]); ++k)
                for (int j = binOf(1, b[4]); j <= binOf(1, b[1]); ++j)
                    for (int i = binOf(0, b[3]); i <= binOf(0, b[0]); ++i)
                        bins[(static_cast<size_t>(k) * B[1] + j) * B[0] + i].push_back(factors[f]);
        }
        auto field = [&](const std::vector<Factor*>& near, double x, double y, double z) {
            double sum = 0;
            for (Factor* f : near) sum += f->evaluate(x, y, z);
            return sum - iso;
        };
        // One vertex per crossed lattice edge: edge slots per lattice point and axis.
        std::vector<int> edge(v.size() * 3, -1);
        const int step[3] = {1, N[0], N[0] * N[1]};
        auto vertex = [&](int i, int j, int k, int a, int b) {
            if (a > b) std::swap(a, b);
            const int ci[3] = {i + (a & 1), j + ((a >> 1) & 1), k + ((a >> 2) & 1)};
            const int axis = (a ^ b) >> 1;  // 1, 2, 4 -> x, y, z
            const size_t pa = id(ci[0], ci[1], ci[2]), pb = pa + step[axis];
            int& slot = edge[pa * 3 + axis];
            if (slot >= 0) return slot;
            const double L = std::fabs(v[pa]), M = std::fabs(v[pb]), sum = L + M;
            double t = 0.5;
            if (sum > 0.00005f) t = L / sum < snap ? 0 : M / sum < snap ? 1 : L / sum;
            slot = static_cast<int>(p.size() / 3);
            float q[3];
            for (int c = 0; c < 3; ++c) {
                const double x0 = o[c] + (g0[c] + ci[c]) * s[c], x1 = o[c] + (g0[c] + ci[c] + 1) * s[c];
                q[c] = static_cast<float>(c == axis ? x0 + t * (x1 - x0) : x0);
                p.push_back(q[c]);
            }
            if (!normals) return slot;
            const std::vector<Factor*>& near =
                bins[(static_cast<size_t>(binOf(2, q[2])) * B[1] + binOf(1, q[1])) * B[0] + binOf(0, q[0])];
            const double h = 0.0005f;
            const double f0 = field(near, q[0], q[1], q[2]);
            const float g[3] = {static_cast<float>(f0 - field(near, q[0] + h, q[1], q[2])),
                                static_cast<float>(f0 - field(near, q[0], q[1] + h, q[2])),
                                static_cast<float>(f0 - field(near, q[0], q[1], q[2] + h))};
            const double len = std::sqrt(double(g[0]) * g[0] + double(g[1]) * g[1] + double(g[2]) * g[2]);
            for (int c = 0; c < 3; ++c) n.push_back(len > 1e-14 ? static_cast<float>(g[c] / len) : 0.0f);
            return slot;
        };
        const signed char* table = NaImplicitCaseTable::bytes();
        const int* offsets = NaImplicitCaseTable::offsets();
        for (int k = 0; k + 1 < N[2]; ++k)
            for (int j = 0; j + 1 < N[1]; ++j)
                for (int i = 0; i + 1 < N[0]; ++i) {
                    const size_t c0 = id(i, j, k);
                    int m = 0;
                    for (int c = 0; c < 8; ++c)
                        if (v[c0 + (c & 1) + ((c >> 1) & 1) * step[1] + (c >> 2) * step[2]] < 0) m |= 1 << c;
                    if (m == 0 || m == 255) continue;
                    const signed char* row = table + offsets[m];
                    const int edges = *row++;
                    int ids[12];
                    for (int e = 0; e < edges; ++e, row += 2) ids[e] = vertex(i, j, k, row[0], row[1]);
                    for (int polygons = *row++; polygons > 0; --polygons) {
                        const int count = *row++;
                        for (int q = 1; q + 1 < count; ++q)
                            tri.insert(tri.end(), {ids[row[0]], ids[row[q]], ids[row[q + 1]]});
                        row += count;
                    }
                }
    }
};
