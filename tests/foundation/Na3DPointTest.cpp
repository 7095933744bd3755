/*
 * Pins down the numeric rules of the 3D point type and the bounding box that figures report under
 * a transform. Equality and length limits are probed just inside and just outside their
 * thresholds, because the operations behave differently on each side. The box tests pass a figure
 * and a matrix to boxUnder, which asks through the root type, and expectBox then compares all six
 * sides. Boxes list the maxima before the minima throughout.
 */
#include "foundation/Na3DPoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace na3d_point_test_file {

namespace {

struct Box {
    double maxX, maxY, maxZ, minX, minY, minZ;
};

// A figure with a fixed own box, to exercise the root's box under a transform.
class BoxFigure : public Na3DFigure {
public:
    explicit BoxFigure(const Box& b) : m_box(b) {}
    // Leaves m_box alone, so a box that differs from the figure's own can only come from the
    // matrix given to the box query.
    bool transform(const Na3DTMatrix&) override { return true; }
    using Na3DFigure::getBoundingBox;
    // Supplies the untransformed box. Without the using-declaration before it, this override would
    // hide the root's overload that also takes a matrix.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = m_box.maxX;
        maxY = m_box.maxY;
        maxZ = m_box.maxZ;
        minX = m_box.minX;
        minY = m_box.minY;
        minZ = m_box.minZ;
    }

private:
    Box m_box;
};

// Taking the root type by const reference lets BoxFigure and Na3DPoint share this helper.
Box boxUnder(const Na3DFigure& f, const Na3DTMatrix& m) {
    Box b;
    f.getBoundingBox(b.maxX, b.maxY, b.maxZ, b.minX, b.minY, b.minZ, m);
    return b;
}

void expectBox(const Box& actual, const Box& expected, double tol = 1e-12) {
    EXPECT_NEAR(actual.maxX, expected.maxX, tol);
    EXPECT_NEAR(actual.maxY, expected.maxY, tol);
    EXPECT_NEAR(actual.maxZ, expected.maxZ, tol);
    EXPECT_NEAR(actual.minX, expected.minX, tol);
    EXPECT_NEAR(actual.minY, expected.minY, tol);
    EXPECT_NEAR(actual.minZ, expected.minZ, tol);
}

}  // namespace

// Two points are equal when each coordinate differs by less than 1e-7; exactly 1e-7 is already
// unequal. The limit is per axis, not a distance: 9e-8 on all three axes is about 1.56e-7 away and
// still equal. Every EXPECT_EQ on whole points carries this tolerance.
TEST(Na3DPoint, EqualityIsStrictPerCoordinateAt1e7) {
    struct Case {
        Na3DPoint b;
        bool equal;
    };
    const Case cases[] = {
        {{9e-8, -9e-8, 0}, true}, {{1e-7, 0, 0}, false}, {{0, 0, -1e-7}, false},
        {{0, 9.99e-8, 0}, true},  {{0, 0, 1e-3}, false}, {{-9e-8, 9e-8, 9e-8}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Na3DPoint() == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
        EXPECT_EQ(Na3DPoint() != c.b, !c.equal);
    }
}

TEST(Na3DPoint, ShortVectorsAreNotRescaled) {
    // Below 1e-9 nothing is normalised or rescaled; just above, everything is.
    Na3DPoint tiny(1e-10, 0, 0);
    // The two forms treat a too short vector differently: normalized() returns 0 here, while
    // normalize() keeps the old value.
    EXPECT_EQ(tiny.normalized().x, 0.0);
    tiny.normalize();
    EXPECT_EQ(tiny.x, 1e-10);
    EXPECT_FALSE(tiny.setLength(2.0));
    EXPECT_EQ(tiny.x, 1e-10);
    // This limit is on the squared length, so a vector 3e-5 long is refused, although normalized()
    // accepts the same vector below because its length is above 1e-9.
    EXPECT_FALSE(Na3DPoint(3e-5, 0, 0).setSquaredLength(4.0));  // squared length 9e-10

    Na3DPoint small(3e-5, 0, 0);
    EXPECT_DOUBLE_EQ(small.normalized().x, 1.0);
    Na3DPoint p(3, 0, 0);
    // The factor is the square root of 4 / 9, which takes 3 to 2.
    EXPECT_TRUE(p.setSquaredLength(4.0));
    EXPECT_DOUBLE_EQ(p.x, 2.0);
    Na3DPoint q(0, 3, 4);
    // A negative length also reverses the vector: (0, 3, 4) is 5 long, so the factor is -2.
    EXPECT_TRUE(q.setLength(-10.0));
    EXPECT_DOUBLE_EQ(q.y, -6.0);
    EXPECT_DOUBLE_EQ(q.z, -8.0);
}

TEST(Na3DPoint, GetCoordRejectsUnknownAxisWithoutWriting) {
    const Na3DPoint p(1, 2, 3);
    for (int axis = 0; axis < 3; ++axis) {
        double v = -1;
        EXPECT_TRUE(p.getCoord(v, axis));
        EXPECT_EQ(v, axis + 1.0);
    }
    for (int axis : {-1, 3, 100}) {
        double v = 42.0;
        EXPECT_FALSE(p.getCoord(v, axis));
        EXPECT_EQ(v, 42.0);
    }
}

TEST(Na3DPoint, ArithmeticAndProducts) {
    const Na3DPoint a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, Na3DPoint(5, 7, 9));
    EXPECT_EQ(b - a, Na3DPoint(3, 3, 3));
    EXPECT_EQ(-a, Na3DPoint(-1, -2, -3));
    EXPECT_EQ(a * 2.0, 2.0 * a);
    EXPECT_DOUBLE_EQ(dotProduct(a, b), 32.0);
    EXPECT_EQ(crossProduct(Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), Na3DPoint(0, 0, 1));
    // Worked out as (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4).
    EXPECT_EQ(crossProduct(a, b), Na3DPoint(-3, 6, -3));
    // Construction from the other point types.
    EXPECT_EQ(Na3DPoint(Na3DHVector(1, 2, 3, 5)), Na3DPoint(1, 2, 3));  // w is not divided
    EXPECT_EQ(Na3DPoint(Na2DPoint(1, 2)), Na3DPoint(1, 2, 0));
}

TEST(Na3DPoint, ValueSemanticsThroughTheRootType) {
    // Composite types assign through the virtual operations; a copy must stay independent.
    Na3DPoint a(1, 2, 3);
    Na3DPoint b = a;
    b += Na3DPoint(1, 1, 1);
    EXPECT_EQ(a, Na3DPoint(1, 2, 3));
    Na3DFigure& f = b;
    double v[6];
    // A point's box has the point itself as both corners. After the addition b is (2, 3, 4), so
    // slot 0 is max x = 2 and slot 5 is min z = 4.
    f.getBoundingBox(v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[5], 4.0);
}

// Tries all six orders of three distinct values, then each pair of equal values and three equal
// ones, where strict comparisons could fall through a chain of branches.
TEST(MaxMin3, AllOrderings) {
    const double vals[3] = {-1.0, 2.0, 7.0};
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : perms) {
        // 0 is not an expected result in either loop, so an output left unwritten is caught.
        double mx = 0, mn = 0;
        maxMin3(mx, mn, vals[p[0]], vals[p[1]], vals[p[2]]);
        EXPECT_EQ(mx, 7.0);
        EXPECT_EQ(mn, -1.0);
    }
    struct Case {
        double a, b, c, max, min;
    };
    const Case ties[] = {{2, 2, 1, 2, 1}, {1, 2, 2, 2, 1}, {2, 1, 2, 2, 1}, {3, 3, 3, 3, 3}};
    for (const Case& c : ties) {
        double mx = 0, mn = 0;
        maxMin3(mx, mn, c.a, c.b, c.c);
        EXPECT_EQ(mx, c.max);
        EXPECT_EQ(mn, c.min);
    }
}

// The expected box encloses the images of all eight corners; two opposite corners are not enough.
// Turned 45 degrees about X, (1, 1, 1) goes to (1, 0, r2) and (-1, -1, -1) to (-1, 0, -r2), which
// would give no y extent at all. The y maximum r2 comes from the corner (1, 1, -1).
TEST(Na3DFigure, DefaultBoxUnderTransforms) {
    const double r2 = std::sqrt(2.0);
    Na3DTMatrix identity, shift, rotX45, rotX90;
    setIdentityMatrix(identity);
    setTranslateMatrix(shift, 10, -20, 30);
    setRotateXYZMatrix(rotX45, NaPi / 4, 0, 0);
    setRotateXYZMatrix(rotX90, NaHalfPi, 0, 0);

    struct Case {
        const char* name;
        Box own;
        const Na3DTMatrix* m;
        Box expected;
        double tol;
    };
    const Case cases[] = {
        {"identity keeps the box", {1, 1, 3, -1, -1, -3}, &identity, {1, 1, 3, -1, -1, -3}, 1e-12},
        {"translation moves it", {2, 1, 3, 0, -1, -3}, &shift, {12, -19, 33, 10, -21, 27}, 1e-12},
        {"cube rotated 45 degrees about X",
         {1, 1, 1, -1, -1, -1},
         &rotX45,
         {1, r2, r2, -1, -r2, -r2},
         1e-9},
        // The Z extent must come from the Z components: (1, 2, 3) becomes (1, 3, 2).
        {"90 degrees about X swaps Y and Z",
         {1, 2, 3, -1, -2, -3},
         &rotX90,
         {1, 3, 2, -1, -3, -2},
         1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxFigure f(c.own);
        expectBox(boxUnder(f, *c.m), c.expected, c.tol);
    }
}

// A quarter turn about Z takes (1, 0, 0) to (0, 1, 0), so maxima and minima are both that image.
TEST(Na3DFigure, PointBoxUnderTransformIsTheImage) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, NaHalfPi);
    const Na3DPoint p(1, 0, 0);
    expectBox(boxUnder(p, m), {0, 1, 0, 0, 1, 0}, 1e-12);
    EXPECT_EQ(p, Na3DPoint(1, 0, 0));  // the point itself is unchanged
}

}  // namespace na3d_point_test_file
