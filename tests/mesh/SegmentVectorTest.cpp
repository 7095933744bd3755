/*
 * Exercises a container that keeps line segments with a value each and lets ends that lie close
 * together share one point. The tests add segments, read back counts, closure, values and
 * neighbours, and run checkConsistency, which is expected to return an empty string when nothing
 * is wrong. Erasing a segment drops the points it alone held, so segments added afterwards show
 * whether the index used to find points was kept in step. Orienting turns segments round but must
 * leave the points as they were.
 */
#include <gtest/gtest.h>

#include "mesh/Na3DSegmentVector.h"

namespace {

using SV = Na3DSegmentVector<int>;
const Na3DPoint A(0, 0, 0), B(1, 0, 0), C(1, 1, 0), D(0, 1, 0), E(0, 2, 0), F(3, 3, 0);

// Every point of two segments has one segment ending and one starting there.
bool chainsAgree(const SV& v) {
    for (int i = 0; i < v.getPointCount(); ++i) {
        const auto* p = v.pointAt(i);
        // Chain ends and branch points have no single direction running through them, so they are
        // passed over; in the branch case below, B holds three segments.
        if (p->segments.size() != 2) continue;
        const auto* a = p->segments[0];
        const auto* b = p->segments[1];
        // Either of the two may be listed first, so both arrangements count as agreeing.
        if (!((a->end == p && b->start == p) || (a->start == p && b->end == p))) return false;
    }
    return true;
}

TEST(SegmentVector, EmptyVector) {
    SV v;
    EXPECT_TRUE(v.isClosed());
    double b[6];
    v.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // No point has widened the box, so its first bound still has the huge negative value; the same
    // is expected again once every segment has been erased.
    EXPECT_EQ(b[0], -NaHugeValue);
    EXPECT_EQ(v.checkConsistency(), "");
}

TEST(SegmentVector, EndsJoinPointsWhateverTheDirection) {
    struct Case {
        const char* name;
        std::vector<std::pair<Na3DPoint, Na3DPoint>> segs;
        int points;
        bool closed;
    };
    // Point counts follow from which ends fall together: the square's eight ends land on four
    // points with two segments each, so it is closed, while a start 6e-5 from B becomes a point of
    // its own and gives four instead of three.
    const Case cases[] = {
        {"end meets end", {{A, B}, {C, B}}, 3, false},
        {"start meets start", {{B, A}, {B, C}}, 3, false},
        {"square in mixed directions", {{A, B}, {C, B}, {C, D}, {A, D}}, 4, true},
        {"three at one point", {{A, B}, {C, B}, {B, D}}, 4, false},
        {"within 3e-5 joins", {{A, B}, {Na3DPoint(1, 3e-5, 0), C}}, 3, false},
        {"at 6e-5 a new point", {{A, B}, {Na3DPoint(1, 6e-5, 0), C}}, 4, false},
        {"apart, then joined", {{A, B}, {C, D}, {B, C}}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SV v;
        for (const auto& [a, b] : c.segs) EXPECT_TRUE(v.addSegment(Na3DSegment(a, b), 0));
        EXPECT_EQ(v.checkConsistency(), "");
        EXPECT_EQ(v.getPointCount(), c.points);
        EXPECT_EQ(v.isClosed(), c.closed);
    }
    SV v;
    // Ends 5e-8 apart are one point in a drawing a unit across (not in one 5e-8 across).
    ASSERT_TRUE(v.addSegment(Na3DSegment(A, B), 0));
    EXPECT_FALSE(v.addSegment(Na3DSegment(A, Na3DPoint(0, 0, 5e-8)), 0));
    EXPECT_EQ(v.getSegmentCount(), 1);
    v.clear();
    // The segment from B to B has no length and is refused, so two of three go in. Values stay
    // with their segments: 3 moves up to index 1.
    EXPECT_EQ(v.addSegments({{A, B}, {B, B}, {B, C}}, {1, 2, 3}), 2);
    int value = 0;
    EXPECT_TRUE(v.getValue(value, 1));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(v.getValue(value, 2));  // a point index, not a segment index
}

TEST(SegmentVector, OrientChains) {
    struct Case {
        const char* name;
        std::vector<std::pair<Na3DPoint, Na3DPoint>> segs;
    };
    const Case cases[] = {
        {"two ends meeting", {{A, B}, {C, B}}},
        {"zigzag", {{A, B}, {B, C}, {D, C}, {D, E}}},
        {"loop in mixed directions", {{A, B}, {C, B}, {C, D}, {A, D}}},
        {"branch point", {{A, B}, {C, B}, {B, D}, {E, D}}},
        {"all backwards", {{B, A}, {C, B}, {D, C}, {E, D}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SV v;
        for (const auto& [a, b] : c.segs) v.addSegment(Na3DSegment(a, b), 0);
        // Taken before orienting, because turning a segment may only swap its ends, never add or
        // merge points.
        const int points = v.getPointCount();
        v.orientChains();
        EXPECT_TRUE(chainsAgree(v));
        EXPECT_EQ(v.checkConsistency(), "");
        EXPECT_EQ(v.getPointCount(), points);
    }
    SV v;
    v.addSegment(Na3DSegment(A, B), 0);
    v.addSegment(Na3DSegment(C, B), 0);
    // A to B and C to B both end at B; the first keeps its direction and the second is turned to
    // run from B to C.
    v.orientChains();
    EXPECT_TRUE(v.getSegment(1).first.getPoint0() == B);
    EXPECT_TRUE(v.getSegment(1).first.getPoint1() == C);
}

TEST(SegmentVector, EraseKeepsNearbyPointsIndexed) {
    // A segment shorter than NaEpsilon has two points within NaEpsilon of each other; erasing
    // the segment at one of them must not take the other out of the point index.
    SV v;
    const Na3DPoint P(1, 0, 0), Q(1 + 3e-5, 0, 0);
    v.addSegment(Na3DSegment(A, P), 0);
    v.addSegment(Na3DSegment(F, Q), 0);  // Q joins P: the point is shared
    EXPECT_EQ(v.getPointCount(), 3);
    SV w;
    w.addSegment(Na3DSegment(Na3DPoint(5, 5, 5), Na3DPoint(5 + 2e-5, 5, 5)), 0);  // both ends new
    w.addSegment(Na3DSegment(A, B), 0);
    ASSERT_EQ(w.getPointCount(), 4);
    // One of the two close points now holds a second segment, so it outlives the erasure of
    // segment 0 below, while the other loses its only one.
    EXPECT_TRUE(w.addSegment(Na3DSegment(Na3DPoint(5, 5, 5), C), 0));
    EXPECT_EQ(w.checkConsistency(), "");
    // Erase the short segment's far point: its neighbour within NaEpsilon stays indexed.
    EXPECT_TRUE(w.eraseSegment(0));
    EXPECT_EQ(w.checkConsistency(), "");
    EXPECT_TRUE(w.addSegment(Na3DSegment(Na3DPoint(5, 5, 5), D), 0));
    EXPECT_EQ(w.checkConsistency(), "");
}

TEST(SegmentVector, EraseAndTheLastPoint) {
    SV v;
    v.addSegment(Na3DSegment(A, B), 0);
    v.addSegment(Na3DSegment(B, C), 0);
    EXPECT_TRUE(v.eraseSegment(1));
    EXPECT_EQ(v.checkConsistency(), "");
    EXPECT_EQ(v.getPointCount(), 2);
    // C is gone: a segment starting there makes a new point.
    v.addSegment(Na3DSegment(C, D), 0);
    EXPECT_EQ(v.getPointCount(), 4);
    EXPECT_EQ(v.checkConsistency(), "");
    // Only two segments are held, so a range reaching past them is refused and erases nothing: the
    // next call still finds both.
    EXPECT_FALSE(v.eraseSegments(1, 3));
    EXPECT_TRUE(v.eraseSegments(0, 2));
    EXPECT_EQ(v.getPointCount(), 0);
    double b[6];
    v.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], -NaHugeValue);
    SV::SegmentIterator none;
    EXPECT_FALSE(v.eraseSegment(none));
}

TEST(SegmentVector, NeighboursAssignAndIterators) {
    SV v;
    v.addSegment(Na3DSegment(A, B), 1);
    v.addSegment(Na3DSegment(C, B), 2);
    v.addSegment(Na3DSegment(B, D), 3);
    std::vector<SV::SegmentIterator> n;
    // End 1 of segment 0 is B, where the other two segments also meet; the segment asked about is
    // not listed. End 0 is A, where it is alone, which is a success with an empty list, whereas 2
    // names no end and fails.
    ASSERT_TRUE(v.getNeighbourSegments(n, v.getSegmentIterator(0), 1));
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].getValue(), 2);
    EXPECT_EQ(n[1].getValue(), 3);
    n.clear();
    EXPECT_TRUE(v.getNeighbourSegments(n, v.getSegmentIterator(0), 0));
    EXPECT_TRUE(n.empty());
    EXPECT_FALSE(v.getNeighbourSegments(n, v.getSegmentIterator(0), 2));
    SV copy;
    copy.assign(v);
    EXPECT_EQ(copy.checkConsistency(), "");
    EXPECT_EQ(copy.getSegmentCount(), 3);
    EXPECT_EQ(copy.getSegment(2).second, 3);
    // The iterator belongs to v, so the copy refuses it although it holds equal segments.
    EXPECT_FALSE(copy.getNeighbourSegments(n, v.getSegmentIterator(0), 1));
    SV::SegmentIterator it = v.getSegmentIterator(0);
    it.next().next();
    EXPECT_EQ(it.getValue(), 3);
    it.next();
    EXPECT_TRUE(it.isNull());
    EXPECT_TRUE(v.getPointIterator(1).getPoint() == B);
    // A point index out of range yields a default point instead of failing.
    EXPECT_TRUE(v.getPointIterator(7).getPoint() == Na3DPoint());
}

}  // namespace
