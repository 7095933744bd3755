// The triangle-count reduction (三角形数の削減) on models made with the program's own tools, at a
// quarter and a tenth of the triangles, beside meshoptimizer's simplify (which, like ours, keeps
// one end of each collapsed side) and CGAL's edge collapse with plane quadrics (which places the
// kept point anew), each only where its package is found. Per model and count, one line per
// reduction: the triangles reached against the count asked, whether a closed input came out
// closed and manifold (sides used by other than one triangle each way, points whose triangles
// do not form one fan), the triangles facing against the original surface where they lie, the
// largest and the mean distance between the two surfaces (sampled on both, as a share of the
// model's diagonal), the volume's change, and the time (ours: the record's build, and the whole
// reduction). Distances of -1 are not taken (the cone of 10^5 sectors).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BenchCgalReduction.h"
#include "SurfaceDistance.h"
#include "SurfaceTopology.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "tools/add/NaMeshPrimitives.h"

#ifdef VELMORA_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace reduction_quality_bench {

using Triangles = std::vector<Na3DTriangle>;

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void solidOf(NaTPolyMesh& s, const Triangles& triangles) {
    for (const Na3DTriangle& t : triangles) s.addTriangle(t, 0);
    s.lock();
}

Triangles trianglesOf(const NaTSolidBase<char>& m) {
    Triangles out(static_cast<size_t>(m.getTriangleCount()));
    for (int i = 0; i < m.getTriangleCount(); ++i) m.getTriangle(out[static_cast<size_t>(i)], i);
    return out;
}

// ---- The models, as the add dialogs and the mesh commands make them.

// The cone primitive of k sectors (radius 10, height 20, a flat cap). Moved, it is turned 30
// degrees about x and placed 1000 units from the origin along (1, 1, 1).
Triangles cone(int k, bool moved) {
    NaConeFields f;
    f.sectors = k;
    NaPlacement placement = naIdentityPlacement();
    if (moved) {
        Na3DTMatrix ucs;
        setIdentityMatrix(ucs);
        const double d = 1000 / std::sqrt(3.0);
        placement = naPlacement(ucs, d, d, d, 30, 0, 0);
    }
    NaTriangleList list;
    naGenerateCone(f, placement, list);
    return list.triangles;
}

Triangles cylinder(int k) {
    NaCylinderFields f;
    f.sectors = k;
    NaTriangleList list;
    naGenerateCylinder(f, naIdentityPlacement(), list);
    return list.triangles;
}

Triangles uvSphere(int longitudes, int latitudes) {
    NaSphereFields f;
    f.horizontal = longitudes;
    f.vertical = latitudes;
    NaTriangleList list;
    naGenerateSphere(f, naIdentityPlacement(), list);
    return list.triangles;
}

// A machined part: a plate with a boss through it and a shaft across it (the union of a box
// and two cylinders, at the size the Boolean command scales models to), every triangle then
// divided in four twice, as 分割 does.
Triangles cadPart() {
    Na3DTMatrix ucs;
    setIdentityMatrix(ucs);
    auto primitive = [&](auto generate, const auto& fields, double x, double y, double z, double ax,
                         double ay) {
        NaTriangleList list;
        generate(fields, naPlacement(ucs, x, y, z, ax, ay, 0), list);
        return list.triangles;
    };
    NaBoxFields box;
    box.sx = 1000;
    box.sy = 600;
    box.sz = 200;
    NaCylinderFields boss;
    boss.radius = 180;
    boss.height = 500;
    boss.sectors = 48;
    NaCylinderFields shaft;
    shaft.radius = 70;
    shaft.height = 1400;
    shaft.sectors = 32;
    auto unite = [](const Triangles& a, const Triangles& b) {
        NaTPolyMesh p, q;
        solidOf(p, a);
        solidOf(q, b);
        std::vector<NaTSolidBase<char>*> out1, out2;
        Triangles joined;
        if (booleanOperationOfSolids(out1, out2, p, q, 2))
            for (auto* pieces : {&out1, &out2})
                for (NaTSolidBase<char>* s : *pieces) {
                    const Triangles t = trianglesOf(*s);
                    joined.insert(joined.end(), t.begin(), t.end());
                    delete s;
                }
        return joined;
    };
    Triangles part = unite(primitive(naGenerateBox, box, 0, 0, 0, 0, 0),
                           primitive(naGenerateCylinder, boss, 150, 40, 0, 0, 0));
    part = unite(part, primitive(naGenerateCylinder, shaft, 0, -90, 20, 0, 90));
    NaTPolyMesh m;
    solidOf(m, part);
    for (int round = 0; round < 2; ++round) {
        std::vector<bool> selection(static_cast<size_t>(m.getTriangleCount()), true);
        m.divPart(selection, std::vector<bool>(selection.size(), true), false, false, nullptr);
    }
    return trianglesOf(m);
}

struct Model {
    const char* name;
    Triangles (*make)();
    // On the cone of 10^5 sectors only the times, the counts and the topology are taken: the
    // distances would look through 10^5 triangles for every point near the apex.
    bool distances = true;
    // CGAL took minutes on the axis-aligned cone of 3000 sectors (seconds on the turned one),
    // and had not finished the quarter of that of 10^4 after 25 minutes, of the turned one of
    // 10^4 after 15, nor of the cylinder after 12.
    bool cgal = true;
};
const Model kModels[] = {
    {"cone 3000", [] { return cone(3000, false); }},
    {"cone 3000 moved", [] { return cone(3000, true); }},
    {"cone 10^4", [] { return cone(10000, false); }, true, false},
    {"cone 10^4 moved", [] { return cone(10000, true); }, true, false},
    {"cylinder 10^4", [] { return cylinder(10000); }, true, false},
    {"sphere 1000x500", [] { return uvSphere(1000, 500); }},
    {"CAD part", cadPart},
    {"cone 10^5", [] { return cone(100000, false); }, false, false},
};

// ---- The measures of a reduced surface against the original.

struct Indexed {
    std::vector<Na3DPoint> points;
    std::vector<unsigned> corners;  // three per triangle
};

// Corners that lie on the same position are one point.
Indexed indexed(const Triangles& triangles) {
    Indexed m;
    std::map<std::tuple<double, double, double>, unsigned> at;
    for (const Na3DTriangle& t : triangles)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
            auto [it, added] =
                at.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<unsigned>(m.points.size()));
            if (added) m.points.push_back(p);
            m.corners.push_back(it->second);
        }
    return m;
}

double signedVolume(const Triangles& triangles, const Na3DPoint& about) {
    double v = 0;
    for (const Na3DTriangle& t : triangles)
        v += dotProduct(t.getPoint0() - about,
                        crossProduct(t.getPoint1() - about, t.getPoint2() - about));
    return v / 6;
}

struct Original {
    Triangles triangles;
    std::vector<Na3DPoint> samples;
    std::unique_ptr<surface_distance::TriangleGrid> grid;  // null: no distances taken
    Na3DPoint centre;
    double diagonal = 0, volume = 0;

    Original(Triangles t, bool distances) : triangles(std::move(t)) {
        const auto [lo, hi] = surface_distance::bounds(triangles);
        centre = (lo + hi) * 0.5;
        diagonal = (hi - lo).length();
        volume = signedVolume(triangles, centre);
        if (!distances) return;
        grid = std::make_unique<surface_distance::TriangleGrid>(triangles);
        // The original's triangles are small but for long thin ones (a cone's sides): its
        // corners, centres and points a twentieth of the diagonal apart find where the reduced
        // surface is missing; points spread closely over the reduced surface, where it has
        // left the original.
        samples = surface_distance::samples(triangles, diagonal / 20);
    }
    double spacing() const { return diagonal / 200; }
};

struct Measured {
    int triangles = 0;
    SurfaceTopology topology;
    int facingAgainst = 0;
    double largest = -1, mean = -1, volumeChange = 0;  // -1: not taken
};

Measured measure(Original& original, const Triangles& reduced) {
    Measured r;
    r.triangles = static_cast<int>(reduced.size());
    r.topology = surfaceTopology(reduced);
    r.volumeChange =
        original.volume != 0
            ? (signedVolume(reduced, original.centre) - original.volume) / original.volume
            : 0;
    if (reduced.empty() || !original.grid) return r;
    int facing = 0;
    for (const Na3DTriangle& t : reduced) {
        const Na3DPoint n =
            crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0());
        const int near =
            original.grid->nearest((t.getPoint0() + t.getPoint1() + t.getPoint2()) * (1.0 / 3.0))
                .second;
        if (near < 0) continue;
        const Na3DTriangle& o = original.triangles[static_cast<size_t>(near)];
        const Na3DPoint m =
            crossProduct(o.getPoint1() - o.getPoint0(), o.getPoint2() - o.getPoint0());
        if (dotProduct(n, m) < 0) ++facing;
    }
    // From the original to the reduced surface, and back.
    const auto there = surface_distance::toSurface(original.samples, reduced);
    double worstBack = 0, sumBack = 0;
    const std::vector<Na3DPoint> back = surface_distance::samples(reduced, original.spacing());
    for (const Na3DPoint& p : back) {
        const double d = original.grid->nearest(p).first;
        worstBack = std::max(worstBack, d);
        sumBack += d;
    }
    r.facingAgainst = facing;
    r.largest = std::max(there.second, worstBack) / original.diagonal;
    r.mean = 0.5 * (there.first + sumBack / static_cast<double>(back.size())) / original.diagonal;
    return r;
}

void print(const char* model, double fraction, int asked, const char* who, const Measured& m,
           double seconds, double buildSeconds = -1) {
    char build[64] = "";
    if (buildSeconds >= 0) std::snprintf(build, sizeof build, "  build %.3f s", buildSeconds);
    const char* share = fraction == 0.25 ? "1/4" : fraction == 0.1 ? "1/10" : "all";
    std::printf(
        "%-16s %-4s %-13s %7d tri (asked %7d) %s sides %d points %d collapsed %d against "
        "%d  largest %.3g mean %.3g of diag  volume %+.2f%%  %.3f s%s\n",
        model, share, who, m.triangles, asked, m.topology.closedManifold() ? "closed" : "BROKEN",
        m.topology.badSides, m.topology.badPoints, m.topology.collapsed, m.facingAgainst, m.largest,
        m.mean, 100 * m.volumeChange, seconds, build);
    std::fflush(stdout);
}

// ---- The reductions.

constexpr double kFractions[] = {0.25, 0.1};

#ifdef VELMORA_HAVE_MESHOPTIMIZER
Triangles meshoptimizerReduction(const Indexed& m, int asked, double& seconds) {
    std::vector<float> xyz;
    for (const Na3DPoint& p : m.points)
        xyz.insert(xyz.end(),
                   {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    std::vector<unsigned> out(m.corners.size());
    const auto t0 = std::chrono::steady_clock::now();
    // No error limit: the count decides, as in our tool.
    const size_t n = meshopt_simplify(out.data(), m.corners.data(), m.corners.size(), xyz.data(),
                                      m.points.size(), 3 * sizeof(float),
                                      3 * static_cast<size_t>(asked), 1e9f, 0, nullptr);
    seconds = secondsSince(t0);
    Triangles result;
    for (size_t i = 0; i + 2 < n; i += 3)
        result.emplace_back(m.points[out[i]], m.points[out[i + 1]], m.points[out[i + 2]]);
    return result;
}
#endif

// What compareReductions returns: the times of ours (the record's build, and the whole
// reduction at the last fraction), CGAL's time there, and the largest distances there.
struct Compared {
    double build = 0, last = 0, cgalLast = 0, ourLargest = 0, meshoptLargest = 0;
};

// Ours and the peers' reductions of a model to each fraction of its triangles (0: step 0, the
// model as it is), a line each.
Compared compareReductions(const char* name, Original& original,
                           const std::vector<double>& fractions, bool cgal) {
    Compared r;
    // Ours: the record once, then each count as the tool takes it.
    NaTPolyMesh mesh;
    solidOf(mesh, original.triangles);
    const int start = mesh.getTriangleCount();
    NaTPolyMesh_ReductionRecord record;
    auto t0 = std::chrono::steady_clock::now();
    mesh.buildReductionRecord(record, std::vector<bool>(static_cast<size_t>(start), true), nullptr);
    r.build = secondsSince(t0);
    const Indexed m = indexed(original.triangles);
    for (const double fraction : fractions) {
        const int asked = fraction > 0 ? static_cast<int>(std::lround(start * fraction)) : start;
        t0 = std::chrono::steady_clock::now();
        mesh.setReductionStep(
            record, std::min(static_cast<int>(record.offsets.size()), (start - asked) / 2));
        NaTPolyMesh out;
        mesh.applyReduction(out);
        out.lock();
        r.last = r.build + secondsSince(t0);
        const Measured ours = measure(original, trianglesOf(out));
        print(name, fraction, asked, "ours", ours, r.last, r.build);
        r.ourLargest = ours.largest;
        if (fraction == 0) continue;
#ifdef VELMORA_HAVE_MESHOPTIMIZER
        double mo = 0;
        const Measured peer = measure(original, meshoptimizerReduction(m, asked, mo));
        print(name, fraction, asked, "meshoptimizer", peer, mo);
        r.meshoptLargest = peer.largest;
#endif
#ifdef VELMORA_HAVE_CGAL_EIGEN
        if (!cgal) continue;
        double cg = 0;
        const Measured peer2 =
            measure(original, benchCgalReduction(m.points, m.corners, fraction, &cg));
        print(name, fraction, asked, "CGAL", peer2, cg);
        r.cgalLast = cg;
#else
        (void)cgal;
#endif
    }
    mesh.setReductionStep(record, 0);
    mesh.deleteReductionVertexData();
    return r;
}

// The triangles as the solid holds them: corners the generator computed a rounding apart (a
// ring's first and last point) are one point there, and so for the peers.
Triangles asSolidHoldsThem(const Triangles& triangles) {
    NaTPolyMesh solid;
    solidOf(solid, triangles);
    return trianglesOf(solid);
}

void printInput(const char* name, const Triangles& triangles) {
    const SurfaceTopology input = surfaceTopology(triangles);
    std::printf("%-16s input %d triangles, %s (sides %d points %d)\n", name,
                static_cast<int>(triangles.size()),
                input.closedManifold() ? "closed" : "NOT CLOSED", input.badSides, input.badPoints);
}

// Argument: the model's index in kModels.
void BM_ReductionBesidePeers(benchmark::State& state) {
    const Model& model = kModels[state.range(0)];
    Original original(asSolidHoldsThem(model.make()), model.distances);
    printInput(model.name, original.triangles);
    Compared c;
    for (auto _ : state)
        c = compareReductions(model.name, original, {kFractions[0], kFractions[1]}, model.cgal);
    state.counters["triangles"] = static_cast<double>(original.triangles.size());
    state.counters["build_s"] = c.build;
    state.counters["tenth_s"] = c.last;
    if (c.cgalLast > 0) state.counters["cgal_tenth_s"] = c.cgalLast;
    state.counters["largest_tenth"] = c.ourLargest;
    if (c.meshoptLargest > 0) state.counters["meshopt_largest_tenth"] = c.meshoptLargest;
}
BENCHMARK(BM_ReductionBesidePeers)
    ->DenseRange(0, static_cast<int>(std::size(kModels)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The sphere (128 x 64) and the cone (3000 sectors) as the add tool makes them, at a tenth of
// that size (2 across) and at 1/100, 1, 100 and 10^4 times that: the reduction must give the
// same model at every scale, scaled, keep every triangle at step 0, and come as near to the
// original, as a share of its size. At 1/100 they are models of 2 cm drawn in metres.
// Arguments: the model (0 the sphere, 1 the cone), the exponent of ten of the scale.
void BM_ReductionAcrossScales(benchmark::State& state) {
    static const Triangles models[] = {uvSphere(128, 64), cone(3000, false)};
    const Triangles& model = models[state.range(0)];
    const double scale = 0.1 * std::pow(10.0, static_cast<double>(state.range(1)));
    Triangles scaled;
    for (const Na3DTriangle& t : model)
        scaled.emplace_back(t.getPoint0() * scale, t.getPoint1() * scale, t.getPoint2() * scale);
    char name[32];
    std::snprintf(name, sizeof name, "%s x10^%d", state.range(0) == 0 ? "sphere" : "cone",
                  static_cast<int>(state.range(1)));
    Original original(asSolidHoldsThem(scaled), true);
    printInput(name, original.triangles);
    Compared c;
    for (auto _ : state) c = compareReductions(name, original, {0, 0.25, 0.1}, false);
    state.counters["largest_tenth"] = c.ourLargest;
    if (c.meshoptLargest > 0) state.counters["meshopt_largest_tenth"] = c.meshoptLargest;
}
BENCHMARK(BM_ReductionAcrossScales)
    ->ArgsProduct({{0, 1}, {-2, 0, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace reduction_quality_bench
