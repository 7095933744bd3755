#include "mesh/NaPlanarLoopFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <utility>

#include "mesh/NaExactPredicates.h"

// The fill runs in four steps, each decided on the exact signs of the points' coordinates:
//  1. the loops are checked to bound their region cleanly: no two points at one place, no two
//     segments meeting but at the point they share;
//  2. the points are triangulated (Delaunay, inside a large triangle around them), inserted in
//     random rounds each sorted along a space-filling curve, so that every insertion changes
//     little and finds its place near the one before, even on a grid or a circle;
//  3. each segment missing from it is made an edge by turning the edges it crosses;
//  4. the triangles are numbered by how often the loops wind about them (0 outside, crossing a
//     segment from its right to its left adds one); the arrangement is clean when every number
//     is 0 or 1, and those of 1 are then turned to the constrained Delaunay triangulation.

namespace {

using Pts = std::vector<Na2DPoint>;

// p comes before q from the top: higher, or as high and farther left. A loop's first point in
// this order is a corner of its hull, where it turns the way it runs about its inside.
bool fromTheTop(const Na2DPoint& p, const Na2DPoint& q) {
    return p.y > q.y || (p.y == q.y && p.x < q.x);
}

// Closed segments ab and cd, which share no end, have a point in common.
bool segmentsMeet(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c, const Na2DPoint& d) {
    const int o1 = orient2DSign(a, b, c), o2 = orient2DSign(a, b, d);
    const int o3 = orient2DSign(c, d, a), o4 = orient2DSign(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    auto within = [](const Na2DPoint& p, const Na2DPoint& q, const Na2DPoint& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
           (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b));
}

// Step 1: every point starts one segment and ends one, no two points coincide, no segment is
// given twice, and two segments meet only at the point one ends and the other starts, without
// running back along each other there. The pairs to test come from a sweep along the axis in
// which the segments' boxes overlap least.
bool loopsAreClean(const Pts& P, const std::vector<int>& starts, const std::vector<int>& ends,
                   std::vector<int>& next, std::vector<int>& prev) {
    const size_t n = P.size(), ns = starts.size();
    if (ns != n) return false;
    next.assign(n, -1);
    prev.assign(n, -1);
    for (size_t k = 0; k < ns; ++k) {
        const int a = starts[k], b = ends[k];
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            a == b || next[a] >= 0 || prev[b] >= 0)
            return false;
        next[a] = b;
        prev[b] = a;
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&P](int a, int b) { return fromTheTop(P[a], P[b]); });
    for (size_t i = 1; i < n; ++i)
        if (P[order[i - 1]].x == P[order[i]].x && P[order[i - 1]].y == P[order[i]].y) return false;

    double mnx = P[0].x, mxx = P[0].x, mny = P[0].y, mxy = P[0].y, alongX = 0, alongY = 0;
    for (size_t i = 0; i < n; ++i) {
        mnx = std::min(mnx, P[i].x);
        mxx = std::max(mxx, P[i].x);
        mny = std::min(mny, P[i].y);
        mxy = std::max(mxy, P[i].y);
        alongX += std::fabs(P[next[i]].x - P[i].x);
        alongY += std::fabs(P[next[i]].y - P[i].y);
    }
    const bool sweepX = alongX * (mxy - mny) <= alongY * (mxx - mnx);
    struct Span {
        double from, to, acrossLo, acrossHi;
        int start;
    };
    std::vector<Span> spans(n);
    for (size_t i = 0; i < n; ++i) {
        const Na2DPoint &a = P[i], &b = P[next[i]];
        const double u0 = sweepX ? a.x : a.y, u1 = sweepX ? b.x : b.y;
        const double v0 = sweepX ? a.y : a.x, v1 = sweepX ? b.y : b.x;
        spans[i] = {std::min(u0, u1), std::max(u0, u1), std::min(v0, v1), std::max(v0, v1),
                    static_cast<int>(i)};
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& p, const Span& q) { return p.from < q.from; });
    std::vector<const Span*> held;
    for (const Span& s : spans) {
        const int a = s.start, b = next[a];
        size_t kept = 0;
        for (const Span* o : held) {
            if (o->to < s.from) continue;  // passed
            held[kept++] = o;
            if (o->acrossHi < s.acrossLo || s.acrossHi < o->acrossLo) continue;
            const int c = o->start, d = next[c];
            if (b == c || d == a) {
                // Neighbours: they must not run back along each other from the shared point.
                const int shared = b == c ? b : a;
                const int p = shared == b ? a : b, q = shared == b ? d : c;
                if (b == c && d == a) return false;  // a loop of two segments
                const Na2DPoint &m = P[shared], &u = P[p], &w = P[q];
                if (orient2DSign(u, m, w) == 0 &&
                    (u.x - m.x) * (w.x - m.x) + (u.y - m.y) * (w.y - m.y) > 0)
                    return false;
            } else if (segmentsMeet(P[a], P[b], P[c], P[d])) {
                return false;
            }
        }
        held.resize(kept);
        held.push_back(&s);
    }
    return true;
}

// The triangles of the points and three corners around them: corners v, and across side j
// (from corner j to corner j + 1) the neighbour n[j], -1 where there is none.
class NaLoopMesh {
public:
    explicit NaLoopMesh(const Pts& points) : P(points) {}

    // Step 2: the Delaunay triangulation of the first `count` points of P and the last three,
    // which must be a counter-clockwise triangle holding all the others.
    void triangulate(int count);
    // Step 3: makes the segment from a to b an edge. No point may lie on it but its ends.
    bool recover(int a, int b);
    // Step 4's flips: Lawson's flips of the sides between two triangles marked inside, decided
    // exactly, until every such side is locally Delaunay. The region's border (the loops'
    // segments, each between a triangle inside and one outside) never turns.
    void flipInside(const std::vector<char>& inside);
    // The triangles and their neighbours.
    std::vector<std::array<int, 3>> v, n;

private:
    // Triangle t = (a, b, c) with side i from a to b, and its neighbour u = (b, a, d) across it,
    // with the neighbours across their other sides.
    struct Pair {
        int u, a, b, c, d, nbc, nca, nad, ndb;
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
    void relink(int t, int from, int to) {
        if (t >= 0) n[t][sideTo(t, from)] = to;
    }
    int make(const std::array<int, 3>& corners, const std::array<int, 3>& across) {
        v.push_back(corners);
        n.push_back(across);
        return static_cast<int>(v.size()) - 1;
    }
    void touch(int t) {
        for (int k : v[t]) at[k] = t;
    }
    // The triangle holding p, by a walk from start across sides that have p beyond them.
    int locate(int start, const Na2DPoint& p) const;
    void insert(int p, int start);
    // The triangle with side (a, b), and which side, or -1.
    std::pair<int, int> side(int a, int b) const;

    const Pts& P;
    std::vector<int> at;  // a triangle at each point
};

NaLoopMesh::Pair NaLoopMesh::pairAt(int t, int i) const {
    Pair q;
    q.u = n[t][i];
    q.a = v[t][i];
    q.b = v[t][(i + 1) % 3];
    q.c = v[t][(i + 2) % 3];
    const int j = sideTo(q.u, t);
    q.d = v[q.u][(j + 2) % 3];
    q.nbc = n[t][(i + 1) % 3];
    q.nca = n[t][(i + 2) % 3];
    q.nad = n[q.u][(j + 1) % 3];
    q.ndb = n[q.u][(j + 2) % 3];
    return q;
}

int NaLoopMesh::flip(int t, int i) {
    const auto [u, a, b, c, d, nbc, nca, nad, ndb] = pairAt(t, i);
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
    for (unsigned turn = 0;; ++turn) {
        int across = -1;
        for (int k = 0; k < 3 && across < 0; ++k) {
            const int j = static_cast<int>((turn + k) % 3);
            if (orient2DSign(P[v[t][j]], P[v[t][(j + 1) % 3]], p) < 0) across = j;
        }
        if (across < 0 || n[t][across] < 0) return t;
        t = n[t][across];
    }
}

void NaLoopMesh::insert(int p, int start) {
    const int t = locate(start, P[p]);
    int onSide = -1;
    for (int j = 0; j < 3; ++j)
        if (orient2DSign(P[v[t][j]], P[v[t][(j + 1) % 3]], P[p]) == 0) onSide = j;
    // The new triangles, each (x, y, p) with the side to check first.
    std::vector<int> fresh;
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
        fresh = {t, t1, t2};
    } else {
        // On a side: the two triangles at it become four.
        const auto [u, a, b, c, d, nbc, nca, nad, ndb] = pairAt(t, onSide);
        const int t2 = make({c, a, p}, {nca, u, t});
        const int t4 = make({d, b, p}, {ndb, t, u});
        v[t] = {b, c, p};
        n[t] = {nbc, t2, t4};
        v[u] = {a, d, p};
        n[u] = {nad, t4, t2};
        relink(nca, t, t2);
        relink(ndb, u, t4);
        fresh = {t, t2, u, t4};
    }
    for (int f : fresh) touch(f);
    // Lawson's flips about p: a side opposite p whose far point lies inside the circle.
    std::vector<int> stack(fresh.rbegin(), fresh.rend());
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        const int u = n[f][0];
        if (u < 0) continue;
        const int d = v[u][(sideTo(u, f) + 2) % 3];
        if (inCircleSign(P[v[f][0]], P[v[f][1]], P[v[f][2]], P[d]) <= 0) continue;
        const int g = flip(f, 0);
        stack.push_back(f);
        stack.push_back(g);
    }
}

void NaLoopMesh::triangulate(int count) {
    const int total = static_cast<int>(P.size());
    v.clear();
    n.clear();
    v.reserve(2 * static_cast<size_t>(total));
    n.reserve(2 * static_cast<size_t>(total));
    at.assign(static_cast<size_t>(total), -1);
    make({total - 3, total - 2, total - 1}, {-1, -1, -1});
    touch(0);
    // Random rounds, each twice the one before, each sorted along a Hilbert curve.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::mt19937 random(0x5eed);
    std::shuffle(order.begin(), order.end(), random);
    double mnx = P[0].x, mxx = P[0].x, mny = P[0].y, mxy = P[0].y;
    for (int i = 0; i < count; ++i) {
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
    std::vector<uint64_t> key(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) key[static_cast<size_t>(i)] = curve(i);
    for (size_t end = order.size(); end > 0;) {
        const size_t begin = end / 2 < 16 ? 0 : end / 2;
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                  order.begin() + static_cast<std::ptrdiff_t>(end), [&key](int a, int b) {
                      return key[static_cast<size_t>(a)] < key[static_cast<size_t>(b)];
                  });
        end = begin;
    }
    int last = total - 1;
    for (int p : order) {
        insert(p, at[static_cast<size_t>(last)]);
        last = p;
    }
}

std::pair<int, int> NaLoopMesh::side(int a, int b) const {
    // Round a, across the sides that leave it.
    const int first = at[static_cast<size_t>(a)];
    int t = first;
    do {
        int k = 0;
        while (v[t][k] != a) ++k;
        if (v[t][(k + 1) % 3] == b) return {t, k};
        t = n[t][k];  // across side (a, next): the next triangle clockwise about a
    } while (t >= 0 && t != first);
    return {-1, -1};
}

bool NaLoopMesh::recover(int a, int b) {
    if (side(a, b).first >= 0 || side(b, a).first >= 0) return true;
    const Na2DPoint &A = P[a], &B = P[b];
    auto crosses = [&](int x, int y) {
        return x != a && x != b && y != a && y != b &&
               orient2DSign(A, B, P[x]) * orient2DSign(A, B, P[y]) < 0;
    };
    // The sides ab crosses, from a to b: first the side opposite a that it passes through.
    std::vector<std::pair<int, int>> crossing;
    {
        const int first = at[static_cast<size_t>(a)];
        int t = first, k = 0;
        for (;;) {
            k = 0;
            while (v[t][k] != a) ++k;
            const int x = v[t][(k + 1) % 3], y = v[t][(k + 2) % 3];
            if (orient2DSign(A, P[x], B) > 0 && orient2DSign(A, B, P[y]) > 0) break;
            t = n[t][k];
            if (t < 0 || t == first) return false;
        }
        int x = v[t][(k + 1) % 3], y = v[t][(k + 2) % 3];
        int s = (k + 1) % 3;  // side from x to y
        for (;;) {
            crossing.emplace_back(x, y);
            const int u = n[t][s];
            if (u < 0) return false;
            const int j = sideTo(u, t);
            const int z = v[u][(j + 2) % 3];
            if (z == b) break;
            // Out through the side of u that ab crosses: u's sides run y -> x -> z -> y, and
            // the one crossed keeps the point right of ab first.
            s = crosses(x, z) ? (j + 1) % 3 : (j + 2) % 3;
            t = u;
            x = v[t][s];
            y = v[t][(s + 1) % 3];
        }
    }
    // Turn crossing sides until none is left; a side whose quadrilateral is not convex waits.
    // (That ends when no point lies on ab; the bound only guards against what cannot happen.)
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
    return side(a, b).first >= 0 || side(b, a).first >= 0;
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
        if (u < 0 || !inside[static_cast<size_t>(u)]) continue;
        const int d = v[u][(sideTo(u, t) + 2) % 3];
        if (inCircleSign(P[v[t][0]], P[v[t][1]], P[v[t][2]], P[d]) <= 0) continue;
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
                     std::vector<int>& second, std::vector<int>& third) {
    const size_t n = points.size();
    if (n < 3 || starts.size() != ends.size() || (orientation != 1 && orientation != -1))
        return false;
    // The region to the left of the segments: mirrored when it lies to their right.
    Pts P(points);
    if (orientation < 0)
        for (Na2DPoint& p : P) p.y = -p.y;

    // 1. Clean loops.
    std::vector<int> next, prev;
    if (!loopsAreClean(P, starts, ends, next, prev)) return false;

    // 2. The points' triangulation, in a triangle far around them.
    double mnx = P[0].x, mxx = P[0].x, mny = P[0].y, mxy = P[0].y;
    for (const Na2DPoint& p : P) {
        mnx = std::min(mnx, p.x);
        mxx = std::max(mxx, p.x);
        mny = std::min(mny, p.y);
        mxy = std::max(mxy, p.y);
    }
    const double cx = (mnx + mxx) / 2, cy = (mny + mxy) / 2;
    const double r = std::max(mxx - mnx, mxy - mny) * 64 + 1;
    P.emplace_back(cx - 2 * r, cy - r);
    P.emplace_back(cx + 2 * r, cy - r);
    P.emplace_back(cx, cy + 2 * r);
    NaLoopMesh mesh(P);
    mesh.triangulate(static_cast<int>(n));

    // 3. The segments as edges.
    for (size_t i = 0; i < n; ++i)
        if (!mesh.recover(static_cast<int>(i), next[i])) return false;

    // 4. Winding numbers, from the triangles at the far corners (outside every loop) inwards.
    std::unordered_set<uint64_t> segments;
    segments.reserve(n);
    auto key = [](int a, int b) {
        return uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b);
    };
    for (size_t i = 0; i < n; ++i) segments.insert(key(static_cast<int>(i), next[i]));
    // Crossing side (x, y) of a triangle from its left (the triangle) to its right.
    auto rise = [&](int x, int y) {
        return segments.count(key(x, y)) ? -1 : segments.count(key(y, x)) ? 1 : 0;
    };
    const size_t nt = mesh.v.size();
    constexpr int kUnknown = -1000000;
    std::vector<int> winding(nt, kUnknown);
    std::vector<int> stack;
    for (size_t t = 0; t < nt; ++t)
        for (int k : mesh.v[t])
            if (k >= static_cast<int>(n) && winding[t] == kUnknown) {
                winding[t] = 0;
                stack.push_back(static_cast<int>(t));
            }
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        for (int j = 0; j < 3; ++j) {
            const int u = mesh.n[t][j];
            if (u < 0) continue;
            const int w = winding[t] + rise(mesh.v[t][j], mesh.v[t][(j + 1) % 3]);
            if (winding[u] == kUnknown) {
                winding[u] = w;
                stack.push_back(u);
            } else if (winding[u] != w) {
                return false;
            }
        }
    }
    std::vector<char> inside(nt, 0);
    size_t triangles = 0;
    for (size_t t = 0; t < nt; ++t) {
        if (winding[t] == 1) {
            inside[t] = 1;
            ++triangles;
        } else if (winding[t] != 0) {
            return false;  // covered twice, turned against the loops, or not reached
        }
    }
    // Every point used, none added: n + 2 (holes) - 2 (outer loops) triangles. A loop runs
    // about its region (outer) when it turns left at its first point from the top.
    size_t outer = 0, holes = 0;
    {
        std::vector<char> seen(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (seen[i]) continue;
            int top = static_cast<int>(i);
            for (int p = top; !seen[p]; p = next[p]) {
                seen[p] = 1;
                if (fromTheTop(P[p], P[top])) top = p;
            }
            (orient2DSign(P[prev[top]], P[top], P[next[top]]) > 0 ? outer : holes) += 1;
        }
    }
    if (triangles + 2 * outer != n + 2 * holes) return false;
    mesh.flipInside(inside);

    first.reserve(first.size() + triangles);
    second.reserve(second.size() + triangles);
    third.reserve(third.size() + triangles);
    for (size_t t = 0; t < nt; ++t) {
        if (!inside[t]) continue;
        first.push_back(mesh.v[t][0]);
        second.push_back(mesh.v[t][1]);
        third.push_back(mesh.v[t][2]);
    }
    return true;
}
