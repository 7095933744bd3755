#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

// Operations on a mesh with one busy vertex beside the same operations on a regular mesh of as
// many triangles. The busy mesh is a double cone: a ring of k points and two apexes, each apex
// touching every one of the 2k triangles on its side (a finely segmented cone or cylinder cap has
// such a centre). Each benchmark runs at three sizes and prints, per size, the time, the growth
// over the size before as the ratio of times against the ratio of sizes, the time of the
// regular mesh and a hash of the result (which a change that keeps results keeps too).

namespace {

struct BusyIndexed {
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;  // triangles, outward
};

// Ring of k points of radius r in the plane z = lift, turned by `turn` steps of the ring, and
// apexes at lift +- h.
BusyIndexed busyDoubleCone(int k, double r, double h, double lift, double turn) {
    BusyIndexed m;
    for (int i = 0; i < k; ++i) {
        const double a = 2 * M_PI * (i + turn) / k;
        m.points.emplace_back(r * std::cos(a), r * std::sin(a), lift);
    }
    const int top = k, bottom = k + 1;
    m.points.emplace_back(0, 0, lift + h);
    m.points.emplace_back(0, 0, lift - h);
    for (int i = 0; i < k; ++i) {
        const int j = (i + 1) % k;
        m.faces.push_back({i, j, top});
        m.faces.push_back({j, i, bottom});
    }
    return m;
}

// A closed regular mesh of 2 nu nv triangles: a torus, every vertex with six neighbours.
BusyIndexed busyTorus(int nu, int nv, double R, double r) {
    BusyIndexed m;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
            m.points.emplace_back((R + r * std::cos(v)) * std::cos(u),
                                  (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
        }
    auto at = [&](int i, int j) { return (j % nv) * nu + (i % nu); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

// nu x nv for a torus of about 2k triangles.
void busyTorusSize(int k, int& nu, int& nv) {
    nv = std::max(3, static_cast<int>(std::sqrt(k / 4.0)));
    nu = std::max(3, k / nv);
}

// FNV-1a over bytes.
struct BusyHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
    }
    void point(const Na3DPoint& p) {
        const double d[3] = {p.x, p.y, p.z};
        bytes(d, sizeof d);
    }
    void number(int64_t v) { bytes(&v, sizeof v); }
};

double busySeconds(std::chrono::steady_clock::time_point a,
                   std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The smallest of `rounds` runs of fn (which returns its own time).
template <typename Fn>
double busyBest(int rounds, Fn&& fn) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) best = std::min(best, fn());
    return best;
}

// One line per size; the growth against the previous size of the same benchmark.
void busyReport(benchmark::State& state, const char* what, int k, double busy, double regular,
                uint64_t hash) {
    static std::map<std::string, std::pair<int, double>> previous;
    std::pair<int, double>& last = previous[what];
    char growth[64] = "-";
    if (last.first > 0)
        std::snprintf(growth, sizeof growth, "x%.2f for x%.2f", busy / last.second,
                      static_cast<double>(k) / last.first);
    std::printf("%-12s k=%-7d busy %9.3f ms  growth %-20s regular %9.3f ms  ratio %.2f  hash %016llx\n",
                what, k, 1000 * busy, growth, 1000 * regular, busy / regular,
                static_cast<unsigned long long>(hash));
    std::fflush(stdout);
    last = {k, busy};
    state.counters["busy_ms"] = 1000 * busy;
    state.counters["regular_ms"] = 1000 * regular;
    state.counters["ratio"] = busy / regular;
}

// ---- Subdivision: the control mesh made from faces, one Catmull-Clark step, and the display
// mesh of two levels built from the control mesh.
double busySubdivide(const BusyIndexed& m, uint64_t* hash) {
    const auto t0 = std::chrono::steady_clock::now();
    NaSDivSurfFigure c(7);
    if (!c.setFaceData(m.points, m.faces, {}, {})) return 0;
    c.rebuildIndexTables();
    NaSDivSurfDrawFigure d(7);
    d.load(c, true);
    d.refine();
    d.buildFaceIndex();
    d.recalcNormals();
    c.subdivideOnce();
    const auto t1 = std::chrono::steady_clock::now();
    if (hash) {
        BusyHash h;
        std::vector<Na3DPoint> pos;
        c.getVertexPositions(pos);
        for (const Na3DPoint& p : pos) h.point(p);
        std::vector<std::vector<int>> ids;
        std::vector<NaSubdivTexArray> tex;
        std::vector<int64_t> sub;
        c.getFaceData(ids, tex, sub);
        for (const auto& f : ids) {
            h.number(static_cast<int64_t>(f.size()));
            for (int i : f) h.number(i);
        }
        for (int f = 0; f < d.displayFaceCount(); ++f) {
            const auto g = d.getFaceGrids(f);
            const size_t n = static_cast<size_t>(g.n) * g.n;
            for (const float* a : {g.x, g.y, g.z, g.nx, g.ny, g.nz}) h.bytes(a, n * sizeof(float));
        }
        *hash = h.h;
    }
    return busySeconds(t0, t1);
}

// One size of a benchmark of run (which returns its own time, and writes a hash of its result
// where it is given somewhere to put it) on the double cone of k points beside a torus of as
// many triangles, the best of `rounds` runs each.
template <typename Run>
void busyBesideTorus(benchmark::State& state, const char* what, int rounds, Run&& run) {
    const int k = static_cast<int>(state.range(0));
    const BusyIndexed cone = busyDoubleCone(k, 1, 1, 0, 0);
    int nu, nv;
    busyTorusSize(k, nu, nv);
    const BusyIndexed torus = busyTorus(nu, nv, 2, 0.7);
    uint64_t hash = 0;
    double busy = 0, regular = 0;
    for (auto _ : state) {
        bool first = true;
        busy = busyBest(rounds, [&] {
            const double t = run(cone, first ? &hash : nullptr);
            first = false;
            return t;
        });
        regular = busyBest(rounds, [&] { return run(torus, nullptr); });
    }
    busyReport(state, what, k, busy, regular, hash);
}

void BM_BusyVertexSubdivision(benchmark::State& state) {
    busyBesideTorus(state, "subdivision", 3, busySubdivide);
}
BENCHMARK(BM_BusyVertexSubdivision)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- Reduction: the record built, stepped to a quarter of the triangles, and applied.
double busyReduce(const BusyIndexed& m, uint64_t* hash) {
    std::vector<int> i0, i1, i2;
    for (const auto& f : m.faces) {
        i0.push_back(f[0]);
        i1.push_back(f[1]);
        i2.push_back(f[2]);
    }
    NaTPolyMesh mesh;
    std::vector<bool> accepted;
    mesh.setIndexedTriangles(accepted, m.points, i0, i1, i2);
    const int triangles = mesh.getTriangleCount();
    const auto t0 = std::chrono::steady_clock::now();
    NaTPolyMesh_ReductionRecord record;
    mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(triangles), true),
                              nullptr);
    // Each collapse takes two triangles away.
    const int n =
        std::min(static_cast<int>(record.offsets.size()), static_cast<int>(triangles * 0.75 / 2));
    mesh.setReductionStep(record, n);
    NaTPolyMesh reduced;
    mesh.applyReduction(reduced);
    const auto t1 = std::chrono::steady_clock::now();
    if (hash) {
        BusyHash h;
        for (size_t i = 0; i < record.offsets.size(); ++i) {
            h.point(record.offsets[i]);
            h.point(record.removedPositions[i]);
            h.number(record.movedPoints[i]);
            h.number(record.targetPoints[i]);
        }
        h.number(reduced.getTriangleCount());
        for (int i = 0; i < reduced.getTriangleCount(); ++i) {
            Na3DTriangle t;
            reduced.getTriangle(t, i);
            h.point(t.getPoint0());
            h.point(t.getPoint1());
            h.point(t.getPoint2());
        }
        *hash = h.h;
    }
    mesh.setReductionStep(record, 0);
    mesh.deleteReductionVertexData();
    return busySeconds(t0, t1);
}

void BM_BusyVertexReduction(benchmark::State& state) {
    busyBesideTorus(state, "reduction", 1, busyReduce);
}
BENCHMARK(BM_BusyVertexReduction)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- Boolean union of two double cones (the second turned half a step and raised), at the size
// the Boolean command scales models to, beside two spheres of as many triangles.
void busySolidOf(NaTSolidBase<char>& s, const BusyIndexed& m) {
    for (const auto& f : m.faces)
        s.addTriangle(Na3DTriangle(m.points[static_cast<size_t>(f[0])],
                                   m.points[static_cast<size_t>(f[1])],
                                   m.points[static_cast<size_t>(f[2])]),
                      0);
    s.lock();
}

// A latitude-longitude sphere of 2 lon (lat - 1) triangles, outward.
BusyIndexed busySphere(const Na3DPoint& c, double r, int lat, int lon) {
    BusyIndexed m;
    m.points.emplace_back(c.x, c.y, c.z + r);
    for (int i = 1; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const double th = M_PI * i / lat, ph = 2 * M_PI * j / lon;
            m.points.emplace_back(c.x + r * std::sin(th) * std::cos(ph),
                                  c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
        }
    m.points.emplace_back(c.x, c.y, c.z - r);
    const int south = static_cast<int>(m.points.size()) - 1;
    auto at = [&](int i, int j) { return 1 + (i - 1) * lon + (j % lon); };
    for (int j = 0; j < lon; ++j) {
        m.faces.push_back({0, at(1, j), at(1, j + 1)});
        m.faces.push_back({south, at(lat - 1, j + 1), at(lat - 1, j)});
    }
    for (int i = 1; i + 1 < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

double busyUnion(const NaTSolidBase<char>& p, const NaTSolidBase<char>& q, uint64_t* hash) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<NaTSolidBase<char>*> out1, out2;
    const bool ok = booleanOperationOfSolids(out1, out2, p, q, 2);
    const auto t1 = std::chrono::steady_clock::now();
    if (hash) {
        BusyHash h;
        h.number(ok);
        for (auto* list : {&out1, &out2}) {
            h.number(static_cast<int64_t>(list->size()));
            for (auto* s : *list) {
                h.number(s->getTriangleCount());
                for (int i = 0; i < s->getTriangleCount(); ++i) {
                    Na3DTriangle t;
                    s->getTriangle(t, i);
                    h.point(t.getPoint0());
                    h.point(t.getPoint1());
                    h.point(t.getPoint2());
                }
            }
        }
        *hash = h.h;
    }
    for (auto* s : out1) delete s;
    for (auto* s : out2) delete s;
    return busySeconds(t0, t1);
}

void BM_BusyVertexBoolean(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    NaTSolidBase<char> a, b, s1, s2;
    busySolidOf(a, busyDoubleCone(k, 500, 500, 0, 0));
    busySolidOf(b, busyDoubleCone(k, 500, 500, 300, 0.5));
    // Spheres of about 2k triangles each, centres half a radius apart.
    const int lat = std::max(3, static_cast<int>(std::sqrt(2.0 * k)));
    busySolidOf(s1, busySphere({0, 0, 0}, 500, lat, k / lat));
    busySolidOf(s2, busySphere({300, 37.1, 11.3}, 500, lat, k / lat));
    uint64_t hash = 0;
    double busy = 0, regular = 0;
    for (auto _ : state) {
        busy = busyUnion(a, b, &hash);
        regular = busyBest(2, [&] { return busyUnion(s1, s2, nullptr); });
    }
    busyReport(state, "boolean", k, busy, regular, hash);
}
BENCHMARK(BM_BusyVertexBoolean)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
