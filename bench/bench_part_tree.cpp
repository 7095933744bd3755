// Opening files whose parts nest as a tree: part k holds ten references to part k-1, so a file
// of a few kilobytes stands for 10^depth figures. The DXF and the native reader at growing depth
// (the file grows by one part a level); from 10^7 figures on the file is refused, which is
// measured the same way. Each run prints its processor time per read and its growth against
// the previous depth (time_ratio against size_ratio, the ratio of the depths): a read that
// walked what the parts expand to would take ten times as long with every level.
//
//   velmora_bench --benchmark_filter=PartTree

#include <benchmark/benchmark.h>

#include <ctime>

#include "BenchDxfRead.h"
#include "BenchGrowth.h"
#include "NativeTestSupport.h"
#include "PartTreeFiles.h"
#include "document/NaPartNesting.h"
#include "fileio/exchange/NaDxfReader.h"

namespace {

constexpr int kPartTreeFan = 10;

// Whether the tree of that depth is within the bound on expanded figures.
bool partTreeOpens(int depth) {
    double figures = 1;
    for (int k = 0; k < depth; ++k) figures *= kPartTreeFan;
    return figures * 1.2 < static_cast<double>(kNaMostNestedFigures);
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

}  // namespace
