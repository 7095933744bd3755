#include "implicit/NaImplicitCaseTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace NaImplicitCaseTable {

const int kFaceCorners[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

namespace {

// On a face whose two outside corners lie on a diagonal, the two corners of this diagonal are the
// ones cut off: as outside corners they stay apart, as inside corners they let the outside
// corners join. Opposite faces name the corners at the same positions.
const int kSeparatedDiagonal[6][2] = {{0, 6}, {1, 7}, {1, 4}, {3, 6}, {0, 3}, {4, 7}};

void cornerPosition(int c, double p[3]) {
    p[0] = c & 1;
    p[1] = (c >> 1) & 1;
    p[2] = (c >> 2) & 1;
}

// The twelve cell edges as (lower, upper) corner numbers.
std::vector<std::pair<int, int>> cellEdges() {
    std::vector<std::pair<int, int>> e;
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
            const int d = a ^ b;
            if (d == 1 || d == 2 || d == 4) e.emplace_back(a, b);
        }
    return e;
}

bool isOutside(int m, int c) {
    return (m >> c) & 1;
}

// Newell normal of a loop through the edge midpoints, dotted with the sum of the edges' inside
// to outside directions: positive when the loop faces the outside corners.
double facing(int m, const std::vector<std::pair<int, int>>& edges, const std::vector<int>& loop) {
    std::vector<std::array<double, 3>> pts;
    double d[3] = {0, 0, 0};
    for (int e : loop) {
        double a[3], b[3];
        cornerPosition(edges[e].first, a);
        cornerPosition(edges[e].second, b);
        pts.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
        const double sign = isOutside(m, edges[e].first) ? -1.0 : 1.0;  // inside -> outside
        for (int k = 0; k < 3; ++k) d[k] += sign * (b[k] - a[k]);
    }
    double n[3] = {0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % pts.size()];
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
}

Row tubeRow(bool inverted) {
    Row r;
    r.edges = {{1, 5}, {4, 5}, {5, 7}, {0, 2}, {2, 6}, {2, 3}};
    if (!inverted)
        r.polygons = {{1, 0, 3}, {3, 0, 5}, {4, 1, 3}, {2, 1, 4}, {5, 2, 4}, {0, 2, 5}};
    else
        r.polygons = {{0, 1, 3}, {0, 3, 5}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {2, 0, 5}};
    return r;
}

// Rows whose edge order and starting vertices are fixed as published; the loop rules give the
// same loops for them (the two twelve-sided loops have no facing of their own: their order is
// the published one).
bool publishedRow(int m, Row& r) {
    switch (m) {
        case 1:
            r.edges = {{0, 4}, {0, 2}, {1, 0}};
            r.polygons = {{0, 1, 2}};
            return true;
        case 3:
            r.edges = {{0, 2}, {1, 3}, {5, 1}, {0, 4}};
            r.polygons = {{0, 1, 2, 3}};
            return true;
        case 6:
            r.edges = {{0, 2}, {6, 2}, {3, 2}, {1, 3}, {5, 1}, {1, 0}};
            r.polygons = {{0, 1, 2, 3, 4, 5}};
            return true;
        case 7:
            r.edges = {{0, 4}, {6, 2}, {3, 2}, {1, 3}, {5, 1}};
            r.polygons = {{0, 1, 2, 3, 4}};
            return true;
        case 73:
            r.edges = {{0, 4}, {0, 2}, {1, 0}, {4, 6}, {6, 7}, {6, 2}, {7, 3}, {1, 3}, {3, 2}};
            r.polygons = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
            return true;
        case 105:
            r.edges = {{4, 5}, {0, 4}, {0, 2}, {1, 0}, {5, 1}, {1, 3},
                       {3, 2}, {7, 3}, {5, 7}, {6, 7}, {6, 2}, {4, 6}};
            r.polygons = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
            return true;
        case 150:
            r.edges = {{0, 2}, {0, 4}, {4, 5}, {4, 6}, {6, 2}, {6, 7},
                       {5, 7}, {7, 3}, {3, 2}, {1, 3}, {5, 1}, {1, 0}};
            r.polygons = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
            return true;
        case 36:
            r = tubeRow(false);
            return true;
        case 219:
            r = tubeRow(true);
            return true;
        default:
            return false;
    }
}

struct Table {
    std::vector<signed char> bytes;
    int offsets[256];
    Table() {
        for (int m = 0; m < 256; ++m) {
            offsets[m] = static_cast<int>(bytes.size());
            const Row r = row(m);
            bytes.push_back(static_cast<signed char>(r.edges.size()));
            for (const auto& e : r.edges) {
                bytes.push_back(static_cast<signed char>(e.first));
                bytes.push_back(static_cast<signed char>(e.second));
            }
            bytes.push_back(static_cast<signed char>(r.polygons.size()));
            for (const auto& p : r.polygons) {
                bytes.push_back(static_cast<signed char>(p.size()));
                for (int v : p) bytes.push_back(static_cast<signed char>(v));
            }
        }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

Row ruleRow(int m) {
    if (m == 36 || m == 219) return tubeRow(m == 219);
    Row r;
    // Crossed edges in the fixed edge order, then joined face by face.
    std::vector<std::pair<int, int>> crossed;
    for (const auto& e : cellEdges())
        if (isOutside(m, e.first) != isOutside(m, e.second)) crossed.push_back(e);
    const int n = static_cast<int>(crossed.size());
    if (n == 0) return r;
    auto indexOf = [&](int a, int b) {
        if (a > b) std::swap(a, b);
        for (int i = 0; i < n; ++i)
            if (crossed[i].first == a && crossed[i].second == b) return i;
        return -1;
    };
    std::vector<std::vector<int>> joins(n);
    auto join = [&](int x, int y) {
        joins[x].push_back(y);
        joins[y].push_back(x);
    };
    for (int f = 0; f < 6; ++f) {
        const int* c = kFaceCorners[f];
        // The face's four edges: (c0,c1), (c0,c2), (c1,c3), (c2,c3).
        const int fe[4][2] = {{c[0], c[1]}, {c[0], c[2]}, {c[1], c[3]}, {c[2], c[3]}};
        std::vector<int> hit;
        for (const auto& e : fe) {
            const int i = indexOf(e[0], e[1]);
            if (i >= 0) hit.push_back(i);
        }
        if (hit.size() == 2) {
            join(hit[0], hit[1]);
        } else if (hit.size() == 4) {
            // Each corner of the separated diagonal is cut off by a join of its two edges.
            for (int corner : kSeparatedDiagonal[f]) {
                std::vector<int> around;
                for (int i : hit)
                    if (crossed[i].first == corner || crossed[i].second == corner)
                        around.push_back(i);
                join(around[0], around[1]);
            }
        }
    }
    // Every crossed edge has two joins: the joins form loops, one polygon each.
    std::vector<bool> used(n, false);
    std::vector<std::vector<int>> loops;
    for (int s = 0; s < n; ++s) {
        if (used[s]) continue;
        std::vector<int> loop{s};
        used[s] = true;
        int prev = -1, cur = s;
        for (;;) {
            const int a = joins[cur][0], b = joins[cur][1];
            const int next = a != prev ? a : b;
            if (next == s) break;
            loop.push_back(next);
            used[next] = true;
            prev = cur;
            cur = next;
        }
        if (facing(m, crossed, loop) < 0) std::reverse(loop.begin() + 1, loop.end());
        loops.push_back(loop);
    }
    // Number the edges in the order the loops visit them, so that each polygon lists its own run.
    std::vector<int> number(n, -1);
    for (const auto& loop : loops)
        for (int e : loop) {
            number[e] = static_cast<int>(r.edges.size());
            r.edges.push_back(crossed[e]);
        }
    for (const auto& loop : loops) {
        std::vector<int> p;
        for (int e : loop) p.push_back(number[e]);
        r.polygons.push_back(p);
    }
    return r;
}

Row row(int m) {
    Row r;
    if (publishedRow(m, r)) return r;
    return ruleRow(m);
}

const signed char* bytes() {
    return table().bytes.data();
}
int byteCount() {
    return static_cast<int>(table().bytes.size());
}
const int* offsets() {
    return table().offsets;
}

}  // namespace NaImplicitCaseTable
