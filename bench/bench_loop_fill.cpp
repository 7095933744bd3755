// The fill of closed outlines of many points, at growing sizes: a comb and a wavy circle, by the
// loop triangulation alone and by the whole fill of the polyline command (projection,
// triangulation and the flips towards Delaunay); outlines of long straight runs beside clean
// ones of as many points; and loops that touch themselves or each other. Each size reports its
// processor time, its growth over the size before (a time ratio near the square of the size
// ratio is quadratic) and the triangles made and missing (a simple polygon of n points has
// n - 2). Where CGAL is installed, its constrained Delaunay triangulation of the same points and
// segments runs beside ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "NaTestOutlines.h"
#include "commands/NaPolyLineCommands.h"
#include "mesh/NaPlanarLoopFill.h"
#include "mesh/NaPolyLine.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

const char* const kLoopFillShapes[] = {"comb", "wavy circle"};

NaPolyLine loopFillOutline(int shape, int n) {
    std::vector<Na3DPoint> points =
        shape == 0 ? na_outline::comb(n + 2) : na_outline::wavyCircle(n);
    points.push_back(points.front());
    NaPolyLine loop;
    loop.setPoints(points);
    return loop;
}

void loopFillReport(benchmark::State& state, const std::string& family, int points,
                    size_t triangles, double seconds) {
    state.counters["points"] = points;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["missing"] = static_cast<double>(points - 2) - static_cast<double>(triangles);
    benchReportGrowth(state, family, points, seconds);
}

// Na3DLoops<T>::Triangulation of one closed loop.
void BM_LoopTriangulationGrowth(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    NaPolyLine loop = loopFillOutline(shape, static_cast<int>(state.range(1)));
    size_t triangles = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<int> a, b, c;
        const double start = benchProcessSeconds();
        loop.Triangulation(a, b, c);
        seconds = benchProcessSeconds() - start;
        triangles = a.size();
    }
    loopFillReport(state, std::string("triangulation ") + kLoopFillShapes[shape],
                   loop.getPointCount(), triangles, seconds);
}

// The triangles of "内部に三角形メッシュ作成" for one closed polyline, with the default plane.
void BM_PolyLineFillGrowth(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const NaPolyLine loop = loopFillOutline(shape, static_cast<int>(state.range(1)));
    size_t triangles = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = benchProcessSeconds();
        triangles = NaPolyLineCommands::fillTriangles(loop, NaFaceInPLineOptions{}).size();
        seconds = benchProcessSeconds() - start;
    }
    loopFillReport(state, std::string("fill ") + kLoopFillShapes[shape], loop.getPointCount(),
                   triangles, seconds);
}

// ---- straight runs and touching loops, beside CGAL -------------------------------------------

// Outlines of n points: rectangles and an L of long straight runs, the clean outlines of as many
// points to hold them against, and loops touching at a corner, along an edge, at a point on a
// side, and a loop touching itself.
const char* const kOutlineShapes[] = {"rectangle of runs",
                                      "L of runs",
                                      "wavy circle",
                                      "comb",
                                      "hole touching a corner",
                                      "hole sharing an edge",
                                      "hole touching a side",
                                      "figure of eight"};
constexpr int kRunShapes = 4;  // the first four are one loop each

na_outline::Loops outlineLoops(int shape, int n) {
    namespace o = na_outline;
    switch (shape) {
        case 0:
            return {o::rectangleOfRuns(n)};
        case 1:
            return {o::ellOfRuns(n)};
        case 2:
            return {o::wavyCircle(n)};
        case 3:
            return {o::comb(n + 2)};
        case 4:
            return o::holeTouchingAtACorner(n);
        case 5:
            return o::holeSharingAnEdge(n);
        case 6:
            return o::holeTouchingASide(n);
        default:
            return o::figureEight(n);
    }
}

// The loops' points and their segments by index (each loop closes on its first point), as
// Na3DLoops<T>::Triangulation hands them to the fill. (A loop set built segment by segment would
// join the points of the finest outlines, which lie closer than its tolerance.)
struct OutlineInput {
    std::vector<Na3DPoint> points;
    std::vector<int> starts, ends;
    std::vector<std::pair<std::size_t, std::size_t>> segments;
};
OutlineInput outlineInput(int shape, int n) {
    OutlineInput in;
    for (const auto& loop : outlineLoops(shape, n)) {
        const std::size_t first = in.points.size();
        for (std::size_t i = 0; i < loop.size(); ++i) {
            in.points.push_back(loop[i]);
            in.starts.push_back(static_cast<int>(first + i));
            in.ends.push_back(static_cast<int>(first + (i + 1) % loop.size()));
            in.segments.emplace_back(first + i, first + (i + 1) % loop.size());
        }
    }
    return in;
}

// The fill of the outline (fillLoopsInTheirPlane), with the family's growth. The straight runs
// are meant to take no more than twice the time of the clean outlines of as many points.
void BM_OutlineFillGrowth(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const OutlineInput in = outlineInput(shape, static_cast<int>(state.range(1)));
    size_t triangles = 0;
    double seconds = 0;
    bool filled = false;
    for (auto _ : state) {
        std::vector<int> a, b, c;
        const double start = benchProcessSeconds();
        filled = fillLoopsInTheirPlane(in.points, in.starts, in.ends, a, b, c);
        seconds = benchProcessSeconds() - start;
        triangles = a.size();
    }
    if (!filled) state.SkipWithError("refused");
    state.counters["points"] = static_cast<double>(in.points.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    if (shape < kRunShapes)
        state.counters["missing"] =
            static_cast<double>(in.points.size()) - 2 - static_cast<double>(triangles);
    benchReportGrowth(state, std::string("outline ") + kOutlineShapes[shape],
                      static_cast<double>(in.points.size()), seconds);
}

#ifdef VELMORA_HAVE_CGAL
// Ours (fillLoopsInTheirPlane) and CGAL's constrained Delaunay triangulation of the same
// points with the outline's segments as constraints, taking turns, in processor time. CGAL's
// does not tell the inside from the outside, which ours does as well.
void BM_OutlineFillBesideCgal(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel>;
    const int shape = static_cast<int>(state.range(0));
    const OutlineInput in = outlineInput(shape, static_cast<int>(state.range(1)));
    std::vector<Kernel::Point_2> cgalPoints;
    cgalPoints.reserve(in.points.size());
    for (const Na3DPoint& p : in.points) cgalPoints.emplace_back(p.x, p.y);
    double ours = 0, peer = 0;
    size_t ourTriangles = 0, peerFaces = 0;
    for (auto _ : state) {
        std::vector<int> a, b, c;
        const double t0 = benchProcessSeconds();
        if (!fillLoopsInTheirPlane(in.points, in.starts, in.ends, a, b, c))
            state.SkipWithError("refused");
        const double t1 = benchProcessSeconds();
        {
            Cdt cdt;
            cdt.insert_constraints(cgalPoints.begin(), cgalPoints.end(), in.segments.begin(),
                                   in.segments.end());
            peerFaces = cdt.number_of_faces();
        }
        const double t2 = benchProcessSeconds();
        ours += t1 - t0;
        peer += t2 - t1;
        ourTriangles = a.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(in.points.size());
    state.counters["ours_ms"] = 1000 * ours / runs;
    state.counters["cgal_ms"] = 1000 * peer / runs;
    state.counters["ours_over_cgal"] = ours / peer;
    state.counters["ours_triangles"] = static_cast<double>(ourTriangles);
    state.counters["cgal_faces"] = static_cast<double>(peerFaces);
}
#endif

}  // namespace

BENCHMARK(BM_LoopTriangulationGrowth)
    ->ArgsProduct({{0, 1}, {3000, 10000, 30000, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyLineFillGrowth)
    ->ArgsProduct({{0, 1}, {3000, 10000, 30000, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineFillGrowth)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {10000, 100000, 1000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#ifdef VELMORA_HAVE_CGAL
BENCHMARK(BM_OutlineFillBesideCgal)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {10000, 100000, 1000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif
