// OpenGL frame on the machine's GL (llvmpipe under Xvfb): one full synchronous draw pass of a
// 1,000,000-triangle scene element by element and through the array path, synchronous and
// threaded passes of one-triangle elements, and the time from an interrupt request to a threaded
// pass stopping.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <GL/gl.h>

#include <QApplication>
#include <atomic>
#include <cmath>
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
    // The array path: the same triangles, indexed, kept until the mesh changes (never here).
    const NaDrawArrays* getDrawArrays() override { return useArrays ? &arrays : nullptr; }
    NaArrayPass beginArrayPass(bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        if (secondPass) return NaArrayPass::Nothing;
        frame->setColor(0x000000FF);
        return NaArrayPass::Arrays;
    }
    // The same triangles over shared grid vertices, as a mesh keeps them: element e's triangle t
    // has the corners (e, t), (e + 1, t), (e, t + 1) of a (kElements + 1) x (kTriangles + 1)
    // grid.
    void buildArrays() {
        const int rows = kElements + 1, cols = kTrianglesPerElement + 1;
        arrays.vertices.clear();
        for (int e = 0; e < rows; ++e)
            for (int t = 0; t < cols; ++t) {
                arrays.vertices.push_back(0);
                arrays.vertices.push_back(-1.0f + 2.0f * e / kElements);
                arrays.vertices.push_back(-1.0f + 2.0f * t / kTrianglesPerElement);
            }
        arrays.indices.clear();
        for (int e = 0; e < kElements; ++e)
            for (int t = 0; t < kTrianglesPerElement; ++t) {
                arrays.indices.push_back(static_cast<uint32_t>(e * cols + t));
                arrays.indices.push_back(static_cast<uint32_t>((e + 1) * cols + t));
                arrays.indices.push_back(static_cast<uint32_t>(e * cols + t + 1));
            }
        arrays.elementStart.clear();
        for (int e = 0; e <= kElements; ++e)
            arrays.elementStart.push_back(static_cast<uint32_t>(e) * kTrianglesPerElement * 3);
        arrays.version = NaDrawArrays::newVersion();
    }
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
    NaDrawArrays arrays;
    bool useArrays = false;
    std::atomic<int> drawn{0};
};

// One triangle per element, a grid of small triangles over the square -1..1 in the YZ plane.
class OneTriangleElements : public NaOpenGLFrame_DrawObject {
public:
    explicit OneTriangleElements(int count) : n(count) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int e = 0; e < count; ++e) {
            const float y = -1.0f + 2.0f * static_cast<float>(e % side) / side;
            const float z = -1.0f + 2.0f * static_cast<float>(e / side) / side;
            const float d = 2.0f / side;
            const float tri[9] = {0, y, z, 0, y + d, z, 0, y, z + d};
            vertices.insert(vertices.end(), tri, tri + 9);
        }
    }
    int getElementCount() override { return n; }
    void drawElement(int*, int index, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        if (secondPass) return;
        frame->setColor(0x000000FF);
        const float* v = &vertices[static_cast<size_t>(index) * 9];
        glBegin(GL_TRIANGLES);
        glVertex3fv(v);
        glVertex3fv(v + 3);
        glVertex3fv(v + 6);
        glEnd();
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = *minX = 0;
        *maxY = *maxZ = 1;
        *minY = *minZ = -1;
    }
    int n;
    std::vector<float> vertices;
};

void ensureApplication() {
    benchEnsureApplication();
}

std::unique_ptr<NaOpenGLFrame> makeFrame(NaOpenGLFrame_DrawObject& object, int w = 512,
                                         int h = 512) {
    ensureApplication();
    auto f = std::make_unique<NaOpenGLFrame>();
    if (!f->init(false)) return nullptr;
    f->resize(w, h);
    f->addFigureObjects({&object});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < object.getElementCount(); ++e) entries.emplace_back(0, e);
    f->setFigureEntries(entries);
    return f;
}

// Argument: 0 element by element, 1 through the array path. A 1024 x 768 view.
void BM_FullDrawPassMillionTriangles(benchmark::State& state) {
    BenchMesh mesh;
    mesh.useArrays = state.range(0) == 1;
    if (mesh.useArrays) mesh.buildArrays();
    auto f = makeFrame(mesh, 1024, 768);
    if (!f) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f->drawNow();  // the array path checks the arrays once
    for (auto _ : state) f->drawNow();
    state.counters["triangles"] = BenchMesh::kElements * BenchMesh::kTrianglesPerElement;
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(mesh.useArrays ? "arrays" : "elements");
}
BENCHMARK(BM_FullDrawPassMillionTriangles)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// A pass over one-triangle elements in a 400 x 300 view at the default budget of 700 elements:
// arguments are the element count and 0 for the synchronous pass, 1 for the drawing thread's.
void BM_PassOfOneTriangleElements(benchmark::State& state) {
    OneTriangleElements object(static_cast<int>(state.range(0)));
    auto f = makeFrame(object, 400, 300);
    if (!f) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f->setElementsPerPass(700);
    const bool threaded = state.range(1) == 1;
    for (auto _ : state) {
        if (!threaded) {
            f->drawNow();
            continue;
        }
        const int before = f->threadPassCount();
        f->requestDraw();
        while (f->threadPassCount() == before)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetLabel(threaded ? "threaded" : "synchronous");
}
BENCHMARK(BM_PassOfOneTriangleElements)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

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
