// The large mesh operations on a 1,000,000-triangle sphere: the triangle-count reduction to a
// tenth, stage by stage (build the collapse record, step to the chosen step, apply, lock).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "mesh/NaTPolyMeshOperations.h"

namespace {

// A latitude-longitude sphere of 2 * lon * (lat - 1) triangles built from indices.
void indexedSphere(NaTPolyMesh& m, double r, int lat, int lon) {
    std::vector<Na3DPoint> points;
    points.emplace_back(0, 0, r);
    for (int i = 1; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const double th = M_PI * i / lat, ph = 2 * M_PI * j / lon;
            points.emplace_back(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph),
                                r * std::cos(th));
        }
    points.emplace_back(0, 0, -r);
    const int south = static_cast<int>(points.size()) - 1;
    auto at = [&](int i, int j) {
        if (i == 0) return 0;
        if (i == lat) return south;
        return 1 + (i - 1) * lon + (j % lon);
    };
    std::vector<int> i0, i1, i2;
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const int a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            if (i != 0) {
                i0.push_back(a);
                i1.push_back(b);
                i2.push_back(e);
            }
            if (i != lat - 1) {
                i0.push_back(e);
                i1.push_back(b);
                i2.push_back(d);
            }
        }
    std::vector<bool> accepted;
    m.setIndexedTriangles(accepted, points, i0, i1, i2);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_ReduceMillionTrianglesToATenth(benchmark::State& state) {
    NaTPolyMesh mesh;
    indexedSphere(mesh, 100, 501, 1000);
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
