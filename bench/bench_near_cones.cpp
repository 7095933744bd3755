// The union of two double cones that nearly coincide: rings of k points of radius 500, apexes
// 500 above and below, the second turned half a step and raised by 25, so that near both apexes
// most triangles of one run a few units beside triangles of the other. Beside it the same cones
// raised by 300, which cross cleanly. At the size the Boolean command scales models to.
//
// Each size prints its wall and processor time (all threads), the time of the cut, the growth
// over the size before, the triangles of the result, a hash of the result and the process's
// peak resident memory. The peak is the whole process's: for one case's own peak, run that case
// alone (--benchmark_filter='BM_NearConesUnion/10000/25/').
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "mesh/NaSolidBoolean.h"

namespace {

void nearConeSolid(NaTSolidBase<char>& s, int k, double lift, double turn) {
    std::vector<Na3DPoint> ring;
    ring.reserve(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const double a = 2 * M_PI * (i + turn) / k;
        ring.emplace_back(500 * std::cos(a), 500 * std::sin(a), lift);
    }
    const Na3DPoint top(0, 0, lift + 500), bottom(0, 0, lift - 500);
    for (int i = 0; i < k; ++i) {
        const Na3DPoint& p = ring[static_cast<size_t>(i)];
        const Na3DPoint& q = ring[static_cast<size_t>((i + 1) % k)];
        s.addTriangle(Na3DTriangle(p, q, top), 0);
        s.addTriangle(Na3DTriangle(q, p, bottom), 0);
    }
    s.lock();
}

double nearConesProcessorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The process's peak resident memory in MB (0 without /proc).
double nearConesPeakMB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// FNV-1a over the result: success, the pieces and their triangles' corners.
struct NearConesHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
    }
    void number(int64_t v) { bytes(&v, sizeof v); }
};

void BM_NearConesUnion(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const double lift = static_cast<double>(state.range(1));
    NaTSolidBase<char> a, b;
    nearConeSolid(a, k, 0, 0);
    nearConeSolid(b, k, lift, 0.5);
    double wall = 0, processor = 0;
    NaBooleanStepTimes times;
    int64_t triangles = 0;
    NearConesHash hash;
    for (auto _ : state) {
        std::vector<NaTSolidBase<char>*> out1, out2;
        const double c0 = nearConesProcessorSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = booleanOperationOfSolids(out1, out2, a, b, 2, &times);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        processor = nearConesProcessorSeconds() - c0;
        state.SetIterationTime(wall);
        if (!ok) state.SkipWithError("the union failed");
        hash = NearConesHash{};
        triangles = 0;
        for (auto* list : {&out1, &out2}) {
            hash.number(static_cast<int64_t>(list->size()));
            for (NaTSolidBase<char>* s : *list) {
                hash.number(s->getTriangleCount());
                triangles += s->getTriangleCount();
                for (int i = 0; i < s->getTriangleCount(); ++i) {
                    Na3DTriangle t;
                    s->getTriangle(t, i);
                    for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
                        const double d[3] = {p.x, p.y, p.z};
                        hash.bytes(d, sizeof d);
                    }
                }
                delete s;
            }
        }
    }
    const std::string family = "near cones raised " + std::to_string(static_cast<int>(lift));
    benchReportGrowth(state, family, k, wall);
    // The growth of the processor time, beside the wall time's.
    static double lastProcessor[2] = {0, 0};
    static int lastK[2] = {0, 0};
    const int slot = lift < 100 ? 0 : 1;
    char growth[64] = "-";
    if (lastK[slot] > 0 && k > lastK[slot])
        std::snprintf(growth, sizeof growth, "x%.2f for x%.2f", processor / lastProcessor[slot],
                      static_cast<double>(k) / lastK[slot]);
    lastProcessor[slot] = processor;
    lastK[slot] = k;
    const double peak = nearConesPeakMB();
    std::printf("%-22s k=%-6d wall %8.1f ms  processor %8.1f ms (growth %-16s)  cut %8.1f ms  "
                "triangles %7lld  peak %7.1f MB  hash %016llx\n",
                family.c_str(), k, 1000 * wall, 1000 * processor, growth, 1000 * times.cut,
                static_cast<long long>(triangles), peak, static_cast<unsigned long long>(hash.h));
    std::fflush(stdout);
    state.counters["processor_ms"] = 1000 * processor;
    state.counters["cut_ms"] = 1000 * times.cut;
    state.counters["output_triangles"] = static_cast<double>(triangles);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_NearConesUnion)
    ->Args({1000, 25})
    ->Args({3000, 25})
    ->Args({10000, 25})
    ->Args({1000, 300})
    ->Args({3000, 300})
    ->Args({10000, 300})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
