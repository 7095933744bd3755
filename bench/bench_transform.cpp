// The control-point move tool on a 100,489-vertex mesh with 20 selected points and a falloff
// cylinder reaching about half the mesh: one drag step (the pending record undone, the falloff
// move, one synchronous draw pass of the view on the machine's GL) against a draw pass alone of
// the same scene in the same run; the flat mesh's draw pass and the falloff move alone beside.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "view/NaOpenGLFrame.h"

namespace {

constexpr int kSide = 316;  // (kSide + 1)^2 = 100,489 vertices

NaTPolyMesh* grid() {
    return benchGridMesh(kSide, kSide, [](int i, int j) { return Na3DPoint(i, j, 0); });
}

struct Scene {
    Scene() {
        material.setBaseColor(0x00B0B0B0);
        mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(&material);
        mesh->setGeometry(grid());
        doc.m_figures.push_back(mesh);
        mesh->setSelected(true);
    }
    ~Scene() {
        doc.m_figures.clear();
        delete mesh;
    }
    // 20 points in a row near the middle of the mesh.
    std::vector<int> middleRow() const {
        std::vector<int> v;
        const int j = kSide / 2;
        for (int i = kSide / 2 - 10; i < kSide / 2 + 10; ++i) v.push_back(j * (kSide + 1) + i);
        return v;
    }
    std::unique_ptr<NaOpenGLFrame> frame() {
        benchEnsureApplication();
        auto f = std::make_unique<NaOpenGLFrame>();
        if (!f->init(false)) return nullptr;
        f->resize(512, 512);
        // Seen from above, filling the view: a bulge of the mesh changes little of what the
        // rasteriser covers, so every redraw of the run costs about the same.
        f->setViewAngles(0, -90, -90);
        const double box[6] = {kSide + 1.0, -1, kSide + 1.0, -1, 12, -12};
        f->fitToBox(box);
        NaOpenGLFrame_DrawObject* d = mesh->getDrawObjectWithMode(0, true);
        f->addFigureObjects({d});
        std::vector<NaOpenGLFrame::FigureEntry> entries;
        for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
        f->setFigureEntries(entries);
        f->drawNow();
        return f;
    }
    Na3DViewMaterial material{L"m"};
    CTalvixDoc doc;
    Na3DViewTPolyMesh* mesh = nullptr;
};

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Radius 126 covers about half the 316 x 316 mesh around its middle. Each iteration is one drag
// step (its time is the benchmark's); right after it, a second draw pass of the very same scene
// is timed apart, so that the step is set against a redraw of the mesh as the step left it (a
// bulged mesh costs the rasteriser more than the flat one). The counters give both medians and
// their ratio.
void BM_MoveCPointDragStep(benchmark::State& state) {
    Scene scene;
    auto frame = scene.frame();
    if (!frame) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    NaMoveCPointSession tool(&scene.doc, {0});
    tool.selectRect(scene.middleRow());
    tool.beginDrag();
    NaMoveCPointParam falloff(126, 10, 0, 3);
    int step = 0;
    using Clock = std::chrono::steady_clock;
    std::vector<double> steps, redraws;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tool.dragTo(Na3DPoint(0, 0, 0.1 * (++step % 100)), &falloff, true);
        frame->drawNow();
        const auto t1 = Clock::now();
        frame->drawNow();
        const auto t2 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        steps.push_back(s * 1e3);
        redraws.push_back(std::chrono::duration<double>(t2 - t1).count() * 1e3);
        state.SetIterationTime(s);
    }
    tool.endDrag();
    const double stepMedian = medianOf(steps), redrawMedian = medianOf(redraws);
    state.counters["vertices"] = (kSide + 1) * (kSide + 1);
    state.counters["step_median_ms"] = stepMedian;
    state.counters["redraw_median_ms"] = redrawMedian;
    state.counters["step_per_redraw"] = redrawMedian > 0 ? stepMedian / redrawMedian : 0;
    frame->release();
}
BENCHMARK(BM_MoveCPointDragStep)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();

void BM_MoveCPointRedrawOnly(benchmark::State& state) {
    Scene scene;
    auto frame = scene.frame();
    if (!frame) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) frame->drawNow();
    frame->release();
}
BENCHMARK(BM_MoveCPointRedrawOnly)->Unit(benchmark::kMillisecond)->Iterations(100);

// The falloff move alone, without drawing.
void BM_MoveCPointFalloffMove(benchmark::State& state) {
    Scene scene;
    NaMoveCPointSession tool(&scene.doc, {0});
    tool.selectRect(scene.middleRow());
    tool.beginDrag();
    NaMoveCPointParam falloff(126, 10, 0, 3);
    int step = 0;
    for (auto _ : state) tool.dragTo(Na3DPoint(0, 0, 0.1 * (++step % 100)), &falloff, true);
    tool.endDrag();
}
BENCHMARK(BM_MoveCPointFalloffMove)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
