// Costs that grow with the work rather than with the square of it: opening a DXF drawing whose
// blocks nest in a chain (block k holds one INSERT of block k-1), and undoing then redoing a
// long history of single-figure additions (one step at a time, and as one jump of the history
// bar). Each benchmark runs three sizes, one after the other in one iteration, and prints the
// processor time of each and its growth from one size to the next (a linear cost grows as the
// size does).

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>

#include "BenchDxfRead.h"
#include "BenchGrowth.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "figures/basic/Na3DViewPoint.h"
#include "fileio/exchange/NaDxfReader.h"

namespace {

// Runs `measure` at each size; it returns the processor seconds of the part worth timing, under
// `name`. Counters: "<name> n=<size> ms" for each size and "<name> growth <a>-><b>" for the
// ratio of the times of consecutive sizes.
void deepPartsGrowth(benchmark::State& state, const std::vector<int>& sizes,
                     const std::vector<std::string>& names,
                     const std::function<std::vector<double>(int)>& measure) {
    std::vector<std::vector<double>> seconds;
    for (auto _ : state) {
        seconds.clear();
        for (int n : sizes) seconds.push_back(measure(n));
    }
    for (size_t k = 0; k < names.size(); ++k) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            state.counters[names[k] + " n=" + std::to_string(sizes[i]) + " ms"] =
                seconds[i][k] * 1e3;
            if (i > 0)
                state.counters[names[k] + " growth " + std::to_string(sizes[i - 1]) + "->" +
                               std::to_string(sizes[i])] = seconds[i][k] / seconds[i - 1][k];
        }
    }
}

// A drawing of `depth` blocks: block 0 holds a line, block k an INSERT of block k-1, moved and
// turned a little; the entities insert the last block once.
QByteArray nestedChainDrawing(int depth) {
    QByteArray d;
    auto pair = [&d](int code, const QByteArray& value) {
        d += QByteArray::number(code) + "\n" + value + "\n";
    };
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    for (int k = 0; k < depth; ++k) {
        const QByteArray name = "B" + QByteArray::number(k);
        pair(0, "BLOCK");
        pair(8, "0");
        pair(2, name);
        pair(70, "0");
        pair(10, "0");
        pair(20, "0");
        pair(30, "0");
        if (k == 0) {
            pair(0, "LINE");
            pair(8, "0");
            pair(10, "0");
            pair(20, "0");
            pair(30, "0");
            pair(11, "1");
            pair(21, "2");
            pair(31, "0");
        } else {
            pair(0, "INSERT");
            pair(8, "0");
            pair(2, "B" + QByteArray::number(k - 1));
            pair(10, "0.5");
            pair(20, "0.25");
            pair(30, "0");
            pair(50, "1");
        }
        pair(0, "ENDBLK");
        pair(8, "0");
    }
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    pair(0, "INSERT");
    pair(8, "0");
    pair(2, "B" + QByteArray::number(depth - 1));
    pair(10, "0");
    pair(20, "0");
    pair(30, "0");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return d;
}

void BM_DxfNestedBlockChainGrowth(benchmark::State& state) {
    deepPartsGrowth(state, {250, 500, 1000}, {"open"}, [&state](int depth) {
        const QByteArray bytes = nestedChainDrawing(depth);
        CTalvixDoc target;
        double seconds = 0;
        NaDxfReadResult r = benchReadDxf(bytes, target, seconds);
        if (r.figures.size() != 1) state.SkipWithError("the chain did not open as one reference");
        return std::vector<double>{seconds};
    });
}
BENCHMARK(BM_DxfNestedBlockChainGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

// n points added one by one, each its own step of the history.
void addSinglePoints(CTalvixDoc& doc, int n) {
    doc.SetHistoryLimit(true, 0);
    for (int i = 0; i < n; ++i) {
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(i, 0, 0), doc.m_materials.front()));
        auto* command = new NaAddCommand(&doc);
        command->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
        doc.AddCommand(command);
    }
}

void BM_UndoRedoSingleAdditionsGrowth(benchmark::State& state) {
    deepPartsGrowth(
        state, {1000, 10000, 100000}, {"undo", "redo", "jump back", "jump forward"},
        [&state](int n) {
            CTalvixDoc doc;
            addSinglePoints(doc, n);
            std::vector<double> seconds;
            double start = benchProcessSeconds();
            for (int i = 0; i < n; ++i) doc.OnUndo();
            seconds.push_back(benchProcessSeconds() - start);
            if (!doc.m_figures.empty()) state.SkipWithError("undo left figures");
            start = benchProcessSeconds();
            for (int i = 0; i < n; ++i) doc.OnRedo();
            seconds.push_back(benchProcessSeconds() - start);
            start = benchProcessSeconds();
            doc.MoveHistoryTo(0);
            seconds.push_back(benchProcessSeconds() - start);
            start = benchProcessSeconds();
            doc.MoveHistoryTo(n);
            seconds.push_back(benchProcessSeconds() - start);
            if (doc.m_figures.size() != static_cast<size_t>(n))
                state.SkipWithError("redo lost figures");
            return seconds;
        });
}
BENCHMARK(BM_UndoRedoSingleAdditionsGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
