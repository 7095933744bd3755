// One frame of a view showing parts placed inside parts, by the kind of figure at the leaves: part
// 0 holds the leaves, part k ten references to part k-1, and the view shows one reference to the
// last part, fitted. Each run prints the drawing work the parts stand for
// (Na3DViewFigureBase::getDrawingWork, summed as the bound on part expansion sums it) and the time
// a unit of it takes, which is what the weights of the kinds and the bound are set from.
//
//   velmora_bench --benchmark_filter=PartDraw

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBlockRef.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

// References per part: a tree of depth d shows part 0 10^d times.
constexpr int kPartDrawFan = 10;

// One kind of leaf figure with the shape of the tree above it. The leaves are shown leaves x
// 10^depth times: ten triangles at depth 5 make 10^6, while one mesh of 1000 triangles needs only
// depth 3 for as many triangles.
struct PartDrawLeaves {
    const char* name;
    int leaves;  // figures in part 0
    int depth;   // parts above it
    // Makes leaf i of part 0 as a new figure. Kinds with ten leaves shift each by 0.1 * i in y;
    // kinds with a single leaf ignore i.
    std::function<Na3DViewFigureBase*(int i, Na3DViewMaterial* m)> make;
};

// Knots for n control points of degree p, with p + 1 equal knots at each end. For n = 10 and p =
// 3: four times 0, then 1 to 6, then four times 7, which is the n + p + 1 = 14 a curve needs.
std::vector<double> partDrawClampedKnots(int n, int p) {
    std::vector<double> k(p + 1, 0.0);
    for (int i = 1; i < n - p; ++i) k.push_back(i);
    k.insert(k.end(), p + 1, static_cast<double>(n - p));
    return k;
}

// Each kind at a size that makes about 10^6 units of work with the tree above it.
const std::vector<PartDrawLeaves>& partDrawLeaves() {
    // Built once, at the first call. The benchmark's argument is an index into this list, so an
    // entry's position decides which run it is, and a new entry needs the DenseRange below
    // widened.
    static const std::vector<PartDrawLeaves> kinds = {
        {"triangles", 10, 5,
         [](int i, Na3DViewMaterial* m) {
             Na3DTriangle t;
             t.setPoint0(Na3DPoint(0, 0.1 * i, 0));
             t.setPoint1(Na3DPoint(1, 0.1 * i, 0.5));
             t.setPoint2(Na3DPoint(0, 0.1 * i + 1, 1));
             return new Na3DViewTriangle(t, m);
         }},
        {"segments", 10, 5,
         [](int i, Na3DViewMaterial* m) {
             return new Na3DViewSegment(
                 Na3DSegment(Na3DPoint(0, 0.1 * i, 0), Na3DPoint(1, 0.1 * i, 2)), m);
         }},
        {"points", 10, 5,
         [](int i, Na3DViewMaterial* m) { return new Na3DViewPoint(Na3DPoint(0, 0.1 * i, 0), m); }},
        {"meshes of 1000 triangles", 1, 3,
         [](int, Na3DViewMaterial* m) {
             auto* mesh = new Na3DViewTPolyMesh;
             mesh->setMaterial(m);
             // 25 x 20 cells of two triangles give the 1000 in the name.
             mesh->setGeometry(benchGridMesh(25, 20, [](int i, int j) {
                 return Na3DPoint(0.04 * i, 0.05 * j, 0.1 * std::sin(i + j));
             }));
             return mesh;
         }},
        {"polylines of 100 segments", 1, 4,
         [](int, Na3DViewMaterial* m) {
             std::vector<Na3DPoint> points;
             // 101 points make 100 segments. The y value alternates between 0 and 0.3, so no two
             // neighbouring segments lie on one line.
             for (int k = 0; k <= 100; ++k) points.emplace_back(0.01 * k, 0.3 * (k % 2), 0);
             NaPolyLine line;
             line.setPoints(points);
             return new Na3DViewPolyLine(line, m);
         }},
        {"surfaces of 10 x 10 points", 1, 3,
         [](int, Na3DViewMaterial* m) {
             std::vector<Na3DHPoint> net;
             for (int v = 0; v < 10; ++v)
                 for (int u = 0; u < 10; ++u)
                     net.emplace_back(0.1 * u, 0.1 * v, 0.05 * std::sin(u + v), 1.0);
             return new Na3DViewNurbsSurface(
                 new Na3DNurbsSurface(partDrawClampedKnots(10, 3), partDrawClampedKnots(10, 3), 10,
                                      10, net, 3, 3, false, false),
                 m);
         }},
        {"polylines of 1 segment", 10, 5,
         [](int i, Na3DViewMaterial* m) {
             NaPolyLine line;
             line.setPoints({Na3DPoint(0, 0.1 * i, 0), Na3DPoint(1, 0.1 * i, 2)});
             return new Na3DViewPolyLine(line, m);
         }},
        {"arcs of half a turn", 10, 4,
         [](int i, Na3DViewMaterial* m) {
             return new Na3DViewArc(Na3DArc(Na3DPoint(0, 0.1 * i, 0), Na3DPoint(0, 0, 1),
                                            Na3DPoint(0.5, 0, 0), 3.14159),
                                    m);
         }},
        {"curves of 10 points", 10, 4,
         [](int i, Na3DViewMaterial* m) {
             std::vector<Na3DHPoint> points;
             for (int k = 0; k < 10; ++k)
                 points.emplace_back(0.1 * k, 0.1 * i + 0.05 * (k % 2), 0, 1.0);
             return new Na3DViewNurbsCurve(
                 new Na3DNurbsCurve(partDrawClampedKnots(10, 3), points, 3, false), m);
         }},
    };
    return kinds;
}

// Builds the tree of one kind from the leaves up, shows a single reference to its last part and
// times whole frames. Building, fitting and the first frame stay outside the timed loop.
void BM_PartDraw(benchmark::State& state) {
    const PartDrawLeaves& kind = partDrawLeaves()[static_cast<size_t>(state.range(0))];
    benchEnsureApplication();
    auto frame = std::make_unique<NaOpenGLFrame>();
    if (!frame->init(false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame->resize(600, 600);
    Na3DViewMaterial material(L"m");
    material.setBaseColor(0x00B0B0B0);
    // The parts are held by pointer because each reference keeps the address of its part: the
    // vector may move its slots as it grows, but the parts stay where they are.
    std::vector<std::unique_ptr<Na3DViewFigureBlock>> parts;
    std::vector<Na3DViewFigureBase*> figures;
    for (int i = 0; i < kind.leaves; ++i) figures.push_back(kind.make(i, &material));
    // Each round puts the figures at hand into a new part and replaces them with ten references to
    // it. At depth 5 that makes parts 0 to 5: the first round takes the leaves, later ones the
    // references of the round before, and ten references to part 5 are left over.
    for (int k = 0; k <= kind.depth; ++k) {
        parts.push_back(std::make_unique<Na3DViewFigureBlock>());
        parts.back()->setFigures(figures, false);
        figures.clear();
        for (int i = 0; i < kPartDrawFan; ++i) {
            auto* r = new Na3DViewBlockRef;
            r->setGeometry(new NaBlockRef(parts.back().get()));
            // References are set 1.5 apart, along y for even k and along x for odd k. The step is
            // the same at every level, so copies reached by different paths can lie on one
            // another; they are still drawn and counted separately.
            r->blockRef()->setTransformParams(1.5 * i * (k % 2), 1.5 * i * (1 - k % 2), 0, 0, 0, 0,
                                              1, 1, 1);
            figures.push_back(r);
        }
    }
    // The last level's references but one are not needed: the view shows one reference.
    for (size_t i = 1; i < figures.size(); ++i) delete figures[i];
    // Declared after parts, so the reference is destroyed before the part it points to.
    std::unique_ptr<Na3DViewFigureBase> top(figures.front());
    NaOpenGLFrame_DrawObject* d = top->getDrawObject();
    frame->addFigureObjects({d});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    // One entry for each element of object 0, the only object added to the frame.
    for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
    frame->setFigureEntries(entries);
    double box[6];
    top->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    frame->fitToBox(box);
    // An untimed frame first: with only three timed ones, the work of a first draw would weigh
    // heavily on the average.
    frame->drawNow();
    for (auto _ : state) frame->drawNow();
    // The frame was declared earlier and outlives top, whose draw object it was given, so it is
    // cleared while that object still exists.
    frame->clearAll();
    const double work = static_cast<double>(parts.back()->m_expandedWork);
    state.counters["work"] = work;
    // kIsRate divides the value by the elapsed time and kInvert turns the result over, which
    // leaves nanoseconds per unit. With 10^6 units, 3 iterations and 0.06 s: 0.003 / 0.06 = 0.05,
    // inverted 20 ns.
    state.counters["ns/work"] =
        benchmark::Counter(work * 1e-9 * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(kind.name);
}
// The range 0 to 8 has to match the nine kinds in partDrawLeaves, since the index is not checked
// there. Real time is used because drawing can wait on the graphics driver, which processor time
// would not show.
BENCHMARK(BM_PartDraw)
    ->DenseRange(0, 8)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
