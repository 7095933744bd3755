#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "BenchGrowth.h"
#include "mesh/NaSolidBoolean.h"
#include "platform/NaHeapRest.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// Point (i, j) of a latitude-longitude sphere: ring i of lat + 1 (the poles are rings 0 and
// lat), meridian j of lon.
Na3DPoint spherePoint(const Na3DPoint& c, double r, int lat, int lon, int i, int j) {
    if (i == 0) return Na3DPoint(c.x, c.y, c.z + r);
    if (i == lat) return Na3DPoint(c.x, c.y, c.z - r);
    const double th = M_PI * i / lat, ph = 2 * M_PI * (j % lon) / lon;
    return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph), c.y + r * std::sin(th) * std::sin(ph),
                     c.z + r * std::cos(th));
}

// Calls fn(i0, j0, i1, j1, i2, j2) for every triangle of the sphere, outward.
template <typename Fn>
void forSphereTriangles(int lat, int lon, Fn&& fn) {
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            if (i != 0) fn(i, j, i + 1, j, i, j + 1);
            if (i != lat - 1) fn(i, j + 1, i + 1, j, i + 1, j + 1);
        }
}

// Latitude-longitude sphere with 2 * lon * (lat - 1) triangles, outward.
void buildSphere(NaTSolidBase<char>& s, const Na3DPoint& c, double r, int lat, int lon) {
    forSphereTriangles(lat, lon, [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        s.addTriangle(Na3DTriangle(spherePoint(c, r, lat, lon, i0, j0),
                                   spherePoint(c, r, lat, lon, i1, j1),
                                   spherePoint(c, r, lat, lon, i2, j2)),
                      0);
    });
    s.lock();
}

// One Boolean operation (kind 1 intersection, 2 union) of two overlapping spheres of about n
// triangles each, at the size the Boolean command scales models to (1000), centres about half
// a radius apart. The counters give the time of the cut, of the division into regions with
// their inside/outside decision (classification) and of the copy of the kept pieces (rebuild),
// averaged over the iterations.
void booleanOfTwoSpheres(benchmark::State& state, int kind) {
    const int lat = static_cast<int>(state.range(0));
    NaTSolidBase<char> p, q;
    buildSphere(p, {0, 0, 0}, 500, lat, lat);
    buildSphere(q, {300, 37.1, 11.3}, 500, lat, lat);
    int pieces = 0, triangles = 0;
    NaBooleanStepTimes total;
    for (auto _ : state) {
        std::vector<NaTSolidBase<char>*> out1, out2;
        NaBooleanStepTimes t;
        if (!booleanOperationOfSolids(out1, out2, p, q, kind, &t))
            state.SkipWithError("the operation failed");
        total.cut += t.cut;
        total.classification += t.classification;
        total.rebuild += t.rebuild;
        pieces = static_cast<int>(out1.size() + out2.size());
        triangles = 0;
        for (auto* s : out1) triangles += s->getTriangleCount();
        for (auto* s : out2) triangles += s->getTriangleCount();
        for (auto* s : out1) delete s;
        for (auto* s : out2) delete s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cut_ms"] = 1000 * total.cut / n;
    state.counters["classification_ms"] = 1000 * total.classification / n;
    state.counters["rebuild_ms"] = 1000 * total.rebuild / n;
    state.counters["input_triangles_each"] = p.getTriangleCount();
    state.counters["output_triangles"] = triangles;
    state.counters["pieces"] = pieces;
}

void BM_UnionOfTwoSpheres(benchmark::State& state) {
    booleanOfTwoSpheres(state, 2);
}
void BM_IntersectionOfTwoSpheres(benchmark::State& state) {
    booleanOfTwoSpheres(state, 1);
}
// lat = lon = 100: 19,800 triangles per sphere; 317: 200,344.
BENCHMARK(BM_UnionOfTwoSpheres)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IntersectionOfTwoSpheres)
    ->Arg(100)
    ->Arg(317)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Three unions of the same two spheres in a row, as a user repeats an operation, each one's
// processor time (user and system), wall time, pages faulted in and the resident memory after
// it, to show what the memory the allocator kept from the operation before is worth to the next.
// Between the operations (the second argument): 0 nothing, as while the user keeps working;
// 1 the heap given back as the application gives it back after a rest (naTrimHeap), so that
// each operation starts as after one; 2 the heap trimmed with a pad of the first operation's
// peak (glibc keeps only that much of the top of its main heap: every page of the free blocks
// inside it still goes). Each operation starts with the pieces of the one before deleted, as
// the Boolean command deletes its working copies. Run it alone (--benchmark_filter) to see the
// first operation of a fresh process.
void BM_ThreeUnionsOfTwoSpheresInARow(benchmark::State& state) {
    const int lat = static_cast<int>(state.range(0));
    const int between = static_cast<int>(state.range(1));
    NaTSolidBase<char> p, q;
    buildSphere(p, {0, 0, 0}, 500, lat, lat);
    buildSphere(q, {300, 37.1, 11.3}, 500, lat, lat);
    const double startMB = benchStatusMB("VmRSS:");
    BenchUsage used[3];
    double residentMB[3] = {0, 0, 0}, peakMB = 0;
    bool ok = true;
    for (auto _ : state)
        for (int round = 0; round < 3; ++round) {
            if (round > 0 && between == 1) naTrimHeap();
#if defined(__GLIBC__)
            if (round > 0 && between == 2)
                malloc_trim(static_cast<size_t>(std::max(0.0, peakMB - startMB) * (1 << 20)));
#endif
            const BenchUsage u0 = benchUsageNow();
            {
                std::vector<NaTSolidBase<char>*> out1, out2;
                ok &= booleanOperationOfSolids(out1, out2, p, q, 2);
                for (auto* s : out1) delete s;
                for (auto* s : out2) delete s;
            }
            used[round] = benchUsageBetween(u0, benchUsageNow());
            residentMB[round] = benchStatusMB("VmRSS:");
            peakMB = benchPeakMB();
        }
    if (!ok) state.SkipWithError("an operation failed");
    const char* names[] = {"nothing", "heap trimmed", "trimmed with pad"};
    for (int round = 0; round < 3; ++round) {
        const BenchUsage& u = used[round];
        std::printf("union %d x 2 triangles, %-16s op %d: user %6.3f s system %6.3f s "
                    "processor %6.3f s wall %6.3f s faults %8.0f resident %6.1f MB\n",
                    p.getTriangleCount(), names[between], round + 1, u.user, u.system,
                    u.processor(), u.wall, u.faults, residentMB[round]);
    }
    std::printf("union %d x 2 triangles, %-16s peak %6.1f MB (%6.1f MB at the start)\n",
                p.getTriangleCount(), names[between], peakMB, startMB);
    std::fflush(stdout);
    for (int round = 0; round < 3; ++round) {
        const std::string k = std::to_string(round + 1);
        state.counters["processor_s_" + k] = used[round].processor();
        state.counters["system_s_" + k] = used[round].system;
        state.counters["wall_s_" + k] = used[round].wall;
    }
}
BENCHMARK(BM_ThreeUnionsOfTwoSpheresInARow)
    ->ArgsProduct({{317}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The mutual cut alone (both copies made and cut along the curve).
void BM_CutTwoSpheres(benchmark::State& state) {
    const int lat = static_cast<int>(state.range(0));
    NaTSolidBase<char> p, q;
    buildSphere(p, {0, 0, 0}, 500, lat, lat);
    buildSphere(q, {300, 37.1, 11.3}, 500, lat, lat);
    for (auto _ : state) {
        NaTSForCutting<char> a, b;
        if (!cutSolidsByEachOther(a, b, p, q)) state.SkipWithError("the cut failed");
        for (NaTSForCutting<char>* s : {&a, &b})
            for (int i = 0; i < s->getSideCount(); ++i) {
                delete s->getSideTag(i)->addedData;
                s->getSideTag(i)->addedData = nullptr;
            }
    }
}
BENCHMARK(BM_CutTwoSpheres)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building a closed sphere triangle by triangle (open sides joined through the side index)
// and locking it.
void BM_BuildAndLockSphere(benchmark::State& state) {
    const int lat = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NaTSolidBase<char> s;
        buildSphere(s, {0, 0, 0}, 500, lat, lat);
        benchmark::DoNotOptimize(s.getPointCount());
    }
}
BENCHMARK(BM_BuildAndLockSphere)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_CGAL
// The same two spheres as above through CGAL's corefinement (exact predicates, constructions in
// doubles), beside ours in one process, alternating, the best of three rounds each in wall and
// in processor time (every thread's, user and system); the volumes of both results are reported
// to show they agree.
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

CgalMesh cgalSphere(const Na3DPoint& c, double r, int lat, int lon) {
    CgalMesh m;
    std::vector<CgalMesh::Vertex_index> ring(static_cast<size_t>((lat + 1) * lon));
    auto vertex = [&](int i, int j) {
        // The poles are one vertex each.
        const size_t at = static_cast<size_t>(i * lon + ((i == 0 || i == lat) ? 0 : j % lon));
        if (ring[at] == CgalMesh::null_vertex()) {
            const Na3DPoint p = spherePoint(c, r, lat, lon, i, j);
            ring[at] = m.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z));
        }
        return ring[at];
    };
    std::fill(ring.begin(), ring.end(), CgalMesh::null_vertex());
    forSphereTriangles(lat, lon, [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        m.add_face(vertex(i0, j0), vertex(i1, j1), vertex(i2, j2));
    });
    return m;
}

double elapsed(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void booleanOfTwoSpheresBesideCgal(benchmark::State& state, int kind) {
    const int lat = static_cast<int>(state.range(0));
    const Na3DPoint ca(0, 0, 0), cb(300, 37.1, 11.3);
    NaTSolidBase<char> p, q;
    buildSphere(p, ca, 500, lat, lat);
    buildSphere(q, cb, 500, lat, lat);
    const CgalMesh cp = cgalSphere(ca, 500, lat, lat), cq = cgalSphere(cb, 500, lat, lat);
    double ours = 1e30, peer = 1e30, ourVolume = 0, peerVolume = 0;
    double oursProcessor = 1e30, peerProcessor = 1e30;
    bool ok = true;
    for (auto _ : state)
        for (int round = 0; round < 3; ++round) {
            {
                std::vector<NaTSolidBase<char>*> out1, out2;
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = benchProcessSeconds();
                ok &= booleanOperationOfSolids(out1, out2, p, q, kind);
                oursProcessor = std::min(oursProcessor, benchProcessSeconds() - c0);
                ours = std::min(ours, elapsed(t0));
                ourVolume = 0;
                for (auto* list : {&out1, &out2})
                    for (NaTSolidBase<char>* s : *list) {
                        for (int i = 0; i < s->getTriangleCount(); ++i) {
                            const auto* t = s->getTriangleTag(i);
                            const Na3DPoint c0 = *t->getCorner(0), c1 = *t->getCorner(1),
                                            c2 = *t->getCorner(2);
                            ourVolume += dotProduct(crossProduct(c1 - c0, c2 - c0), c0) / 6.0;
                        }
                        delete s;
                    }
            }
            {
                // Corefinement changes its inputs: each round works on fresh copies.
                CgalMesh a = cp, b = cq, out;
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = benchProcessSeconds();
                namespace PMP = CGAL::Polygon_mesh_processing;
                ok &= kind == 2 ? PMP::corefine_and_compute_union(a, b, out)
                                : PMP::corefine_and_compute_intersection(a, b, out);
                peerProcessor = std::min(peerProcessor, benchProcessSeconds() - c0);
                peer = std::min(peer, elapsed(t0));
                peerVolume = CGAL::to_double(PMP::volume(out));
            }
        }
    if (!ok) state.SkipWithError("an operation failed");
    state.counters["ours_s"] = ours;
    state.counters["cgal_s"] = peer;
    state.counters["ours_per_cgal"] = ours / peer;
    state.counters["ours_cpu_s"] = oursProcessor;
    state.counters["cgal_cpu_s"] = peerProcessor;
    state.counters["ours_per_cgal_cpu"] = oursProcessor / peerProcessor;
    state.counters["ours_volume"] = ourVolume;
    state.counters["cgal_volume"] = peerVolume;
    state.counters["input_triangles_each"] = p.getTriangleCount();
}
void BM_UnionOfTwoSpheresBesideCgal(benchmark::State& state) {
    booleanOfTwoSpheresBesideCgal(state, 2);
}
void BM_IntersectionOfTwoSpheresBesideCgal(benchmark::State& state) {
    booleanOfTwoSpheresBesideCgal(state, 1);
}
BENCHMARK(BM_UnionOfTwoSpheresBesideCgal)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IntersectionOfTwoSpheresBesideCgal)
    ->Arg(317)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

}  // namespace
