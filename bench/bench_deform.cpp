// The deformation tools' kernels: each global deformation's map over 10^6 points with its frame
// built (the evaluation alone), the bend of a 10^6-vertex mesh end to end (undo of the previous
// preview, the bend into fresh records, the figure's change bracket, one synchronous draw pass)
// against the evaluation alone and the draw pass alone, and a 4 × 4 × 4 lattice mapping 10^6
// points (checked against the term-by-term sum before it is timed), and one preview step of the
// animated bend, which also writes every moved point into its move path, against the plain step.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaFFDTransfer.h"
#include "tools/deform/NaGlobalCPointMoves.h"
#include "view/NaOpenGLFrame.h"

namespace {

namespace D = NaGlobalDeform;
using Map = void (*)(const NaDeformFrame&, const NaDeformParameters&, Na3DPoint&);

constexpr int kPoints = 1000000;

const std::vector<Na3DPoint>& cloud() {
    static const std::vector<Na3DPoint> points = [] {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        std::vector<Na3DPoint> v;
        v.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) v.emplace_back(10 * u(rng), 3 * u(rng), 40 * u(rng));
        return v;
    }();
    return points;
}

void runMap(benchmark::State& state, Map map, bool axis, bool rotated, double amount) {
    const std::vector<Na3DPoint>& in = cloud();
    NaDeformFrame frame;
    const bool built =
        axis ? D::buildAxisFrame(frame, in, Na3DPoint(0.1, 0.2, 1))
        : rotated
            ? D::buildRotatedFrame(frame, in, Na3DPoint(0, 1, 0.1), Na3DPoint(0.1, 0, 1))
            : D::buildCentredFrame(frame, in, Na3DPoint(0, 1, 0.1), Na3DPoint(0.1, 0, 1));
    if (!built) {
        state.SkipWithError("no frame");
        return;
    }
    NaDeformParameters parameters;
    parameters.amount = amount;
    parameters.range = 0.8;
    std::vector<Na3DPoint> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i) {
            out[i] = in[i];
            map(frame, parameters, out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_DeformPointTwist(benchmark::State& s) { runMap(s, D::twist, true, false, 90); }
void BM_DeformPointBend(benchmark::State& s) { runMap(s, D::bend, false, false, 90); }
void BM_DeformPointTaper(benchmark::State& s) { runMap(s, D::taper, true, false, 0.5); }
void BM_DeformPointWring(benchmark::State& s) { runMap(s, D::wring, true, false, 0.5); }
void BM_DeformPointShear(benchmark::State& s) { runMap(s, D::shear, false, true, 0.5); }
void BM_DeformPointCrush(benchmark::State& s) { runMap(s, D::crush, true, false, 0.5); }
void BM_DeformPointPinch(benchmark::State& s) { runMap(s, D::pinch, false, false, 0.5); }
BENCHMARK(BM_DeformPointTwist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointBend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointTaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointWring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointShear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointCrush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformPointPinch)->Unit(benchmark::kMillisecond);

// ---- the bend of a mesh end to end ---------------------------------------------------------

constexpr int kSide = 999;  // (kSide + 1)^2 = 10^6 vertices


// A strip 1000 × 1000 vertices, 100 long along x and 10 wide along y.
NaTPolyMesh* strip() {
    return benchGridMesh(kSide, kSide, [](int i, int j) { return Na3DPoint(i * 0.1, j * 0.01, 0); });
}

struct BendOf {
    NaDeformFrame frame;
    NaDeformParameters parameters;
    void operator()(Na3DPoint& p) const { D::bend(frame, parameters, p); }
};

// The strip selected in a document, its control points collected and a bend frame built: the
// bend tool's state right after its start.
struct MeshScene {
    MeshScene() {
        material.setBaseColor(0x00B0B0B0);
        mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(&material);
        mesh->setGeometry(strip());
        doc.m_figures.push_back(mesh);
        mesh->setSelected(true);
        moves.collectControlPoints({mesh});
        D::buildCentredFrame(bend.frame, moves.positions(), Na3DPoint(0, 0, 1),
                             Na3DPoint(1, 0, 0));
    }
    ~MeshScene() {
        doc.m_figures.clear();
        delete mesh;
    }
    std::unique_ptr<NaOpenGLFrame> frame() {
        return benchFrameShowing(mesh->getDrawObjectWithMode(0, true));
    }
    Na3DViewMaterial material{L"m"};
    CTalvixDoc doc;
    Na3DViewTPolyMesh* mesh = nullptr;
    NaGlobalCPointMoves moves{&doc};
    BendOf bend;
};

// One preview step of the bend tool: what a mouse move costs, drawing included.
void BM_BendMeshEndToEnd(benchmark::State& state) {
    MeshScene scene;
    auto frame = scene.frame();
    if (!frame) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    NaGlobalCPointMoves& moves = scene.moves;
    BendOf& bend = scene.bend;
    int step = 0;
    for (auto _ : state) {
        bend.parameters.amount = 30 + (++step % 60);
        moves.beginFigureChange();
        moves.undoRecordedMoves();
        moves.applyDeformation(bend);
        moves.endFigureChange();
        frame->drawNow();
    }
    state.counters["vertices"] = static_cast<double>(moves.pointCount());
    frame->release();
}
BENCHMARK(BM_BendMeshEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

// The bend of the same vertices alone.
void BM_BendMeshEvaluationOnly(benchmark::State& state) {
    MeshScene scene;
    const std::vector<Na3DPoint> in = scene.moves.positions();
    BendOf& bend = scene.bend;
    std::vector<Na3DPoint> out(in.size());
    int step = 0;
    for (auto _ : state) {
        bend.parameters.amount = 30 + (++step % 60);
        for (size_t i = 0; i < in.size(); ++i) {
            out[i] = in[i];
            bend(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BendMeshEvaluationOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// One draw pass of the bent mesh after a change (the draw object rebuilds its arrays).
void BM_BendMeshRedrawOnly(benchmark::State& state) {
    MeshScene scene;
    auto frame = scene.frame();
    if (!frame) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    NaGlobalCPointMoves& moves = scene.moves;
    BendOf& bend = scene.bend;
    bend.parameters.amount = 60;
    moves.applyDeformation(bend);
    for (auto _ : state) {
        state.PauseTiming();
        // A change the draw object notices, made outside the timing.
        moves.beginFigureChange();
        moves.endFigureChange();
        state.ResumeTiming();
        frame->drawNow();
    }
    frame->release();
}
BENCHMARK(BM_BendMeshRedrawOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- the animated form -------------------------------------------------------------------

// One preview step of the animated bend on a strip of 100 × 1000 vertices that is a member of a
// rotation joint: the previous preview's moves and path keys taken back, the bend applied and
// written into every point's move path (the paths exist from the first step on, as in a drag),
// against the same step of the plain bend.
void animatedBendStep(benchmark::State& state, bool animated) {
    Na3DViewMaterial material(L"m");
    CTalvixDoc doc;
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setMaterial(&material);
    mesh->setGeometry(
        benchGridMesh(99, 999, [](int i, int j) { return Na3DPoint(i * 0.1, j * 0.01, 0); }));
    doc.m_figures.push_back(mesh);
    mesh->setSelected(true);
    Na3DViewFigureGroup joint(L"j", 2);
    joint.addFigure(mesh, false);
    NaGlobalCPointMoves moves(&doc, animated);
    moves.collectControlPoints({mesh});
    BendOf bend;
    D::buildCentredFrame(bend.frame, moves.positions(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0));
    joint.m_pathParameter = 0.5;
    int step = 0;
    moves.beginFigureChange();
    bend.parameters.amount = 30;
    moves.applyDeformation(bend);
    for (auto _ : state) {
        bend.parameters.amount = 30 + (++step % 60);
        moves.undoRecordedMoves();
        moves.applyDeformation(bend);
    }
    moves.endFigureChange();
    state.counters["vertices"] = static_cast<double>(moves.pointCount());
    moves.undoRecordedMoves();
    joint.removeAllFigures();
    doc.m_figures.clear();
    delete mesh;
}
void BM_AnimatedBendStep(benchmark::State& state) {
    animatedBendStep(state, true);
}
void BM_PlainBendStep(benchmark::State& state) {
    animatedBendStep(state, false);
}
BENCHMARK(BM_AnimatedBendStep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainBendStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the lattice ---------------------------------------------------------------------------

void BM_FFDTransfer4x4x4(benchmark::State& state) {
    NaFFDTransfer lattice;
    const double angles[3] = {0.2, -0.4, 0.9}, size[3] = {24, 10, 84};
    const unsigned counts[3] = {4, 4, 4};
    lattice.setFrame(angles, Na3DPoint(0, 0, 0), size, counts);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (unsigned k = 0; k < 4; ++k)
        for (unsigned j = 0; j < 4; ++j)
            for (unsigned i = 0; i < 4; ++i)
                lattice.setFrameVertex(lattice.vertices()[i + 4 * (j + 4 * k)] +
                                           Na3DPoint(u(rng), u(rng), u(rng)),
                                       i, j, k);
    // Points inside the box: the regular lattice's box, from its own parameters.
    NaFFDTransfer regular;
    regular.setFrame(angles, Na3DPoint(0, 0, 0), size, counts);
    const Na3DPoint o = regular.vertices()[0];
    const Na3DPoint ex = regular.vertices()[3] - o, ey = regular.vertices()[12] - o,
                    ez = regular.vertices()[48] - o;
    std::uniform_real_distribution<double> t(0, 1);
    std::vector<Na3DPoint> in;
    in.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) in.push_back(o + ex * t(rng) + ey * t(rng) + ez * t(rng));
    // The timed evaluation agrees with the term-by-term sum.
    std::vector<Na3DPoint> sample(in.begin(), in.begin() + 1000);
    lattice.transferPoints(sample);
    for (size_t n = 0; n < sample.size(); ++n) {
        double s, tt, w;
        lattice.boxParameters(in[n], s, tt, w);
        Na3DPoint sum(0, 0, 0);
        for (unsigned k = 0; k < 4; ++k)
            for (unsigned j = 0; j < 4; ++j)
                for (unsigned i = 0; i < 4; ++i)
                    sum += lattice.vertices()[i + 4 * (j + 4 * k)] *
                           (bernsteinBasis(k, 3, w) * bernsteinBasis(j, 3, tt) *
                            bernsteinBasis(i, 3, s));
        if (std::abs(sum.x - sample[n].x) > 1e-12 || std::abs(sum.y - sample[n].y) > 1e-12 ||
            std::abs(sum.z - sample[n].z) > 1e-12) {
            state.SkipWithError("the lattice disagrees with the term-by-term sum");
            return;
        }
    }
    std::vector<Na3DPoint> out;
    for (auto _ : state) {
        state.PauseTiming();
        out = in;
        state.ResumeTiming();
        if (!lattice.transferPoints(out)) state.SkipWithError("a point fell outside");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_FFDTransfer4x4x4)->Unit(benchmark::kMillisecond);

}  // namespace
