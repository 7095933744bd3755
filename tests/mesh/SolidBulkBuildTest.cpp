// The fast build paths of the triangle solid against the rules they stand in for: the cell index
// of open sides against the sorted point index it replaced (same entries, same order), and the
// indexed rebuild's side look-up by point pair against the incident-side lists of the
// documented rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <array>
#include <vector>

#include "foundation/Na3DPOctree.h"
#include "foundation/Na3DPointCellIndex.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;
using Solid = NaTSolidBase<char>;

namespace {

// ---------------------------------------------------------------------------------------------
// Cell index against the point index

struct Cloud {
    const char* name;
    double scale;   // spread of the points
    double offset;  // where the cloud sits
    double step;    // points are snapped to multiples of this (0: not snapped)
};

// Points of a cloud: most lie on a coarse lattice (many equal coordinates, corners on round
// numbers and on the cells' walls), some are nudged by less than the query tolerance, so that
// a box holds several entries and ties on the scan axis are common.
Na3DPoint cloudPoint(const Cloud& c, std::mt19937& rng) {
    std::uniform_int_distribution<int> lattice(-4, 4);
    std::uniform_real_distribution<double> u(-1, 1);
    auto coordinate = [&] {
        double v = c.step > 0 ? lattice(rng) * c.step : u(rng) * c.scale;
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 1) v += u(rng) * NaEpsilon;        // inside a point box of the lattice value
        if (kind == 2) v += (u(rng) > 0 ? 1 : -1) * NaEpsilon;  // on the box wall
        return c.offset + v;
    };
    return {coordinate(), coordinate(), coordinate()};
}

TEST(SolidBulkBuild, CellIndexAnswersAsTheSortedPointIndex) {
    const Cloud clouds[] = {
        {"lattice of round numbers", 0, 0, 0.5},
        {"lattice finer than the tolerance", 0, 0, NaEpsilon * 0.5},
        {"lattice at the cell size", 0, 0, Na3DPointCellIndex<int>::kCell},
        {"random around the origin", 1.0, 0, 0},
        {"random far out", 10.0, 1e9, 0},
        {"random, huge coordinates", 1e290, 0, 0},
        {"lattice at huge coordinates", 0, 1e300, 1e299},
        {"flat in z", 0, 0, 0.25},
    };
    for (const Cloud& c : clouds) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        Na3DPOctree<int> reference;
        Na3DPointCellIndex<int> index;
        std::vector<std::pair<Na3DPoint, int>> live;
        int nextTag = 0;
        for (int step = 0; step < 3000; ++step) {
            const int op = static_cast<int>(rng() % 10);
            if (op < 5 || live.empty()) {
                Na3DPoint p = cloudPoint(c, rng);
                if (std::string(c.name) == "flat in z") p.z = 0;
                // Now and then a second entry at a point already held, or a tag held twice.
                if (!live.empty() && rng() % 8 == 0) p = live[rng() % live.size()].first;
                const int tag = (!live.empty() && rng() % 16 == 0)
                                    ? live[rng() % live.size()].second
                                    : nextTag++;
                reference.insert(p, tag);
                index.insert(p, tag);
                live.push_back({p, tag});
            } else if (op < 7) {
                const auto victim = live[rng() % live.size()];
                ASSERT_EQ(index.eraseTagAtPoint(victim.first, victim.second),
                          reference.eraseTagAtPoint(victim.first, victim.second));
                live.erase(std::remove_if(live.begin(), live.end(),
                                          [&](const auto& e) {
                                              return e.second == victim.second &&
                                                     std::fabs(e.first.x - victim.first.x) <=
                                                         NaEpsilon &&
                                                     std::fabs(e.first.y - victim.first.y) <=
                                                         NaEpsilon &&
                                                     std::fabs(e.first.z - victim.first.z) <=
                                                         NaEpsilon;
                                          }),
                           live.end());
            } else {
                // A point box, a box around a held point, or a wide box over many cells.
                Na3DPoint centre = live.empty() || op == 7 ? cloudPoint(c, rng)
                                                           : live[rng() % live.size()].first;
                const double reach = op == 9 ? (c.step > 0 ? c.step * 1.5 : c.scale * 0.3)
                                             : NaEpsilon;
                const double box[6] = {centre.x + reach, centre.y + reach, centre.z + reach,
                                       centre.x - reach, centre.y - reach, centre.z - reach};
                std::vector<int> want, got;
                ASSERT_EQ(index.findInBox(got, box), reference.findInBox(want, box));
                ASSERT_EQ(got, want) << "step " << step;
                int first = -1;
                const int handle = index.findFirstEntryInBoxWhere(
                    box, [](const Na3DPoint&, int tag) { return tag % 3 == 0; });
                if (handle >= 0) first = index.tagOf(handle);
                int expected = -1;
                for (int t : want)
                    if (t % 3 == 0) {
                        expected = t;
                        break;
                    }
                ASSERT_EQ(first, expected);
            }
            ASSERT_EQ(index.size(), reference.size());
        }
        // Both list the same entries in insertion order.
        std::vector<int> a, b;
        index.forEach([&](const Na3DPoint&, int t) { a.push_back(t); });
        reference.forEach([&](const Na3DPoint&, int t) { b.push_back(t); });
        EXPECT_EQ(a, b);
        index.clear();
        EXPECT_EQ(index.size(), 0u);
    }
}

TEST(SolidBulkBuild, CellIndexBoxesThatSelectNothing) {
    Na3DPointCellIndex<int> index;
    index.insert({0, 0, 0}, 1);
    const double inverted[6] = {-1, 1, 1, 1, -1, -1};
    const double nan = std::nan("");
    const double notANumber[6] = {nan, 1, 1, -1, -1, -1};
    std::vector<int> out;
    EXPECT_FALSE(index.findInBox(out, inverted));
    EXPECT_FALSE(index.findInBox(out, notANumber));
    EXPECT_FALSE(index.eraseInBox(inverted));
    EXPECT_EQ(index.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Indexed rebuild against the incident-side rule

// The structure of a solid by list positions: every triangle's corners and sides, every side's
// ends and triangles, every point's position and (when asked) its incident triangle.
struct Structure {
    std::vector<std::array<int, 6>> triangles;
    std::vector<std::array<int, 4>> sides;
    std::vector<std::array<double, 4>> points;
    bool operator==(const Structure&) const = default;
};

Structure structureOf(const Solid& s, bool incident = true) {
    std::map<const void*, int> no;
    for (int i = 0; i < s.getPointCount(); ++i) no[s.getPoint(i)] = i;
    for (int i = 0; i < s.getSideCount(); ++i) no[s.getSideTag(i)] = i;
    for (int i = 0; i < s.getTriangleCount(); ++i) no[s.getTriangleTag(i)] = i;
    auto id = [&](const void* p) { return p ? no.at(p) : -1; };
    Structure out;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        const Solid::TriangleTag* t = s.getTriangleTag(i);
        out.triangles.push_back({id(t->getCorner(0)), id(t->getCorner(1)), id(t->getCorner(2)),
                                 id(t->sides[0]), id(t->sides[1]), id(t->sides[2])});
    }
    for (int i = 0; i < s.getSideCount(); ++i) {
        const Solid::SideTag* e = s.getSideTag(i);
        out.sides.push_back(
            {id(e->start), id(e->end), id(e->firstTriangle), id(e->secondTriangle)});
    }
    for (int i = 0; i < s.getPointCount(); ++i) {
        const Solid::PointTag* p = s.getPoint(i);
        out.points.push_back(
            {p->x, p->y, p->z, incident ? static_cast<double>(id(p->incidentTriangle)) : 0.0});
    }
    return out;
}

// The documented rule, side by side with no shortcut: every point keeps the list of its sides
// in the order they were made, and an edge takes the first side in its start's list that is
// also in its end's list. Returns the structure and the accepted flags.
Structure referenceRebuild(std::vector<bool>& accepted, const std::vector<Na3DPoint>& points,
                           const std::vector<int>& i0, const std::vector<int>& i1,
                           const std::vector<int>& i2) {
    const int n = static_cast<int>(points.size());
    std::vector<std::vector<int>> incident(points.size());
    std::vector<std::array<int, 4>> sides;  // start, end, first, second
    std::vector<std::array<int, 6>> tris;   // corners, sides
    std::vector<int> incidentTriangle(points.size(), -1);
    accepted.clear();
    for (size_t i = 0; i < i0.size(); ++i) {
        const int idx[3] = {i0[i], i1[i], i2[i]};
        bool ok = true;
        for (int j = 0; j < 3; ++j) ok &= idx[j] >= 0 && idx[j] < n;
        ok = ok && idx[0] != idx[1] && idx[0] != idx[2] && idx[1] != idx[2];
        int edge[3] = {-1, -1, -1};
        for (int j = 0; j < 3 && ok; ++j) {
            const int a = idx[j], b = idx[(j + 1) % 3];
            for (int s : incident[static_cast<size_t>(a)])
                if (std::count(incident[static_cast<size_t>(b)].begin(),
                               incident[static_cast<size_t>(b)].end(), s)) {
                    edge[j] = s;
                    break;
                }
            if (edge[j] >= 0 && (sides[static_cast<size_t>(edge[j])][3] >= 0 ||
                                 sides[static_cast<size_t>(edge[j])][0] == a))
                ok = false;
        }
        accepted.push_back(ok);
        if (!ok) continue;
        const int t = static_cast<int>(tris.size());
        std::array<int, 6> tri = {idx[0], idx[1], idx[2], 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            if (edge[k] < 0) {
                edge[k] = static_cast<int>(sides.size());
                sides.push_back({idx[k], idx[(k + 1) % 3], -1, -1});
                incident[static_cast<size_t>(idx[k])].push_back(edge[k]);
                incident[static_cast<size_t>(idx[(k + 1) % 3])].push_back(edge[k]);
            }
            auto& sd = sides[static_cast<size_t>(edge[k])];
            (sd[2] < 0 ? sd[2] : sd[3]) = t;
            if (incidentTriangle[static_cast<size_t>(idx[k])] < 0)
                incidentTriangle[static_cast<size_t>(idx[k])] = t;
            tri[3 + k] = edge[k];
        }
        tris.push_back(tri);
    }
    // Unused points go; the others keep their order.
    std::vector<int> renumber(points.size(), -1);
    Structure out;
    for (size_t p = 0; p < points.size(); ++p) {
        if (incidentTriangle[p] < 0) continue;
        renumber[p] = static_cast<int>(out.points.size());
        out.points.push_back(
            {points[p].x, points[p].y, points[p].z, static_cast<double>(incidentTriangle[p])});
    }
    for (auto tri : tris) {
        for (int k = 0; k < 3; ++k) tri[k] = renumber[static_cast<size_t>(tri[k])];
        out.triangles.push_back(tri);
    }
    for (auto sd : sides) {
        sd[0] = renumber[static_cast<size_t>(sd[0])];
        sd[1] = renumber[static_cast<size_t>(sd[1])];
        out.sides.push_back(sd);
    }
    return out;
}

TEST(SolidBulkBuild, IndexedRebuildFollowsTheIncidentSideRule) {
    // Index lists with every kind of damage: triangles repeated in either direction, a fourth
    // triangle on an edge, repeated and out-of-range indices, unused points.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int n = 4 + round % 9;
        std::vector<Na3DPoint> points;
        for (int i = 0; i < n + 2; ++i) points.emplace_back(i, i * i % 7, i % 3);
        std::vector<int> i0, i1, i2;
        const int count = 5 + static_cast<int>(rng() % 30);
        for (int t = 0; t < count; ++t) {
            i0.push_back(static_cast<int>(rng() % (n + 1)) - (rng() % 50 == 0 ? n + 5 : 0));
            i1.push_back(static_cast<int>(rng() % n));
            i2.push_back(static_cast<int>(rng() % n));
            if (rng() % 4 == 0 && t > 0) {  // the previous triangle again, maybe reversed
                const bool flip = rng() % 2;
                i0.back() = i0[i0.size() - 2];
                i1.back() = flip ? i2[i2.size() - 2] : i1[i1.size() - 2];
                i2.back() = flip ? i1[i1.size() - 2] : i2[i2.size() - 2];
            }
        }
        std::vector<bool> want, got;
        const Structure expected = referenceRebuild(want, points, i0, i1, i2);
        Solid s;
        ASSERT_TRUE(s.setIndexedTriangles(got, points, i0, i1, i2));
        EXPECT_EQ(got, want);
        EXPECT_TRUE(structureOf(s) == expected);
        EXPECT_EQ(s.checkConsistency(), "");
    }
}

TEST(SolidBulkBuild, OneByOneAndIndexedBuildsOfAwkwardInputsAgree) {
    // A solid built triangle by triangle, written as indices and rebuilt from them, comes back
    // element for element: the same triangles, sides, open sides and merged points (a point may
    // name another of its triangles as its incident one).
    auto inputs = awkwardInputs();
    inputs.push_back({"sphere", sphere({0, 0, 0}, 1, 7, 9)});
    inputs.push_back({"sphere with a nudged copy",
                      joined(sphere({0, 0, 0}, 1, 6, 8), sphere({1e-6, 0, 0}, 1, 6, 8))});
    for (const Awkward& a : inputs) {
        SCOPED_TRACE(a.name);
        Solid s;
        build(s, a.tris);
        std::vector<int> i0, i1, i2;
        s.GetTriangleIndices(i0, i1, i2);
        if (i0.empty()) continue;
        std::vector<Na3DPoint> pts;
        for (int i = 0; i < s.getPointCount(); ++i) pts.push_back(*s.getPoint(i));
        Solid r;
        std::vector<bool> accepted;
        ASSERT_TRUE(r.setIndexedTriangles(accepted, pts, i0, i1, i2));
        EXPECT_EQ(std::count(accepted.begin(), accepted.end(), false), 0);
        EXPECT_TRUE(structureOf(r, false) == structureOf(s, false));
    }
}

// ---------------------------------------------------------------------------------------------
// Merged build of a triangle soup against adding the triangles one by one

using Merged = NaTPolyMesh::MergedBuild;

std::vector<float> floatsOf(const Tris& tris) {
    std::vector<float> out;
    for (const Na3DTriangle& t : tris)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            out.insert(out.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                   static_cast<float>(p.z)});
    return out;
}

template <typename S>
NaTPolyMesh oneByOne(const std::vector<S>& xyz) {
    NaTPolyMesh m;
    for (size_t i = 0; i + 9 <= xyz.size(); i += 9)
        m.addTriangle(Na3DTriangle(Na3DPoint(xyz[i], xyz[i + 1], xyz[i + 2]),
                                   Na3DPoint(xyz[i + 3], xyz[i + 4], xyz[i + 5]),
                                   Na3DPoint(xyz[i + 6], xyz[i + 7], xyz[i + 8])),
                      0);
    m.lock();
    return m;
}

// The structure, and the points' coordinates bit for bit (a zero keeps its sign).
void expectSameSolid(const NaTPolyMesh& got, const NaTPolyMesh& want) {
    EXPECT_TRUE(structureOf(got) == structureOf(want));
    ASSERT_EQ(got.getPointCount(), want.getPointCount());
    for (int i = 0; i < got.getPointCount(); ++i) {
        const double a[3] = {got.getPoint(i)->x, got.getPoint(i)->y, got.getPoint(i)->z};
        const double b[3] = {want.getPoint(i)->x, want.getPoint(i)->y, want.getPoint(i)->z};
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << "point " << i;
    }
    EXPECT_EQ(got.isLocked(), want.isLocked());
    EXPECT_EQ(got.checkConsistency(), "");
}

struct SoupCase {
    std::string name;
    std::vector<float> xyz;
    std::optional<Merged> path;  // the way the merged build must go, where that matters
};

std::vector<SoupCase> soupCases() {
    using Case = SoupCase;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Tris cube = unitCube();
    std::vector<Case> cases = {
        {"cube", floatsOf(unitCube()), Merged::Indexed},
        {"sphere", floatsOf(sphere({0.3, -2, 7}, 3, 9, 13)), Merged::Indexed},
        // Large soups are merged on several threads.
        {"sphere of 68 400 triangles", floatsOf(sphere({0.3, -2, 7}, 3, 181, 190)), Merged::Indexed},
        {"open box", floatsOf(awkwardInputs()[0].tris), Merged::Indexed},
        // Two equal corners make no triangle; three distinct collinear ones do.
        {"cube with a collapsed and a zero-area triangle",
         floatsOf(joined(unitCube(), {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
                                      {{5, 0, 0}, {6, 0, 0}, {5.5, 0, 0}},
                                      {{3, 3, 3}, {3, 3, 3}, {4, 3, 3}}})),
         Merged::Indexed},
        // The same corner as 0 and -0: one point, with the sign its first triangle gave it.
        {"signed zeros", {-0.f, 0, 0, 1, 0, 0, 0, 1, 0, 0, -0.f, -0.f, 0, 1, 0, 0, 0, -1},
         Merged::Indexed},
        // Corners closer than the joining tolerance join one by one; farther apart they are
        // distinct points.
        {"edge nudged within the tolerance",
         floatsOf(joined(unitCube(), {{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}},
                                      {{3, 4e-6, 0}, {2, 0, 0}, {2, -1, 0}}})),
         Merged::OneByOne},
        {"corner nudged within the tolerance",
         floatsOf({{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{3, 0, 0}, {3, 1, 0}, {2, 1, 0}},
                   {{3, -4e-6, 0}, {4, -1, 0}, {4, 0, 0}}}),
         Merged::OneByOne},
        {"corner nudged past the tolerance",
         floatsOf({{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{3, 0, 0}, {3, 1, 0}, {2, 1, 0}},
                   {{3, -6e-6, 0}, {4, -1, 0}, {4, 0, 0}}}),
         Merged::Indexed},
        {"corners 1e-8 apart", floatsOf(awkwardInputs()[4].tris), Merged::OneByOne},
        {"a triangle with corners 1e-8 apart",
         floatsOf(joined(unitCube(), {{{5, 0, 0}, {5, 1e-8, 0}, {5, 1, 0}}})), Merged::OneByOne},
        {"non-manifold edge", floatsOf(awkwardInputs()[1].tris), Merged::OneByOne},
        {"cubes sharing an edge", floatsOf(awkwardInputs()[2].tris), std::nullopt},
        {"cubes sharing a vertex", floatsOf(awkwardInputs()[3].tris), Merged::OneByOne},
        {"duplicate cube", floatsOf(awkwardInputs()[5].tris), Merged::OneByOne},
        {"coplanar boxes", floatsOf(awkwardInputs()[6].tris), std::nullopt},
        {"a reversed duplicate",
         floatsOf(joined(unitCube(), {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}})), Merged::OneByOne},
        {"one face turned over", floatsOf(joined(reversed({cube[0]}), Tris(cube.begin() + 1, cube.end()))),
         Merged::OneByOne},
        {"a coordinate that is not a number",
         floatsOf(joined(unitCube(), {{{nan, 0, 0}, {5, 0, 0}, {5, 1, 0}}})), Merged::OneByOne},
    };
    // Soups from a small lattice: repeated, reversed and fourth triangles on edges in plenty.
    std::mt19937 rng(5);
    for (int round = 0; round < 30; ++round) {
        std::vector<float> xyz;
        const int n = 3 + round % 5;
        for (int t = 0; t < 4 + round; ++t)
            for (int k = 0; k < 3; ++k) {
                const int i = static_cast<int>(rng() % static_cast<unsigned>(n * n));
                xyz.insert(xyz.end(), {static_cast<float>(i % n), static_cast<float>(i / n),
                                       static_cast<float>((i * 7) % 3)});
            }
        cases.push_back({"lattice soup " + std::to_string(round), xyz, std::nullopt});
    }
    return cases;
}

TEST(SolidBulkBuild, MergedBuildOfASoupIsTheOneByOneBuild) {
    for (const SoupCase& c : soupCases()) {
        SCOPED_TRACE(c.name);
        const NaTPolyMesh want = oneByOne(c.xyz);
        NaTPolyMesh got;
        got.addTriangle(Na3DTriangle({9, 9, 9}, {8, 9, 9}, {9, 8, 9}), 0);  // replaced
        const Merged path = got.setMergedTriangles(c.xyz.data(), c.xyz.size() / 9);
        if (c.path) {
            EXPECT_EQ(path, *c.path);
        }
        expectSameSolid(got, want);
        // The text reader's coordinates come as doubles.
        const std::vector<double> wide(c.xyz.begin(), c.xyz.end());
        NaTPolyMesh fromDoubles;
        fromDoubles.setMergedTriangles(wide.data(), wide.size() / 9);
        expectSameSolid(fromDoubles, oneByOne(wide));
    }
}

// Before lock the one-by-one build's duplicate point tags and its open sides, in the order they
// were made, are part of the result: the same triangles added once more, turned over, join
// those open sides, first come first joined where several run between the same corners.
TEST(SolidBulkBuild, AddingASoupInOrderIsTheOneByOneBuild) {
    auto addOneByOne = [](NaTPolyMesh& m, const std::vector<double>& xyz) {
        for (size_t i = 0; i + 9 <= xyz.size(); i += 9)
            m.addTriangle(Na3DTriangle(Na3DPoint(xyz[i], xyz[i + 1], xyz[i + 2]),
                                       Na3DPoint(xyz[i + 3], xyz[i + 4], xyz[i + 5]),
                                       Na3DPoint(xyz[i + 6], xyz[i + 7], xyz[i + 8])),
                          0);
    };
    auto box = [](const NaTPolyMesh& m) {
        std::array<double, 6> b;
        m.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        return b;
    };
    for (const SoupCase& c : soupCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<double> xyz(c.xyz.begin(), c.xyz.end());
        std::vector<double> turned = xyz;
        for (size_t i = 0; i + 9 <= turned.size(); i += 9)
            std::swap_ranges(turned.begin() + static_cast<std::ptrdiff_t>(i + 3),
                             turned.begin() + static_cast<std::ptrdiff_t>(i + 6),
                             turned.begin() + static_cast<std::ptrdiff_t>(i + 6));
        NaTPolyMesh want, got;
        addOneByOne(want, xyz);
        got.addTrianglesInOrder(xyz.data(), xyz.size() / 9);
        expectSameSolid(got, want);
        EXPECT_TRUE(box(got) == box(want));
        // (The large soup is there for the merging on threads; the rest asks nothing new of it.)
        if (xyz.size() / 9 >= 65536) continue;
        addOneByOne(want, turned);
        addOneByOne(got, turned);
        expectSameSolid(got, want);
        want.lock();
        got.lock();
        expectSameSolid(got, want);
    }
}

TEST(SolidBulkBuild, MergedBuildStopsOnlyOnTheLongWay) {
    const std::vector<float> clean = floatsOf(unitCube());
    const std::vector<float> twice = floatsOf(awkwardInputs()[5].tris);
    int asked = 0;
    auto stop = [&asked] { return ++asked > 0; };
    NaTPolyMesh m;
    EXPECT_EQ(m.setMergedTriangles(clean.data(), clean.size() / 9, stop), Merged::Indexed);
    EXPECT_EQ(m.getTriangleCount(), 12);
    EXPECT_EQ(m.setMergedTriangles(twice.data(), twice.size() / 9, stop), Merged::Stopped);
    EXPECT_EQ(m.getTriangleCount(), 0);
    EXPECT_GT(asked, 0);
}

}  // namespace
