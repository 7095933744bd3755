// OpenGL frame on the machine's GL (llvmpipe under Xvfb): one full synchronous draw pass of a
// 1,000,000-triangle scene, and the time from an interrupt request to a threaded pass stopping.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/NaOpenGLFrame.h"

namespace {

// A grid mesh of 1000 elements with 1000 triangles each, drawn from client vertex arrays.
class BenchMesh : public NaOpenGLFrame_DrawObject {
public:
    static constexpr int kElements = 1000;
    static constexpr int kTrianglesPerElement = 1000;

    BenchMesh() {
        vertices.reserve(static_cast<size_t>(kElements) * kTrianglesPerElement * 9);
        for (int e = 0; e < kElements; ++e) {
            const float y0 = -1.0f + 2.0f * e / kElements, y1 = y0 + 2.0f / kElements;
            for (int t = 0; t < kTrianglesPerElement; ++t) {
                const float z0 = -1.0f + 2.0f * t / kTrianglesPerElement;
                const float z1 = z0 + 2.0f / kTrianglesPerElement;
                const float tri[9] = {0, y0, z0, 0, y1, z0, 0, y0, z1};
                vertices.insert(vertices.end(), tri, tri + 9);
            }
        }
    }
    int getElementCount() override { return kElements; }
    void drawElement(int*, int index, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        if (secondPass) return;
        frame->setColor(0x000000FF);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0,
                        &vertices[static_cast<size_t>(index) * kTrianglesPerElement * 9]);
        glDrawArrays(GL_TRIANGLES, 0, kTrianglesPerElement * 3);
        glDisableClientState(GL_VERTEX_ARRAY);
        ++drawn;
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = 0;
        *minX = 0;
        *maxY = *maxZ = 1;
        *minY = *minZ = -1;
    }
    std::vector<float> vertices;
    std::atomic<int> drawn{0};
};

void ensureApplication() {
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    // Widgets: the navigation benchmarks in the same program need a full application.
    if (!QGuiApplication::instance()) new QApplication(argc, argv);
}

std::unique_ptr<NaOpenGLFrame> makeFrame(BenchMesh& mesh) {
    ensureApplication();
    auto f = std::make_unique<NaOpenGLFrame>();
    if (!f->init(false)) return nullptr;
    f->resize(512, 512);
    f->addFigureObjects({&mesh});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < BenchMesh::kElements; ++e) entries.emplace_back(0, e);
    f->setFigureEntries(entries);
    return f;
}

void BM_FullDrawPassMillionTriangles(benchmark::State& state) {
    BenchMesh mesh;
    auto f = makeFrame(mesh);
    if (!f) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) f->drawNow();
    state.counters["triangles"] = BenchMesh::kElements * BenchMesh::kTrianglesPerElement;
}
BENCHMARK(BM_FullDrawPassMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(5);

// Latency from abortDraw to the drawing thread having stopped, for a pass interrupted in the
// middle; the argument is the draw budget between partial presents.
void BM_InterruptLatency(benchmark::State& state) {
    BenchMesh mesh;
    auto f = makeFrame(mesh);
    if (!f) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f->setElementsPerPass(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mesh.drawn = 0;
        f->requestDraw();
        while (mesh.drawn < 100 && !f->isPassFinished())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = std::chrono::steady_clock::now();
        f->abortDraw();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_InterruptLatency)
    ->Arg(700)
    ->Arg(100)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
