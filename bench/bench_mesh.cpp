#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mesh/NaSolidBoolean.h"

namespace {

// Latitude-longitude sphere with 2 * lon * (lat - 1) triangles, outward.
void buildSphere(NaTSolidBase<char>& s, const Na3DPoint& c, double r, int lat, int lon) {
    auto at = [&](int i, int j) {
        if (i == 0) return Na3DPoint(c.x, c.y, c.z + r);
        if (i == lat) return Na3DPoint(c.x, c.y, c.z - r);
        const double th = M_PI * i / lat, ph = 2 * M_PI * (j % lon) / lon;
        return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph),
                         c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
    };
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const Na3DPoint a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            if (i != 0) s.addTriangle(Na3DTriangle(a, b, e), 0);
            if (i != lat - 1) s.addTriangle(Na3DTriangle(e, b, d), 0);
        }
    s.lock();
}

// One Boolean operation (kind 1 intersection, 2 union) of two overlapping spheres of about n
// triangles each, at the size the Boolean command scales models to (1000), centres about half
// a radius apart. The counters give the time of the cut, of the division into regions with
// their inside/outside decision (classification) and of the copy of the kept pieces (rebuild),
// averaged over the iterations.
void booleanOfTwoSpheres(benchmark::State& state, int kind) {
    const int lat = static_cast<int>(state.range(0));
    NaTSolidBase<char> p, q;
    buildSphere(p, {0, 0, 0}, 500, lat, lat);
    buildSphere(q, {300, 37.1, 11.3}, 500, lat, lat);
    int pieces = 0, triangles = 0;
    NaBooleanStepTimes total;
    for (auto _ : state) {
        std::vector<NaTSolidBase<char>*> out1, out2;
        NaBooleanStepTimes t;
        if (!booleanOperationOfSolids(out1, out2, p, q, kind, &t))
            state.SkipWithError("the operation failed");
        total.cut += t.cut;
        total.classification += t.classification;
        total.rebuild += t.rebuild;
        pieces = static_cast<int>(out1.size() + out2.size());
        triangles = 0;
        for (auto* s : out1) triangles += s->getTriangleCount();
        for (auto* s : out2) triangles += s->getTriangleCount();
        for (auto* s : out1) delete s;
        for (auto* s : out2) delete s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cut_ms"] = 1000 * total.cut / n;
    state.counters["classification_ms"] = 1000 * total.classification / n;
    state.counters["rebuild_ms"] = 1000 * total.rebuild / n;
    state.counters["input_triangles_each"] = p.getTriangleCount();
    state.counters["output_triangles"] = triangles;
    state.counters["pieces"] = pieces;
}

void BM_UnionOfTwoSpheres(benchmark::State& state) {
    booleanOfTwoSpheres(state, 2);
}
void BM_IntersectionOfTwoSpheres(benchmark::State& state) {
    booleanOfTwoSpheres(state, 1);
}
// lat = lon = 100: 19,800 triangles per sphere; 317: 200,344.
BENCHMARK(BM_UnionOfTwoSpheres)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IntersectionOfTwoSpheres)
    ->Arg(100)
    ->Arg(317)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The mutual cut alone (both copies made and cut along the curve).
void BM_CutTwoSpheres(benchmark::State& state) {
    const int lat = static_cast<int>(state.range(0));
    NaTSolidBase<char> p, q;
    buildSphere(p, {0, 0, 0}, 500, lat, lat);
    buildSphere(q, {300, 37.1, 11.3}, 500, lat, lat);
    for (auto _ : state) {
        NaTSForCutting<char> a, b;
        if (!cutSolidsByEachOther(a, b, p, q)) state.SkipWithError("the cut failed");
        for (NaTSForCutting<char>* s : {&a, &b})
            for (int i = 0; i < s->getSideCount(); ++i) {
                delete s->getSideTag(i)->addedData;
                s->getSideTag(i)->addedData = nullptr;
            }
    }
}
BENCHMARK(BM_CutTwoSpheres)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building a closed sphere triangle by triangle (open sides joined through the side index)
// and locking it.
void BM_BuildAndLockSphere(benchmark::State& state) {
    const int lat = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NaTSolidBase<char> s;
        buildSphere(s, {0, 0, 0}, 500, lat, lat);
        benchmark::DoNotOptimize(s.getPointCount());
    }
}
BENCHMARK(BM_BuildAndLockSphere)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond);

}  // namespace
