/*
 * Checks how NaTriangleLattice sorts triangles into connected groups and which of them it flags to
 * be turned over so that neighbours agree. Each test builds a triangle list, runs it through
 * orient and compares the groups and flags with what the shape calls for. A triangle's index in
 * the list is its id throughout, so results lead straight back to the input. Where flags alone
 * don't settle the matter, disagreeingEdges applies them and counts the edges still in conflict.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "mesh/NaTriangleLattice.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;

namespace {

// flips runs parallel to groups: flips[g][i] is the flag of triangle groups[g][i]. added is
// indexed by input position instead, refused triangles included.
struct Result {
    std::vector<std::vector<int>> groups;
    std::vector<std::vector<bool>> flips;
    std::vector<bool> added;
};

Result orient(const Tris& tris) {
    NaTriangleLattice lattice;
    Result r;
    for (size_t i = 0; i < tris.size(); ++i) {
        const Na3DPoint c[3] = {tris[i].getPoint0(), tris[i].getPoint1(), tris[i].getPoint2()};
        const float x[3] = {float(c[0].x), float(c[1].x), float(c[2].x)};
        const float y[3] = {float(c[0].y), float(c[1].y), float(c[2].y)};
        const float z[3] = {float(c[0].z), float(c[1].z), float(c[2].z)};
        r.added.push_back(lattice.addTriangle(x, y, z, static_cast<int>(i)));
    }
    // Comes after the last triangle is added, so edges are judged with all their triangles
    // present, and before the groups are read.
    lattice.markOverloadedEdges();
    lattice.getOrientationGroups(r.groups, r.flips);
    return r;
}

// After turning the flagged triangles over, how many edges shared by two triangles of one group
// are traversed the same way by both.
int disagreeingEdges(const Tris& tris, const Result& r, size_t group) {
    // Corners are matched by exact coordinates, so a shared corner must have equal doubles in both
    // triangles.
    std::map<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>, int>
        directed;
    auto key = [](const Na3DPoint& p) { return std::make_tuple(p.x, p.y, p.z); };
    for (size_t i = 0; i < r.groups[group].size(); ++i) {
        Na3DTriangle t = tris[r.groups[group][i]];
        if (r.flips[group][i]) t = Na3DTriangle(t.getPoint0(), t.getPoint2(), t.getPoint1());
        const Na3DPoint c[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        // Neighbours that agree run their edge as A to B and B to A, two keys with count 1; a
        // count of 2 means both run it the same way.
        for (int k = 0; k < 3; ++k) ++directed[{key(c[k]), key(c[(k + 1) % 3])}];
    }
    int bad = 0;
    for (const auto& [edge, count] : directed) bad += count > 1 ? 1 : 0;
    return bad;
}

TEST(OrientationLattice, ConsistentAndPartlyReversedClosedMeshes) {
    const Tris sph = sphere({0, 0, 0}, 1, 6, 8);
    Result r = orient(sph);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].size(), sph.size());
    for (bool f : r.flips[0]) EXPECT_FALSE(f);

    Tris mixed = sph;
    std::set<int> reversedIds;
    for (size_t i = 0; i < mixed.size(); i += 3) {
        mixed[i] = Na3DTriangle(mixed[i].getPoint0(), mixed[i].getPoint2(), mixed[i].getPoint1());
        reversedIds.insert(static_cast<int>(i));
    }
    r = orient(mixed);
    ASSERT_EQ(r.groups.size(), 1u);
    // Triangle 0 was turned, so every triangle that was not is flagged, and the others not.
    for (size_t i = 0; i < r.groups[0].size(); ++i)
        EXPECT_EQ(r.flips[0][i], reversedIds.count(r.groups[0][i]) == 0) << r.groups[0][i];
    EXPECT_EQ(disagreeingEdges(mixed, r, 0), 0);
}

TEST(OrientationLattice, SeparatePiecesMakeSeparateGroups) {
    const Tris two = joined(octahedron(), unitCube(5, 0, 0));
    const Result r = orient(two);
    ASSERT_EQ(r.groups.size(), 2u);
    // The octahedron's triangles hold ids 0 to 7, so the cube's start at 8.
    EXPECT_EQ(r.groups[0].size(), 8u);
    EXPECT_EQ(r.groups[0][0], 0);
    EXPECT_EQ(r.groups[1].size(), 12u);
    EXPECT_EQ(r.groups[1][0], 8);
}

TEST(OrientationLattice, ThirdTriangleOnAnEdgeExcludesTheSharingPair) {
    // All three share the edge from (0,0,0) to (1,0,0). Triangle 0 runs it forwards and 1
    // backwards, so that pair needs no flip.
    const Tris book = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                       {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}},
                       {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    const Result r = orient(book);
    ASSERT_EQ(r.groups.size(), 2u);
    // Triangle 2 comes first despite its higher id: group order doesn't follow ids.
    EXPECT_EQ(r.groups[0], std::vector<int>{2});
    EXPECT_EQ(r.groups[1], (std::vector<int>{0, 1}));
    EXPECT_EQ(r.flips[1], (std::vector<bool>{false, false}));
}

TEST(OrientationLattice, MoebiusStripKeepsOneDisagreement) {
    Tris strip;
    const int n = 12;
    auto at = [&](int i, double s) {
        const double th = 2 * M_PI * i / n, half = th / 2;
        return Na3DPoint((2 + s * std::cos(half)) * std::cos(th),
                         (2 + s * std::cos(half)) * std::sin(th), s * std::sin(half));
    };
    for (int i = 0; i < n; ++i) {
        // The last quad joins the first with the width turned over.
        const Na3DPoint a = at(i, -0.5), b = at(i, 0.5);
        // at(n, s) equals at(0, -s) only up to rounding, so the seam reuses the points of i = 0 to
        // keep the corners identical.
        const Na3DPoint c = i + 1 < n ? at(i + 1, 0.5) : at(0, -0.5);
        const Na3DPoint d = i + 1 < n ? at(i + 1, -0.5) : at(0, 0.5);
        strip.emplace_back(a, d, c);
        strip.emplace_back(a, c, b);
    }
    const Result r = orient(strip);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].size(), strip.size());
    // A one-sided strip can't be oriented throughout, whichever triangles are flipped.
    EXPECT_GE(disagreeingEdges(strip, r, 0), 1);
}

TEST(OrientationLattice, DegenerateTriangleBelongsToNoGroup) {
    // The second triangle's first two corners lie 5e-7 apart, still distinct as floats, yet it
    // must be refused.
    const Tris tris = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {5e-7, 0, 0}, {0, 1, 0}}};
    const Result r = orient(tris);
    EXPECT_EQ(r.added, (std::vector<bool>{true, false}));
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0], std::vector<int>{0});
}

}  // namespace
