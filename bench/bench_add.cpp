#include <benchmark/benchmark.h>

#include <memory>

#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaFractalMountain.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

// A latitude-longitude sphere of 2 * 1000 * 999 = 1 998 000 triangles.
NaSphereFields bigSphere() {
    NaSphereFields f;
    f.radius = 10;
    f.vertical = 1000;
    f.horizontal = 1000;
    f.type = 0;
    return f;
}

// The add dialog's OK path: generation, placement, addTriangle, lock, the supplied normals and
// the append as one undo step.
void BM_AddSphereOkPath(benchmark::State& state) {
    const NaSphereFields f = bigSphere();
    const NaPlacement p = naIdentityPlacement();
    size_t triangles = 0;
    for (auto _ : state) {
        auto document = std::make_unique<CTalvixDoc>();
        NaMeshAddOptions options;
        options.undoName = L"球の追加";
        std::wstring message;
        Na3DViewTPolyMesh* mesh = naAddMeshFigure(
            *document, nullptr, options,
            [&](NaTriangleSink& sink) { naGenerateSphere(f, p, sink); }, message);
        if (!mesh) state.SkipWithError("the sphere was refused");
        triangles = mesh ? mesh->getTriangleCount() : 0;
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_AddSphereOkPath)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same triangles built into a solid and locked, and nothing else: the floor of the OK path.
void BM_TPolyMeshBuildAndLockSameTriangles(benchmark::State& state) {
    NaTriangleList list;
    naGenerateSphere(bigSphere(), naIdentityPlacement(), list);
    for (auto _ : state) {
        auto solid = std::make_unique<NaTPolyMesh>();
        for (const Na3DTriangle& t : list.triangles) solid->addTriangle(t, 0);
        solid->lock();
        benchmark::DoNotOptimize(solid->getTriangleCount());
    }
    state.counters["triangles"] = static_cast<double>(list.triangles.size());
}
BENCHMARK(BM_TPolyMeshBuildAndLockSameTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest fractal mountain the dialog accepts: 1024 x 1024 divisions over 1025^2 heights.
void BM_FractalMountainLargestGrid(benchmark::State& state) {
    NaFractalMountainFields f;
    f.nx = f.ny = kNaFractalMaxDivisions;
    for (auto _ : state) {
        NaRandom15 random(12345);
        NaFractalGrid grid = naFractalMountainGrid(f, random);
        benchmark::DoNotOptimize(grid.heights.data());
    }
}
BENCHMARK(BM_FractalMountainLargestGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
