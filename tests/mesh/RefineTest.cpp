// Divide, cut corners, bevel and the cut along a sheet of eye rays.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshOpsTestUtil.h"
#include "mesh/NaCutSolidBySheet.h"
#include "mesh/NaTPolyMeshOperations.h"

using namespace mesh_ops;
using namespace solid_shapes;

namespace {

std::vector<bool> bits(int n, std::initializer_list<int> set) {
    std::vector<bool> b(static_cast<size_t>(n), false);
    for (int i : set) b[static_cast<size_t>(i)] = true;
    return b;
}

bool hasTriangleWith(const NaTPolyMesh& m, const Na3DPoint& a, const Na3DPoint& b) {
    for (const Na3DTriangle& t : triangles(m)) {
        const Na3DPoint c[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        bool ha = false, hb = false;
        for (const Na3DPoint& p : c) {
            ha = ha || p == a;
            hb = hb || p == b;
        }
        if (ha && hb) return true;
    }
    return false;
}

}  // namespace

TEST(DivPart, FlatDivisionFollowsTheSelectionAndItsNeighbours) {
    struct Case {
        const char* name;
        std::initializer_list<int> chosen;
        bool around;
        int added;
    };
    // grid(3): triangles 8 and 9 make the middle square; 8 borders 9 and two other squares.
    const Case cases[] = {
        {"one triangle without its neighbours", {8}, false, 0},
        {"two triangles sharing a side", {8, 9}, false, 2},
        {"one triangle with its neighbours", {8}, true, 6},
    };
    for (const Case& c : cases) {
        NaTPolyMesh m = make(grid(3));
        std::vector<bool> sel = bits(18, c.chosen);
        const std::vector<bool> work = sel;
        m.divPart(sel, work, false, c.around, nullptr);
        EXPECT_EQ(m.getTriangleCount(), 18 + c.added) << c.name;
        EXPECT_EQ(sel.size(), static_cast<size_t>(m.getTriangleCount())) << c.name;
        EXPECT_NEAR(area(m), 9.0, 1e-12) << c.name;
        EXPECT_VALID(m);
        int selected = 0;
        for (bool b : sel) selected += b;
        EXPECT_GE(selected, static_cast<int>(c.chosen.size())) << c.name;
    }
}

TEST(DivPart, WholeMeshesQuadrupleAndCurvesBulgeOutwards) {
    // A closed cube divided whole: every side gets its midpoint, every triangle becomes four, and
    // the all-zero selection stays all zero.
    NaTPolyMesh cube = make(unitCube());
    std::vector<bool> sel(12, false);
    cube.divPart(sel, std::vector<bool>(12, true), false, false, nullptr);
    EXPECT_EQ(cube.getTriangleCount(), 48);
    EXPECT_EQ(cube.checkConsistency(true), "");
    EXPECT_NEAR(volume(cube), 1.0, 1e-12);
    for (bool b : sel) EXPECT_FALSE(b);

    // Curved on a flat region: the midpoints again.
    NaTPolyMesh flat = make(grid(2)), curved = make(grid(2));
    std::vector<bool> s1(8, true), s2(8, true);
    const double angle = 90;
    flat.divPart(s1, std::vector<bool>(8, true), false, true, &angle);
    curved.divPart(s2, std::vector<bool>(8, true), true, false, &angle);
    ASSERT_EQ(flat.getTriangleCount(), curved.getTriangleCount());
    EXPECT_TRUE(sameBits(positions(flat), positions(curved)) || [&] {
        for (int i = 0; i < flat.getPointCount(); ++i)
            if (!(*flat.getPoint(i) == *curved.getPoint(i))) return false;
        return true;
    }());
    for (bool b : s2) EXPECT_TRUE(b) << "new triangles carry their parent's bit";

    // Curved on a sphere: the new points lie outside the old sides' midpoints.
    NaTPolyMesh ball = make(sphere({0, 0, 0}, 1, 6, 10));
    const int before = ball.getPointCount();
    double oldRadius = 0;
    for (int i = 0; i < before; ++i) oldRadius = std::max(oldRadius, ball.getPoint(i)->length());
    std::vector<bool> s3(ball.getTriangleCount(), false);
    ball.divPart(s3, std::vector<bool>(ball.getTriangleCount(), true), true, false, &angle);
    int outside = 0, added = 0;
    for (int i = 0; i < ball.getPointCount(); ++i) {
        const double r = ball.getPoint(i)->length();
        if (std::fabs(r - 1) < 1e-9) continue;  // an old point
        ++added;
        outside += r > std::cos(M_PI / 10) + 1e-3;  // beyond the chord's midpoint
    }
    EXPECT_GT(added, 0);
    EXPECT_EQ(outside, added);
    EXPECT_EQ(ball.checkConsistency(true), "");
}

TEST(DivPart, ARightAngleJoinsItsCornerToTheOppositeMidpoint) {
    NaTPolyMesh m = make({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
    std::vector<bool> sel = {false};
    m.divPart(sel, {true}, false, true, nullptr);
    EXPECT_EQ(m.getTriangleCount(), 4);
    EXPECT_TRUE(hasTriangleWith(m, {1, 0, 0}, {0.5, 0.5, 0}));
}

TEST(CutCorner, ChosenPartsAreRoundedAndTheRestStays) {
    // A cube processed whole: every triangle becomes four around its face's centre and the
    // corners move inwards.
    NaTPolyMesh cube = make(unitCube());
    std::vector<bool> sel(12, false);
    cube.cutCorner(sel, std::vector<bool>(12, true));
    EXPECT_EQ(cube.getTriangleCount(), 48);
    EXPECT_EQ(cube.checkConsistency(true), "");
    EXPECT_LT(volume(cube), 1.0);
    EXPECT_GT(volume(cube), 0.4);
    const Na3DPoint centre(0.5, 0.5, 0.5);
    for (int i = 0; i < cube.getPointCount(); ++i)
        EXPECT_LT((*cube.getPoint(i) - centre).length(), std::sqrt(0.75) - 1e-3);
    EXPECT_TRUE(hasTriangleWith(cube, {0.5, 0.5, 1}, {0.5, 0.5, 1}));

    // One chosen triangle among unchosen ones: nothing changes.
    NaTPolyMesh g = make(grid(3));
    const std::vector<double> start = positions(g);
    std::vector<bool> one = bits(18, {8});
    g.cutCorner(one, bits(18, {8}));
    EXPECT_EQ(g.getTriangleCount(), 18);
    EXPECT_NEAR(area(g), 9, 1e-12);

    // Two chosen triangles sharing a side: only that side is cut, no vertex moves.
    NaTPolyMesh two = make(grid(3));
    std::vector<bool> pair = bits(18, {8, 9});
    two.cutCorner(pair, bits(18, {8, 9}));
    EXPECT_EQ(two.getTriangleCount(), 20);
    EXPECT_NEAR(area(two), 9, 1e-12);
    int selected = 0;
    for (bool b : pair) selected += b;
    EXPECT_EQ(selected, 4);
    EXPECT_VALID(two);

    // An open mesh processed whole: its border stays where it was.
    NaTPolyMesh open = make(grid(3));
    std::vector<bool> all(18, true);
    open.cutCorner(all, std::vector<bool>(18, true));
    EXPECT_NEAR(area(open), 9, 1e-9);
    EXPECT_VALID(open);
}

TEST(Fillet, AFlatSquareShrinksIntoItsBevel) {
    NaTPolyMesh m = make(grid(1));
    std::vector<NaTPolyMesh*> out;
    const double p = 0.25, q = 0;
    ASSERT_TRUE(m.fillet(out, &p, &q, {true, true}, 0, 1));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(m.getTriangleCount(), 0) << "nothing is left of the source";
    EXPECT_NEAR(area(*out[0]), 0.25, 1e-12) << "the moved part: a square of side 0.5";
    for (int i = 0; i < out[0]->getPointCount(); ++i) {
        const Na3DPoint& x = *out[0]->getPoint(i);
        EXPECT_NEAR(std::fabs(x.x - 0.5), 0.25, 1e-12);
        EXPECT_NEAR(std::fabs(x.y - 0.5), 0.25, 1e-12);
    }
    EXPECT_EQ(out[1]->getTriangleCount(), 8) << "four trapezoids";
    EXPECT_NEAR(area(*out[1]), 0.75, 1e-12);
    for (auto* s : out) delete s;
}

TEST(Fillet, SectionsLiftAndFlare) {
    // The top of a box selected (two triangles of the 2 x 2 top face of a 4 x 4 x 1 box).
    const Tris b = box({0, 0, 0}, {4, 4, 1});
    struct Case {
        const char* name;
        double p, q;
        int section;
        unsigned n;
        int faces;
    };
    const Case cases[] = {{"convex arc", 1, 1, 1, 4, 4 * 4 * 2},
                          {"staircase", 1, 1, 3, 2, 4 * 4 * 2},
                          {"flaring outwards", -1, 1, 0, 1, 4 * 2},
                          {"vertical faces", 0, 1, 1, 4, 4 * 4 * 2}};
    for (const Case& c : cases) {
        NaTPolyMesh m = make(b);
        std::vector<bool> sel(12, false);
        sel[2] = sel[3] = true;  // the top face
        std::vector<NaTPolyMesh*> out;
        ASSERT_TRUE(m.fillet(out, &c.p, &c.q, sel, c.section, c.n)) << c.name;
        EXPECT_EQ(m.getTriangleCount(), 10) << c.name;
        EXPECT_EQ(out[1]->getTriangleCount(), c.faces) << c.name;
        // The moved top sits at height 2 and is inset by p.
        for (int i = 0; i < out[0]->getPointCount(); ++i) {
            const Na3DPoint& x = *out[0]->getPoint(i);
            EXPECT_NEAR(x.z, 2, 1e-12) << c.name;
            EXPECT_NEAR(std::fabs(x.x - 2), 2 - c.p, 1e-12) << c.name;
        }
        if (c.section == 1 && c.p == 1) {
            // At the corner (0, 0, 1) the convex arc rises on a quarter circle: the point at
            // level k is the corner + (1 - cos t)(1, 1, 0) + sin t (0, 0, 1).
            int onArc = 0;
            for (int i = 0; i < out[1]->getPointCount(); ++i) {
                const Na3DPoint& x = *out[1]->getPoint(i);
                if (x.x > 1.5 || x.y > 1.5) continue;
                EXPECT_NEAR(x.x, x.y, 1e-12);
                EXPECT_NEAR((1 - x.x) * (1 - x.x) + (x.z - 1) * (x.z - 1), 1.0, 1e-12);
                ++onArc;
            }
            EXPECT_EQ(onArc, 5);
        }
        if (c.p == 0) {
            for (const Na3DTriangle& t : triangles(*out[1])) EXPECT_NEAR(t.getNormal().z, 0, 1e-12);
        }
        for (auto* s : out) delete s;
    }
}

TEST(Fillet, RefusedBevelsLeaveTheMeshAlone) {
    const double one = 1, zero = 0;
    std::vector<NaTPolyMesh*> out;
    // A border over a ridge: two faces of a box meeting at an edge.
    NaTPolyMesh ridge = make(unitCube());
    const std::vector<double> start = positions(ridge);
    std::vector<bool> twoFaces(12, false);
    twoFaces[2] = twoFaces[3] = twoFaces[6] = twoFaces[7] = true;
    EXPECT_FALSE(ridge.fillet(out, &one, &one, twoFaces, 0, 1));
    // The whole closed mesh: no border.
    EXPECT_FALSE(ridge.fillet(out, &one, &one, std::vector<bool>(12, true), 0, 1));
    // Both amounts zero, no division, nothing selected.
    EXPECT_FALSE(ridge.fillet(out, &zero, &zero, twoFaces, 0, 1));
    EXPECT_FALSE(ridge.fillet(out, &one, &one, twoFaces, 0, 0));
    EXPECT_FALSE(ridge.fillet(out, &one, &one, std::vector<bool>(12, false), 0, 1));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ridge.getTriangleCount(), 12);
    EXPECT_TRUE(sameBits(positions(ridge), start));
    EXPECT_EQ(ridge.getTriangleTag(0)->addedData, nullptr);
}

namespace {

// Vertical eye rays through the points (x, y), from z = 10 down to z = -10.
std::vector<Na3DSegment> raysThrough(std::initializer_list<std::pair<double, double>> points) {
    std::vector<Na3DSegment> rays;
    for (const auto& [x, y] : points) rays.emplace_back(Na3DPoint(x, y, 10), Na3DPoint(x, y, -10));
    return rays;
}

}  // namespace

TEST(SheetCut, PiecesFallApartAlongTheLine) {
    // A flat square cut across its middle.
    {
        NaTPolyMesh m = make(grid(1));
        std::vector<NaTPolyMesh*> pieces;
        ASSERT_TRUE(cutSolidBySheet(pieces, m, raysThrough({{0.5, -1}, {0.5, 2}}), false));
        ASSERT_EQ(pieces.size(), 2u);
        double total = 0;
        for (NaTPolyMesh* p : pieces) {
            EXPECT_VALID(*p);
            total += area(*p);
            double lo = 1e9, hi = -1e9;
            for (int i = 0; i < p->getPointCount(); ++i) {
                lo = std::min(lo, p->getPoint(i)->x);
                hi = std::max(hi, p->getPoint(i)->x);
            }
            EXPECT_TRUE(std::fabs(hi - 0.5) < 1e-9 || std::fabs(lo - 0.5) < 1e-9);
            delete p;
        }
        EXPECT_NEAR(total, 1.0, 1e-12);
    }
    // A closed box: through both walls it falls apart; front side only cuts the top alone.
    for (bool frontOnly : {false, true}) {
        NaTPolyMesh m = make(box({0, 0, 0}, {2, 2, 2}));
        std::vector<NaTPolyMesh*> pieces;
        ASSERT_TRUE(cutSolidBySheet(pieces, m, raysThrough({{1, -1}, {1, 3}}), frontOnly));
        EXPECT_EQ(pieces.size(), frontOnly ? 1u : 2u);
        double v = 0;
        for (NaTPolyMesh* p : pieces) {
            v += std::fabs(area(*p));
            delete p;
        }
        EXPECT_NEAR(v, 24.0, 1e-9);
    }
    // A line beside the mesh: one piece, as it was.
    {
        NaTPolyMesh m = make(grid(2));
        std::vector<NaTPolyMesh*> pieces;
        ASSERT_TRUE(cutSolidBySheet(pieces, m, raysThrough({{5, -1}, {5, 3}}), false));
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0]->getTriangleCount(), 8);
        delete pieces[0];
    }
}

TEST(SheetCut, ShortLinesAndLinesEndingInsideATriangleCutOnlyWhereTheyRun) {
    // A line ending inside a triangle: the triangle is re-triangulated with an inner vertex but
    // nothing comes apart.
    NaTPolyMesh m = make(grid(1));
    NaTSForCutting<char> work;
    insertCutLines(work, m, raysThrough({{-1, 0.2}, {0.6, 0.2}}), false);
    EXPECT_GT(work.getTriangleCount(), 2);
    bool inner = false;
    for (int i = 0; i < work.getPointCount(); ++i)
        inner = inner || *work.getPoint(i) == Na3DPoint(0.6, 0.2, 0);
    EXPECT_TRUE(inner);
    int marked = 0;
    for (int i = 0; i < work.getSideCount(); ++i) {
        marked += work.getSideTag(i)->addedData != nullptr;
        delete work.getSideTag(i)->addedData;
        work.getSideTag(i)->addedData = nullptr;
    }
    EXPECT_GE(marked, 1);
    double a = 0;
    for (int i = 0; i < work.getTriangleCount(); ++i) {
        Na3DTriangle t;
        work.getTriangle(t, i);
        a += t.getArea();
    }
    EXPECT_NEAR(a, 1.0, 1e-12);
    EXPECT_EQ(work.checkConsistency(), "");
}

TEST(SheetCut, AModelFallsApartAlikeAtAnySize) {
    // A cone stage and a ball, 10 across, cut by sheets of vertical eye rays; the same cuts of
    // the model a thousandth the size up to ten thousand times it give the same pieces.
    struct Model {
        const char* name;
        Tris tris;
    } models[] = {{"cone", coneStage(32, 5, 1, -5, 10, 0.3)},
                  {"ball", sphere({0, 0, 0}, 5, 16, 24)}};
    struct Line {
        const char* name;
        std::vector<std::pair<double, double>> points;
        size_t pieces;
    } lines[] = {{"straight across", {{-8, -1.3}, {8.2, 1.7}}, 2},
                 {"bent across", {{-8, 2.1}, {0.3, -0.9}, {7.9, 2.6}}, 2},
                 {"ending inside", {{-8, 0.7}, {1.1, 0.4}}, 1}};
    struct Piece {
        int triangles;
        double area;
    };
    auto cut = [](const Tris& tris, const std::vector<std::pair<double, double>>& points,
                  double scale) {
        Tris scaled;
        for (const Na3DTriangle& t : tris)
            scaled.emplace_back(t.getPoint0() * scale, t.getPoint1() * scale,
                                t.getPoint2() * scale);
        const NaTPolyMesh m = make(scaled);
        std::vector<Na3DSegment> rays;
        for (const auto& [x, y] : points)
            rays.emplace_back(Na3DPoint(x, y, 20) * scale, Na3DPoint(x, y, -20) * scale);
        std::vector<NaTPolyMesh*> out;
        EXPECT_TRUE(cutSolidBySheet(out, m, rays, false));
        std::vector<Piece> pieces;
        for (NaTPolyMesh* p : out) {
            EXPECT_VALID(*p);
            pieces.push_back({p->getTriangleCount(), area(*p) / (scale * scale)});
            delete p;
        }
        return pieces;
    };
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        for (const Line& line : lines) {
            SCOPED_TRACE(line.name);
            const std::vector<Piece> unit = cut(model.tris, line.points, 1);
            ASSERT_EQ(unit.size(), line.pieces);
            EXPECT_GT(unit[0].triangles + (unit.size() > 1 ? unit[1].triangles : 0),
                      static_cast<int>(model.tris.size()));
            for (double scale : {1e-3, 1e2, 1e4}) {
                SCOPED_TRACE(scale);
                const std::vector<Piece> got = cut(model.tris, line.points, scale);
                ASSERT_EQ(got.size(), unit.size());
                for (size_t k = 0; k < got.size(); ++k) {
                    EXPECT_EQ(got[k].triangles, unit[k].triangles) << k;
                    EXPECT_NEAR(got[k].area, unit[k].area, 1e-9 * unit[k].area) << k;
                }
            }
        }
    }
}
