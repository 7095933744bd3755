/*
 * Exercises a loop set holding directed segments whose ends are joined into shared points,
 * checking how points, links and the bounding box change as segments are added, erased, copied and
 * moved. Fixtures are small drawings about a unit across, so expected counts can be worked out by
 * hand. Most tests build a set with add or setPoints, change it, then call checkConsistency, which
 * gives an empty string when it finds nothing wrong, before reading counts, chains or the box.
 * Each test makes its own sets; only the constant points are shared.
 */
#include <gtest/gtest.h>

#include "foundation/Na3DTMatrix.h"
#include "mesh/NaPolyLine.h"

namespace {

using Loops = Na3DLoops<char>;
// A, B, C and D go anticlockwise round the unit square. E continues the line A-B past B, which
// gives the tests a collinear point and a branch.
const Na3DPoint A(0, 0, 0), B(1, 0, 0), C(1, 1, 0), D(0, 1, 0), E(2, 0, 0);

// Adds the segments in the order given, which matters because each is joined to the ends that are
// open at that moment. All get the value 0.
void add(Loops& l, const std::vector<std::pair<Na3DPoint, Na3DPoint>>& segs) {
    for (const auto& [a, b] : segs) EXPECT_TRUE(l.addSegment(Na3DSegment(a, b), 0));
}

TEST(LoopSet, EmptySet) {
    NaPolyLine l;
    EXPECT_FALSE(l.isClosed());
    EXPECT_TRUE(l.isPlanar());
    double b[6];
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // getBoundingBox gives the three maxima first and then the minima. An empty box is inverted,
    // with maximum -NaHugeValue and minimum NaHugeValue, so no point lies in it.
    EXPECT_EQ(b[0], -NaHugeValue);
    EXPECT_EQ(b[3], NaHugeValue);
    std::vector<std::vector<Loops::SegmentIterator>> chains;
    l.getConnectedChains(chains);
    EXPECT_TRUE(chains.empty());
    EXPECT_EQ(l.checkConsistency(), "");
}

TEST(LoopSet, JoiningRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<Na3DPoint, Na3DPoint>> segs;
        int points;
        size_t open;
        bool closed;
    };
    // An end joins only a start, and a point takes at most one segment in and one out. In "third
    // segment at a joined point", B already links A->B to B->C, so B->D gets a second B: 5 points,
    // with A, C, the new B and D open.
    const Case cases[] = {
        {"chain", {{A, B}, {B, C}}, 3, 2, false},
        {"closed triangle", {{A, B}, {B, C}, {C, A}}, 3, 0, true},
        {"end meets end", {{A, B}, {C, B}}, 4, 4, false},
        {"start meets start", {{B, A}, {B, C}}, 4, 4, false},
        {"within 3e-5 joins", {{A, B}, {Na3DPoint(1, 3e-5, 0), C}}, 3, 2, false},
        {"at 6e-5 does not join", {{A, B}, {Na3DPoint(1, 6e-5, 0), C}}, 4, 4, false},
        {"third segment at a joined point", {{A, B}, {B, C}, {B, D}}, 5, 4, false},
        {"added out of order", {{C, D}, {A, B}, {B, C}, {D, A}}, 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loops l;
        add(l, c.segs);
        EXPECT_EQ(l.checkConsistency(), "");
        EXPECT_EQ(l.getPointCount(), c.points);
        EXPECT_EQ(l.openPointCount(), c.open);
        EXPECT_EQ(l.isClosed(), c.closed);
    }
    Loops l;
    // Ends 5e-8 apart are one point in a drawing a unit across (not in one 5e-8 across).
    ASSERT_TRUE(l.addSegment(Na3DSegment(A, B), 0));
    EXPECT_FALSE(l.addSegment(Na3DSegment(B, B + Na3DPoint(5e-8, 0, 0)), 0));
    EXPECT_EQ(l.getSegmentCount(), 1);
    l.clear();
    // The return value counts the segments accepted: B->B has no length and is refused, leaving 2
    // of 3.
    EXPECT_EQ(l.addSegments({{A, B}, {B, B}, {B, C}}, {1, 2, 3}), 2);
}

TEST(LoopSet, AnOpenPointBesideAJoinedOneStaysInTheIndex) {
    // B twice, as two chain ends. The first segment starting at B joins one of them; the other
    // must stay open so that the next segment from B continues it instead of starting apart.
    Loops l;
    add(l, {{A, B}, {C, B}, {B, D}});
    EXPECT_EQ(l.checkConsistency(), "");
    EXPECT_EQ(l.getPointCount(), 5);
    // Only E is new, taking 5 points to 6; a segment starting apart would have brought its own B
    // as well and made 7.
    add(l, {{B, E}});
    EXPECT_EQ(l.checkConsistency(), "");
    EXPECT_EQ(l.getPointCount(), 6);
    std::vector<std::vector<Loops::SegmentIterator>> chains;
    l.getConnectedChains(chains);
    EXPECT_EQ(chains.size(), 2u);
    // Erasing segment A->B reopens nothing at B but the point joined to B->D; the other chain's
    // B keeps both its segments.
    EXPECT_TRUE(l.eraseSegment(0));
    EXPECT_EQ(l.checkConsistency(), "");
    // Open now are C, D, E and the B that lost its incoming segment. A went with its only segment.
    // The count is the same whichever B was joined first.
    EXPECT_EQ(l.openPointCount(), 4u);
}

TEST(LoopSet, SetPoints) {
    Loops l;
    // Repeating the first point closes the loop without storing it twice: four entries give 3
    // points and 3 segments.
    ASSERT_TRUE(l.setPoints({A, B, C, A}));
    EXPECT_EQ(l.checkConsistency(), "");
    EXPECT_EQ(l.getPointCount(), 3);
    EXPECT_EQ(l.getSegmentCount(), 3);
    EXPECT_TRUE(l.isClosed());
    ASSERT_TRUE(l.setPoints({A, B, C}));
    EXPECT_EQ(l.checkConsistency(), "");
    EXPECT_EQ(l.getSegmentCount(), 2);
    EXPECT_EQ(l.openPointCount(), 2u);
    // A refused list leaves the earlier contents alone, so the 2 segments and the box of A, B, C
    // are still there below.
    EXPECT_FALSE(l.setPoints({A}));
    EXPECT_FALSE(l.setPoints({A, A}));
    EXPECT_EQ(l.getSegmentCount(), 2);
    double b[6];
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 1.0);
}

TEST(LoopSet, EraseSegments) {
    Loops l;
    ASSERT_TRUE(l.setPoints({A, B, C, D}));
    // B and C each keep one segment, so all 4 points stay but every one is now open.
    EXPECT_TRUE(l.eraseSegment(1));  // B->C
    EXPECT_EQ(l.checkConsistency(), "");
    EXPECT_EQ(l.getPointCount(), 4);
    EXPECT_EQ(l.openPointCount(), 4u);
    std::vector<std::vector<Loops::SegmentIterator>> chains;
    l.getConnectedChains(chains);
    EXPECT_EQ(chains.size(), 2u);
    EXPECT_FALSE(l.eraseSegment(5));
    // Segments 0 and 1 are left, so both ranges reach past the end and nothing is erased.
    EXPECT_FALSE(l.eraseSegments(1, 3));
    EXPECT_FALSE(l.eraseSegments(2, 1));
    // Erasing one of several segments keeps the box; erasing the last empties it.
    EXPECT_TRUE(l.eraseSegment(1));
    double b[6];
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Only A->B is left, where y is 0, yet the maximum y is still 1: erasing does not shrink the
    // box.
    EXPECT_EQ(b[1], 1.0);
    Loops::SegmentIterator it = l.getSegmentIterator(0);
    Loops other;
    // An iterator is accepted only by the set it came from. A successful erase leaves it null, so
    // it can't be used to reach the erased segment.
    EXPECT_FALSE(other.eraseSegment(it));
    EXPECT_TRUE(l.eraseSegment(it));
    EXPECT_TRUE(it.isNull());
    EXPECT_EQ(l.getPointCount(), 0);
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], -NaHugeValue);
    EXPECT_EQ(l.checkConsistency(), "");
}

TEST(LoopSet, NeighboursIteratorsAndAccessors) {
    Loops l;
    ASSERT_TRUE(l.setPoints({A, B, C, D}));
    Loops::SegmentIterator n;
    // Side 0 is the segment's start and 1 its end. A is an open start, so there is no neighbour
    // there, and 2 is no side at all.
    EXPECT_FALSE(l.getNeighbourSegment(n, l.getSegmentIterator(0), 0));
    ASSERT_TRUE(l.getNeighbourSegment(n, l.getSegmentIterator(0), 1));
    EXPECT_EQ(n.getTag(), l.getSegmentIterator(1).getTag());
    EXPECT_FALSE(l.getNeighbourSegment(n, l.getSegmentIterator(0), 2));
    Loops::SegmentIterator it = l.getSegmentIterator(1);
    it.next();
    EXPECT_EQ(it.getTag(), l.getSegmentIterator(2).getTag());
    it.next();
    EXPECT_TRUE(it.isNull());
    Loops::PointIterator p = l.getPointIterator(0);
    EXPECT_TRUE(*p.getPoint() == A);
    p.next().next();
    EXPECT_TRUE(*p.getPoint() == C);
    Loops::SegmentIterator s1, s2;
    int count = 0;
    ASSERT_TRUE(l.getPointSegments(s1, s2, count, l.getPointIterator(1)));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(l.getPointIterator(9).isNull());
    // An index out of range gives a default segment, not an error, so a caller has to check the
    // index itself.
    EXPECT_TRUE(l.getSegment(7).first.getPoint1() == Na3DPoint());
    // The value comes first and the segment index second; with 3 segments, index 2 is the last
    // valid one.
    ASSERT_TRUE(l.setValue(5, 2));
    char v = 0;
    ASSERT_TRUE(l.getValue(v, 2));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(l.setValue(5, 3));
    Loops copy;
    copy.assign(l);
    EXPECT_EQ(copy.checkConsistency(), "");
    EXPECT_EQ(copy.getSegmentCount(), 3);
    EXPECT_EQ(copy.getSegment(2).second, 5);
    // Assigning a set to itself must not clear it before it is read.
    copy.assign(copy);
    EXPECT_EQ(copy.getSegmentCount(), 3);
}

TEST(LoopSet, ACopyIsExactAtAnySize) {
    // A drawing 10^-9 across, and loops meeting at a corner: the copy has every point and
    // segment as they were. (A copy made segment by segment dropped the small drawing's
    // segments as too short and joined the loops at their shared corner.)
    for (double size : {1e-9, 1.0}) {
        SCOPED_TRACE(size);
        NaPolyLine l;
        // The square is scaled but the triangle added next is not, so at 1e-9 one set holds
        // features of very different sizes. At size 1 the triangle's corner C falls on the
        // square's, as a second point in the same place.
        ASSERT_TRUE(l.setPoints({A * size, B * size, C * size, D * size, A * size}));
        ASSERT_TRUE(l.addSegment(Na3DSegment(C, E), 3));
        ASSERT_TRUE(l.addSegment(Na3DSegment(E, Na3DPoint(2, 1, 0)), 4));
        ASSERT_TRUE(l.addSegment(Na3DSegment(Na3DPoint(2, 1, 0), C), 5));
        const NaPolyLine copy(l);
        EXPECT_EQ(copy.checkConsistency(), "");
        ASSERT_EQ(copy.getPointCount(), l.getPointCount());
        ASSERT_EQ(copy.getSegmentCount(), l.getSegmentCount());
        for (int i = 0; i < l.getPointCount(); ++i) {
            const Na3DPoint *p = l.getPointTag(i), *q = copy.getPointTag(i);
            // Coordinates are compared one by one with ==, so that even a rounding difference
            // fails.
            EXPECT_TRUE(p->x == q->x && p->y == q->y && p->z == q->z) << i;
        }
        for (int i = 0; i < l.getSegmentCount(); ++i) {
            // Links are compared by point index, since at size 1 the coordinates of C can't tell
            // which of the two points there a segment uses.
            EXPECT_EQ(copy.segmentAt(i)->start,
                      copy.pointAt(l.pointIndexOf(l.segmentAt(i)->start)));
            EXPECT_EQ(copy.segmentAt(i)->end, copy.pointAt(l.pointIndexOf(l.segmentAt(i)->end)));
            EXPECT_EQ(copy.getSegment(i).second, l.getSegment(i).second);
        }
        EXPECT_TRUE(copy.isClosed());
    }
}

TEST(LoopSet, Planarity) {
    // The fourth corner is lifted or lowered by dz off the plane of the other three. The limit for
    // this unit square lies between 4e-5 and 1e-4, on either side.
    for (const auto& [dz, planar] : std::vector<std::pair<double, bool>>{
             {1e-4, false}, {-1e-4, false}, {4e-5, true}, {0, true}}) {
        SCOPED_TRACE(dz);
        Loops l;
        ASSERT_TRUE(l.setPoints({A, B, C, Na3DPoint(0, 1, dz), A}));
        EXPECT_EQ(l.isPlanar(), planar);
    }
    Loops line;
    ASSERT_TRUE(line.setPoints({A, B, E, Na3DPoint(3, 0, 0)}));
    // Points on one line fix no single plane but still count as planar.
    EXPECT_TRUE(line.isPlanar());
}

TEST(LoopSet, ConnectedChainsRunInTheSegmentsDirection) {
    Loops l;
    // A chain added from its end backwards, a separate chain, and a loop.
    add(l, {{C, D}, {B, C}, {A, B}});
    add(l, {{Na3DPoint(5, 0, 0), Na3DPoint(6, 0, 0)}});
    add(l, {{Na3DPoint(10, 0, 0), Na3DPoint(11, 0, 0)},
            {Na3DPoint(11, 0, 0), Na3DPoint(11, 1, 0)},
            {Na3DPoint(11, 1, 0), Na3DPoint(10, 0, 0)}});
    std::vector<std::vector<Loops::SegmentIterator>> chains;
    l.getConnectedChains(chains);
    ASSERT_EQ(chains.size(), 3u);
    ASSERT_EQ(chains[0].size(), 3u);
    EXPECT_TRUE(*chains[0][0].getTag()->start == A);
    EXPECT_TRUE(*chains[0][2].getTag()->end == D);
    EXPECT_EQ(chains[1].size(), 1u);
    ASSERT_EQ(chains[2].size(), 3u);
    // Index 4 is the first of the loop's segments to be added, after three in the first chain and
    // one alone; a loop has no open start, and its piece begins there.
    EXPECT_EQ(chains[2][0].getTag(), l.getSegmentIterator(4).getTag());
    // Neighbours in a piece must share the same point object, not merely have equal coordinates.
    for (const auto& piece : chains)
        for (size_t i = 1; i < piece.size(); ++i)
            EXPECT_EQ(piece[i - 1].getTag()->end, piece[i].getTag()->start);
    EXPECT_EQ(l.checkConsistency(), "");
}

TEST(LoopSet, TransformKeepsTheBoxUntilRecalculated) {
    Loops l;
    ASSERT_TRUE(l.setPoints({A, B, C}));
    Na3DTMatrix m;
    setTranslateMatrix(m, 0, 0, 3);
    l.transform(m);
    double b[6];
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // transform moves the points only, so the maximum z stays 0 until recalcBoundingBox is called.
    // That returns 3 here, matching the points and not the 2 segments.
    EXPECT_EQ(b[2], 0.0);
    EXPECT_EQ(l.recalcBoundingBox(), 3);
    l.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[2], 3.0);
}

}  // namespace
