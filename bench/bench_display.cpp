// Frames of a large mesh figure in a 1024 x 768 view on the machine's GL (llvmpipe under Xvfb)
// while only the camera moves: each iteration turns the view a little and draws one full
// synchronous pass, as a drag of the view does. Arguments: the triangle count in millions,
// 0 flat / 1 smooth shading, and the figure: 0 a waved open sheet in a view that culls back
// faces, 1 a closed torus in a view that draws back faces (as the program starts).
#include <benchmark/benchmark.h>

#include "BenchMeshView.h"

#include <cmath>
#include <vector>

namespace {

// A gently waved grid of nu x nv squares (two triangles each) across the square -1..1.
NaTPolyMesh* wavedGrid(int nu, int nv) {
    return benchGridMesh(nu, nv, [nu, nv](int i, int j) {
        const double y = -1 + 2.0 * i / nu, z = -1 + 2.0 * j / nv;
        return Na3DPoint(0.1 * std::sin(3 * y) * std::cos(2 * z), y, z);
    });
}

// A closed torus of nu x nv squares (two triangles each), major radius 1, minor 0.4, faces
// turned outward.
NaTPolyMesh* torus(int nu, int nv) {
    const double pi = 3.14159265358979323846;
    std::vector<Na3DPoint> points;
    points.reserve(static_cast<size_t>(nu) * nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double u = 2 * pi * i / nu, v = 2 * pi * j / nv;
            const double r = 1 + 0.4 * std::cos(v);
            points.emplace_back(r * std::cos(u), r * std::sin(u), 0.4 * std::sin(v));
        }
    return benchQuadMesh(points, nu, nv,
                         [nu, nv](int i, int j) { return (j % nv) * nu + (i % nu); });
}

void BM_DisplayMeshCameraMoving(benchmark::State& state) {
    const int millions = static_cast<int>(state.range(0));
    const bool smooth = state.range(1) != 0;
    const bool closed = state.range(2) != 0;
    BenchMeshView view;
    if (!view.open(1024, 768, closed ? torus(1000, 500 * millions) : wavedGrid(1000, 500 * millions),
                   smooth, closed)) {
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
    state.counters["skipped"] = static_cast<double>(frame->skippedBackFacingTriangles()) / (step + 1);
    state.counters["hidden"] = static_cast<double>(frame->skippedHiddenTriangles()) / (step + 1);
    frame->release();
}
BENCHMARK(BM_DisplayMeshCameraMoving)
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({2, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({2, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
