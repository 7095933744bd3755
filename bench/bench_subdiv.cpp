#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ReferenceCatmullClark.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace {

// The control mesh of the reference cage (41 x 41 quads per cube side on the unit sphere).
NaSDivSurfFigure& sphereCage() {
    static NaSDivSurfFigure* cage = [] {
        auto* c = new NaSDivSurfFigure(7);
        const NaRefMesh m = naRefSphereCage(41);
        std::vector<Na3DPoint> points;
        for (size_t i = 0; i < m.p.size(); i += 3)
            points.emplace_back(m.p[i], m.p[i + 1], m.p[i + 2]);
        std::vector<std::vector<int>> faces;
        for (int f = 0; f < m.faceCount(); ++f)
            faces.emplace_back(m.corner.begin() + m.start[f], m.corner.begin() + m.start[f + 1]);
        c->setFaceData(points, faces, {}, {});
        c->rebuildIndexTables();
        return c;
    }();
    return *cage;
}

// The display mesh of a level with its normals, as a figure builds it.
void BM_DisplayRefinement(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    NaSDivSurfFigure& cage = sphereCage();
    long long points = 0;
    for (auto _ : state) {
        NaSDivSurfDrawFigure d(7);
        d.load(cage, true);
        for (int i = 1; i < level; ++i) d.refine();
        d.buildFaceIndex();
        d.recalcNormals();
        points = static_cast<long long>(d.displayFaceCount()) * d.gridSize() * d.gridSize();
        benchmark::DoNotOptimize(d.getFaceGrids(0).nx);
    }
    state.counters["controlFaces"] = cage.faceCount();
    state.counters["gridPoints"] = static_cast<double>(points);
}
BENCHMARK(BM_DisplayRefinement)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The yardstick: uniform Catmull-Clark of the same cage over flat arrays, plus vertex normals.
void BM_ReferenceCatmullClark(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const NaRefMesh cage = naRefSphereCage(41);
    long long vertices = 0;
    for (auto _ : state) {
        NaRefMesh m = naRefCatmullClark(cage);
        for (int i = 1; i < level; ++i) m = naRefCatmullClark(m);
        naRefComputeNormals(m);
        vertices = m.vertexCount();
        benchmark::DoNotOptimize(m.normal.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_ReferenceCatmullClark)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The subdivide command's step on the control mesh itself (a copy per iteration, not timed).
void BM_SubdivideInPlace(benchmark::State& state) {
    NaSDivSurfFigure& cage = sphereCage();
    std::unique_ptr<NaSDivSurfFigure> copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy = std::make_unique<NaSDivSurfFigure>(7);
        copy->copyFrom(cage);
        state.ResumeTiming();
        copy->subdivideOnce();
        benchmark::DoNotOptimize(copy->faceCount());
    }
}
BENCHMARK(BM_SubdivideInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
