// Feeds arbitrary bytes to the DXF reader (the first byte chooses how curved polyline segments
// are read), hands what it read to a document, writes that document as DXF and reads it back
// (unless its parts expand to more than a tenth of the drawing work the program allows): no
// count, index or number from the file may be trusted, and every figure made must have a finite
// extent.
#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaPartNesting.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaLoadMonitor.h"

namespace {

// The most drawing work (document/NaDrawingWork.h), parts expanded, that an input is written back
// with: a tenth of what the program lets parts expand to (kNaMostExpandedWork), some 8 x 10^4
// figures drawn unlit or 2 x 10^6 triangles of meshes.
constexpr uint64_t kFuzzDxfMostWrittenWork = kNaMostExpandedWork / 10;

struct ArcAnswer : NaLoadMonitor {
    NaArcImportChoice answer;
    bool askArcImport(NaArcImportChoice& choice) override {
        choice = answer;
        return true;
    }
};

NaDxfReadResult read(const QByteArray& bytes, CTalvixDoc& doc, NaLoadMonitor& monitor) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    NaDxfReadContext context;
    context.groups = doc.m_groups;
    context.materials = doc.m_materials;
    context.defaultMaterial = doc.m_materials.front();
    return naReadDxf(buffer, bytes.size(), doc, context, monitor);
}

void checkFinite(const NaDxfReadResult& r) {
    for (Na3DViewFigureBase* f : r.figures) {
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (double x : b)
            if (!std::isfinite(x)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ArcAnswer monitor;
    monitor.answer.mode = data[0] & 1;
    monitor.answer.maxAngle = 1 + (data[0] >> 1);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    CTalvixDoc doc;
    NaDxfReadResult r = read(bytes, doc, monitor);
    checkFinite(r);
    if (!r.message.empty() && (!r.figures.empty() || !r.items.empty())) __builtin_trap();
    // A few kilobytes of parts placing parts can stand for millions of figures, which the
    // writer writes out one by one: longer than the fuzzer waits for one input. The reader has
    // been tried on it; the way back is tried on smaller drawings.
    if (naMeasurePartNesting(r.items.parts(), r.figures).work > kFuzzDxfMostWrittenWork)
        return 0;
    // Into the document as an import leaves it, then out again and back in.
    r.items.commit();
    for (Na3DViewFigureBase* f : r.figures) {
        doc.m_figures.push_back(f);
        f->onAdded(&doc);
    }
    r.figures.clear();
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    CTalvixDoc other;
    NaDxfReadResult again = read(dxf.bytes(), other, monitor);
    checkFinite(again);
    if (!again.message.empty()) __builtin_trap();
    return 0;
}
