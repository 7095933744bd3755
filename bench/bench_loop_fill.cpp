// The fill of closed outlines of many points, at growing sizes: a comb and a wavy circle, by the
// loop triangulation alone and by the whole fill of the polyline command (projection,
// triangulation and the flips towards Delaunay). Each size reports its processor time, its
// growth over the size before (a time ratio near the square of the size ratio is quadratic) and
// the triangles made and missing (a simple polygon of n points has n - 2).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "NaTestOutlines.h"
#include "commands/NaPolyLineCommands.h"
#include "mesh/NaPolyLine.h"

namespace {

const char* const kLoopFillShapes[] = {"comb", "wavy circle"};

NaPolyLine loopFillOutline(int shape, int n) {
    std::vector<Na3DPoint> points =
        shape == 0 ? na_outline::comb(n + 2) : na_outline::wavyCircle(n);
    points.push_back(points.front());
    NaPolyLine loop;
    loop.setPoints(points);
    return loop;
}

void loopFillReport(benchmark::State& state, const std::string& family, int points,
                    size_t triangles, double seconds) {
    state.counters["points"] = points;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["missing"] = static_cast<double>(points - 2) - static_cast<double>(triangles);
    benchReportGrowth(state, family, points, seconds);
}

// Na3DLoops<T>::Triangulation of one closed loop.
void BM_LoopTriangulationGrowth(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    NaPolyLine loop = loopFillOutline(shape, static_cast<int>(state.range(1)));
    size_t triangles = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<int> a, b, c;
        const double start = benchProcessSeconds();
        loop.Triangulation(a, b, c);
        seconds = benchProcessSeconds() - start;
        triangles = a.size();
    }
    loopFillReport(state, std::string("triangulation ") + kLoopFillShapes[shape],
                   loop.getPointCount(), triangles, seconds);
}

// The triangles of "内部に三角形メッシュ作成" for one closed polyline, with the default plane.
void BM_PolyLineFillGrowth(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const NaPolyLine loop = loopFillOutline(shape, static_cast<int>(state.range(1)));
    size_t triangles = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = benchProcessSeconds();
        triangles = NaPolyLineCommands::fillTriangles(loop, NaFaceInPLineOptions{}).size();
        seconds = benchProcessSeconds() - start;
    }
    loopFillReport(state, std::string("fill ") + kLoopFillShapes[shape], loop.getPointCount(),
                   triangles, seconds);
}

}  // namespace

BENCHMARK(BM_LoopTriangulationGrowth)
    ->ArgsProduct({{0, 1}, {3000, 10000, 30000, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyLineFillGrowth)
    ->ArgsProduct({{0, 1}, {3000, 10000, 30000, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
