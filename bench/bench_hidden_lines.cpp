// Hidden-line drawings: the whole run (edges, intersection lines, cuts, visibility) over a scene
// of 2·10^4 triangles, and the metafile's polylines built from the visible pieces.
//
// The scene: four wavy sheets of 50 × 50 squares (5000 triangles each) at different heights and
// turns, so that they pass through one another and hide one another, seen at an angle in a view
// of 800 × 600 pixels. Drawn smoothly (smoothing angle 30) the sheets give their borders,
// silhouettes and creases; drawn flat every side is an edge.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "document/NaViewCamera.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/hiddenline/NaHiddenLineOutput.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"

namespace {

struct Scene {
    std::vector<std::unique_ptr<Na3DViewTPolyMesh>> meshes;
    std::vector<Na3DViewFigureBase*> list;
    NaViewCamera camera;
};

Scene& scene(bool smooth) {
    static std::unique_ptr<Scene> scenes[2];
    std::unique_ptr<Scene>& s = scenes[smooth ? 1 : 0];
    if (s) return *s;
    s = std::make_unique<Scene>();
    for (int k = 0; k < 4; ++k) {
        const double turn = 0.4 * k, height = 2.0 * k - 3.0;
        NaTPolyMesh* solid = benchGridMesh(50, 50, [=](int i, int j) {
            const double u = (i - 25) * 0.4, v = (j - 25) * 0.4;
            const double x = u * std::cos(turn) - v * std::sin(turn);
            const double y = u * std::sin(turn) + v * std::cos(turn);
            return Na3DPoint(x, y, height + 2.0 * std::sin(0.5 * u + k) * std::cos(0.4 * v));
        });
        auto mesh = std::make_unique<Na3DViewTPolyMesh>();
        mesh->setGeometry(solid);
        mesh->m_smoothingAngle = 30;
        mesh->setSmoothDrawing(smooth);
        s->list.push_back(mesh.get());
        s->meshes.push_back(std::move(mesh));
    }
    s->camera.setViewport(800, 600);
    const double box[6] = {12, -12, 12, -12, 6, -6};
    s->camera.fitToBox(box);
    const double a0 = 0, a1 = -35, a2 = -30;
    s->camera.setAngles(&a0, &a1, &a2);
    s->camera.perspective = true;
    s->camera.setTarget(Na3DPoint(0, 0, 0), s->camera.radius, true);
    return *s;
}

void BM_HiddenLines(benchmark::State& state) {
    Scene& s = scene(state.range(0) != 0);
    size_t edges = 0, runs = 0, pieces = 0;
    for (auto _ : state) {
        NaHiddenLineRemoval run;
        run.setupFromCamera(s.camera, 800, 600);
        NaHiddenLineDrawing drawing;
        run.run(s.list, drawing);
        edges = static_cast<size_t>(run.edgeCount());
        runs = drawing.runs.size();
        pieces = drawing.pieces.size();
        benchmark::DoNotOptimize(drawing.runs.data());
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["pieces"] = static_cast<double>(pieces);
}
// Argument: 1 smooth, 0 flat.
BENCHMARK(BM_HiddenLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HiddenLineMetafile(benchmark::State& state) {
    Scene& s = scene(state.range(0) != 0);
    NaHiddenLineRemoval run;
    run.setupFromCamera(s.camera, 800, 600);
    NaHiddenLineDrawing drawing;
    run.run(s.list, drawing);
    for (auto _ : state) {
        const QByteArray bytes = naHiddenLineMetafile(drawing.pieces, 800, 600);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pieces"] = static_cast<double>(drawing.pieces.size());
}
BENCHMARK(BM_HiddenLineMetafile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
