/*
 * Pins down how the line, segment and plane queries behave at their limits: which parameter ranges
 * count as a hit, when directions count as parallel, and what degenerate input gives. A segment
 * stands for an infinite line through its two ends, with parameter 0 at the first and 1 at the
 * second. The failure checks preload an output with a marker value, run the query and compare, so
 * that a stray write shows up. Outputs are reused within a test, so an "untouched" check depends
 * on the last reset and on the calls made since then.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaLinePlane.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace geometry_line_plane_test_file {

namespace {

// The corners run counterclockwise seen from +z, so the plane is z = 0 with its normal along +z. A
// point's z is therefore its signed distance to this plane.
const Na3DTriangle kGround(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0));
// Marker for output points. No expected result lies near it, so finding it after a call shows that
// the call wrote nothing.
const Na3DPoint kUntouched(123, 456, 789);

Na3DSegment seg(double ax, double ay, double az, double bx, double by, double bz) {
    return Na3DSegment(Na3DPoint(ax, ay, az), Na3DPoint(bx, by, bz));
}

}  // namespace

TEST(GeometryLinePlane, SegmentAgainstTrianglePlaneRanges) {
    // A vertical segment from z = 1 down to z = 1 - 1/t, so that it reaches z = 0 at parameter t.
    auto reaching = [](double t) { return seg(0.2, 0.2, 1, 0.2, 0.2, 1 - 1 / t); };
    // The three flags go from the widest range to the narrowest: the infinite line, the segment
    // with a small tolerance at its ends, and the part strictly between the ends. A case that is
    // true further right is also true further left.
    struct Case {
        const char* name;
        Na3DSegment s;
        bool line, segment, interior;
    };
    // The pairs around t = 1 bracket the limits. An overshoot of 4e-5 is still on the segment and
    // 6e-5 is not, while the interior test drops t = 1 itself but keeps t = 1 - NaEpsilon. "Behind
    // the start" rises from z = 1 to z = 2, so it meets the plane at t = -1, on the line only.
    const Case cases[] = {
        {"ends on the plane (t = 1)", reaching(1.0), true, true, false},
        {"t = 1 - NaEpsilon", reaching(1 - NaEpsilon), true, true, true},
        {"t = 1 + 4e-5", reaching(1 + 4e-5), true, true, false},
        {"t = 1 + 6e-5", reaching(1 + 6e-5), true, false, false},
        {"starts on the plane (t = 0)", seg(0.2, 0.2, 0, 0.2, 0.2, 1), true, true, false},
        {"behind the start", seg(0, 0, 1, 0, 0, 2), true, false, false},
        {"crosses in the middle", seg(0, 0, 1, 0, 0, -1), true, true, true},
        {"lies in the plane", seg(0, 0, 0, 1, 1, 0), false, false, false},
        {"parallel above", seg(0, 0, 1, 1, 1, 1), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Na3DPoint p = kUntouched;
        EXPECT_EQ(intersectLineTrianglePlane(p, c.s, kGround), c.line);
        // A segment lying in the plane has no single crossing, so it counts as a miss just like
        // one parallel above it, and p must keep the marker.
        if (c.line) {
            EXPECT_NEAR(p.z, 0.0, 1e-12);
        } else {
            EXPECT_EQ(p, kUntouched);
        }
        // The line query has just written p for the cases that hit, so the marker must be restored
        // before the next untouched check means anything.
        p = kUntouched;
        EXPECT_EQ(intersectSegmentTrianglePlane(p, c.s, kGround), c.segment);
        // A crossing that exists but falls outside the range is not written here.
        // intersectSegments behaves differently: it does write an out-of-range crossing.
        if (!c.segment) {
            EXPECT_EQ(p, kUntouched);
        }
        p = kUntouched;
        EXPECT_EQ(intersectSegmentInteriorTrianglePlane(p, c.s, kGround), c.interior);
        if (!c.interior) {
            EXPECT_EQ(p, kUntouched);
        }
    }
}

// The plane is passed as normal first, then a point on it; projectPointToPlane takes the point
// first. Swapping the two compiles, since both are Na3DPoint.
TEST(GeometryLinePlane, LineAgainstPointAndNormalPlane) {
    Na3DPoint p = kUntouched;
    // The normal is not normalised: the parallel test applies to the raw product.
    EXPECT_TRUE(
        intersectLinePlane(p, seg(0, 0, 5, 1, 0, 3), Na3DPoint(0, 0, 10), Na3DPoint(0, 0, 1)));
    // The line runs (0, 0, 5) + k * (1, 0, -2) and the plane is z = 1, so k = 2 gives (2, 0, 1).
    // That is beyond the segment's end, which the line query accepts.
    EXPECT_EQ(p, Na3DPoint(2, 0, 1));
    p = kUntouched;
    // A zero-length segment has direction (0, 0, 0), so its product with the normal is 0 and it is
    // rejected as parallel. The next call has a product of 4e-5, small enough to be rejected too.
    EXPECT_FALSE(intersectLinePlane(p, seg(1, 1, 1, 1, 1, 1), Na3DPoint(0, 0, 1), Na3DPoint()));
    EXPECT_FALSE(
        intersectLinePlane(p, seg(0, 0, 0, 1, 0, 4e-5), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 1)));
    EXPECT_EQ(p, kUntouched);
}

TEST(GeometryLinePlane, ClosestPointsOfLines) {
    double s = 7, t = 8;
    Na3DPoint p = kUntouched;
    // Perpendicular skew lines at distance 1.
    const Na3DSegment a = seg(0, 0, 0, 2, 0, 0);
    const Na3DSegment b = seg(1, -1, 1, 1, 1, 1);
    // The lines come closest above x = 1, halfway along both segments. The point returned is the
    // one on the first line, (1, 0, 0), not the one at z = 1 on the second.
    EXPECT_DOUBLE_EQ(getClosestPointsOfLines(s, t, p, a, b), 1.0);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(p, Na3DPoint(1, 0, 0));
    // Passing each other at distance 1 is no intersection, yet getLineIntersectionParams succeeds
    // below for the same pair. Its success means that the parameters exist, not that the lines
    // meet.
    EXPECT_FALSE(intersectLines(p, a, b));
    double s2 = 0, t2 = 0;
    EXPECT_TRUE(getLineIntersectionParams(s2, t2, a, b));
    EXPECT_DOUBLE_EQ(s2, s);
    EXPECT_DOUBLE_EQ(t2, t);

    // Parallel lines at distance 2: outputs untouched.
    s = 7, t = 8, p = kUntouched;
    EXPECT_DOUBLE_EQ(getClosestPointsOfLines(s, t, p, seg(0, 0, 0, 1, 0, 0), seg(0, 2, 0, 3, 2, 0)),
                     2.0);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(t, 8);
    EXPECT_EQ(p, kUntouched);

    // Two pieces of one line.
    const Na3DSegment c = seg(0, 0, 0, 1, 0, 0), d = seg(2, 0, 0, 5, 0, 0);
    // The distance is 0 although no single crossing exists and nothing is written. A return of 0
    // alone therefore does not tell a caller that s, t and p are valid.
    EXPECT_EQ(getClosestPointsOfLines(s, t, p, c, d), 0.0);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(p, kUntouched);
    EXPECT_FALSE(intersectLines(p, c, d));
    EXPECT_FALSE(intersectSegments(p, c, d));
    EXPECT_FALSE(getLineIntersectionParams(s, t, c, d));
    EXPECT_TRUE(areSegmentsParallel(c, d));
}

TEST(GeometryLinePlane, CollinearLinesNeverGiveNaN) {
    // The cosine of collinear directions may round past -1; the distance must stay 0, not NaN.
    const Na3DPoint dir(0.1, 0.7, 0.3);
    const double factors[] = {-3.7, -1.3, -0.9, 0.45, 1.7, 2.9};
    for (double f : factors) {
        // The second segment runs against dir and the first along it, so the directions are
        // opposite in each pair. Where f equals g the two also start at the same point.
        for (double g : factors) {
            const Na3DSegment a(dir * f, dir * (f + 0.77));
            const Na3DSegment b(dir * g, dir * (g - 1.31));
            double s = 0, t = 0;
            Na3DPoint p;
            const double d = getClosestPointsOfLines(s, t, p, a, b);
            // Exact comparison is intended: a tiny rounding residue would fail here as well as a
            // NaN.
            EXPECT_EQ(d, 0.0) << f << " " << g;
        }
    }
}

TEST(GeometryLinePlane, SegmentCrossingTolerance) {
    // Two segments that cross at the origin, each at parameter `reach`.
    auto crossing = [](double reach) {
        // The first segment starts 1 before the origin and has a signed length of 1 / reach, so
        // parameter reach lands on the origin: -1 + reach * (1 / reach) = 0. The second does the
        // same along y.
        return std::make_pair(seg(-1, 0, 0, -1 + 1 / reach, 0, 0),
                              seg(0, -1, 0, 0, -1 + 1 / reach, 0));
    };
    struct Case {
        double reach;
        bool hit;
    };
    // The tolerance applies to the parameter, not to a distance. With reach = -4e-5 the first
    // segment goes from x = -1 to x = -25001 and stays 1 away from the origin, yet it counts as a
    // hit.
    for (const Case& c : {Case{1.0, true}, Case{1.00004, true}, Case{1.0001, false},
                          Case{0.5, true}, Case{-0.5, false}, Case{-4e-5, true}}) {
        SCOPED_TRACE(c.reach);
        const auto [a, b] = crossing(c.reach);
        Na3DPoint p = kUntouched;
        EXPECT_EQ(intersectSegments(p, a, b), c.hit);
        // Not parallel: the crossing is written even when out of range.
        EXPECT_NEAR(p.x, 0.0, 1e-12);
        EXPECT_NEAR(p.y, 0.0, 1e-12);
        Na3DPoint q = kUntouched;
        // The infinite lines cross at the origin whatever the reach, so this holds even for the
        // cases the segment test refuses.
        EXPECT_TRUE(intersectLines(q, a, b));
    }
}

TEST(GeometryLinePlane, DegenerateSegmentsAreNotLines) {
    // Only 5e-8 long, and placed at (1, 1, 1), which lies on the other line. The distance of 0
    // would look like a true crossing if the length were not checked.
    const Na3DSegment point = seg(1, 1, 1, 1, 1, 1 + 5e-8);
    const Na3DSegment line = seg(0, 0, 0, 2, 2, 2);
    Na3DPoint p = kUntouched;
    double s = 3, t = 4, dist = 5;
    // A degenerate segment must not pass as a crossing with nothing written.
    EXPECT_FALSE(intersectLines(p, point, line));
    EXPECT_FALSE(intersectLines(p, line, point));
    EXPECT_FALSE(intersectSegments(p, point, line));
    EXPECT_EQ(p, kUntouched);
    EXPECT_EQ(getClosestPointsOfLines(s, t, p, point, line), 0.0);
    EXPECT_FALSE(getLineIntersectionParams(s, t, line, point));
    // Without a usable direction there is no parallelism either, so false here does not imply that
    // the lines cross.
    EXPECT_FALSE(areSegmentsParallel(point, line));
    EXPECT_FALSE(getDistanceToLine(dist, Na3DPoint(), point));
    EXPECT_FALSE(getFootOnLine(p, Na3DPoint(), point));
    EXPECT_EQ(s, 3);
    EXPECT_EQ(dist, 5);
    EXPECT_EQ(p, kUntouched);
}

TEST(GeometryLinePlane, ParallelismOfSegments) {
    struct Case {
        const char* name;
        Na3DSegment a, b;
        bool parallel;
    };
    const Case cases[] = {
        {"same", seg(0, 0, 0, 1, 0, 0), seg(0, 0, 0, 1, 0, 0), true},
        {"reversed", seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 0, 0, 0), true},
        {"offset", seg(0, 0, 0, 1, 0, 0), seg(0, 5, 0, -3, 5, 0), true},
        {"skew", seg(0, 0, 0, 1, 0, 0), seg(0, 0, 1, 0, 1, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(areSegmentsParallel(c.a, c.b), c.parallel) << c.name;
    }
    // The angle decides, whatever the segments' lengths: the pieces of a finely divided curve
    // turn by little but are not parallel, in any units. Below a sine of 1e-7 they are.
    for (double length : {1e-4, 1.0, 1e6}) {
        // For turns this small the sine equals the angle to within rounding, so comparing turn
        // with 1e-7 matches a limit on the sine.
        for (double turn : {1e-4, 1e-6, 1e-9}) {
            const Na3DSegment a = seg(0, 0, 0, length, 0, 0);
            // Starts where the first segment ends and has the same length, turned by the given
            // angle. The corner (length, 0, 0) is therefore the expected crossing.
            const Na3DSegment b =
                seg(length, 0, 0, length * (1 + std::cos(turn)), length * std::sin(turn), 0);
            EXPECT_EQ(areSegmentsParallel(a, b), turn < 1e-7) << length << " " << turn;
            // Lines that are not parallel cross, at the corner they share.
            Na3DPoint p = kUntouched;
            EXPECT_EQ(intersectLines(p, a, b), turn > 1e-7) << length << " " << turn;
            if (turn > 1e-7) {
                // The tolerance scales with the length: 1e-13 for the shortest segments, 1e-3 for
                // the longest.
                EXPECT_NEAR(p.x, length, 1e-9 * length);
                EXPECT_NEAR(p.y, 0, 1e-9 * length);
            }
        }
    }
}

TEST(GeometryLinePlane, PointAgainstLine) {
    const Na3DSegment s = seg(0, 0, 0, 2, 0, 0);
    double d = 0;
    EXPECT_TRUE(getDistanceToLine(d, Na3DPoint(5, 3, 4), s));
    // Only the offset across the x axis counts: sqrt(3 * 3 + 4 * 4) = 5.
    EXPECT_DOUBLE_EQ(d, 5.0);
    Na3DPoint foot;
    EXPECT_TRUE(getFootOnLine(foot, Na3DPoint(5, 3, 4), s));  // beyond the end: k = 2.5
    EXPECT_EQ(foot, Na3DPoint(5, 0, 0));
    // Before the start, with k = -0.5. The foot is not clamped to the segment at either end.
    EXPECT_TRUE(getFootOnLine(foot, Na3DPoint(-1, 1, 0), s));
    EXPECT_EQ(foot, Na3DPoint(-1, 0, 0));
}

TEST(GeometryLinePlane, AngleBetweenVectors) {
    // No angle between vectors is negative, so -1 shows whether a value was written.
    double a = -1;
    EXPECT_TRUE(getAngleBetween(a, Na3DPoint(1, 0, 0), Na3DPoint(-1, 0, 0)));
    EXPECT_DOUBLE_EQ(a, std::acos(-1.0));
    EXPECT_TRUE(getAngleBetween(a, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 3)));
    EXPECT_DOUBLE_EQ(a, std::acos(0.0));
    a = -1;
    EXPECT_FALSE(getAngleBetween(a, Na3DPoint(), Na3DPoint(1, 0, 0)));
    EXPECT_FALSE(getAngleBetween(a, Na3DPoint(1, 0, 0), Na3DPoint(0, 5e-8, 0)));
    EXPECT_EQ(a, -1);

    // Equal and opposite vectors whose cosine rounds past +-1 still give 0 and pi.
    for (int i = 1; i < 200; ++i) {
        const Na3DPoint v(0.1 * i, 0.37 + 0.013 * i, -0.29 * i + 0.5);
        double same = -1, opposite = -1;
        ASSERT_TRUE(getAngleBetween(same, v, v));
        ASSERT_TRUE(getAngleBetween(opposite, v, -v));
        // The arc cosine is steep near +-1: a cosine off by 1e-16 already moves the angle by about
        // 1.5e-8. A tolerance such as 1e-12 would fail on correct results.
        EXPECT_NEAR(same, 0.0, 1e-7);
        EXPECT_NEAR(opposite, NaPi, 1e-7);
        EXPECT_FALSE(std::isnan(same) || std::isnan(opposite));
    }
}

TEST(GeometryLinePlane, PointAgainstPlane) {
    EXPECT_DOUBLE_EQ(getSignedDistanceToPlane(Na3DPoint(5, 5, 3), kGround), 3.0);
    // Swapping two corners reverses the winding and with it the normal, so the same point changes
    // sides.
    const Na3DTriangle flipped(kGround.getPoint0(), kGround.getPoint2(), kGround.getPoint1());
    EXPECT_DOUBLE_EQ(getSignedDistanceToPlane(Na3DPoint(5, 5, 3), flipped), -3.0);
    const Na3DTriangle degenerate(Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2));
    // Collinear corners span no plane and give 0, the same value as a point on the plane. The
    // return value cannot tell the two apart.
    EXPECT_EQ(getSignedDistanceToPlane(Na3DPoint(0, 0, 9), degenerate), 0.0);

    Na3DPoint p = kUntouched;
    // Here the point on the plane comes before the normal. The plane is z = 1, and the normal's
    // length of 7 must not affect the result.
    EXPECT_TRUE(projectPointToPlane(p, Na3DPoint(1, 2, 3), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 7)));
    EXPECT_EQ(p, Na3DPoint(1, 2, 1));
    p = kUntouched;
    EXPECT_FALSE(projectPointToPlane(p, Na3DPoint(1, 2, 3), Na3DPoint(), Na3DPoint(0, 0, 1e-10)));
    EXPECT_EQ(p, kUntouched);
}

TEST(GeometryLinePlane, LineCommonToTwoPlanes) {
    Na3DSegment out;
    // The planes are z = 0 and x = 1, each given as point then normal, with normals of length 5
    // and 2. Their common line is parallel to y.
    ASSERT_TRUE(intersectPlanes(out, Na3DPoint(3, 4, 0), Na3DPoint(0, 0, 5), Na3DPoint(1, 7, -2),
                                Na3DPoint(2, 0, 0)));
    for (const Na3DPoint& q : {out.getPoint0(), out.getPoint1()}) {
        EXPECT_NEAR(q.x, 1.0, 1e-12);
        EXPECT_NEAR(q.z, 0.0, 1e-12);
    }
    // The two ends are one unit apart whatever the lengths of the normals passed in.
    EXPECT_NEAR(out.getVector().length(), 1.0, 1e-12);

    // Tilted planes: both ends lie on both.
    const Na3DPoint p1(1, 2, 3), n1(1, -2, 0.5), p2(-1, 0, 4), n2(0.3, 1, 1);
    ASSERT_TRUE(intersectPlanes(out, p1, n1, p2, n2));
    for (const Na3DPoint& q : {out.getPoint0(), out.getPoint1()}) {
        EXPECT_NEAR(dotProduct(q - p1, n1), 0.0, 1e-12);
        EXPECT_NEAR(dotProduct(q - p2, n2), 0.0, 1e-12);
    }

    // Snapshot of the last good result, to show that the refused calls below leave out alone.
    const Na3DSegment before = out;
    // Unit normals with a dot product of 0.99996 count as parallel; 0.9999 does not.
    const double c1 = 0.99996, c2 = 0.9999;
    EXPECT_FALSE(intersectPlanes(out, Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 1),
                                 Na3DPoint(std::sqrt(1 - c1 * c1), 0, c1)));
    // A zero normal defines no plane, so the call is refused.
    EXPECT_FALSE(intersectPlanes(out, Na3DPoint(), Na3DPoint(), Na3DPoint(), Na3DPoint(1, 0, 0)));
    EXPECT_TRUE(out == before);
    EXPECT_TRUE(intersectPlanes(out, Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 1),
                                Na3DPoint(std::sqrt(1 - c2 * c2), 0, c2)));
}

}  // namespace geometry_line_plane_test_file
