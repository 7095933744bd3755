// The copy tools' run on a mesh of 10,000 triangles: the repeated copy of n copies (clone,
// transform, appended to the document with one undo step) against the clones and transforms
// alone, and the transforms of the three tools by themselves.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/copy/NaCopyMath.h"
#include "tools/copy/NaCopyOperations.h"

namespace {

// 100 x 50 cells, two triangles each: 10,000 triangles, 5,151 points.
NaTPolyMesh* sheet() {
    return benchGridMesh(100, 50, [](int i, int j) {
        return Na3DPoint(i * 0.1, j * 0.1, 0.01 * ((i * j) % 7));
    });
}

struct Scene {
    Scene() {
        material.setBaseColor(0x00B0B0B0);
        mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(&material);
        mesh->setGeometry(sheet());
        doc.m_figures.push_back(mesh);
        mesh->setSelected(true);
    }
    // Drops the copies and their step, keeping the source.
    void reset() {
        doc.ClearHistory();
        for (size_t i = 1; i < doc.m_figures.size(); ++i) delete doc.m_figures[i];
        doc.m_figures.resize(1);
    }
    ~Scene() {
        reset();
        doc.m_figures.clear();
        delete mesh;
    }
    CTalvixDoc doc;
    Na3DViewMaterial material{L"grey"};
    Na3DViewTPolyMesh* mesh = nullptr;
};

// One run of the repeated copy: n copies moved along X, one step.
void BM_RepeatedCopyRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene;
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(12, 0, 0);
    v.angles = Na3DPoint(0, 0, 3);
    for (auto _ : state) {
        const bool made =
            NaCopyOperations::reproduce(scene.doc, {scene.mesh}, n, v, Na3DPoint(5, 2.5, 0));
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["copies/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/s"] = benchmark::Counter(
        10000.0 * n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RepeatedCopyRun)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same clones and transforms without the run (no document, no undo record): the floor the
// run is measured against.
void BM_CloneAndTransformOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene;
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(12, 0, 0);
    v.angles = Na3DPoint(0, 0, 3);
    std::vector<Na3DViewFigureBase*> clones;
    clones.reserve(n);
    for (auto _ : state) {
        for (int i = 1; i <= n; ++i) {
            bool mirrored = false;
            const Na3DTMatrix w =
                NaCopyMath::reproduceTransform(v, Na3DPoint(5, 2.5, 0), i, mirrored);
            Na3DViewFigureBase* c = scene.mesh->clone();
            c->transform(w);
            c->setSelected(false);
            clones.push_back(c);
        }
        state.PauseTiming();
        for (Na3DViewFigureBase* c : clones) delete c;
        clones.clear();
        state.ResumeTiming();
    }
    state.counters["copies/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CloneAndTransformOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The transforms alone: copy i of the repeated copy with every option on.
void BM_ReproduceTransforms(benchmark::State& state) {
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(1, 2, 3);
    v.angles = Na3DPoint(5, 10, 15);
    v.positionsOnly = true;
    v.scale[0] = 1.01f;
    v.mirrorDirection = Na3DPoint(1, 1, 0);
    int i = 0;
    for (auto _ : state) {
        bool mirrored = false;
        benchmark::DoNotOptimize(
            NaCopyMath::reproduceTransform(v, Na3DPoint(0, 0, 0), ++i % 1000 + 1, mirrored));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReproduceTransforms);

// The walk along a chain of 10,000 vertices placing 10,000 copies.
void BM_ChainCopies(benchmark::State& state) {
    std::vector<Na3DPoint> starts, ends;
    for (int k = 0; k < 10000; ++k) {
        starts.emplace_back(k, (k % 2) * 0.5, 0);
        ends.emplace_back(k + 1, ((k + 1) % 2) * 0.5, 0);
    }
    const std::vector<Na3DPoint> vertices =
        NaCopyMath::chainVertices(starts, ends, false, Na3DPoint(0, 0, 0));
    NaCopyMath::PathCopyValues v;
    v.count = 10000;
    v.twist = 360;
    v.scale = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(NaCopyMath::chainCopies(v, vertices, Na3DPoint(0, 0, 0)));
    state.SetItemsProcessed(state.iterations() * v.count);
}
BENCHMARK(BM_ChainCopies)->Unit(benchmark::kMillisecond);

}  // namespace
