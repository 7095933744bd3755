// Inner loops of the geometry kernel: transforming points and intersecting segments and
// triangles.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"

namespace {

constexpr int kPointCount = 1000000;

// The same seed repeats the same sequence, so benchmarks that pass equal seeds work on equal
// points and their times can be compared. Coordinates lie in [-10, 10).
std::vector<Na3DPoint> randomPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-10.0, 10.0);
    std::vector<Na3DPoint> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) pts.emplace_back(d(rng), d(rng), d(rng));
    return pts;
}

// A rotation and a translation without scaling. The benchmarks apply it in place pass after pass,
// and a rigid motion shifts the points by a bounded amount each time, where a scaling would drive
// them towards overflow or zero.
Na3DTMatrix someTransform() {
    Na3DTMatrix r, t;
    setRotateXYZMatrix(r, 0.3, -0.7, 1.1);
    setTranslateMatrix(t, 1, 2, 3);
    return t * r;
}

// Each figure transforms itself through the virtual operation.
void BM_TransformPointsVirtual(benchmark::State& state) {
    std::vector<Na3DPoint> pts = randomPoints(kPointCount, 1);
    const Na3DTMatrix m = someTransform();
    for (auto _ : state) {
        for (Na3DPoint& p : pts) p.transform(m);
        // Nothing reads the points afterwards; exposing the buffer and clobbering memory makes the
        // compiler carry out the stores of every pass.
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformPointsVirtual)->Unit(benchmark::kMillisecond);

// The matrix's own inline product, as inner loops of the mesh code use it.
void BM_TransformPointsInline(benchmark::State& state) {
    // Seed 1 again, so this loop starts from the same points as the virtual one and the times
    // differ only by the kind of call.
    std::vector<Na3DPoint> pts = randomPoints(kPointCount, 1);
    const Na3DTMatrix m = someTransform();
    for (auto _ : state) {
        // Source and destination are the same object, so the product must read all its input
        // coordinates before it writes one.
        for (Na3DPoint& p : pts) m.transformPoint(p, p);
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformPointsInline)->Unit(benchmark::kMillisecond);

// Homogeneous vectors through transformPoint.
void BM_TransformHVectors(benchmark::State& state) {
    const std::vector<Na3DPoint> pts = randomPoints(kPointCount, 1);
    std::vector<Na3DHVector> vs(pts.size());
    // Converted before the timed loop, which leaves only the product in the measurement.
    for (std::size_t i = 0; i < pts.size(); ++i) vs[i].set(pts[i]);
    const Na3DTMatrix m = someTransform();
    for (auto _ : state) {
        for (Na3DHVector& v : vs) m.transformPoint(v, v);
        benchmark::DoNotOptimize(vs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformHVectors)->Unit(benchmark::kMillisecond);

// Segment i runs from a[i] to b[i], while triangle i takes its corners from shifted indices, so a
// pair with equal i shares no point. With n = 100000, triangle 99999 has corners a[0], b[6] and
// c[99999].
struct SegmentsAndTriangles {
    std::vector<Na3DSegment> segments;
    std::vector<Na3DTriangle> triangles;
    SegmentsAndTriangles(int n) {
        // Three different seeds: with equal ones a[i] and b[i] would coincide and each segment
        // would have no length.
        const std::vector<Na3DPoint> a = randomPoints(n, 2);
        const std::vector<Na3DPoint> b = randomPoints(n, 3);
        const std::vector<Na3DPoint> c = randomPoints(n, 4);
        for (int i = 0; i < n; ++i) {
            segments.emplace_back(a[i], b[i]);
            triangles.emplace_back(a[(i + 1) % n], b[(i + 7) % n], c[i]);
        }
    }
};

constexpr int kPairCount = 100000;

void BM_IntersectSegmentTriangle(benchmark::State& state) {
    const SegmentsAndTriangles data(kPairCount);
    for (auto _ : state) {
        int hits = 0;
        Na3DPoint p;
        for (int i = 0; i < kPairCount; ++i) {
            hits += intersectSegmentTriangle(p, data.segments[i], data.triangles[i]) ? 1 : 0;
        }
        // The count is the only result used; without this the compiler could drop the tests.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_IntersectSegmentTriangle)->Unit(benchmark::kMillisecond);

void BM_IntersectSegments(benchmark::State& state) {
    const SegmentsAndTriangles data(kPairCount);
    for (auto _ : state) {
        int hits = 0;
        Na3DPoint p;
        for (int i = 0; i < kPairCount; ++i) {
            // Each segment meets its successor, the last (99999) wrapping to 0, which makes
            // exactly kPairCount tests. Random segments in space are almost always skew, so this
            // mostly times the rejection of a pair.
            hits += intersectSegments(p, data.segments[i], data.segments[(i + 1) % kPairCount]);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_IntersectSegments)->Unit(benchmark::kMillisecond);

void BM_IntersectTriangles(benchmark::State& state) {
    const SegmentsAndTriangles data(kPairCount);
    for (auto _ : state) {
        int hits = 0;
        Na3DSegment s;
        for (int i = 0; i < kPairCount; ++i) {
            // Neighbouring triangles share no corner either: triangle 0 uses a[1], b[7], c[0] and
            // triangle 1 uses a[2], b[8], c[1].
            hits += intersectTriangles(s, data.triangles[i], data.triangles[(i + 1) % kPairCount]);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_IntersectTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
