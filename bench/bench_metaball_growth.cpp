// Adding metaballs one at a time, as the document does when it opens or pastes a scene (the
// surface is built once afterwards), along a line and row by row over a flat sheet: the cost of
// keeping the factor index around a scene that keeps growing. Balls of the add tool's default
// size (visible radius 10) 15 units apart, cells of the document's default 3; the polygon count
// of the surface built afterwards (not timed) shows that the surface stays the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/Na3DViewMaterial.h"
#include "figures/NaFigureKinds.h"
#include "figures/metaball/Na3DViewMetaFigure.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaMetaballAdd.h"

namespace {
using MetaManager = NaImplicitManager<Na3DViewImplicitColorParam>;
constexpr double kMetaHalf = 0.4542020189;

// A hash of the surface that does not depend on the order of cells or polygons: every polygon's
// vertices (position, normal, colour) hashed on their own and summed.
double metaSurfaceHash(MetaManager& m) {
    int count = 0;
    NaImplicitManager_Polygon** polygons = m.getAllPolygons(count);
    uint64_t sum = 0;
    for (int p = 0; p < count; ++p) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* data, size_t bytes) {
            const auto* b = static_cast<const unsigned char*>(data);
            for (size_t n = 0; n < bytes; ++n) h = (h ^ b[n]) * 1099511628211ull;
        };
        const NaImplicitManager_Polygon& poly = *polygons[p];
        for (int v = 0; v < poly.count; ++v) {
            const NaImplicitManager_FPoint& q = *poly.vertices[v];
            const float xyz[6] = {q.x, q.y, q.z, q.nx, q.ny, q.nz};
            mix(xyz, sizeof xyz);
            const Na3DViewImplicitColorParam& c = poly.colours[v]->colour;
            const float rgb[3] = {c.r, c.g, c.b};
            mix(rgb, sizeof rgb);
        }
        mix(poly.normal, sizeof poly.normal);
        sum += h;
    }
    delete[] polygons;
    // The low 48 bits, exactly representable in a counter.
    return static_cast<double>(sum & ((uint64_t(1) << 48) - 1));
}

std::vector<std::unique_ptr<NaMetaBallFigure>> metaBallsAt(const std::vector<Na3DPoint>& at) {
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
    for (const Na3DPoint& p : at)
        balls.push_back(std::make_unique<NaMetaBallFigure>(1.0, 10 / kMetaHalf, 1.0, p, 200, 200,
                                                           200, nullptr));
    return balls;
}

// Adds every ball, the polygoniser made around the first ball as the document makes it; returns
// the seconds taken, and the polygon count of the surface built afterwards.
double addOneByOne(const std::vector<std::unique_ptr<NaMetaBallFigure>>& balls, int& polygons) {
    const auto start = std::chrono::steady_clock::now();
    double b[6];
    balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    MetaManager m(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2, b[3] - 1000.2, b[4] - 1000.2,
                  b[5] - 1000.2);
    m.setCellSize(3, 3, 3);
    for (const auto& ball : balls) m.addFactor(ball.get());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.polygonizeAll();
    polygons = m.getPolygonCount();
    return seconds;
}

void runAdding(benchmark::State& state, const std::string& family,
               const std::vector<Na3DPoint>& at) {
    const auto balls = metaBallsAt(at);
    int polygons = 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = addOneByOne(balls, polygons);
        state.SetIterationTime(seconds);
    }
    state.counters["polygons"] = polygons;
    benchReportGrowth(state, family, static_cast<double>(at.size()), seconds);
}

void BM_MetaballAddAlongALine(benchmark::State& state) {
    std::vector<Na3DPoint> at;
    for (int n = 0; n < state.range(0); ++n) at.emplace_back(15.0 * n, 0, 0);
    runAdding(state, "line", at);
}
BENCHMARK(BM_MetaballAddAlongALine)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Apply(benchGrowthRuns);

// A sheet 100 balls wide, filled row by row.
void BM_MetaballAddOverASheet(benchmark::State& state) {
    std::vector<Na3DPoint> at;
    for (int n = 0; n < state.range(0); ++n) at.emplace_back(15.0 * (n % 100), 15.0 * (n / 100), 0);
    runAdding(state, "sheet", at);
}
BENCHMARK(BM_MetaballAddOverASheet)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Apply(benchGrowthRuns);

}  // namespace

namespace {

// Balls on a cubic lattice that fills a volume, `spacing` apart: 15 (their boxes, 44 wide,
// overlap many neighbours and the balls blend into one block) or 60 (every box stands apart).
// Times the adding alone, as the other families do, and also reports the processor time of it
// and its growth over the size before (the machine may be shared), and the polygon count and
// hash of the surface built afterwards.
void BM_MetaballAddFillingAVolume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double spacing = static_cast<double>(state.range(1));
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n)) - 1e-9));
    std::vector<Na3DPoint> at;
    for (int k = 0; k < n; ++k)
        at.emplace_back(spacing * (k % side), spacing * ((k / side) % side),
                        spacing * (k / (side * side)));
    const auto balls = metaBallsAt(at);
    int polygons = 0;
    double seconds = 0, cpu = 0, hash = 0;
    for (auto _ : state) {
        // The adding takes milliseconds on a machine that may be shared: it is timed five
        // times, each into a new polygoniser, and the fastest counts.
        std::unique_ptr<MetaManager> m;
        seconds = cpu = HUGE_VAL;
        for (int pass = 0; pass < 5; ++pass) {
            double b[6];
            balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            m = std::make_unique<MetaManager>(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2,
                                              b[3] - 1000.2, b[4] - 1000.2, b[5] - 1000.2);
            m->setCellSize(3, 3, 3);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = benchThreadSeconds();
            for (const auto& ball : balls) m->addFactor(ball.get());
            cpu = std::min(cpu, benchThreadSeconds() - cpuStart);
            seconds = std::min(
                seconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(seconds);
        m->polygonizeAll();
        polygons = m->getPolygonCount();
        hash = metaSurfaceHash(*m);
    }
    state.counters["polygons"] = polygons;
    state.counters["surface_hash"] = hash;
    state.counters["cpu_ms"] = 1000 * cpu;
    const std::string family = "volume " + std::to_string(state.range(1));
    static std::map<std::string, std::pair<int, double>> previousCpu;
    auto& last = previousCpu[family];
    if (last.first > 0) state.counters["cpu_ratio"] = cpu / last.second;
    last = {n, cpu};
    benchReportGrowth(state, family, static_cast<double>(n), seconds);
}
BENCHMARK(BM_MetaballAddFillingAVolume)
    ->Args({1000, 15})
    ->Args({3000, 15})
    ->Args({10000, 15})
    ->Args({30000, 15})
    ->Args({1000, 60})
    ->Args({3000, 60})
    ->Args({10000, 60})
    ->Args({30000, 60})
    ->Apply(benchGrowthRuns);

}  // namespace

namespace {

// The balls of the volume benchmark added through the document, made as the add tool makes
// them (the dialog's fields, visible radius 10, the default material), in one of two ways:
//   - one by one (third argument 0), as the add tool appends each with its undo step, which
//     registers the factor and updates the surface around the new ball at once;
//   - all in one step (1), as the copy tool's run and the redo of such a run append them: the
//     surface update waits until every factor is registered and is then made once.
// Processor time of the whole, its growth over the size before, and the polygon count and hash
// of the surface the document shows at the end.
void BM_MetaballAddFillingAVolumeThroughTheDocument(benchmark::State& state) {
    registerFigureKinds();
    const int n = static_cast<int>(state.range(0));
    const double spacing = static_cast<double>(state.range(1));
    const bool oneStep = state.range(2) != 0;
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n)) - 1e-9));
    double cpu = 0;
    int polygons = 0;
    double hash = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<CTalvixDoc>();
        const double cpuStart = benchThreadSeconds();
        NaAddCommand* step = nullptr;
        if (oneStep) {
            doc->DeferImplicitSurfaceUpdate();
            step = new NaAddCommand(doc.get());
        }
        for (int k = 0; k < n; ++k) {
            NaMetaAddFields f = naMetaAddDefaults(kFigMetaBall);
            f.centre[0] = static_cast<float>(spacing * (k % side));
            f.centre[1] = static_cast<float>(spacing * ((k / side) % side));
            f.centre[2] = static_cast<float>(spacing * (k / (side * side)));
            naCheckMetaAdd(f);
            Na3DViewMetaFigure* figure = naMakeMetaFigure(f, 0x00C8C8C8, *doc);
            figure->setMaterial(doc->m_materials[0]);
            figure->setSelected(true);
            if (!oneStep) {
                naAppendAddedFigure(*doc, figure, naMetaAddTitle(f.kind));
                continue;
            }
            doc->m_figures.push_back(figure);
            step->addFigure(static_cast<int>(doc->m_figures.size()) - 1);
        }
        if (oneStep) {
            doc->AddCommand(step);
            doc->FlushImplicitSurfaceUpdate();
        }
        cpu = benchThreadSeconds() - cpuStart;
        state.SetIterationTime(cpu);
        MetaManager* m = NaMetaballSurface::of(*doc);
        polygons = m ? m->getPolygonCount() : 0;
        hash = m ? metaSurfaceHash(*m) : 0;
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["polygons"] = polygons;
    state.counters["surface_hash"] = hash;
    state.counters["cpu_ms"] = 1000 * cpu;
    benchReportGrowth(state,
                      "document volume " + std::to_string(state.range(1)) +
                          (oneStep ? " one step" : " one by one"),
                      static_cast<double>(n), cpu);
}
BENCHMARK(BM_MetaballAddFillingAVolumeThroughTheDocument)
    ->ArgsProduct({{1000, 3000, 10000, 30000}, {15, 60}, {0, 1}})
    ->Apply(benchGrowthRuns);

}  // namespace
