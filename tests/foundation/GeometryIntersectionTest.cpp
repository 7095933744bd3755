/*
 * Checks the geometric predicates and intersections of points, segments and triangles, in space
 * and in the plane. Tables of named cases sit just inside and just outside each tolerance, and on
 * the ends, edges and vertices where the functions differ in what they count as a hit. Output
 * arguments are often given a marker value before a call, because whether a refused call writes
 * them is part of what is checked. The triangle tests share one right triangle in the plane z = 0,
 * so expected points can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/NaIntersection.h"

namespace {

// Legs of length 1 on the axes and a long side on x + y = 1: (0.5, 0.5, 0) is on an edge and (1,
// 1, 0) is outside.
const Na3DTriangle kGround(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0));
// A start value that no expected point equals, so a hit that fails to write its point is noticed.
const Na3DPoint kUntouched(123, 456, 789);

Na3DSegment seg(double ax, double ay, double az, double bx, double by, double bz) {
    return Na3DSegment(Na3DPoint(ax, ay, az), Na3DPoint(bx, by, bz));
}

// Order-free comparison of a segment with its expected ends.
bool sameSegment(const Na3DSegment& s, const Na3DPoint& a, const Na3DPoint& b) {
    // Either order is accepted where the direction of a result does not matter; tests that do care
    // about direction compare the segments with == instead.
    return (s.getPoint0() == a && s.getPoint1() == b) || (s.getPoint0() == b && s.getPoint1() == a);
}

}  // namespace

// Three predicates are held against the same points: the first counts the boundary as in, the
// second does not, and the third also reports which part of the triangle was met, as 0 for the
// interior, 1 for an edge and 2 for a vertex.
TEST(GeometryIntersection, PointInTriangleTests) {
    const Na3DPoint centroid(1.0 / 3, 1.0 / 3, 0);
    struct Case {
        const char* name;
        Na3DPoint q;
        bool in, inside, classified;
        int where;
    };
    // The heights separate the tolerances. At 0.002 only the first predicate refuses; at a quarter
    // of that height the deviation is 16 times smaller, about 1.5e-6, and all three accept; at 0.1
    // all three refuse.
    const Case cases[] = {
        {"centroid", centroid, true, true, true, 0},
        {"vertex", {1, 0, 0}, true, false, true, 2},
        {"edge midpoint", {0.5, 0.5, 0}, true, false, true, 1},
        {"outside in the plane", {1, 1, 0}, false, false, false, -1},
        // The deviation grows with the square of the height: about 2.4e-5 at 0.002.
        {"0.002 above the centroid", centroid + Na3DPoint(0, 0, 0.002), false, true, true, 0},
        {"0.0005 above the centroid", centroid + Na3DPoint(0, 0, 0.0005), true, true, true, 0},
        {"far above", centroid + Na3DPoint(0, 0, 0.1), false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPointInTriangle(c.q, kGround), c.in);
        EXPECT_EQ(isPointInsideTriangle(c.q, kGround), c.inside);
        // Set anew for each case, so a value left by the case before cannot pass for a result.
        int where = -1;
        EXPECT_EQ(classifyPointInTriangle(where, c.q, kGround), c.classified);
        EXPECT_EQ(where, c.where);  // untouched (-1) on false
    }
}

TEST(GeometryIntersection, SegmentAndLineAgainstTriangle) {
    // Starts at height 1 and goes down by 1 / t, so the plane z = 0 lies at parameter t of the
    // segment. For t = 1.00001 the end stays about 1e-5 above the face, which already counts as a
    // miss.
    auto reaching = [](double t) { return seg(0.2, 0.2, 1, 0.2, 0.2, 1 - 1 / t); };
    struct Case {
        const char* name;
        Na3DSegment s;
        bool hit;
    };
    const Case cases[] = {
        {"ends on the face (t = 1)", reaching(1.0), true},
        {"reaches the face at 1.00001", reaching(1.00001), false},
        {"crosses the face", seg(0.2, 0.2, 1, 0.2, 0.2, -1), true},
        {"crosses the plane outside", seg(2, 2, 1, 2, 2, -1), false},
        {"lies in the plane", seg(0.1, 0.1, 0, 0.3, 0.1, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Na3DPoint p = kUntouched;
        EXPECT_EQ(intersectSegmentTriangle(p, c.s, kGround), c.hit);
        if (c.hit) {
            // The segments that hit are vertical, so the point keeps the x and y of the start.
            EXPECT_EQ(p, Na3DPoint(c.s.getPoint0().x, c.s.getPoint0().y, 0));
        }
    }

    // The line form ignores the range and classifies the hit.
    Na3DPoint p = kUntouched;
    int where = -1;
    // The segment spans heights 5 to 4 and never reaches the ground; its line does, at parameter
    // 5, in the vertex (0, 0, 0).
    EXPECT_TRUE(intersectLineTriangle(p, where, seg(0, 0, 5, 0, 0, 4), kGround));
    EXPECT_EQ(p, Na3DPoint(0, 0, 0));
    EXPECT_EQ(where, 2);
    EXPECT_TRUE(intersectLineTriangle(p, where, seg(0.5, 0, 5, 0.5, 0, 4), kGround));
    EXPECT_EQ(where, 1);
    EXPECT_FALSE(intersectLineTriangle(p, where, seg(3, 3, 5, 3, 3, 4), kGround));
    EXPECT_EQ(p, Na3DPoint(3, 3, 0));  // written before the classification failed
}

TEST(GeometryIntersection, PointOnSegment) {
    const Na3DSegment axis = seg(0, 0, 0, 1, 0, 0);
    const Na3DSegment diagonal = seg(0, 0, 0, 1, 1, 0);
    // Being of unit length, it can be multiplied by a distance to move a point exactly that far
    // off the diagonal.
    const Na3DPoint off(-std::sqrt(0.5), std::sqrt(0.5), 0);  // unit normal of the diagonal
    struct Case {
        const char* name;
        const Na3DSegment* s;
        Na3DPoint q;
        // Closed counts the two ends as on the segment, open leaves them out.
        bool closed, open;
    };
    // Two limits are at work. The box of the axis segment is flat, so its widening decides,
    // between 4e-5 and 6e-5. The box of the diagonal is 1 × 1 and holds the points tested, so
    // there the distance from the line decides, between 9e-5 and 1.1e-4.
    const Case cases[] = {
        {"end", &axis, {1, 0, 0}, true, false},
        {"start", &axis, {0, 0, 0}, true, false},
        {"middle", &axis, {0.5, 0, 0}, true, true},
        {"4e-5 off", &axis, {0.5, 4e-5, 0}, true, true},
        {"6e-5 off leaves the widened box", &axis, {0.5, 6e-5, 0}, false, false},
        {"beyond the end", &axis, {1.00006, 0, 0}, false, false},
        {"diagonal, 9e-5 off", &diagonal, Na3DPoint(0.5, 0.5, 0) + off * 9e-5, true, true},
        {"diagonal, 1.1e-4 off", &diagonal, Na3DPoint(0.5, 0.5, 0) + off * 1.1e-4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPointOnClosedSegment(c.q, *c.s), c.closed);
        EXPECT_EQ(isPointOnSegment(c.q, *c.s), c.open);
    }
    // A segment without length is taken to hold no point.
    EXPECT_FALSE(isPointOnClosedSegment(Na3DPoint(), seg(0, 0, 0, 0, 0, 0)));
}

TEST(GeometryIntersection, SegmentInteriors) {
    Na3DPoint p = kUntouched;
    EXPECT_TRUE(intersectSegmentInteriors(p, seg(0, 0, 0, 2, 2, 0), seg(0, 2, 0, 2, 0, 0)));
    EXPECT_EQ(p, Na3DPoint(1, 1, 0));
    struct Case {
        const char* name;
        Na3DSegment a, b;
        bool hit;
    };
    // Touching at an end of either segment is no hit. A segment without length acts as a point: it
    // hits in the other's interior but not at its end, whichever argument it is, and two such
    // points hit when they are equal.
    const Case cases[] = {
        {"touch at an end", seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 1, 1, 0), false},
        {"T junction", seg(0, 0, 0, 2, 0, 0), seg(1, 0, 0, 1, 1, 0), false},
        {"parallel", seg(0, 0, 0, 1, 0, 0), seg(0, 1, 0, 1, 1, 0), false},
        {"point on the other's interior", seg(0.5, 0, 0, 0.5, 0, 0), seg(0, 0, 0, 1, 0, 0), true},
        {"point at the other's end", seg(1, 0, 0, 1, 0, 0), seg(0, 0, 0, 1, 0, 0), false},
        {"other is a point inside", seg(0, 0, 0, 1, 0, 0), seg(0.5, 0, 0, 0.5, 0, 0), true},
        {"two equal points", seg(2, 2, 2, 2, 2, 2), seg(2, 2, 2, 2, 2, 2), true},
        {"two different points", seg(2, 2, 2, 2, 2, 2), seg(3, 2, 2, 3, 2, 2), false},
    };
    for (const Case& c : cases) {
        // The point is carried over from case to case, so only the returned value is judged here.
        EXPECT_EQ(intersectSegmentInteriors(p, c.a, c.b), c.hit) << c.name;
    }
}

TEST(GeometryIntersection, CollinearOverlap) {
    Na3DSegment out;
    ASSERT_TRUE(overlapCollinearSegments(out, seg(0, 0, 0, 2, 0, 0), seg(1, 0, 0, 3, 0, 0)));
    EXPECT_TRUE(sameSegment(out, Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)));
    // The second segment runs backwards and lies wholly within the first, so the overlap is all of
    // it, from 1 to 3.
    ASSERT_TRUE(overlapCollinearSegments(out, seg(0, 0, 0, 4, 0, 0), seg(3, 0, 0, 1, 0, 0)));
    EXPECT_TRUE(sameSegment(out, Na3DPoint(1, 0, 0), Na3DPoint(3, 0, 0)));
    ASSERT_TRUE(overlapCollinearSegments(out, seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(out == seg(0, 0, 0, 1, 0, 0));  // reversed: the first segment

    EXPECT_FALSE(overlapCollinearSegments(out, seg(0, 0, 0, 1, 0, 0), seg(2, 0, 0, 3, 0, 0)));
    // These two cross at (1, 1, 0), but crossing is not overlapping: they must lie on one line.
    EXPECT_FALSE(overlapCollinearSegments(out, seg(0, 0, 0, 2, 2, 0), seg(0, 2, 0, 2, 0, 0)));
    // Two tiny segments: only a common start counts.
    EXPECT_TRUE(overlapCollinearSegments(out, seg(5, 5, 5, 5, 5, 5 + 1e-5), seg(5, 5, 5, 5, 5, 5)));
    EXPECT_FALSE(
        overlapCollinearSegments(out, seg(5, 5, 5, 5, 5, 5 + 1e-5), seg(6, 5, 5, 6, 5, 5)));
}

TEST(GeometryIntersection, TriangleCutsAndIntersections) {
    // A vertical triangle across the ground triangle along x = 0.25.
    const Na3DTriangle wall(Na3DPoint(0.25, -1, -1), Na3DPoint(0.25, 2, -1),
                            Na3DPoint(0.25, 0.5, 2));
    Na3DSegment cut;
    // The wall's plane x = 0.25 enters the ground triangle at y = 0 and leaves through the long
    // side at y = 1 - 0.25 = 0.75.
    ASSERT_TRUE(cutTriangleByPlane(cut, kGround, wall));
    EXPECT_TRUE(sameSegment(cut, Na3DPoint(0.25, 0, 0), Na3DPoint(0.25, 0.75, 0)));

    Na3DSegment both;
    // Here the wall's own extent limits the result too. At z = 0 it reaches from y = -0.5 to y =
    // 1.5, which is wider than the cut, so the segment is the same as above.
    ASSERT_TRUE(intersectTriangles(both, kGround, wall));
    EXPECT_TRUE(sameSegment(both, Na3DPoint(0.25, 0, 0), Na3DPoint(0.25, 0.75, 0)));

    // A vertex on the cutting plane is reported by two edges; the cut still spans the triangle.
    struct VertexCase {
        const char* name;
        Na3DTriangle cutting;
        Na3DPoint a, b;
    };
    // Each vertex takes its turn, because a different pair of edges meets there. Taking the same
    // point from both edges would give a cut without length; the right one runs on to the opposite
    // side, as from (0, 0, 0) along x = y to (0.5, 0.5, 0).
    const VertexCase vertexCases[] = {
        {"through p0",
         Na3DTriangle(Na3DPoint(0, 0, -1), Na3DPoint(1, 1, -1), Na3DPoint(0, 0, 1)),
         {0, 0, 0},
         {0.5, 0.5, 0}},
        {"through p1",
         Na3DTriangle(Na3DPoint(1, 0, -1), Na3DPoint(0, 0.5, -1), Na3DPoint(1, 0, 1)),
         {1, 0, 0},
         {0, 0.5, 0}},
        {"through p2",
         Na3DTriangle(Na3DPoint(0, 1, -1), Na3DPoint(0.5, 0, -1), Na3DPoint(0, 1, 1)),
         {0, 1, 0},
         {0.5, 0, 0}},
    };
    for (const VertexCase& c : vertexCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cutTriangleByPlane(cut, kGround, c.cutting));
        EXPECT_TRUE(sameSegment(cut, c.a, c.b));
    }

    struct Case {
        const char* name;
        Na3DTriangle other;
    };
    // Coplanar triangles are no hit even though they overlap. The last one does cut the plane z =
    // 0, but at x = 5, while the ground triangle ends at x = 1.
    const Case misses[] = {
        {"coplanar", Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0), Na3DPoint(0, 2, 0))},
        {"parallel above",
         Na3DTriangle(Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 1), Na3DPoint(0, 1, 1))},
        {"plane crosses, triangles apart",
         Na3DTriangle(Na3DPoint(5, -1, -1), Na3DPoint(5, 2, -1), Na3DPoint(5, 0.5, 2))},
    };
    for (const Case& c : misses) {
        EXPECT_FALSE(intersectTriangles(both, kGround, c.other)) << c.name;
    }
    EXPECT_FALSE(cutTriangleByPlane(cut, kGround, kGround));  // lying in the plane: no hit
}

TEST(GeometryIntersection, AddSegmentSplitting) {
    std::vector<Na3DSegment> list = {seg(0, 0, 0, 3, 0, 0)};
    EXPECT_TRUE(addSegmentSplitting(list, seg(1, 0, 0, 2, 0, 0)));
    // The listed segment gives way to its two remainders, 0 to 1 and 2 to 3, and the new segment
    // goes to the end of the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0] == seg(0, 0, 0, 1, 0, 0));
    EXPECT_TRUE(list[1] == seg(2, 0, 0, 3, 0, 0));
    EXPECT_TRUE(list[2] == seg(1, 0, 0, 2, 0, 0));

    // Equal (reversed) segment: nothing changes.
    EXPECT_TRUE(addSegmentSplitting(list, seg(2, 0, 0, 1, 0, 0)));
    // The call returns true although it adds nothing, so the result does not tell whether the list
    // has grown.
    EXPECT_EQ(list.size(), 3u);

    // Reversed along a listed segment: the pieces keep the listed orientation.
    std::vector<Na3DSegment> rev = {seg(0, 0, 0, 3, 0, 0)};
    EXPECT_TRUE(addSegmentSplitting(rev, seg(2, 0, 0, 1, 0, 0)));
    ASSERT_EQ(rev.size(), 3u);
    EXPECT_TRUE(rev[0] == seg(0, 0, 0, 1, 0, 0));
    EXPECT_TRUE(rev[1] == seg(2, 0, 0, 3, 0, 0));

    // One end on a listed segment splits it; a crossing elsewhere does not.
    std::vector<Na3DSegment> t = {seg(0, 0, 0, 2, 0, 0), seg(0, 1, 0, 2, 1, 0)};
    EXPECT_TRUE(addSegmentSplitting(t, seg(1, 0, 0, 1, 2, 0)));
    // Two pieces of the first segment, the second one still whole though it is crossed at (1, 1,
    // 0), and the new segment.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(t[0] == seg(0, 0, 0, 1, 0, 0));
    EXPECT_TRUE(t[1] == seg(1, 0, 0, 2, 0, 0));
    EXPECT_TRUE(t[2] == seg(0, 1, 0, 2, 1, 0));

    // An end at a listed end: the zero-length piece is dropped.
    std::vector<Na3DSegment> chain = {seg(0, 0, 0, 1, 0, 0)};
    EXPECT_TRUE(addSegmentSplitting(chain, seg(1, 0, 0, 1, 1, 0)));
    EXPECT_EQ(chain.size(), 2u);
    EXPECT_TRUE(chain[0] == seg(0, 0, 0, 1, 0, 0));

    // A degenerate segment splits but is not added.
    std::vector<Na3DSegment> d = {seg(0, 0, 0, 2, 0, 0)};
    // False says that the segment was not added; the list has changed all the same.
    EXPECT_FALSE(addSegmentSplitting(d, seg(0.5, 0, 0, 0.5, 0, 0)));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(d[0] == seg(0, 0, 0, 0.5, 0, 0));
    EXPECT_TRUE(d[1] == seg(0.5, 0, 0, 2, 0, 0));
}

TEST(GeometryIntersection, SortPointsAlongDirection) {
    struct Case {
        const char* name;
        std::vector<Na3DPoint> points;
        Na3DPoint dir;
        // Indices into the points, in order of increasing projection on the direction.
        std::vector<int> order;
    };
    // Reversing the direction turns the projections 3, 1, 2 into -3, -1, -2, hence the order 0, 2,
    // 1. Points that differ but project alike keep their input order, whereas a point equal to an
    // earlier one is placed before it: index 2 before index 0 in the last case.
    const Case cases[] = {
        {"x coordinates 3, 1, 2", {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 0, 0}, {1, 2, 0}},
        {"reversed direction", {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {-1, 0, 0}, {0, 2, 1}},
        {"ties keep input order", {{0, 5, 0}, {0, -5, 0}, {-1, 0, 0}}, {1, 0, 0}, {2, 0, 1}},
        {"duplicate goes before", {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {1, 0, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Na3DPoint> pts = c.points;
        std::vector<Na3DPoint*> ptrs;
        // The pointers lead into pts, which must not grow or shrink until the sort is done.
        for (Na3DPoint& p : pts) ptrs.push_back(&p);
        // The 99 must be gone afterwards: a successful call replaces the content of the list and
        // does not append to it.
        std::vector<int> order = {99};
        EXPECT_TRUE(sortPointsAlongDirection(order, ptrs, c.dir));
        EXPECT_EQ(order, c.order);
    }
    std::vector<int> order = {7};
    // Without points the call returns false and leaves the list as it was.
    EXPECT_FALSE(sortPointsAlongDirection(order, {}, Na3DPoint(1, 0, 0)));
    EXPECT_EQ(order, std::vector<int>{7});
}

TEST(GeometryIntersection, TwoDimensionalSegments) {
    double s = -1, t = -1;
    // The segments meet at (1, 0), the end of the first (s = 1) and the start of the second (t =
    // 0). Ends count here, unlike in intersectSegmentInteriors.
    EXPECT_TRUE(intersect2DSegments(s, t, 0, 0, 1, 0, 1, 0, 1, 1));
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.0);
    s = t = -7;
    EXPECT_FALSE(intersect2DSegments(s, t, 0, 0, 1, 0, 0, 1, 1, 1));  // parallel
    EXPECT_EQ(s, -7);
    // The lines meet at (2, 0): twice the length of the first segment, and halfway between y = -1
    // and y = 1 on the second.
    EXPECT_FALSE(intersect2DSegments(s, t, 0, 0, 1, 0, 2, -1, 2, 1));  // beyond the end
    EXPECT_DOUBLE_EQ(s, 2.0);                                          // still written
    EXPECT_DOUBLE_EQ(t, 0.5);

    // A vertical line uses the y coordinate.
    EXPECT_TRUE(getParamOn2DLine(t, 0, 5, 0, 0, 0, 10, 0.01));
    EXPECT_DOUBLE_EQ(t, 0.5);
    // The line has no ends, so x = 30 on a base from 0 to 10 gives 3. The point may lie off the
    // line by up to the tolerance: 0.005 passes with 0.01, and 0.02 below does not.
    EXPECT_TRUE(getParamOn2DLine(t, 30, 0.005, 0, 0, 10, 0, 0.01));
    EXPECT_DOUBLE_EQ(t, 3.0);
    EXPECT_FALSE(getParamOn2DLine(t, 5, 0.02, 0, 0, 10, 0, 0.01));
    // Coinciding ends define no line.
    t = -3;
    EXPECT_FALSE(getParamOn2DLine(t, 5, 5, 1, 1, 1, 1, 0.01));
    EXPECT_FALSE(getParamOn2DSegment(t, 1, 1, 1, 1, 1, 1, 0.01));
    // Neither call writes the parameter when the ends coincide, as there is no length to divide
    // by.
    EXPECT_EQ(t, -3);
}

TEST(GeometryIntersection, TwoDimensionalSegmentSlackIsADistance) {
    // On a segment of length 100 with a tolerance of 0.5, points up to 0.5 beyond either end
    // count as on it, and points further away do not.
    struct Case {
        double px;
        bool on;
    };
    // A distance of 0.5 is 0.005 in the parameter, so 1.004 passes and 1.006 does not. The case of
    // 150 would pass if the tolerance were added to the parameter itself, as 1.5 is within 1 +
    // 0.5.
    for (const Case& c : {Case{50, true}, Case{100.4, true}, Case{-0.4, true}, Case{100.6, false},
                          Case{-0.6, false}, Case{150, false}}) {
        double t = 0;
        EXPECT_EQ(getParamOn2DSegment(t, c.px, 0.1, 0, 0, 100, 0, 0.5), c.on) << c.px;
        // The parameter is written for refused points too, such as 1.5 for 150.
        EXPECT_DOUBLE_EQ(t, c.px / 100);
    }
}
