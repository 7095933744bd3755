// Subdivision surfaces of one control mesh at the sizes users draw at, from a part in metres to a
// site in millimetres: once scaled back, the display mesh, its normals and the edits that judge
// directions and coincident points must not depend on the size.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "subdiv/SubdivFixtures.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace subdiv_scale_test_file {

using namespace subdivtest;

// Where the models sit at unit size: away from the origin, as a part of an assembly does.
const Na3DPoint kHome(21.3, -11.7, 4.5);

MeshData scaledMesh(MeshData m, double s) {
    for (Na3DPoint& p : m.points) p = (kHome + p) * s;
    return m;
}

// A rounded cage of 24 quads around the middle of a cube of side 4, its corners on a sphere.
MeshData roundedCage() {
    MeshData m;
    std::map<std::tuple<int, int, int>, int> ids;
    auto id = [&](int x, int y, int z) {
        auto [it, added] = ids.emplace(std::make_tuple(x, y, z), static_cast<int>(m.points.size()));
        if (added) {
            const Na3DPoint p(x - 1.0, y - 1.0, z - 1.0);
            m.points.push_back(p * (2.0 / p.length()));
        }
        return it->second;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    auto P = [&](int u, int v) {
                        int c[3];
                        c[axis] = side * 2;
                        c[(axis + 1) % 3] = u;
                        c[(axis + 2) % 3] = v;
                        return id(c[0], c[1], c[2]);
                    };
                    std::vector<int> q = {P(a, b), P(a + 1, b), P(a + 1, b + 1), P(a, b + 1)};
                    if (side == 0) std::reverse(q.begin() + 1, q.end());
                    m.faces.push_back(q);
                }
    return m;
}

// A latitude-longitude sphere of radius about 2 cut into triangles, every quad by its diagonal;
// its points are moved a little each, so that no two sides of a triangle are of one length and
// the pairing does not hang on rounding.
MeshData triangulatedSphere(int lat, int lon) {
    MeshData m;
    for (int i = 1; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const double t = M_PI * (i + 0.1 * std::sin(3.1 * j + 1.7 * i)) / lat;
            const double p = 2 * M_PI * (j + 0.1 * std::cos(2.3 * i + 1.3 * j)) / lon;
            const double r = 2 * (1 + 0.002 * std::sin(5.3 * i + 7.1 * j));
            m.points.emplace_back(r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p),
                                  r * std::cos(t));
        }
    const int north = static_cast<int>(m.points.size());
    m.points.emplace_back(0, 0, 2);
    m.points.emplace_back(0, 0, -2);
    auto at = [lon](int i, int j) { return (i - 1) * lon + (j % lon); };
    for (int j = 0; j < lon; ++j) {
        m.faces.push_back({north, at(1, j), at(1, j + 1)});
        m.faces.push_back({north + 1, at(lat - 1, j + 1), at(lat - 1, j)});
        for (int i = 1; i + 1 < lat; ++i) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return m;
}

std::unique_ptr<NaSDivSurfFigure> figureOf(const MeshData& d) {
    auto s = std::make_unique<NaSDivSurfFigure>(7);
    EXPECT_TRUE(s->setFaceData(d.points, d.faces, {}, {}));
    s->rebuildIndexTables();
    return s;
}

// The display mesh of the control mesh at the level, as the figure makes it.
void makeDisplay(NaSDivSurfDrawFigure& display, const MeshData& d, int level) {
    const auto c = figureOf(d);
    display.load(*c, level > 0);
    for (int i = 1; i < level; ++i) display.refine();
    display.buildFaceIndex();
    if (level > 0) display.recalcNormals();
}

// Every grid point of the display mesh at the level, scaled back, with its normal.
std::vector<std::pair<Na3DPoint, Na3DPoint>> displayOf(const MeshData& d, int level, double s) {
    NaSDivSurfDrawFigure display(7);
    makeDisplay(display, d, level);
    std::vector<std::pair<Na3DPoint, Na3DPoint>> out;
    for (int f = 0; f < display.displayFaceCount(); ++f) {
        const auto g = display.getFaceGrids(f);
        for (int k = 0; k < g.n * g.n; ++k)
            out.emplace_back(Na3DPoint(g.x[k], g.y[k], g.z[k]) * (1 / s),
                             Na3DPoint(g.nx[k], g.ny[k], g.nz[k]));
    }
    return out;
}

// Every grid point of the display mesh at the level, as the model's points moved by `place`
// give it, moved back: through the grids with the mesh's origin (as drawing reads them) and
// through the triangles (as the renderer reads them), with the normals.
struct PlacedDisplay {
    std::vector<std::pair<Na3DPoint, Na3DPoint>> grid;
    std::vector<Na3DPoint> corners;
};
PlacedDisplay displayAt(const MeshData& d, int level, const Na3DPoint& place) {
    MeshData m = d;
    for (Na3DPoint& p : m.points) p = p + place;
    NaSDivSurfDrawFigure display(7);
    makeDisplay(display, m, level);
    PlacedDisplay out;
    for (int f = 0; f < display.displayFaceCount(); ++f) {
        const auto g = display.getFaceGrids(f);
        for (int k = 0; k < g.n * g.n; ++k)
            out.grid.emplace_back(g.origin + Na3DPoint(g.x[k], g.y[k], g.z[k]) - place,
                                  Na3DPoint(g.nx[k], g.ny[k], g.nz[k]));
    }
    for (int e = 0; e < display.triangleCount(); ++e) {
        Na3DPoint p[3], n[3];
        const NaSubdivTexArray* tex = nullptr;
        int64_t sub = 0;
        float s0, s1, t0, t1;
        display.getTriangle(e, p, n, tex, sub, s0, s1, t0, t1);
        for (const Na3DPoint& q : p) out.corners.push_back(q - place);
    }
    return out;
}

int openSideCount(const NaHalfEdgeStructBase& m) {
    int n = 0;
    for (auto* h : halfEdges(m)) n += h->twin ? 0 : 1;
    return n;
}

}  // namespace subdiv_scale_test_file

using namespace subdiv_scale_test_file;

TEST(SubdivScale, DisplayNormalsAreTheSameAtEverySize) {
    // Level 0 draws the control faces flat; level 6 is the finest a user can choose.
    for (int level : {0, 3, 6}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const auto unit = displayOf(scaledMesh(roundedCage(), 1), level, 1);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s);
            const auto at = displayOf(scaledMesh(roundedCage(), s), level, s);
            ASSERT_EQ(at.size(), unit.size());
            double farthest = 0, widest = 0, shortest = 2;
            for (size_t k = 0; k < at.size(); ++k) {
                farthest = std::max(farthest, (at[k].first - unit[k].first).length());
                widest = std::max(widest, (at[k].second - unit[k].second).length());
                shortest = std::min(shortest, at[k].second.length());
            }
            // The grids are floats about 25 units from the origin at unit size.
            EXPECT_LT(farthest, 1e-5);
            EXPECT_LT(widest, 1e-3);
            EXPECT_GT(shortest, 1 - 1e-5);
        }
    }
}

TEST(SubdivScale, DisplayPointsAndNormalsAreTheSameAtEveryPlace) {
    // The cage about 25 units from the origin, and moved to a building's height, to a site's
    // coordinates and thousands of kilometres out: its display points where those of the cage
    // at home are (to a few units in the last place of the home's floats: about a millionth of
    // its size), and its normals as there, none of them lost.
    for (int level : {0, 3, 6}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const PlacedDisplay home = displayAt(scaledMesh(roundedCage(), 1), level, Na3DPoint());
        for (const na_scale::ModelPlace& place : na_scale::kModelPlaces) {
            SCOPED_TRACE(place.name);
            const PlacedDisplay at =
                displayAt(scaledMesh(roundedCage(), 1), level, place.offset);
            ASSERT_EQ(at.grid.size(), home.grid.size());
            ASSERT_EQ(at.corners.size(), home.corners.size());
            double farthest = 0, widest = 0, shortest = 2, corner = 0;
            for (size_t k = 0; k < at.grid.size(); ++k) {
                farthest = std::max(farthest, (at.grid[k].first - home.grid[k].first).length());
                widest = std::max(widest, (at.grid[k].second - home.grid[k].second).length());
                shortest = std::min(shortest, at.grid[k].second.length());
            }
            for (size_t k = 0; k < at.corners.size(); ++k)
                corner = std::max(corner, (at.corners[k] - home.corners[k]).length());
            EXPECT_LT(farthest, 1e-5);
            EXPECT_LT(corner, 1e-5);
            EXPECT_LT(widest, 1e-3);
            EXPECT_GT(shortest, 1 - 1e-5);
        }
    }
}

TEST(SubdivScale, EditsJudgeDirectionsAndCoincidentPointsAlikeAtEverySize) {
    // Triangle pairs of a fine sphere join into quads, their normals judged by angle.
    auto quadsAt = [](double s) {
        auto sphere = figureOf(scaledMesh(triangulatedSphere(96, 192), s));
        sphere->mergeTrianglePairsToQuads(10, nullptr);
        EXPECT_TRUE(valid(*sphere));
        return sphere->faceCount();
    };
    // Most of the 2 x 192 x 95 triangles pair up.
    const int quads = quadsAt(1);
    EXPECT_LT(quads, 0.6 * 2 * 192 * 95);
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        EXPECT_EQ(quadsAt(s), quads);

        // A thickness moves the copy's vertices along their fans' normals.
        const MeshData cap{{{0, 0, 0}, {1, 0, 0.02}, {1, 1, 0.05}, {0, 1, 0.03}, {0.5, 0.5, 0.1}},
                           {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}};
        MeshData fine = cap;
        for (Na3DPoint& p : fine.points) p = p * 1e-3;
        auto thick = figureOf(scaledMesh(fine, s));
        std::vector<int> moved;
        std::vector<Na3DPoint> directions;
        std::vector<double> factors;
        thick->giveThickness(moved, directions, factors, 1);
        ASSERT_EQ(directions.size(), 5u);
        for (const Na3DPoint& d : directions) {
            EXPECT_NEAR(d.length(), 1, 1e-9);
            EXPECT_GT(d.z, 0.9);
        }

        // Two halves of a fine grid meet along a border and weld there, and only there.
        MeshData left, right;
        const double step = 3e-5;
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) {
                left.points.emplace_back(i * step, j * step * 1.3, 0);
                right.points.emplace_back((i + 4) * step, j * step * 1.3, 0);
            }
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const int a = j * 5 + i;
                left.faces.push_back({a, a + 1, a + 6, a + 5});
                right.faces.push_back({a, a + 1, a + 6, a + 5});
            }
        auto joined = figureOf(scaledMesh(left, s));
        joined->merge(*figureOf(scaledMesh(right, s)), true);
        ASSERT_TRUE(valid(*joined));
        EXPECT_EQ(joined->vertexCount(), 45);
        EXPECT_EQ(openSideCount(*joined), 24);

        // A line of sight across a fine grid of quads (seen from above, its front faces only)
        // cuts the quads it crosses in two.
        MeshData grid;
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 6; ++i) grid.points.emplace_back(i * 2e-4, j * 2.5e-4, 0);
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) {
                const int a = j * 7 + i;
                grid.faces.push_back({a, a + 1, a + 8, a + 7});
            }
        auto cutGrid = figureOf(scaledMesh(grid, s));
        std::vector<Na3DSegment> sight;
        for (const double y : {-1e-4, 1.6e-3}) {
            const Na3DPoint top = (kHome + Na3DPoint(5.3e-4, y, 0.01)) * s;
            const Na3DPoint bottom = (kHome + Na3DPoint(5.3e-4 + 0.1e-4, y, -0.01)) * s;
            sight.emplace_back(top, bottom);
        }
        ASSERT_TRUE(cutGrid->cut(sight, true, true));
        ASSERT_TRUE(valid(*cutGrid));
        EXPECT_EQ(cutGrid->faceCount(), 42);
        EXPECT_EQ(cutGrid->vertexCount(), 49 + 7);
    }
}
