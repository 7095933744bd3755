// The ray tracer's 3D grid on a million triangles, one thread: nearest hits of eye rays (also
// as a render's primary rays, through the screen grid) and of random rays, and shadow segments
// toward an area light, in rays per second; with Embree 3 (robust scene, rtcIntersect1 /
// rtcOccluded1) on the same triangles and rays in the same run when the package is found. Also the
// memory the ray tracer takes per triangle of the mesh.
//
//   velmora_bench --benchmark_filter=RenderGrid
//
// Each iteration traces one whole set of rays; the counters give rays/s and how many rays met
// the mesh (the two sides should agree to a handful of grazing rays: Embree keeps the corners in
// single precision).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include "BenchSupport.h"
#include "NaRenderTestSupport.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "foundation/Na3DGridInt.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPartPool.h"

#ifdef VELMORA_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

// The heap's bytes in use, with the blocks of the parts' pool (which come in large pages
// straight from the system, beside the heap).
size_t heapBytes() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd + NaRTPartPool::heldBytes();
}

// VmRSS or VmHWM of this process in bytes (0 when /proc is not there).
size_t statusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return size_t(std::atoll(line.c_str() + n + 1)) * 1024;
    return 0;
}

// Resets the peak resident size, so that the next VmHWM is the peak from here on.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Ray {
    Na3DPoint o, d;
};

// The wavy 708 x 708 mesh of two triangles a square (1 002 528 triangles) over [-10, 10]^2,
// seen from above at an angle as in the renderer's benchmark.
struct GridScene {
    natest::Scene scene;
    natest::PinholeCamera camera;
    NaRayTrace* rt = nullptr;
    size_t triangles = 0;
    double rayTracerBytes = 0;  // parts and acceleration structures
    double peakBytes = 0;       // resident size at the peak of building them, over the start
    std::vector<Ray> primary, random, shadow;

    static double height(double x, double y) { return 0.6 * std::sin(x * 0.9) * std::cos(y * 0.7); }

    GridScene() {
        auto* m = scene.material(0xA0C0E0, 0x404040);
        const int n = 708;
        NaTPolyMesh* solid = benchGridMesh(n, n, [](int i, int j) {
            const double x = -10 + 20.0 * i / n, y = -10 + 20.0 * j / n;
            return Na3DPoint(x, y, height(x, y));
        });
        auto* mesh = scene.add(new Na3DViewTPolyMesh);
        mesh->setGeometry(solid);
        mesh->setMaterial(m);
        camera.eye = Na3DPoint(0, -14, 9);
        camera.forward = Na3DPoint(0, 0, 0) - camera.eye;
        camera.up = Na3DPoint(0, 0, 1);
        camera.fovY = 45;
        camera.width = 512;
        camera.height = 512;
        malloc_trim(0);
        const size_t before = heapBytes();
        resetPeak();
        const size_t residentBefore = statusBytes("VmRSS:");
        rt = &scene.build(camera);
        rayTracerBytes = double(heapBytes() - before);
        peakBytes = double(statusBytes("VmHWM:")) - double(residentBefore);
        triangles = size_t(rt->partCount());

        // Eye rays through every other pixel centre (256 x 256).
        for (int y = 0; y < 512; y += 2)
            for (int x = 0; x < 512; x += 2)
                primary.push_back({camera.eye, camera.rayDirection(x + 0.5, y + 0.5)});
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        auto unit = [&] {
            for (;;) {
                const Na3DPoint p(u(rng), u(rng), u(rng));
                const double l = p.length();
                if (l > 0.05 && l <= 1) return p * (1 / l);
            }
        };
        // Random rays from inside the scene box's neighbourhood in every direction.
        for (int k = 0; k < 65536; ++k)
            random.push_back({Na3DPoint(u(rng) * 11, u(rng) * 11, u(rng) * 2), unit()});
        // Shadow segments from just above the surface to a 4 x 4 light: every other one to a
        // light high over the mesh, the others to a light low over its far side, so that the
        // waves shade a good part of them.
        for (int k = 0; k < 65536; ++k) {
            const double x = u(rng) * 9.5, y = u(rng) * 9.5;
            const Na3DPoint p(x, y, height(x, y) + 1e-3);
            const Na3DPoint light = k % 2 ? Na3DPoint(3 + 2 * u(rng), -4 + 2 * u(rng), 8)
                                          : Na3DPoint(2 * u(rng), 12 + 2 * u(rng), 1.5);
            shadow.push_back({p, light - p});
        }
    }
    static GridScene& get() {
        static GridScene s;
        return s;
    }
};

int oursNearest(const NaRayTrace& rt, const std::vector<Ray>& rays) {
    int hits = 0;
    NaRTMaterial m;
    for (const Ray& r : rays) {
        NaRTExtraData* extra = nullptr;
        Na3DPoint hit, sn, gn;
        if (rt.findNearestHit(extra, hit, sn, gn, m, r.o, r.d, 0)) ++hits;
        delete extra;
    }
    return hits;
}

int oursShadow(const NaRayTrace& rt, const std::vector<Ray>& rays) {
    int blocked = 0;
    const float light[3] = {1, 1, 1};
    for (const Ray& r : rays) {
        double transmission[3];
        if (!rt.traceShadowRay(transmission, r.o, r.d, r.d.normalized(), light, false)) ++blocked;
    }
    return blocked;
}

void report(benchmark::State& state, size_t rays, int met) {
    state.counters["rays/s"] =
        benchmark::Counter(double(rays), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["met"] = met;
}

void BM_RenderGridOursPrimary(benchmark::State& state) {
    GridScene& s = GridScene::get();
    int met = 0;
    for (auto _ : state) met = oursNearest(*s.rt, s.primary);
    report(state, s.primary.size(), met);
}

// The same eye rays as pixel positions through the screen grid, as a render's primary rays go
// (the ray is made from the corner rays, so it differs from the camera's in the last bits).
int oursScreenPrimary(const NaRayTrace& rt, const natest::PinholeCamera& camera) {
    int hits = 0;
    NaRTMaterial m;
    for (int y = 0; y < camera.height; y += 2)
        for (int x = 0; x < camera.width; x += 2) {
            NaRTExtraData* extra = nullptr;
            Na3DPoint hit, sn, gn, o, d;
            if (rt.findPrimaryHit(extra, hit, sn, gn, m, o, d, x + 0.5, y + 0.5)) ++hits;
            delete extra;
        }
    return hits;
}

void BM_RenderGridOursScreenPrimary(benchmark::State& state) {
    GridScene& s = GridScene::get();
    int met = 0;
    for (auto _ : state) met = oursScreenPrimary(*s.rt, s.camera);
    report(state, s.primary.size(), met);
}

void BM_RenderGridOursRandom(benchmark::State& state) {
    GridScene& s = GridScene::get();
    int met = 0;
    for (auto _ : state) met = oursNearest(*s.rt, s.random);
    report(state, s.random.size(), met);
}

void BM_RenderGridOursShadow(benchmark::State& state) {
    GridScene& s = GridScene::get();
    int met = 0;
    for (auto _ : state) met = oursShadow(*s.rt, s.shadow);
    report(state, s.shadow.size(), met);
}

// The ray tracer's memory for the mesh: parts, 3D grid, screen grid and cache index, from the
// heap's growth while they were built, and the peak of the resident size while they were built
// over the size before.
void BM_RenderGridMemory(benchmark::State& state) {
    GridScene& s = GridScene::get();
    for (auto _ : state) benchmark::DoNotOptimize(s.rt);
    state.counters["triangles"] = double(s.triangles);
    state.counters["bytes/triangle"] = s.rayTracerBytes / double(s.triangles);
    state.counters["peak bytes/triangle"] = s.peakBytes / double(s.triangles);
    state.counters["grid bytes/triangle"] = double(s.rt->grid->memoryBytes()) / double(s.triangles);
}

#ifdef VELMORA_HAVE_EMBREE
struct EmbreeScene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    double bytes = 0;
    EmbreeScene() {
        GridScene& s = GridScene::get();
        malloc_trim(0);
        const size_t before = heapBytes();
        device = rtcNewDevice("threads=1");
        scene = rtcNewScene(device);
        rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * s.triangles));
        auto* idx = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), s.triangles));
        // The same triangles, corner by corner (single precision is Embree's).
        for (size_t i = 0; i < s.triangles; ++i) {
            double c[9], plane[4];
            s.rt->part(int(i))->getTriangle(c, plane);
            for (int k = 0; k < 9; ++k) v[9 * i + size_t(k)] = float(c[k]);
            for (int k = 0; k < 3; ++k) idx[3 * i + size_t(k)] = unsigned(3 * i + size_t(k));
        }
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene);
        bytes = double(heapBytes() - before);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    static EmbreeScene& get() {
        static EmbreeScene e;
        return e;
    }

    int nearest(const std::vector<Ray>& rays) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        int hits = 0;
        for (const Ray& r : rays) {
            RTCRayHit rh;
            rh.ray.org_x = float(r.o.x);
            rh.ray.org_y = float(r.o.y);
            rh.ray.org_z = float(r.o.z);
            rh.ray.dir_x = float(r.d.x);
            rh.ray.dir_y = float(r.d.y);
            rh.ray.dir_z = float(r.d.z);
            rh.ray.tnear = 0;
            rh.ray.tfar = std::numeric_limits<float>::infinity();
            rh.ray.time = 0;
            rh.ray.mask = 0xFFFFFFFFu;
            rh.ray.id = 0;
            rh.ray.flags = 0;
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &rh);
            if (rh.hit.geomID != RTC_INVALID_GEOMETRY_ID) ++hits;
        }
        return hits;
    }
    int occluded(const std::vector<Ray>& rays) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        int blocked = 0;
        for (const Ray& r : rays) {
            RTCRay ray;
            ray.org_x = float(r.o.x);
            ray.org_y = float(r.o.y);
            ray.org_z = float(r.o.z);
            ray.dir_x = float(r.d.x);
            ray.dir_y = float(r.d.y);
            ray.dir_z = float(r.d.z);
            ray.tnear = 0;
            ray.tfar = 1;
            ray.time = 0;
            ray.mask = 0xFFFFFFFFu;
            ray.id = 0;
            ray.flags = 0;
            rtcOccluded1(scene, &context, &ray);
            if (ray.tfar < 0) ++blocked;
        }
        return blocked;
    }
};

void BM_RenderGridEmbreePrimary(benchmark::State& state) {
    const EmbreeScene& e = EmbreeScene::get();
    int met = 0;
    for (auto _ : state) met = e.nearest(GridScene::get().primary);
    report(state, GridScene::get().primary.size(), met);
}

void BM_RenderGridEmbreeRandom(benchmark::State& state) {
    const EmbreeScene& e = EmbreeScene::get();
    int met = 0;
    for (auto _ : state) met = e.nearest(GridScene::get().random);
    report(state, GridScene::get().random.size(), met);
}

void BM_RenderGridEmbreeShadow(benchmark::State& state) {
    const EmbreeScene& e = EmbreeScene::get();
    int met = 0;
    for (auto _ : state) met = e.occluded(GridScene::get().shadow);
    report(state, GridScene::get().shadow.size(), met);
}

void BM_RenderGridEmbreeMemory(benchmark::State& state) {
    const EmbreeScene& e = EmbreeScene::get();
    for (auto _ : state) benchmark::DoNotOptimize(e.scene);
    state.counters["bytes/triangle"] = e.bytes / double(GridScene::get().triangles);
}
#endif

}  // namespace

// With VELMORA_RAY_DUMP naming a file: the hits of every set of rays, as the raw bytes of the
// part number, hit point and normals (nearest hits and primary hits) or the transmission
// (shadow segments), so that two builds can be compared byte for byte.
void BM_RenderGridDump(benchmark::State& state) {
    const char* path = std::getenv("VELMORA_RAY_DUMP");
    if (!path) {
        state.SkipWithError("VELMORA_RAY_DUMP is not set");
        return;
    }
    GridScene& s = GridScene::get();
    std::ofstream out(path, std::ios::binary);
    auto put = [&](const void* p, size_t n) {
        out.write(static_cast<const char*>(p), std::streamsize(n));
    };
    std::unordered_map<const NaRTObject*, int> numbers;
    for (int i = 0; i < s.rt->partCount(); ++i) numbers[s.rt->part(i)] = i;
    auto putHit = [&](const NaRTObject* part, const Na3DPoint* points) {
        const int index = part ? numbers.at(part) : -1;
        put(&index, sizeof index);
        if (part)
            for (int k = 0; k < 3; ++k) {
                const double v[3] = {points[k].x, points[k].y, points[k].z};
                put(v, sizeof v);
            }
    };
    for (auto _ : state) {
        NaRTMaterial m;
        for (const std::vector<Ray>* set : {&s.primary, &s.random})
            for (const Ray& r : *set) {
                NaRTExtraData* extra = nullptr;
                Na3DPoint p[3];
                putHit(s.rt->findNearestHit(extra, p[0], p[1], p[2], m, r.o, r.d, 0), p);
                delete extra;
            }
        for (int y = 0; y < s.camera.height; y += 2)
            for (int x = 0; x < s.camera.width; x += 2) {
                NaRTExtraData* extra = nullptr;
                Na3DPoint p[3], o, d;
                putHit(s.rt->findPrimaryHit(extra, p[0], p[1], p[2], m, o, d, x + 0.5, y + 0.5), p);
                delete extra;
            }
        const float light[3] = {1, 1, 1};
        for (const Ray& r : s.shadow) {
            double transmission[3] = {0, 0, 0};
            const bool open =
                s.rt->traceShadowRay(transmission, r.o, r.d, r.d.normalized(), light, false);
            put(&open, sizeof open);
            put(transmission, sizeof transmission);
        }
    }
}

// Ours and the peer in turn, kind by kind.
BENCHMARK(BM_RenderGridMemory)->Iterations(1);
#ifdef VELMORA_HAVE_EMBREE
BENCHMARK(BM_RenderGridEmbreeMemory)->Iterations(1);
#endif
BENCHMARK(BM_RenderGridOursPrimary)->Unit(benchmark::kMillisecond);
#ifdef VELMORA_HAVE_EMBREE
BENCHMARK(BM_RenderGridEmbreePrimary)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_RenderGridOursScreenPrimary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGridOursRandom)->Unit(benchmark::kMillisecond);
#ifdef VELMORA_HAVE_EMBREE
BENCHMARK(BM_RenderGridEmbreeRandom)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_RenderGridOursShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGridDump)->Iterations(1);
#ifdef VELMORA_HAVE_EMBREE
BENCHMARK(BM_RenderGridEmbreeShadow)->Unit(benchmark::kMillisecond);
#endif
