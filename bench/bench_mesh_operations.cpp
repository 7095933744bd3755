// The large mesh operations on a 1,000,000-triangle torus: the triangle-count reduction to a
// tenth, stage by stage (build the collapse record, step to the chosen step, apply, lock).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "mesh/NaTPolyMeshOperations.h"

namespace {

// A torus of 2 * nu * nv triangles built from indices: every vertex has six neighbours, as in
// a scanned or subdivided model (a latitude-longitude sphere's poles would gather a thousand).
void indexedTorus(NaTPolyMesh& m, int nu, int nv) {
    std::vector<Na3DPoint> points;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
            points.emplace_back((100 + 30 * std::cos(b)) * std::cos(a),
                                (100 + 30 * std::cos(b)) * std::sin(a), 30 * std::sin(b));
        }
    auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
    std::vector<int> i0, i1, i2;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            i0.insert(i0.end(), {at(i, j), at(i, j)});
            i1.insert(i1.end(), {at(i + 1, j), at(i + 1, j + 1)});
            i2.insert(i2.end(), {at(i + 1, j + 1), at(i, j + 1)});
        }
    std::vector<bool> accepted;
    m.setIndexedTriangles(accepted, points, i0, i1, i2);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_ReduceMillionTrianglesToATenth(benchmark::State& state) {
    NaTPolyMesh mesh;
    indexedTorus(mesh, 1000, 500);
    const int triangles = mesh.getTriangleCount();
    double build = 0, step = 0, apply = 0, lock = 0;
    int out = 0;
    for (auto _ : state) {
        NaTPolyMesh_ReductionRecord record;
        const auto t0 = std::chrono::steady_clock::now();
        mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(triangles), true),
                                  nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        // Each collapse takes two triangles away.
        const int n = std::min(static_cast<int>(record.offsets.size()),
                               static_cast<int>(triangles * 0.9 / 2));
        mesh.setReductionStep(record, n);
        const auto t2 = std::chrono::steady_clock::now();
        NaTPolyMesh reduced;
        mesh.applyReduction(reduced);
        const auto t3 = std::chrono::steady_clock::now();
        reduced.lock();
        const auto t4 = std::chrono::steady_clock::now();
        out = reduced.getTriangleCount();
        build = seconds(t0, t1);
        step = seconds(t1, t2);
        apply = seconds(t2, t3);
        lock = seconds(t3, t4);
        mesh.setReductionStep(record, 0);
        mesh.deleteReductionVertexData();
    }
    state.counters["triangles"] = triangles;
    state.counters["reduced_triangles"] = out;
    state.counters["build_s"] = build;
    state.counters["step_s"] = step;
    state.counters["apply_s"] = apply;
    state.counters["lock_s"] = lock;
    state.counters["total_s"] = build + step + apply + lock;
}
BENCHMARK(BM_ReduceMillionTrianglesToATenth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
