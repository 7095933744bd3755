// The triangle solid's build paths on their own: lock alone on a solid built triangle by
// triangle, the merged build of a soup (the exchange readers' path, without the reading), and
// the weld of a grid of points with a seam and poles (the mesh-from-surface path).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mesh/NaPointWeld.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// Point (i, j) of a latitude-longitude sphere of radius r about the origin; the poles repeat
// for every j and meridian lon repeats meridian 0, as a surface sampled on a grid gives them.
Na3DPoint gridPoint(double r, int lat, int lon, int i, int j) {
    const double th = M_PI * i / lat, ph = 2 * M_PI * j / lon;
    return Na3DPoint(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph),
                     r * std::cos(th));
}

// The sphere's triangles as nine coordinates each, corners computed once per grid point.
std::vector<double> sphereSoup(int lat, int lon) {
    std::vector<Na3DPoint> grid;
    for (int i = 0; i <= lat; ++i)
        for (int j = 0; j <= lon; ++j) {
            // The seam and the poles as one point each, so that the soup closes.
            const int jj = (i == 0 || i == lat) ? 0 : j % lon;
            grid.push_back(gridPoint(500, lat, lon, i, jj));
        }
    auto at = [&](int i, int j) -> const Na3DPoint& {
        return grid[static_cast<size_t>(i * (lon + 1) + j)];
    };
    std::vector<double> xyz;
    auto add = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
        xyz.insert(xyz.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            if (i != 0) add(at(i, j), at(i + 1, j), at(i, j + 1));
            if (i != lat - 1) add(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    return xyz;
}

// lock alone, on a sphere of 2 * n * (n - 1) triangles added one by one (their duplicate point
// tags left for lock to merge).
void BM_SolidLockSphere(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> xyz = sphereSoup(n, n);
    for (auto _ : state) {
        state.PauseTiming();
        auto solid = std::make_unique<NaTPolyMesh>();
        for (size_t i = 0; i + 9 <= xyz.size(); i += 9)
            solid->addTriangle(Na3DTriangle(Na3DPoint(xyz[i], xyz[i + 1], xyz[i + 2]),
                                            Na3DPoint(xyz[i + 3], xyz[i + 4], xyz[i + 5]),
                                            Na3DPoint(xyz[i + 6], xyz[i + 7], xyz[i + 8])),
                               0);
        state.ResumeTiming();
        solid->lock();
        benchmark::DoNotOptimize(solid->getPointCount());
        state.PauseTiming();
        solid.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(xyz.size() / 9);
}
BENCHMARK(BM_SolidLockSphere)->Arg(317)->Arg(1000)->Unit(benchmark::kMillisecond);

// The merged build of the same soup given as floats, as a binary STL holds it.
void BM_SolidMergedSphere(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> xyz = sphereSoup(n, n);
    const std::vector<float> floats(xyz.begin(), xyz.end());
    for (auto _ : state) {
        NaTPolyMesh solid;
        const NaTPolyMesh::MergedBuild how =
            solid.setMergedTriangles(floats.data(), floats.size() / 9);
        if (how != NaTPolyMesh::MergedBuild::Indexed) state.SkipWithError("not built at once");
        benchmark::DoNotOptimize(solid.getPointCount());
    }
    state.counters["triangles"] = static_cast<double>(xyz.size() / 9);
}
BENCHMARK(BM_SolidMergedSphere)->Arg(317)->Arg(1000)->Unit(benchmark::kMillisecond);

// The weld of the grid of a sampled sphere: (lat + 1) x (lon + 1) points with the seam and the
// poles repeated.
void BM_SolidWeldSphereGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Na3DPoint> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) grid.push_back(gridPoint(500, n, n, i, j));
    std::vector<int> representative;
    for (auto _ : state) {
        if (!weldCoincidentPoints(representative, grid)) state.SkipWithError("not clean");
        benchmark::DoNotOptimize(representative.data());
    }
    state.counters["points"] = static_cast<double>(grid.size());
}
BENCHMARK(BM_SolidWeldSphereGrid)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
