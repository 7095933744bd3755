/*
 * Checks the point types, plain and weighted, on tolerant equality, normalisation, indexed access
 * and arithmetic, and weighted points under a matrix. The weight of a weighted point is treated as
 * one more stored coordinate in equality, length and arithmetic; nothing is divided by it.
 * Transforms are the exception: they move the stored coordinates as if the weight were 1 and leave
 * the weight as it is.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na2DPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

TEST(Na2DPoint, ToleranceIsNaEpsilon) {
    struct Case {
        Na2DPoint b;
        bool equal;
    };
    // The limit is strict, so a difference of exactly 5e-5 is unequal. It applies to each
    // coordinate separately: (4.99e-5, 4.99e-5) is about 7.1e-5 away from the origin and still
    // compares equal.
    for (const Case& c : {Case{{4e-5, -4e-5}, true}, Case{{5e-5, 0}, false},
                          Case{{0, -5e-5}, false}, Case{{4.99e-5, 4.99e-5}, true}}) {
        EXPECT_EQ(Na2DPoint(0, 0) == c.b, c.equal) << c.b.x << " " << c.b.y;
        EXPECT_EQ(Na2DPoint(0, 0) != c.b, !c.equal);
    }
    // The 2D normalisation stops at NaEpsilon, the 3D one only at 1e-9.
    EXPECT_EQ(Na2DPoint(3e-5, 0).normalized().x, 0.0);
    EXPECT_DOUBLE_EQ(Na3DPoint(3e-5, 0, 0).normalized().x, 1.0);
    // On a vector that is too short the two forms differ: normalized() returns zero, while
    // normalize() leaves the vector as it was.
    Na2DPoint p(3e-5, 0);
    p.normalize();
    EXPECT_EQ(p.x, 3e-5);
    Na2DPoint q(3, 4);
    q.normalize();
    EXPECT_DOUBLE_EQ(q.x, 0.6);
    EXPECT_DOUBLE_EQ(q.length(), 1.0);
}

TEST(Na2DPoint, Arithmetic) {
    Na2DPoint a(1, 2);
    const Na2DPoint b(3, -1);
    EXPECT_EQ(a + b, Na2DPoint(4, 1));
    EXPECT_EQ(a - b, Na2DPoint(-2, 3));
    EXPECT_EQ(a * 3.0, Na2DPoint(3, 6));
    EXPECT_DOUBLE_EQ(dotProduct(a, b), 1.0);
    a += b;
    a *= 2.0;
    a -= Na2DPoint(1, 1);
    // Step by step: (1, 2) + (3, -1) = (4, 1), doubled (8, 2), less (1, 1) gives (7, 1).
    EXPECT_EQ(a, Na2DPoint(7, 1));
}

TEST(NaPoint, IndexedAccessIncludingTheWeight) {
    Na3DHPoint p(2, 4, 6, 2);
    double v = -1;
    // Index 3 is the weight, and index 4 is the first one refused. A refused get leaves v alone.
    EXPECT_TRUE(p.get(v, 3));
    EXPECT_EQ(v, 2.0);
    v = -1;
    EXPECT_FALSE(p.get(v, 4));
    EXPECT_EQ(v, -1.0);
    EXPECT_FALSE(p.set(9.0, 4));
    EXPECT_TRUE(p.set(8.0, 0));
    EXPECT_EQ(p.getArray()[0], 8.0);
    p.setArray({2, 4, 6, 2});
    // The weight counts towards the length: 4 + 16 + 36 + 4 = 60.
    EXPECT_DOUBLE_EQ(p.length(), std::sqrt(60.0));

    // Below NaEpsilon the whole point (weight included) normalises to zero.
    const NaPoint<double, 4> tiny = Na3DHPoint(1e-5, 0, 0, 1e-5).normalized();
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(tiny[i], 0.0);
    // The length is 5 with the weight included, so the weight is scaled to 4 / 5 as well.
    const NaPoint<double, 4> unit = Na3DHPoint(0, 3, 0, 4).normalized();
    EXPECT_DOUBLE_EQ(unit[1], 0.6);
    EXPECT_DOUBLE_EQ(unit[3], 0.8);
}

TEST(NaPoint, EqualityComparesTheWeightToo) {
    struct Case {
        Na3DHPoint b;
        bool equal;
    };
    const Na3DHPoint a(1, 2, 3, 1);
    for (const Case& c : {Case{{1, 2, 3, 1.00004}, true}, Case{{1, 2, 3, 1.0001}, false},
                          Case{{1.00006, 2, 3, 1}, false}, Case{{1, 2, 3, 1}, true}}) {
        EXPECT_EQ(a == c.b, c.equal) << c.b[0] << " " << c.b[3];
        EXPECT_EQ(a != c.b, !c.equal);
    }
    EXPECT_TRUE(Na2DHPoint(1, 2, 1) == Na2DHPoint(1, 2, 1.00004));
    EXPECT_FALSE(Na2DHPoint(1, 2, 1) == Na2DHPoint(1, 2.0001, 1));
}

TEST(Na3DHPoint, ArithmeticOnStoredCoordinates) {
    const Na3DHPoint a(2, 0, 0, 2), b(0, 0, 0, 1);
    const Na3DHPoint sum = a + b;
    // The weights are added too, 2 + 1 = 3, so this is not the sum of the points that the weighted
    // coordinates represent.
    EXPECT_EQ(sum, Na3DHPoint(2, 0, 0, 3));
    EXPECT_EQ(a - b, Na3DHPoint(2, 0, 0, 1));
    EXPECT_EQ(a * 0.5, Na3DHPoint(1, 0, 0, 1));
    EXPECT_EQ(3.0 * a, Na3DHPoint(6, 0, 0, 6));

    Na3DHPoint c(a);
    c += b;
    c *= 2.0;
    EXPECT_EQ(c, Na3DHPoint(4, 0, 0, 6));
    EXPECT_EQ(a, Na3DHPoint(2, 0, 0, 2));  // copies are independent
    Na2DHPoint d(1, 1, 1);
    d -= Na2DHPoint(1, 0, 0.5);
    EXPECT_EQ(d, Na2DHPoint(0, 1, 0.5));
}

TEST(Na3DHPoint, TransformUsesWeightOneAndKeepsW) {
    Na3DTMatrix t;
    setTranslateMatrix(t, 1, 0, 0);
    Na3DHPoint p(2, 0, 0, 2);
    EXPECT_TRUE(p.transform(t));
    // The shift is added once, 2 + 1 = 3. Multiplying it by the stored weight would have given 4.
    EXPECT_EQ(p, Na3DHPoint(3, 0, 0, 2));

    // The box is the stored (w*x, w*y, w*z), not divided by w; under a matrix the default
    // transformed box applies.
    const Na3DHPoint q(4, 6, 8, 2);
    double b[6];
    // The maxima come first and the minima after them, so b[0] is the largest x, b[3] the smallest
    // x and b[5] the smallest z. For a single point both halves agree.
    q.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 4.0);
    EXPECT_EQ(b[5], 8.0);
    q.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], t);
    EXPECT_EQ(b[0], 5.0);
    EXPECT_EQ(b[3], 5.0);
    EXPECT_EQ(b[2], 8.0);
}
