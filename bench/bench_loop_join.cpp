// A polyline built segment by segment, as the polyline tools and the file readers build one: a
// closed wavy circle of n points whose segments arrive in order (each continuing the last) or
// shuffled (each end looked up among the open ends), for a loop set and a segment vector.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "NaTestOutlines.h"
#include "mesh/Na3DSegmentVector.h"
#include "mesh/NaPolyLine.h"

namespace {

std::vector<Na3DSegment> joinSegments(int n, bool shuffled) {
    const std::vector<Na3DPoint> p = na_outline::wavyCircle(n);
    std::vector<Na3DSegment> segs;
    for (size_t k = 0; k < p.size(); ++k) segs.emplace_back(p[k], p[(k + 1) % p.size()]);
    if (shuffled) std::shuffle(segs.begin(), segs.end(), std::mt19937(11));
    return segs;
}

void BM_PolyLineJoinSegments(benchmark::State& state) {
    const std::vector<Na3DSegment> segs =
        joinSegments(static_cast<int>(state.range(1)), state.range(0) != 0);
    size_t open = 0;
    for (auto _ : state) {
        NaPolyLine l;
        for (const Na3DSegment& s : segs) l.addSegment(s, 0);
        open = l.openPointCount();
        benchmark::DoNotOptimize(l.getPointCount());
    }
    state.counters["open"] = static_cast<double>(open);
}
BENCHMARK(BM_PolyLineJoinSegments)
    ->ArgsProduct({{0, 1}, {10000, 100000}})
    ->ArgNames({"shuffled", "points"})
    ->Unit(benchmark::kMillisecond);

void BM_SegmentVectorJoinSegments(benchmark::State& state) {
    const std::vector<Na3DSegment> segs =
        joinSegments(static_cast<int>(state.range(1)), state.range(0) != 0);
    for (auto _ : state) {
        Na3DSegmentVector<int> v;
        for (const Na3DSegment& s : segs) v.addSegment(s, 0);
        benchmark::DoNotOptimize(v.getPointCount());
    }
}
BENCHMARK(BM_SegmentVectorJoinSegments)
    ->ArgsProduct({{0, 1}, {10000, 100000}})
    ->ArgNames({"shuffled", "points"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
