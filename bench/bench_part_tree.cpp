// Opening files whose parts nest as a tree: part k holds ten references to part k-1, so a file
// of a few kilobytes stands for 10^depth figures. The DXF and the native reader at growing depth
// (the file grows by one part a level); past the bound on what parts expand to the file is
// refused, which is measured the same way. Each run prints its processor time per read and its
// growth against the previous depth (time_ratio against size_ratio, the ratio of the depths): a
// read that walked what the parts expand to would take ten times as long with every level.
// Then the check an edit makes against the same bound, in a document of 10^5 parts.
//
//   velmora_bench --benchmark_filter='PartTree|PartEditCheck'

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "BenchDxfRead.h"
#include "BenchGrowth.h"
#include "NativeTestSupport.h"
#include "PartTreeFiles.h"
#include "document/NaPartNesting.h"
#include "fileio/exchange/NaDxfReader.h"

namespace {

constexpr int kPartTreeFan = 10;

// Whether the tree of that depth is within the bound on what parts expand to.
bool partTreeOpens(int depth) {
    CTalvixDoc doc;
    const std::unique_ptr<Na3DViewFigureBase> leaf(part_tree::segmentLeaf(doc, 0));
    double work = static_cast<double>(leaf->getDrawingWork());
    for (int k = 0; k < depth; ++k) work = kPartTreeFan * (1 + work);
    return work + 1 <= static_cast<double>(kNaMostExpandedWork);
}

void BM_PartTreeDxfOpen(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const QByteArray bytes = part_tree::dxf(depth, kPartTreeFan);
    double seconds = 0;
    for (auto _ : state) {
        CTalvixDoc target;
        double s = 0;
        NaDxfReadResult r = benchReadDxf(bytes, target, s);
        seconds += s;
        state.SetIterationTime(s);
        if ((r.figures.size() == 1) != partTreeOpens(depth))
            state.SkipWithError("the tree was not read as its size says");
    }
    state.counters["bytes"] = bytes.size();
    benchReportGrowth(state, "dxf part tree", depth, seconds / state.iterations());
}
BENCHMARK(BM_PartTreeDxfOpen)
    ->DenseRange(2, 10, 2)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PartTreeNativeOpen(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    nt::Folder folder;
    const std::wstring path = folder.file("tree.vlm");
    {
        CTalvixDoc file;
        part_tree::build(file, depth, kPartTreeFan);
        nt::save(file, path);
    }
    double seconds = 0;
    for (auto _ : state) {
        CTalvixDoc doc;
        NaNativeReadTarget target;
        NaNativeSettings present;
        naTakeDocumentSettings(doc, present);
        naPrepareOpen(doc, target, present);
        const double start = benchProcessSeconds();
        const NaNativeReadResult r = naReadNativeFile(path, target);
        const double s = benchProcessSeconds() - start;
        seconds += s;
        state.SetIterationTime(s);
        if ((r.ok() && target.figures.size() == 1) != partTreeOpens(depth))
            state.SkipWithError("the tree was not read as its size says");
    }
    benchReportGrowth(state, "native part tree", depth, seconds / state.iterations());
}
BENCHMARK(BM_PartTreeNativeOpen)
    ->DenseRange(2, 10, 2)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The check an edit makes before it adds part references (a paste of ten of them): a document of
// 10^5 parts, part i a segment and a reference to part (i - 1) / 10, and 10^5 references to them.
// Argument 0: the check as edits make it, from what each part keeps (naEditNestingRefusal); 1:
// the same answer from a walk of every part (naMeasurePartNesting), as a check without kept
// values would have to make it.
void BM_PartEditCheck(benchmark::State& state) {
    constexpr int kParts = 100000;
    CTalvixDoc doc;
    for (int i = 0; i < kParts; ++i) {
        std::vector<Na3DViewFigureBase*> figures = {part_tree::segmentLeaf(doc, i)};
        if (i > 0) {
            auto* r = new Na3DViewBlockRef;
            r->setGeometry(new NaBlockRef(doc.m_parts[static_cast<size_t>((i - 1) / 10)]));
            figures.push_back(r);
        }
        auto* part = new Na3DViewFigureBlock;
        part->setFigures(figures, false);
        doc.m_parts.push_back(part);
    }
    for (int i = 0; i < kParts; ++i) part_tree::place(doc, doc.m_parts[static_cast<size_t>(i)]);
    std::vector<std::unique_ptr<Na3DViewBlockRef>> pasted;
    std::vector<Na3DViewFigureBase*> added;
    for (int i = 0; i < 10; ++i) {
        pasted.push_back(std::make_unique<Na3DViewBlockRef>());
        pasted.back()->setGeometry(new NaBlockRef(doc.m_parts.back()));
        added.push_back(pasted.back().get());
    }
    const bool walked = state.range(0) == 1;
    std::vector<Na3DViewFigureBase*> all = doc.m_figures;
    all.insert(all.end(), added.begin(), added.end());
    for (auto _ : state) {
        if (walked)
            benchmark::DoNotOptimize(naMeasurePartNesting(doc.m_parts, all));
        else
            benchmark::DoNotOptimize(naEditNestingRefusal(doc, added));
    }
    state.SetLabel(walked ? "walking every part" : "from what the parts keep");
}
BENCHMARK(BM_PartEditCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
