// The large mesh operations on a 1,000,000-triangle torus: the triangle-count reduction to a
// tenth, stage by stage (build the collapse record, step to the chosen step, apply, lock), and
// where CGAL is installed, its Garland-Heckbert edge collapse on the same torus in the same
// process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "mesh/NaTPolyMeshOperations.h"

#ifdef VELMORA_HAVE_CGAL_EIGEN
// The peer's headers copy Eigen matrices the compiler cannot prove initialised once inlined here;
// the warning is about their code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#pragma GCC diagnostic pop
#endif

namespace {

struct IndexedTriangles {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};

// A torus of 2 * nu * nv triangles built from indices: every vertex has six neighbours, as in
// a scanned or subdivided model (a latitude-longitude sphere's poles would gather a thousand).
IndexedTriangles torusTriangles(int nu, int nv) {
    IndexedTriangles out;
    std::vector<Na3DPoint>& points = out.points;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
            points.emplace_back((100 + 30 * std::cos(b)) * std::cos(a),
                                (100 + 30 * std::cos(b)) * std::sin(a), 30 * std::sin(b));
        }
    auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            out.i0.insert(out.i0.end(), {at(i, j), at(i, j)});
            out.i1.insert(out.i1.end(), {at(i + 1, j), at(i + 1, j + 1)});
            out.i2.insert(out.i2.end(), {at(i + 1, j + 1), at(i, j + 1)});
        }
    return out;
}

void indexedTorus(NaTPolyMesh& m, int nu, int nv) {
    const IndexedTriangles t = torusTriangles(nu, nv);
    std::vector<bool> accepted;
    m.setIndexedTriangles(accepted, t.points, t.i0, t.i1, t.i2);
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

#ifdef VELMORA_HAVE_CGAL_EIGEN
// Our whole reduction to a tenth (build, step, apply, lock), taken from a fresh copy of the
// torus each round.
double ourReduction(const IndexedTriangles& t, int& out) {
    NaTPolyMesh mesh;
    std::vector<bool> accepted;
    mesh.setIndexedTriangles(accepted, t.points, t.i0, t.i1, t.i2);
    const int triangles = mesh.getTriangleCount();
    const auto t0 = std::chrono::steady_clock::now();
    NaTPolyMesh_ReductionRecord record;
    mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(triangles), true),
                              nullptr);
    const int n =
        std::min(static_cast<int>(record.offsets.size()), static_cast<int>(triangles * 0.9 / 2));
    mesh.setReductionStep(record, n);
    NaTPolyMesh reduced;
    mesh.applyReduction(reduced);
    reduced.lock();
    const auto t1 = std::chrono::steady_clock::now();
    out = reduced.getTriangleCount();
    mesh.setReductionStep(record, 0);
    mesh.deleteReductionVertexData();
    return seconds(t0, t1);
}

// CGAL's edge collapse with the Garland-Heckbert plane quadrics (cost and placement) down to a
// tenth of the edges, which on a closed mesh is a tenth of the triangles.
double cgalReduction(const IndexedTriangles& t, int& out) {
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    namespace SMS = CGAL::Surface_mesh_simplification;
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    v.reserve(t.points.size());
    for (const Na3DPoint& p : t.points)
        v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (size_t i = 0; i < t.i0.size(); ++i) mesh.add_face(v[t.i0[i]], v[t.i1[i]], v[t.i2[i]]);
    const auto t0 = std::chrono::steady_clock::now();
    SMS::Count_ratio_stop_predicate<Mesh> stop(0.1);
    SMS::GarlandHeckbert_plane_policies<Mesh, Kernel> policies(mesh);
    SMS::edge_collapse(
        mesh, stop,
        CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
    const auto t1 = std::chrono::steady_clock::now();
    out = static_cast<int>(mesh.number_of_faces());
    return seconds(t0, t1);
}

// Ours and CGAL's on the same torus, alternating, the best of two rounds each: the machine may
// be shared, and alternating spreads its load over both sides.
void BM_ReduceMillionTrianglesBesideCgal(benchmark::State& state) {
    const IndexedTriangles t = torusTriangles(1000, 500);
    double ours = 1e30, peer = 1e30;
    int ourOut = 0, peerOut = 0;
    for (auto _ : state)
        for (int round = 0; round < 2; ++round) {
            ours = std::min(ours, ourReduction(t, ourOut));
            peer = std::min(peer, cgalReduction(t, peerOut));
        }
    state.counters["ours_s"] = ours;
    state.counters["cgal_s"] = peer;
    state.counters["ours_per_cgal"] = ours / peer;
    state.counters["ours_triangles"] = ourOut;
    state.counters["cgal_triangles"] = peerOut;
}
BENCHMARK(BM_ReduceMillionTrianglesBesideCgal)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
