// Basic figures: a 1024 x 1024 height field (a smooth relief) drawn shaded in one synchronous
// pass (compare its ns_per_triangle with BM_FullDrawPassMillionTriangles' time / 10^6), and erasing
// half the segments of a polyline with undo and redo at 10^4 and 10^5 segments (the record is
// linear, so the second takes about ten times the first).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/NaPLAddErasePartCommand.h"
#include "view/NaOpenGLFrame.h"

namespace {

// QGuiApplication keeps references to argc and argv, so they are static and outlive this call. The
// instance check matters because a process may hold only one application object, and this one is
// left alive for later benchmarks.
void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

void BM_HeightFieldShadedDrawPass(benchmark::State& state) {
    ensureGuiApplication();
    const uint32_t n = 1024;
    // Declared before the figure that points to it, so it is destroyed after the figure.
    Na3DViewMaterial material(L"bench");
    material.setBaseColor(0x00C08040);
    Na3DViewHField figure;
    auto* field = new NaHField;
    float** grid = naNewHeights(n, n);
    // Over 1023 steps the sine runs through about 20.5 radians (some three waves) and the cosine
    // through about 30.7 (nearly five), so the slopes vary across the field.
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c)
            grid[r][c] = 0.1f * std::sin(0.02f * static_cast<float>(r)) *
                         std::cos(0.03f * static_cast<float>(c));
    field->setHeights(grid, n, n);
    field->setSize(2.0f / n, 2.0f / n);
    field->setPosition(Na3DPoint(-1, -1, 0));
    figure.setGeometry(field);
    figure.setMaterial(&material);
    figure.setSmoothShading(state.range(0) != 0);
    auto frame = std::make_unique<NaOpenGLFrame>();
    // SkipWithError does not leave the function, so the return is needed to keep the drawing calls
    // from running without a context.
    if (!frame->init(false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame->resize(512, 512);
    NaOpenGLFrame_DrawObject* object = figure.getDrawObject();
    frame->addFigureObjects({object});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    // Each entry pairs the object's index, 0 as it is the only one added, with one of its
    // elements: three elements would give (0,0), (0,1), (0,2).
    for (int e = 0; e < object->getElementCount(); ++e) entries.emplace_back(0, e);
    frame->setFigureEntries(entries);
    for (auto _ : state) frame->drawNow();
    // Two triangles for each cell between samples: 2 * 1023 * 1023 = 2 093 058.
    const double triangles = 2.0 * (n - 1) * (n - 1);
    state.counters["triangles"] = triangles;
    // The inverted rate is elapsed time divided by triangles drawn, in seconds: 5 passes in 50 ms
    // give 0.05 / 10 465 290, about 4.8e-9, or 4.8 ns.
    state.counters["ns_per_triangle"] =
        benchmark::Counter(triangles * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The frame goes first, while the figure whose draw object it was given still exists.
    frame.reset();
}
// Wall time also counts rendering done on other threads, which this thread's CPU time would miss;
// the rate counter above uses it too.
BENCHMARK(BM_HeightFieldShadedDrawPass)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("smooth")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_PolyLineEraseHalfUndoRedo(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    std::vector<Na3DPoint> points;
    // One more point than segments. The heights zigzag (0, 37, 74, 10, ...) and x grows by 1, so
    // no two points coincide.
    for (int i = 0; i <= segments; ++i) points.emplace_back(i, (i * 37) % 101, 0);
    NaPolyLine chain;
    chain.setPoints(points);
    Na3DViewPolyLine figure(chain, nullptr);
    std::vector<bool> half(segments);
    // The fixed seed repeats the same scattered choice in every run; about half the segments are
    // marked, not exactly half.
    std::mt19937 random(7);
    for (int i = 0; i < segments; ++i) half[i] = random() % 2 == 0;
    for (auto _ : state) {
        NaPLAddErasePartCommand command(false, &figure);
        command.eraseParts(half);
        command.undo();
        command.redo();
        // Leaves the chain whole, so half, with one flag per original segment, fits it again for
        // the next command.
        command.undo();
        benchmark::DoNotOptimize(figure.polyline().getSegmentCount());
    }
    // Passes the segment count to the linear fit requested at registration.
    state.SetComplexityN(segments);
}
BENCHMARK(BM_PolyLineEraseHalfUndoRedo)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
