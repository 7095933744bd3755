// Polyline figure: the part add/erase record (exact restore of indices, also in random runs),
// corner rounding and chamfering, the part operations, statistics and properties.
#include <gtest/gtest.h>

#include <random>

#include "BasicTestSupport.h"
#include "common/NaTestOutlines.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/NaPLAddErasePartCommand.h"
#include "figures/basic/NaPolyLineProperties.h"
#include "foundation/NaConstants.h"

namespace {

// Consecutive points are joined by segments. Repeating the first point at the end closes the loop
// without adding a point, so {A, B, C, A} has 3 points and 3 segments.
NaPolyLine chain(std::initializer_list<Na3DPoint> points) {
    NaPolyLine pl;
    pl.setPoints(points);
    return pl;
}

// Points and segments as they stand, to compare states exactly.
struct Snapshot {
    std::vector<Na3DPoint> points;
    // Indices are kept instead of tag pointers, so the comparison covers the numbering and the
    // connections and does not depend on where the tags are stored.
    std::vector<std::pair<int, int>> segments;  // start and end point index
    // Points and segments must agree in order as well as in value; the same shape with another
    // numbering counts as different.
    bool operator==(const Snapshot& o) const {
        if (segments != o.segments || points.size() != o.points.size()) return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (!(points[i] == o.points[i])) return false;
        return true;
    }
};
Snapshot snapshot(NaPolyLine& pl) {
    Snapshot s;
    for (int i = 0; i < pl.getPointCount(); ++i) s.points.push_back(*pl.getPointTag(i));
    for (int i = 0; i < pl.getSegmentCount(); ++i) {
        NaPolyLine::SegmentTag* t = pl.segmentAt(i);
        s.segments.emplace_back(pl.pointIndexOf(t->start), pl.pointIndexOf(t->end));
    }
    return s;
}

// Builds the erase mask, one flag for each segment. The indices in the list must be below n.
std::vector<bool> bits(int n, std::initializer_list<int> set) {
    std::vector<bool> b(n, false);
    for (int i : set) b[i] = true;
    return b;
}

const Na3DPoint A(0, 0, 0), B(1, 0, 0), C(2, 0, 0), D(3, 0, 0);

}  // namespace

TEST(PolyLineParts, EraseRestoresEveryIndex) {
    struct Case {
        NaPolyLine geometry;
        std::vector<bool> erase;
        int pointsAfter, segmentsAfter;
        bool closedBefore;
    };
    std::vector<Case> cases;
    // Without B-C all four points are still used by the outer segments, so none of them goes.
    cases.push_back({chain({A, B, C, D}), bits(3, {1}), 4, 2, false});  // the middle of a chain
    // Points that lose their last segment are removed with it, which leaves nothing.
    cases.push_back({chain({A, B, C}), bits(2, {0, 1}), 0, 0, false});  // the whole chain
    // The loop has 3 points; opening it leaves A and C as ends, so the point count stays the same.
    cases.push_back({chain({A, B, C, A}), bits(3, {2}), 3, 2, true});   // opens a loop
    for (Case& c : cases) {
        Na3DViewPolyLine f(c.geometry, nullptr);
        const Snapshot before = snapshot(f.polyline());
        // The flag chooses the direction: false erases parts, true adds them. Nothing changes
        // until eraseParts or addParts is called.
        NaPLAddErasePartCommand command(false, &f);
        ASSERT_TRUE(command.eraseParts(c.erase));
        EXPECT_EQ(f.polyline().getPointCount(), c.pointsAfter);
        EXPECT_EQ(f.polyline().getSegmentCount(), c.segmentsAfter);
        EXPECT_EQ(f.polyline().checkConsistency(), "");
        EXPECT_FALSE(f.polyline().isClosed());
        command.undo();
        // Equal counts would not be enough here; later commands refer to parts by index, so the
        // numbering must come back as well.
        EXPECT_TRUE(snapshot(f.polyline()) == before);
        EXPECT_EQ(f.polyline().isClosed(), c.closedBefore);
        EXPECT_EQ(f.polyline().checkConsistency(), "");
        // A second round shows that undo leaves the record fit for redo, and redo for another
        // undo.
        command.redo();
        EXPECT_EQ(f.polyline().getSegmentCount(), c.segmentsAfter);
        command.undo();
        EXPECT_TRUE(snapshot(f.polyline()) == before);
    }
    Na3DViewPolyLine f(chain({A, B, C}), nullptr);
    // The mask must have as many flags as there are segments. Three flags for two segments are
    // refused.
    NaPLAddErasePartCommand wrongSize(false, &f);
    EXPECT_FALSE(wrongSize.eraseParts(bits(3, {0})));
    // A record that has been given no parts has nothing to apply and reports failure.
    EXPECT_FALSE(NaPLAddErasePartCommand(false, &f).apply(true));
}

TEST(PolyLineParts, AddJoinsOpenEndsAndUndoReopens) {
    Na3DViewPolyLine f(chain({A, B, C}), nullptr);
    NaPLAddErasePartCommand add(true, &f);
    // The segment starts at the open end C and shares its point, so there are 4 points and not 5.
    // The open ends are then A and D.
    add.addParts({Na3DSegment(C, D)});
    EXPECT_EQ(f.polyline().getPointCount(), 4);
    EXPECT_EQ(f.polyline().openPointCount(), 2u);
    add.undo();
    EXPECT_EQ(f.polyline().getPointCount(), 3);
    // The consistency check follows the undo because C has to become an open end again.
    EXPECT_EQ(f.polyline().checkConsistency(), "");
    add.redo();
    EXPECT_EQ(f.polyline().getSegmentCount(), 3);
    EXPECT_EQ(f.polyline().checkConsistency(), "");
    // The new segment continues the chain: the far end is D.
    NaPolyLine::SegmentTag* s = f.polyline().segmentAt(2);
    EXPECT_EQ(*s->end, D);
    // Two segments meet at C, which proves a shared point and not two points at the same place.
    EXPECT_EQ(s->start->segmentCount, 2);
}

TEST(PolyLineParts, AnOpenEndAtTheSamePlaceAsAnErasedPointStaysJoinable) {
    // Two chains meet at one position without being joined: A-B ends at B, B'-C starts there.
    NaPolyLine pl;
    pl.addSegment(Na3DSegment(A, B), 0);
    pl.addSegment(Na3DSegment(C, B), 0);  // ends at B too: it cannot join the first chain
    Na3DViewPolyLine f(pl, nullptr);
    // Four points for two segments confirm that both chains have their own point at B.
    ASSERT_EQ(f.polyline().getPointCount(), 4);
    NaPLAddErasePartCommand erase(false, &f);
    // Two open ends share the position B, and the erase must take the right one out of the search.
    // If the other chain's end were lost, B-D would get a point of its own and the count below
    // would be 4 instead of 3 for C, B and D.
    ASSERT_TRUE(erase.eraseParts(bits(2, {0})));  // A-B goes with its point at B
    EXPECT_EQ(f.polyline().checkConsistency(), "");
    // The other chain's end at B is still found: a segment from B continues... into it.
    NaPLAddErasePartCommand add(true, &f);
    add.addParts({Na3DSegment(B, D)});
    EXPECT_EQ(f.polyline().getPointCount(), 3);
    EXPECT_EQ(f.polyline().checkConsistency(), "");
}

TEST(PolyLineParts, RandomEraseAddUndoRedoRunsReturnEveryIndex) {
    // The fixed seed makes the runs the same every time, so a failure can be repeated from the
    // printed run and step.
    std::mt19937 random(12345);
    for (int run = 0; run < 20; ++run) {
        NaPolyLine pl;
        // The coordinates are whole numbers from 0 to 6, just 49 places for 60 end points, so many
        // of them coincide and produce joins, loops and separate points at one position.
        std::uniform_int_distribution<int> coord(0, 6);
        for (int i = 0; i < 30; ++i)
            pl.addSegment(Na3DSegment(Na3DPoint(coord(random), coord(random), 0),
                                      Na3DPoint(coord(random), coord(random), 0)),
                          0);
        Na3DViewPolyLine f(pl, nullptr);
        // The first entry is the state before any command, so states[k] is the state before
        // command k and states[k + 1] the one after it.
        std::vector<Snapshot> states{snapshot(f.polyline())};
        // The commands hold a pointer to the figure; declared after it, they are destroyed before
        // it.
        std::vector<std::unique_ptr<NaPLAddErasePartCommand>> commands;
        for (int step = 0; step < 6; ++step) {
            const int n = f.polyline().getSegmentCount();
            // Even steps erase and odd ones add. If nothing is left to erase, the step adds
            // segments instead.
            if (step % 2 == 0 && n > 0) {
                std::vector<bool> b(n);
                // About a third of the segments are marked, scattered over the chains, so that
                // chains break in several places at once.
                for (int i = 0; i < n; ++i) b[i] = random() % 3 == 0;
                commands.push_back(std::make_unique<NaPLAddErasePartCommand>(false, &f));
                commands.back()->eraseParts(b);
            } else {
                std::vector<Na3DSegment> segs;
                for (int i = 0; i < 4; ++i)
                    segs.emplace_back(Na3DPoint(coord(random), coord(random), 0),
                                      Na3DPoint(coord(random), coord(random), 0));
                commands.push_back(std::make_unique<NaPLAddErasePartCommand>(true, &f));
                commands.back()->addParts(segs);
            }
            ASSERT_EQ(f.polyline().checkConsistency(), "") << run << "/" << step;
            states.push_back(snapshot(f.polyline()));
        }
        // Undo has to run from the newest command to the oldest, since each record relies on the
        // numbering it left behind. The decrement inside the condition lets the unsigned index
        // reach 0: for 6 commands the body sees 5 down to 0.
        for (size_t k = commands.size(); k-- > 0;) {
            commands[k]->undo();
            ASSERT_TRUE(snapshot(f.polyline()) == states[k]) << run << " undo " << k;
            ASSERT_EQ(f.polyline().checkConsistency(), "");
        }
        // Redo runs forward again and must pass through the same states, not merely arrive at the
        // last one.
        for (size_t k = 0; k < commands.size(); ++k) {
            commands[k]->redo();
            ASSERT_TRUE(snapshot(f.polyline()) == states[k + 1]) << run << " redo " << k;
        }
    }
}

TEST(PolyLineFigure, RoundingAndChamferingASquare) {
    const Na3DPoint p0(0, 0, 0), p1(10, 0, 0), p2(10, 10, 0), p3(0, 10, 0);
    Na3DViewPolyLine round(chain({p0, p1, p2, p3, p0}), nullptr);
    round.setSelected(true);
    ASSERT_TRUE(round.roundCorners(1, 4));
    NaPolyLine& r = round.polyline();
    // The 4 sides remain, shortened, and each of the 4 corners gets 4 arc pieces: 4 + 16 = 20.
    EXPECT_EQ(r.getSegmentCount(), 20);
    EXPECT_TRUE(r.isClosed());
    EXPECT_EQ(r.checkConsistency(), "");
    // A figure selected as a whole stays so and does not end up with its new segments selected as
    // parts.
    EXPECT_TRUE(round.isSelected());
    EXPECT_FALSE(round.hasPartSelection());
    // Every vertex lies on a side's middle part or on a quarter circle of radius 1.
    for (int i = 0; i < r.getPointCount(); ++i) {
        const Na3DPoint q = *r.getPointTag(i);
        // Picks the arc centre of the nearest corner: for q = (9.7, 0.3) it is (9, 1), one radius
        // in from both sides.
        const double cx = q.x < 5 ? 1 : 9, cy = q.y < 5 ? 1 : 9;
        // Rounding by 1 leaves the stretch from 1 to 9 on each side. The margin of 1e-9 admits the
        // points where side and arc meet.
        const bool onSide =
            (q.x >= 1 - 1e-9 && q.x <= 9 + 1e-9) || (q.y >= 1 - 1e-9 && q.y <= 9 + 1e-9);
        const bool onArc = std::fabs((q - Na3DPoint(cx, cy, 0)).length() - 1) < 1e-9;
        EXPECT_TRUE(onSide || onArc) << q.x << "," << q.y;
    }
    Na3DViewPolyLine chamfer(chain({p0, p1, p2, p3, p0}), nullptr);
    chamfer.setSelected(true);
    ASSERT_TRUE(chamfer.chamferCorners(1));
    // Each corner is replaced by one segment: 4 sides + 4 chamfers = 8.
    EXPECT_EQ(chamfer.polyline().getSegmentCount(), 8);
    EXPECT_TRUE(chamfer.polyline().isClosed());
    // A negative chamfer and an arc of 0 pieces are refused.
    EXPECT_FALSE(chamfer.chamferCorners(-1));
    EXPECT_FALSE(chamfer.roundCorners(1, 0));
}

TEST(PolyLineFigure, RoundingClosedOutlinesOfManyPoints) {
    // Corners between short segments that turn by little are rounded like any others: one
    // closed polyline, a little shorter than before, with two arc pieces at every corner (a
    // corner of a wave's turning point that runs on too straight for any arc keeps its point).
    // Straight runs, missing feet or arcs of no turn once left overlapping pieces or gaps.
    namespace o = na_outline;
    struct Case {
        const char* name;
        std::vector<Na3DPoint> points;
        double radius;
        bool circle;
    };
    auto closedLength = [](const NaPolyLine& p) {
        double length = 0;
        for (int i = 0; i < p.getSegmentCount(); ++i) {
            const Na3DSegment s = p.getSegment(i).first;
            length += (s.getPoint1() - s.getPoint0()).length();
        }
        return length;
    };
    const Case cases[] = {
        {"circle of 10^3", o::circle(1000), 5, true},
        {"circle of 10^4", o::circle(10000), 5, true},
        {"circle of 10^5", o::circle(100000), 5, true},
        {"wavy circle of 10^4", o::wavyCircle(10000), 1, false},
        {"wavy circle of 10^5", o::wavyCircle(100000), 1, false},
        {"zigzag of 10^4", o::zigzag(10000), 0.1, false},
        {"zigzag of 10^5", o::zigzag(100000), 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Na3DPoint> closed = c.points;
        // The outlines do not repeat their first point, so it is added here to close them.
        closed.push_back(c.points.front());
        NaPolyLine before;
        ASSERT_TRUE(before.setPoints(closed));
        Na3DViewPolyLine f(before, nullptr);
        f.setSelected(true);
        ASSERT_TRUE(f.roundCorners(c.radius, 2));
        NaPolyLine& r = f.polyline();
        const int n = static_cast<int>(c.points.size());
        // Every corner gets at most 2 arc pieces beside the n sides, so 3n is the limit.
        EXPECT_LE(r.getSegmentCount(), 3 * n);
        // The wave may keep a few corners unrounded, up to n / 1000 missing segments, or 10 for
        // 10^4 points. The circles are held to exactly 3n below.
        EXPECT_GE(r.getSegmentCount(), 3 * n - n / 1000);
        if (c.circle) {
            EXPECT_EQ(r.getSegmentCount(), 3 * n);
        }
        EXPECT_TRUE(r.isClosed());
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        r.getConnectedChains(chains);
        // One chain means that all segments hang together, with no stray loop or loose piece left
        // beside the outline.
        EXPECT_EQ(chains.size(), 1u);
        const double was = closedLength(before), is = closedLength(r);
        // Cutting corners cannot lengthen an outline, so the factor just allows for rounding
        // errors in a sum over very many segments. The lower limit would show missing parts.
        EXPECT_LE(is, was * (1 + 1e-12));
        EXPECT_GT(is, was * 0.8);
        if (c.circle) {  // every point stays on or just inside the circle
            // The start values are on the far side of the expected result, so the points can only
            // move them towards it.
            double nearest = 100, farthest = 0;
            for (int i = 0; i < r.getPointCount(); ++i) {
                nearest = std::min(nearest, r.getPointTag(i)->length());
                farthest = std::max(farthest, r.getPointTag(i)->length());
            }
            // With 1000 evenly spaced points a chord of the circle of radius 100 dips about 100 *
            // (1 - cos(pi / 1000)) = 0.0005 below it, within the 0.001 allowed. More points dip
            // less.
            EXPECT_GT(nearest, 100 - 1e-3);
            EXPECT_LT(farthest, 100 + 1e-9);
        }
    }
}

TEST(PolyLineFigure, RoundingOnlyBetweenSelectedSegments) {
    Na3DViewPolyLine f(chain({A, Na3DPoint(10, 0, 0), Na3DPoint(10, 10, 0), Na3DPoint(20, 10, 0)}),
                       nullptr);
    // The corner at (10, 0) lies between two selected segments and is rounded. The one at (10, 10)
    // has just one selected side and stays.
    ASSERT_TRUE(f.setSegmentSelected(0, true));
    ASSERT_TRUE(f.setSegmentSelected(1, true));
    // Three segments have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(f.setSegmentSelected(3, true));
    ASSERT_TRUE(f.roundCorners(2, 3));
    // Three arc pieces, two trimmed selected segments and the untouched third one.
    EXPECT_EQ(f.polyline().getSegmentCount(), 6);
    int selected = 0;
    for (int i = 0; i < 6; ++i) selected += f.isSegmentSelected(i) ? 1 : 0;
    // The arc pieces take over the selection of their neighbours: 3 pieces + 2 trimmed segments =
    // 5.
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(f.polyline().openPointCount(), 2u);
    // Collinear selected segments: a straight run from 1 radius before to 2 radii after.
    Na3DViewPolyLine straight(chain({A, Na3DPoint(10, 0, 0), Na3DPoint(20, 0, 0)}), nullptr);
    straight.setSelected(true);
    ASSERT_TRUE(straight.roundCorners(1, 4));
    // A corner that does not turn still gets its 4 pieces between the two trimmed segments: 4 + 2
    // = 6.
    EXPECT_EQ(straight.polyline().getSegmentCount(), 6);
}

TEST(PolyLineFigure, DeleteAndDetachSelectedParts) {
    Na3DViewPolyLine f(chain({A, B, C, D}), nullptr);
    f.setSegmentSelected(1, true);
    // Taking B-C out of the middle leaves A-B and C-D, hence 2 segments and 4 open ends.
    NaCommandComposite* del = f.deleteSelectedParts();
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(f.polyline().getSegmentCount(), 2);
    EXPECT_EQ(f.polyline().openPointCount(), 4u);
    EXPECT_FALSE(f.hasPartSelection());
    del->undo();
    EXPECT_EQ(f.polyline().getSegmentCount(), 3);
    // Undo brings back the part selection as well, and the detaching below relies on segment 1
    // being selected.
    EXPECT_TRUE(f.isSegmentSelected(1));
    EXPECT_EQ(f.polyline().openPointCount(), 2u);
    delete del;

    Na3DViewFigureGroup group(L"g", 0);
    // The group is there to show that a detached part joins the group of the figure it came from.
    group.addFigure(&f, nullptr);
    f.setRadius(0.5f);
    f.setDrawVertices(true);
    Na3DViewPolyLine* detached = nullptr;
    // The new figure is returned through the argument with the radius and vertex display of its
    // source.
    NaCommandComposite* det = f.detachSelectedParts(detached);
    ASSERT_NE(det, nullptr);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->polyline().getSegmentCount(), 1);
    EXPECT_FLOAT_EQ(detached->getRadius(), 0.5f);
    EXPECT_TRUE(detached->drawsVertices());
    EXPECT_EQ(detached->getGroup(), &group);
    EXPECT_EQ(f.polyline().getSegmentCount(), 2);
    // The detached figure is taken out and deleted by the test; the undo after it still restores
    // the source to 3 segments without it.
    group.removeFigure(detached);
    delete detached;
    det->undo();
    EXPECT_EQ(f.polyline().getSegmentCount(), 3);
    delete det;
    group.removeFigure(&f);
    // Everything selected: nothing to delete or detach partly.
    for (int i = 0; i < 3; ++i) f.setSegmentSelected(i, true);
    EXPECT_EQ(f.deleteSelectedParts(), nullptr);
    // The pointer still holds the deleted figure here. A refused call must set it to null, so that
    // the caller cannot mistake the old value for a result.
    EXPECT_EQ(f.detachSelectedParts(detached), nullptr);
    EXPECT_EQ(detached, nullptr);
}

TEST(PolyLineFigure, CutInsertsVerticesAndUndoes) {
    Na3DViewPolyLine f(chain({A, Na3DPoint(10, 0, 0), Na3DPoint(10, 10, 0)}), nullptr);
    // Two planes x = 3 and x = 6 cross the first segment.
    const std::vector<Na3DSegment> path = {
        Na3DSegment(Na3DPoint(3, -5, 10), Na3DPoint(3, -5, -10)),
        Na3DSegment(Na3DPoint(3, 5, 10), Na3DPoint(3, 5, -10)),
        Na3DSegment(Na3DPoint(6, 5, 10), Na3DPoint(6, 5, -10)),
        Na3DSegment(Na3DPoint(6, -5, 10), Na3DPoint(6, -5, -10))};
    const Snapshot before = snapshot(f.polyline());
    std::vector<int> unused;
    // A polyline is not split into several figures by a cut but gets vertices at (3, 0, 0) and (6,
    // 0, 0): 2 + 2 segments and 3 + 2 points. The path turns back at y = 5 and stays clear of the
    // second segment at x = 10.
    NaCommandBase* c = f.cut(unused, 0, path, 0, 0, nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f.polyline().getSegmentCount(), 4);
    EXPECT_EQ(f.polyline().getPointCount(), 5);
    EXPECT_EQ(f.polyline().openPointCount(), 2u);  // still one chain
    c->undo();
    EXPECT_TRUE(snapshot(f.polyline()) == before);
    delete c;
}

TEST(PolyLineFigure, SplitAtVerticesAndOpenEnds) {
    NaPolyLine square = chain({A, Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(0, 1, 0), A});
    std::vector<NaPolyLine*> out;
    // A single division point is not enough to part a loop, so the result is one closed piece with
    // all 4 segments.
    square.divPLine(out, {Na3DPoint(1, 0, 0)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]->isClosed());
    EXPECT_EQ(out[0]->getSegmentCount(), 4);
    for (auto* p : out) delete p;
    out.clear();
    // Two opposite corners part the loop into halves of 2 segments and 3 points. The source is not
    // changed by a division, which lets it be divided again here. The pieces belong to the caller.
    square.divPLine(out, {Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)});
    ASSERT_EQ(out.size(), 2u);
    for (auto* p : out) {
        EXPECT_FALSE(p->isClosed());
        EXPECT_EQ(p->getPointCount(), 3);
        delete p;
    }
    std::vector<int> indices;
    std::vector<Na3DPoint> directions;
    // A closed loop has no open ends, so both lists stay empty.
    square.getOpenEnds(indices, directions);
    EXPECT_TRUE(indices.empty());
    NaPolyLine single = chain({A, B});
    single.getOpenEnds(indices, directions);
    ASSERT_EQ(indices.size(), 2u);
    // The directions point outwards, away from the neighbouring point: from B to A at the start
    // and from A to B at the end.
    EXPECT_EQ(directions[0], A - B);
    EXPECT_EQ(directions[1], B - A);
}

TEST(PolyLineFigure, PivotAndJoints) {
    Na3DViewPolyLine f(chain({A, B, C, D}), nullptr);
    f.setSegmentSelected(1, true);
    Na3DPoint pivot;
    ASSERT_TRUE(f.getSelectedParts(pivot));
    // The pivot is the middle of the selected segment B-C: (1 + 2) / 2 = 1.5.
    EXPECT_EQ(pivot, Na3DPoint(1.5, 0, 0));
    for (int i = 0; i < 3; ++i) f.setSegmentSelected(i, true);
    // With all segments selected there is no longer a selected part, so the call fails.
    EXPECT_FALSE(f.getSelectedParts(pivot));
    bool sf, ef;
    Na3DPoint sn, en, sn2, en2;
    // The flags tell whether an end is free: the first segment's start A is, its end B is joined.
    // The vector at each end points out of the segment, so at A it is (-1, 0, 0).
    ASSERT_TRUE(f.polyline().getSegmentJoints(sf, ef, sn, en, 0));
    EXPECT_TRUE(sf);
    EXPECT_FALSE(ef);
    EXPECT_EQ(sn, Na3DPoint(-1, 0, 0));
    ASSERT_TRUE(f.polyline().getSegmentJoints(sf, ef, sn2, en2, 1));
    // Both vectors belong to the joint B, seen from its two segments. On a straight chain they are
    // exactly opposite.
    EXPECT_EQ(en, -sn2);
}

TEST(PolyLineFigure, StatisticsAndProperties) {
    BasicDoc d;
    auto* open = d.add(new Na3DViewPolyLine(chain({A, B, C, D}), d.red));
    auto* square = d.add(new Na3DViewPolyLine(
        chain({A, Na3DPoint(2, 0, 0), Na3DPoint(2, 2, 0), Na3DPoint(0, 2, 0), A}), d.red));
    // A single polyline reports its own counts and whether it is open. For several the sums are
    // shown: 4 + 4 points, 3 + 4 segments and lengths 3 + 8 = 11.
    EXPECT_EQ(naPolyLineStatistics({open}), L"頂点数:4\r\n線分数：3\r\n長さ：3\r\n開いています。");
    EXPECT_EQ(naPolyLineStatistics({square}),
              L"頂点数:4\r\n線分数：4\r\n長さ：8\r\n閉じています。");
    EXPECT_EQ(naPolyLineStatistics({open, square}),
              L"2本のポリライン\r\n総頂点数：8\r\n総線分数：7\r\n総延長：11\r\n");
    open->setDrawVertices(true);
    open->setRadius(1);
    // A difference this small does not count as mixed. Applying the common value then evens out
    // the radii, and the square gets exactly the 1 of the first figure.
    square->setRadius(1 + 1e-5f);
    NaPolyLineProperties p = naGatherPolyLineProperties({open, square});
    EXPECT_TRUE(p.drawVerticesMixed);
    EXPECT_FALSE(p.radius.mixed);
    NaCommandComposite composite;
    naApplyPolyLineProperties(p, {open, square}, &d.doc, &composite);
    // The vertex display is mixed, so applying leaves it on for one figure and off for the other.
    EXPECT_TRUE(open->drawsVertices());
    EXPECT_FALSE(square->drawsVertices());
    EXPECT_FLOAT_EQ(square->getRadius(), 1);
    // Clearing the mixed mark turns the value into one typed for both figures.
    p.drawVerticesMixed = false;
    p.drawVertices = true;
    p.material = {0xFF0000, d.blue, false};
    NaCommandComposite second;
    naApplyPolyLineProperties(p, {open, square}, &d.doc, &second);
    EXPECT_TRUE(square->drawsVertices());
    EXPECT_EQ(square->getMaterial(), d.blue);
    // Undoing the second composite takes back just its own changes.
    second.undo();
    EXPECT_FALSE(square->drawsVertices());
    EXPECT_EQ(square->getMaterial(), d.red);
}

TEST(PolyLineFigure, DrawsPartSelectionInItsColour) {
    auto f = topDownFrame(5);
    ASSERT_TRUE(f);
    BasicDoc d;
    Na3DViewPolyLine pl(chain({Na3DPoint(-4, 0, 0), Na3DPoint(0, 0, 0), Na3DPoint(4, 0, 0)}),
                        d.green);
    pl.setSegmentSelected(1, true);
    // Red is the lowest byte of a colour value, so this is red, easily told from the green of the
    // unselected half.
    f->m_partSelectionColor = 0x0000FF;
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {pl.getDrawObject()}, bmp));
    // The probes are the middles of the two segments, away from the shared vertex at 0 where the
    // colours meet.
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(-2, 0, 0), drawnColour(0x00FF00)));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(2, 0, 0), drawnColour(0x0000FF)));
}
