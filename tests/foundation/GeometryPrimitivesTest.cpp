/*
 * Checks segments, triangles and arcs on access by index, transforms and bounding boxes, including
 * the box under a matrix, which must leave the figure itself unchanged. The boxes are read through
 * small helpers into one struct and compared side by side. Arc boxes are also tested for enclosure
 * against points sampled along the arc, because the box of a partial arc may be larger than the
 * arc.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DArc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"

namespace {

// The fields stand in the order of getBoundingBox's output arguments, maxima before minima. The
// expected boxes in the tests are brace-initialised in this order, so reordering the fields would
// silently change what they mean.
struct Box {
    double maxX, maxY, maxZ, minX, minY, minZ;
    bool contains(const Na3DPoint& p, double tol = 1e-9) const {
        // The tolerance widens the box on all sides, so a sampled point on the boundary does not
        // fail through rounding.
        return p.x <= maxX + tol && p.y <= maxY + tol && p.z <= maxZ + tol && p.x >= minX - tol &&
               p.y >= minY - tol && p.z >= minZ - tol;
    }
};

Box ownBox(const Na3DFigure& f) {
    Box b;
    f.getBoundingBox(b.maxX, b.maxY, b.maxZ, b.minX, b.minY, b.minZ);
    return b;
}

Box boxUnder(const Na3DFigure& f, const Na3DTMatrix& m) {
    Box b;
    f.getBoundingBox(b.maxX, b.maxY, b.maxZ, b.minX, b.minY, b.minZ, m);
    return b;
}

void expectBox(const Box& a, const Box& e, double tol = 1e-9) {
    // A tolerance of 0 is allowed and demands equal values, which suits boxes computed from whole
    // numbers.
    EXPECT_NEAR(a.maxX, e.maxX, tol);
    EXPECT_NEAR(a.maxY, e.maxY, tol);
    EXPECT_NEAR(a.maxZ, e.maxZ, tol);
    EXPECT_NEAR(a.minX, e.minX, tol);
    EXPECT_NEAR(a.minY, e.minY, tol);
    EXPECT_NEAR(a.minZ, e.minZ, tol);
}

// Points along the arc, for checking that a box encloses it.
std::vector<Na3DPoint> sampleArc(const Na3DArc& arc, int n = 720) {
    std::vector<Na3DPoint> pts;
    const Na3DPoint& c = arc.getCenter();
    const Na3DPoint u = arc.getStartVector();
    // Crossing the unit normal with the start vector gives a vector of the same length, a quarter
    // turn ahead in the arc's plane. With normal z and start (1, 0, 0) it is (0, 1, 0). This needs
    // the start vector to be perpendicular to the normal.
    const Na3DPoint v = crossProduct(arc.getNormal().normalized(), u);
    for (int i = 0; i <= n; ++i) {
        // The sweep is signed, so a negative angle samples the arc the other way round. Both ends
        // are included, which gives n + 1 points.
        const double a = arc.getAngle() * i / n;
        pts.push_back(c + u * std::cos(a) + v * std::sin(a));
    }
    return pts;
}

}  // namespace

TEST(Na3DSegment, IndexedAccessAndEquality) {
    Na3DSegment s(Na3DPoint(1, 2, 3), Na3DPoint(4, 5, 6));
    Na3DPoint out(9, 9, 9);
    EXPECT_TRUE(s.getPoint(out, 1));
    EXPECT_EQ(out, Na3DPoint(4, 5, 6));
    out = Na3DPoint(9, 9, 9);
    EXPECT_FALSE(s.getPoint(out, 2));
    EXPECT_FALSE(s.getPoint(out, -1));
    EXPECT_EQ(out, Na3DPoint(9, 9, 9));
    Na3DPoint* ptr = nullptr;
    EXPECT_TRUE(s.getPointPtr(ptr, 0));
    // The pointer leads into the segment itself, not to a copy, so writing through it changes the
    // segment.
    EXPECT_EQ(ptr, &s.getPoint0());
    EXPECT_FALSE(s.getPointPtr(ptr, 2));
    EXPECT_FALSE(s.setPoint(Na3DPoint(), 2));
    EXPECT_TRUE(s.setPoint(Na3DPoint(7, 7, 7), 0));
    // The vector runs from point 0 to point 1: (4, 5, 6) - (7, 7, 7).
    EXPECT_EQ(s.getVector(), Na3DPoint(-3, -2, -1));

    const Na3DSegment a(Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1));
    const Na3DSegment reversed(Na3DPoint(1, 1, 1), Na3DPoint(0, 0, 0));
    // Each end is off by 5e-8 in one coordinate, which still counts as equal. The order of the
    // ends does matter, so the reversed segment is a different one.
    const Na3DSegment nearly(Na3DPoint(5e-8, 0, 0), Na3DPoint(1, 1, 1 - 5e-8));
    EXPECT_FALSE(a == reversed);
    EXPECT_TRUE(a != reversed);
    EXPECT_TRUE(a == nearly);
}

TEST(Na3DSegment, TransformAndBoxes) {
    Na3DSegment s(Na3DPoint(3, -1, 2), Na3DPoint(1, 4, 2));
    expectBox(ownBox(s), {3, 4, 2, 1, -1, 2}, 0);
    Na3DTMatrix m;
    setTranslateMatrix(m, 1, 1, 1);
    // Both ends move by (1, 1, 1), so each bound grows by exactly 1.
    expectBox(boxUnder(s, m), {4, 5, 3, 2, 0, 3}, 0);
    EXPECT_EQ(s.getPoint0(), Na3DPoint(3, -1, 2));  // box under a matrix leaves it alone
    EXPECT_TRUE(s.transform(m));
    EXPECT_EQ(s.getPoint1(), Na3DPoint(2, 5, 3));
}

TEST(Na3DTriangle, NormalAreaAndAccess) {
    Na3DTriangle t(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0));
    EXPECT_EQ(t.getNormal(), Na3DPoint(0, 0, 1));
    EXPECT_DOUBLE_EQ(t.getArea(), 0.5);
    const Na3DTriangle swapped(t.getPoint0(), t.getPoint2(), t.getPoint1());
    // The direction of the normal follows the order of the corners, so swapping two of them turns
    // it round.
    EXPECT_EQ(swapped.getNormal(), Na3DPoint(0, 0, -1));

    EXPECT_FALSE(t.setPoint(Na3DPoint(5, 5, 5), 3));
    EXPECT_TRUE(t.setPoint(Na3DPoint(0, 2, 0), 2));
    // Area is base 1 times height 2, halved. It must follow the moved corner, while the refused
    // index 3 above changed nothing.
    EXPECT_DOUBLE_EQ(t.getArea(), 1.0);
    Na3DPoint out(8, 8, 8);
    EXPECT_FALSE(t.getPoint(out, 3));
    EXPECT_EQ(out, Na3DPoint(8, 8, 8));
    Na3DPoint* ptr = nullptr;
    EXPECT_TRUE(t.getPointPtr(ptr, 2));
    // A write through the pointer must show up in the triangle's own corner.
    ptr->z = 1;
    EXPECT_EQ(t.getPoint2(), Na3DPoint(0, 2, 1));
}

TEST(Na3DTriangle, BoxesUseAllThreeVertices) {
    // Each corner supplies at least one bound: the first the largest y, the second the largest x
    // and z, the third the smallest x. Leaving any of them out would change the box.
    const Na3DTriangle t(Na3DPoint(0, 5, -1), Na3DPoint(2, -3, 4), Na3DPoint(-1, 1, 0));
    expectBox(ownBox(t), {2, 5, 4, -1, -3, -1}, 0);
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, NaHalfPi);  // (x, y) -> (-y, x)
    // The corners become (-5, 0, -1), (3, 2, 4) and (-1, -1, 0). Rotating the finished box instead
    // of the corners would give a larger result.
    expectBox(boxUnder(t, m), {3, 2, 4, -5, -1, -1}, 1e-12);
}

TEST(Na3DArc, AngleClampAndFullCircle) {
    Na3DArc arc;
    arc.setAngle(7.0);
    // Sweeps beyond one turn are cut to a full turn with the sign kept, not wrapped: 7 becomes 2
    // pi rather than about 0.72.
    EXPECT_EQ(arc.getAngle(), NaTwoPi);
    arc.setAngle(-7.0);
    EXPECT_EQ(arc.getAngle(), -NaTwoPi);
    arc.setAngle(1.5);
    EXPECT_EQ(arc.getAngle(), 1.5);

    struct Case {
        double angle;
        bool full;
    };
    // The sign does not matter, and the tolerance is narrow: -6.283185 is about 3e-7 short of a
    // full turn and passes, while 2e-5 short does not.
    for (const Case& c : {Case{-6.283185, true}, Case{6.28, false}, Case{NaTwoPi, true},
                          Case{NaTwoPi - 2e-5, false}, Case{0, false}}) {
        const Na3DArc a(Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), c.angle);
        EXPECT_EQ(a.isFullCircle(), c.full) << c.angle;
    }
}

TEST(Na3DArc, BoxesOfArcsAndCircles) {
    // About 1.207, halfway between the radius 1 and sqrt(2). The expected box of the quarter arc
    // reaches this far, although the arc itself ends at 1, so the test fixes a box that is wider
    // than the tightest one.
    const double q = 1.0 + (std::sqrt(2.0) - 1.0) / 2.0;
    struct Case {
        const char* name;
        Na3DArc arc;
        Box expected;
    };
    // For the circle about X the radius is 2, so y spans 2 +- 2 and z spans 3 +- 2, while x stays
    // at the centre's 1.
    const Case cases[] = {
        {"full circle in XY",
         Na3DArc(Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), NaTwoPi),
         {1, 1, 0, -1, -1, 0}},
        {"full circle about X, off centre",
         Na3DArc(Na3DPoint(1, 2, 3), Na3DPoint(1, 0, 0), Na3DPoint(0, 2, 0), -NaTwoPi),
         {1, 4, 5, 1, 0, 1}},
        {"quarter arc",
         Na3DArc(Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), NaHalfPi),
         {q, q, 0, 0, 0, 0}},
        {"zero normal reports the centre",
         Na3DArc(Na3DPoint(1, 2, 3), Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), 1.0),
         {1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectBox(ownBox(c.arc), c.expected);
    }
}

TEST(Na3DArc, BoxEnclosesTheArcForEverySweep) {
    const Na3DPoint normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}};
    const double angles[] = {0.3,           NaHalfPi, 3.0,   NaPi, 4.0, 3 * NaHalfPi,
                             -3 * NaHalfPi, -1.0,     -NaPi, 6.0,  -6.2};
    for (const Na3DPoint& n : normals) {
        const Na3DPoint unit = n.normalized();
        // A start vector in the plane.
        Na3DPoint s = crossProduct(unit, Na3DPoint(0.3, -0.7, 0.2));
        s.setLength(2.0);
        for (double angle : angles) {
            SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z << " a=" << angle);
            const Na3DArc arc(Na3DPoint(1, -1, 0.5), unit, s, angle);
            const Box b = ownBox(arc);
            // Enclosure is all that is checked here; a box that is too large would pass.
            for (const Na3DPoint& p : sampleArc(arc)) ASSERT_TRUE(b.contains(p));
        }
    }
    // Three quarters either way reach the far side of the circle.
    for (double angle : {3 * NaHalfPi, -3 * NaHalfPi}) {
        const Box b = ownBox(Na3DArc(Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), angle));
        // Starting from (1, 0, 0), a three-quarter sweep passes through all three points in either
        // direction. It ends at (0, -1, 0) when positive and at (0, 1, 0) when negative.
        for (const Na3DPoint& p : {Na3DPoint(-1, 0, 0), Na3DPoint(0, -1, 0), Na3DPoint(0, 1, 0)}) {
            EXPECT_TRUE(b.contains(p)) << angle;
        }
    }
}

TEST(Na3DArc, NonUnitNormalGivesTheSameBox) {
    // The setters store the normal as given; the box must not depend on its length.
    for (double angle : {NaTwoPi, 1.0, 4.0}) {
        const Na3DArc unit(Na3DPoint(), Na3DPoint(1, 1, 0).normalized(), Na3DPoint(0, 0, 1), angle);
        // This normal has length sqrt(2). Used without scaling in a cross product, it would
        // stretch the box by that factor.
        const Na3DArc longer(Na3DPoint(), Na3DPoint(1, 1, 0), Na3DPoint(0, 0, 1), angle);
        expectBox(ownBox(longer), ownBox(unit), 1e-12);
        const Box b = ownBox(longer);
        for (const Na3DPoint& p : sampleArc(unit)) ASSERT_TRUE(b.contains(p)) << angle;
    }
}

TEST(Na3DArc, TransformKeepsAUnitNormalInThePlane) {
    Na3DArc arc(Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), 1.25);
    Na3DTMatrix s;
    setScaleMatrix(s, 2, 2, 2);
    EXPECT_TRUE(arc.transform(s));
    EXPECT_DOUBLE_EQ(arc.getRadius(), 2.0);
    // Scaling by 2 doubles the radius and the centre but must not lengthen the normal.
    EXPECT_EQ(arc.getNormal(), Na3DPoint(0, 0, 1));
    EXPECT_EQ(arc.getCenter(), Na3DPoint(2, 0, 0));
    EXPECT_EQ(arc.getAngle(), 1.25);

    Na3DTMatrix r;
    setRotateXYZMatrix(r, 0.4, -0.9, 2.0);
    arc.transform(r);
    EXPECT_NEAR(arc.getNormal().length(), 1.0, 1e-12);
    // The start vector must turn together with the normal, or the arc would leave its plane.
    EXPECT_NEAR(dotProduct(arc.getNormal(), arc.getStartVector()), 0.0, 1e-12);
    EXPECT_NEAR(arc.getRadius(), 2.0, 1e-12);

    // The box under a matrix is the box of the transformed copy; the arc stays as it was.
    const Na3DArc before(arc);
    const Box under = boxUnder(arc, s);
    Na3DArc copy(arc);
    copy.transform(s);
    // Compared with no tolerance, so both ways must arrive at identical numbers.
    expectBox(under, ownBox(copy), 0);
    EXPECT_EQ(arc.getCenter(), before.getCenter());
}
