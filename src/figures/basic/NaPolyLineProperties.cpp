/*
 * Gathers the shared properties of several polylines with a text of their statistics, and applies
 * the edited ones back. Gathering compares each figure with the first or widens a range; applying
 * skips whatever is still mixed and files one record per figure. The figures must all be
 * Na3DViewPolyLine objects, as the cast is unchecked.
 */
#include "figures/basic/NaPolyLineProperties.h"

#include <sstream>

#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVPolyLineCPropCommand.h"
#include "figures/basic/Na3DViewPolyLine.h"

namespace {
Na3DViewPolyLine* pl(Na3DViewFigureBase* f) {
    return static_cast<Na3DViewPolyLine*>(f);
}
// Sums the straight lengths of the segments, in the figure's own coordinates; a polyline without
// segments gives 0.
double lengthOf(Na3DViewPolyLine* f) {
    double total = 0;
    NaPolyLine& g = f->polyline();
    for (int i = 0; i < g.getSegmentCount(); ++i) {
        Na3DSegment s;
        g.getSegmentGeometry(s, i);
        total += (s.getPoint1() - s.getPoint0()).length();
    }
    return total;
}
}  // namespace

NaPolyLineProperties naGatherPolyLineProperties(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPolyLineProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    p.drawVertices = pl(figures[0])->drawsVertices();
    for (Na3DViewFigureBase* f : figures) {
        // The first figure sets the value shown, and one that differs is enough to mark it mixed:
        // true, true, false shows true and mixed.
        if (pl(f)->drawsVertices() != p.drawVertices) p.drawVerticesMixed = true;
        p.radius.take(pl(f)->getRadius());
    }
    p.radius.settle(pl(figures[0])->getRadius(), naFiguresSize(figures));
    p.statistics = naPolyLineStatistics(figures);
    return p;
}

// Only a single polyline reports whether it is closed; any other number, zero included, gets the
// totals. Lengths use the stream's default six significant digits, so 1234567.8 appears as
// 1.23457e+06.
std::wstring naPolyLineStatistics(const std::vector<Na3DViewFigureBase*>& figures) {
    std::wostringstream out;
    if (figures.size() == 1) {
        Na3DViewPolyLine* f = pl(figures[0]);
        out << L"頂点数:" << f->polyline().getPointCount() << L"\r\n"
            << L"線分数：" << f->polyline().getSegmentCount() << L"\r\n"
            << L"長さ：" << lengthOf(f) << L"\r\n"
            << (f->polyline().isClosed() ? L"閉じています。" : L"開いています。");
        return out.str();
    }
    long points = 0, segments = 0;
    double total = 0;
    for (Na3DViewFigureBase* base : figures) {
        points += pl(base)->polyline().getPointCount();
        segments += pl(base)->polyline().getSegmentCount();
        total += lengthOf(pl(base));
    }
    out << figures.size() << L"本のポリライン\r\n"
        << L"総頂点数：" << points << L"\r\n"
        << L"総線分数：" << segments << L"\r\n"
        << L"総延長：" << total << L"\r\n";
    return out.str();
}

void naApplyPolyLineProperties(const NaPolyLineProperties& p,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document, NaCommandComposite* composite) {
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewPolyLine* f = pl(base);
        // Made before the setters run, because the record stands for the state that undo returns
        // to.
        auto* record = new Na3DVPolyLineCPropCommand(f);
        if (!p.material.mixed) f->setMaterial(p.material.material);
        if (!p.drawVerticesMixed) f->setDrawVertices(p.drawVertices);
        if (p.radius.applies()) f->setRadius(static_cast<float>(p.radius.value));
        composite->add(record);
    }
}
