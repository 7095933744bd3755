// Frames of a large mesh figure in a 1024 x 768 view on the machine's GL (llvmpipe under Xvfb)
// while only the camera moves: each iteration turns the view a little and draws one full
// synchronous pass, as a drag of the view does. Arguments: the triangle count in millions, and
// 0 flat / 1 smooth shading.
#include <benchmark/benchmark.h>

#include "BenchMeshView.h"

#include <cmath>

namespace {

// A gently waved grid of nu x nv squares (two triangles each) across the square -1..1.
NaTPolyMesh* wavedGrid(int nu, int nv) {
    return benchGridMesh(nu, nv, [nu, nv](int i, int j) {
        const double y = -1 + 2.0 * i / nu, z = -1 + 2.0 * j / nv;
        return Na3DPoint(0.1 * std::sin(3 * y) * std::cos(2 * z), y, z);
    });
}

void BM_DisplayMeshCameraMoving(benchmark::State& state) {
    const int millions = static_cast<int>(state.range(0));
    const bool smooth = state.range(1) != 0;
    BenchMeshView view;
    if (!view.open(1024, 768, wavedGrid(1000, 500 * millions), smooth)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    NaOpenGLFrame* frame = view.frame.get();
    int step = 0;
    for (auto _ : state) {
        const double a = -20.0 + (step++ % 40);
        frame->setViewAngles(a, 0.5 * a, 0);
        frame->drawNow();
    }
    state.counters["triangles"] = view.mesh.getTriangleCount();
    frame->release();
}
BENCHMARK(BM_DisplayMeshCameraMoving)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
