// The metaball polygoniser on the scene of the approximation default: 100 balls of visible
// radius 10 on a 10 x 10 grid 15 units apart, cells of 2.0.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "BenchGrowth.h"
#include "ReferenceMarchingCubes.h"

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"

namespace {
using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;
constexpr double kHalf = 0.4542020189;

struct Grid {
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
    std::unique_ptr<Manager> manager;

    explicit Grid(bool smooth) {
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                balls.push_back(std::make_unique<NaMetaBallFigure>(1.0, 10 / kHalf, 1.0,
                                                                   Na3DPoint(15.0 * i, 15.0 * j, 0),
                                                                   200, 200, 200, nullptr));
        // Around the first ball, as the document makes it.
        double b[6];
        balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        manager = std::make_unique<Manager>(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2,
                                            b[3] - 1000.2, b[4] - 1000.2, b[5] - 1000.2);
        manager->setCellSize(2.0, 2.0, 2.0);
        manager->m_smooth = smooth;
        for (auto& ball : balls) manager->addFactor(ball.get());
    }
};

void BM_MetaballFullBuild(benchmark::State& state) {
    Grid grid(state.range(0) != 0);
    for (auto _ : state) {
        grid.manager->polygonizeAll();
        benchmark::DoNotOptimize(grid.manager->getPolygonCount());
    }
    state.counters["polygons"] = grid.manager->getPolygonCount();
}
BENCHMARK(BM_MetaballFullBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One ball moved by 5 units and the surface repaired: the step a move tool's flush takes.
void BM_MetaballMoveOneIncremental(benchmark::State& state) {
    Grid grid(state.range(0) != 0);
    grid.manager->polygonizeAll();
    NaMetaBallFigure* ball = grid.balls[44].get();
    double direction = 5;
    for (auto _ : state) {
        grid.manager->removeFactor(ball);
        Na3DPoint c = ball->getCentrePoint();
        c.x += direction;
        direction = -direction;
        ball->setCentre(c);
        grid.manager->addFactor(ball);
        benchmark::DoNotOptimize(grid.manager->update());
    }
}
BENCHMARK(BM_MetaballMoveOneIncremental)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ray query of a pick through the middle of the grid.
void BM_MetaballPickRay(benchmark::State& state) {
    Grid grid(false);
    grid.manager->polygonizeAll();
    for (auto _ : state) {
        double t = 0;
        Na3DPoint n;
        benchmark::DoNotOptimize(
            grid.manager->intersectRay(t, n, Na3DPoint(67, 67, 100), Na3DPoint(0, 0, -200)));
    }
}
BENCHMARK(BM_MetaballPickRay)->Unit(benchmark::kMillisecond);

// Triangles, area, enclosed volume and closedness (every directed edge met once the other way).
struct SurfaceFigures {
    long long triangles = 0;
    double area = 0, volume = 0;
    bool closed = true;
};

SurfaceFigures figuresOf(const std::vector<float>& p, const std::vector<int>& tri) {
    SurfaceFigures s;
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const float* a = &p[3 * tri[t]];
        const float* b = &p[3 * tri[t + 1]];
        const float* c = &p[3 * tri[t + 2]];
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        s.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        s.volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
                     double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
                     double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                    6;
        ++s.triangles;
        for (int e = 0; e < 3; ++e) {
            const int x = tri[t + e], y = tri[t + (e + 1) % 3];
            if (x == y) continue;
            if (x < y)
                ++edges[{x, y}];
            else
                --edges[{y, x}];
        }
    }
    for (const auto& e : edges)
        if (e.second != 0) s.closed = false;
    return s;
}

// Our surface fanned into triangles, the vertices of neighbouring cells welded by position.
SurfaceFigures figuresOf(Manager& m) {
    std::map<std::tuple<float, float, float>, int> ids;
    std::vector<float> p;
    std::vector<int> tri;
    auto id = [&](const NaImplicitManager_FPoint* v) {
        auto [it, added] = ids.emplace(std::make_tuple(v->x, v->y, v->z), int(p.size() / 3));
        if (added) p.insert(p.end(), {v->x, v->y, v->z});
        return it->second;
    };
    int count = 0;
    NaImplicitManager_Polygon** polygons = m.getAllPolygons(count);
    for (int k = 0; k < count; ++k)
        for (int v = 1; v + 1 < polygons[k]->count; ++v)
            tri.insert(tri.end(), {id(polygons[k]->vertices[0]), id(polygons[k]->vertices[v]),
                                   id(polygons[k]->vertices[v + 1])});
    delete[] polygons;
    return figuresOf(p, tri);
}

// Ours against a plain marching cubes over the same field and cells (the full rebuild of the
// scene above, flat and with smooth normals), alternating within each iteration; the counters
// give each side's mean time (the thread's processor time: the machine may be shared), ours / reference, and the two surfaces' triangle counts, relative
// area and volume differences and closedness.
void BM_MetaballAgainstPlainMarchingCubes(benchmark::State& state) {
    const bool smooth = state.range(0) != 0;
    Grid grid(smooth);
    std::vector<NaImplicitFactor<Na3DViewImplicitColorParam>*> factors;
    for (auto& b : grid.balls) factors.push_back(b.get());
    const double origin[3] = {grid.manager->m_lattice[3], grid.manager->m_lattice[4],
                              grid.manager->m_lattice[5]};
    NaRefMarchingCubes<Na3DViewImplicitColorParam> ref;
    double ours = 0, peer = 0;
    long long runs = 0;
    for (auto _ : state) {
        const double a = benchThreadSeconds();
        grid.manager->polygonizeAll();
        benchmark::DoNotOptimize(grid.manager->getPolygonCount());
        const double b = benchThreadSeconds();
        ref.run(factors, origin, grid.manager->m_cellSize, grid.manager->m_iso,
                grid.manager->m_snap, smooth);
        benchmark::DoNotOptimize(ref.tri.data());
        peer += benchThreadSeconds() - b;
        ours += b - a;
        ++runs;
    }
    const SurfaceFigures o = figuresOf(*grid.manager), r = figuresOf(ref.p, ref.tri);
    state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(runs);
    state.counters["ref_ms"] = 1e3 * peer / static_cast<double>(runs);
    state.counters["ours/ref"] = ours / peer;
    state.counters["ours_tri"] = static_cast<double>(o.triangles);
    state.counters["ref_tri"] = static_cast<double>(r.triangles);
    state.counters["d_area"] = std::fabs(o.area - r.area) / r.area;
    state.counters["d_volume"] = std::fabs(o.volume - r.volume) / r.volume;
    state.counters["closed"] = o.closed && r.closed ? 1 : 0;
}
BENCHMARK(BM_MetaballAgainstPlainMarchingCubes)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
}  // namespace
