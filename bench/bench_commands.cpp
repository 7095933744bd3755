// The figure-editing commands at the sizes users bring: the Boolean command on two dense spheres
// against its kernel alone, and the splitting of many crossing segments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "commands/NaBooleanCommand.h"
#include "commands/NaLineCommands.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// Latitude-longitude sphere with 2 * lon * (lat - 1) triangles, outward.
void buildSphere(NaTSolidBase<char>& s, const Na3DPoint& c, double r, int n) {
    auto at = [&](int i, int j) {
        if (i == 0) return Na3DPoint(c.x, c.y, c.z + r);
        if (i == n) return Na3DPoint(c.x, c.y, c.z - r);
        const double th = M_PI * i / n, ph = 2 * M_PI * (j % n) / n;
        return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph),
                         c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Na3DPoint a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            if (i != 0) s.addTriangle(Na3DTriangle(a, b, e), 0);
            if (i != n - 1) s.addTriangle(Na3DTriangle(e, b, d), 0);
        }
    s.lock();
}

// Two overlapping spheres of radius 1 in world coordinates (the command scales them by 500).
const Na3DPoint kCentreA(0, 0, 0), kCentreB(0.6, 0.0742, 0.0226);

Na3DViewTPolyMesh* sphereFigure(CTalvixDoc& doc, const Na3DPoint& centre, int n) {
    auto* solid = new NaTPolyMesh;
    buildSphere(*solid, centre, 1.0, n);
    auto* f = new Na3DViewTPolyMesh;
    f->setMaterial(doc.m_materials.front());
    f->setGeometry(solid);
    f->updateNormals();
    return f;
}

// The whole union command (selection, normalisation, kernel, clean-up, figures, undo
// step); one Ctrl+Z between runs brings the spheres back. The counters give each stage's share.
void BM_BooleanUnionCommand(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    for (const Na3DPoint& c : {kCentreA, kCentreB}) {
        doc.m_figures.push_back(sphereFigure(doc, c, n));
        doc.m_figures.back()->setSelected(true);
    }
    const auto unionChoice = [](NaBooleanOptions& o, bool) {
        o.choice = 1;
        return true;
    };
    NaBooleanCommand::StageTimes sum;
    size_t pieces = 0;
    for (auto _ : state) {
        NaBooleanCommand::StageTimes t;
        NaBooleanCommand::run(doc, unionChoice, &t);
        state.PauseTiming();
        pieces = doc.m_figures.size();
        if (pieces < 1 || doc.m_historyIndex < 0) state.SkipWithError("the union failed");
        sum.normalise += t.normalise;
        sum.scale += t.scale;
        sum.kernel += t.kernel;
        sum.cleanUp += t.cleanUp;
        sum.figures += t.figures;
        sum.record += t.record;
        doc.OnUndo();
        for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(true);
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["normalise_ms"] = 1e3 * sum.normalise / runs;
    state.counters["scale_ms"] = 1e3 * sum.scale / runs;
    state.counters["kernel_ms"] = 1e3 * sum.kernel / runs;
    state.counters["cleanup_ms"] = 1e3 * sum.cleanUp / runs;
    state.counters["figures_ms"] = 1e3 * sum.figures / runs;
    state.counters["record_ms"] = 1e3 * sum.record / runs;
    state.counters["pieces"] = static_cast<double>(pieces);
}

// The kernel alone on the very solids the command hands it (the spheres' meshes moved into
// kernel coordinates): the yardstick for the command's own overhead.
void BM_BooleanUnionKernelAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    std::unique_ptr<Na3DViewTPolyMesh> figures[2] = {
        std::unique_ptr<Na3DViewTPolyMesh>(sphereFigure(doc, kCentreA, n)),
        std::unique_ptr<Na3DViewTPolyMesh>(sphereFigure(doc, kCentreB, n))};
    NaTPolyMesh& a = *figures[0]->getSolid();
    NaTPolyMesh& b = *figures[1]->getSolid();
    double boxA[6], boxB[6];
    a.getBoundingBox(boxA[0], boxA[1], boxA[2], boxA[3], boxA[4], boxA[5]);
    b.getBoundingBox(boxB[0], boxB[1], boxB[2], boxB[3], boxB[4], boxB[5]);
    NaBooleanCommand::Normalisation map;
    NaBooleanCommand::normalisation(map, boxA, boxB);
    for (NaTPolyMesh* s : {&a, &b}) {
        for (int i = 0; i < s->getPointCount(); ++i) {
            Na3DPoint& v = *s->getPoint(i);
            v = Na3DPoint((v.x - map.centre.x) * map.scale, (v.y - map.centre.y) * map.scale,
                          (v.z - map.centre.z) * map.scale);
        }
        s->recalcBoundingBox();
    }
    for (auto _ : state) {
        std::vector<NaTSolidBase<char>*> out1, out2;
        if (!booleanOperationOfSolids(out1, out2, a, b, 2)) state.SkipWithError("the union failed");
        for (auto* s : out1) delete s;
        for (auto* s : out2) delete s;
    }
    state.counters["input_triangles_each"] = a.getTriangleCount();
}

// n = 317: 200,344 triangles per sphere.
BENCHMARK(BM_BooleanUnionCommand)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BooleanUnionKernelAlone)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(3);

// "線の交差計算" on n random segments in a square of side 1000 (a model's size: the crossing
// tests have absolute tolerances), of the length that gives about n crossings (n(n-1)/2 pairs,
// each crossing with probability 2 L^2 / (pi A)).
void BM_IntersectSegments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double side = 1000.0;
    const double length = side * std::sqrt(M_PI / (n - 1));
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<Na3DPoint, Na3DPoint>> segments;
    for (int i = 0; i < n; ++i) {
        const Na3DPoint a(side * unit(random), side * unit(random), 0.0);
        const double angle = 2 * M_PI * unit(random);
        segments.emplace_back(a, a + Na3DPoint(std::cos(angle), std::sin(angle), 0.0) * length);
    }
    size_t figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CTalvixDoc>();
        for (const auto& [a, b] : segments) {
            auto* f = new Na3DViewSegment(Na3DSegment(a, b), doc->m_materials.front());
            f->setSelected(true);
            doc->m_figures.push_back(f);
        }
        state.ResumeTiming();
        NaLineCommands::intersectLines(*doc);
        state.PauseTiming();
        figures = doc->m_figures.size();
        doc.reset();
        state.ResumeTiming();
    }
    // Each crossing inside both segments adds two figures.
    state.counters["crossings"] = static_cast<double>(figures - segments.size()) / 2.0;
}
BENCHMARK(BM_IntersectSegments)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
