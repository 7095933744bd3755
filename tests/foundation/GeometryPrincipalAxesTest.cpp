/*
 * Checks the eigenvalue solver, the principal axes of a point set, circle and sphere centres, and
 * the angle tables. Eigenvectors and axes are compared by properties such as alignment, length or
 * M v = lambda v where their sign is free. The refused inputs are empty, non-square, collinear or
 * coplanar, and the tests check for several of them that the outputs stay as they were. The table
 * functions are compared with the standard library within tolerances that allow for the coarseness
 * of the tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/NaAngleTables.h"
#include "foundation/NaPrincipalAxes.h"

namespace {

// The eigenvalues measure spread and cannot be negative for real input, so the initial -1 shows
// that a call wrote nothing.
struct Axes {
    Na3DPoint centroid, a1, a2, a3;
    double e1 = -1, e2 = -1, e3 = -1;
};

bool run(Axes& r, const std::vector<Na3DPoint>& pts) {
    return principalAxes(r.centroid, r.a1, r.a2, r.a3, r.e1, r.e2, r.e3, pts);
}

}  // namespace

TEST(JacobiEigen, DiagonalAndSymmetricMatrices) {
    const double diag[9] = {5, 0, 0, 0, -2, 0, 0, 0, 7};
    std::vector<double> values = {42};  // results are appended
    std::vector<std::vector<double>> vectors;
    int iterations = 20;
    ASSERT_TRUE(jacobiEigen(values, vectors, iterations, NaMatrix<double>(3, 3, diag), 1e-9));
    // The eigenvalues follow the matrix diagonal and are not sorted. vectors[k] belongs to the
    // k-th value added by the call, here after the 42 that was already there.
    EXPECT_EQ(values, (std::vector<double>{42, 5, -2, 7}));
    // The argument is the limit on entry and the number of rotations used on return, so it has to
    // be set again before each solve. A diagonal matrix needs none.
    EXPECT_EQ(iterations, 0);
    ASSERT_EQ(vectors.size(), 3u);
    EXPECT_EQ(vectors[1], (std::vector<double>{0, 1, 0}));

    // The upper 2 x 2 block has eigenvalues 2 + 1 and 2 - 1, and a single rotation removes its
    // only off-diagonal entry.
    const double m[9] = {2, 1, 0, 1, 2, 0, 0, 0, 3};
    values.clear();
    vectors.clear();
    iterations = 20;
    ASSERT_TRUE(jacobiEigen(values, vectors, iterations, NaMatrix<double>(3, 3, m), 1e-9));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 3, 1e-12);  // equal diagonal: a quarter-pi rotation first
    EXPECT_NEAR(values[1], 1, 1e-12);
    EXPECT_NEAR(values[2], 3, 1e-12);
    EXPECT_EQ(iterations, 1);
    EXPECT_NEAR(vectors[0][0], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(vectors[0][1], std::sqrt(0.5), 1e-12);

    // A full symmetric matrix: each pair satisfies M v = lambda v.
    const double f[9] = {4, 1, -2, 1, 2, 0.5, -2, 0.5, 3};
    const NaMatrix<double> full(3, 3, f);
    values.clear();
    vectors.clear();
    iterations = 50;
    ASSERT_TRUE(jacobiEigen(values, vectors, iterations, full, 1e-12));
    EXPECT_LT(iterations, 50);
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < 3; ++r) {
            double mv = 0;
            // Multiplies one row of the matrix by eigenvector k, giving component r of M v.
            for (int c = 0; c < 3; ++c) mv += full(r, c) * vectors[k][c];
            EXPECT_NEAR(mv, values[k] * vectors[k][r], 1e-9);
        }
    }

    // The iteration limit is kept when the solver does not converge in time.
    values.clear();
    vectors.clear();
    iterations = 1;
    // The call returns true even though it stopped at the limit, so success does not mean that the
    // result has converged.
    ASSERT_TRUE(jacobiEigen(values, vectors, iterations, full, 1e-12));
    EXPECT_EQ(iterations, 1);
}

TEST(JacobiEigen, RejectsNonSquareAndEmptyMatricesAndHandlesSmallOnes) {
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    int iterations = 20;
    EXPECT_FALSE(jacobiEigen(values, vectors, iterations, NaMatrix<double>(2, 3), 1e-9));
    EXPECT_FALSE(jacobiEigen(values, vectors, iterations, NaMatrix<double>(0, 0), 1e-9));
    EXPECT_TRUE(values.empty());
    // Smaller than 3 x 3: eigenvectors have the matrix's own size.
    const double m[4] = {1, 2, 2, 1};
    ASSERT_TRUE(jacobiEigen(values, vectors, iterations, NaMatrix<double>(2, 2, m), 1e-9));
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[0].size(), 2u);
    // The eigenvalues are 3 and -1. Their product is the determinant, 1 - 4 = -3, which holds in
    // whichever order they come out.
    EXPECT_NEAR(values[0] * values[1], -3.0, 1e-12);
}

TEST(PrincipalAxes, KnownPointSets) {
    Axes r;
    EXPECT_FALSE(run(r, {}));
    EXPECT_EQ(r.e1, -1);

    ASSERT_TRUE(run(r, {Na3DPoint(1, 2, 3)}));
    EXPECT_EQ(r.centroid, Na3DPoint(1, 2, 3));
    // A single point has no spread, so all directions are equally good and the coordinate axes are
    // returned.
    EXPECT_EQ(r.e1, 0);
    EXPECT_EQ(r.e3, 0);
    EXPECT_EQ(r.a1, Na3DPoint(1, 0, 0));
    EXPECT_EQ(r.a2, Na3DPoint(0, 1, 0));
    EXPECT_EQ(r.a3, Na3DPoint(0, 0, 1));

    ASSERT_TRUE(run(r, {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}}));
    EXPECT_EQ(r.centroid, Na3DPoint(1, 1, 5));
    // The square lies in the plane z = 5, so the axis of least spread is z. Its sign is arbitrary,
    // hence the absolute value.
    EXPECT_NEAR(std::fabs(r.a1.z), 1.0, 1e-12);
    EXPECT_NEAR(r.e1, 0.0, 1e-12);

    // An elongated, tilted cloud: the largest axis follows the long direction, the smallest is
    // the plane normal, eigenvalues ascend and the axes are orthonormal.
    const Na3DPoint along = Na3DPoint(1, 1, 0).normalized();
    const Na3DPoint across = Na3DPoint(-1, 1, 1).normalized();
    const Na3DPoint normal = crossProduct(along, across);
    std::vector<Na3DPoint> pts;
    for (int i = -10; i <= 10; ++i) {
        // The offsets are symmetric, so the centroid is the base point (3, -1, 2). The mean of i *
        // i is 770 / 21, about 36.7, against 2 for j * j and nothing along the normal, which keeps
        // the three axes clearly apart.
        for (int j = -2; j <= 2; ++j) pts.push_back(Na3DPoint(3, -1, 2) + along * i + across * j);
    }
    ASSERT_TRUE(run(r, pts));
    EXPECT_EQ(r.centroid, Na3DPoint(3, -1, 2));
    EXPECT_NEAR(std::fabs(dotProduct(r.a3, along)), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(dotProduct(r.a2, across)), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(dotProduct(r.a1, normal)), 1.0, 1e-9);
    EXPECT_LE(r.e1, r.e2);
    EXPECT_LE(r.e2, r.e3);
    for (const Na3DPoint* a : {&r.a1, &r.a2, &r.a3}) EXPECT_NEAR(a->length(), 1.0, 1e-12);
    EXPECT_NEAR(dotProduct(r.a1, r.a2), 0.0, 1e-12);
}

TEST(CircleAndSphereCentres, ThroughGivenPoints) {
    double cx = 0, cy = 0, cz = 0;
    // A right triangle, so the centre is the midpoint of its longest side, from (2, 0) to (0, 2).
    const double x[3] = {0, 2, 0}, y[3] = {0, 0, 2};
    ASSERT_TRUE(getCircleCenter2D(cx, cy, x, y));
    EXPECT_DOUBLE_EQ(cx, 1.0);
    EXPECT_DOUBLE_EQ(cy, 1.0);
    const double lx[3] = {0, 1, 2}, ly[3] = {0, 1, 2};
    cx = cy = -9;
    // Points on one line have no common circle, and the marker -9 must survive.
    EXPECT_FALSE(getCircleCenter2D(cx, cy, lx, ly));
    EXPECT_EQ(cx, -9);

    // Four points on the sphere of radius 3 about (1, -2, 0.5).
    const Na3DPoint c(1, -2, 0.5);
    // The first three directions lie on the plane x + y - z = 1, and the fourth gives about 0.58
    // there. The four points are therefore not coplanar and fix one sphere.
    const Na3DPoint dirs[4] = {Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0), Na3DPoint(0, 0, -1),
                               Na3DPoint(1, 1, 1).normalized()};
    double sx[4], sy[4], sz[4];
    for (int i = 0; i < 4; ++i) {
        const Na3DPoint p = c + dirs[i] * 3.0;
        sx[i] = p.x;
        sy[i] = p.y;
        sz[i] = p.z;
    }
    ASSERT_TRUE(getSphereCenter(cx, cy, cz, sx, sy, sz));
    EXPECT_NEAR(cx, 1.0, 1e-12);
    EXPECT_NEAR(cy, -2.0, 1e-12);
    EXPECT_NEAR(cz, 0.5, 1e-12);
    // The corners of a square lie on infinitely many spheres, so there is no single centre to
    // return.
    const double px[4] = {0, 1, 0, 1}, py[4] = {0, 0, 1, 1}, pz[4] = {0, 0, 0, 0};
    EXPECT_FALSE(getSphereCenter(cx, cy, cz, px, py, pz));  // coplanar
}

TEST(AngleTables, TableValues) {
    EXPECT_EQ(sinDeg(90), 1.0f);
    EXPECT_EQ(cosDeg(180), -1.0f);
    EXPECT_EQ(sinDeg(0), 0.0f);
    // The table holds a tiny non-zero value here, and likewise for the cosine at 90 and 270
    // degrees. Code that compares these results with 0 will not find them equal.
    EXPECT_EQ(sinDeg(180), 1.22461e-16f);
    EXPECT_EQ(cosDeg(90), 6.12303e-17f);
    EXPECT_EQ(cosDeg(270), -1.83691e-16f);
    for (int d = 0; d < 360; ++d) {
        EXPECT_NEAR(sinDeg(d), std::sin(d * NaPi / 180), 6e-7) << d;
        EXPECT_NEAR(cosDeg(d), std::cos(d * NaPi / 180), 6e-7) << d;
    }
    // Out of the table range the angle wraps instead of reading outside the table.
    EXPECT_EQ(sinDeg(450), sinDeg(90));
    EXPECT_EQ(cosDeg(-90), cosDeg(270));
}

TEST(AngleTables, ArcCosineByTable) {
    EXPECT_EQ(acosByTable(-1.0f), 3.14159f);
    EXPECT_EQ(acosByTable(1.0f), 0.0f);
    // 0 lies halfway between entries 127 and 128.
    const double e127 = std::acos(-1.0 + 2.0 * 127 / 255), e128 = std::acos(-1.0 + 2.0 * 128 / 255);
    EXPECT_NEAR(acosByTable(0.0f), (e127 + e128) / 2, 1e-5);
    // The tolerance is wide because the arc cosine is steep near +-1: the last two entries are
    // about 0.125 and 0, and values between them are the least exact.
    for (float x = -1.0f; x <= 1.0f; x += 0.01f)
        EXPECT_NEAR(acosByTable(x), std::acos(x), 0.1) << x;
    // Dot products that round past 1 (or -1) are clamped, never read past the table.
    EXPECT_EQ(acosByTable(1.0000001f), 0.0f);
    EXPECT_EQ(acosByTable(1.5f), 0.0f);
    EXPECT_EQ(acosByTable(-1.2f), 3.14159f);
    // NaN must still produce a number, because it fails ordinary range comparisons and could
    // otherwise end up as a table index.
    EXPECT_FALSE(std::isnan(acosByTable(std::nanf(""))));
}

TEST(AngleTables, WrapAngleToPi) {
    struct Case {
        double in, out;
    };
    // The values of +-20 need three full turns, since one turn only brings 20 down to about 13.7.
    // Angles already in range, such as 1 and -3, come back unchanged.
    for (const Case& c :
         {Case{7.0, 7.0 - NaTwoPi}, Case{-4.0, -4.0 + NaTwoPi}, Case{1.0, 1.0}, Case{-3.0, -3.0},
          Case{20.0, 20.0 - 3 * NaTwoPi}, Case{-20.0, -20.0 + 3 * NaTwoPi}}) {
        EXPECT_NEAR(wrapAngleToPi(c.in), c.out, 1e-12) << c.in;
    }
    EXPECT_NEAR(wrapAngleToPi(7.0), 0.7168, 1e-4);
    EXPECT_NEAR(wrapAngleToPi(-4.0), 2.2832, 1e-4);
}
