#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"

namespace {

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
    EXPECT_EQ(box.extent(), 12);
    EXPECT_DOUBLE_EQ(box.diagonal(), std::sqrt(25.0 + 16 + 144));
    EXPECT_EQ(box.largestMagnitude(), 15);
}

// The rounding at a magnitude is so many steps of the type's epsilon times the magnitude.
TEST(ModelScale, RoundingIsStepsAtTheMagnitude) {
    EXPECT_EQ(naRoundingAllowance(1.0), std::ldexp(1.0, -46));
    EXPECT_EQ(naRoundingAllowance(-1.5, 4), 1.5 * std::ldexp(1.0, -50));
    EXPECT_EQ(naRoundingAllowance(3e6, 8), 3e6 * std::ldexp(1.0, -49));
    EXPECT_EQ(naRoundingAllowance<float>(2.0, 64), std::ldexp(1.0, -16));
    EXPECT_EQ(naRoundingAllowance(0), 0);
    EXPECT_EQ(naRoundingAllowance(NAN), 0);
    EXPECT_EQ(naRoundingAllowance(HUGE_VAL), 0);
    // Values that differ by a typed digit are not the same but for rounding.
    EXPECT_TRUE(naSameButForRounding(0.1 * 3, 0.3));
    EXPECT_FALSE(naSameButForRounding(0.3, 0.3000000001));
}

// A constant written for models of 1 to 1024 units holds as it is there, and is carried by the
// power of two outside: two models whose sizes share a binary exponent get the same tolerance.
TEST(ModelScale, ToleranceIsCarriedByThePowerOfTwoOfTheSize) {
    const struct {
        double size, unit;
    } cases[] = {
        {1, 1},    {999, 1},      {1010, 1},          {1024, 1},   {1025, 2},
        {2040, 2}, {0.75, 0.5},   {0.003, 1.0 / 512}, {1e6, 1024}, {0, 1},
        {-5, 1},   {HUGE_VAL, 1}, {NAN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(naModelUnit(c.size), c.unit);
        EXPECT_EQ(naLengthTolerance(NaEpsilon, c.size), NaEpsilon * c.unit);
        EXPECT_EQ(naAreaTolerance(NaEpsilon, c.size), NaEpsilon * c.unit * c.unit);
        EXPECT_EQ(naVolumeTolerance(NaEpsilon, c.size), NaEpsilon * c.unit * c.unit * c.unit);
    }
    // With the magnitude of what it judges: never below the rounding there (a small part far
    // from the origin).
    EXPECT_EQ(naLengthTolerance(1e-8, 1e-3, 3e7), naRoundingAllowance(3e7));
    EXPECT_EQ(naLengthTolerance(1e-8, 5, 5), 1e-8);
}

// Points agree within t when they differ by less than t on every axis; a point agrees with
// itself within any tolerance.
TEST(ModelScale, PointsWithinATolerance) {
    const Na3DPoint a(1, 2, 3);
    EXPECT_TRUE(naSameWithin(a, a + Na3DPoint(0.5e-7, -0.5e-7, 0), 1e-7));
    EXPECT_FALSE(naSameWithin(a, a + Na3DPoint(0, 0, 2e-7), 1e-7));
    EXPECT_FALSE(naSameWithin(Na3DPoint(0, 0, 0), Na3DPoint(0.25, 0, 0), 0.25));
    EXPECT_TRUE(naSameWithin(a, a, 0));
    EXPECT_FALSE(naSameWithin(Na3DPoint(), Na3DPoint(1e-300, 0, 0), 0));
    // A small part near the origin is told apart at its own size, and one far from it only by
    // more than the rounding there.
    EXPECT_FALSE(naSamePoint(Na3DPoint(1e-6, 0, 0), Na3DPoint(1.02e-6, 0, 0)));
    EXPECT_TRUE(
        naSamePointButForRounding(Na3DPoint(3e7, 0, 0), Na3DPoint(3e7 + 3e7 * 1e-15, 0, 0)));
    EXPECT_FALSE(naSamePointButForRounding(Na3DPoint(3e7, 0, 0), Na3DPoint(3e7 + 1e-6, 0, 0)));
}

// The floats around a double: a box of them holds the box of doubles.
TEST(ModelScale, FloatsAtLeastAndAtMost) {
    for (double v : {0.1, -0.1, 3.0e7 + 0.3, -1e-30}) {
        SCOPED_TRACE(v);
        const float hi = naFloatAtLeast(v), lo = naFloatAtMost(v);
        EXPECT_GE(double(hi), v);
        EXPECT_LE(double(lo), v);
        EXPECT_LE(std::nextafter(lo, HUGE_VALF), hi) << "the nearest floats either side";
    }
    EXPECT_EQ(naFloatAtLeast(0.5), 0.5f);
    EXPECT_EQ(naFloatAtMost(0.5), 0.5f);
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
    EXPECT_EQ(frame.scale(), 1.0);
    EXPECT_EQ(frame.fromFrame(frame.toFrame(Na3DPoint(5, 5, 5))), Na3DPoint(5, 5, 5));
}

}  // namespace

namespace {

// The same triangles at every size get the same normals; a sliver that rounding made has none.
TEST(ModelScale, DirectionsDoNotDependOnTheUnits) {
    for (double s : {1e-9, 1e-3, 1.0, 1e4, 1e9}) {
        SCOPED_TRACE(s);
        const Na3DPoint n = naTriangleUnitNormal(Na3DPoint(0, 0, 0) * s, Na3DPoint(1, 0, 0) * s,
                                                 Na3DPoint(0, 1e-6, 0) * s);
        EXPECT_NEAR(n.z, 1.0, 1e-15);
        EXPECT_EQ(naTriangleUnitNormal(Na3DPoint(0, 0, 0) * s, Na3DPoint(1, 1, 1) * s,
                                       Na3DPoint(2, 2, 2) * s),
                  Na3DPoint());
        EXPECT_NEAR(naDirection(Na3DPoint(3, 0, 4) * s, 5 * s).x, 0.6, 1e-15);
        EXPECT_EQ(naDirection(Na3DPoint(1e-13, 0, 0) * s, s), Na3DPoint());
    }
    EXPECT_EQ(naDirection(Na3DPoint(NAN, 0, 0), 1), Na3DPoint());
    EXPECT_EQ(naDirection(Na3DPoint(), 0), Na3DPoint());
}

}  // namespace
