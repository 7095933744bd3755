// Adding metaballs one at a time, as the document does when it opens or pastes a scene (the
// surface is built once afterwards), along a line and row by row over a flat sheet: the cost of
// keeping the factor index around a scene that keeps growing. Balls of the add tool's default
// size (visible radius 10) 15 units apart, cells of the document's default 3; the polygon count
// of the surface built afterwards (not timed) shows that the surface stays the same.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"

namespace {
using MetaManager = NaImplicitManager<Na3DViewImplicitColorParam>;
constexpr double kMetaHalf = 0.4542020189;

std::vector<std::unique_ptr<NaMetaBallFigure>> metaBallsAt(const std::vector<Na3DPoint>& at) {
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
    for (const Na3DPoint& p : at)
        balls.push_back(std::make_unique<NaMetaBallFigure>(1.0, 10 / kMetaHalf, 1.0, p, 200, 200,
                                                           200, nullptr));
    return balls;
}

// Adds every ball, the polygoniser made around the first ball as the document makes it; returns
// the seconds taken, and the polygon count of the surface built afterwards.
double addOneByOne(const std::vector<std::unique_ptr<NaMetaBallFigure>>& balls, int& polygons) {
    const auto start = std::chrono::steady_clock::now();
    double b[6];
    balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    MetaManager m(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2, b[3] - 1000.2, b[4] - 1000.2,
                  b[5] - 1000.2);
    m.setCellSize(3, 3, 3);
    for (const auto& ball : balls) m.addFactor(ball.get());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.polygonizeAll();
    polygons = m.getPolygonCount();
    return seconds;
}

void runAdding(benchmark::State& state, const std::string& family,
               const std::vector<Na3DPoint>& at) {
    const auto balls = metaBallsAt(at);
    int polygons = 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = addOneByOne(balls, polygons);
        state.SetIterationTime(seconds);
    }
    state.counters["polygons"] = polygons;
    benchReportGrowth(state, family, static_cast<double>(at.size()), seconds);
}

void BM_MetaballAddAlongALine(benchmark::State& state) {
    std::vector<Na3DPoint> at;
    for (int n = 0; n < state.range(0); ++n) at.emplace_back(15.0 * n, 0, 0);
    runAdding(state, "line", at);
}
BENCHMARK(BM_MetaballAddAlongALine)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A sheet 100 balls wide, filled row by row.
void BM_MetaballAddOverASheet(benchmark::State& state) {
    std::vector<Na3DPoint> at;
    for (int n = 0; n < state.range(0); ++n) at.emplace_back(15.0 * (n % 100), 15.0 * (n / 100), 0);
    runAdding(state, "sheet", at);
}
BENCHMARK(BM_MetaballAddOverASheet)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

double metaThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Balls on a cubic lattice that fills a volume, `spacing` apart: 15 (their boxes, 44 wide,
// overlap many neighbours and the balls blend into one block) or 60 (every box stands apart).
// Times the adding alone, as the other families do, and also reports the processor time of it
// and its growth over the size before (the machine may be shared).
void BM_MetaballAddFillingAVolume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double spacing = static_cast<double>(state.range(1));
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n)) - 1e-9));
    std::vector<Na3DPoint> at;
    for (int k = 0; k < n; ++k)
        at.emplace_back(spacing * (k % side), spacing * ((k / side) % side),
                        spacing * (k / (side * side)));
    const auto balls = metaBallsAt(at);
    int polygons = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        double b[6];
        balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        MetaManager m(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2, b[3] - 1000.2, b[4] - 1000.2,
                      b[5] - 1000.2);
        m.setCellSize(3, 3, 3);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = metaThreadCpuSeconds();
        for (const auto& ball : balls) m.addFactor(ball.get());
        cpu = metaThreadCpuSeconds() - cpuStart;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        m.polygonizeAll();
        polygons = m.getPolygonCount();
    }
    state.counters["polygons"] = polygons;
    state.counters["cpu_ms"] = 1000 * cpu;
    const std::string family = "volume " + std::to_string(state.range(1));
    static std::map<std::string, std::pair<int, double>> previousCpu;
    auto& last = previousCpu[family];
    if (last.first > 0) state.counters["cpu_ratio"] = cpu / last.second;
    last = {n, cpu};
    benchReportGrowth(state, family, static_cast<double>(n), seconds);
}
BENCHMARK(BM_MetaballAddFillingAVolume)
    ->Args({1000, 15})
    ->Args({3000, 15})
    ->Args({10000, 15})
    ->Args({30000, 15})
    ->Args({1000, 60})
    ->Args({3000, 60})
    ->Args({10000, 60})
    ->Args({30000, 60})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
