// Hidden-line drawings: the whole run (edges, intersection lines, cuts, visibility) over a scene
// of 2·10^4 triangles, and the metafile's polylines built from the visible pieces.
//
// The scene: four wavy sheets of 50 × 50 squares (5000 triangles each) at different heights and
// turns, so that they pass through one another and hide one another, seen at an angle in a view
// of 800 × 600 pixels. Drawn smoothly (smoothing angle 30) the sheets give their borders,
// silhouettes and creases; drawn flat every side is an edge.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "BenchSupport.h"
#include "SolidShapes.h"
#include "hiddenline/HiddenLineFrames.h"
#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/hiddenline/NaHiddenLineOutput.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"

namespace {

struct Scene {
    std::vector<std::unique_ptr<Na3DViewTPolyMesh>> meshes;
    std::vector<Na3DViewFigureBase*> list;
    NaViewCamera camera;
};

Scene& scene(bool smooth) {
    static std::unique_ptr<Scene> scenes[2];
    std::unique_ptr<Scene>& s = scenes[smooth ? 1 : 0];
    if (s) return *s;
    s = std::make_unique<Scene>();
    for (int k = 0; k < 4; ++k) {
        const double turn = 0.4 * k, height = 2.0 * k - 3.0;
        NaTPolyMesh* solid = benchGridMesh(50, 50, [=](int i, int j) {
            const double u = (i - 25) * 0.4, v = (j - 25) * 0.4;
            const double x = u * std::cos(turn) - v * std::sin(turn);
            const double y = u * std::sin(turn) + v * std::cos(turn);
            return Na3DPoint(x, y, height + 2.0 * std::sin(0.5 * u + k) * std::cos(0.4 * v));
        });
        auto mesh = std::make_unique<Na3DViewTPolyMesh>();
        mesh->setGeometry(solid);
        mesh->m_smoothingAngle = 30;
        mesh->setSmoothDrawing(smooth);
        s->list.push_back(mesh.get());
        s->meshes.push_back(std::move(mesh));
    }
    s->camera.setViewport(800, 600);
    const double box[6] = {12, -12, 12, -12, 6, -6};
    s->camera.fitToBox(box);
    const double a0 = 0, a1 = -35, a2 = -30;
    s->camera.setAngles(&a0, &a1, &a2);
    s->camera.perspective = true;
    s->camera.setTarget(Na3DPoint(0, 0, 0), s->camera.radius, true);
    return *s;
}

void BM_HiddenLines(benchmark::State& state) {
    Scene& s = scene(state.range(0) != 0);
    size_t edges = 0, runs = 0, pieces = 0;
    for (auto _ : state) {
        NaHiddenLineRemoval run;
        run.setupFromCamera(s.camera, 800, 600);
        NaHiddenLineDrawing drawing;
        run.run(s.list, drawing);
        edges = static_cast<size_t>(run.edgeCount());
        runs = drawing.runs.size();
        pieces = drawing.pieces.size();
        benchmark::DoNotOptimize(drawing.runs.data());
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["pieces"] = static_cast<double>(pieces);
}
// Argument: 1 smooth, 0 flat.
BENCHMARK(BM_HiddenLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HiddenLineMetafile(benchmark::State& state) {
    Scene& s = scene(state.range(0) != 0);
    NaHiddenLineRemoval run;
    run.setupFromCamera(s.camera, 800, 600);
    NaHiddenLineDrawing drawing;
    run.run(s.list, drawing);
    for (auto _ : state) {
        const QByteArray bytes = naHiddenLineMetafile(drawing.pieces, 800, 600);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pieces"] = static_cast<double>(drawing.pieces.size());
}
BENCHMARK(BM_HiddenLineMetafile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the models of the growth runs ------------------------------------------------------------
//
// Each model is drawn once at every size, with its processor time, the growth of that time over
// the size before and the peak resident memory the drawing reaches above what the process held
// before it:
//   - a cylinder of n sectors with fanned caps (4 n triangles), drawn smoothly as the add tool
//     makes it (its rims, and its outline where the side turns away) and drawn flat (every side),
//     and drawn smoothly with a plate through its top, whose lines with the cap need ordering;
//   - a latitude-longitude sphere of 1,000 longitudes whose poles are fans, drawn smoothly;
//   - a CAD-like part drawn flat, as an STL file arrives: plates with rows of holes whose faces
//     are fans of long thin triangles from the cells' corners to the holes, extruded beams with
//     fanned end caps, and bolts.
// With VELMORA_HIDDEN_LINE_DRAWINGS set to a folder, every drawing (each run and each piece, in
// order, every coordinate exactly) is written there as <model>.txt, so that two builds can be
// compared file by file.

// Triangles of one closed part, counter-clockwise seen from outside.
using Tris = std::vector<Na3DTriangle>;

void addQuad(Tris& out, const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
             const Na3DPoint& d) {
    out.emplace_back(a, b, c);
    out.emplace_back(a, c, d);
}

// A plate of cx × cy square cells of side `cell`, `thick` thick, each cell pierced by a hole of
// `segments` sides (a multiple of 4): a face of a cell is four fans, each from a corner of the
// cell to the quarter of the hole facing it, and four triangles between neighbouring corners.
// `at` places the plate's local point (x, y, z).
Tris holedPlate(int cx, int cy, double cell, double thick, int segments,
                const std::function<Na3DPoint(double, double, double)>& at) {
    Tris out;
    const double r = 0.3 * cell;
    const int quarter = segments / 4;
    for (int j = 0; j < cy; ++j) {
        for (int i = 0; i < cx; ++i) {
            const double x0 = i * cell, y0 = j * cell, mx = x0 + cell / 2, my = y0 + cell / 2;
            for (int side = 0; side < 2; ++side) {
                const double z = side == 0 ? thick : 0;
                auto hole = [&](int k) {
                    const double a = 2 * M_PI * (k % segments) / segments;
                    return at(mx + r * std::cos(a), my + r * std::sin(a), z);
                };
                // Corners in the order of the hole's quarters: (0°..90°) faces the corner at
                // (x1, y1), then (x0, y1), (x0, y0), (x1, y0).
                const Na3DPoint corner[4] = {at(x0 + cell, y0 + cell, z), at(x0, y0 + cell, z),
                                             at(x0, y0, z), at(x0 + cell, y0, z)};
                for (int q = 0; q < 4; ++q) {
                    for (int k = q * quarter; k < (q + 1) * quarter; ++k) {
                        if (side == 0)
                            out.emplace_back(corner[q], hole(k + 1), hole(k));
                        else
                            out.emplace_back(corner[q], hole(k), hole(k + 1));
                    }
                    // Between this corner and the next, at the hole point they share.
                    const Na3DPoint& next = corner[(q + 1) % 4];
                    if (side == 0)
                        out.emplace_back(corner[q], next, hole((q + 1) * quarter));
                    else
                        out.emplace_back(corner[q], hole((q + 1) * quarter), next);
                }
            }
            // The hole's wall, facing its axis.
            for (int k = 0; k < segments; ++k) {
                auto ring = [&](int m, double z) {
                    const double a = 2 * M_PI * (m % segments) / segments;
                    return at(mx + r * std::cos(a), my + r * std::sin(a), z);
                };
                addQuad(out, ring(k, 0), ring(k, thick), ring(k + 1, thick), ring(k + 1, 0));
            }
        }
    }
    // The rim.
    for (int i = 0; i < cx; ++i) {
        addQuad(out, at(i * cell, 0, 0), at((i + 1) * cell, 0, 0), at((i + 1) * cell, 0, thick),
                at(i * cell, 0, thick));
        addQuad(out, at((i + 1) * cell, cy * cell, 0), at(i * cell, cy * cell, 0),
                at(i * cell, cy * cell, thick), at((i + 1) * cell, cy * cell, thick));
    }
    for (int j = 0; j < cy; ++j) {
        addQuad(out, at(0, (j + 1) * cell, 0), at(0, j * cell, 0), at(0, j * cell, thick),
                at(0, (j + 1) * cell, thick));
        addQuad(out, at(cx * cell, j * cell, 0), at(cx * cell, (j + 1) * cell, 0),
                at(cx * cell, (j + 1) * cell, thick), at(cx * cell, j * cell, thick));
    }
    return out;
}

// A beam along x from x0 to x1 whose section is a slot of `points` corners (even) around
// (y, z), its end caps fanned from the section's first corner.
Tris slotBeam(double x0, double x1, double y, double z, double width, double height, int points) {
    std::vector<std::pair<double, double>> section;
    const int half = points / 2;
    const double rr = height / 2, straight = width / 2 - rr;
    for (int k = 0; k < half; ++k) {
        const double a = -M_PI / 2 + M_PI * k / (half - 1);
        section.emplace_back(y + straight + rr * std::cos(a), z + rr * std::sin(a));
    }
    for (int k = 0; k < half; ++k) {
        const double a = M_PI / 2 + M_PI * k / (half - 1);
        section.emplace_back(y - straight + rr * std::cos(a), z + rr * std::sin(a));
    }
    Tris out;
    const int n = static_cast<int>(section.size());
    auto p = [&](int k, double x) {
        return Na3DPoint(x, section[k % n].first, section[k % n].second);
    };
    for (int k = 0; k < n; ++k) addQuad(out, p(k, x0), p(k + 1, x0), p(k + 1, x1), p(k, x1));
    for (int k = 1; k + 1 < n; ++k) {
        out.emplace_back(p(0, x1), p(k, x1), p(k + 1, x1));
        out.emplace_back(p(0, x0), p(k + 1, x0), p(k, x0));
    }
    return out;
}

// The CAD-like part, about `triangles` triangles: two upright plates and a base plate with rows
// of holes, beams between the uprights and bolts through the base.
Tris cadPart(int triangles) {
    const int segments = 48;
    const int perCell = 4 * segments + 8;
    const int cells = std::max(4, (triangles - 6000) / (3 * perCell));
    const int cy = std::max(2, static_cast<int>(std::sqrt(cells / 2.0)));
    const int cx = std::max(2, cells / cy);
    const double cell = 1.0, thick = 0.25;
    const double w = cx * cell, h = cy * cell;
    Tris out;
    auto join = [&out](const Tris& t) { out.insert(out.end(), t.begin(), t.end()); };
    // The base in the x-y plane, the uprights standing at its two ends in y-z planes.
    join(holedPlate(cx, 2 * cy, cell, thick, segments,
                    [](double x, double y, double z) { return Na3DPoint(x, y, z - 0.6); }));
    join(holedPlate(cy, cy, cell, thick, segments, [](double x, double y, double z) {
        return Na3DPoint(z - 0.2, x * 2.0, y + 0.1);
    }));
    join(holedPlate(cy, cy, cell, thick, segments, [w](double x, double y, double z) {
        return Na3DPoint(w - z + 0.2, x * 2.0, y + 0.1);
    }));
    // An extrusion's section keeps its corners whatever the part's size.
    const int beamPoints = 160;
    for (int b = 0; b < 3; ++b)
        join(slotBeam(0.3, w - 0.3, (0.5 + b) * 2.0 * h / 3.0, h * 0.8, 0.6, 0.3, beamPoints));
    for (int b = 0; b < cx; ++b)
        for (const Na3DTriangle& t : solid_shapes::coneStage(24, 0.08, 0.08, -1.0, 0.9, 0)) {
            const Na3DPoint d((b + 0.5) * cell, cell * 0.5 + (b % 2) * cell, 0);
            out.emplace_back(t.getPoint0() + d, t.getPoint1() + d, t.getPoint2() + d);
        }
    return out;
}

struct Model {
    std::vector<std::unique_ptr<Na3DViewFigureBase>> owned;
    std::vector<Na3DViewFigureBase*> list;
    NaViewCamera camera;
    int width = 800, height = 600;
    // When set, frames the run instead of the camera.
    std::function<void(NaHiddenLineRemoval&)> frame;
    int triangles = 0;
    template <class F>
    F* add(F* f) {
        owned.emplace_back(f);
        list.push_back(f);
        return f;
    }
};

Na3DViewTPolyMesh* addMesh(Model& m, const Tris& tris, bool smooth) {
    auto* solid = new NaTPolyMesh;
    solid_shapes::build(*solid, tris);
    auto* mesh = m.add(new Na3DViewTPolyMesh());
    mesh->setGeometry(solid);
    mesh->m_smoothingAngle = 90;
    mesh->setSmoothDrawing(smooth);
    m.triangles += solid->getTriangleCount();
    return mesh;
}

// Looks at the box's middle from above, in front and to the side, in perspective.
void lookAt(Model& m, const double box[6]) {
    m.camera.setViewport(static_cast<unsigned>(m.width), static_cast<unsigned>(m.height));
    m.camera.fitToBox(box);
    const double a0 = 0, a1 = -35, a2 = -30;
    m.camera.setAngles(&a0, &a1, &a2);
    m.camera.perspective = true;
    m.camera.setTarget(
        Na3DPoint((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2),
        m.camera.radius, true);
}

// With `plate`, a tilted plate of 4 × 4 squares passes through the cylinder's top cap and side,
// so that triangles of the cap meet several of the plate's.
std::unique_ptr<Model> cylinderModel(int sectors, bool smooth, bool plate = false) {
    auto m = std::make_unique<Model>();
    addMesh(*m, solid_shapes::coneStage(sectors, 1, 1, -1.5, 3, 0), smooth);
    if (plate) {
        Tris t;
        auto at = [](int i, int j) {
            const double x = -1.6 + 0.8 * i, y = -1.6 + 0.8 * j;
            return Na3DPoint(x, y, 1.3 + 0.15 * x + 0.1 * y);
        };
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                addQuad(t, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        addMesh(*m, t, false);
    }
    const double box[6] = {1, -1, 1, -1, 1.5, -1.5};
    lookAt(*m, box);
    return m;
}

std::unique_ptr<Model> sphereModel(int longitudes, int latitudes) {
    auto m = std::make_unique<Model>();
    addMesh(*m, solid_shapes::sphere(Na3DPoint(0, 0, 0), 1, latitudes, longitudes), true);
    const double box[6] = {1, -1, 1, -1, 1, -1};
    lookAt(*m, box);
    return m;
}

std::unique_ptr<Model> cadModel(int triangles) {
    auto m = std::make_unique<Model>();
    const Tris tris = cadPart(triangles);
    addMesh(*m, tris, false);
    double box[6] = {-NaHugeValue, NaHugeValue,  -NaHugeValue,
                     NaHugeValue,  -NaHugeValue, NaHugeValue};
    for (const Na3DTriangle& t : tris)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
            box[0] = std::max(box[0], p.x);
            box[1] = std::min(box[1], p.x);
            box[2] = std::max(box[2], p.y);
            box[3] = std::min(box[3], p.y);
            box[4] = std::max(box[4], p.z);
            box[5] = std::min(box[5], p.z);
        }
    lookAt(*m, box);
    return m;
}

// Writes the drawing exactly (hexadecimal floating point) when the folder is set.
void writeDrawing(const std::string& name, const NaHiddenLineRemoval& run,
                  const NaHiddenLineDrawing& drawing) {
    const char* folder = std::getenv("VELMORA_HIDDEN_LINE_DRAWINGS");
    if (!folder || !*folder) return;
    std::FILE* f = std::fopen((std::string(folder) + "/" + name + ".txt").c_str(), "w");
    if (!f) return;
    std::fprintf(f, "edges %d occluders %d\n", run.edgeCount(), run.occluderCount());
    for (const NaHiddenLineStroke& s : drawing.runs)
        std::fprintf(f, "run %a %a %a %a\n", s.x0, s.y0, s.x1, s.y1);
    for (const NaHiddenLineStroke& s : drawing.pieces)
        std::fprintf(f, "piece %a %a %a %a\n", s.x0, s.y0, s.x1, s.y1);
    std::fclose(f);
}

void drawModel(benchmark::State& state, const std::string& family, double size,
               const std::string& name, const std::function<std::unique_ptr<Model>()>& make) {
    const std::unique_ptr<Model> m = make();
    NaHiddenLineDrawing drawing;
    std::unique_ptr<NaHiddenLineRemoval> run;
    double seconds = 0;
    const double before = benchResetPeakMB();
    for (auto _ : state) {
        const double t0 = benchProcessSeconds();
        drawing = NaHiddenLineDrawing();
        run = std::make_unique<NaHiddenLineRemoval>();
        if (m->frame)
            m->frame(*run);
        else
            run->setupFromCamera(m->camera, m->width, m->height);
        run->run(m->list, drawing);
        seconds = benchProcessSeconds() - t0;
        state.SetIterationTime(seconds);
    }
    const double peak = benchPeakMB() - before;
    benchReportGrowth(state, family, size, seconds);
    const NaHiddenLineWork& work = run->work();
    std::printf(
        "%-22s %7d triangles %7d edges %7zu runs %8zu pieces  processor %9.1f ms  "
        "peak %7.1f MB  pairs: triangles %lld edges %lld  ray tests %lld\n",
        name.c_str(), m->triangles, run->edgeCount(), drawing.runs.size(), drawing.pieces.size(),
        1000 * seconds, peak, work.trianglePairs, work.edgePairs, work.occluderTests);
    std::fflush(stdout);
    state.counters["triangles"] = m->triangles;
    state.counters["runs"] = static_cast<double>(drawing.runs.size());
    state.counters["peak_MB"] = peak;
    writeDrawing(name, *run, drawing);
}

void BM_HiddenLineFannedCylinder(benchmark::State& state) {
    const int sectors = static_cast<int>(state.range(0));
    const bool smooth = state.range(1) != 0;
    const std::string kind = smooth ? "smooth" : "flat";
    drawModel(state, "cylinder " + kind, sectors,
              "cylinder-" + kind + "-" + std::to_string(sectors),
              [=] { return cylinderModel(sectors, smooth); });
}
BENCHMARK(BM_HiddenLineFannedCylinder)
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Args({10000, 1})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Apply(benchGrowthRuns);

void BM_HiddenLineCylinderAndPlate(benchmark::State& state) {
    const int sectors = static_cast<int>(state.range(0));
    drawModel(state, "cylinder and plate", sectors, "cylinder-plate-" + std::to_string(sectors),
              [=] { return cylinderModel(sectors, true, true); });
}
BENCHMARK(BM_HiddenLineCylinderAndPlate)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Apply(benchGrowthRuns);

// Arguments: longitudes, latitudes.
void BM_HiddenLineSphere(benchmark::State& state) {
    const int lon = static_cast<int>(state.range(0)), lat = static_cast<int>(state.range(1));
    drawModel(state, "sphere", lat, "sphere-" + std::to_string(lon) + "x" + std::to_string(lat),
              [=] { return sphereModel(lon, lat); });
}
BENCHMARK(BM_HiddenLineSphere)
    ->Args({1000, 30})
    ->Args({1000, 300})
    ->Apply(benchGrowthRuns);

// Argument: about how many triangles.
void BM_HiddenLineCadPart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    drawModel(state, "cad part", n, "cad-" + std::to_string(n), [=] { return cadModel(n); });
}
BENCHMARK(BM_HiddenLineCadPart)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Apply(benchGrowthRuns);

// ---- small scenes: the figures of the unit tests and the sheets above -------------------------

// The camera of the unit tests, 400 × 300 pixels.
void obliqueView(Model& m, bool perspective) {
    m.width = 400;
    m.height = 300;
    m.camera = hidden_line_test::obliqueCamera(perspective);
}

Na3DViewNurbsSurface* wavySurface() {
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 6; ++u)
            net.emplace_back(0.8 * u - 2, 0.9 * v - 1.8, 0.8 * std::sin(1.3 * u + 0.7 * v), 1);
    auto* surface = new Na3DNurbsSurface(
        {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 6, 5, net, 3, 3, false, false);
    return new Na3DViewNurbsSurface(surface, nullptr);
}

std::unique_ptr<Model> testScene(int which) {
    auto m = std::make_unique<Model>();
    auto segment = [&](const Na3DPoint& a, const Na3DPoint& b) {
        m->add(new Na3DViewSegment(Na3DSegment(a, b), nullptr));
    };
    auto triangle = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
        m->add(new Na3DViewTriangle(Na3DTriangle(a, b, c), nullptr));
    };
    const Tris cube = solid_shapes::box({-1, -1, -1}, {1, 1, 1});
    switch (which) {
        case 0:  // a line under a triangle and one in front
            m->frame = hidden_line_test::topView;
            triangle({-2, -2, 1}, {2, -2, 1}, {0, 2, 1});
            segment({-4, 0, 0}, {4, 0, 0});
            segment({-4, 4, 3}, {4, 4, 3});
            break;
        case 1:  // crossing lines, one meeting another at its end, a crossing repeated
            m->frame = hidden_line_test::topView;
            segment({-2, 0, 0}, {2, 0, 0});
            segment({0, -2, 1}, {0, 2, 1});
            segment({2, 0, 0}, {3, 3, 0});
            segment({0, -2, 1}, {0, 2, 1});
            break;
        case 2:  // triangles passing through each other, and neighbours sharing a side
            m->frame = hidden_line_test::topView;
            triangle({-2, -2, 0}, {2, -2, 0}, {0, 2, 0});
            triangle({-1, 0, -1}, {1, 0, -1}, {0, 0, 1});
            triangle({-2, -2, 0}, {2, -2, 0}, {0, -4, 1});
            break;
        case 3:
        case 4:
        case 5:
        case 6:  // the cube, smooth or flat, in parallel or perspective
            obliqueView(*m, which >= 5);
            addMesh(*m, cube, which % 2 == 1);
            break;
        case 7:  // the cube from above, flat
            m->frame = hidden_line_test::topView;
            addMesh(*m, cube, false);
            break;
        case 8: {  // a surface, a curve over it and two cubes through it
            obliqueView(*m, true);
            m->add(wavySurface());
            std::vector<Na3DHPoint> points;
            for (int i = 0; i < 6; ++i) points.emplace_back(i - 2.5, std::cos(i), 1.5, 1);
            m->add(new Na3DViewNurbsCurve(
                new Na3DNurbsCurve({0, 0, 0, 1, 2, 3, 4, 4, 4}, points, 2, false), nullptr));
            addMesh(*m, solid_shapes::box({-1.5, -1, -0.7}, {-0.5, 0, 0.9}), false);
            addMesh(*m, solid_shapes::box({0.5, -0.5, -0.4}, {1.7, 0.6, 0.5}), true);
            break;
        }
        default: {  // 9, 10: the four sheets, smooth or flat
            const Scene& s = scene(which == 9);
            m->camera = s.camera;
            m->list = s.list;
            break;
        }
    }
    return m;
}

void BM_HiddenLineTestScene(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    drawModel(state, "scene " + std::to_string(which), 1, "scene-" + std::to_string(which),
              [=] { return testScene(which); });
}
BENCHMARK(BM_HiddenLineTestScene)
    ->DenseRange(0, 10)
    ->Apply(benchGrowthRuns);

}  // namespace
