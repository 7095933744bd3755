// Constrained planar triangulation of random points with 10^3 constraint segments.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaPlanarTriangulation.h"
#include "mesh/NaSimplexKernel.h"

namespace {

struct BenchInput {
    std::vector<Na2DPoint> points;
    std::vector<int> starts, ends, values;
};

// n random points in [0, 1000]^2 and one segment inside each of 32 x 32 cells (1024 segments
// that cannot cross). Points closer than 1e-3 to a segment are left out so that the segments
// form a clean planar graph.
BenchInput makeInput(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, 1);
    BenchInput in;
    const int cells = 32;
    const double size = 1000.0 / cells;
    const int perCell = std::max(1, n / (cells * cells));
    for (int ci = 0; ci < cells; ++ci)
        for (int cj = 0; cj < cells; ++cj) {
            const double x0 = ci * size, y0 = cj * size;
            const Na2DPoint a(x0 + size * (0.05 + 0.9 * u(rng)), y0 + size * (0.05 + 0.9 * u(rng)));
            const Na2DPoint b(x0 + size * (0.05 + 0.9 * u(rng)), y0 + size * (0.05 + 0.9 * u(rng)));
            in.starts.push_back(static_cast<int>(in.points.size()));
            in.points.push_back(a);
            in.ends.push_back(static_cast<int>(in.points.size()));
            in.points.push_back(b);
            in.values.push_back(static_cast<int>(in.values.size()));
            const Na2DPoint ab = b - a;
            const double len2 = dotProduct(ab, ab);
            for (int k = 0; k < perCell; ++k) {
                const Na2DPoint p(x0 + size * u(rng), y0 + size * u(rng));
                double t = dotProduct(p - a, ab) / len2;
                t = std::fmin(1.0, std::fmax(0.0, t));
                if ((p - (a + ab * t)).length() < 1e-3) continue;
                in.points.push_back(p);
            }
        }
    return in;
}

void BM_TriangulatePlanarGraph(benchmark::State& state) {
    const BenchInput in = makeInput(static_cast<int>(state.range(0)));
    long long triangles = 0;
    for (auto _ : state) {
        Na2DHalfEdgeStruct s;
        NaPlanarGraphStatus status;
        const bool ok = triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1,
                                               false, true, &status);
        if (!ok || status != NaPlanarGraphStatus::Clean) state.SkipWithError("not clean");
        triangles = s.faceCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["points"] = static_cast<double>(in.points.size());
    state.counters["segments"] = static_cast<double>(in.starts.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(in.points.size()));
}

// The exact lifted-hull kernel alone on the same points (no half-edge structure, no segments).
void BM_SimplexKernel(benchmark::State& state) {
    const BenchInput in = makeInput(static_cast<int>(state.range(0)));
    std::vector<double> flat;
    for (const Na2DPoint& p : in.points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    for (auto _ : state) {
        NaSimplexKernel kernel;
        std::vector<int> triangles;
        if (!kernel.run(triangles, 2, flat.data(), static_cast<int>(in.points.size())))
            state.SkipWithError("kernel refused");
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(in.points.size()));
}

// The first call in a process against the calls after it, on 10^5 points: run it alone, in a
// fresh process (--benchmark_filter=FirstCall), or the earlier benchmarks have warmed it up.
void BM_TriangulatePlanarGraphFirstCall(benchmark::State& state) {
    const BenchInput in = makeInput(100000);
    auto once = [&] {
        const auto start = std::chrono::steady_clock::now();
        Na2DHalfEdgeStruct s;
        NaPlanarGraphStatus status;
        triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1, false, true,
                               &status);
        benchmark::DoNotOptimize(s.faceCount());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const double first = once();
        double later = 0;
        for (int i = 0; i < 3; ++i) later += once() / 3;
        state.counters["first_call_ms"] = 1000 * first;
        state.counters["later_call_ms"] = 1000 * later;
        state.counters["first_over_later"] = first / later;
    }
}

}  // namespace

BENCHMARK(BM_TriangulatePlanarGraphFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplexKernel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulatePlanarGraph)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
