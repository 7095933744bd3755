#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "ReferenceCatmullClark.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

#ifdef VELMORA_HAVE_OPENSUBDIV
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>
#endif

namespace {

// The pages the process has faulted in so far, every thread's (0 where the system does not say).
double processFaults() {
#if defined(__linux__)
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_minflt + r.ru_majflt);
#else
    return 0.0;
#endif
}

// The control mesh of a sphere cage of n x n quads per cube side (n = 1: a cube).
std::unique_ptr<NaSDivSurfFigure> cageOf(const NaRefMesh& m) {
    auto c = std::make_unique<NaSDivSurfFigure>(7);
    c->setFaceData(naRefPoints<Na3DPoint>(m), naRefFaceLists(m), {}, {});
    c->rebuildIndexTables();
    return c;
}

// The control mesh of the reference cage (41 x 41 quads per cube side on the unit sphere).
NaSDivSurfFigure& sphereCage() {
    static NaSDivSurfFigure* cage = cageOf(naRefSphereCage(41)).release();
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

// The third step of a 16 x 16 sphere cage, over and over on meshes of one size (the two steps
// before it untimed): the pages the process faults in during the timed step, which a step that
// finds its memory in place keeps near zero, and what taking them costs.
void BM_RepeatedThirdStep(benchmark::State& state) {
    const std::unique_ptr<NaSDivSurfFigure> cage = cageOf(naRefSphereCage(16));
    double stepFaults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<NaSDivSurfFigure>(7);
        copy->copyFrom(*cage);
        copy->subdivideOnce();
        copy->subdivideOnce();
        const double before = processFaults();
        state.ResumeTiming();
        copy->subdivideOnce();
        state.PauseTiming();
        stepFaults += processFaults() - before;
        benchmark::DoNotOptimize(copy->faceCount());
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["faults_per_step"] = stepFaults / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RepeatedThirdStep)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_OPENSUBDIV
// The peer: uniform Catmull-Clark of the same closed cage by the library's topology refiner and
// primvar refiner, single-precision positions, from the cage's index lists to the last level's
// points (topology built inside the timed part, as our display mesh builds its own).
struct NaOsdVertex {
    float p[3];
    void Clear(void* = nullptr) { p[0] = p[1] = p[2] = 0.0f; }
    void AddWithWeight(const NaOsdVertex& s, float w) {
        p[0] += w * s.p[0];
        p[1] += w * s.p[1];
        p[2] += w * s.p[2];
    }
};

size_t osdRefine(const NaRefMesh& cage, int level, std::vector<NaOsdVertex>& verts) {
    using namespace OpenSubdiv;
    using Descriptor = Far::TopologyDescriptor;
    std::vector<int> perFace(static_cast<size_t>(cage.faceCount()));
    for (int f = 0; f < cage.faceCount(); ++f) perFace[f] = cage.start[f + 1] - cage.start[f];
    Descriptor desc;
    desc.numVertices = cage.vertexCount();
    desc.numFaces = cage.faceCount();
    desc.numVertsPerFace = perFace.data();
    desc.vertIndicesPerFace = cage.corner.data();
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    std::unique_ptr<Far::TopologyRefiner> refiner(Far::TopologyRefinerFactory<Descriptor>::Create(
        desc, Far::TopologyRefinerFactory<Descriptor>::Options(Sdc::SCHEME_CATMARK, options)));
    Far::TopologyRefiner::UniformOptions uniform(level);
    uniform.fullTopologyInLastLevel = false;
    refiner->RefineUniform(uniform);
    verts.resize(static_cast<size_t>(refiner->GetNumVerticesTotal()));
    for (int v = 0; v < cage.vertexCount(); ++v)
        for (int c = 0; c < 3; ++c)
            verts[v].p[c] = static_cast<float>(cage.p[static_cast<size_t>(3 * v + c)]);
    Far::PrimvarRefiner primvar(*refiner);
    NaOsdVertex* src = verts.data();
    for (int l = 1; l <= level; ++l) {
        NaOsdVertex* dst = src + refiner->GetLevel(l - 1).GetNumVertices();
        primvar.Interpolate(l, src, dst);
        src = dst;
    }
    benchmark::DoNotOptimize(verts.data());
    return verts.size();
}

// Ours against the peer on the 10k-face sphere cage, alternating within each iteration so that
// both see the same machine state; the counters give each side's mean time and ours / peer.
//   display/L: our display mesh at level L (load, L - 1 refinements, face index; no normals),
//              one mesh rebuilt again and again as the figure keeps it, against L uniform levels
//              of the peer into one vertex buffer kept likewise;
//   step:      our in-place step (`subdivideOnce`, copy made outside the clock) against one
//              uniform level of the peer.
void BM_SubdivAgainstOpenSubdiv(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int level = static_cast<int>(state.range(0));  // 0: the in-place step
    NaSDivSurfFigure& cage = sphereCage();
    const NaRefMesh ref = naRefSphereCage(41);
    double ours = 0, peer = 0;
    long long runs = 0;
    NaSDivSurfDrawFigure d(7);
    std::vector<NaOsdVertex> verts;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        if (level == 0) {
            state.PauseTiming();
            auto copy = std::make_unique<NaSDivSurfFigure>(7);
            copy->copyFrom(cage);
            state.ResumeTiming();
            const Clock::time_point s = Clock::now();
            copy->subdivideOnce();
            ours += std::chrono::duration<double>(Clock::now() - s).count();
            benchmark::DoNotOptimize(copy->faceCount());
            state.PauseTiming();
            copy.reset();
            state.ResumeTiming();
        } else {
            d.load(cage, true);
            for (int i = 1; i < level; ++i) d.refine();
            d.buildFaceIndex();
            benchmark::DoNotOptimize(d.getFaceGrids(0).x);
            ours += std::chrono::duration<double>(Clock::now() - a).count();
        }
        const Clock::time_point b = Clock::now();
        benchmark::DoNotOptimize(osdRefine(ref, std::max(level, 1), verts));
        peer += std::chrono::duration<double>(Clock::now() - b).count();
        ++runs;
    }
    state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(runs);
    state.counters["peer_ms"] = 1e3 * peer / static_cast<double>(runs);
    state.counters["ours/peer"] = ours / peer;
}
BENCHMARK(BM_SubdivAgainstOpenSubdiv)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Repeated in-place steps to a level against the peer's uniform refinement to that level, on
// cages of several sizes (arguments: quads per cube side, level), alternating within each
// iteration; the copy of the cage is made outside the clock.
void BM_SubdivStepsAgainstOpenSubdiv(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const NaRefMesh ref = naRefSphereCage(n);
    const std::unique_ptr<NaSDivSurfFigure> cage = cageOf(ref);
    double ours = 0, peer = 0;
    long long runs = 0;
    // Pages the process faulted in during our steps (every thread's): fresh memory, which on a
    // virtual machine costs more than the step's own work in the page.
    double ourFaults = 0;
    std::vector<NaOsdVertex> verts;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<NaSDivSurfFigure>(7);
        copy->copyFrom(*cage);
        state.ResumeTiming();
        const double f0 = processFaults();
        const Clock::time_point a = Clock::now();
        for (int l = 0; l < level; ++l) copy->subdivideOnce();
        ours += std::chrono::duration<double>(Clock::now() - a).count();
        ourFaults += processFaults() - f0;
        benchmark::DoNotOptimize(copy->faceCount());
        state.PauseTiming();
        copy.reset();
        // The peer refines once untimed first, so that it is timed on memory its own allocations
        // have warmed; otherwise its time follows whatever memory our step left behind.
        benchmark::DoNotOptimize(osdRefine(ref, level, verts));
        state.ResumeTiming();
        const Clock::time_point b = Clock::now();
        benchmark::DoNotOptimize(osdRefine(ref, level, verts));
        peer += std::chrono::duration<double>(Clock::now() - b).count();
        ++runs;
    }
    state.counters["cageFaces"] = ref.faceCount();
    state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(runs);
    state.counters["peer_ms"] = 1e3 * peer / static_cast<double>(runs);
    state.counters["ours/peer"] = ours / peer;
    state.counters["ours_faults"] = ourFaults / static_cast<double>(runs);
}
BENCHMARK(BM_SubdivStepsAgainstOpenSubdiv)
    ->Args({1, 3})
    ->Args({1, 4})
    ->Args({32, 3})
    ->Args({32, 4})
    ->Args({41, 3})
    ->Args({41, 4})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
