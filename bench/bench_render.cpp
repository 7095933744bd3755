// The ray tracer: rays per second on a room of a few thousand triangles and on a scene of a
// million triangles (primary and shadow rays, direct light) at one thread and at all cores;
// the photon pass, balancing and irradiance estimates of the photon map.
//
//   velmora_bench --benchmark_filter='Render|Photon'
//
// Rays are counted as the primary ray of every pixel plus one shadow ray for every pixel whose
// primary ray hits (the scenes have one point light). The room's pictures, with direct light
// and with photon maps, are written to $VELMORA_ARTIFACTS/render (or ./artifacts/render).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "BenchSupport.h"
#include "NaRenderTestSupport.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "foundation/NaQuasiRandom.h"
#include "render/NaPhotonMap.h"

namespace {

int cores() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The room lit by a point light under the ceiling: 10 * 14^2 + 24 * 8^2 = 3496 triangles.
struct Room {
    natest::Scene scene;
    natest::PinholeCamera camera = natest::roomCamera(320, 240);
    NaRayTrace* rt;
    Room() {
        natest::cornellRoom(scene, 14, 8);
        // The spot of the room reaches only the floor's middle: a point light lights everything.
        for (const auto& f : scene.figures)
            if (f->getType() == kFigLight) {
                auto* l = static_cast<Na3DViewLight*>(f.get());
                l->light().m_kind = NaLightFigure::kPoint;
            }
        const float ambient[3] = {0.1f, 0.1f, 0.1f};
        rt = &scene.build(camera, [&](NaRayTrace& r) { r.setAmbient(ambient); });
    }
    static Room& get() {
        static Room room;
        return room;
    }
};

// A wavy triangle mesh of a million triangles (a 708 x 708 grid of squares) under a point
// light, filling the view.
struct Million {
    natest::Scene scene;
    natest::PinholeCamera camera;
    NaRayTrace* rt;
    Million() {
        auto* m = scene.material(0xA0C0E0, 0x404040);
        const int n = 708;
        NaTPolyMesh* solid = benchGridMesh(n, n, [](int i, int j) {
            const double x = -10 + 20.0 * i / n, y = -10 + 20.0 * j / n;
            return Na3DPoint(x, y, 0.6 * std::sin(x * 0.9) * std::cos(y * 0.7));
        });
        auto* mesh = scene.add(new Na3DViewTPolyMesh);
        mesh->setGeometry(solid);
        mesh->setMaterial(m);
        scene.light(NaLightFigure::kPoint, Na3DPoint(3, -4, 8), 0xFFFFFF, 1.0);
        camera.eye = Na3DPoint(0, -14, 9);
        camera.forward = Na3DPoint(0, 0, 0) - camera.eye;
        camera.up = Na3DPoint(0, 0, 1);
        camera.fovY = 45;
        camera.width = 320;
        camera.height = 240;
        rt = &scene.build(camera);
    }
    static Million& get() {
        static Million scene;
        return scene;
    }
};

// Renders the picture on `threads` rows-interleaved threads; the number of rays traced.
long long renderRays(const NaRayTrace& rt, int width, int height, int threads) {
    std::atomic<long long> hits{0};
    auto work = [&](int first) {
        long long mine = 0;
        for (int y = first; y < height; y += threads)
            for (int x = 0; x < width; ++x) {
                double r, g, b, d;
                mine += rt.tracePixel(r, g, b, d, x + 0.5, y + 0.5) ? 1 : 0;
            }
        hits += mine;
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
    work(0);
    for (std::thread& t : pool) t.join();
    return (long long)width * height + hits.load();
}

template <class SceneT>
void runRays(benchmark::State& state) {
    SceneT& s = SceneT::get();
    const int threads = state.range(0) == 0 ? cores() : int(state.range(0));
    long long rays = 0;
    for (auto _ : state) rays += renderRays(*s.rt, s.camera.width, s.camera.height, threads);
    state.counters["rays/s"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate);
    state.counters["rays/s/thread"] =
        benchmark::Counter(double(rays) / threads, benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

void BM_RenderRoomRays(benchmark::State& state) {
    runRays<Room>(state);
}
BENCHMARK(BM_RenderRoomRays)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RenderMillionTriangleRays(benchmark::State& state) {
    runRays<Million>(state);
}
BENCHMARK(BM_RenderMillionTriangleRays)
    ->Arg(1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Emitting, tracing and storing the default 400,000 photons in the room.
void BM_PhotonPassRoom(benchmark::State& state) {
    const int threads = state.range(0) == 0 ? cores() : int(state.range(0));
    natest::Scene s;
    natest::cornellRoom(s, 14, 8);
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        natest::Scene fresh;
        natest::cornellRoom(fresh, 14, 8);
        NaRayTrace& rt = fresh.build(natest::roomCamera(32, 24), [](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(400000);
        });
        state.ResumeTiming();
        const unsigned n = rt.preparePhotonMaps();
        auto work = [&](int k) {
            for (unsigned i = unsigned(k); i < n; i += unsigned(threads)) rt.emitAndTracePhoton(i);
        };
        std::vector<std::thread> pool;
        for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
        work(0);
        for (std::thread& t : pool) t.join();
        stored = rt.globalPhotonMap->photonCount();
    }
    state.counters["photons/s"] =
        benchmark::Counter(400000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stored"] = stored;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_PhotonPassRoom)
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::unique_ptr<NaPhotonMap> randomMap(int n) {
    auto map = std::make_unique<NaPhotonMap>(n);
    map->setMaxDistance(0.5f);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0, 10);
    const float power[3] = {1, 1, 1}, down[3] = {0, 0, -1};
    for (int i = 0; i < n; ++i) {
        const float p[3] = {u(rng), u(rng), u(rng) * 0.02f};
        map->store(power, p, down);
    }
    return map;
}

// Balancing a million photons (with the cell grid and the search tree it builds) on one thread
// and on every processor.
void BM_PhotonBalanceMillion(benchmark::State& state) {
    const unsigned threads = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto map = randomMap(1000000);
        state.ResumeTiming();
        map->balance(threads);
        benchmark::DoNotOptimize(map->halfCount());
    }
    state.counters["threads"] = threads == 0 ? cores() : int(threads);
}
BENCHMARK(BM_PhotonBalanceMillion)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PhotonIrradianceEstimate(benchmark::State& state) {
    static std::unique_ptr<NaPhotonMap> map = [] {
        auto m = randomMap(400000);
        m->balance();
        return m;
    }();
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(0.5f, 9.5f);
    const float up[3] = {0, 0, 1};
    float sink = 0;
    for (auto _ : state) {
        const float p[3] = {u(rng), u(rng), 0.1f};
        float e[3];
        map->irradianceEstimate(e, p, up, 50);
        sink += e[0];
    }
    benchmark::DoNotOptimize(sink);
    state.counters["estimates/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhotonIrradianceEstimate);

// Not a measurement: the room with direct light and with photon maps, for a reader to look at.
void BM_RenderRoomPictures(benchmark::State& state) {
    for (auto _ : state) {
        const natest::PinholeCamera cam = natest::roomCamera(320, 240);
        natest::Scene plain;
        natest::cornellRoom(plain, 14, 8);
        const std::vector<double> a =
            natest::render(plain.build(cam), cam.width, cam.height, cores());
        natest::saveArtifact(a, cam.width, cam.height, "bench_room_direct_light");
        NaQuasiRandom::resetAllForTesting();
        natest::Scene gi;
        natest::cornellRoom(gi, 14, 8);
        NaRayTrace& rt = gi.build(cam, [](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(400000);
        });
        natest::photonPass(rt, cores());
        const std::vector<double> b = natest::render(rt, cam.width, cam.height, cores());
        natest::saveArtifact(b, cam.width, cam.height, "bench_room_photon_maps");
    }
}
BENCHMARK(BM_RenderRoomPictures)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
