// A vertex of very high valence reached through the user's own tools: the centre of a cone
// stage's fan cap (the primitive makes caps of any number of sectors). Three operations meet it:
// smooth corner normals, the triangle-count reduction, and the Boolean command's clean-up of a
// piece that holds such a centre. Each runs at growing sizes and prints, per size, its time,
// its processor time and the growth over the size before (a quadratic corner shows as a time
// ratio near the square of the size ratio), with a check of its result.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BenchCgalReduction.h"
#include "BenchGrowth.h"
#include "SurfaceDistance.h"
#include "commands/NaBooleanCommand.h"
#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "tools/add/NaMeshPrimitives.h"
#include "view/NaMessageBox.h"

namespace busy_vertex_reduction_bench {

struct Times {
    double wall = 0, cpu = 0;
};

template <typename Fn>
Times timed(Fn&& fn) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = benchProcessSeconds();
    fn();
    const double c1 = benchProcessSeconds();
    const auto w1 = std::chrono::steady_clock::now();
    return Times{std::chrono::duration<double>(w1 - w0).count(), c1 - c0};
}

// The process's resident set in kB: now, and its peak since the last resetPeak.
long residentKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0) return std::atol(line.c_str() + k.size());
    return 0;
}
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One line per size, with the growth over the previous size of the same family.
void report(benchmark::State& state, const char* family, int k, const Times& t,
            const std::string& extra) {
    static std::map<std::string, std::pair<int, Times>> previous;
    auto& last = previous[family];
    char growth[64] = "-";
    if (last.first > 0)
        std::snprintf(growth, sizeof growth, "x%.2f (cpu x%.2f) for x%.2f", t.wall / last.second.wall,
                      t.cpu / last.second.cpu, static_cast<double>(k) / last.first);
    std::printf("%-10s k=%-6d %10.1f ms  cpu %10.1f ms  growth %-30s %s\n", family, k,
                1000 * t.wall, 1000 * t.cpu, growth, extra.c_str());
    std::fflush(stdout);
    last = {k, t};
    benchReportGrowth(state, family, k, t.wall);
    state.counters["ms"] = 1000 * t.wall;
    state.counters["cpu_ms"] = 1000 * t.cpu;
}

// The cone stage primitive with fan caps of k sectors, as the add dialog makes it.
NaTriangleList coneStage(int k, float bottom, float top, float height) {
    NaConeStageFields f;
    f.sectors = k;
    f.bottomRadius = bottom;
    f.topRadius = top;
    f.height = height;
    NaTriangleList list;
    naGenerateConeStage(f, naIdentityPlacement(), list);
    return list;
}

void solidOf(NaTPolyMesh& s, const std::vector<Na3DTriangle>& triangles) {
    for (const Na3DTriangle& t : triangles) s.addTriangle(t, 0);
    s.lock();
}

// ---- Smooth corner normals (smoothing angle 90) of the cone stage: each cap centre is a corner
// of k triangles whose angles there are 2 pi / k.
void BM_BusyVertexCornerNormals(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    NaTPolyMesh mesh;
    solidOf(mesh, coneStage(k, 10, 5, 10).triangles);
    std::vector<float> normals;
    Times t;
    for (auto _ : state) t = timed([&] { mesh.calcNVectors(normals, 90.0); });
    size_t zero = 0;
    for (size_t i = 0; i + 2 < normals.size(); i += 3)
        if (normals[i] == 0 && normals[i + 1] == 0 && normals[i + 2] == 0) ++zero;
    report(state, "normals", k, t, "zero normals " + std::to_string(zero));
    state.counters["zero_normals"] = static_cast<double>(zero);
}
BENCHMARK(BM_BusyVertexCornerNormals)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- Reduction (the record built, stepped to a quarter of the triangles, applied) of a double
// cone (a ring of k points and two apexes, 2k triangles) and of a torus of as many triangles,
// each with the peak memory it took.
struct Indexed {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};

Indexed doubleCone(int k) {
    Indexed m;
    for (int i = 0; i < k; ++i) {
        const double a = 2 * M_PI * i / k;
        m.points.emplace_back(std::cos(a), std::sin(a), 0);
    }
    m.points.emplace_back(0, 0, 1);
    m.points.emplace_back(0, 0, -1);
    for (int i = 0; i < k; ++i) {
        const int j = (i + 1) % k;
        m.i0.insert(m.i0.end(), {i, j});
        m.i1.insert(m.i1.end(), {j, i});
        m.i2.insert(m.i2.end(), {k, k + 1});
    }
    return m;
}

Indexed torus(int triangles) {
    const int nv = std::max(3, static_cast<int>(std::sqrt(triangles / 8.0)));
    const int nu = std::max(3, triangles / (2 * nv));
    Indexed m;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // The tube wobbles a little, so that no two collapses cost exactly the same and
            // the sequence does not depend on how ties are ordered.
            const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
            const double r = 0.7 + 0.05 * std::sin(5 * u + 0.3) * std::cos(3 * v + 0.7);
            m.points.emplace_back((2 + r * std::cos(v)) * std::cos(u),
                                  (2 + r * std::cos(v)) * std::sin(u), r * std::sin(v));
        }
    auto at = [&](int i, int j) { return (j % nv) * nu + (i % nu); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            m.i0.insert(m.i0.end(), {at(i, j), at(i, j)});
            m.i1.insert(m.i1.end(), {at(i + 1, j), at(i + 1, j + 1)});
            m.i2.insert(m.i2.end(), {at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

struct Reduced {
    Times t;
    long peakKb = 0;
    int steps = 0, out = 0;
    bool closed = false;
    uint64_t hash = 1469598103934665603ull;  // of the collapse sequence
};

// The cone primitive of k sectors as the add dialog makes it: an apex and a flat cap's centre,
// each a corner of k triangles, over a ring of k points. Turned, it stands a few units off the
// origin, tilted as a cone placed in a scene would be.
void conePrimitive(NaTPolyMesh& mesh, int k, bool turned = false) {
    NaConeFields f;
    f.sectors = k;
    NaTriangleList list;
    NaPlacement placement = naIdentityPlacement();
    if (turned) {
        Na3DTMatrix ucs;
        setIdentityMatrix(ucs);
        placement = naPlacement(ucs, 1.5, 2.5, 3.5, 30, 40, 10);
    }
    naGenerateCone(f, placement, list);
    solidOf(mesh, list.triangles);
}

Reduced reduce(NaTPolyMesh& mesh) {
    const int triangles = mesh.getTriangleCount();
    Reduced r;
    NaTPolyMesh out;
    NaTPolyMesh_ReductionRecord record;
    const long before = residentKb("VmRSS:");
    resetPeak();
    r.t = timed([&] {
        mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(triangles), true),
                                  nullptr);
        // Each collapse takes two triangles away.
        const int n = std::min(static_cast<int>(record.offsets.size()),
                               static_cast<int>(triangles * 0.75 / 2));
        mesh.setReductionStep(record, n);
        mesh.applyReduction(out);
    });
    r.peakKb = residentKb("VmHWM:") - before;
    out.lock();
    r.steps = static_cast<int>(record.offsets.size());
    for (size_t i = 0; i < record.offsets.size(); ++i)
        for (int v : {record.movedPoints[i], record.targetPoints[i]})
            r.hash = (r.hash ^ static_cast<uint64_t>(v)) * 1099511628211ull;
    r.out = out.getTriangleCount();
    r.closed = out.isClosed();
    mesh.setReductionStep(record, 0);
    mesh.deleteReductionVertexData();
    return r;
}
Reduced reduce(const Indexed& m) {
    NaTPolyMesh mesh;
    std::vector<bool> accepted;
    mesh.setIndexedTriangles(accepted, m.points, m.i0, m.i1, m.i2);
    return reduce(mesh);
}

// Arguments: k, and 0 for the double cone, 1 for the torus of as many triangles, 2 for the
// cone primitive of k sectors or 3 for the same cone turned. The peak memory is that of a fresh process only: run one case per
// process to compare it (freed blocks stay with the process for the next case).
void BM_BusyVertexReductionGrowth(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int shape = static_cast<int>(state.range(1));
    const bool regular = shape == 1;
    const Indexed mesh = shape == 1 ? torus(2 * k) : shape == 0 ? doubleCone(k) : Indexed();
    Reduced r;
    for (auto _ : state) {
        if (shape >= 2) {
            NaTPolyMesh cone;
            conePrimitive(cone, k, shape == 3);
            r = reduce(cone);
        } else {
            r = reduce(mesh);
        }
    }
    char extra[256];
    std::snprintf(extra, sizeof extra, "%zu triangles  peak %ld kB  steps %d  out %d%s  sequence %016llx",
                  shape >= 2 ? size_t(2) * k : mesh.i0.size(), r.peakKb, r.steps, r.out,
                  r.closed ? " closed" : " OPEN", static_cast<unsigned long long>(r.hash));
    report(state, regular ? "torus" : shape == 2 ? "cone" : shape == 3 ? "turned cone" : "reduction", k, r.t, extra);
    state.counters["peak_kb"] = static_cast<double>(r.peakKb);
}
BENCHMARK(BM_BusyVertexReductionGrowth)
    ->ArgsProduct({{1000, 3000, 10000, 30000}, {0, 1, 2, 3}})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef VELMORA_HAVE_CGAL_EIGEN
// ---- The error of the reduction to a tenth beside the peer's edge collapse (Garland-Heckbert
// plane quadrics for cost and placement) on the same meshes: the mean and the largest distance
// from the original vertices to the reduced surface. The meshes are symmetric, where the order of
// equal costs decides.
std::vector<Na3DTriangle> ourReductionToATenth(const Indexed& m) {
    NaTPolyMesh mesh;
    std::vector<bool> accepted;
    mesh.setIndexedTriangles(accepted, m.points, m.i0, m.i1, m.i2);
    const int triangles = mesh.getTriangleCount();
    NaTPolyMesh_ReductionRecord record;
    mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(triangles), true),
                              nullptr);
    mesh.setReductionStep(record, std::min(static_cast<int>(record.offsets.size()),
                                           static_cast<int>(triangles * 0.9 / 2)));
    NaTPolyMesh out;
    mesh.applyReduction(out);
    std::vector<Na3DTriangle> result;
    for (int i = 0; i < out.getTriangleCount(); ++i) {
        Na3DTriangle t;
        out.getTriangle(t, i);
        result.push_back(t);
    }
    mesh.setReductionStep(record, 0);
    mesh.deleteReductionVertexData();
    return result;
}

std::vector<Na3DTriangle> peerReductionToATenth(const Indexed& m) {
    std::vector<unsigned> corners;
    for (size_t i = 0; i < m.i0.size(); ++i)
        corners.insert(corners.end(),
                       {static_cast<unsigned>(m.i0[i]), static_cast<unsigned>(m.i1[i]),
                        static_cast<unsigned>(m.i2[i])});
    return benchCgalReduction(m.points, corners, 0.1);
}

// Flat faces of unit squares (exact ties everywhere) and a latitude-longitude sphere.
Indexed gridBoxMesh(int w, int d, int h) {
    Indexed m;
    std::map<std::tuple<double, double, double>, int> at;
    auto id = [&](const Na3DPoint& p) {
        auto [it, added] = at.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(m.points.size()));
        if (added) m.points.push_back(p);
        return it->second;
    };
    auto face = [&](Na3DPoint o, Na3DPoint u, Na3DPoint v, int nu, int nv) {
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const Na3DPoint a = o + u * i + v * j, b = a + u, c = a + u + v, e = a + v;
                m.i0.insert(m.i0.end(), {id(a), id(a)});
                m.i1.insert(m.i1.end(), {id(b), id(c)});
                m.i2.insert(m.i2.end(), {id(c), id(e)});
            }
    };
    const double W = w, D = d, H = h;
    face({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, d, w);
    face({0, 0, H}, {1, 0, 0}, {0, 1, 0}, w, d);
    face({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, w, h);
    face({0, D, 0}, {0, 0, 1}, {1, 0, 0}, h, w);
    face({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, h, d);
    face({W, 0, 0}, {0, 1, 0}, {0, 0, 1}, d, h);
    return m;
}

Indexed sphereMesh(int lat, int lon) {
    Indexed m;
    m.points.emplace_back(0, 0, 1);
    for (int i = 1; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const double th = M_PI * i / lat, ph = 2 * M_PI * j / lon;
            m.points.emplace_back(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph),
                                  std::cos(th));
        }
    m.points.emplace_back(0, 0, -1);
    const int south = static_cast<int>(m.points.size()) - 1;
    auto at = [&](int i, int j) { return 1 + (i - 1) * lon + (j % lon); };
    auto tri = [&](int a, int b, int c) {
        m.i0.push_back(a);
        m.i1.push_back(b);
        m.i2.push_back(c);
    };
    for (int j = 0; j < lon; ++j) {
        tri(0, at(1, j), at(1, j + 1));
        tri(south, at(lat - 1, j + 1), at(lat - 1, j));
    }
    for (int i = 1; i + 1 < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

// A torus of 2 nu nv triangles without a wobble (symmetric), as the million-triangle reduction
// benchmark makes it.
Indexed evenTorus(int nu, int nv) {
    Indexed m;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
            m.points.emplace_back((100 + 30 * std::cos(b)) * std::cos(a),
                                  (100 + 30 * std::cos(b)) * std::sin(a), 30 * std::sin(b));
        }
    auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            m.i0.insert(m.i0.end(), {at(i, j), at(i, j)});
            m.i1.insert(m.i1.end(), {at(i + 1, j), at(i + 1, j + 1)});
            m.i2.insert(m.i2.end(), {at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

void BM_ReductionErrorBesideCgal(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const char* names[] = {"double cone 3000", "grid box 40x30x20", "sphere 60x120",
                           "torus 400x200",    "cone moved",        "sphere moved",
                           "torus moved"};
    const int shape = which >= 4 ? (which == 4 ? 0 : which - 3) : which;
    Indexed m = shape == 0   ? doubleCone(3000)
                : shape == 1 ? gridBoxMesh(40, 30, 20)
                : shape == 2 ? sphereMesh(60, 120)
                             : evenTorus(400, 200);
    // The same shapes a thousand units away and turned about z, as a part of a scene lies: the
    // error should not depend on it.
    if (which >= 4)
        for (Na3DPoint& p : m.points)
            p = Na3DPoint(0.8 * p.x + 0.6 * p.y + 1000, -0.6 * p.x + 0.8 * p.y + 1000, p.z + 1000);
    std::pair<double, double> ours, peer;
    size_t ourCount = 0, peerCount = 0;
    for (auto _ : state) {
        const std::vector<Na3DTriangle> a = ourReductionToATenth(m), b = peerReductionToATenth(m);
        ourCount = a.size();
        peerCount = b.size();
        ours = surface_distance::toSurface(m.points, a);
        peer = surface_distance::toSurface(m.points, b);
    }
    // Both exact (flat faces): no ratio to give.
    const double meanRatio = peer.first > 0 ? ours.first / peer.first : 0;
    const double maxRatio = peer.second > 0 ? ours.second / peer.second : 0;
    std::printf("error %-18s ours %zu tri mean %.6g max %.6g | peer %zu tri mean %.6g max %.6g | "
                "ours/peer mean %.3f max %.3f\n",
                names[which], ourCount, ours.first, ours.second, peerCount, peer.first,
                peer.second, meanRatio, maxRatio);
    std::fflush(stdout);
    state.counters["mean_per_peer"] = meanRatio;
    state.counters["max_per_peer"] = maxRatio;
}
BENCHMARK(BM_ReductionErrorBesideCgal)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// ---- The Boolean command (交差計算) on a cone stage with k-sector fan caps and a box whose
// corner edge runs through the top cap's centre: the pieces that hold the cap centre have it on
// their cut border. The clean-up against the kernel's time.
Na3DViewTPolyMesh* figureOf(CTalvixDoc& doc, const std::vector<Na3DTriangle>& triangles) {
    auto* solid = new NaTPolyMesh;
    solidOf(*solid, triangles);
    auto* f = new Na3DViewTPolyMesh;
    f->setMaterial(doc.m_materials.front());
    f->setGeometry(solid);
    f->updateNormals();
    return f;
}

void BM_BusyVertexBooleanCleanUp(benchmark::State& state) {
    // A message (should the kernel fail) is noted instead of shown.
    std::string message;
    const NaMessageBoxHook old = naSetMessageBoxHook([&message](const NaMessageRequest& r) {
        message = r.text.toStdString();
        return QMessageBox::Ok;
    });
    const int k = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    NaBoxFields box;
    box.sx = box.sy = box.sz = 4;
    NaTriangleList boxTriangles;
    naGenerateBox(box, naPlacement(naIdentityPlacement().m, 0.1, 0.2, 5, 0, 0, 0), boxTriangles);
    doc.m_figures.push_back(figureOf(doc, coneStage(k, 10, 5, 10).triangles));
    doc.m_figures.push_back(figureOf(doc, boxTriangles.triangles));
    for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(true);
    NaBooleanCommand::StageTimes stages;
    Times t;
    for (auto _ : state)
        t = timed([&] {
            NaBooleanCommand::run(
                doc,
                [](NaBooleanOptions& o, bool) {
                    o.choice = 0;
                    return true;
                },
                &stages);
        });
    // The pieces' triangles hashed (FNV-1a over their corners): a faster clean-up leaves them.
    size_t triangles = 0;
    uint64_t hash = 1469598103934665603ull;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            const NaTPolyMesh& s = *m->getSolid();
            triangles += static_cast<size_t>(s.getTriangleCount());
            for (int i = 0; i < s.getTriangleCount(); ++i) {
                Na3DTriangle tri;
                s.getTriangle(tri, i);
                const double c[9] = {tri.getPoint0().x, tri.getPoint0().y, tri.getPoint0().z,
                                     tri.getPoint1().x, tri.getPoint1().y, tri.getPoint1().z,
                                     tri.getPoint2().x, tri.getPoint2().y, tri.getPoint2().z};
                const auto* b = reinterpret_cast<const unsigned char*>(c);
                for (size_t j = 0; j < sizeof c; ++j) hash = (hash ^ b[j]) * 1099511628211ull;
            }
        }
    naSetMessageBoxHook(old);
    if (!message.empty()) state.SkipWithError(message.c_str());
    char extra[256];
    std::snprintf(extra, sizeof extra,
                  "kernel %.1f ms  clean-up %.1f ms  figures %.1f ms  pieces %zu  triangles %zu  "
                  "hash %016llx",
                  1000 * stages.kernel, 1000 * stages.cleanUp, 1000 * stages.figures,
                  doc.m_figures.size(), triangles, static_cast<unsigned long long>(hash));
    report(state, "boolean", k, t, extra);
    state.counters["kernel_ms"] = 1000 * stages.kernel;
    state.counters["cleanup_ms"] = 1000 * stages.cleanUp;
    state.counters["figures_ms"] = 1000 * stages.figures;
}
BENCHMARK(BM_BusyVertexBooleanCleanUp)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace busy_vertex_reduction_bench
