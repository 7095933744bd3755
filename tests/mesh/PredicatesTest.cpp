// Exact determinant signs, quantisation and the lifted-hull Delaunay kernel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "PredicatesExactReference.h"
#include "mesh/NaExactInteger.h"
#include "mesh/NaExactPredicates.h"
#include "mesh/NaSimplexKernel.h"

namespace {

int refDet3(const int32_t* m) {
    auto e = [&](int i) { return RefInt(m[i]); };
    return (e(0) * (e(4) * e(8) - e(5) * e(7)) - e(1) * (e(3) * e(8) - e(5) * e(6)) +
            e(2) * (e(3) * e(7) - e(4) * e(6)))
        .sign();
}

// Leibniz formula over all 24 permutations: independent of the cofactor layout under test.
int refDet4(const int32_t* m) {
    int perm[4] = {0, 1, 2, 3};
    RefInt sum;
    do {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (perm[i] > perm[j]) ++inversions;
        RefInt term(1);
        for (int r = 0; r < 4; ++r) term = term * RefInt(m[r * 4 + perm[r]]);
        sum = (inversions % 2) ? sum - term : sum + term;
    } while (std::next_permutation(perm, perm + 4));
    return sum.sign();
}

constexpr int32_t kMax = 2147483647;
constexpr int32_t kMin = -2147483647 - 1;

}  // namespace

TEST(PredicatesExactInteger, ArithmeticMatchesReference) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const int64_t a = static_cast<int64_t>(rng()) >> (rng() % 40);
        const int64_t b = static_cast<int64_t>(rng()) >> (rng() % 40);
        const int64_t c = static_cast<int64_t>(rng()) >> (rng() % 40);
        const NaExactInteger x = NaExactInteger(a) * NaExactInteger(b) -
                                 NaExactInteger(c) * NaExactInteger(a) + NaExactInteger(b);
        const RefInt r = RefInt(a) * RefInt(b) - RefInt(c) * RefInt(a) + RefInt(b);
        ASSERT_EQ(x.sign(), r.sign()) << a << " " << b << " " << c;
    }
}

TEST(PredicatesDeterminant, SingularMatricesNearTheRangeLimitGiveZero) {
    // Row 2 = row 0 + row 1 (kept in range), or two equal rows: the float filter cannot decide
    // and the exact path must answer 0; one unit off must give the exact nonzero sign.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> half(-1073741823, 1073741823);
    for (int trial = 0; trial < 500; ++trial) {
        int32_t m[9];
        for (int j = 0; j < 3; ++j) {
            m[j] = half(rng);
            m[3 + j] = half(rng);
            m[6 + j] = m[j] + m[3 + j];
        }
        EXPECT_EQ(NaSimplexKernel::det3_sign(m), 0);
        const int j = trial % 3;
        if (m[6 + j] < kMax) {
            m[6 + j] += 1;
            EXPECT_EQ(NaSimplexKernel::det3_sign(m), refDet3(m));
        }
        int32_t q[16];
        for (int c = 0; c < 4; ++c) {
            q[c] = half(rng);
            q[4 + c] = half(rng);
            q[8 + c] = half(rng);
            q[12 + c] = q[c] + q[4 + c];
        }
        EXPECT_EQ(NaSimplexKernel::det4_sign(q), 0);
        q[12 + trial % 4] -= 1;
        EXPECT_EQ(NaSimplexKernel::det4_sign(q), refDet4(q));
    }
    const int32_t extremes[9] = {kMax, kMin, kMax, kMin, kMax, kMin, kMax, kMin, kMax};
    EXPECT_EQ(NaSimplexKernel::det3_sign(extremes), refDet3(extremes));
    const int32_t equalRows[16] = {kMin, kMax, 5,    -7,   kMin, kMax, 5,    -7,
                                   kMax, kMax, kMin, kMin, 1,    2,    kMin, kMax};
    EXPECT_EQ(NaSimplexKernel::det4_sign(equalRows), 0);
}

TEST(PredicatesDeterminant, RandomAndNearDegenerateSignsMatchReference) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> any(kMin, kMax);
    std::uniform_int_distribution<int32_t> small(-3, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        int32_t m[16];
        const bool tiny = trial % 3 == 0;
        for (int i = 0; i < 16; ++i) m[i] = tiny ? small(rng) : any(rng);
        ASSERT_EQ(NaSimplexKernel::det3_sign(m), refDet3(m));
        ASSERT_EQ(NaSimplexKernel::det4_sign(m), refDet4(m));
        const int32_t d2[4] = {m[0], m[1], m[2], m[3]};
        ASSERT_EQ(NaSimplexKernel::det2_sign(d2),
                  (RefInt(d2[0]) * RefInt(d2[3]) - RefInt(d2[1]) * RefInt(d2[2])).sign());
    }
}

TEST(PredicatesDeterminant, NearlyParallelRowsDecideExactly) {
    // Rows u, v = k u + w (w tiny) and u + v + delta: the determinant is a few units times |u|,
    // far below the rounding noise of the floating-point evaluation at this size.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> big(-(1 << 27), 1 << 27);
    std::uniform_int_distribution<int32_t> tiny(-2, 2);
    int nonzero = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t k = 1 + trial % 3;
        int32_t m[9];
        for (int j = 0; j < 3; ++j) {
            m[j] = big(rng);
            m[3 + j] = k * m[j] + tiny(rng);
            m[6 + j] = m[j] + m[3 + j] + tiny(rng) / 2;
        }
        const int expected = refDet3(m);
        ASSERT_EQ(NaSimplexKernel::det3_sign(m), expected);
        if (expected != 0) ++nonzero;
        int32_t q[16];
        for (int j = 0; j < 4; ++j) {
            q[j] = big(rng);
            q[4 + j] = big(rng);
            q[8 + j] = k * q[j] + tiny(rng);
            q[12 + j] = q[j] + q[4 + j] + tiny(rng) / 2;
        }
        ASSERT_EQ(NaSimplexKernel::det4_sign(q), refDet4(q));
    }
    EXPECT_GT(nonzero, 1000);  // the cases are near-degenerate, not all singular
}

TEST(PredicatesQuantization, RangeEndsAndWrappingDifferences) {
    NaSimplexKernel k;
    std::vector<int> out;
    // Run on a small set to fix k = 3 and the quantisation, then check the extreme values.
    const double pts[] = {0, 0, 1, 0, 0, 1, 1, 1, 0.3, 0.6};
    ASSERT_TRUE(k.run(out, 2, pts, 5));
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 2};
    ASSERT_TRUE(k.setQuantization(hi, lo));
    uint32_t qlo[3], qhi[3];
    k.quantize(lo, qlo);
    k.quantize(hi, qhi);
    EXPECT_EQ(qlo[2], 1u);
    EXPECT_EQ(qhi[2], 2147483648u);
    EXPECT_EQ(static_cast<int32_t>(qhi[2] - qlo[2]), 2147483647);
    // The point straight below a top corner: difference -2^31, still exact.
    EXPECT_EQ(static_cast<int32_t>(0u - qhi[2]), kMin);
    const uint32_t c0[3] = {1, 1, 2147483648u}, c1[3] = {2147483648u, 1, 2147483648u},
                   c2[3] = {1, 2147483648u, 2147483648u}, below[3] = {1, 1, 0};
    const uint32_t* corners[3] = {c0, c1, c2};
    EXPECT_EQ(NaSimplexKernel::orientation(3, corners, below), -1);
    EXPECT_EQ(NaSimplexKernel::orientation(3, corners, c1), 0);  // in the plane: not beyond

    const double flat[3] = {0.5, 0.5, 0.5};
    const double before = k.scale();
    EXPECT_FALSE(k.setQuantization(flat, flat));
    EXPECT_EQ(k.scale(), before);
}

TEST(PredicatesQuantization, CollinearityTable) {
    struct Case {
        uint32_t a[3], b[3], c[3];
        bool collinear;
    } cases[] = {
        {{5, 5, 5}, {5, 5, 5}, {9, 1, 3}, true},   // a = b
        {{7, 7, 7}, {5, 5, 5}, {5, 5, 5}, false},  // b = c, a elsewhere
        {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, true},   // all equal
        {{3, 5, 7}, {1, 1, 1}, {2, 3, 4}, true},   // on the line beyond c
        {{3, 5, 8}, {1, 1, 1}, {2, 3, 4}, false},  // one unit off
        {{2000000001, 1, 1}, {1, 1, 1}, {1000000001, 1, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NaSimplexKernel::isCollinear(3, c.a, c.b, c.c), c.collinear)
            << c.a[0] << "," << c.a[1] << "," << c.a[2];
}

// ---------------------------------------------------------------------------------------------
// Kernel runs

namespace {

struct P2 {
    double x, y;
};

double orient(const P2& a, const P2& b, const P2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Convex hull vertex count (strict: collinear boundary points are not counted).
int hullSize(std::vector<P2> p) {
    std::sort(p.begin(), p.end(),
              [](const P2& a, const P2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<P2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    return static_cast<int>(k) - 1;
}

// Incircle determinant scaled to be dimensionless.
double incircleRel(const P2& a, const P2& b, const P2& c, const P2& d) {
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y,
                 cdx = c.x - d.x, cdy = c.y - d.y;
    const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const double det =
        adx * (bdy * cl - bl * cdy) - ady * (bdx * cl - bl * cdx) + al * (bdx * cdy - bdy * cdx);
    const double scale = std::max({al, bl, cl});
    return det / (scale * scale);
}

}  // namespace

TEST(PredicatesKernel, RandomPointsGiveTheDelaunayTriangulation) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-50, 50);
    for (int n : {5, 40, 400}) {
        std::vector<P2> p(n);
        std::vector<double> flat;
        for (P2& q : p) {
            q = {u(rng), u(rng)};
            flat.push_back(q.x);
            flat.push_back(q.y);
        }
        NaSimplexKernel k;
        std::vector<int> tris;
        ASSERT_TRUE(k.run(tris, 2, flat.data(), n));
        ASSERT_EQ(static_cast<int>(tris.size()) / 3, 2 * n - hullSize(p) - 2) << n;
        std::set<int> used(tris.begin(), tris.end());
        EXPECT_EQ(static_cast<int>(used.size()), n);
        for (size_t t = 0; t < tris.size(); t += 3) {
            const P2 &a = p[tris[t]], &b = p[tris[t + 1]], &c = p[tris[t + 2]];
            ASSERT_GT(orient(a, b, c), 0);
            for (int i = 0; i < n; ++i) {
                if (i == tris[t] || i == tris[t + 1] || i == tris[t + 2]) continue;
                ASSERT_LT(incircleRel(a, b, c, p[i]), 1e-7) << "point " << i << " in circle";
            }
        }
    }
}

TEST(PredicatesKernel, NeighboursJoinTheSimplicesAcrossEverySharedSide) {
    // Every side shared by two simplices names the other's copy of it, both ways; a side of one
    // simplex only (the border) has none. Random points, a grid full of ties, points in space.
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-50, 50);
    struct Case {
        const char* name;
        int d;
        std::vector<double> pts;
    };
    std::vector<Case> cases = {{"random plane", 2, {}}, {"grid", 2, {}}, {"space", 3, {}}};
    for (int i = 0; i < 600; ++i) cases[0].pts.push_back(u(rng));
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) cases[1].pts.insert(cases[1].pts.end(), {1.0 * i, 1.0 * j});
    for (int i = 0; i < 240; ++i) cases[2].pts.push_back(u(rng));
    for (const Case& c : cases) {
        const int k = c.d + 1;
        NaSimplexKernel kernel;
        std::vector<int> simplices, neighbours = {7};
        ASSERT_TRUE(kernel.run(simplices, c.d, c.pts.data(),
                               static_cast<int>(c.pts.size()) / c.d, &neighbours))
            << c.name;
        ASSERT_EQ(neighbours.size(), simplices.size() + 1) << c.name;
        neighbours.erase(neighbours.begin());
        // Side j of simplex s is the sorted set of its corners but corner j.
        auto side = [&](size_t position) {
            const size_t s = position / k, j = position % k;
            std::vector<int> v;
            for (size_t i = 0; i < static_cast<size_t>(k); ++i)
                if (i != j) v.push_back(simplices[s * k + i]);
            std::sort(v.begin(), v.end());
            return v;
        };
        std::map<std::vector<int>, std::vector<size_t>> copies;
        for (size_t x = 0; x < neighbours.size(); ++x) copies[side(x)].push_back(x);
        for (size_t x = 0; x < neighbours.size(); ++x) {
            const std::vector<size_t>& same = copies[side(x)];
            ASSERT_LE(same.size(), 2u) << c.name;
            if (same.size() == 1) {
                EXPECT_EQ(neighbours[x], -1) << c.name;
            } else {
                const size_t other = same[0] == x ? same[1] : same[0];
                EXPECT_EQ(neighbours[x], static_cast<int>(other)) << c.name;
            }
        }
    }
}

TEST(PredicatesKernel, SpatialPointsGivePositiveTetrahedraFillingTheBox) {
    // The eight corners of a cube plus random inner points: the tetrahedra must be positive and
    // their volumes must add up to the cube's.
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0.05, 0.95);
    std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0,
                               0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < 60; ++i) pts.push_back(u(rng));
    const int n = static_cast<int>(pts.size()) / 3;
    NaSimplexKernel k;
    std::vector<int> tets;
    ASSERT_TRUE(k.run(tets, 3, pts.data(), n));
    double volume = 0;
    for (size_t t = 0; t < tets.size(); t += 4) {
        const double* a = &pts[3 * tets[t]];
        double e[3][3];
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) e[r][j] = pts[3 * tets[t + r + 1] + j] - a[j];
        const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
        ASSERT_GT(det, 0);
        volume += det / 6;
    }
    EXPECT_NEAR(volume, 1.0, 1e-9);
}

TEST(PredicatesKernel, RefusedInputs) {
    struct Case {
        const char* name;
        int d;
        std::vector<double> pts;
    } cases[] = {
        {"three points", 2, {0, 0, 1, 0, 0, 1}},
        {"all on one line", 2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
        {"all identical", 2, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3}},
        {"dimension four", 4, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                               0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"four points in space", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"not finite", 2, {0, 0, 1, 0, 0, 1, NAN, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        NaSimplexKernel k;
        std::vector<int> out = {42};
        EXPECT_FALSE(k.run(out, c.d, c.pts.data(), static_cast<int>(c.pts.size()) / c.d)) << c.name;
        EXPECT_EQ(out, std::vector<int>{42}) << c.name;
    }
}

TEST(PredicatesKernel, SquareCornersAndDuplicatePoints) {
    // Four cocircular corners: two counter-clockwise triangles. The copy of a corner given
    // later is in no triangle.
    const double pts[] = {0, 0, 1, 0, 1, 1, 0, 1, 1, 0};
    NaSimplexKernel k;
    std::vector<int> tris;
    ASSERT_TRUE(k.run(tris, 2, pts, 5));
    ASSERT_EQ(tris.size(), 6u);
    EXPECT_EQ(std::count(tris.begin(), tris.end(), 4), 0);
    for (size_t t = 0; t < tris.size(); t += 3) {
        const P2 a{pts[2 * tris[t]], pts[2 * tris[t] + 1]};
        const P2 b{pts[2 * tris[t + 1]], pts[2 * tris[t + 1] + 1]};
        const P2 c{pts[2 * tris[t + 2]], pts[2 * tris[t + 2] + 1]};
        EXPECT_GT(orient(a, b, c), 0);
    }
}

TEST(PredicatesKernel, LargeCocircularGridStaysFast) {
    // A square grid is full of ties on every axis and of cocircular quadruples. Every point
    // must be used and the run must not degrade to a scan of all facets per point: four times
    // the points take about four times the facet tests, not sixteen.
    auto facetTests = [](int side) -> long long {
        SCOPED_TRACE(side);
        std::vector<double> pts;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                pts.push_back(i);
                pts.push_back(j);
            }
        const int n = side * side;
        NaSimplexKernel k;
        std::vector<int> tris;
        EXPECT_TRUE(k.run(tris, 2, pts.data(), n));
        EXPECT_EQ(std::set<int>(tris.begin(), tris.end()).size(), static_cast<size_t>(n));
        double area = 0;
        int turned = 0;
        for (size_t t = 0; t < tris.size(); t += 3) {
            const P2 a{pts[2 * tris[t]], pts[2 * tris[t] + 1]};
            const P2 b{pts[2 * tris[t + 1]], pts[2 * tris[t + 1] + 1]};
            const P2 c{pts[2 * tris[t + 2]], pts[2 * tris[t + 2] + 1]};
            const double o = orient(a, b, c);
            if (o <= 0) ++turned;
            area += o / 2;
        }
        EXPECT_EQ(turned, 0);
        EXPECT_DOUBLE_EQ(area, double(side - 1) * (side - 1));
        return k.visibilityTests();
    };
    const long long quarter = facetTests(150), whole = facetTests(300);
    EXPECT_LT(whole, 8 * quarter) << quarter << " facet tests for 150 x 150, " << whole
                                  << " for 300 x 300";
}

// ---------------------------------------------------------------------------------------------
// Exact planar predicates on doubles

namespace {

int refOrient(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    const int e = refMinExp({a.x, a.y, b.x, b.y, c.x, c.y});
    const RefInt ax = refFromDouble(a.x, e), ay = refFromDouble(a.y, e);
    const RefInt bx = refFromDouble(b.x, e), by = refFromDouble(b.y, e);
    const RefInt cx = refFromDouble(c.x, e), cy = refFromDouble(c.y, e);
    return ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)).sign();
}

int refInCircle(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c, const Na2DPoint& d) {
    const int e = refMinExp({a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y});
    const RefInt dx = refFromDouble(d.x, e), dy = refFromDouble(d.y, e);
    const RefInt adx = refFromDouble(a.x, e) - dx, ady = refFromDouble(a.y, e) - dy;
    const RefInt bdx = refFromDouble(b.x, e) - dx, bdy = refFromDouble(b.y, e) - dy;
    const RefInt cdx = refFromDouble(c.x, e) - dx, cdy = refFromDouble(c.y, e) - dy;
    const RefInt al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    return (al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) +
            cl * (adx * bdy - bdx * ady))
        .sign();
}

int naiveOrient(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

}  // namespace

TEST(PredicatesPlanar, NearlyCollinearPointsDecideLikeExactArithmetic) {
    // A 64 x 64 grid of points one unit in the last place apart near (0.5, 0.5), tested
    // against the line through (12, 12) and (24, 24); plain double evaluation gets many of
    // these wrong.
    const double ulp = std::ldexp(1.0, -53);
    const Na2DPoint q(12, 12), r(24, 24);
    int naiveWrong = 0, zeros = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const Na2DPoint p(0.5 + i * ulp, 0.5 + j * ulp);
            const int expected = refOrient(p, q, r);
            ASSERT_EQ(orient2DSign(p, q, r), expected) << i << "," << j;
            ASSERT_EQ(orient2DSign(q, r, p), expected);
            naiveWrong += naiveOrient(p, q, r) != expected;
            zeros += expected == 0;
        }
    EXPECT_GT(naiveWrong, 100);
    EXPECT_GT(zeros, 0);

    // Offsets of 1e-15 and below from a slanted line, and points computed on the line in
    // double precision (so off it by rounding only).
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-100, 100), t(-3, 3);
    for (int trial = 0; trial < 2000; ++trial) {
        const Na2DPoint a(u(rng), u(rng)), b(u(rng), u(rng));
        const double s = t(rng);
        Na2DPoint c(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y));
        if (trial % 2) c = Na2DPoint(c.x + 1e-15 * (trial % 7 - 3), c.y - 1e-15 * (trial % 5 - 2));
        ASSERT_EQ(orient2DSign(a, b, c), refOrient(a, b, c)) << trial;
    }
}

TEST(PredicatesPlanar, CocircularGridsDecideLikeExactArithmetic) {
    // Grid points at multiples of 0.1 (not representable: nearly, not exactly, cocircular
    // quadruples) and at integers (exactly cocircular ones, which must give 0).
    for (double step : {0.1, 1.0}) {
        std::vector<Na2DPoint> g;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) g.emplace_back(3 + i * step, 7 + j * step);
        int zeros = 0;
        for (size_t a = 0; a < g.size(); ++a)
            for (size_t b = 0; b < g.size(); ++b)
                for (size_t c = 0; c < g.size(); ++c) {
                    if (a == b || b == c || a == c) continue;
                    for (size_t d = 0; d < g.size(); d += 3) {
                        const int expected = refInCircle(g[a], g[b], g[c], g[d]);
                        ASSERT_EQ(inCircleSign(g[a], g[b], g[c], g[d]), expected)
                            << step << ": " << a << " " << b << " " << c << " " << d;
                        zeros += expected == 0;
                    }
                }
        EXPECT_GT(zeros, 0) << step;
    }
    // Points rounded onto a circle: every quadruple is cocircular up to rounding.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ang(0, 2 * M_PI);
    for (int trial = 0; trial < 3000; ++trial) {
        Na2DPoint p[4];
        for (Na2DPoint& q : p) {
            const double t = ang(rng);
            q = Na2DPoint(1e3 + 5 * std::cos(t), -2e3 + 5 * std::sin(t));
        }
        ASSERT_EQ(inCircleSign(p[0], p[1], p[2], p[3]), refInCircle(p[0], p[1], p[2], p[3]))
            << trial;
    }
}
