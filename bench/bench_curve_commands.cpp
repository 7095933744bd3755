// The curve and surface conversions at the sizes users bring: a surface turned into a mesh of
// about two million triangles by the command, against evaluating the same grid with the
// surface's own evaluation and building the mesh with the solid alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "commands/NaCornerConstruction.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

// A wavy bicubic patch of 10 x 10 spans.
Na3DNurbsSurface wavyPatch() {
    const int n = 13, p = 3;
    std::vector<double> knots = {0, 0, 0};
    for (int i = 0; i <= n - p; ++i) knots.push_back(i);
    knots.insert(knots.end(), 3, n - p);
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u)
            net.emplace_back(u, v, std::sin(u * 0.7) * std::cos(v * 0.5), 1);
    return Na3DNurbsSurface(knots, knots, n, n, net, p, p, false, false);
}

constexpr int kDivisions = 100;  // 1001 x 1001 grid points, 2 x 10^6 triangles

void BM_MeshFromSurfaceCommand(benchmark::State& state) {
    CTalvixDoc doc;
    auto* figure =
        new Na3DViewNurbsSurface(new Na3DNurbsSurface(wavyPatch()), doc.m_materials.front());
    doc.m_figures.push_back(figure);
    int triangles = 0;
    for (auto _ : state) {
        figure->setSelected(true);
        NaCurveCommands::meshesFromSurfaces(doc, [](NaCurveCommands::NaSurfaceDivisionOptions& o) {
            o.divisionsU = o.divisionsV = kDivisions;
            return true;
        });
        state.PauseTiming();
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures.back()))
            triangles = m->getSolid()->getTriangleCount();
        // The mesh goes back out and its history entry with it, so that the next run does not pay
        // for deleting this one.
        doc.OnUndo();
        doc.ClearHistory();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_MeshFromSurfaceCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshFromSurfaceGridAndSolid(benchmark::State& state) {
    const Na3DNurbsSurface s = wavyPatch();
    int triangles = 0;
    for (auto _ : state) {
        const std::vector<double> us = NaCurveCommands::surfaceSamples(s, 1, kDivisions);
        const std::vector<double> vs = NaCurveCommands::surfaceSamples(s, 2, kDivisions);
        const size_t W = us.size(), H = vs.size();
        std::vector<Na3DPoint> grid(W * H);
        for (size_t r = 0; r < H; ++r)
            for (size_t c = 0; c < W; ++c) s.getPoint(grid[r * W + c], us[c], vs[r]);
        NaTPolyMesh solid;
        for (size_t r = 0; r + 1 < H; ++r)
            for (size_t c = 0; c + 1 < W; ++c) {
                const size_t a = r * W + c;
                solid.addTriangle(Na3DTriangle(grid[a], grid[a + 1], grid[a + W]), 0);
                solid.addTriangle(Na3DTriangle(grid[a + W], grid[a + 1], grid[a + W + 1]), 0);
            }
        solid.lock();
        triangles = solid.getTriangleCount();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_MeshFromSurfaceGridAndSolid)->Unit(benchmark::kMillisecond)->Iterations(3);

// A closed cubic of `spans` spans on a wavy ring.
Na3DNurbsCurve wavyRing(int spans) {
    const int p = 3;
    std::vector<Na3DHPoint> points;
    for (int i = 0; i < spans; ++i) {
        const double a = 2 * M_PI * i / spans;
        const double r = 100 + 3 * std::sin(37 * a);
        points.emplace_back(r * std::cos(a), r * std::sin(a), 0, 1);
    }
    std::vector<double> knots;
    for (int i = 0; i < spans + 2 * p + 1; ++i) knots.push_back(i);
    return Na3DNurbsCurve(knots, points, p, true);
}

// Rounding every break point of the ring, through the command on a document: marks, full
// multiplicity, corners, knots, rows, the collapsed-span cleanup, the undo records and the
// figure's new display points.
void BM_RoundEveryBreakPoint(benchmark::State& state) {
    const int spans = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    auto* figure = new Na3DViewNurbsCurve(new Na3DNurbsCurve(wavyRing(spans)),
                                          doc.m_materials.front());
    doc.m_figures.push_back(figure);
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int b = 0; b < figure->getBreakPointCount(); ++b) figure->setBreakPointSelected(b, true);
        state.ResumeTiming();
        NaCurveCommands::roundCurvesAndSurfaces(doc, [](NaCurveCommands::NaCornerOptions& o) {
            o.distance = 0.5f;
            return true;
        });
        state.PauseTiming();
        count = figure->curve()->getControlPointCount();
        doc.OnUndo();
        doc.ClearHistory();
        state.ResumeTiming();
    }
    state.counters["points"] = count;
}
BENCHMARK(BM_RoundEveryBreakPoint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The rounding of the ring's curve alone, without the document and the display.
void BM_RoundEveryBreakPointCurve(benchmark::State& state) {
    const Na3DNurbsCurve ring = wavyRing(static_cast<int>(state.range(0)));
    const std::vector<bool> all(static_cast<size_t>(state.range(0)), true);
    const NaRoundCorner round(0.5);
    int count = 0;
    for (auto _ : state) {
        Na3DNurbsCurve out;
        NaCurveCommands::rebuildCurveCorners(out, ring, all, round);
        count = out.getControlPointCount();
    }
    state.counters["points"] = count;
}
BENCHMARK(BM_RoundEveryBreakPointCurve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

