// Spatial indexes against a brute-force scan of the same data, and image file throughput.
//
//   velmora_bench --benchmark_filter='Octree|Brute|Grid|Bmp|Png'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/Na3DGridInt.h"
#include "foundation/Na3DOctree.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"

namespace {

using Box = std::array<float, 6>;  // max x, y, z, min x, y, z

// Small boxes scattered in a 100-unit cube, as the parts of a scene.
std::vector<Box> sceneBoxes(int n, unsigned seed) {
    // A fixed seed makes the boxes repeatable: both box-query benchmarks pass 1 and both ray
    // benchmarks pass 2, so each index and its scan work on the same data.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0.0f, 98.0f), size(0.1f, 2.0f);
    std::vector<Box> out(static_cast<size_t>(n));
    for (Box& b : out)
        for (int a = 0; a < 3; ++a) {
            // The min corner goes in slots 3 to 5 and the max is built from it, so max stays above
            // min on each axis. A corner drawn at 98 with size 2 ends at 100, the edge of the cube
            // the indexes are built over.
            b[a + 3] = pos(rng);
            b[a] = b[a + 3] + size(rng);
        }
    return out;
}

std::vector<Box> queryBoxes(int n) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(0.0f, 95.0f);
    std::vector<Box> out(static_cast<size_t>(n));
    for (Box& b : out)
        for (int a = 0; a < 3; ++a) {
            // Queries are cubes of side 5, and the lower corner stops at 95 so that they too end
            // within 100.
            b[a + 3] = pos(rng);
            b[a] = b[a + 3] + 5.0f;
        }
    return out;
}

void BM_OctreeBoxQuery(benchmark::State& state) {
    const auto boxes = sceneBoxes(int(state.range(0)), 1);
    Na3DOctree<int> tree(100, 100, 100, 0, 0, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        tree.insert(b[0], b[1], b[2], b[3], b[4], b[5], int(i));
    }
    const auto queries = queryBoxes(256);
    std::vector<int> out;
    size_t k = 0, found = 0;
    for (auto _ : state) {
        // The mask cycles through the queries and works only because their count, 256, is a power
        // of two; change both together.
        const Box& q = queries[k++ & 255];
        out.clear();
        tree.findInBox(out, q[0], q[1], q[2], q[3], q[4], q[5], 2);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["hits/query"] = double(found) / double(state.iterations());
    state.counters["nodes"] = tree.nodeCount();
}
BENCHMARK(BM_OctreeBoxQuery)->Arg(1000)->Arg(10000)->Arg(100000);

// The baseline for the octree: it tests every box for each query, so its time grows linearly with
// the box count.
void BM_BruteBoxQuery(benchmark::State& state) {
    const auto boxes = sceneBoxes(int(state.range(0)), 1);
    const auto queries = queryBoxes(256);
    std::vector<int> out;
    size_t k = 0, found = 0;
    for (auto _ : state) {
        const Box& q = queries[k++ & 255];
        out.clear();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& e = boxes[i];
            // Boxes overlap when, on each axis, the entry's min is not above the query's max and
            // its max not below the query's min. Touching counts: an entry spanning 4 to 5 meets a
            // query spanning 5 to 10.
            if (e[3] <= q[0] && e[4] <= q[1] && e[5] <= q[2] && e[0] >= q[3] && e[1] >= q[4] &&
                e[2] >= q[5])
                out.push_back(int(i));
        }
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["hits/query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_BruteBoxQuery)->Arg(1000)->Arg(10000)->Arg(100000);

struct Ray {
    Na3DPoint o, d;
};

std::vector<Ray> rays(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0.0, 100.0);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i) {
        const Na3DPoint a(pos(rng), pos(rng), pos(rng)), b(pos(rng), pos(rng), pos(rng));
        // The direction is the unnormalised difference, so parameter 0 is at a and 1 at b.
        out.push_back({a, b - a});
    }
    return out;
}

void BM_GridRayWalk(benchmark::State& state) {
    const auto boxes = sceneBoxes(int(state.range(0)), 2);
    // Cells per axis follow the cube root of the box count, which keeps the grid near 1.5³, about
    // 3.4, cells per box: 10,000 boxes give 32 per axis.
    const int cells = std::max(4, int(std::cbrt(double(boxes.size())) * 1.5));
    Na3DGridInt grid(100, 100, 100, 0, 0, 0, cells, cells, cells);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        grid.insertBox(b[0], b[1], b[2], b[3], b[4], b[5], int(i));
    }
    const auto rs = rays(256);
    size_t k = 0, found = 0;
    for (auto _ : state) {
        const Ray& r = rs[k++ & 255];
        Na3DGridInt::RayContext* c = nullptr;
        // A ray that fails to start is skipped without endRay, yet its iteration still counts in
        // hits/ray.
        if (!grid.startRay(c, r.o, r.d)) continue;
        int id;
        bool fresh;
        while (grid.nextId(c, id, fresh)) ++found;
        grid.endRay(c);
    }
    state.counters["hits/ray"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_GridRayWalk)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_BruteRay(benchmark::State& state) {
    const auto boxes = sceneBoxes(int(state.range(0)), 2);
    const auto rs = rays(256);
    size_t k = 0, found = 0;
    for (auto _ : state) {
        const Ray& r = rs[k++ & 255];
        const double O[3] = {r.o.x, r.o.y, r.o.z}, D[3] = {r.d.x, r.d.y, r.d.z};
        // Inverting once per ray leaves only multiplications in the loop over the boxes.
        const double inv[3] = {1 / D[0], 1 / D[1], 1 / D[2]};
        for (const Box& b : boxes) {
            // Starting from 0 to 1 limits the test to the segment between the ray's two points;
            // each axis then narrows the interval. If x allows 0.5 to 1 and y 0.2 to 0.4, tIn is
            // 0.5, tOut 0.4, and the box is missed.
            double tIn = 0, tOut = 1;
            for (int a = 0; a < 3; ++a) {
                double t0 = (b[a + 3] - O[a]) * inv[a], t1 = (b[a] - O[a]) * inv[a];
                // A negative direction meets the max plane first: from 50 with direction -20, a
                // box spanning 20 to 40 gives 1.5 and 0.5, which must be swapped.
                if (t0 > t1) std::swap(t0, t1);
                tIn = std::max(tIn, t0);
                tOut = std::min(tOut, t1);
            }
            found += tIn <= tOut;
        }
    }
    state.counters["hits/ray"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_BruteRay)->Arg(1000)->Arg(10000)->Arg(100000);

NaBmp picture(uint32_t w, uint32_t h) {
    NaBmp bmp(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            bmp.setPixel(int(x ^ y), int((x * 3) & 255), int((y * 5 + x) & 255), x, y);
    return bmp;
}

std::wstring benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).wstring();
}

// Raw size at three bytes per pixel, so PNG rates count pixels rather than compressed file bytes.
// It must match the 1024 × 768 passed to picture.
const uint64_t kPictureBytes = 1024ull * 768 * 3;

void BM_BmpWrite(benchmark::State& state) {
    const NaBmp bmp = picture(1024, 768);
    const std::wstring path = benchFile("velmora_bench.bmp");
    for (auto _ : state) writeImageFile(bmp, path, false);
    state.SetBytesProcessed(int64_t(state.iterations() * kPictureBytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond);

void BM_BmpRead(benchmark::State& state) {
    const std::wstring path = benchFile("velmora_bench_r.bmp");
    // The file is written before the loop, so only reading is timed.
    writeImageFile(picture(1024, 768), path, false);
    NaBmp back;
    for (auto _ : state) readImageFile(back, path);
    state.SetBytesProcessed(int64_t(state.iterations() * kPictureBytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_BmpRead)->Unit(benchmark::kMillisecond);

void BM_PngWrite(benchmark::State& state) {
    const NaBmp bmp = picture(1024, 768);
    const std::wstring path = benchFile("velmora_bench.png");
    for (auto _ : state) writeImageFile(bmp, path, false);
    state.SetBytesProcessed(int64_t(state.iterations() * kPictureBytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

void BM_PngRead(benchmark::State& state) {
    const std::wstring path = benchFile("velmora_bench_r.png");
    writeImageFile(picture(1024, 768), path, false);
    NaBmp back;
    for (auto _ : state) readImageFile(back, path);
    state.SetBytesProcessed(int64_t(state.iterations() * kPictureBytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_PngRead)->Unit(benchmark::kMillisecond);

}  // namespace
