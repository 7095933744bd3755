// The mesh kernels on one model at the sizes users draw at: a part a few millimetres across drawn
// in metres and a site of kilometres drawn in millimetres, each from a thousandth to a million
// times its size. Every kernel gives at each size the result it gives at the model's own size,
// scaled: the same counts, the same closed surfaces, the same volumes and areas, and points that
// lie where the scaled points lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "MeshOpsTestUtil.h"
#include "SurfaceTopology.h"
#include "common/NaScaleFixtures.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaCutSolidBySheet.h"
#include "mesh/NaPlanarLoopFill.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/NaTSolidBase_ForTReduction.h"
#include "mesh/NaTriangleLattice.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace model_scale_test_file {

using na_scale::kModelScales;
using solid_shapes::Tris;

namespace {

// The models, with a point inside each that the cuts below are laid out from, and its size.
struct Model {
    const char* name;
    Tris tris;
    Na3DPoint centre;
    double size;
};

std::vector<Model> models() {
    const Tris part = na_scale::smallPart();
    const Tris site = na_scale::largeSite();
    return {{"small part", part, Na3DPoint(0.0213, -0.0117, 0.0045), 4.7e-3},
            {"large site", site, Na3DPoint(3.74e7, 1.63e7, 0), 1e7}};
}

// The corners joined where they are equal: the solid every kernel below starts from, built the
// same at every size (its points are where the triangles put them, whatever the joining
// distance of the solid).
template <class Solid>
void setIndexed(Solid& solid, const Tris& tris) {
    std::map<std::tuple<double, double, double>, int> index;
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    for (const Na3DTriangle& t : tris) {
        int c[3];
        const Na3DPoint corner[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            const auto [at, added] = index.try_emplace({corner[k].x, corner[k].y, corner[k].z},
                                                       static_cast<int>(points.size()));
            if (added) points.push_back(corner[k]);
            c[k] = at->second;
        }
        i0.push_back(c[0]);
        i1.push_back(c[1]);
        i2.push_back(c[2]);
    }
    std::vector<bool> accepted;
    ASSERT_TRUE(solid.setIndexedTriangles(accepted, points, i0, i1, i2));
    ASSERT_EQ(std::count(accepted.begin(), accepted.end(), true), static_cast<long>(tris.size()));
}

NaTPolyMesh indexedMesh(const Tris& tris) {
    NaTPolyMesh m;
    setIndexed(m, tris);
    return m;
}

std::vector<Na3DPoint> pointsOf(const NaTSolidBase<char>& m) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < m.getPointCount(); ++i) out.push_back(*m.getPoint(i));
    return out;
}

// The largest distance between point i of `got`, scaled back by 1 / scale, and point i of
// `unit`, as a share of `size`; infinite when the counts differ.
double largestMove(const std::vector<Na3DPoint>& got, const std::vector<Na3DPoint>& unit,
                   double scale, double size) {
    if (got.size() != unit.size()) return HUGE_VAL;
    double worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, (got[i] * (1 / scale) - unit[i]).length());
    return worst / size;
}

// The same in whatever order the points come: the largest distance from a point of `got`,
// scaled back, to the nearest point of `unit`, as a share of `size`; infinite when the counts
// differ or a point has none within a thousandth of the size.
double largestMoveAnyOrder(const std::vector<Na3DPoint>& got, const std::vector<Na3DPoint>& unit,
                           double scale, double size) {
    if (got.size() != unit.size()) return HUGE_VAL;
    if (unit.empty()) return 0;
    // Cells of a thousandth of the size, hashed (cells that share a key only cost a few more
    // distances).
    const double cell = 1e-3 * size;
    const Na3DPoint o = unit.front();
    auto cellOf = [&](const Na3DPoint& p, int dx, int dy, int dz) {
        const auto at = [&](double v, int d) {
            return static_cast<uint64_t>(static_cast<int64_t>(std::floor(v / cell)) + d) & 0x1FFFFF;
        };
        return at(p.x - o.x, dx) | at(p.y - o.y, dy) << 21 | at(p.z - o.z, dz) << 42;
    };
    std::unordered_map<uint64_t, std::vector<size_t>> cells;
    for (size_t i = 0; i < unit.size(); ++i) cells[cellOf(unit[i], 0, 0, 0)].push_back(i);
    double worst = 0;
    for (const Na3DPoint& g : got) {
        const Na3DPoint q = g * (1 / scale);
        double best = HUGE_VAL;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(cellOf(q, dx, dy, dz));
                    if (it == cells.end()) continue;
                    for (size_t i : it->second) best = std::min(best, (q - unit[i]).length());
                }
        worst = std::max(worst, best);
    }
    return worst / size;
}

// Triangles with two corners at one place.
int collapsedTriangles(const NaTSolidBase<char>& m) {
    int n = 0;
    for (const Na3DTriangle& t : mesh_ops::triangles(m)) {
        const Na3DPoint &a = t.getPoint0(), &b = t.getPoint1(), &c = t.getPoint2();
        auto same = [](const Na3DPoint& p, const Na3DPoint& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        };
        n += same(a, b) || same(b, c) || same(a, c);
    }
    return n;
}

std::vector<Na3DPoint> cornersOf(const Tris& tris) {
    std::vector<Na3DPoint> out;
    for (const Na3DTriangle& t : tris)
        out.insert(out.end(), {t.getPoint0(), t.getPoint1(), t.getPoint2()});
    return out;
}

// Vertical eye rays, from above the model to below it, through points laid out from the model's
// centre in units of its size.
std::vector<Na3DSegment> raysThrough(const Model& m, double scale,
                                     std::initializer_list<std::pair<double, double>> at) {
    std::vector<Na3DSegment> rays;
    for (const auto& [u, v] : at) {
        const Na3DPoint p = m.centre + Na3DPoint(u * m.size, v * m.size, 0);
        const double reach = 2 * m.size + std::fabs(m.centre.z);
        rays.emplace_back(Na3DPoint(p.x, p.y, m.centre.z + reach) * scale,
                          Na3DPoint(p.x, p.y, m.centre.z - reach) * scale);
    }
    return rays;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The cut by a sheet

namespace {

struct SheetCut {
    std::vector<int> triangles;
    std::vector<double> areas;  // scaled back
    double volume = 0;          // of all pieces together, scaled back
    std::vector<std::vector<Na3DPoint>> points;
};

SheetCut cutBySheet(const Model& m, double scale,
                    std::initializer_list<std::pair<double, double>> line) {
    const NaTPolyMesh mesh = indexedMesh(na_scale::scaled(m.tris, scale));
    std::vector<NaTPolyMesh*> pieces;
    EXPECT_TRUE(cutSolidBySheet(pieces, mesh, raysThrough(m, scale, line), false));
    SheetCut out;
    for (NaTPolyMesh* p : pieces) {
        const Tris t = mesh_ops::triangles(*p);
        EXPECT_EQ(collapsedTriangles(*p), 0);
        out.triangles.push_back(p->getTriangleCount());
        out.areas.push_back(na_scale::areaOf(t) / (scale * scale));
        out.volume += solid_shapes::volume(*p) / (scale * scale * scale);
        out.points.push_back(pointsOf(*p));
        delete p;
    }
    return out;
}

}  // namespace

TEST(ModelScale, ACutBySheetGivesTheSamePiecesAtEverySize) {
    // Across the part through its boss and its hole, across the site, and across a cone of 300
    // sectors a centimetre across drawn in metres away from the origin, its fanned caps cut
    // through their centres: two pieces each, whose volumes add up to the model's; at every size
    // the pieces of the model's own size.
    struct Case {
        size_t model;
        std::initializer_list<std::pair<double, double>> line;
    };
    std::vector<Model> ms = models();
    {
        const Na3DPoint at(0.213, -0.117, 0.045);
        Tris cone = solid_shapes::coneStage(300, 5e-3, 1e-3, -5e-3, 1e-2, 0.3);
        for (Na3DTriangle& t : cone)
            t = Na3DTriangle(t.getPoint0() + at, t.getPoint1() + at, t.getPoint2() + at);
        ms.push_back({"cone of 300 sectors", cone, at, 1e-2});
    }
    const Case cases[] = {{0, {{-0.9, -0.13}, {0.93, 0.17}}},
                          {1, {{-0.8, 0.21}, {0.7, -0.33}}},
                          {2, {{-0.8, -0.13}, {0.82, 0.17}}}};
    for (const Case& c : cases) {
        const Model& m = ms[c.model];
        SCOPED_TRACE(m.name);
        const SheetCut unit = cutBySheet(m, 1, c.line);
        ASSERT_EQ(unit.triangles.size(), 2u);
        EXPECT_NEAR(unit.volume, na_scale::volumeOf(m.tris), 1e-9 * na_scale::volumeOf(m.tris));
        for (double s : kModelScales) {
            SCOPED_TRACE(s);
            const SheetCut got = cutBySheet(m, s, c.line);
            ASSERT_EQ(got.triangles, unit.triangles);
            EXPECT_NEAR(got.volume, unit.volume, 1e-9 * std::fabs(unit.volume));
            for (size_t k = 0; k < got.areas.size(); ++k) {
                EXPECT_NEAR(got.areas[k], unit.areas[k], 1e-9 * unit.areas[k]) << k;
                EXPECT_LT(largestMoveAnyOrder(got.points[k], unit.points[k], s, m.size), 1e-12)
                    << k;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Boolean operations

namespace {

struct BooleanResult {
    bool ok = false;
    std::vector<int> triangles;
    double volume = 0;  // scaled back
    std::string closed;
};

// Whether the pieces close up into surfaces: corners joined where equal, every side run as
// often one way as the other.
std::string closeUp(const std::vector<NaTSolidBase<char>*>& pieces) {
    std::map<std::tuple<double, double, double>, int> index;
    std::map<std::pair<int, int>, int> balance;
    for (const NaTSolidBase<char>* s : pieces)
        for (int i = 0; i < s->getTriangleCount(); ++i) {
            Na3DTriangle t;
            s->getTriangle(t, i);
            int c[3];
            const Na3DPoint corner[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
            for (int k = 0; k < 3; ++k)
                c[k] = index
                           .try_emplace({corner[k].x, corner[k].y, corner[k].z},
                                        static_cast<int>(index.size()))
                           .first->second;
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return "a collapsed triangle";
            for (int k = 0; k < 3; ++k) {
                const int a = c[k], b = c[(k + 1) % 3];
                balance[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
            }
        }
    for (const auto& [side, count] : balance)
        if (count != 0) return "an open side";
    return "";
}

BooleanResult boolean(const Tris& a, const Tris& b, int kind, double scale) {
    NaTSolidBase<char> p, q;
    setIndexed(p, na_scale::scaled(a, scale));
    setIndexed(q, na_scale::scaled(b, scale));
    std::vector<NaTSolidBase<char>*> out1, out2;
    BooleanResult r;
    r.ok = booleanOperationOfSolids(out1, out2, p, q, kind);
    std::vector<NaTSolidBase<char>*> all(out1);
    all.insert(all.end(), out2.begin(), out2.end());
    for (NaTSolidBase<char>* s : all) {
        r.triangles.push_back(s->getTriangleCount());
        r.volume += solid_shapes::volume(*s) / (scale * scale * scale);
    }
    r.closed = closeUp(all);
    for (NaTSolidBase<char>* s : all) delete s;
    return r;
}

}  // namespace

TEST(ModelScale, BooleansGiveTheSameSolidsAtEverySize) {
    // A block through the part's boss and rim, and one sunk into the site's ground: the
    // intersection and the union close up at every size, with the pieces and the volume they
    // have at the model's own size. The two volumes add up to those of the two solids.
    const std::vector<Model> ms = models();
    for (const Model& m : ms) {
        SCOPED_TRACE(m.name);
        const double h = m.size;
        const Na3DPoint c = m.centre;
        const bool part = &m == &ms[0];
        const Tris block =
            part ? solid_shapes::box(c + Na3DPoint(-0.093, -0.61, 0.197) * h,
                                     c + Na3DPoint(0.151, 0.087, 0.413) * h)
                 : solid_shapes::box(Na3DPoint(c.x - 0.23 * h, c.y - 0.17 * h, -3.1e4),
                                     Na3DPoint(c.x + 0.11 * h, c.y + 0.19 * h, 1.37e5));
        const double sum = na_scale::volumeOf(m.tris) + na_scale::volumeOf(block);
        BooleanResult unit[3];
        for (int kind : {1, 2}) {
            SCOPED_TRACE(kind);
            unit[kind] = boolean(m.tris, block, kind, 1);
            ASSERT_TRUE(unit[kind].ok);
            EXPECT_EQ(unit[kind].closed, "");
            for (double s : kModelScales) {
                SCOPED_TRACE(s);
                const BooleanResult got = boolean(m.tris, block, kind, s);
                ASSERT_TRUE(got.ok);
                EXPECT_EQ(got.closed, "");
                EXPECT_EQ(got.triangles, unit[kind].triangles);
                EXPECT_NEAR(got.volume, unit[kind].volume, 1e-9 * sum);
            }
        }
        EXPECT_NEAR(unit[1].volume + unit[2].volume, sum, 1e-9 * sum);
    }
}

// ---------------------------------------------------------------------------------------------
// Removal of vertices on straight edges

namespace {

// A box 3 units across, away from the origin, each face a 3 x 3 grid: two extra points on each
// edge (on straight crease lines), four inside each face (flat). Without its top face with
// `open`: the top's border points then lie on straight borders.
Tris gridBox(bool open) {
    const Na3DPoint o(7.25, -2.5, 5);
    Tris out;
    // Face k spans the two axes other than a[k], at side s[k] of it, facing out.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            if (open && axis == 2 && side == 1) continue;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto at = [&](int i, int j) {
                double c[3];
                c[axis] = 3.0 * side;
                c[u] = i;
                c[v] = j;
                return o + Na3DPoint(c[0], c[1], c[2]);
            };
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const Na3DPoint a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1),
                                    e = at(i, j + 1);
                    if (side == 1) {
                        out.emplace_back(a, b, d);
                        out.emplace_back(a, d, e);
                    } else {
                        out.emplace_back(a, d, b);
                        out.emplace_back(a, e, d);
                    }
                }
        }
    return out;
}

struct Removal {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};

Removal removeOnEdges(const Tris& tris, double scale, bool bordersOnly) {
    NaTPolyMesh_ForTReduction solid;
    setIndexed(solid, na_scale::scaled(tris, scale));
    solid.polygonReduction(bordersOnly);
    Removal r;
    for (int i = 0; i < solid.getPointCount(); ++i) r.points.push_back(*solid.getPoint(i));
    solid.GetTriangleIndices(r.i0, r.i1, r.i2);
    return r;
}

}  // namespace

TEST(ModelScale, VerticesOnStraightEdgesGoAlikeAtEverySize) {
    // The same points go at every size, and those that stay keep their places scaled: the extra
    // points on the box's edges (or on its open top's border), and of the part's those on the
    // straight lines up its cylindrical walls, but none of the others, which a file's six digits
    // put off the lines between their neighbours by a millionth of the part's size.
    struct Case {
        const char* name;
        Tris tris;
        bool bordersOnly;
        double size;
        size_t removed;
    };
    const Case cases[] = {
        {"box with points on its edges", gridBox(false), false, 3, 24},
        {"open box, its border", gridBox(true), true, 3, 8},
        {"small part, its straight walls", na_scale::smallPart(), false, 4.7e-3, 96 * 9},
        {"small part, no border", na_scale::smallPart(), true, 4.7e-3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Removal unit = removeOnEdges(c.tris, 1, c.bordersOnly);
        std::set<std::tuple<double, double, double>> distinct;
        for (const Na3DPoint& p : cornersOf(c.tris)) distinct.insert({p.x, p.y, p.z});
        EXPECT_EQ(distinct.size() - unit.points.size(), c.removed);
        for (double s : kModelScales) {
            SCOPED_TRACE(s);
            const Removal got = removeOnEdges(c.tris, s, c.bordersOnly);
            ASSERT_EQ(got.points.size(), unit.points.size());
            EXPECT_TRUE(got.i0 == unit.i0 && got.i1 == unit.i1 && got.i2 == unit.i2);
            EXPECT_LT(largestMove(got.points, unit.points, s, c.size), 1e-14);
        }
    }
}

TEST(ModelScale, VerticesOnSlantedEdgesGoAlikeAtEverySizeAndPlace) {
    // The housing turned so that its walls run at a slant: the points up its walls lie on the
    // lines between their neighbours up to rounding alone, in coordinates that differ at every
    // size and place, and go alike at every size and wherever the part lies (where doubles hold
    // it, na_scale::holdsAt). Written with ten significant digits, as a text file keeps them,
    // its points lie off those lines by a ten-billionth of the part: they are judged alike at
    // every size too, whichever way that goes. The box and the housing as they are go alike at
    // the places too.
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    const Tris slanted = na_scale::tilted(na_scale::smallPart(), centre);
    auto tenDigits = [](const Tris& tris) {
        auto round = [](const Na3DPoint& p) {
            auto r = [](double x) {
                char text[32];
                std::snprintf(text, sizeof text, "%.9e", x);
                return std::strtod(text, nullptr);
            };
            return Na3DPoint(r(p.x), r(p.y), r(p.z));
        };
        Tris out;
        for (const Na3DTriangle& t : tris)
            out.emplace_back(round(t.getPoint0()), round(t.getPoint1()), round(t.getPoint2()));
        return out;
    };
    struct Case {
        const char* name;
        Tris tris;
        bool bordersOnly;
        double size;
        long removed;  // -1: whatever the part's own size gives
        bool places;
    };
    const Case cases[] = {
        {"slanted housing", slanted, false, 4.7e-3, 96 * 9, true},
        {"slanted housing, ten digits", tenDigits(slanted), false, 4.7e-3, -1, false},
        {"housing", na_scale::smallPart(), false, 4.7e-3, 96 * 9, true},
        {"box with points on its edges", gridBox(false), false, 3, 24, true},
        {"open box, its border", gridBox(true), true, 3, 8, true},
    };
    std::vector<double> places = {0};
    places.insert(places.end(), std::begin(na_scale::kPlacesAway), std::end(na_scale::kPlacesAway));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Removal unit = removeOnEdges(c.tris, 1, c.bordersOnly);
        std::set<std::tuple<double, double, double>> distinct;
        for (const Na3DPoint& p : cornersOf(c.tris)) distinct.insert({p.x, p.y, p.z});
        if (c.removed >= 0) {
            EXPECT_EQ(static_cast<long>(distinct.size() - unit.points.size()), c.removed);
        }
        for (double s : kModelScales) {
            for (double place : places) {
                if (place != 0 && (!c.places || !na_scale::holdsAt(place, s * c.size))) continue;
                SCOPED_TRACE(testing::Message() << "scale " << s << " at " << place);
                const Na3DPoint offset(place, 0.8 * place, 0.3 * place);
                const Removal got = removeOnEdges(
                    na_scale::movedBy(na_scale::scaled(c.tris, s), offset), 1, c.bordersOnly);
                ASSERT_EQ(got.points.size(), unit.points.size());
                std::vector<Na3DPoint> back;
                for (const Na3DPoint& p : got.points) back.push_back(p - offset);
                // The same points stay, in the order the collapses leave them.
                EXPECT_EQ(got.i0.size(), unit.i0.size());
                EXPECT_LT(largestMoveAnyOrder(back, unit.points, s, c.size),
                          place == 0 ? 1e-14 : 1e-6);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Mesh edits: cut corners, divide, bevel, push and thickness

namespace {

struct Edit {
    int triangles = 0;
    std::vector<Na3DPoint> points;
    double volume = 0;  // scaled back
    std::vector<int> moved;
    std::vector<Na3DPoint> directions;
    std::vector<double> factors;
};

// The triangles of the part whose corners all lie at the height `z` above its base (at its own
// size).
std::vector<bool> atHeight(const Tris& part, double z) {
    std::vector<bool> out;
    for (const Na3DTriangle& t : part) {
        bool all = true;
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            all = all && std::fabs(p.z - (0.0045 + z)) < 1e-9;
        out.push_back(all);
    }
    return out;
}

using EditRun = std::function<Edit(NaTPolyMesh&, double scale)>;

Edit edited(const Tris& part, double scale, const EditRun& run) {
    NaTPolyMesh m = indexedMesh(na_scale::scaled(part, scale));
    Edit e = run(m, scale);
    e.triangles += m.getTriangleCount();
    const std::vector<Na3DPoint> p = pointsOf(m);
    e.points.insert(e.points.end(), p.begin(), p.end());
    e.volume += solid_shapes::volume(m) / (scale * scale * scale);
    return e;
}

}  // namespace

TEST(ModelScale, MeshEditsGiveTheSameMeshAtEverySize) {
    const Tris part = na_scale::smallPart();
    const std::vector<bool> top = atHeight(part, 1.2e-3), boss = atHeight(part, 1.6e-3);
    std::vector<bool> every(part.size(), true);
    const struct {
        const char* name;
        EditRun run;
    } cases[] = {
        {"cut corners",
         [&](NaTPolyMesh& m, double) {
             std::vector<bool> selection = top;
             m.cutCorner(selection, every);
             return Edit{};
         }},
        {"divide, flat",
         [&](NaTPolyMesh& m, double) {
             std::vector<bool> selection = top;
             m.divPart(selection, top, false, true, nullptr);
             return Edit{};
         }},
        {"divide, curved",
         [&](NaTPolyMesh& m, double) {
             std::vector<bool> selection = every;
             const double angle = 60;
             m.divPart(selection, every, true, false, &angle);
             return Edit{};
         }},
        {"bevel",
         [&](NaTPolyMesh& m, double s) {
             std::vector<NaTPolyMesh*> made;
             const double in = 0.1e-3 * s, up = 0.05e-3 * s;
             Edit e;
             EXPECT_TRUE(m.fillet(made, &in, &up, top, 1, 3));
             for (NaTPolyMesh* piece : made) {
                 e.triangles += piece->getTriangleCount();
                 const std::vector<Na3DPoint> p = pointsOf(*piece);
                 e.points.insert(e.points.end(), p.begin(), p.end());
                 delete piece;
             }
             return e;
         }},
        {"push",
         [&](NaTPolyMesh& m, double) {
             std::vector<bool> selection = boss;
             std::vector<int> map;
             Edit e;
             m.pushPart(e.moved, e.directions, e.factors, map, 3, selection);
             return e;
         }},
        {"thickness",
         [&](NaTPolyMesh& m, double) {
             std::vector<int> map;
             Edit e;
             m.giveThickness(e.moved, e.directions, e.factors, map, 2);
             return e;
         }},
    };
    ASSERT_GT(std::count(top.begin(), top.end(), true), 100);
    ASSERT_GT(std::count(boss.begin(), boss.end(), true), 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Edit unit = edited(part, 1, c.run);
        ASSERT_GT(unit.triangles, static_cast<int>(part.size()));
        for (double s : kModelScales) {
            SCOPED_TRACE(s);
            const Edit got = edited(part, s, c.run);
            ASSERT_EQ(got.triangles, unit.triangles);
            EXPECT_LT(largestMoveAnyOrder(got.points, unit.points, s, 4.7e-3), 1e-12);
            EXPECT_NEAR(got.volume, unit.volume, 1e-9 * std::fabs(na_scale::volumeOf(part)));
            EXPECT_EQ(got.moved, unit.moved);
            ASSERT_EQ(got.directions.size(), unit.directions.size());
            EXPECT_LT(largestMove(got.directions, unit.directions, 1, 1), 1e-9);
            EXPECT_EQ(got.factors, unit.factors);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The triangle-count reduction

TEST(ModelScale, ModelsReduceClosedAndAlikeAtEverySize) {
    // Reduced to half their triangles at every size: closed and manifold, with as many
    // triangles and nearly the same volume.
    for (const Model& model : models()) {
        SCOPED_TRACE(model.name);
        const double volume = na_scale::volumeOf(model.tris);
        for (double s : kModelScales) {
            SCOPED_TRACE(s);
            NaTPolyMesh m = indexedMesh(na_scale::scaled(model.tris, s));
            NaTPolyMesh_ReductionRecord record;
            std::vector<bool> all(static_cast<size_t>(m.getTriangleCount()), true);
            m.buildReductionRecord(record, all, nullptr);
            const int start = m.getTriangleCount();
            ASSERT_TRUE(m.setReductionStep(
                record, std::min(static_cast<int>(record.offsets.size()), start / 4)));
            NaTPolyMesh out;
            m.applyReduction(out);
            const Tris reduced = mesh_ops::triangles(out);
            m.setReductionStep(record, 0);
            m.deleteReductionVertexData();
            EXPECT_NEAR(static_cast<double>(reduced.size()), start / 2, 0.01 * start);
            const SurfaceTopology topology = surfaceTopology(reduced);
            EXPECT_TRUE(topology.closedManifold())
                << topology.badSides << " sides, " << topology.badPoints << " points, "
                << topology.collapsed << " collapsed triangles";
            EXPECT_NEAR(na_scale::volumeOf(reduced) / (s * s * s), volume, 0.02 * volume);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The metaball mesh's evening-out

namespace {

// A metaball whose surface is a ball of radius r about c, polygonised in cells of a tenth of r:
// its field reaches out to 2 r, beyond which it is nothing, and the threshold is its value at r.
class BallField : public NaTPolyMeshImplicitField {
public:
    BallField(const Na3DPoint& c, double r) : m_c(c), m_r(r) {}
    void getCellSizes(double& x, double& y, double& z) const override { x = y = z = 0.1 * m_r; }
    double evaluate(double x, double y, double z) const override {
        const Na3DPoint p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        const double share = (p - m_c).squaredLength() / (4 * m_r * m_r);
        const double field = share < 1 ? (1 - share) * (1 - share) : 0.0;
        return field - 0.5625;
    }

private:
    Na3DPoint m_c;
    double m_r;
};

}  // namespace

TEST(ModelScale, AMetaballMeshSettlesAlikeAtEverySize) {
    // A ball of 2 mm about the part's centre, in metres, its mesh a little too large: at every
    // size the points settle on the ball where they settle at its own size.
    const Na3DPoint c(0.0213, -0.0117, 0.0045);
    const double r = 2e-3;
    auto settled = [&](double s) {
        NaTPolyMesh m = indexedMesh(solid_shapes::sphere(c * s, 1.04 * r * s, 8, 12));
        BallField field(c * s, r * s);
        m.makeFromMetaBall(field);
        return pointsOf(m);
    };
    const std::vector<Na3DPoint> unit = settled(1);
    for (const Na3DPoint& p : unit) ASSERT_NEAR((p - c).length(), r, 1e-4 * r);
    for (double s : kModelScales) {
        SCOPED_TRACE(s);
        const std::vector<Na3DPoint> got = settled(s);
        for (const Na3DPoint& p : got) EXPECT_NEAR((p * (1 / s) - c).length(), r, 1e-4 * r);
        EXPECT_LT(largestMove(got, unit, s, r), 1e-3);
    }
}

// ---------------------------------------------------------------------------------------------
// Front and back, planar fills and flips

TEST(ModelScale, FrontAndBackAreAlignedAlikeAtEverySize) {
    // The part with every seventh triangle turned over, given as the alignment command gives
    // it (floats from the box's low corner): one group at every size, the same triangles
    // flagged, none refused.
    Tris part = na_scale::smallPart();
    for (size_t i = 0; i < part.size(); i += 7)
        part[i] = Na3DTriangle(part[i].getPoint0(), part[i].getPoint2(), part[i].getPoint1());
    auto groups = [&](double s) {
        const Tris t = na_scale::scaled(part, s);
        const Na3DPoint lo = na_scale::boundsOf(t).lo();
        NaTriangleLattice lattice;
        int refused = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const Na3DPoint c[3] = {t[i].getPoint0() - lo, t[i].getPoint1() - lo,
                                    t[i].getPoint2() - lo};
            const float x[3] = {float(c[0].x), float(c[1].x), float(c[2].x)};
            const float y[3] = {float(c[0].y), float(c[1].y), float(c[2].y)};
            const float z[3] = {float(c[0].z), float(c[1].z), float(c[2].z)};
            refused += !lattice.addTriangle(x, y, z, static_cast<int>(i));
        }
        EXPECT_EQ(refused, 0);
        lattice.markOverloadedEdges();
        std::pair<std::vector<std::vector<int>>, std::vector<std::vector<bool>>> out;
        lattice.getOrientationGroups(out.first, out.second);
        return out;
    };
    const auto unit = groups(1);
    ASSERT_EQ(unit.first.size(), 1u);
    ASSERT_EQ(unit.first[0].size(), part.size());
    for (double s : kModelScales) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(groups(s) == unit);
    }
}

TEST(ModelScale, PlanarFillsAndFlipsAlikeAtEverySize) {
    const Na3DPoint c(0.0213, -0.0117, 0.0045);
    // A loop of 2,000 points on a circle of 5 mm in metres, tilted out of the coordinate
    // planes, six digits to a coordinate: filled alike at every size.
    std::vector<Na3DPoint> loop;
    std::vector<int> starts, ends;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        loop.push_back(na_scale::sixDigits(
            c + Na3DPoint(5e-3 * std::cos(a), 4e-3 * std::sin(a), 3e-3 * std::sin(a))));
        starts.push_back(i);
        ends.push_back((i + 1) % n);
    }
    auto fill = [&](double s) {
        std::vector<Na3DPoint> points;
        for (const Na3DPoint& p : loop) points.push_back(p * s);
        std::vector<int> a, b, d;
        EXPECT_TRUE(fillLoopsInTheirPlane(points, starts, ends, a, b, d));
        Tris t;
        for (size_t k = 0; k < a.size(); ++k) t.emplace_back(loop[a[k]], loop[b[k]], loop[d[k]]);
        return std::make_pair(a.size(), na_scale::areaOf(t));
    };
    // (The loop's points lie on an ellipse, where the Delaunay triangles are not unique: a
    // scaled copy, rounded otherwise, may choose other ones, of the same count and area.)
    const auto unitFill = fill(1);
    EXPECT_EQ(unitFill.first, static_cast<size_t>(n - 2));
    for (double s : kModelScales) {
        SCOPED_TRACE(s);
        const auto got = fill(s);
        EXPECT_EQ(got.first, unitFill.first);
        EXPECT_NEAR(got.second, unitFill.second, 1e-12 * unitFill.second);
    }

    // Points round the part's top, fanned from one of them (far from Delaunay), flipped: the
    // same triangles at every size.
    std::vector<Na2DPoint> points;
    const int m = 24;
    for (int i = 0; i < m; ++i) {
        const double a = 2 * M_PI * (i + 0.3 * std::sin(i)) / m;
        const double r = 2.3e-3 * (1 + 0.07 * std::sin(3 * a) + 0.013 * std::cos(5 * a));
        points.emplace_back(na_scale::sixDigits(c.x + r * std::cos(a)),
                            na_scale::sixDigits(c.y + 0.6 * r * std::sin(a)));
    }
    auto flipped = [&](double s) {
        std::vector<Na2DPoint> scaled;
        for (const Na2DPoint& p : points) scaled.emplace_back(p.x * s, p.y * s);
        std::vector<int> c0, c1, c2;
        for (int i = 1; i + 1 < m; ++i) {
            c0.push_back(0);
            c1.push_back(i);
            c2.push_back(i + 1);
        }
        Na2DHalfEdgeStruct mesh;
        EXPECT_TRUE(mesh.setTriangles(scaled, c0, c1, c2));
        mesh.flipToDelaunay();
        std::vector<Na2DPoint> at;
        std::vector<int> v[6];
        mesh.getTriangles(at, v[0], v[1], v[2], v[3], v[4], v[5]);
        std::set<std::array<int, 3>> triangles;
        for (size_t k = 0; k < v[0].size(); ++k) {
            std::array<int, 3> t = {v[0][k], v[1][k], v[2][k]};
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            triangles.insert(t);
        }
        return triangles;
    };
    const auto unitFlips = flipped(1);
    // Flipped at all: the fan's triangles from point 0 to its far neighbours are gone.
    EXPECT_EQ(unitFlips.count({0, m / 2, m / 2 + 1}), 0u);
    for (double s : kModelScales) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(flipped(s) == unitFlips);
    }
}

}  // namespace model_scale_test_file
