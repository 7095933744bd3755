/*
 * Checks the knot vector routines on plain vectors, without a curve object. Span search comes
 * first because the basis functions and their derivatives take its index as input, and a wrong
 * span would spoil both. The remaining tests cover binomial coefficients, the stretching of small
 * knot intervals and the lists of knots two vectors need to match each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/NaKnotBasis.h"

using namespace NaCurveSurfaceOps;

TEST(KnotSpan, ClampedCubicTable) {
    const std::vector<double> U = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    struct Case {
        double t;
        int span;
    };
    // A parameter on an interior knot belongs to the span on its left: 1 gives 3 and 2 gives 4. So
    // does 1 + 5e-10, which counts as the knot itself. Below the range the first span, 3, is
    // returned; above it the result is 6, the number of control points.
    const Case cases[] = {{0, 3},  {0.5, 3}, {1, 3},         {1.5, 4},      {3, 5},
                          {-1, 3}, {4, 6},   {1 + 5e-10, 3}, {2.999999, 5}, {2, 4}};
    for (const Case& c : cases) EXPECT_EQ(findKnotSpan(c.t, U, 3), c.span) << "t=" << c.t;
}

TEST(KnotSpan, DoubleInteriorKnotAndEmptyVectors) {
    const std::vector<double> U = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(findKnotSpan(1.0, U, 3), 3);
    // Span 4 between the two equal knots is empty, so 1.5 goes to span 5.
    EXPECT_EQ(findKnotSpan(1.5, U, 3), 5);
    EXPECT_EQ(findKnotSpan(0.5, {}, 3), -1);
    // Five knots are too few for a cubic, which needs at least eight.
    EXPECT_EQ(findKnotSpan(0.5, {0, 0, 1, 1, 1}, 3), -1);
    // A span search never loops on a decreasing (corrupt) vector.
    const std::vector<double> bad = {0, 0, 0, 3, 2, 1, 4, 4, 4};
    const int s = findKnotSpan(1.5, bad, 2);
    EXPECT_GE(s, 2);
    EXPECT_LE(s, 6);
}

TEST(BasisFunctions, PartitionOfUnityAndNonNegative) {
    const std::vector<double> U = {0, 0, 0, 0, 0.3, 0.3, 1.1, 2, 2.5, 2.5, 2.5, 2.5};
    for (int k = 0; k <= 250; ++k) {
        // Steps of 0.01 land on or next to the knots, the double one and both ends included, where
        // a wrong span would show.
        const double t = 2.5 * k / 250.0;
        const int i = findKnotSpan(t, U, 3);
        double N[4];
        computeBasisFunctions(N, t, i, U, 3);
        double sum = 0;
        for (double v : N) {
            EXPECT_GE(v, -1e-14);
            sum += v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << t;
    }
}

TEST(BasisFunctions, DerivativesMatchFiniteDifferences) {
    const std::vector<double> U = {0, 0, 0, 0, 0.4, 1.0, 1.7, 3, 3, 3, 3};
    const int p = 3;
    const double h = 1e-6;
    for (double t : {0.1, 0.55, 1.2, 2.4, 2.9}) {
        const int i = findKnotSpan(t, U, p);
        double D[5 * 4];
        computeBasisDerivatives(D, t, i, 4, U, p);
        double N[4], Np[4], Nm[4];
        computeBasisFunctions(N, t, i, U, p);
        // The shifted parameters keep span i, which is valid because each t is much further than h
        // from a knot.
        computeBasisFunctions(Np, t + h, i, U, p);
        computeBasisFunctions(Nm, t - h, i, U, p);
        for (int j = 0; j <= p; ++j) {
            EXPECT_NEAR(D[j], N[j], 1e-14);
            // D holds one row of p + 1 = 4 values per derivative order, so order k starts at D[4 *
            // k].
            EXPECT_NEAR(D[4 + j], (Np[j] - Nm[j]) / (2 * h), 1e-6);
            EXPECT_NEAR(D[8 + j], (Np[j] - 2 * N[j] + Nm[j]) / (h * h), 2e-3);
            EXPECT_EQ(D[16 + j], 0.0);  // fourth derivative of a cubic
        }
        // Derivatives of a partition of unity sum to zero.
        EXPECT_NEAR(D[4] + D[5] + D[6] + D[7], 0.0, 1e-9);
    }
}

TEST(Binomial, TableAndComputedRows) {
    EXPECT_EQ(binomialCoefficient(3, 1), 3);
    EXPECT_EQ(binomialCoefficient(6, 3), 20);
    EXPECT_EQ(binomialCoefficient(10, 5), 252);
    EXPECT_EQ(binomialCoefficient(11, 3), 165);
    EXPECT_EQ(binomialCoefficient(12, 6), 924);
    EXPECT_EQ(binomialCoefficient(20, 10), 184756);
    EXPECT_EQ(binomialCoefficient(0, 0), 1);
    EXPECT_EQ(binomialCoefficient(1, 1), 1);
    EXPECT_EQ(binomialCoefficient(15, 0), 1);
    EXPECT_EQ(binomialCoefficient(5, 7), 0);
}

TEST(KnotSpacing, StretchesSmallestInterval) {
    std::vector<double> k = {0, 0, 0, 0.001, 1, 1, 1};
    EXPECT_TRUE(enforceMinKnotSpacing(k, 0.01));
    // The smallest nonzero interval, 0.001, must grow to 0.01, so the whole vector is scaled by
    // 10. Zero intervals are ignored.
    const std::vector<double> want = {0, 0, 0, 0.01, 10, 10, 10};
    for (size_t i = 0; i < k.size(); ++i) EXPECT_NEAR(k[i], want[i], 1e-12);

    std::vector<double> same = {0, 0, 0, 0.001, 1, 1, 1};
    EXPECT_TRUE(enforceMinKnotSpacing(same, 0.0005));
    EXPECT_EQ(same, (std::vector<double>{0, 0, 0, 0.001, 1, 1, 1}));
    EXPECT_FALSE(enforceMinKnotSpacing(same, 0.0));

    std::vector<double> tiny = {0, 1e-10, 1};
    EXPECT_TRUE(enforceMinKnotSpacing(tiny, 2.0));
    EXPECT_EQ(tiny[1], 0.0);
    // The 1e-10 gap counts as zero and its knot snaps to 0. The factor comes from the remaining
    // interval, 1 - 1e-10, but multiplies the full 1.
    EXPECT_NEAR(tiny[2], 2.0 / (1 - 1e-10), 1e-15);
}

TEST(KnotUnify, Table) {
    struct Case {
        std::vector<double> a, b, wantA, wantB;
    };
    // Each list is in the range of the vector that receives it. In the last case 1 is a quarter of
    // [0, 4], which is 3 in [2, 6], and 4 is half of [2, 6], which is 2 in [0, 4]. The second case
    // counts multiplicity: a double knot against a single one asks for one more.
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 0, 10, 10, 10, 10}, {}, {5}},
        {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {}, {1}},
        {{0, 0, 0, 0, 1, 4, 4, 4, 4}, {2, 2, 2, 2, 4, 6, 6, 6, 6}, {2}, {3}},
    };
    for (const Case& c : cases) {
        // The old content must be replaced on success; the refusals below must leave it alone.
        std::vector<double> oa = {99}, ob = {99};
        ASSERT_TRUE(collectKnotsToUnify(oa, ob, c.a, c.b, 3));
        ASSERT_EQ(oa.size(), c.wantA.size());
        ASSERT_EQ(ob.size(), c.wantB.size());
        for (size_t i = 0; i < oa.size(); ++i) EXPECT_NEAR(oa[i], c.wantA[i], 1e-12);
        for (size_t i = 0; i < ob.size(); ++i) EXPECT_NEAR(ob[i], c.wantB[i], 1e-12);
    }
    std::vector<double> oa = {7}, ob = {8};
    EXPECT_FALSE(collectKnotsToUnify(oa, ob, {0, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 3));
    EXPECT_FALSE(
        collectKnotsToUnify(oa, ob, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, 3));
    EXPECT_EQ(oa, std::vector<double>{7});
    EXPECT_EQ(ob, std::vector<double>{8});
}
