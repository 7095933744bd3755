// One full synchronous draw pass of a 1,000,000-triangle mesh figure, flat and smooth, on the
// machine's GL (llvmpipe under Xvfb): to be held against BM_FullDrawPassMillionTriangles, the
// frame's own pass over the same number of bare triangles.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "view/NaOpenGLFrame.h"

namespace {

void ensureApplication() {
    benchEnsureApplication();
}

// A 1000 x 500 grid of squares in the plane x = 0 (two triangles each), built from indices.
NaTPolyMesh* millionTriangles() {
    const int nu = 1000, nv = 500;
    return benchGridMesh(nu, nv, [](int i, int j) {
        return Na3DPoint(0, -1 + 2.0 * i / nu, -1 + 2.0 * j / nv);
    });
}

void drawMesh(benchmark::State& state, bool smooth) {
    ensureApplication();
    auto frame = std::make_unique<NaOpenGLFrame>();
    if (!frame->init(false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame->resize(512, 512);
    Na3DViewMaterial material(L"m");
    material.setBaseColor(0x00B0B0B0);
    Na3DViewTPolyMesh mesh;
    mesh.setMaterial(&material);
    mesh.setGeometry(millionTriangles());
    mesh.setSmoothDrawing(smooth);
    NaOpenGLFrame_DrawObject* d = mesh.getDrawObjectWithMode(0, true);
    frame->addFigureObjects({d});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    entries.reserve(static_cast<size_t>(d->getElementCount()));
    for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
    frame->setFigureEntries(entries);
    frame->drawNow();  // the first pass compiles the driver's lighting code
    for (auto _ : state) frame->drawNow();
    state.counters["triangles"] = mesh.getTriangleCount();
    frame->release();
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
