// The render driver on the room of the ray tracer's benchmarks (640 x 480, a point light):
// a whole render through the driver (progressive passes, anti-aliasing off) against the bare
// pixel loop over the same ray tracer and camera, at one thread and at all cores; and the
// render with anti-aliasing level 2, with the extra samples per pixel it traced. The driver's
// scene set-up alone is BM_DriverRoomSetUp.
//
// BM_DriverOverBarePixelLoop gives the 1-thread ratio of the two from renders taken in turns.
//
//   velmora_bench --benchmark_filter='Driver|BarePixelLoop'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <thread>
#include <vector>

#include "BenchGrowth.h"
#include "NaRenderTestSupport.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/NaLightFigure.h"
#include "render/NaRenderDriver.h"
#include "render/NaRenderSceneParts.h"

namespace {

int allCores() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

constexpr int kWidth = 640, kHeight = 480;

NaViewCamera roomViewCamera() {
    NaViewCamera camera;
    camera.setViewport(kWidth, kHeight);
    double a0, a1, a2;
    camera.lookFrom(a0, a1, a2, Na3DPoint(5, -9, 5), Na3DPoint(0, 1, 0), Na3DPoint(0, 0, 1));
    camera.setPerspectiveAngle(50);
    camera.setTarget(Na3DPoint(5, 5, 5), 14, true);
    return camera;
}

NaRenderSettings roomSettings(int threads) {
    NaRenderSettings s;
    s.editingLight = false;
    s.antialiasing = false;
    s.depthOfField = false;
    s.threadNum = threads;
    return s;
}

// The room as a document: the test scene's figures and materials handed over.
struct RoomDocument {
    CTalvixDoc doc;
    RoomDocument() {
        natest::Scene scene;
        natest::cornellRoom(scene, 14, 8);
        for (auto& f : scene.figures) {
            if (f->getType() == kFigLight)
                static_cast<Na3DViewLight*>(f.get())->light().m_kind = NaLightFigure::kPoint;
            doc.m_figures.push_back(f.release());
        }
        for (auto& m : scene.materials) doc.m_materials.push_back(m.release());
        scene.figures.clear();
        scene.materials.clear();
    }
    static RoomDocument& get() {
        static RoomDocument room;
        return room;
    }
};

void BM_DriverRoom(benchmark::State& state) {
    const int threads = state.range(0) == 0 ? allCores() : int(state.range(0));
    NaRenderSettings s = roomSettings(threads);
    NaRenderDriver driver(s);
    driver.setImageSize(kWidth, kHeight);
    NaRenderViewSetup view;
    view.camera = roomViewCamera();
    for (auto _ : state) driver.renderNow(&RoomDocument::get().doc, view, {0, 0, kWidth, kHeight});
    state.counters["threads"] = threads;
}
BENCHMARK(BM_DriverRoom)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The same render of one pixel: what the driver spends on the scene (conversion, acceleration,
// clean-up) outside the pixel loop, to be taken off BM_DriverRoom when comparing.
void BM_DriverRoomSetUp(benchmark::State& state) {
    NaRenderSettings s = roomSettings(1);
    NaRenderDriver driver(s);
    driver.setImageSize(kWidth, kHeight);
    NaRenderViewSetup view;
    view.camera = roomViewCamera();
    for (auto _ : state) driver.renderNow(&RoomDocument::get().doc, view, {0, 0, 1, 1});
}
BENCHMARK(BM_DriverRoomSetUp)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The same scene, settings and camera traced pixel by pixel on plain threads, without the
// driver's queues, passes and image writes (the ray tracer's own set-up is made once).
struct BareRoom {
    natest::Scene scene;
    NaRayTrace* rt = nullptr;

    explicit BareRoom(int threads) {
        natest::cornellRoom(scene, 14, 8);
        for (const auto& f : scene.figures)
            if (f->getType() == kFigLight)
                static_cast<Na3DViewLight*>(f.get())->light().m_kind = NaLightFigure::kPoint;
        Na3DVRTMaterial::attachAll(scene.materialList());
        scene.rt = std::make_unique<NaRayTrace>();
        rt = scene.rt.get();
        for (const auto& f : scene.figures) {
            if (f->getType() == kFigLight)
                scene.lights.push_back(new Na3DVRTLight(static_cast<Na3DViewLight*>(f.get())));
            else
                buildSceneParts(scene.parts, f.get());
        }
        rt->addParts(scene.parts);
        double mx[3], mn[3];
        rt->getSceneBox(mx[0], mx[1], mx[2], mn[0], mn[1], mn[2]);
        applyRenderSettings(*rt, roomSettings(threads), mx, mn);
        for (NaRTLight* l : scene.lights) rt->addLight(l);
        const NaViewCamera camera = roomViewCamera();
        Na3DSegment corners[4];
        camera.screenToRay(corners[0], 0, 0);
        camera.screenToRay(corners[1], kWidth, 0);
        camera.screenToRay(corners[2], 0, kHeight);
        camera.screenToRay(corners[3], kWidth, kHeight);
        Na3DTMatrix projection;
        camera.getWorldToWindowMatrix(projection);
        double depth[4], nearDepth, farDepth;
        camera.getCornerDepthFactors(depth[0], depth[1], depth[2], depth[3]);
        camera.getCentreDepthRange(nearDepth, farDepth);
        rt->buildAcceleration(0, kWidth, 0, kHeight, projection, depth, -nearDepth, corners,
                              kWidth + 1e-4, kHeight + 1e-4, true);
    }

    void render(int threads) const {
        auto work = [&](int first) {
            for (int y = first; y < kHeight; y += threads)
                for (int x = 0; x < kWidth; ++x) {
                    double r, g, b, d = -1;
                    rt->tracePixel(r, g, b, d, x + 0.4, y + 0.55);
                    benchmark::DoNotOptimize(r);
                }
        };
        std::vector<std::thread> pool;
        for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
        work(0);
        for (std::thread& t : pool) t.join();
    }
};

void BM_BarePixelLoop(benchmark::State& state) {
    const int threads = state.range(0) == 0 ? allCores() : int(state.range(0));
    const BareRoom room(threads);
    for (auto _ : state) room.render(threads);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_BarePixelLoop)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The 1-thread comparison of the two above on a shared, loaded machine: each iteration renders
// through the driver and then with the bare loop, both timed in the process's processor time, so
// the two of a pair meet the same load. The counter is the median of the pairs' ratios.
void BM_DriverOverBarePixelLoop(benchmark::State& state) {
    NaRenderSettings s = roomSettings(1);
    NaRenderDriver driver(s);
    driver.setImageSize(kWidth, kHeight);
    NaRenderViewSetup view;
    view.camera = roomViewCamera();
    const BareRoom room(1);
    std::vector<double> ratios;
    for (auto _ : state) {
        const double t0 = benchProcessSeconds();
        driver.renderNow(&RoomDocument::get().doc, view, {0, 0, kWidth, kHeight});
        const double t1 = benchProcessSeconds();
        room.render(1);
        const double t2 = benchProcessSeconds();
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["driver/bare"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_DriverOverBarePixelLoop)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_DriverRoomAntialiasing(benchmark::State& state) {
    NaRenderSettings s = roomSettings(allCores());
    s.antialiasing = true;
    s.antialiasingLevel = 2;
    NaRenderDriver driver(s);
    driver.setImageSize(kWidth, kHeight);
    NaRenderViewSetup view;
    view.camera = roomViewCamera();
    long long extra = 0;
    for (auto _ : state) {
        driver.renderNow(&RoomDocument::get().doc, view, {0, 0, kWidth, kHeight});
        extra += driver.lastExtraSamples();
    }
    state.counters["extra samples/pixel"] =
        double(extra) / double(state.iterations()) / double(kWidth * kHeight);
    state.counters["threads"] = allCores();
}
BENCHMARK(BM_DriverRoomAntialiasing)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
