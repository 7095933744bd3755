#include "mesh/NaPlanarLoopFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>

#include "foundation/NaPrincipalAxes.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaExactPredicates.h"

// The fill runs in four steps, each decided on the exact signs of the points' coordinates:
//  1. points at one place become one place;
//  2. the places are triangulated (Delaunay, its hull closed by triangles on a point at
//     infinity), inserted in random rounds each sorted along a space-filling curve, so that
//     every insertion changes little and finds its place near the one before, even on a grid,
//     a circle or a line;
//  3. each segment is found by a walk from its start through the triangles it crosses and made
//     an edge by turning them; a place on it divides it, an edge of another segment across it
//     means the loops cross;
//  4. the triangles are numbered by how often the loops wind about them (0 outside, crossing a
//     segment from its right to its left adds one); those of an odd number make the region, as
//     a drawing reads: a loop inside another is a hole whichever way either runs, a loop inside
//     a hole an island, and a segment run along twice bounds nothing. They are turned to the
//     constrained Delaunay triangulation.

namespace {

// The largest double below 2: scaled into [1, kBelowTwo] by a power of two, a length lies in
// [1, 2).
constexpr double kBelowTwo = 2 - 0x1p-52;

using Pts = std::vector<Na2DPoint>;

// A segment between two places.
struct Segment {
    int from, to;
};

// The triangles of a set of places: corners v, and across side j (from corner j to corner
// j + 1) the neighbour n[j]. Each side of the hull has a triangle outside it, on the point at
// infinity (numbered P.size()): to the left of the side as it runs there, so that every triangle
// turns counter-clockwise and every place, the point at infinity included, is wheeled round by
// triangles. Sides that are parts of segments are fixed: they never turn.
class NaLoopMesh {
public:
    // The places are P; the Delaunay tests of the last step are taken in S, the same places in
    // another frame (or P itself).
    NaLoopMesh(const Pts& places, const Pts& shape)
        : P(places), S(shape), m_infinity(static_cast<int>(places.size())) {}

    // Step 2: the Delaunay triangulation of the places. False, with no triangle, when they all
    // lie on one line.
    bool triangulate();
    bool outside(int t) const {
        return v[t][0] == m_infinity || v[t][1] == m_infinity || v[t][2] == m_infinity;
    }
    // Step 3: makes the segment from a to b edges (divided where places lie on it). False when
    // it crosses a fixed side.
    bool fix(int a, int b);
    // The winding number of every triangle: crossing the fixed side from x to y from its
    // left to its right subtracts the count of segments from x to y less those from y to x. False
    // when the numbers disagree (the segments do not form loops).
    bool wind(std::vector<int>& winding) const;
    // Step 4's flips: Lawson's flips of the sides between two triangles marked inside, until
    // every such side is locally Delaunay in S. A side turns only when its two triangles and
    // the two that replace them turn counter-clockwise in P and in S; fixed sides never turn.
    void flipInside(const std::vector<char>& inside);
    // The triangle with side (a, b), and which side, or -1.
    std::pair<int, int> side(int a, int b) const;

    // The triangles and their neighbours.
    std::vector<std::array<int, 3>> v, n;

private:
    // Triangle t = (a, b, c) with side i from a to b, and its neighbour u = (b, a, d) across it,
    // with the neighbours across their other sides and the side of u that is shared.
    struct Pair {
        int u, a, b, c, d, nbc, nca, nad, ndb, j;
    };
    Pair pairAt(int t, int i) const;
    // Turns side i of triangle t, shared with its neighbour: (a, b, c) and (b, a, d) become
    // (a, d, c) in t and (d, b, c) in the neighbour, which is returned.
    int flip(int t, int i);
    int sideTo(int t, int other) const {
        for (int j = 0; j < 3; ++j)
            if (n[t][j] == other) return j;
        return -1;
    }
    int cornerOf(int t, int p) const {
        int k = 0;
        while (v[t][k] != p) ++k;
        return k;
    }
    void relink(int t, int from, int to) {
        if (t >= 0) n[t][sideTo(t, from)] = to;
    }
    int make(const std::array<int, 3>& corners, const std::array<int, 3>& across) {
        v.push_back(corners);
        n.push_back(across);
        fixed.push_back(0);
        along.push_back({0, 0, 0});
        return static_cast<int>(v.size()) - 1;
    }
    void touch(int t) {
        for (int k : v[t]) at[static_cast<size_t>(k)] = t;
    }
    bool isFixed(int t, int j) const { return (fixed[t] >> j) & 1; }
    // The triangle holding p, by a walk from start across sides that have p beyond them: one
    // outside the hull when p lies beyond it.
    int locate(int start, const Na2DPoint& p) const;
    // Whether d lies inside the circle through the corners of triangle (a, b, c); for one on the
    // point at infinity, the circle is the side of its hull side that holds the infinity, with
    // the side itself between its ends.
    int inCircle(int a, int b, int c, int d) const {
        if (d == m_infinity) return -1;
        if (a == m_infinity) return beyond(b, c, d);
        if (b == m_infinity) return beyond(c, a, d);
        if (c == m_infinity) return beyond(a, b, d);
        return inCircleSign(P[a], P[b], P[c], P[d]);
    }
    int beyond(int a, int b, int d) const {
        const int side = orient2DSign(P[a], P[b], P[d]);
        if (side != 0) return side;
        const Na2DPoint &A = P[a], &B = P[b], &D = P[d];
        return (D.x - A.x) * (D.x - B.x) + (D.y - A.y) * (D.y - B.y) < 0 ? 1 : -1;
    }
    void insert(int p, int start);
    // Turns the sides that the segment from a to b crosses (no place lies on it between them)
    // until it is an edge.
    bool recover(int a, int b, std::vector<std::pair<int, int>>& crossing);
    // a, b, c and a, d, b turn counter-clockwise in Q, and so would a, d, c and d, b, c.
    static bool turnable(const Pts& Q, int a, int b, int c, int d) {
        return orient2DSign(Q[a], Q[b], Q[c]) > 0 && orient2DSign(Q[b], Q[a], Q[d]) > 0 &&
               orient2DSign(Q[a], Q[d], Q[c]) > 0 && orient2DSign(Q[d], Q[b], Q[c]) > 0;
    }

    const Pts& P;
    const Pts& S;
    const int m_infinity;
    std::vector<int> at;                    // a triangle at each place and at the infinity
    std::vector<uint8_t> fixed;             // bit j: side j is fixed
    std::vector<std::array<int, 3>> along;  // the pieces running along side j, its way
    std::vector<std::pair<int, int>> m_crossing;
    std::vector<int> m_stack;
};

NaLoopMesh::Pair NaLoopMesh::pairAt(int t, int i) const {
    Pair q;
    q.u = n[t][i];
    q.a = v[t][i];
    q.b = v[t][(i + 1) % 3];
    q.c = v[t][(i + 2) % 3];
    q.j = sideTo(q.u, t);
    q.d = v[q.u][(q.j + 2) % 3];
    q.nbc = n[t][(i + 1) % 3];
    q.nca = n[t][(i + 2) % 3];
    q.nad = n[q.u][(q.j + 1) % 3];
    q.ndb = n[q.u][(q.j + 2) % 3];
    return q;
}

int NaLoopMesh::flip(int t, int i) {
    const auto [u, a, b, c, d, nbc, nca, nad, ndb, j] = pairAt(t, i);
    // The marks go with their sides: a->d and d->b come from u, c->a and b->c from t.
    const uint8_t ft = fixed[t], fu = fixed[u];
    auto bit = [](uint8_t f, int k) { return static_cast<uint8_t>((f >> (k % 3)) & 1); };
    fixed[t] = static_cast<uint8_t>(bit(fu, j + 1) | bit(ft, i + 2) << 2);
    fixed[u] = static_cast<uint8_t>(bit(fu, j + 2) | bit(ft, i + 1) << 1);
    const std::array<int, 3> onT = along[t], onU = along[u];
    along[t] = {onU[(j + 1) % 3], 0, onT[(i + 2) % 3]};
    along[u] = {onU[(j + 2) % 3], onT[(i + 1) % 3], 0};
    v[t] = {a, d, c};
    n[t] = {nad, u, nca};
    v[u] = {d, b, c};
    n[u] = {ndb, nbc, t};
    relink(nad, u, t);
    relink(nbc, t, u);
    touch(t);
    touch(u);
    return u;
}

int NaLoopMesh::locate(int start, const Na2DPoint& p) const {
    int t = start;
    for (int k = 0; k < 3; ++k)
        if (v[t][k] == m_infinity) t = n[t][(k + 1) % 3];  // in through its hull side
    for (unsigned turn = 0;; ++turn) {
        int across = -1;
        for (int k = 0; k < 3 && across < 0; ++k) {
            const int j = static_cast<int>((turn + k) % 3);
            if (orient2DSign(P[v[t][j]], P[v[t][(j + 1) % 3]], p) < 0) across = j;
        }
        if (across < 0) return t;
        t = n[t][across];
        if (outside(t)) return t;
    }
}

void NaLoopMesh::insert(int p, int start) {
    const int t = locate(start, P[p]);
    int onSide = -1;
    if (!outside(t))
        for (int j = 0; j < 3; ++j)
            if (orient2DSign(P[v[t][j]], P[v[t][(j + 1) % 3]], P[p]) == 0) onSide = j;
    // The new triangles, each (x, y, p) with the side to check first.
    std::array<int, 4> fresh{};
    int count = 0;
    if (onSide < 0) {
        const auto [a, b, c] = v[t];
        const auto [nab, nbc, nca] = n[t];
        const int t1 = make({b, c, p}, {nbc, -1, t});
        const int t2 = make({c, a, p}, {nca, t, t1});
        v[t] = {a, b, p};
        n[t] = {nab, t1, t2};
        n[t1][1] = t2;
        relink(nbc, t, t1);
        relink(nca, t, t2);
        fresh = {t, t1, t2, -1};
        count = 3;
    } else {
        // On a side: the two triangles at it become four.
        const auto [u, a, b, c, d, nbc, nca, nad, ndb, j] = pairAt(t, onSide);
        const int t2 = make({c, a, p}, {nca, u, t});
        const int t4 = make({d, b, p}, {ndb, t, u});
        v[t] = {b, c, p};
        n[t] = {nbc, t2, t4};
        v[u] = {a, d, p};
        n[u] = {nad, t4, t2};
        relink(nca, t, t2);
        relink(ndb, u, t4);
        fresh = {t, t2, u, t4};
        count = 4;
    }
    for (int k = 0; k < count; ++k) touch(fresh[static_cast<size_t>(k)]);
    // Lawson's flips about p: a side opposite p whose far point lies inside the circle.
    std::vector<int>& stack = m_stack;
    stack.assign(fresh.rend() - count, fresh.rend());
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        const int u = n[f][0];
        const int d = v[u][(sideTo(u, f) + 2) % 3];
        if (inCircle(v[f][0], v[f][1], v[f][2], d) <= 0) continue;
        const int g = flip(f, 0);
        stack.push_back(f);
        stack.push_back(g);
    }
}

bool NaLoopMesh::triangulate() {
    const size_t count = P.size();
    v.clear();
    n.clear();
    fixed.clear();
    along.clear();
    v.reserve(2 * count + 2);
    n.reserve(2 * count + 2);
    fixed.reserve(2 * count + 2);
    along.reserve(2 * count + 2);
    at.assign(P.size() + 1, -1);
    if (count < 3) return false;
    // Random rounds, each twice the one before, each sorted along a Hilbert curve.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(0x5eed);
    std::shuffle(order.begin(), order.end(), random);
    double mnx = P[order[0]].x, mxx = mnx, mny = P[order[0]].y, mxy = mny;
    for (int i : order) {
        mnx = std::min(mnx, P[i].x);
        mxx = std::max(mxx, P[i].x);
        mny = std::min(mny, P[i].y);
        mxy = std::max(mxy, P[i].y);
    }
    const double sx = mxx > mnx ? 65535 / (mxx - mnx) : 0, sy = mxy > mny ? 65535 / (mxy - mny) : 0;
    auto curve = [&](int i) {
        uint32_t x = static_cast<uint32_t>((P[i].x - mnx) * sx);
        uint32_t y = static_cast<uint32_t>((P[i].y - mny) * sy);
        uint64_t d = 0;
        for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
            const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
            d += uint64_t{s} * s * ((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    x = 65535 - x;
                    y = 65535 - y;
                }
                std::swap(x, y);
            }
        }
        return d;
    };
    std::vector<std::pair<uint64_t, int>> keyed(count);
    for (size_t i = 0; i < count; ++i) keyed[i] = {curve(order[i]), order[i]};
    for (size_t end = count; end > 0;) {
        const size_t begin = end / 2 < 16 ? 0 : end / 2;
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
                  keyed.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        end = begin;
    }
    // The first triangle: the first two places and the first after them off their line, with
    // the three outside its sides.
    int a = keyed[0].second, b = keyed[1].second, third = -1, turn = 0;
    for (size_t i = 2; i < count && third < 0; ++i) {
        turn = orient2DSign(P[a], P[b], P[keyed[i].second]);
        if (turn != 0) third = static_cast<int>(i);
    }
    if (third < 0) return false;  // all on one line
    const int c = keyed[static_cast<size_t>(third)].second;
    if (turn < 0) std::swap(a, b);
    const int inf = m_infinity;
    make({a, b, c}, {1, 2, 3});
    make({b, a, inf}, {0, 3, 2});
    make({c, b, inf}, {0, 1, 3});
    make({a, c, inf}, {0, 2, 1});
    for (int t = 0; t < 4; ++t) touch(t);
    int last = c;
    for (size_t i = 2; i < count; ++i) {
        if (static_cast<int>(i) == third) continue;
        const int p = keyed[i].second;
        insert(p, at[static_cast<size_t>(last)]);
        last = p;
    }
    return true;
}

std::pair<int, int> NaLoopMesh::side(int a, int b) const {
    // Round a, across the sides that leave it.
    const int first = at[static_cast<size_t>(a)];
    int t = first;
    do {
        const int k = cornerOf(t, a);
        if (v[t][(k + 1) % 3] == b) return {t, k};
        t = n[t][k];  // across side (a, next): the next triangle clockwise about a
    } while (t >= 0 && t != first);
    return {-1, -1};
}

bool NaLoopMesh::fix(int a, int b) {
    const Na2DPoint B = P[b];
    while (a != b) {
        const Na2DPoint& A = P[a];
        // Most segments are edges already: round a once for b alone. Then (t, k) is the side
        // from a to the end of the piece.
        const int first = at[static_cast<size_t>(a)];
        auto [t, k] = side(a, b);
        int end = t >= 0 ? b : -1;
        // Else round a again for a place on the way to b, or the side the segment leaves
        // through (from the place x right of it to the place y left of it).
        for (t = end < 0 ? first : t; end < 0;) {
            k = cornerOf(t, a);
            const int x = v[t][(k + 1) % 3], y = v[t][(k + 2) % 3];
            if (x != m_infinity) {
                const Na2DPoint& X = P[x];
                const int side = orient2DSign(A, X, B);
                if (side == 0 && (X.x - A.x) * (B.x - A.x) + (X.y - A.y) * (B.y - A.y) > 0) {
                    end = x;  // a place on the segment before b (on the hull too)
                    break;
                }
                if (side > 0 && y != m_infinity && orient2DSign(A, B, P[y]) > 0) break;
            }
            t = n[t][k];
            if (t == first) return false;  // no way out of a: not a triangulation
        }
        if (end < 0) {
            // Through the sides the segment crosses, to b or a place on it.
            std::vector<std::pair<int, int>>& crossing = m_crossing;
            crossing.clear();
            int s = (k + 1) % 3;  // the side from x to y
            for (;;) {
                if (isFixed(t, s)) return false;  // across another segment: the loops cross
                const int x = v[t][s], y = v[t][(s + 1) % 3];
                crossing.emplace_back(x, y);
                const int u = n[t][s];
                if (outside(u)) return false;  // a segment between places leaves no hull
                const int j = sideTo(u, t);
                const int z = v[u][(j + 2) % 3];
                const int turn = z == b ? 0 : orient2DSign(A, B, P[z]);
                if (turn == 0) {
                    end = z;
                    break;
                }
                // Out through the side of u that the segment crosses: u's sides run y -> x ->
                // z -> y, and the one crossed keeps the place right of the segment first.
                s = turn > 0 ? (j + 1) % 3 : (j + 2) % 3;
                t = u;
            }
            if (!recover(a, end, crossing)) return false;
            std::tie(t, k) = side(a, end);
            if (t < 0) return false;
        }
        const int g = n[t][k];
        fixed[t] |= static_cast<uint8_t>(1 << k);
        fixed[g] |= static_cast<uint8_t>(1 << sideTo(g, t));
        ++along[t][k];
        a = end;
    }
    return true;
}

bool NaLoopMesh::recover(int a, int b, std::vector<std::pair<int, int>>& crossing) {
    const Na2DPoint &A = P[a], &B = P[b];
    auto crosses = [&](int x, int y) {
        return orient2DSign(A, B, P[x]) * orient2DSign(A, B, P[y]) < 0 &&
               orient2DSign(P[x], P[y], A) * orient2DSign(P[x], P[y], B) < 0;
    };
    // Turn crossing sides until none is left; a side whose quadrilateral is not convex waits.
    // (That ends when no place lies on ab; the bound only guards against what cannot happen.)
    const size_t limit = 16 * crossing.size() * crossing.size() + 64;
    for (size_t head = 0; head < crossing.size(); ++head) {
        if (head > limit) return false;
        const auto [x, y] = crossing[head];
        auto [t, i] = side(x, y);
        if (t < 0) {
            const auto other = side(y, x);
            t = other.first;
            i = other.second;
        }
        if (t < 0) return false;
        const int u = n[t][i];
        if (u < 0) return false;
        const int c = v[t][(i + 2) % 3];
        const int d = v[u][(sideTo(u, t) + 2) % 3];
        const Na2DPoint &X = P[v[t][i]], &Y = P[v[t][(i + 1) % 3]];
        const bool convex = orient2DSign(P[c], P[d], X) * orient2DSign(P[c], P[d], Y) < 0 &&
                            orient2DSign(X, Y, P[c]) * orient2DSign(X, Y, P[d]) < 0;
        if (!convex) {
            crossing.emplace_back(x, y);
            continue;
        }
        flip(t, i);
        if (crosses(c, d)) crossing.emplace_back(c, d);
    }
    return side(a, b).first >= 0;
}

bool NaLoopMesh::wind(std::vector<int>& winding) const {
    const size_t nt = v.size();
    constexpr int kUnknown = -1000000;
    winding.assign(nt, kUnknown);
    std::vector<int> stack;
    for (size_t t = 0; t < nt; ++t)
        if (outside(static_cast<int>(t))) {
            winding[t] = 0;
            stack.push_back(static_cast<int>(t));
        }
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        for (int j = 0; j < 3; ++j) {
            const int u = n[t][j];
            const int w = winding[t] - (isFixed(t, j) ? along[t][j] - along[u][sideTo(u, t)] : 0);
            if (winding[u] == kUnknown) {
                winding[u] = w;
                stack.push_back(u);
            } else if (winding[u] != w) {
                return false;
            }
        }
    }
    return std::find(winding.begin(), winding.end(), kUnknown) == winding.end();
}

void NaLoopMesh::flipInside(const std::vector<char>& inside) {
    std::vector<std::pair<int, int>> stack;
    for (size_t t = 0; t < v.size(); ++t)
        if (inside[t])
            for (int j = 0; j < 3; ++j)
                if (n[t][j] > static_cast<int>(t)) stack.emplace_back(static_cast<int>(t), j);
    while (!stack.empty()) {
        const auto [t, i] = stack.back();
        stack.pop_back();
        const int u = n[t][i];
        if (u < 0 || !inside[static_cast<size_t>(u)] || isFixed(t, i)) continue;
        const int a = v[t][i], b = v[t][(i + 1) % 3], c = v[t][(i + 2) % 3];
        const int d = v[u][(sideTo(u, t) + 2) % 3];
        if (inCircleSign(S[a], S[b], S[c], S[d]) <= 0) continue;
        if (&S != &P && !(turnable(P, a, b, c, d) && turnable(S, a, b, c, d))) continue;
        // The two triangles stay inside: flip keeps t and u as (a, d, c) and (d, b, c).
        flip(t, i);
        stack.emplace_back(t, 0);
        stack.emplace_back(t, 2);
        stack.emplace_back(u, 0);
        stack.emplace_back(u, 1);
    }
}

}  // namespace

bool fillPlanarLoops(const std::vector<Na2DPoint>& points, const std::vector<int>& starts,
                     const std::vector<int>& ends, int orientation, std::vector<int>& first,
                     std::vector<int>& second, std::vector<int>& third,
                     const std::vector<Na2DPoint>* shape) {
    const size_t n = points.size();
    if (n < 3 || starts.size() != n || ends.size() != n ||
        (orientation != 1 && orientation != -1) || (shape && shape->size() != n))
        return false;
    // Every point starts one segment and ends one.
    std::vector<int> next(n, -1), prev(n, -1);
    for (size_t k = 0; k < n; ++k) {
        const int a = starts[k], b = ends[k];
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            a == b || next[a] >= 0 || prev[b] >= 0)
            return false;
        next[a] = b;
        prev[b] = a;
    }
    for (const Na2DPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (shape)
        for (const Na2DPoint& p : *shape)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;

    // 1. The places, in the order of their coordinates; each names its first point. For
    //    triangles turning clockwise the places are mirrored, and the triangles turn
    //    counter-clockwise there.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    auto less = [&points](int a, int b) {
        const Na2DPoint &p = points[a], &q = points[b];
        return p.x < q.x || (p.x == q.x && (p.y < q.y || (p.y == q.y && a < b)));
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<int> place(n), named;
    Pts P, S;
    P.reserve(n);
    if (shape) S.reserve(n);
    const double mirror = orientation;
    for (size_t k = 0; k < n; ++k) {
        const int i = order[k];
        const Na2DPoint& p = points[i];
        if (k == 0 || p.x != points[order[k - 1]].x || p.y != points[order[k - 1]].y) {
            named.push_back(i);
            P.emplace_back(p.x, mirror * p.y);
            if (shape) S.emplace_back((*shape)[i].x, mirror * (*shape)[i].y);
        }
        place[i] = static_cast<int>(P.size()) - 1;
    }

    // The segments between different places.
    std::vector<Segment> segments;
    segments.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (place[i] != place[next[i]]) segments.push_back({place[i], place[next[i]]});
    if (segments.empty()) return true;  // every loop at one place: nothing enclosed

    // 2 to 4.
    NaLoopMesh mesh(P, shape ? S : P);
    if (!mesh.triangulate()) return true;  // on one line: nothing enclosed
    for (const Segment& s : segments)
        if (!mesh.fix(s.from, s.to)) return false;
    std::vector<int> winding;
    if (!mesh.wind(winding)) return false;
    std::vector<char> inside(winding.size());
    size_t count = 0;
    for (size_t t = 0; t < winding.size(); ++t) {
        inside[t] = winding[t] % 2 != 0;
        count += static_cast<size_t>(inside[t]);
    }
    mesh.flipInside(inside);
    first.reserve(first.size() + count);
    second.reserve(second.size() + count);
    third.reserve(third.size() + count);
    for (size_t t = 0; t < inside.size(); ++t) {
        if (!inside[t]) continue;
        first.push_back(named[static_cast<size_t>(mesh.v[t][0])]);
        second.push_back(named[static_cast<size_t>(mesh.v[t][1])]);
        third.push_back(named[static_cast<size_t>(mesh.v[t][2])]);
    }
    return true;
}
bool fillLoopsInTheirPlane(const std::vector<Na3DPoint>& points, const std::vector<int>& starts,
                           const std::vector<int>& ends, std::vector<int>& first,
                           std::vector<int>& second, std::vector<int>& third) {
    const size_t n = points.size();
    if (starts.size() != n || ends.size() != n) return false;
    for (size_t k = 0; k < n; ++k)
        if (starts[k] < 0 || ends[k] < 0 || static_cast<size_t>(starts[k]) >= n ||
            static_cast<size_t>(ends[k]) >= n)
            return false;
    if (n <= 2) return true;  // a segment there and back encloses nothing
    // The plane: the principal axes of the points brought to one size, an extent in [1, 2), by a
    // power of two, which rounds nothing, so that they mean the same in any units.
    for (const Na3DPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const NaPointBounds box = NaPointBounds::of(points);
    const double extent = box.extent();
    if (!(extent > 0) || !std::isfinite(extent)) return false;
    const double scale = naPowerOfTwoScale(extent, 1, kBelowTwo);
    const Na3DPoint lo = box.lo();
    std::vector<Na3DPoint> unit(n);
    for (size_t i = 0; i < n; ++i) unit[i] = (points[i] - lo) * scale;
    Na3DPoint c, e1, e2, e3;
    double l1 = 0, l2 = 0, l3 = 0;
    if (!principalAxes(c, e1, e2, e3, l1, l2, l3, unit)) return false;
    // Points on one line span no plane.
    if (!(l2 > 1e-12 * l3) || !(l3 > 0)) return false;

    // The region is decided on two of the given coordinates, those across the axis nearest the
    // plane's normal, as they are: places that meet in space meet there too. The triangles are
    // made Delaunay along the plane's own axes, unless the plane is one of the coordinate
    // planes, where the two frames agree.
    const double ax = std::fabs(e1.x), ay = std::fabs(e1.y), az = std::fabs(e1.z);
    const int drop = az >= ax && az >= ay ? 2 : ax >= ay ? 0 : 1;
    auto along = [drop](const Na3DPoint& p) { return drop == 2 ? p.z : drop == 0 ? p.x : p.y; };
    std::vector<Na2DPoint> P(n), S;
    bool flat = true;
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& p = points[i];
        P[i] = drop == 2   ? Na2DPoint(p.x, p.y)
               : drop == 0 ? Na2DPoint(p.y, p.z)
                           : Na2DPoint(p.z, p.x);
        flat = flat && along(p) == along(points[0]);
    }
    // Twice the areas the loops enclose, about a point of theirs so that they keep their
    // digits far from the origin.
    auto area = [&starts, &ends](const std::vector<Na2DPoint>& Q) {
        double sum = 0;
        for (size_t k = 0; k < starts.size(); ++k) {
            const Na2DPoint &a = Q[static_cast<size_t>(starts[k])],
                            &b = Q[static_cast<size_t>(ends[k])];
            sum += (a.x - Q[0].x) * (b.y - Q[0].y) - (a.y - Q[0].y) * (b.x - Q[0].x);
        }
        return sum;
    };
    const double areaP = area(P);
    if (!flat) {
        S.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Na3DPoint d = unit[i] - c;
            S[i] = Na2DPoint(dotProduct(d, e3), dotProduct(d, e2));
        }
        if ((area(S) > 0) != (areaP > 0))
            for (Na2DPoint& p : S) p.y = -p.y;
    }
    return fillPlanarLoops(P, starts, ends, areaP > 0 ? 1 : -1, first, second, third,
                           flat ? nullptr : &S);
}

Na3DPoint loopsNormal(const std::vector<Na3DPoint>& points, const std::vector<int>& starts,
                      const std::vector<int>& ends, Na3DPoint& centre) {
    centre = Na3DPoint();
    if (points.empty()) return Na3DPoint(0, 0, 1);
    for (const Na3DPoint& p : points) centre += p;
    centre = centre * (1.0 / static_cast<double>(points.size()));
    Na3DPoint sum;
    for (size_t k = 0; k < starts.size() && k < ends.size(); ++k)
        sum += crossProduct(points[static_cast<size_t>(starts[k])] - centre,
                            points[static_cast<size_t>(ends[k])] - centre);
    const double largest = naLargestCoordinate(sum);
    if (!(largest > 0) || !std::isfinite(largest)) return Na3DPoint(0, 0, 1);
    // A power of two brings it near unit length without rounding, however small the loops.
    sum = sum * naPowerOfTwoScale(largest, 1, kBelowTwo);
    sum.normalize();
    return sum;
}
