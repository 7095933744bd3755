// Undo-history costs on large documents: erasing and restoring many figures, and selection
// changes over the whole figure list.

#include <benchmark/benchmark.h>

#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaCommandComposite.h"
#include "document/NaSelectCommand.h"
#include "foundation/Na3DTMatrix.h"

namespace {

// The smallest figure kind that satisfies the interface: one position.
class BenchPoint : public Na3DViewFigureBase {
public:
    // The point is allocated here and kept in the base's m_geometry, which pos() casts back to
    // Na3DPoint, so nothing else may be stored there.
    explicit BenchPoint(const Na3DPoint& p) { m_geometry = new Na3DPoint(p); }
    Na3DPoint& pos() { return *static_cast<Na3DPoint*>(m_geometry); }
    NaFigureType getType() override { return kFigPoint; }
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override { out.push_back(pos()); }
    Na3DFigure* cloneGeometry() override { return new Na3DPoint(pos()); }
    // Both draw object getters hand back null, so these figures suit measurements that never draw.
    NaOpenGLFrame_DrawObject* getDrawObject() override { return nullptr; }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int, bool) override { return nullptr; }
    void translate(const Na3DPoint& d) override { pos() += d; }
    void untranslate(const Na3DPoint& d) override { pos() -= d; }
    // Rotations leave the point where it is, even about a distant centre, while translate and
    // untranslate do move it.
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    NaCommandBase* makeTransformCommand(const Na3DTMatrix&) override { return nullptr; }
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    void moveControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&, bool) override {}
    void restoreControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&) override {}
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    // The copy gets a Na3DPoint of its own through the constructor before copyBaseTo adds the
    // base's state. The caller receives a bare pointer.
    Na3DViewFigureBase* clone() override {
        auto* c = new BenchPoint(pos());
        copyBaseTo(c);
        return c;
    }
    void assign(Na3DViewFigureBase* other) override { assignBase(other); }
    void turnOver() override {}
};

// Puts n points at x = 0 to n - 1 straight into the figure list. No command is recorded for them,
// so they are not part of the history being measured.
void fill(CTalvixDoc& doc, int n) {
    doc.m_figures.reserve(n);
    for (int i = 0; i < n; ++i) doc.m_figures.push_back(new BenchPoint(Na3DPoint(i, 0, 0)));
}

// Erase every other figure, then undo and redo the erase.
void BM_EraseUndoRedo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    fill(doc, n);
    std::vector<int> half;
    // Even indexes in ascending order: n = 1000 gives 0, 2, ... 998, which is 500 figures.
    for (int i = 0; i < n; i += 2) half.push_back(i);
    for (auto _ : state) {
        doc.AddCommand(doc.EraseFigures(half));
        doc.OnUndo();
        doc.OnRedo();
        // This last undo brings the erased figures back, so the indexes in half fit the full list
        // again in the next iteration.
        doc.OnUndo();
        state.PauseTiming();
        // Dropping the history is kept out of the timing, and each iteration starts without the
        // command of the one before.
        doc.ClearHistory();
        state.ResumeTiming();
    }
    // Items count the whole list, not the erased half, and one iteration covers an erase, two
    // undos and a redo.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EraseUndoRedo)->Arg(1000)->Arg(100000);

// Select all, undo, redo over the whole list.
void BM_SelectAllUndoRedo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CTalvixDoc doc;
    fill(doc, n);
    // A third of the figures start out selected (334 of 1000), so undo has to bring back a mixed
    // selection rather than just clear it.
    for (int i = 0; i < n; i += 3) doc.m_figures[i]->setSelected(true);
    for (auto _ : state) {
        auto* c = new NaSelectCommand(&doc);
        c->selectAll(true);
        doc.AddCommand(c);
        doc.OnUndo();
        doc.OnRedo();
        // Ends on the mixed selection again, so each select all meets the same starting state.
        doc.OnUndo();
        state.PauseTiming();
        doc.ClearHistory();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SelectAllUndoRedo)->Arg(1000)->Arg(100000);

}  // namespace
