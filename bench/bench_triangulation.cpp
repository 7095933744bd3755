// Constrained planar triangulation of random points with 10^3 constraint segments, and where
// CGAL is installed, its constrained Delaunay triangulation of the same input in the same
// process, the two taking turns.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaPlanarTriangulation.h"
#include "mesh/NaSimplexKernel.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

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

#ifdef VELMORA_HAVE_CGAL
// Ours (the points enclosed, as the mesh commands call it) and CGAL's constrained Delaunay
// triangulation (spatially sorted point insertion, then the constraints) on the same input,
// taking turns so that the load of a shared machine falls on both alike.
void BM_TriangulationBesideCgal(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel>;
    const BenchInput in = makeInput(static_cast<int>(state.range(0)));
    std::vector<Kernel::Point_2> cgalPoints;
    cgalPoints.reserve(in.points.size());
    for (const Na2DPoint& p : in.points) cgalPoints.emplace_back(p.x, p.y);
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    for (size_t k = 0; k < in.starts.size(); ++k)
        segments.emplace_back(static_cast<std::size_t>(in.starts[k]),
                              static_cast<std::size_t>(in.ends[k]));
    double ours = 0, peer = 0, oursCpu = 0, peerCpu = 0;
    long long ourFaces = 0, peerFaces = 0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        {
            Na2DHalfEdgeStruct s;
            NaPlanarGraphStatus status;
            const bool ok = triangulatePlanarGraph(s, in.points, in.starts, in.ends, in.values, -1,
                                                   false, true, &status);
            if (!ok || status != NaPlanarGraphStatus::Clean) state.SkipWithError("not clean");
            ourFaces = s.faceCount();
        }
        const auto t1 = std::chrono::steady_clock::now();
        const std::clock_t c1 = std::clock();
        {
            Cdt cdt;
            cdt.insert_constraints(cgalPoints.begin(), cgalPoints.end(), segments.begin(),
                                   segments.end());
            peerFaces = static_cast<long long>(cdt.number_of_faces());
        }
        const auto t2 = std::chrono::steady_clock::now();
        const std::clock_t c2 = std::clock();
        oursCpu += static_cast<double>(c1 - c0) / CLOCKS_PER_SEC;
        peerCpu += static_cast<double>(c2 - c1) / CLOCKS_PER_SEC;
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["cgal_ms"] = 1000 * peer / n;
    state.counters["ours_over_cgal"] = ours / peer;
    // Processor time of all threads: on a loaded machine the wall-clock ratio also measures
    // how much of the machine each side happened to get.
    state.counters["ours_cpu_ms"] = 1000 * oursCpu / n;
    state.counters["cgal_cpu_ms"] = 1000 * peerCpu / n;
    state.counters["cpu_ours_over_cgal"] = oursCpu / peerCpu;
    state.counters["ours_triangles"] = static_cast<double>(ourFaces);
    state.counters["cgal_triangles"] = static_cast<double>(peerFaces);
}
BENCHMARK(BM_TriangulationBesideCgal)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
#endif

// The kernel on a square grid of side x side points, full of ties and cocircular quadruples;
// the facet tests per point say whether the run stayed linear.
void BM_SimplexKernelSquareGrid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<double> flat;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            flat.push_back(i);
            flat.push_back(j);
        }
    long long tests = 0;
    for (auto _ : state) {
        NaSimplexKernel kernel;
        std::vector<int> triangles;
        if (!kernel.run(triangles, 2, flat.data(), side * side))
            state.SkipWithError("kernel refused");
        tests = kernel.visibilityTests();
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["facet_tests_per_point"] = static_cast<double>(tests) / (side * side);
    state.SetItemsProcessed(state.iterations() * side * side);
}

// 40,000 points along a long, flat, skewed profile (x = u^3 * 10^6, y = v * 10^-3), with v = u
// (0: a convex chain) or drawn apart (1: a thin band): the quantised kernel leaves flat and
// turned triangles that the walks and the ear clipping of the repair then meet.
void BM_TriangulateLongFlatProfile(benchmark::State& state) {
    std::mt19937 rng(5407);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Na2DPoint> pts;
    for (int i = 0; i < 40000; ++i) {
        const double a = u(rng);
        const double b = state.range(0) ? u(rng) : a;
        pts.emplace_back(a * a * a * 1e6, b * 1e-3);
    }
    unsigned long long steps = 0;
    for (auto _ : state) {
        Na2DHalfEdgeStruct s;
        if (!triangulatePoints(s, pts)) state.SkipWithError("refused");
        steps = s.searchSteps();
        benchmark::DoNotOptimize(s.faceCount());
    }
    state.counters["search_steps_per_point"] = static_cast<double>(steps) / pts.size();
    state.SetLabel(state.range(0) ? "two draws" : "one draw");
}

}  // namespace

BENCHMARK(BM_SimplexKernelSquareGrid)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateLongFlatProfile)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulatePlanarGraphFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplexKernel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulatePlanarGraph)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
