// The metaball surface of one model at the sizes users draw at, from a part in metres to a site
// in millimetres, with the cell chosen in proportion to the model (as a user sets it): once
// scaled back, the surface, its normals and the crossings of rays must not depend on the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaSMetaBallFigure.h"

namespace implicit_scale_test_file {

using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;
using Factor = NaImplicitFactor<Na3DViewImplicitColorParam>;
using Factors = std::vector<std::unique_ptr<Factor>>;

// Where the models sit at unit size: away from the origin, as a part of an assembly does.
const Na3DPoint kHome(21.3, -11.7, 4.5);

// The models below are built at scale s and moved by `place` (see na_scale::kModelPlaces).

// A ball whose surface (the half-value radius) lies 2.03 from its centre.
Factors ballModelAt(double s, const Na3DPoint& place) {
    Factors f;
    const double r = 2.03 * s / NaMetaBallFigure::kHalfValueRadius;
    f.emplace_back(new NaMetaBallFigure(
        1.0, r, 1.0, (kHome + Na3DPoint(0.13, 0.07, -0.11)) * s + place, 0, 0, 0, nullptr));
    return f;
}

// One factor of every kind, blending into one body.
Factors mixedModelAt(double s, const Na3DPoint& place) {
    auto at = [s, place](double x, double y, double z) {
        return (kHome + Na3DPoint(x, y, z)) * s + place;
    };
    Factors f;
    f.emplace_back(new NaMetaBallFigure(1.0, 1.6 * s, 1.0, at(0, 0, 0), 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaBoxFigure(1.0, 2.4 * s, 1.6 * s, 1.2 * s, 0.4 * s, 10, 20, 30, 1.0,
                                       at(1.9, 0.3, 0.1), 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaConeFigure(1.0, 1.1 * s, 2.2 * s, 0.3 * s, 15, 0, 40, 1.0,
                                        at(-0.4, 1.8, 0.2), 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaCylinderFigure(1.0, 0.7 * s, 2.6 * s, 0.25 * s, 80, 10, 0, 1.0,
                                            at(-1.7, -0.9, 0.3), true, true, 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaTorusFigure(1.0, 2.0 * s, 0.2 * s, 30, 60, 0, 1.0, at(0.6, -1.9, -0.4),
                                         0, 0, 0, nullptr));
    f.emplace_back(new NaMetaLineFigure(1.0, 0.5 * s, 0.8 * s, 1.0,
                                        Na3DSegment(at(-2.6, 0.8, -0.6), at(-0.8, 2.4, 1.3)), 0, 0,
                                        0, nullptr));
    f.emplace_back(new NaSMetaBallFigure(1.0, 1.3 * s, 0.6 * s, 0.9 * s, 2, 4, 2, 0, 35, 10, 1.0,
                                         at(1.2, 1.6, -1.1), 0, 0, 0, nullptr));
    return f;
}

// Factors given the smallest values (no rounding, nearly equal radii), and a ball warped by a
// taper, a twist, a bend and a move (the taper and twist as totals over its extent).
Factors sharpModelAt(double s, const Na3DPoint& place) {
    static std::vector<std::unique_ptr<Na3DVImplicitWarp>> warps;
    auto at = [s, place](double x, double y, double z) {
        return (kHome + Na3DPoint(x, y, z)) * s + place;
    };
    Factors f;
    f.emplace_back(new NaMetaBoxFigure(1.0, 2.4 * s, 1.6 * s, 1.2 * s, 0, 10, 20, 30, 1.0,
                                       at(1.9, 0.3, 0.1), 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaConeFigure(1.0, 1.1 * s, 2.2 * s, 0, 15, 0, 40, 1.0,
                                        at(-0.4, 1.8, 0.2), 0, 0, 0, nullptr));
    f.emplace_back(new NaMetaLineFigure(1.0, 0.6 * s, (0.6 + 2e-5) * s, 1.0,
                                        Na3DSegment(at(-2.6, 0.8, -0.6), at(-0.8, 2.4, 1.3)), 0, 0,
                                        0, nullptr));
    auto* ball = new NaMetaBallFigure(1.0, 1.4 * s / NaMetaBallFigure::kHalfValueRadius, 1.0,
                                      at(0.2, -1.6, -0.3), 0, 0, 0, nullptr);
    warps.push_back(std::make_unique<Na3DVImplicitWarp>());
    Na3DVImplicitWarp& warp = *warps.back();
    const float extent = static_cast<float>(2.8 * s);
    warp.setExtent(extent, extent, extent);
    // Shear, scale, rotation, move, taper and twist totals, bend, wring.
    const float values[24] = {0, 0, 0, 1,    1, 1, 0,  0,  0, 0, static_cast<float>(0.1 * s),
                              0, 0, 0, 0.3f, 0, 0, 40, 20, 0, 0, 0,
                              0, 0};
    warp.fromDialogValues(values);
    warp.rebuild();
    ball->setWarp(&warp);
    f.emplace_back(ball);
    return f;
}

Factors ballModel(double s) {
    return ballModelAt(s, Na3DPoint());
}
Factors mixedModel(double s) {
    return mixedModelAt(s, Na3DPoint());
}
Factors sharpModel(double s) {
    return sharpModelAt(s, Na3DPoint());
}

// The cell at unit size: a fine one, as a user chooses for a model of a few units.
constexpr double kCell = 0.25;

struct Surface {
    int polygons = 0;
    double area = 0, volume = 0;
    // Per cell, its vertices and their normals, scaled back to unit size.
    std::map<std::tuple<int, int, int>, std::vector<std::pair<Na3DPoint, Na3DPoint>>> cells;
    std::unique_ptr<Manager> manager;
};

Surface surfaceOf(const Factors& factors, double s, bool smooth,
                  const Na3DPoint& place = Na3DPoint()) {
    Surface out;
    // The lattice's planes miss the factors' centres and surfaces, so that no corner lies on the
    // surface, where rounding would decide its side.
    const Na3DPoint lo = (kHome - Na3DPoint(8.07, 8.03, 8.11)) * s + place;
    const Na3DPoint hi = (kHome + Na3DPoint(8.02, 8.05, 8.09)) * s + place;
    out.manager = std::make_unique<Manager>(hi.x, hi.y, hi.z, lo.x, lo.y, lo.z);
    Manager& m = *out.manager;
    EXPECT_TRUE(m.setCellSize(kCell * s, kCell * s, kCell * s));
    m.m_smooth = smooth;
    for (const auto& f : factors) m.addFactor(f.get());
    m.polygonizeAll();
    std::vector<Manager::Voxel*> cells;
    m.collectCells(cells);
    const Na3DPoint o = kHome * s + place;
    for (const Manager::Voxel* c : cells) {
        auto& list = out.cells[{c->i, c->j, c->k}];
        for (int n = 0; n < c->vertexCount; ++n) {
            const NaImplicitManager_FPoint& v = c->vertices[n];
            list.emplace_back((m.positionOf(v) - place) * (1 / s), Na3DPoint(v.nx, v.ny, v.nz));
        }
        for (int p = 0; p < c->polygonCount; ++p) {
            const NaImplicitManager_Polygon& poly = c->polygons[p];
            ++out.polygons;
            auto at = [&](int k) { return m.positionOf(*poly.vertices[k]) - o; };
            for (int k = 2; k < poly.count; ++k) {
                const Na3DPoint a = at(0), b = at(k - 1), d = at(k);
                out.area += crossProduct(b - a, d - a).length() / 2 / (s * s);
                out.volume += dotProduct(a, crossProduct(b, d)) / 6 / (s * s * s);
            }
        }
    }
    return out;
}

// The largest distance between the vertices, and between their normals, of two surfaces cell by
// cell; false, with a failure, where the second lacks a cell of the first or holds another number
// of vertices in it.
bool vertexDifferences(const Surface& a, const Surface& b, double& farthest, double& widest) {
    farthest = widest = 0;
    for (const auto& [key, list] : a.cells) {
        auto it = b.cells.find(key);
        if (it == b.cells.end() || it->second.size() != list.size()) {
            ADD_FAILURE() << "cell " << std::get<0>(key) << ", " << std::get<1>(key) << ", "
                          << std::get<2>(key) << " differs";
            return false;
        }
        for (size_t n = 0; n < list.size(); ++n) {
            farthest = std::max(farthest, (it->second[n].first - list[n].first).length());
            widest = std::max(widest, (it->second[n].second - list[n].second).length());
        }
    }
    return true;
}

}  // namespace implicit_scale_test_file

using namespace implicit_scale_test_file;

TEST(ImplicitScale, TheSurfaceIsTheSameShapeAtEverySize) {
    struct Case {
        const char* name;
        std::function<Factors(double)> model;
    };
    const Case cases[] = {{"ball", ballModel},
                          {"one factor of each kind", mixedModel},
                          {"sharp and warped factors", sharpModel}};
    for (const Case& c : cases) {
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (smooth ? ", smooth" : ", flat"));
            const Factors unitFactors = c.model(1);
            const Surface unit = surfaceOf(unitFactors, 1, smooth);
            ASSERT_GT(unit.polygons, 200);
            for (double s : na_scale::kModelScales) {
                SCOPED_TRACE(testing::Message() << "scale " << s);
                const Factors factors = c.model(s);
                const Surface at = surfaceOf(factors, s, smooth);
                EXPECT_EQ(at.polygons, unit.polygons);
                EXPECT_NEAR(at.area, unit.area, 1e-4 * unit.area);
                EXPECT_NEAR(at.volume, unit.volume, 1e-4 * unit.volume);
                ASSERT_EQ(at.cells.size(), unit.cells.size());
                // Vertex by vertex: placed alike (a snap to a corner moves a vertex by at most a
                // thousandth of a cell), and, drawn smoothly, with the same normal (up to the
                // rounding of single-precision lattice points some 80 cells from the origin; drawn
                // flat, the vertices have none).
                double farthest = 0, widest = 0;
                ASSERT_TRUE(vertexDifferences(unit, at, farthest, widest));
                EXPECT_LT(farthest, 2e-3 * kCell);
                EXPECT_LT(widest, 0.03);
            }
        }
    }
}

TEST(ImplicitScale, RaysMeetTheSurfaceAtTheSamePlaceAtEverySize) {
    const Factors unitFactors = mixedModel(1);
    const Surface unit = surfaceOf(unitFactors, 1, true);
    // Rays from outside towards the model, a pick ray's length (the view's depth) apart.
    const Na3DPoint directions[] = {{0.3, 0.1, -1}, {-1, 0.2, 0.05}, {0.4, -1, 0.3},
                                    {0, 0, 1},      {1e-7, 1, 0},    {0.7, 0.7, -0.1}};
    struct Hit {
        bool found;
        Na3DPoint at, normal;
    };
    auto shoot = [](Manager& m, double s, const Na3DPoint& direction) {
        const Na3DPoint d = direction * (1 / direction.length()) * (40 * s);
        const Na3DPoint origin = (kHome + Na3DPoint(0.2, 0.1, -0.1)) * s - d * 0.5;
        Hit hit{false, {}, {}};
        double t = 0;
        hit.found = m.intersectRay(t, hit.normal, origin, d);
        hit.at = (origin + d * t) * (1 / s);
        return hit;
    };
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        const Factors factors = mixedModel(s);
        Surface at = surfaceOf(factors, s, true);
        for (const Na3DPoint& d : directions) {
            const Hit a = shoot(*unit.manager, 1, d), b = shoot(*at.manager, s, d);
            ASSERT_TRUE(a.found);
            ASSERT_TRUE(b.found);
            EXPECT_LT((a.at - b.at).length(), 1e-4 * kCell);
            EXPECT_NEAR(b.normal.length(), 1, 1e-6);
            EXPECT_LT((a.normal - b.normal).length(), 0.02);
        }
    }
}

TEST(ImplicitScale, TheSurfaceAndItsRaysAreTheSameAtEveryPlace) {
    // The models at unit size with the cell of a few units' model, at the origin and moved to a
    // building's height, to a site's coordinates and thousands of kilometres out.
    struct Case {
        const char* name;
        std::function<Factors(double, const Na3DPoint&)> model;
        bool rays;  // whether the rays below all meet it
    };
    const Case cases[] = {{"ball", ballModelAt, false},
                          {"one factor of each kind", mixedModelAt, true},
                          {"sharp and warped factors", sharpModelAt, false}};
    const Na3DPoint directions[] = {{0.3, 0.1, -1}, {-1, 0.2, 0.05}, {0.4, -1, 0.3}, {0, 0, 1}};
    auto shoot = [](Manager& m, const Na3DPoint& place, const Na3DPoint& direction,
                    Na3DPoint& at, Na3DPoint& normal) {
        const Na3DPoint d = direction * (40 / direction.length());
        const Na3DPoint origin = kHome + Na3DPoint(0.2, 0.1, -0.1) + place - d * 0.5;
        double t = 0;
        const bool found = m.intersectRay(t, normal, origin, d);
        at = origin + d * t - place;
        return found;
    };
    for (const Case& c : cases) {
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (smooth ? ", smooth" : ", flat"));
            const Factors homeFactors = c.model(1, Na3DPoint());
            const Surface home = surfaceOf(homeFactors, 1, smooth);
            ASSERT_GT(home.polygons, 200);
            for (const na_scale::ModelPlace& place : na_scale::kModelPlaces) {
                SCOPED_TRACE(place.name);
                const Factors factors = c.model(1, place.offset);
                const Surface at = surfaceOf(factors, 1, smooth, place.offset);
                EXPECT_EQ(at.polygons, home.polygons);
                EXPECT_NEAR(at.area, home.area, 1e-5 * home.area);
                EXPECT_NEAR(at.volume, home.volume, 1e-5 * home.volume);
                ASSERT_EQ(at.cells.size(), home.cells.size());
                double farthest = 0, widest = 0;
                ASSERT_TRUE(vertexDifferences(home, at, farthest, widest));
                // Vertices where the model at home has them, to a few units in the last place
                // of its single-precision vertices (some 25 units from the origin), and normals
                // as there, to what the factors' single-precision offsets from their centres
                // leave of a difference over the normals' step.
                EXPECT_LT(farthest, 2e-5 * kCell);
                EXPECT_LT(widest, 0.02);
                if (!smooth || !c.rays) continue;
                for (const Na3DPoint& d : directions) {
                    Na3DPoint a, an, b, bn;
                    ASSERT_TRUE(shoot(*home.manager, Na3DPoint(), d, a, an));
                    ASSERT_TRUE(shoot(*at.manager, place.offset, d, b, bn));
                    EXPECT_LT((a - b).length(), 1e-5 * kCell);
                    EXPECT_LT((an - bn).length(), 1e-3);
                }
            }
        }
    }
}
