// The generating builders against building the same triangles straight into a mesh: a sweep of
// a 500-segment ring along a 1000-segment path (10^6 triangles) and the revolution of a
// 1000-point profile in 1000 steps (2 x 10^6 triangles); each pair shares its triangle count, so
// the ratio of the times is what the builder adds to the mesh's own work. Then the reduction
// tool's preview steps on a mesh of a million triangles (the live solid and the figure, no GL).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/generate/NaRevolutionBuilders.h"
#include "tools/generate/NaSweepBuilders.h"

namespace {

constexpr int kRing = 500, kPath = 1000;

std::vector<Na3DSegment> ring() {
    std::vector<Na3DSegment> s;
    for (int i = 0; i < kRing; ++i) {
        const double a = 2 * M_PI * i / kRing, b = 2 * M_PI * (i + 1) / kRing;
        s.emplace_back(Na3DPoint(0, std::cos(a), std::sin(a)),
                       Na3DPoint(0, std::cos(b), std::sin(b)));
    }
    return s;
}

// A gently winding open path along +X.
std::vector<Na3DSegment> path() {
    std::vector<Na3DSegment> s;
    auto at = [](int i) { return Na3DPoint(i * 0.1, std::sin(i * 0.01) * 5, 0); };
    for (int i = 0; i < kPath; ++i) s.emplace_back(at(i), at(i + 1));
    return s;
}

void BM_SweepRingAlongPath(benchmark::State& state) {
    NaSweepSection section;
    section.kind = NaSweepSection::Segments;
    section.chains = {ring()};
    const std::vector<Na3DSegment> p = path();
    for (auto _ : state) {
        auto made = naSweepAlongStraightPath(p, false, section, {});
        benchmark::DoNotOptimize(made[0].mesh->getTriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRing * kPath);
}
BENCHMARK(BM_SweepRingAlongPath)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same triangles computed beforehand, then only added and locked.
void BM_SweepRingDirect(benchmark::State& state) {
    std::vector<Na3DTriangle> triangles;
    naSweepSegmentsAlongPolyline(triangles, ring(), path(), false, {});
    for (auto _ : state) {
        NaTPolyMesh mesh;
        for (const Na3DTriangle& t : triangles) mesh.addTriangle(t, 0);
        mesh.lock();
        benchmark::DoNotOptimize(mesh.getTriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
}
BENCHMARK(BM_SweepRingDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

NaPolyLine profile() {
    std::vector<Na3DPoint> pts;
    for (int i = 0; i < 1000; ++i) pts.emplace_back(i * 0.01, 2 + std::sin(i * 0.02), 0);
    NaPolyLine p;
    p.setPoints(pts);
    return p;
}

NaRevolutionParams turn() {
    NaRevolutionParams params;
    params.divisions = 1000;
    params.axisDirection = Na3DPoint(1, 0, 0);
    return params;
}

void BM_RevolveProfile(benchmark::State& state) {
    const NaPolyLine p = profile();
    for (auto _ : state) {
        NaTPolyMesh mesh;
        revolvePolyLine(mesh, p, turn());
        benchmark::DoNotOptimize(mesh.getTriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * 2 * 999 * 1000);
}
BENCHMARK(BM_RevolveProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RevolveProfileDirect(benchmark::State& state) {
    // The revolved triangles, computed once through a mesh, then added again.
    NaTPolyMesh source;
    std::vector<Na3DSegment> segs;
    std::vector<char> values;
    profile().getSegments(segs, values);
    const NaPolyLine p = profile();
    revolveSegments(source, segs, Na3DPoint(5, 2, 0), turn());
    std::vector<Na3DTriangle> triangles(static_cast<size_t>(source.getTriangleCount()));
    for (int i = 0; i < source.getTriangleCount(); ++i) source.getTriangle(triangles[i], i);
    for (auto _ : state) {
        NaTPolyMesh mesh;
        for (const Na3DTriangle& t : triangles) mesh.addTriangle(t, 0);
        mesh.lock();
        benchmark::DoNotOptimize(mesh.getTriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
}
BENCHMARK(BM_RevolveProfileDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// ---- the reduction tool's preview on a mesh of a million triangles --------------------------

namespace {

struct ReductionScene {
    Na3DViewTPolyMesh figure;
    NaTPolyMesh* solid = nullptr;
    NaTPolyMesh_ReductionRecord record;

    ReductionScene() {
        constexpr int n = 708;  // 2 * 708 * 708 = 1 002 528 triangles
        solid = new NaTPolyMesh();
        auto at = [](int i, int j) {
            return Na3DPoint(i, j, 3 * std::sin(i * 0.05) * std::cos(j * 0.04));
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                solid->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)), 0);
                solid->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)), 0);
            }
        solid->lock();
        figure.setGeometry(solid);
        std::vector<bool> all(static_cast<size_t>(solid->getTriangleCount()), true);
        solid->buildReductionRecord(record, all, nullptr);
    }
    ~ReductionScene() { solid->deleteReductionVertexData(); }

    static ReductionScene& get() {
        static ReductionScene scene;
        return scene;
    }
};

// Steps `collapses` forward and back again from the middle of the record, refreshing the figure
// each time: the work of one preview change, twice.
void reductionSteps(benchmark::State& state, int collapses) {
    ReductionScene& s = ReductionScene::get();
    const int middle = static_cast<int>(s.record.offsets.size()) / 2;
    s.solid->setReductionStep(s.record, middle);
    for (auto _ : state) {
        s.solid->setReductionStep(s.record, middle + collapses);
        s.figure.invalidateDerivedData();
        s.figure.refreshDerivedData();
        s.solid->setReductionStep(s.record, middle);
        s.figure.invalidateDerivedData();
        s.figure.refreshDerivedData();
    }
    state.counters["triangles"] = s.solid->getTriangleCount();
    state.counters["collapses"] = static_cast<double>(s.record.offsets.size());
}

void BM_ReductionOneCollapse(benchmark::State& state) {
    reductionSteps(state, 1);
}
BENCHMARK(BM_ReductionOneCollapse)->Unit(benchmark::kMillisecond);

// One line of the scroll bar: a hundredth of the record.
void BM_ReductionScrollLine(benchmark::State& state) {
    reductionSteps(
        state, std::max(1, static_cast<int>(ReductionScene::get().record.offsets.size()) / 100));
}
BENCHMARK(BM_ReductionScrollLine)->Unit(benchmark::kMillisecond);

}  // namespace
