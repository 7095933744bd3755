/*
 * Builds triangle solids in two ways, triangle by triangle with matching of open sides and from
 * lists of point indices, and checks their points, sides and closure after every kind of change.
 * Adding works only while a solid is unlocked; lock ends that phase and leaves one point tag for
 * each fan of triangles around a vertex, and unlock erases marked triangles and indexes the open
 * sides so that adding can go on. Nearly every test ends in checkConsistency, which returns an
 * empty string when the links between triangles, sides and points agree and, given true, is used
 * on solids that should be closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "foundation/Na3DTMatrix.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTSForCutting_TAddedDataForCut.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;
using Solid = NaTSolidBase<char>;

namespace {

// Gathers the distinct tags at one position by address, so the size of the set tells how many
// separate points lie there. Side ends are read as well as triangle corners, so a tag that only a
// side refers to is counted too.
std::set<Solid::PointTag*> cornerTags(const Solid& s, const Na3DPoint& at) {
    std::set<Solid::PointTag*> out;
    for (int i = 0; i < s.getTriangleCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            Solid::TriangleTag* t = s.getTriangleTag(i);
            if (*t->getCorner(k) == at) out.insert(t->getCorner(k));
            if (*t->sideEnd(k) == at) out.insert(t->sideEnd(k));
        }
    return out;
}

TEST(SolidBuild, CountsAndClosureOfShapes) {
    struct Case {
        const char* name;
        Tris tris;
        int points, sides, triangles;
        bool closed;
    };
    // Dropping the last two triangles removes one face. Only its diagonal disappears with it,
    // since the four edges still belong to neighbouring faces: 18 sides become 17 and all 8 points
    // stay.
    Tris openBox = unitCube();
    openBox.resize(10);
    // The sphere has 7 rings of 12 points and two poles, 86 points in all. Each of its 168
    // triangles has three sides and each side serves two triangles, which gives 252 sides.
    const Case cases[] = {
        {"cube", unitCube(), 8, 18, 12, true},
        {"octahedron", octahedron(), 6, 12, 8, true},
        {"one triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 3, 3, 1, false},
        {"box without a face", openBox, 8, 17, 10, false},
        {"sphere", sphere({0, 0, 0}, 1, 8, 12), 2 + 7 * 12, 3 * 168 / 2, 168, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solid s;
        // Without a third argument build also locks the solid, which isLocked confirms below;
        // tests that go on adding or look at the unlocked state pass false.
        EXPECT_EQ(build(s, c.tris), c.triangles);
        EXPECT_EQ(s.checkConsistency(c.closed), "");
        EXPECT_EQ(s.getPointCount(), c.points);
        EXPECT_EQ(s.getSideCount(), c.sides);
        EXPECT_EQ(s.isClosed(), c.closed);
        EXPECT_TRUE(s.isLocked());
    }
}

TEST(SolidBuild, EmptySolid) {
    Solid s;
    double b[6];
    s.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The box is given as three upper bounds followed by three lower ones. With no points they are
    // inverted, upper at minus huge and lower at plus huge.
    EXPECT_EQ(b[0], -NaHugeValue);
    EXPECT_EQ(b[5], NaHugeValue);
    // A solid without triangles does not count as closed, unlike an empty segment vector.
    EXPECT_FALSE(s.isClosed());
    EXPECT_EQ(s.getPoint(0), nullptr);
    EXPECT_FALSE(s.isSideOpen(0));
    s.lock();
    EXPECT_EQ(s.checkConsistency(), "");
}

TEST(SolidBuild, EdgeMatchingRules) {
    const Na3DPoint a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, -1, 0), e(0, 0, 1);
    struct Case {
        const char* name;
        Tris tris;
        int points, sides, sharedSides;
    };
    // Two triangles that join share two points and one side, 4 and 5 in all; unjoined they keep 6
    // of each. A third triangle on a side that already has two adds three points and three sides
    // of its own, hence 7 and 8.
    const Case cases[] = {
        {"opposite directions join", {{a, b, c}, {b, a, d}}, 4, 5, 1},
        {"same direction does not join", {{a, b, c}, {a, b, d}}, 6, 6, 0},
        {"third triangle gets its own side and points", {{a, b, c}, {b, a, d}, {b, a, e}}, 7, 8, 1},
        {"within 5e-6 joins", {{a, b, c}, {Na3DPoint(1, 5e-6, 0), a, d}}, 4, 5, 1},
        {"beyond 5e-6 does not join", {{a, b, c}, {Na3DPoint(1, 5.5e-6, 0), a, d}}, 6, 6, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Solid s;
        build(s, cs.tris, false);
        EXPECT_EQ(s.checkConsistency(), "");
        // Locking may rewrite point tags, so consistency is checked on both sides of it and the
        // counts are taken afterwards.
        s.lock();
        EXPECT_EQ(s.checkConsistency(), "");
        EXPECT_EQ(s.getPointCount(), cs.points);
        EXPECT_EQ(s.getSideCount(), cs.sides);
        int shared = 0;
        for (int i = 0; i < s.getSideCount(); ++i) shared += s.isSideOpen(i) ? 0 : 1;
        EXPECT_EQ(shared, cs.sharedSides);
    }
}

TEST(SolidBuild, RefusesDegenerateTrianglesAndAddingWhenLocked) {
    Solid s;
    // The second triangle has two corners only about 7e-8 apart and is refused. The third runs
    // along the first one's side in the opposite direction, so a refusal in the middle of a list
    // must not stop what follows.
    const Tris tris = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                       {{0, 0, 0}, {5e-8, 5e-8, 0}, {0, 1, 0}},
                       {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}};
    EXPECT_EQ(s.addTriangles(tris, {0, 0, 0}), 2);
    EXPECT_EQ(s.checkConsistency(), "");
    s.lock();
    // A locked solid accepts nothing, neither one triangle nor a list. Clearing it also lifts the
    // lock, so the same triangle goes in afterwards.
    EXPECT_FALSE(s.addTriangle(tris[0], 0));
    EXPECT_EQ(s.addTriangles(tris, {0, 0, 0}), 0);
    s.clear();
    EXPECT_FALSE(s.isLocked());
    EXPECT_TRUE(s.addTriangle(tris[0], 0));
}

TEST(SolidBuild, LockMergesTheDuplicateTagsOfAFan) {
    // Four triangles around the centre, added A, C, B, D: B and D each join two triangles that
    // brought their own tag for the centre.
    const Na3DPoint o(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(-1, 0, 0), p4(0, -1, 0);
    // The first two triangles touch only at the centre and share no side, so each brings a tag for
    // it. The last two then close the gaps between them without replacing either tag.
    const Tris fan = {{o, p1, p2}, {o, p3, p4}, {o, p2, p3}, {o, p4, p1}};
    Solid s;
    build(s, fan, false);
    EXPECT_EQ(s.checkConsistency(), "");
    EXPECT_EQ(cornerTags(s, o).size(), 2u);
    // Six points before locking, four on the rim and two at the centre, become five once the two
    // centre tags are merged.
    const int before = s.getPointCount();
    s.lock();
    EXPECT_EQ(s.checkConsistency(), "");
    EXPECT_EQ(cornerTags(s, o).size(), 1u);
    EXPECT_EQ(s.getPointCount(), before - 1);
}

TEST(SolidBuild, LockKeepsFansThatTouchAtAVertexApart) {
    Solid s;
    // The cubes meet only at the corner (1, 1, 1) and share no side there. Merging by position
    // would give 15 points; merging along shared sides keeps 8 for each cube.
    build(s, joined(unitCube(), unitCube(1, 1, 1)));
    EXPECT_EQ(s.checkConsistency(true), "");
    EXPECT_EQ(s.getPointCount(), 16);
    EXPECT_EQ(cornerTags(s, {1, 1, 1}).size(), 2u);
}

TEST(SolidBuild, FanQueries) {
    Solid oct;
    build(oct, octahedron());
    for (int i = 0; i < oct.getPointCount(); ++i) {
        std::vector<Solid::TriangleIterator> tris;
        std::vector<Solid::SideIterator> sides;
        // The iterator is put together by hand with -1 for its index, so the query has to find the
        // fan from the tag alone.
        oct.getTrianglesAroundPoint(tris, {oct.getPoint(i), &oct, -1});
        oct.getSidesAroundPoint(sides, {oct.getPoint(i), &oct, -1});
        // Around a closed fan there are as many sides as triangles. An open fan has one side more,
        // as the single triangle (1 and 2) and the fan of three (3 and 4) show below.
        EXPECT_EQ(tris.size(), 4u);
        EXPECT_EQ(sides.size(), 4u);
        for (const auto& t : tris)
            EXPECT_GE(NaTSolidBase_detail::cornerOf(t.tag, oct.getPoint(i)), 0);
        for (const auto& sd : sides)
            EXPECT_TRUE(sd.tag->start == oct.getPoint(i) || sd.tag->end == oct.getPoint(i));
    }
    Solid one;
    build(one, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    std::vector<Solid::TriangleIterator> tris;
    std::vector<Solid::SideIterator> sides;
    one.getTrianglesAroundPoint(tris, {one.getPoint(0), &one, -1});
    one.getSidesAroundPoint(sides, {one.getPoint(0), &one, -1});
    EXPECT_EQ(tris.size(), 1u);
    EXPECT_EQ(sides.size(), 2u);
    // An open fan of three triangles: all three, and four sides.
    Solid open;
    build(open, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                 {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                 {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}}});
    // Emptied first so that the sizes below count this query alone.
    tris.clear();
    sides.clear();
    // The three triangles join side to side, so the centre has a single tag and the first element
    // of the set is the one wanted.
    Solid::PointTag* centre = *cornerTags(open, {0, 0, 0}).begin();
    open.getTrianglesAroundPoint(tris, {centre, &open, -1});
    open.getSidesAroundPoint(sides, {centre, &open, -1});
    EXPECT_EQ(tris.size(), 3u);
    EXPECT_EQ(sides.size(), 4u);
}

TEST(SolidBuild, SideAndTriangleAccessors) {
    Solid s;
    build(s, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}});
    int mask = -1;
    // The mask has one bit per side: 7 is 1 + 2 + 4 for a triangle that owns all three, and 6 is 2
    // + 4 for one whose side 0 is owned by its neighbour.
    s.getOwnedSideMask(mask, 0);
    EXPECT_EQ(mask, 7);
    s.getOwnedSideMask(mask, 1);
    EXPECT_EQ(mask, 6);  // its side 0 belongs to the first triangle
    for (int i = 0; i < s.getSideCount(); ++i) {
        Na3DSegment seg;
        Solid::PointTag* o1 = nullptr;
        Solid::PointTag* o2 = nullptr;
        // Returns the side and the corners facing it. An open side has one facing corner and a
        // null second one; the shared side has (0, 1, 0) and (0, -1, 0), accepted here in either
        // order.
        s.getSideOpposites(seg, o1, o2, i);
        ASSERT_NE(o1, nullptr);
        EXPECT_FALSE(*o1 == seg.getPoint0() || *o1 == seg.getPoint1());
        if (s.isSideOpen(i)) {
            EXPECT_EQ(o2, nullptr);
        } else {
            ASSERT_NE(o2, nullptr);
            EXPECT_TRUE(*o1 == Na3DPoint(0, 1, 0) || *o1 == Na3DPoint(0, -1, 0));
            EXPECT_FALSE(*o1 == *o2);
        }
    }
    Solid::PointTag *p0, *p1, *p2;
    // The vertices come back in the order in which the triangle was given, starting with (1, 0,
    // 0).
    s.getTriangleVertices(p0, p1, p2, 1);
    EXPECT_TRUE(*p0 == Na3DPoint(1, 0, 0) && *p1 == Na3DPoint(0, 0, 0) &&
                *p2 == Na3DPoint(0, -1, 0));
    // An iterator that points at nothing yields a default triangle, so reading through it is
    // allowed.
    NaTSolidBase_TriangleIterator<char> empty;
    EXPECT_TRUE(empty.getTriangle().first.getPoint1() == Na3DPoint());
}

TEST(SolidBuild, TransformLeavesTheCachedBoxUntilRecalculated) {
    Solid s;
    build(s, unitCube());
    Na3DTMatrix m;
    setTranslateMatrix(m, 10, 0, 0);
    // Moves the points but not the stored box, whose upper x bound therefore still reads 1. Code
    // that transforms a solid has to call recalcBoundingBox before relying on the box, which then
    // spans 10 to 11 in x.
    s.transform(m);
    double b[6];
    s.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    s.recalcBoundingBox();
    s.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 11.0);
    EXPECT_DOUBLE_EQ(b[3], 10.0);
    Na3DTMatrix id;
    setTranslateMatrix(id, 0, 0, 0);
    // This overload takes a matrix for the box; a translation by zero must give the same bound as
    // the call without one.
    s.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], id);
    EXPECT_DOUBLE_EQ(b[0], 11.0);
}

TEST(SolidBuild, EraseKeepsTheSolidConsistentAtEveryStep) {
    Solid s;
    build(s, sphere({0, 0, 0}, 1, 6, 8));
    const int n = s.getTriangleCount();
    // Erasing one triangle of a closed solid reopens three sides and keeps every point.
    Solid::TriangleIterator it{s.getTriangleTag(5), &s, -1};
    const int points = s.getPointCount();
    // The call also clears the tag in the iterator it was given, so the caller is not left
    // pointing at an erased triangle.
    s.eraseTriangle(it);
    EXPECT_EQ(it.tag, nullptr);
    EXPECT_EQ(s.checkConsistency(), "");
    EXPECT_EQ(s.getPointCount(), points);
    int open = 0;
    for (int i = 0; i < s.getSideCount(); ++i) open += s.isSideOpen(i);
    EXPECT_EQ(open, 3);
    // Erase the rest in a scattered order, checking after each step.
    for (int left = n - 1; left > 0; --left) {
        Solid::TriangleIterator e{s.getTriangleTag((left * 7) % left), &s, -1};
        s.eraseTriangle(e);
        // Stops at the first step that breaks the links, and left tells how many triangles were
        // still there before it.
        ASSERT_EQ(s.checkConsistency(), "") << left;
    }
    // Points and sides go with the last triangle that uses them, so nothing may remain here.
    EXPECT_EQ(s.getTriangleCount(), 0);
    EXPECT_EQ(s.getPointCount(), 0);
    EXPECT_EQ(s.getSideCount(), 0);
}

TEST(SolidBuild, EraseTurnsASharedSideToItsRemainingTriangle) {
    Solid s;
    build(s, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}}, false);
    // The pointer to the shared side is kept across the erasure: the side survives because the
    // second triangle still uses it, and the same object is inspected again below.
    Solid::SideTag* shared = s.getTriangleTag(0)->sides[0];
    ASSERT_EQ(shared->firstTriangle, s.getTriangleTag(0));
    Solid::TriangleIterator it{s.getTriangleTag(0), &s, -1};
    s.eraseTriangle(it);
    EXPECT_EQ(s.checkConsistency(), "");
    // The survivor has moved to index 0 and now owns the side, which has been turned to run its
    // way, from (1, 0, 0). The point (0, 1, 0) had no other triangle and is gone, leaving three.
    EXPECT_EQ(shared->firstTriangle, s.getTriangleTag(0));
    EXPECT_TRUE(*shared->start == Na3DPoint(1, 0, 0));
    EXPECT_EQ(s.getPointCount(), 3);
    // The reopened side is indexed: the erased triangle can be put back and joins again.
    EXPECT_TRUE(s.addTriangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0));
    EXPECT_EQ(s.checkConsistency(), "");
    // Six sides, all open, would mean that the triangle came back without joining; joined, the two
    // triangles have 3 + 2 = 5.
    EXPECT_FALSE(s.isSideOpen(0) && s.isSideOpen(1) && s.isSideOpen(2) && s.getSideCount() == 6);
    EXPECT_EQ(s.getSideCount(), 5);
}

TEST(SolidBuild, CopyAndAssign) {
    NaTPolyMesh a;
    build(a, unitCube());
    NaTPolyMesh b(a);
    EXPECT_EQ(b.checkConsistency(true), "");
    // The lock is not copied: the source is locked, the copy accepts triangles.
    EXPECT_FALSE(b.isLocked());
    EXPECT_NEAR(volume(b), 1.0, 1e-12);
    // Assigning a solid to itself must not clear the triangles it is about to copy.
    b = b;
    EXPECT_EQ(b.getTriangleCount(), 12);
    NaTPolyMesh c;
    build(c, octahedron());
    // Appending joins nothing to what is already there, so the counts simply add up: 8 + 12
    // triangles and 6 + 8 points.
    c.appendCopy(a);
    EXPECT_EQ(c.checkConsistency(), "");
    EXPECT_EQ(c.getTriangleCount(), 20);
    EXPECT_EQ(c.getPointCount(), 14);
    // Copied open sides are not indexed: a matching triangle does not join them.
    Solid open;
    build(open, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    Solid copy(open);
    EXPECT_TRUE(copy.addTriangle({{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}, 0));
    EXPECT_EQ(copy.getSideCount(), 6);
    EXPECT_EQ(copy.checkConsistency(), "");
}

TEST(SolidIndexed, RebuildFlagsAndExport) {
    const std::vector<Na3DPoint> tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        std::vector<int> i0, i1, i2;
        std::vector<bool> accepted;
        int triangles, points;
        bool closed;
    };
    // The reversed fourth triangle runs from 1 to 3 just as the second one does, so it is refused
    // and the solid stays open. A fifth triangle on sides that already have two is refused as
    // well, where addTriangle would give it sides of its own. A bad or repeated index costs only
    // its own triangle.
    const Case cases[] = {
        {"tetrahedron",
         {0, 0, 0, 1},
         {2, 1, 3, 2},
         {1, 3, 2, 3},
         {true, true, true, true},
         4,
         4,
         true},
        {"last reversed",
         {0, 0, 0, 1},
         {2, 1, 3, 3},
         {1, 3, 2, 2},
         {true, true, true, false},
         3,
         4,
         false},
        {"fifth on a closed one",
         {0, 0, 0, 1, 0},
         {2, 1, 3, 2, 1},
         {1, 3, 2, 3, 2},
         {true, true, true, true, false},
         4,
         4,
         true},
        {"index out of range", {0, 0}, {2, 1}, {1, 4}, {true, false}, 1, 3, false},
        {"repeated index", {0, 1, 0}, {2, 1, 1}, {1, 3, 3}, {true, false, true}, 2, 4, false},
        {"negative index", {-1, 0}, {1, 2}, {2, 1}, {false, true}, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solid s;
        std::vector<bool> acc;
        // The call succeeds even when some triangles are refused; acc has one flag per input
        // triangle to tell which. The solid is left locked.
        ASSERT_TRUE(s.setIndexedTriangles(acc, tet, c.i0, c.i1, c.i2));
        EXPECT_EQ(acc, c.accepted);
        EXPECT_EQ(s.checkConsistency(c.closed), "");
        EXPECT_TRUE(s.isLocked());
        EXPECT_EQ(s.getTriangleCount(), c.triangles);
        EXPECT_EQ(s.getPointCount(), c.points);
        EXPECT_EQ(s.isClosed(), c.closed);
    }
}

TEST(SolidIndexed, ExportRoundTripsAndUnusedPointsAreDropped) {
    Solid cube;
    build(cube, unitCube());
    std::vector<int> i0, i1, i2;
    cube.GetTriangleIndices(i0, i1, i2);
    std::vector<Na3DPoint> pts;
    for (int i = 0; i < cube.getPointCount(); ++i) pts.push_back(*cube.getPoint(i));
    Solid again;
    std::vector<bool> acc;
    ASSERT_TRUE(again.setIndexedTriangles(acc, pts, i0, i1, i2));
    EXPECT_EQ(std::count(acc.begin(), acc.end(), true), 12);
    std::vector<int> j0, j1, j2;
    again.GetTriangleIndices(j0, j1, j2);
    // Equal lists show that the rebuild keeps both the numbering of the points and the corner each
    // triangle starts with.
    EXPECT_EQ(i0, j0);
    EXPECT_EQ(i1, j1);
    EXPECT_EQ(i2, j2);
    EXPECT_NEAR(volume(again), 1.0, 1e-12);

    std::vector<Na3DPoint> ten(10);
    // Points on a parabola, so that no three lie on a line and the triangle 0, 5, 9 has an area.
    // Its points are renumbered 0, 1, 2 in their old order.
    for (int i = 0; i < 10; ++i) ten[i] = Na3DPoint(i, i * i, 0);
    Solid sparse;
    ASSERT_TRUE(sparse.setIndexedTriangles(acc, ten, {0}, {5}, {9}));
    EXPECT_EQ(sparse.getPointCount(), 3);
    sparse.GetTriangleIndices(j0, j1, j2);
    EXPECT_EQ(j0, std::vector<int>{0});
    EXPECT_EQ(j1, std::vector<int>{1});
    EXPECT_EQ(j2, std::vector<int>{2});

    Solid empty;
    // The lists still hold an entry each from the export above, so this also shows that they are
    // emptied.
    empty.GetTriangleIndices(j0, j1, j2);
    EXPECT_TRUE(j0.empty() && j1.empty() && j2.empty());
}

TEST(SolidIndexed, SpokesOfALargeFanFindTheirSidesWhereverTheCentreIsNumbered) {
    // A double cone: a ring of k points and two apexes, numbered before the ring or after it.
    // Numbered first, an apex is the lower end of all its spokes, whose sides are then looked up
    // under it; fans below and above the length where that lookup changes its way. A repeated
    // spoke triangle and one turned over must find the sides made before and be refused, as
    // must a third triangle on a side that has two.
    for (const int k : {31, 32, 33, 34, 200}) {
        for (const bool apexesFirst : {false, true}) {
            SCOPED_TRACE(::testing::Message() << k << (apexesFirst ? " apexes first" : ""));
            std::vector<Na3DPoint> pts;
            // With the apexes first they take indices 0 and 1 and the ring starts at 2; otherwise
            // the ring fills 0 to k - 1 and the apexes are k and k + 1.
            const int ring0 = apexesFirst ? 2 : 0, top = apexesFirst ? 0 : k, bottom = top + 1;
            if (apexesFirst) pts = {{0, 0, 1}, {0, 0, -1}};
            for (int i = 0; i < k; ++i)
                pts.emplace_back(std::cos(2 * M_PI * i / k), std::sin(2 * M_PI * i / k), 0);
            if (!apexesFirst) pts.insert(pts.end(), {{0, 0, 1}, {0, 0, -1}});
            std::vector<int> i0, i1, i2;
            for (int i = 0; i < k; ++i) {
                // Each step round the ring adds a triangle up to the top and one down to the
                // bottom. They run along the ring side in opposite directions and so share it, and
                // the modulo joins the last point to the first, which closes the solid.
                const int a = ring0 + i, b = ring0 + (i + 1) % k;
                i0.insert(i0.end(), {a, b});
                i1.insert(i1.end(), {b, a});
                i2.insert(i2.end(), {top, bottom});
            }
            // Repeated, turned over, and a third on the spoke from the top to the ring's start.
            i0.insert(i0.end(), {ring0 + 5, ring0 + 6, top});
            i1.insert(i1.end(), {ring0 + 6, ring0 + 5, ring0});
            i2.insert(i2.end(), {top, top, bottom});
            Solid s;
            std::vector<bool> accepted;
            ASSERT_TRUE(s.setIndexedTriangles(accepted, pts, i0, i1, i2));
            const std::vector<bool> expected = [&] {
                std::vector<bool> e(2 * size_t(k), true);
                e.insert(e.end(), {false, false, false});
                return e;
            }();
            EXPECT_EQ(accepted, expected);
            EXPECT_EQ(s.getTriangleCount(), 2 * k);
            // 2k triangles have 6k sides between them and each is shared by two, which leaves 3k:
            // for k = 31, 62 triangles and 93 sides.
            EXPECT_EQ(s.getSideCount(), 3 * k);
            EXPECT_EQ(s.checkConsistency(true), "");
        }
    }
}

TEST(SolidIndexed, MismatchedListsLeaveTheSolidAlone) {
    Solid s;
    build(s, unitCube());
    std::vector<bool> acc;
    const std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Lists of equal length but without entries are refused like lists of unequal length, and in
    // both cases the solid keeps its earlier triangles.
    EXPECT_FALSE(s.setIndexedTriangles(acc, pts, {}, {}, {}));
    EXPECT_FALSE(s.setIndexedTriangles(acc, pts, {0}, {1, 2}, {2}));
    EXPECT_EQ(s.getTriangleCount(), 12);
    EXPECT_EQ(s.checkConsistency(true), "");
}

TEST(SolidUnlock, ErasesMarkedTrianglesAndIndexesOpenSides) {
    for (int pattern = 0; pattern < 4; ++pattern) {
        SCOPED_TRACE(pattern);
        Solid s;
        build(s, sphere({0, 0, 0}, 1, 5, 6));
        int kept = 0;
        for (int i = 0; i < s.getTriangleCount(); ++i) {
            auto* r = new NaTSForCutting_TAddedDataForCut;
            // The four patterns mark no triangle, every triangle, each second one, and the first
            // 20, so unlocking is tried with no holes, with nothing left, with scattered holes and
            // with one stretch missing.
            r->erase = pattern == 0 ? 0 : pattern == 1 ? 1 : (pattern == 2 ? i % 2 : i < 20);
            kept += r->erase ? 0 : 1;
            s.getTriangleTag(i)->addedData = r;
        }
        s.unlock();
        EXPECT_FALSE(s.isLocked());
        EXPECT_EQ(s.getTriangleCount(), kept);
        EXPECT_EQ(s.checkConsistency(pattern == 0), "");
        // Every open side is indexed: re-adding the erased triangles closes the solid again.
        for (const Na3DTriangle& t : sphere({0, 0, 0}, 1, 5, 6)) {
            bool present = false;
            for (int i = 0; i < s.getTriangleCount() && !present; ++i) {
                Na3DTriangle u;
                s.getTriangle(u, i);
                // The same triangle may be stored starting at another of its corners, so all three
                // rotations are compared. One that is turned over matches none of them.
                present = u.getPoint0() == t.getPoint0() && u.getPoint1() == t.getPoint1() &&
                          u.getPoint2() == t.getPoint2();
                present |= u.getPoint0() == t.getPoint1() && u.getPoint1() == t.getPoint2() &&
                           u.getPoint2() == t.getPoint0();
                present |= u.getPoint0() == t.getPoint2() && u.getPoint1() == t.getPoint0() &&
                           u.getPoint2() == t.getPoint1();
            }
            if (!present) s.addTriangle(t, 0);
        }
        // Triangles put back in may have brought extra tags for vertices already there, so the
        // solid is locked before it is checked as closed.
        s.lock();
        EXPECT_EQ(s.checkConsistency(true), "");
        Solid whole;
        build(whole, sphere({0, 0, 0}, 1, 5, 6));
        EXPECT_NEAR(volume(s), volume(whole), 1e-12);
        EXPECT_TRUE(s.isClosed());
    }
}

TEST(SolidUnlock, OnAnUnlockedSolidIndexesEachOpenSideOnce) {
    // Straight after building, the index already holds the open sides.
    Solid s;
    build(s, sphere({0, 0, 0}, 1, 5, 6), false);
    Solid::TriangleIterator first{s.getTriangleTag(0), &s, -1};
    // Opens three sides while the solid is unlocked. Erasing already enters them in the index, so
    // unlock below meets sides that are listed and must not list them again.
    s.eraseTriangle(first);
    for (int i = 0; i < s.getTriangleCount(); ++i)
        s.getTriangleTag(i)->addedData = new NaTSForCutting_TAddedDataForCut;
    s.unlock();
    EXPECT_EQ(s.checkConsistency(), "");
}

TEST(SolidBuild, AwkwardInputsStayConsistent) {
    for (const Awkward& a : awkwardInputs()) {
        SCOPED_TRACE(a.name);
        Solid s;
        build(s, a.tris, false);
        EXPECT_EQ(s.checkConsistency(), "");
        s.lock();
        EXPECT_EQ(s.checkConsistency(), "");
        std::vector<int> i0, i1, i2;
        s.GetTriangleIndices(i0, i1, i2);
        std::vector<Na3DPoint> pts;
        for (int i = 0; i < s.getPointCount(); ++i) pts.push_back(*s.getPoint(i));
        // When every triangle was refused there is nothing to rebuild, and setIndexedTriangles
        // would return false for the empty lists.
        if (i0.empty()) continue;
        Solid r;
        std::vector<bool> acc;
        ASSERT_TRUE(r.setIndexedTriangles(acc, pts, i0, i1, i2));
        EXPECT_EQ(r.checkConsistency(), "");
        // What was exported from a consistent solid must be accepted whole, without a triangle
        // lost on the way.
        EXPECT_EQ(r.getTriangleCount(), s.getTriangleCount());
    }
}

}  // namespace

namespace {

TEST(SolidIndexed, CoordinatesThatAreNotFiniteAreRefused) {
    // A point that is not a number (from a damaged file or a failed transform) would make every
    // later test on the solid meaningless: the triangles that use it are refused, the rest built.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        SCOPED_TRACE(v);
        const std::vector<Na3DPoint> pts = {
            {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {v, 0.5, 1}};
        // A square of two triangles and a third triangle on its open side 1 -> 2 that uses the
        // bad point.
        const std::vector<int> i0 = {0, 0, 2}, i1 = {1, 2, 1}, i2 = {2, 3, 4};
        Solid s;
        std::vector<bool> accepted;
        ASSERT_TRUE(s.setIndexedTriangles(accepted, pts, i0, i1, i2));
        EXPECT_EQ(accepted, (std::vector<bool>{true, true, false}));
        // The bad point is used only by the refused triangle, so it does not enter the solid, and
        // side 1 to 2 stays open.
        EXPECT_EQ(s.getPointCount(), 4);
        EXPECT_EQ(s.checkConsistency(), "");

        Solid t;
        // Adding a single triangle applies the same rule as the indexed route.
        EXPECT_FALSE(t.addTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, v, 0}), 0));
        EXPECT_EQ(t.getTriangleCount(), 0);
    }
}

TEST(SolidBuild, JoinsTheMatchingOpenSideWhereOpenSidesLieClose) {
    // Two open sides whose midpoints lie within the tolerance of each other: the new triangle
    // must join the one that runs the other way between its own corners, whichever of the two
    // the side index lists first.
    Solid s;
    // Side c -> d has its midpoint 1e-5 from that of a -> b but other ends.
    ASSERT_TRUE(s.addTriangle(Na3DTriangle({0.5, -1, -1e-5}, {0.5, 1, -1e-5}, {-1, 0, 1}), 0));
    ASSERT_TRUE(s.addTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, -1}), 0));
    ASSERT_TRUE(s.addTriangle(Na3DTriangle({1, 0, 0}, {0, 0, 0}, {0.5, -0.5, -1}), 0));
    // Three sides each for the first two triangles and two new ones for the third, which shares
    // its remaining side with the second: 3 + 3 + 2.
    EXPECT_EQ(s.getSideCount(), 8);
    int shared = 0;
    for (int i = 0; i < s.getSideCount(); ++i) shared += s.isSideOpen(i) ? 0 : 1;
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(s.checkConsistency(), "");
}

TEST(SolidBuild, LockGivesFansThatMeetAtAVertexATagEach) {
    // Two triangles that share only a vertex index (a bow tie from an indexed list): after lock
    // each fan has its own tag, and each tag's fan is its one triangle.
    const std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    Solid s;
    std::vector<bool> accepted;
    ASSERT_TRUE(s.setIndexedTriangles(accepted, pts, {0, 0}, {1, 3}, {2, 4}));
    // Building from indices keeps the shared index 0 as one point although the two triangles have
    // no side in common. The explicit lock then splits it, so each triangle has three points of
    // its own and the count rises from 5 to 6.
    EXPECT_EQ(s.getPointCount(), 5);
    s.lock();
    EXPECT_EQ(s.getPointCount(), 6);
    EXPECT_EQ(s.checkConsistency(), "");
    for (int i = 0; i < s.getPointCount(); ++i) {
        std::vector<Solid::TriangleIterator> fan;
        s.getTrianglesAroundPoint(fan, {s.getPoint(i), &s, -1});
        EXPECT_EQ(fan.size(), 1u);
    }
}

}  // namespace
