// One full synchronous draw pass of a 1,000,000-triangle mesh figure, flat and smooth, on the
// machine's GL (llvmpipe under Xvfb): to be held against BM_FullDrawPassMillionTriangles, the
// frame's own pass over the same number of bare triangles.
#include <benchmark/benchmark.h>

#include "BenchMeshView.h"

namespace {

// A 1000 x 500 grid of squares in the plane x = 0 (two triangles each), built from indices.
NaTPolyMesh* millionTriangles() {
    const int nu = 1000, nv = 500;
    return benchGridMesh(nu, nv, [](int i, int j) {
        return Na3DPoint(0, -1 + 2.0 * i / nu, -1 + 2.0 * j / nv);
    });
}

void drawMesh(benchmark::State& state, bool smooth) {
    BenchMeshView view;
    if (!view.open(512, 512, millionTriangles(), smooth)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) view.frame->drawNow();
    state.counters["triangles"] = view.mesh.getTriangleCount();
    view.frame->release();
}
void BM_MeshFigureDrawPassMillionTrianglesFlat(benchmark::State& state) {
    drawMesh(state, false);
}
void BM_MeshFigureDrawPassMillionTrianglesSmooth(benchmark::State& state) {
    drawMesh(state, true);
}
BENCHMARK(BM_MeshFigureDrawPassMillionTrianglesFlat)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MeshFigureDrawPassMillionTrianglesSmooth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
