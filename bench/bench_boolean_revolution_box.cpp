// Union and intersection of a fine revolved ring and a box, beside CGAL's corefinement where its
// package is found: the ring is a closed wavy profile of n points revolved by the revolution
// tool in 24 divisions (48 n triangles, each about 2.6 long and 2 pi 2.5 / n wide), the box
// cuts an arc out of it (each of its two end faces crosses the ring along a loop through every
// band). Both run on the same solids, moved into the kernel's coordinates as the Boolean
// command moves them; ours is the kernel and the command's clean-up of the pieces.
//
// Each size prints the processor and wall time of each, the peak resident memory each reaches
// above what the process held before it, the volumes, and whether our result is a closed
// 2-manifold; for ours also the resident memory above the same mark while the result is held
// (the document after the command) right after the operation and after the application's rest
// gave back what the operation freed. The growth counters follow our processor time from size
// to size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BenchBoolean.h"
#include "BenchGrowth.h"
#include "NaTestFineSolids.h"
#include "SolidShapes.h"
#include "commands/NaBooleanCommand.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "platform/NaHeapRest.h"
#include "platform/NaLargePages.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// Gives the memory freed so far back to the system, the large blocks kept for reuse included, as
// the application does after the user has rested.
void ringRest() {
    naReleaseIdleLargePages(std::chrono::seconds(0));
    naTrimHeap();
}

// Rests (so that an operation's growth is not hidden in what earlier ones freed), then sets the
// peak resident memory back to what the process holds, and returns that.
double ringResetPeak() {
    ringRest();
    return benchResetPeakMB();
}

struct RingRun {
    bool ok = false;
    double processor = 0, wall = 0, peakMB = 0, volume = 0;
    double heldMB = 0, restedMB = 0;  // ours: the resident memory with the result held
    double beforeMB = 0;              // what the process held before, the mark of the others
    std::string fault;
};

RingRun ringOurs(const NaTSolidBase<char>& ring, const NaTSolidBase<char>& box, int kind) {
    RingRun r;
    const double before = ringResetPeak();
    const double p0 = benchProcessSeconds(), w0 = benchClockSeconds(CLOCK_MONOTONIC);
    std::vector<NaBooleanCommand::Piece> pieces;
    {
        std::vector<NaTSolidBase<char>*> out1, out2;
        r.ok = booleanOperationOfSolids(out1, out2, ring, box, kind);
        for (auto* list : {&out1, &out2})
            for (NaTSolidBase<char>* s : *list) {
                NaBooleanCommand::Piece piece;
                for (int i = 0; i < s->getPointCount(); ++i) piece.points.push_back(*s->getPoint(i));
                s->GetTriangleIndices(piece.i0, piece.i1, piece.i2);
                pieces.push_back(std::move(piece));
                delete s;
            }
    }
    NaBooleanCommand::cleanUpPieces(pieces);
    r.processor = benchProcessSeconds() - p0;
    r.wall = benchClockSeconds(CLOCK_MONOTONIC) - w0;
    r.peakMB = benchPeakMB() - before;
    r.beforeMB = before;
    r.heldMB = benchStatusMB("VmRSS:") - before;
    ringRest();
    r.restedMB = benchStatusMB("VmRSS:") - before;
    std::vector<Na3DTriangle> all;
    for (const auto& piece : pieces)
        for (size_t t = 0; t < piece.i0.size(); ++t) {
            const Na3DPoint& a = piece.points[static_cast<size_t>(piece.i0[t])];
            const Na3DPoint& b = piece.points[static_cast<size_t>(piece.i1[t])];
            const Na3DPoint& c = piece.points[static_cast<size_t>(piece.i2[t])];
            r.volume += dotProduct(crossProduct(b - a, c - a), a) / 6.0;
            all.emplace_back(a, b, c);
        }
    r.fault = na_fine_solids::closedManifoldFault(all);
    return r;
}

#ifdef VELMORA_HAVE_CGAL
using RingKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using RingMesh = CGAL::Surface_mesh<RingKernel::Point_3>;

RingMesh ringCgalMesh(const NaTSolidBase<char>& s) {
    RingMesh m;
    std::vector<RingMesh::Vertex_index> v;
    for (int i = 0; i < s.getPointCount(); ++i) {
        const Na3DPoint& p = *s.getPoint(i);
        v.push_back(m.add_vertex(RingKernel::Point_3(p.x, p.y, p.z)));
    }
    std::vector<int> i0, i1, i2;
    s.GetTriangleIndices(i0, i1, i2);
    for (size_t t = 0; t < i0.size(); ++t)
        m.add_face(v[static_cast<size_t>(i0[t])], v[static_cast<size_t>(i1[t])],
                   v[static_cast<size_t>(i2[t])]);
    return m;
}

RingRun ringCgal(const NaTSolidBase<char>& ring, const NaTSolidBase<char>& box, int kind) {
    RingRun r;
    // Corefinement changes its inputs: it works on copies made before the measure starts.
    RingMesh a = ringCgalMesh(ring), b = ringCgalMesh(box);
    const double before = ringResetPeak();
    const double p0 = benchProcessSeconds(), w0 = benchClockSeconds(CLOCK_MONOTONIC);
    {
        RingMesh out;
        namespace PMP = CGAL::Polygon_mesh_processing;
        r.ok = kind == 2 ? PMP::corefine_and_compute_union(a, b, out)
                         : PMP::corefine_and_compute_intersection(a, b, out);
        r.processor = benchProcessSeconds() - p0;
        r.wall = benchClockSeconds(CLOCK_MONOTONIC) - w0;
        r.peakMB = benchPeakMB() - before;
        r.volume = CGAL::to_double(PMP::volume(out));
    }
    return r;
}
#endif

void BM_RevolvedRingAndBox(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    NaTPolyMesh ring;
    na_fine_solids::wavyRevolution(ring, n);
    NaTSolidBase<char> box;
    solid_shapes::build(box, solid_shapes::box({-6, -14, -3}, {6, 0, 3}));
    benchBooleanNormalise(ring, box);
    RingRun ours, peer;
    for (auto _ : state) {
        ours = ringOurs(ring, box, kind);
        state.SetIterationTime(ours.processor);
#ifdef VELMORA_HAVE_CGAL
        peer = ringCgal(ring, box, kind);
#endif
    }
    const char* name = kind == 2 ? "union" : "intersection";
    benchReportGrowth(state, name, n, ours.processor);
    std::printf("ring %5d %-12s ours %s %7.2f s processor %7.2f s wall %7.1f MB volume %.10e %s\n",
                n, name, ours.ok ? "ok" : "FAILED", ours.processor, ours.wall, ours.peakMB,
                ours.volume, ours.fault.empty() ? "closed 2-manifold" : ours.fault.c_str());
    std::printf("ring %5d %-12s ours resident with the result held: %7.1f MB after the operation, "
                "%7.1f MB after the rest (peak %7.1f MB; %7.1f MB held before)\n",
                n, name, ours.heldMB, ours.restedMB, ours.peakMB, ours.beforeMB);
#ifdef VELMORA_HAVE_CGAL
    std::printf("ring %5d %-12s CGAL %s %7.2f s processor %7.2f s wall %7.1f MB volume %.10e "
                "(ours / CGAL - 1: %.1e)\n",
                n, name, peer.ok ? "ok" : "FAILED", peer.processor, peer.wall, peer.peakMB,
                peer.volume, ours.volume / peer.volume - 1);
    state.counters["cgal_s"] = peer.processor;
    state.counters["cgal_MB"] = peer.peakMB;
#endif
    std::fflush(stdout);
    state.counters["peak_MB"] = ours.peakMB;
    state.counters["held_MB"] = ours.heldMB;
    state.counters["rested_MB"] = ours.restedMB;
    state.counters["closed"] = ours.fault.empty() ? 1 : 0;
}
BENCHMARK(BM_RevolvedRingAndBox)
    ->ArgsProduct({{1000, 3000, 10000}, {2, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
