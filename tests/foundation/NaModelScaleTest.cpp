/*
 * Checks that a model can be brought to a workable size and position without losing a digit. A box
 * is gathered from points, a frame is built from the box and a wanted range, and points and
 * lengths go through the frame and back. The scale is always a power of two, which changes only
 * the exponent of a double; that is why the round trip is compared for equality and not for
 * nearness. The last test covers normals and directions, which must come out the same whatever
 * unit the coordinates are in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/NaModelScale.h"

namespace {

// The scale expected is the one that changes the length least: 1.7e6 / 1024 is still 1660, so 2048
// is taken and gives 830, while 1 and 1024 lie on the limits and stay as they are.
TEST(ModelScale, PowerOfTwoBringsALengthIntoTheRange) {
    const struct {
        double extent, smallest, largest, scaled;  // scaled: extent * scale, or -1 for "scale 1"
    } cases[] = {
        {0.003, 1, 1024, 0.003 * 512},  // 1.536
        {5e-7, 1, 1024, 5e-7 * 2097152},
        {1, 1, 1024, 1},
        {1024, 1, 1024, 1024},
        {1025, 1, 1024, 1025.0 / 2},
        {1.7e6, 1, 1024, 1.7e6 / 2048},
        {1e300, 1, 2, 1e300 * std::ldexp(1.0, -996)},
        {0, 1, 1024, -1},
        {-3, 1, 1024, -1},
        {HUGE_VAL, 1, 1024, -1},
        {NAN, 1, 1024, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extent);
        const double s = naPowerOfTwoScale(c.extent, c.smallest, c.largest);
        int e = 0;
        // frexp gives a mantissa in [0.5, 1) for a positive number, and exactly 0.5 only for a
        // power of two; the exponent in e is not needed.
        EXPECT_EQ(std::frexp(s, &e), 0.5) << "a power of two";
        if (c.scaled < 0) {
            EXPECT_EQ(s, 1.0);
        } else {
            EXPECT_DOUBLE_EQ(c.extent * s, c.scaled);
            EXPECT_GE(c.extent * s, c.smallest);
            EXPECT_LE(c.extent * s, c.largest);
        }
    }
}

TEST(ModelScale, BoundsOfPoints) {
    NaPointBounds box;
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(box.extent(), 0);
    EXPECT_EQ(box.diagonal(), 0);
    const std::vector<Na3DPoint> points = {{1, -2, 3}, {4, 2, 3}, {-1, 0, 15}};
    box = NaPointBounds::of(points);
    EXPECT_FALSE(box.empty());
    EXPECT_EQ(box.lo(), Na3DPoint(-1, -2, 3));
    EXPECT_EQ(box.hi(), Na3DPoint(4, 2, 15));
    // The extent is the longest side: the sides are 5, 4 and 12. The same three sides, squared,
    // make up the diagonal below.
    EXPECT_EQ(box.extent(), 12);
    EXPECT_DOUBLE_EQ(box.diagonal(), std::sqrt(25.0 + 16 + 144));
    EXPECT_EQ(box.largestMagnitude(), 15);
}

TEST(ModelScale, ResolutionIsTheSpacingOfDoubles) {
    EXPECT_EQ(naResolutionAt(1.0), std::ldexp(1.0, -52));
    EXPECT_EQ(naResolutionAt(-1.5), std::ldexp(1.0, -52));
    // 1e6 lies between 2^19 and 2^20, where neighbouring doubles are 2^(19-52) apart.
    EXPECT_EQ(naResolutionAt(1e6), std::ldexp(1.0, 19 - 52));
    EXPECT_EQ(naResolutionAt(0), 0);
    EXPECT_EQ(naResolutionAt(NAN), 0);
}

// Every point of the box goes into the frame and back with every digit, and lands in the range,
// for parts far from the origin, near it, and across it, at sizes from a micrometre to a
// continent.
TEST(ModelScale, FrameIsExactBothWaysAndReachesTheRange) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const double sizes[] = {1e-6, 4.7e-3, 1, 300, 1e4, 1e7};
    const double offsets[] = {0, 0.5, 3, 1e3, -1e6, 1e9};
    for (double size : sizes) {
        for (double offset : offsets) {
            SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset);
            std::vector<Na3DPoint> points;
            // The offset differs on each axis, so a frame that mixes up axes or signs fails. At
            // offset 1e9 doubles are about 1e-7 apart, so a part of size 1e-6 has only a few
            // distinct coordinates, and one lost bit would show.
            for (int i = 0; i < 500; ++i)
                points.emplace_back(offset * 1.3 + size * unit(random),
                                    offset + size * unit(random), -offset + size * unit(random));
            const NaPointBounds box = NaPointBounds::of(points);
            const NaModelFrame frame = NaModelFrame::into(box, 1, 1024);
            NaPointBounds inside;
            for (const Na3DPoint& p : points) {
                const Na3DPoint q = frame.toFrame(p);
                inside.add(q);
                const Na3DPoint back = frame.fromFrame(q);
                ASSERT_EQ(back.x, p.x);
                ASSERT_EQ(back.y, p.y);
                ASSERT_EQ(back.z, p.z);
            }
            EXPECT_GE(inside.extent(), 1);
            EXPECT_LE(inside.extent(), 1024);
            // A part far from the origin is brought near it, so that its coordinates are no
            // larger than the range either.
            if (std::fabs(offset) > 2 * size) {
                EXPECT_LE(inside.largestMagnitude(), 1024);
            }
            EXPECT_DOUBLE_EQ(frame.lengthFromFrame(frame.lengthToFrame(size)), size);
        }
    }
}

TEST(ModelScale, FrameOfNothingIsTheIdentity) {
    EXPECT_TRUE(NaModelFrame::into(NaPointBounds(), 1, 1024).isIdentity());
    NaPointBounds one;
    one.add(Na3DPoint(5, 5, 5));
    const NaModelFrame frame = NaModelFrame::into(one, 1, 1024);
    // One point makes a box that is not empty but has extent 0, so there is no length to scale by.
    EXPECT_EQ(frame.scale(), 1.0);
    EXPECT_EQ(frame.fromFrame(frame.toFrame(Na3DPoint(5, 5, 5))), Na3DPoint(5, 5, 5));
}

}  // namespace

namespace {

// The same triangles at every size get the same normals; a sliver that rounding made has none.
TEST(ModelScale, DirectionsDoNotDependOnTheUnits) {
    // With s = 1e-9 the cross product of the thin triangle's sides is only 1e-24, yet it has a
    // normal: a fixed smallest area would reject it.
    for (double s : {1e-9, 1e-3, 1.0, 1e4, 1e9}) {
        SCOPED_TRACE(s);
        const Na3DPoint n = naTriangleUnitNormal(Na3DPoint(0, 0, 0) * s, Na3DPoint(1, 0, 0) * s,
                                                 Na3DPoint(0, 1e-6, 0) * s);
        EXPECT_NEAR(n.z, 1.0, 1e-15);
        EXPECT_EQ(naTriangleUnitNormal(Na3DPoint(0, 0, 0) * s, Na3DPoint(1, 1, 1) * s,
                                       Na3DPoint(2, 2, 2) * s),
                  Na3DPoint());
        EXPECT_NEAR(naDirection(Na3DPoint(3, 0, 4) * s, 5 * s).x, 0.6, 1e-15);
        // The second argument is the size the vector is measured against: 1e-13 of it counts as no
        // direction, and the result is the zero vector.
        EXPECT_EQ(naDirection(Na3DPoint(1e-13, 0, 0) * s, s), Na3DPoint());
    }
    EXPECT_EQ(naDirection(Na3DPoint(NAN, 0, 0), 1), Na3DPoint());
    EXPECT_EQ(naDirection(Na3DPoint(), 0), Na3DPoint());
}

}  // namespace
