// Loop sets and segment vectors of the same drawing at the sizes users draw at: a fine circle a
// few millimetres across drawn in metres, tried from a thousandth of that to a million times it,
// joined as the polyline tools and the readers join it (segment by segment, the closing one
// last) and compared, scaled back, with the drawing at unit scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "mesh/Na3DSegmentVector.h"
#include "mesh/NaPolyLine.h"

namespace loop_scale_test_file {

namespace {

using Loops = Na3DLoops<char>;

// A circle of radius 5 mm in the plane z = const, in metres, away from the origin as a part of
// an assembly is, through n points, times s.
std::vector<Na3DPoint> circle(int n, double s) {
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    std::vector<Na3DPoint> out;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        out.push_back((centre + Na3DPoint(0.005 * std::cos(a), 0.005 * std::sin(a), 0)) * s);
    }
    return out;
}

// The segments from point k to point k + 1 of a closed ring, the start of each moved off the
// end of the one before by `gap` across the ring's plane (as a file's rounding leaves them).
std::vector<Na3DSegment> ring(const std::vector<Na3DPoint>& p, double gap) {
    std::vector<Na3DSegment> out;
    for (size_t k = 0; k < p.size(); ++k)
        out.emplace_back(p[k] + Na3DPoint(0, 0, k % 2 ? gap : 0), p[(k + 1) % p.size()]);
    return out;
}

// The area a closed loop encloses in the plane z = const, walking its one piece.
double enclosedArea(const Loops& l) {
    std::vector<std::vector<Loops::SegmentIterator>> chains;
    l.getConnectedChains(chains);
    if (chains.size() != 1) return 0;
    const Na3DPoint o = *l.getPointTag(0);
    double twice = 0;
    for (const Loops::SegmentIterator& it : chains[0]) {
        const Na3DPoint a = *it.getTag()->start - o, b = *it.getTag()->end - o;
        twice += a.x * b.y - a.y * b.x;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

TEST(LoopScale, AFineCircleIsOneClosedLoopOfItsOwnPointsAtEverySize) {
    struct Case {
        int points;
        double gap;  // of the circle's diameter
    };
    for (const Case c : {Case{2000, 0}, Case{1000, 0}, Case{2000, 1e-6}, Case{300, 1e-6}}) {
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(::testing::Message()
                         << c.points << " points, gap " << c.gap << ", scale " << s);
            const std::vector<Na3DPoint> p = circle(c.points, s);
            NaPolyLine l;
            for (const Na3DSegment& seg : ring(p, c.gap * 0.01 * s))
                ASSERT_TRUE(l.addSegment(seg, 0));
            EXPECT_EQ(l.checkConsistency(), "");
            EXPECT_TRUE(l.isClosed());
            EXPECT_EQ(l.getPointCount(), c.points);
            EXPECT_EQ(l.getSegmentCount(), c.points);
            const double r = 0.005 * s;
            const double area = 0.5 * c.points * r * r * std::sin(2 * M_PI / c.points);
            EXPECT_NEAR(enclosedArea(l), area, 1e-9 * area);
            EXPECT_TRUE(l.isPlanar());

            // The fill of the loop covers the disc with its own points.
            std::vector<Na3DTriangle> fill;
            ASSERT_TRUE(l.triangulateToTriangles(fill));
            EXPECT_EQ(fill.size(), static_cast<size_t>(c.points - 2));
            EXPECT_NEAR(na_scale::areaOf(fill), area, 1e-6 * area);

            // The same points as one list make the same loop.
            NaPolyLine fromPoints;
            std::vector<Na3DPoint> closedList = p;
            closedList.push_back(p.front());
            ASSERT_TRUE(fromPoints.setPoints(closedList));
            EXPECT_TRUE(fromPoints.isClosed());
            EXPECT_EQ(fromPoints.getPointCount(), c.points);
        }
    }
}

TEST(LoopScale, EndsApartByMoreThanTheReachStayApartAtEverySize) {
    // Ends 2e-4 of the drawing's size apart are different points at any size: a ring with such
    // gaps stays open at each of them. A segment 1e-11 of the drawing long is refused as a
    // point, one of 1e-6 is not.
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(s);
        const std::vector<Na3DPoint> p = circle(200, s);
        NaPolyLine l;
        for (const Na3DSegment& seg : ring(p, 2e-4 * 0.01 * s)) ASSERT_TRUE(l.addSegment(seg, 0));
        EXPECT_EQ(l.checkConsistency(), "");
        EXPECT_FALSE(l.isClosed());
        EXPECT_EQ(l.getPointCount(), 300);
        const double size = 0.01 * s;
        EXPECT_FALSE(l.addSegment(Na3DSegment(p[3], p[3] + Na3DPoint(0, 1e-11 * size, 0)), 0));
        EXPECT_TRUE(l.addSegment(Na3DSegment(p[3], p[3] + Na3DPoint(0, 1e-6 * size, 0)), 0));
    }
}

TEST(LoopScale, ASegmentVectorInAnyOrderJoinsTheRingAtEverySize) {
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(s);
        const std::vector<Na3DPoint> p = circle(2000, s);
        std::vector<Na3DSegment> segs = ring(p, 1e-6 * 0.01 * s);
        // Every third segment turned round, all shuffled.
        for (size_t k = 0; k < segs.size(); k += 3)
            segs[k] = Na3DSegment(segs[k].getPoint1(), segs[k].getPoint0());
        std::shuffle(segs.begin(), segs.end(), std::mt19937(7));
        Na3DSegmentVector<int> v;
        for (const Na3DSegment& seg : segs) ASSERT_TRUE(v.addSegment(seg, 0));
        EXPECT_EQ(v.checkConsistency(), "");
        EXPECT_TRUE(v.isClosed());
        EXPECT_EQ(v.getPointCount(), 2000);
        v.orientChains();
        NaPolyLine l;
        for (int k = 0; k < v.getSegmentCount(); ++k)
            ASSERT_TRUE(l.addSegment(v.getSegment(k).first, 0));
        EXPECT_TRUE(l.isClosed());
        EXPECT_EQ(l.getPointCount(), 2000);
    }
}

}  // namespace loop_scale_test_file
