// Display caches of NURBS surface figures: refreshing the grid tessellation of a 32 x 32 bicubic
// at 8 divisions per span after a control-point move (the interactive case), compared with the
// point-and-partials evaluations the refresh needs; and the tessellation of a surface with a hole.
//
// BM_SurfaceCacheRefresh reports `evals` (the surface evaluations one refresh needs: every grid
// point, plus a second normal for every patch-border point) and `kernel_ratio`, its time over
// the time of that many getHPoint + getPartialDerivatives calls on the same surface measured in
// the same run. Its items per second are evaluations, comparable with BM_SurfacePointAndPartials.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "nurbs/NaSurfaceDisplayCache.h"

namespace {

Na3DNurbsSurface bicubic(int n) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < n; ++iv)
        for (int iu = 0; iu < n; ++iu) {
            const double w = 0.9 + 0.2 * ((iu + iv) % 2);
            const double z = std::sin(iu * 0.4 + 0.7) * std::cos(iv * 0.5);
            net.push_back(Na3DHPoint(iu * w, iv * w, z * w, w));
        }
    std::vector<double> k = {0, 0, 0, 0};
    for (int i = 1; i <= n - 4; ++i) k.push_back(i);
    for (int i = 0; i < 4; ++i) k.push_back(n - 3);
    return Na3DNurbsSurface(k, k, n, n, net, 3, 3, false, false);
}

void BM_SurfaceCacheRefresh(benchmark::State& state) {
    const int d = 8;
    Na3DNurbsSurface s = bicubic(32);
    NaSurfaceDisplayCache cache;
    cache.updateGrid(s, d);
    const float* storage = cache.positions().data();
    const int patches = cache.getPatchCountU() * cache.getPatchCountV();
    const long long evals = static_cast<long long>(patches) *
                            ((d + 1) * (d + 1) + ((d + 1) * (d + 1) - (d - 1) * (d - 1)));

    // The kernel's rate on this surface: `evals` point-and-partials evaluations.
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    Na3DHPoint p, du, dv;
    const auto k0 = std::chrono::steady_clock::now();
    for (long long i = 0; i < evals; ++i) {
        const double u = u0 + (u1 - u0) * ((i % 997) / 996.0);
        const double v = v0 + (v1 - v0) * (((i / 997) % 991) / 990.0);
        s.getHPoint(p, u, v);
        s.getPartialDerivatives(du, dv, u, v);
        benchmark::DoNotOptimize(du[0]);
    }
    const double kernelSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - k0).count();

    int moved = 0;
    double refreshSeconds = 0;
    for (auto _ : state) {
        // Move one control point up or down, then refresh as a move step does.
        const int iu = 5 + moved % 20, iv = 7 + moved % 17;
        Na3DPoint cp;
        s.getControlPoint(cp, iu, iv);
        s.setControlPoint(cp + Na3DPoint(0, 0, (moved % 2) ? -0.1 : 0.1), iu, iv);
        ++moved;
        const auto t0 = std::chrono::steady_clock::now();
        cache.updateGrid(s, d);
        refreshSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(cache.positions().data());
        if (cache.positions().data() != storage) {
            state.SkipWithError("the refresh reallocated the grid");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * evals);
    state.counters["evals"] = static_cast<double>(evals);
    if (moved > 0) state.counters["kernel_ratio"] = (refreshSeconds / moved) / kernelSeconds;
}
BENCHMARK(BM_SurfaceCacheRefresh)->Unit(benchmark::kMillisecond);

void BM_TrimmedSurfaceWithHole(benchmark::State& state) {
    const Na3DNurbsSurface s = bicubic(12);
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    std::vector<Na2DNurbsCurve> curves;
    auto rectangle = [&](double a, double b, double c, double d, bool reversed) {
        const double xs[5] = {a, c, c, a, a}, ys[5] = {b, b, d, d, b};
        for (int k = 0; k < 4; ++k) {
            const int i = reversed ? 4 - k : k, j = reversed ? 3 - k : k + 1;
            curves.emplace_back(
                std::vector<double>{0, 0, 1, 1},
                std::vector<Na2DHPoint>{Na2DHPoint(xs[i], ys[i], 1), Na2DHPoint(xs[j], ys[j], 1)},
                1, false);
        }
    };
    rectangle(u0, v0, u1, v1, false);
    const double cu = (u0 + u1) / 2, cv = (v0 + v1) / 2, hu = (u1 - u0) / 5, hv = (v1 - v0) / 5;
    rectangle(cu - hu, cv - hv, cu + hu, cv + hv, true);
    std::vector<NaSurfaceDisplayCache::Trim> trims;
    for (const Na2DNurbsCurve& c : curves) trims.push_back({nullptr, &c});
    NaSurfaceDisplayCache cache;
    for (auto _ : state) {
        cache.updateTrimmed(s, trims, 8);
        benchmark::DoNotOptimize(cache.getTriangleCount());
    }
    state.counters["triangles"] = cache.getTriangleCount();
}
BENCHMARK(BM_TrimmedSurfaceWithHole)->Unit(benchmark::kMillisecond);

}  // namespace
