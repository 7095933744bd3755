// Booleans of two kinds of input whose triangles the box search finds awkward, each at growing
// sizes, moved into the kernel's coordinates as the Boolean command moves them:
//
// - a torus revolved by the revolution tool from a circle of n points in d steps (3 steps give
//   slivers whose long sides meet at a sharp corner), with a box across one of its bands: union
//   and intersection;
// - two cone stages whose bottom caps lie in one plane around one centre, a small one standing
//   on a large one and turned half a sector (every cap triangle of both has the centre as a
//   corner): their intersection.
//
// Each size prints whether the operations succeeded, the pieces and their volume, the
// processor time with its growth over the size before, and the peak resident memory the
// operations reach above what the process held before them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchBoolean.h"
#include "BenchGrowth.h"
#include "SolidShapes.h"
#include "commands/NaBooleanCommand.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/generate/NaRevolutionBuilders.h"

namespace {

struct FansResult {
    bool ok = false;
    size_t pieces = 0;
    double volume = 0;
};

FansResult fansRun(const NaTSolidBase<char>& a, const NaTSolidBase<char>& b, int kind) {
    FansResult r;
    std::vector<NaTSolidBase<char>*> out1, out2;
    r.ok = booleanOperationOfSolids(out1, out2, a, b, kind);
    for (auto* list : {&out1, &out2})
        for (NaTSolidBase<char>* s : *list) {
            ++r.pieces;
            r.volume += solid_shapes::volume(*s);
            delete s;
        }
    return r;
}

void BM_RevolvedTorusAndBox(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), steps = static_cast<int>(state.range(1));
    std::vector<Na3DPoint> circle;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n;
        circle.emplace_back(3 + std::cos(a), 0, std::sin(a));
    }
    NaPolyLine profile;
    profile.setPoints(circle);
    NaRevolutionParams turn;
    turn.divisions = steps;
    turn.axisDirection = Na3DPoint(0, 0, 1);
    NaTPolyMesh torus;
    revolvePolyLine(torus, profile, turn);
    NaTSolidBase<char> box;
    solid_shapes::build(box, solid_shapes::box({-1, -3, -0.5}, {1, -1, 0.5}));
    benchBooleanNormalise(torus, box);
    FansResult inter, uni;
    double seconds = 0;
    const double before = benchResetPeakMB();
    for (auto _ : state) {
        const double t0 = benchProcessSeconds();
        inter = fansRun(torus, box, 1);
        uni = fansRun(torus, box, 2);
        seconds = benchProcessSeconds() - t0;
        state.SetIterationTime(seconds);
    }
    const double peak = benchPeakMB() - before;
    benchReportGrowth(state, "torus in " + std::to_string(steps) + " steps", n, seconds);
    std::printf(
        "torus %5d x %-2d  intersection %s %zu pieces %.6e  union %s %zu pieces %.6e  "
        "processor %8.1f ms  peak %7.1f MB\n",
        n, steps, inter.ok ? "ok" : "FAILED", inter.pieces, inter.volume, uni.ok ? "ok" : "FAILED",
        uni.pieces, uni.volume, 1000 * seconds, peak);
    std::fflush(stdout);
    state.counters["both_ok"] = inter.ok && uni.ok ? 1 : 0;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_RevolvedTorusAndBox)
    ->Args({1000, 3})
    ->Args({3000, 3})
    ->Args({10000, 3})
    ->Args({3000, 12})
    ->Apply(benchGrowthRuns);

void BM_FannedCapsIntersection(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    NaTSolidBase<char> large, small;
    solid_shapes::build(large, solid_shapes::coneStage(k, 10, 5, -5, 10, 0));
    solid_shapes::build(small, solid_shapes::coneStage(k, 5, 2.5, -5, 5, 0.5));
    benchBooleanNormalise(large, small);
    FansResult inter;
    double seconds = 0;
    const double before = benchResetPeakMB();
    for (auto _ : state) {
        const double t0 = benchProcessSeconds();
        inter = fansRun(large, small, 1);
        seconds = benchProcessSeconds() - t0;
        state.SetIterationTime(seconds);
    }
    const double peak = benchPeakMB() - before;
    benchReportGrowth(state, "fanned caps", k, seconds);
    std::printf(
        "caps  %6d sectors  intersection %s %zu pieces %.6e  processor %8.1f ms  "
        "peak %7.1f MB\n",
        k, inter.ok ? "ok" : "FAILED", inter.pieces, inter.volume, 1000 * seconds, peak);
    std::fflush(stdout);
    state.counters["pieces"] = static_cast<double>(inter.pieces);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_FannedCapsIntersection)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Apply(benchGrowthRuns);

}  // namespace
