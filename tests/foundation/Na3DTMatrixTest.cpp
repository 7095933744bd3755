/*
 * Checks the general matrix, the 4x4 transform built on it, the functions that fill transforms,
 * and the functions that derive rotation angles from directions. The helpers rx, ry and rz write
 * single-axis rotations out by hand, and products of them are the reference for the library's own
 * builders. Points are treated as columns, so in a product the rightmost matrix acts first. Many
 * cases also fix what happens to the outputs on failure, which differs between functions: some
 * leave them as they were, others write an identity or zeros.
 */
#include "foundation/Na3DTMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/NaMatrix.h"
#include "foundation/NaRotationAngles.h"

namespace {

// Takes the Y axis towards Z: (0, 1, 0) becomes (0, cos a, sin a).
Na3DTMatrix rx(double a) {
    return Na3DTMatrix(1, 0, 0, 0, 0, std::cos(a), -std::sin(a), 0, 0, std::sin(a), std::cos(a), 0,
                       0, 0, 0, 1);
}
// The sines have the opposite signs to rx and rz because a positive turn about Y takes Z towards
// X: (0, 0, 1) becomes (sin a, 0, cos a).
Na3DTMatrix ry(double a) {
    return Na3DTMatrix(std::cos(a), 0, std::sin(a), 0, 0, 1, 0, 0, -std::sin(a), 0, std::cos(a), 0,
                       0, 0, 0, 1);
}
Na3DTMatrix rz(double a) {
    return Na3DTMatrix(std::cos(a), -std::sin(a), 0, 0, std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0,
                       0, 0, 0, 1);
}
Na3DTMatrix identity() {
    Na3DTMatrix m;
    setIdentityMatrix(m);
    return m;
}

// A tolerance of 0 demands equal elements, which the failure cases use to show that an output was
// not touched.
void expectMatrixNear(const Na3DTMatrix& a, const Na3DTMatrix& b, double tol = 1e-12) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.get(r, c), b.get(r, c), tol) << "element " << r << "," << c;
        }
    }
}

// Works on a copy because transform changes the point it is called on.
Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint q(p);
    q.transform(m);
    return q;
}

void expectPointNear(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Gives the sixteen elements distinct values, v to v + 15 row by row, so that overwriting or
// swapping elements shows up in a comparison.
Na3DTMatrix filledWith(double v) {
    Na3DTMatrix m;
    for (int i = 0; i < 16; ++i) m.set(i / 4, i % 4, v + i);
    return m;
}

}  // namespace

// A general matrix owns its elements and takes on the size of whatever is assigned to it: a 1x1
// matrix becomes 2x3 here. Without initial values the elements are zero.
TEST(NaMatrix, ConstructionCopyAndResizingAssignment) {
    const double v[6] = {1, 2, 3, 4, 5, 6};
    NaMatrix<double> a(2, 3, v);
    EXPECT_EQ(a(1, 0), 4.0);  // row by row
    const NaMatrix<double> zero(2, 2, nullptr);
    EXPECT_EQ(zero(1, 1), 0.0);

    NaMatrix<double> copy(a);
    copy(0, 0) = 100;
    EXPECT_EQ(a(0, 0), 1.0);  // the copy owns its elements

    NaMatrix<double> other(1, 1);
    other = a;
    EXPECT_EQ(other.getRows(), 2);
    EXPECT_EQ(other.getCols(), 3);
    double out[6] = {};
    other.getValues(out);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], v[i]);
    const double w[6] = {6, 5, 4, 3, 2, 1};
    other.setValues(w);
    EXPECT_EQ(other(0, 0), 6.0);
    // Resizing on assignment must not discard the source when source and target are the same
    // object. The last of the six values, 1, has to survive.
    other = other;  // self-assignment keeps the values
    EXPECT_EQ(other(1, 2), 1.0);
}

// A matrix on borrowed storage cannot change size, because the array belongs to the caller. An
// assignment of equal size goes through; any other must throw before it alters the dimensions or
// the caller's array.
TEST(NaMatrix, BorrowedStorageRefusesToResize) {
    double storage[4] = {1, 2, 3, 4};
    NaMatrix<double> borrowed(2, 2, storage, NaMatrix<double>::BorrowStorage{});
    const NaMatrix<double> same(2, 2, storage);
    borrowed = same;  // same size: plain copy

    const NaMatrix<double> bigger(3, 3);
    try {
        borrowed = bigger;
        // Reached only when the assignment did not throw.
        FAIL() << "no exception";
    } catch (const NaException<int>& e) {
        std::wstring msg;
        int code = 0;
        e.getMessage(msg);
        e.getCode(code);
        EXPECT_EQ(msg, L"NaMatrix:Error! operator =");
        EXPECT_EQ(code, 1);
    }
    EXPECT_EQ(borrowed.getRows(), 2);
    EXPECT_EQ(storage[3], 4.0);

    // A transform is 4x4 for good: a general matrix of another size cannot be assigned to it.
    Na3DTMatrix t = identity();
    // The size check has to hold through the general assignment operator too, and the failed
    // attempt must leave t an identity.
    EXPECT_THROW(t = NaMatrix<double>(3, 3), NaException<int>);
    expectMatrixNear(t, identity());
}

TEST(Na3DTMatrix, CopiesAreIndependent) {
    // The elements live inside the object; a copy must not share them.
    Na3DTMatrix a = filledWith(1);
    Na3DTMatrix b(a);
    Na3DTMatrix c;
    c = a;
    // b and c were taken before this change and keep 1, while general is taken after it and sees
    // -5. The later write to the last element comes too late for general, which keeps 1 + 15 = 16.
    a.set(0, 0, -5);
    EXPECT_EQ(b.get(0, 0), 1.0);
    EXPECT_EQ(c.get(0, 0), 1.0);
    NaMatrix<double> general(a);  // copy into an owning general matrix
    a.set(3, 3, -7);
    EXPECT_EQ(general(3, 3), 16.0);
    EXPECT_EQ(general(0, 0), -5.0);
}

// The zero matrix has a bottom row of zeros, which would yield w = 0, yet the result is still the
// plain origin.
TEST(Na3DTMatrix, DefaultIsZeroAndIdentityMapsPointsToThemselves) {
    const Na3DTMatrix zero;
    const Na3DTMatrix id = identity();
    for (const Na3DPoint& p : {Na3DPoint(1, 2, 3), Na3DPoint(-4, 0.5, 1e6)}) {
        EXPECT_EQ(apply(zero, p), Na3DPoint());
        EXPECT_EQ(apply(id, p), p);
    }
}

// Uses a bottom row other than 0, 0, 0, 1 and an input w of 3, so that each operation shows
// whether it takes w and the translation into account. Distinct elements reveal a wrong row or
// column.
TEST(Na3DTMatrix, VectorProductsAndAccessors) {
    Na3DTMatrix m(1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0.5, 0, 0, 2);
    const Na3DHVector in(1, 1, 1, 3);

    // The first row gives 1 + 2 + 3 + 10*3 = 36 and the last 0.5 + 2*3 = 6.5.
    Na3DHVector full = m * in;  // w included, no division
    EXPECT_EQ(full.x, 36.0);
    EXPECT_EQ(full.w, 6.5);

    Na3DHVector v = in;
    // Input and output are the same object, so x must not be overwritten before y and z are
    // computed. The translation counts once, 1 + 2 + 3 + 10 = 16, and w is set to 1 and not to the
    // 2.5 that the bottom row would give.
    m.transformPoint(v, v);  // in place, w of the input ignored
    EXPECT_EQ(v.x, 16.0);
    EXPECT_EQ(v.y, 35.0);
    EXPECT_EQ(v.z, 54.0);
    EXPECT_EQ(v.w, 1.0);

    struct Case {
        const char* name;
        void (Na3DTMatrix::*fn)(Na3DHVector&, const Na3DHVector&) const;
        double x, y, z;
    };
    // Vector forms leave out the translation, and the suffix names the coordinates that take part.
    // In the first row, XY gives 1 + 2 = 3, YZ gives 2 + 3 = 5, and the point form of YZ adds 10
    // for 15.
    const Case cases[] = {
        {"vector", &Na3DTMatrix::transformVector, 6, 15, 24},
        {"vector XY", &Na3DTMatrix::transformVectorXY, 3, 9, 15},
        {"vector YZ", &Na3DTMatrix::transformVectorYZ, 5, 11, 17},
        {"vector XZ", &Na3DTMatrix::transformVectorXZ, 4, 10, 16},
        {"point YZ", &Na3DTMatrix::transformPointYZ, 15, 31, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from 9 in every slot so that a component the call forgets to write, w included,
        // is noticed.
        Na3DHVector out(9, 9, 9, 9);
        (m.*c.fn)(out, in);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(out.z, c.z);
        EXPECT_EQ(out.w, 1.0);
    }

    Na3DHVector a;
    // An axis is a column of the matrix times the given length: (2, 5, 8) doubled is (4, 10, 16).
    m.getYAxis(a, 2.0);
    EXPECT_EQ(a.x, 4.0);
    EXPECT_EQ(a.z, 16.0);
    m.getOrigin(a);
    EXPECT_EQ(a.y, 20.0);
    EXPECT_EQ(a.w, 1.0);
    // The origin plus twice the third column: 10 + 2*3 = 16 and 30 + 2*9 = 48.
    m.getPointOnZAxis(a, 2.0);
    EXPECT_EQ(a.x, 16.0);
    EXPECT_EQ(a.z, 48.0);
}

TEST(Na3DTMatrix, ProductAppliesRightOperandFirst) {
    Na3DTMatrix t, s;
    setTranslateMatrix(t, 1, 0, 0);
    setScaleMatrix(s, 2, 2, 2);
    // Scale first, then translate.
    EXPECT_EQ(apply(t * s, Na3DPoint(1, 1, 1)), Na3DPoint(3, 2, 2));
    // Here the translation comes first: (1, 1, 1) moves to (2, 1, 1) and then doubles to (4, 2,
    // 2).
    EXPECT_EQ(apply(s * t, Na3DPoint(1, 1, 1)), Na3DPoint(4, 2, 2));
}

// The letters in a builder's name give the order in which the turns act, so XYZ equals rz * ry *
// rx with the first turn rightmost. The angles are passed as x, y, z in both builders, whatever
// the order of turning.
TEST(Na3DTMatrix, RotationBuildersComposeInTheStatedOrder) {
    const double a = 0.3, b = -1.1, c = 2.4;
    Na3DTMatrix m;
    setRotateXYZMatrix(m, a, b, c);
    expectMatrixNear(m, rz(c) * ry(b) * rx(a));
    setRotateZYXMatrix(m, a, b, c);
    expectMatrixNear(m, rx(a) * ry(b) * rz(c));

    Na3DTMatrix fwd, inv;
    setRotateXYZMatrix(fwd, a, b, c);
    setInverseRotateXYZMatrix(inv, a, b, c);
    // Multiplying from both sides confirms the inverse builder undoes the turns in reverse order
    // as well as with opposite angles.
    expectMatrixNear(fwd * inv, identity());
    expectMatrixNear(inv * fwd, identity());

    // Quarter turns make the order visible on single points.
    struct Case {
        const char* name;
        bool xyz;
        double ax, ay, az;
        Na3DPoint in, out;
    };
    // In "X then Y", (0, 1, 0) first goes to (0, 0, 1) and then to (1, 0, 0). In "Y then X" the
    // turn about Y leaves the point alone and the result is (0, 0, 1), so swapping the order
    // cannot go unnoticed.
    const Case cases[] = {
        {"X", true, NaHalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {"Z", true, 0, 0, NaHalfPi, {1, 0, 0}, {0, 1, 0}},
        {"X then Y", true, NaHalfPi, NaHalfPi, 0, {0, 1, 0}, {1, 0, 0}},
        {"Y then X", false, NaHalfPi, NaHalfPi, 0, {0, 1, 0}, {0, 0, 1}},
        {"X then Y then Z", true, NaHalfPi, NaHalfPi, NaHalfPi, {0, 1, 0}, {0, 1, 0}},
        {"Z then Y then X", false, NaHalfPi, NaHalfPi, NaHalfPi, {1, 0, 0}, {0, 0, 1}},
        {"Z then Y then X, X axis", false, NaHalfPi, NaHalfPi, NaHalfPi, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.xyz) {
            setRotateXYZMatrix(m, k.ax, k.ay, k.az);
        } else {
            setRotateZYXMatrix(m, k.ax, k.ay, k.az);
        }
        expectPointNear(apply(m, k.in), k.out, 1e-12);
    }
}

TEST(Na3DTMatrix, RotationAboutAnAxis) {
    Na3DTMatrix m;
    // The axis need not have unit length; only its direction counts, and a reversed axis reverses
    // the turn, as the (0, -3, 0) case shows.
    ASSERT_TRUE(setRotateAxisMatrix(m, NaHalfPi, Na3DPoint(0, 0, 2)));
    expectMatrixNear(m, rz(NaHalfPi));
    ASSERT_TRUE(setRotateAxisMatrix(m, 0.7, Na3DPoint(1, 0, 0)));  // d = 0 branch
    expectMatrixNear(m, rx(0.7));
    ASSERT_TRUE(setRotateAxisMatrix(m, 0.7, Na3DPoint(0, -3, 0)));
    expectMatrixNear(m, ry(-0.7));
    // A third of a turn about the diagonal cycles the axes (right-handed).
    ASSERT_TRUE(setRotateAxisMatrix(m, 2.0 * NaPi / 3.0, Na3DPoint(1, 1, 1)));
    expectPointNear(apply(m, Na3DPoint(1, 0, 0)), Na3DPoint(0, 1, 0), 1e-12);
    expectPointNear(apply(m, Na3DPoint(0, 1, 0)), Na3DPoint(0, 0, 1), 1e-12);

    Na3DTMatrix untouched = filledWith(3);
    // An axis only 1e-6 long is refused, and the matrix keeps its former contents.
    EXPECT_FALSE(setRotateAxisMatrix(untouched, 1.0, Na3DPoint(0, 0, 1e-6)));
    expectMatrixNear(untouched, filledWith(3), 0);
}

// The rotation turns within the plane of the two directions: it keeps lengths, takes the first
// direction onto the second, and leaves the normal of that plane fixed.
TEST(Na3DTMatrix, RotationOfOneDirectionOntoAnother) {
    Na3DTMatrix m;
    ASSERT_TRUE(setRotateVectorToVectorMatrix(m, Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)));
    expectMatrixNear(m, rz(NaHalfPi));

    const Na3DPoint a(1, 2, -0.5), b(-3, 0.2, 4);
    ASSERT_TRUE(setRotateVectorToVectorMatrix(m, a, b));
    Na3DPoint mapped = apply(m, a);
    expectPointNear(mapped.normalized(), b.normalized(), 1e-12);
    EXPECT_NEAR(mapped.length(), a.length(), 1e-12);  // a rotation, no scaling
    const Na3DPoint axis = crossProduct(a, b);
    expectPointNear(apply(m, axis), axis, 1e-12);

    struct Case {
        const char* name;
        Na3DPoint a, b;
    };
    // On failure this builder writes an identity, unlike the axis rotation, which leaves its
    // output alone. Parallel directions also return false, although the identity already lines
    // them up, so a caller cannot take false to mean that the directions differ.
    const Case failures[] = {
        {"opposite", {1, 0, 0}, {-1, 0, 0}},
        {"parallel", {0, 2, 0}, {0, 5, 0}},
        {"short first", {1e-10, 0, 0}, {0, 1, 0}},
        {"short second", {0, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        Na3DTMatrix r = filledWith(2);
        EXPECT_FALSE(setRotateVectorToVectorMatrix(r, c.a, c.b));
        expectMatrixNear(r, identity(), 0);
    }
}

TEST(Na3DTMatrix, OtherBuilders) {
    Na3DTMatrix m;
    const Na3DPoint p(1, 2, 3);
    struct Case {
        int code;
        Na3DPoint out;
    };
    // The code selects the coordinate that changes sign, 1 for x, 2 for y and 3 for z; other codes
    // are refused without writing.
    for (const Case& c : {Case{1, {-1, 2, 3}}, Case{2, {1, -2, 3}}, Case{3, {1, 2, -3}}}) {
        ASSERT_TRUE(setMirrorMatrix(m, c.code));
        EXPECT_EQ(apply(m, p), c.out);
    }
    for (int bad : {0, 4, -1}) {
        Na3DTMatrix r = filledWith(1);
        EXPECT_FALSE(setMirrorMatrix(r, bad));
        expectMatrixNear(r, filledWith(1), 0);
    }

    setShearMatrix(m, 0.5, 2, 1);
    // The expected point is (1 + 0.5*2, 2 + 2*3, 3 + 1*1). All three terms read the original
    // coordinates, not ones already sheared.
    EXPECT_EQ(apply(m, p), Na3DPoint(2, 8, 4));
    Na3DTMatrix inv;
    // Negating the three factors would not undo the shear, because the terms feed into each other
    // around a cycle; hence the check of the product from both sides.
    setInverseShearMatrix(inv, 0.5, 2, 1);
    expectMatrixNear(m * inv, identity(), 1e-12);
    expectMatrixNear(inv * m, identity(), 1e-12);

    setScaleMatrix(m, 2, 3, 4);
    EXPECT_EQ(apply(m, p), Na3DPoint(2, 6, 12));
}

TEST(Na3DTMatrix, InverseAndSingularMatrices) {
    Na3DTMatrix t, inv;
    setTranslateMatrix(t, 1, -2, 3);
    ASSERT_TRUE(t.getInverse(inv));
    Na3DTMatrix back;
    setTranslateMatrix(back, -1, 2, -3);
    expectMatrixNear(inv, back);

    // A general matrix that needs row exchanges (zero leading pivot).
    const Na3DTMatrix g(0, 2, 1, 4, 3, 0, 1, -1, 1, 1, 0, 2, 0, 0, 0, 1);
    ASSERT_TRUE(g.getInverse(inv));
    expectMatrixNear(g * inv, identity(), 1e-12);

    struct Case {
        const char* name;
        Na3DTMatrix m;
    };
    // Four ways to run out of a usable pivot. In the third, row two is twice row one, which shows
    // only after elimination. A failed inversion must not leave a half-finished result in the
    // output.
    const Case singular[] = {
        {"all zero", Na3DTMatrix()},
        {"zero row", Na3DTMatrix(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1)},
        {"dependent rows", Na3DTMatrix(1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 1, 0, 0, 0, 0, 1)},
        {"pivot below 1e-11", Na3DTMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-12, 0, 0, 0, 0, 1)},
    };
    for (const Case& c : singular) {
        SCOPED_TRACE(c.name);
        Na3DTMatrix out = filledWith(7);
        EXPECT_FALSE(c.m.getInverse(out));
        expectMatrixNear(out, filledWith(7), 0);
    }
    // Just above the pivot limit it still inverts.
    const Na3DTMatrix small(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-10, 0, 0, 0, 0, 1);
    ASSERT_TRUE(small.getInverse(inv));
    // The tolerance of 1.0 is one part in 1e10 of the expected value.
    EXPECT_NEAR(inv.get(2, 2), 1e10, 1.0);
}

// Each function returns two angles for one fixed pair of axes, and the check rebuilds the rotation
// from them to see where the start axis lands. The first angle always belongs to the turn applied
// first, so it sits in the right-hand factor. The directions include the coordinate axes and their
// opposites, where one of the angles can be left undetermined.
TEST(RotationAngles, TurnAnAxisOntoADirection) {
    const Na3DPoint dirs[] = {{1, 2, 3}, {-1, 0.5, -2}, {0, 0, 1}, {0, 0, -4},
                              {3, 0, 0}, {0, -2, 0},    {1, 1, 0}, {-0.2, -0.3, 0.9}};
    for (const Na3DPoint& d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        const Na3DPoint u = d.normalized();
        // An arc cosine next to 1 keeps only half the digits (about 1.5e-8 here).
        const double tol = 1e-7;
        double a = 0, b = 0;
        ASSERT_TRUE(getRotateAnglesZToDirection(a, b, d));
        expectPointNear(apply(ry(b) * rx(a), Na3DPoint(0, 0, 1)), u, tol);
        ASSERT_TRUE(getRotateAnglesZToDirectionByYZ(a, b, d));
        expectPointNear(apply(rz(b) * ry(a), Na3DPoint(0, 0, 1)), u, tol);
        ASSERT_TRUE(getRotateAnglesZToDirectionByXZ(a, b, d));
        expectPointNear(apply(rz(b) * rx(a), Na3DPoint(0, 0, 1)), u, tol);
        ASSERT_TRUE(getRotateAnglesXToDirection(a, b, d));
        expectPointNear(apply(rz(b) * ry(a), Na3DPoint(1, 0, 0)), u, tol);
    }

    double ax = 0, az = 0;
    // Turning Z onto -Z takes half a turn about X, after which any turn about Z has no effect. The
    // second angle could be anything, and this fixes it at NaPi.
    getRotateAnglesZToDirectionByXZ(ax, az, Na3DPoint(0, 0, -1));
    EXPECT_EQ(ax, NaPi);
    EXPECT_EQ(az, NaPi);
    // A quarter turn about X takes Z to (0, -1, 0), and a quarter turn about Z takes that to (1,
    // 0, 0).
    getRotateAnglesZToDirectionByXZ(ax, az, Na3DPoint(1, 0, 0));
    EXPECT_NEAR(ax, NaHalfPi, 1e-12);
    EXPECT_NEAR(az, NaHalfPi, 1e-12);

    double o1 = 11, o2 = 12;
    // A direction 4e-5 long is too short here, although normalized() on a point accepts one of
    // 3e-5. Both angles stay as they were.
    EXPECT_FALSE(getRotateAnglesZToDirection(o1, o2, Na3DPoint(4e-5, 0, 0)));
    EXPECT_FALSE(getRotateAnglesXToDirection(o1, o2, Na3DPoint(0, 0, 0)));
    EXPECT_EQ(o1, 11);
    EXPECT_EQ(o2, 12);
}

// Recovers the three XYZ angles from an X axis and a Z axis. The Z axis may lean towards X; only
// its part at right angles to X is used.
TEST(RotationAngles, FromAxesReproducesTheFrame) {
    double ax = 9, ay = 9, az = 9;
    ASSERT_TRUE(getRotateAnglesFromAxes(ax, ay, az, Na3DPoint(0, 1, 0), Na3DPoint(0, 0, 1)));
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(ay, 0, 1e-12);
    EXPECT_NEAR(az, NaHalfPi, 1e-12);

    // Any frame: the rebuilt rotation has the given X axis and the orthogonalised Z axis.
    struct Frame {
        Na3DPoint x, z;
    };
    // Compares rebuilt axes and not angles, because angles are not unique when the X axis points
    // along Z or -Z, as two of these frames have it.
    const Frame frames[] = {{{1, 2, 3}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0.3}},
                            {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -2}, {0, 1, 1}},
                            {{1, 0, 0}, {0, 0, -1}}, {{0.3, -0.4, 0.2}, {-1, -1, 2}}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << f.x.x << " " << f.x.y << " " << f.x.z);
        ASSERT_TRUE(getRotateAnglesFromAxes(ax, ay, az, f.x, f.z));
        Na3DTMatrix m;
        setRotateXYZMatrix(m, ax, ay, az);
        const Na3DPoint x = f.x.normalized();
        // Z cross X gives a Y at right angles to both, and X cross Y then gives the corrected Z.
        // For x = (-1, 0, 0) and z = (0, 1, 0.3), the Z part is already perpendicular and is only
        // scaled to unit length.
        const Na3DPoint y = crossProduct(f.z.normalized(), x).normalized();
        const Na3DPoint z = crossProduct(x, y);
        expectPointNear(apply(m, Na3DPoint(1, 0, 0)), x, 1e-9);
        expectPointNear(apply(m, Na3DPoint(0, 0, 1)), z, 1e-9);
    }

    // The two kinds of failure leave different results: parallel axes keep the 5s, while a zero
    // axis overwrites all three with 0. Starting from 5 makes the two distinguishable.
    ax = ay = az = 5;
    EXPECT_FALSE(getRotateAnglesFromAxes(ax, ay, az, Na3DPoint(1, 1, 0), Na3DPoint(2, 2, 0)));
    EXPECT_EQ(ax, 5);  // parallel: untouched
    EXPECT_FALSE(getRotateAnglesFromAxes(ax, ay, az, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1)));
    EXPECT_EQ(ax, 0);  // short input: zeros
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(az, 0);
}

// The three angles are checked through the matrix they produce, which must equal the direct
// rotation about the same axis. The axes are not unit vectors in general, and an angle of either
// sign must work.
TEST(RotationAngles, AboutAxisMatchesTheAxisRotation) {
    const Na3DPoint axes[] = {{0, 0, 1}, {1, 1, 1}, {-2, 0.5, 0.1}, {0, 1, 0}};
    for (const Na3DPoint& axis : axes) {
        for (double angle : {0.4, -1.3, 2.9}) {
            double ax, ay, az;
            ASSERT_TRUE(getRotateAnglesAboutAxis(ax, ay, az, angle, axis));
            Na3DTMatrix fromAngles, direct;
            setRotateXYZMatrix(fromAngles, ax, ay, az);
            setRotateAxisMatrix(direct, angle, axis);
            expectMatrixNear(fromAngles, direct, 1e-9);
        }
    }
    double ax = 1, ay = 1, az = 1;
    // An axis 1e-5 long is too short to define a direction.
    EXPECT_FALSE(getRotateAnglesAboutAxis(ax, ay, az, 1.0, Na3DPoint(0, 1e-5, 0)));
}
