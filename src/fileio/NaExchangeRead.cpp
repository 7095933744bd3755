#include "fileio/NaExchangeRead.h"

#include <QFile>
#include <QFileInfo>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaStlFile.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

namespace {

std::wstring unknownTypeMessage() {
    return L"この種類のファイルは読み込めません。";
}

NaExchangeReadResult readStl(CTalvixDoc& document, const QString& path,
                             std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor) {
    NaExchangeReadResult result(document);
    QFile file(path);
    // The loader has already told the user about a file it could not reach.
    if (!file.open(QIODevice::ReadOnly)) return result;
    NaStlReadResult r = naReadStl(file, file.size(), monitor);
    result.stopped = r.stopped;
    result.message = r.message;
    if (!r.solid) return result;
    auto* figure = new Na3DViewTPolyMesh;
    if (!document.m_materials.empty()) figure->setMaterial(document.m_materials.front());
    figure->setGeometry(r.solid.release());
    figure->setSmoothDrawing(false);
    list.push_back(figure);
    return result;
}

// Points, segments or triangles, one a line, with the document's first material. A file of none
// of these reads nothing, without a message.
NaExchangeReadResult readCsv(CTalvixDoc& document, const QString& path,
                             std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor) {
    NaExchangeReadResult result(document);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    const NaCsvReadResult r = naReadCsv(file, file.size(), monitor);
    result.stopped = r.stopped;
    result.message = r.message;
    if (r.valuesPerLine == 0) return result;
    Na3DViewMaterial* material =
        document.m_materials.empty() ? nullptr : document.m_materials.front();
    const double* v = r.values.data();
    const size_t lines = r.values.size() / static_cast<size_t>(r.valuesPerLine);
    list.reserve(list.size() + lines);
    for (size_t i = 0; i < lines; ++i, v += r.valuesPerLine) {
        const Na3DPoint a(v[0], v[1], v[2]);
        if (r.valuesPerLine == 3) {
            list.push_back(new Na3DViewPoint(a, material));
        } else if (r.valuesPerLine == 6) {
            list.push_back(
                new Na3DViewSegment(Na3DSegment(a, Na3DPoint(v[3], v[4], v[5])), material));
        } else {
            list.push_back(new Na3DViewTriangle(
                Na3DTriangle(a, Na3DPoint(v[3], v[4], v[5]), Na3DPoint(v[6], v[7], v[8])),
                material));
        }
    }
    return result;
}

// A drawing: its layers become groups, its blocks parts, its colours materials; a layer named
// like a group of the document joins that group when the file is merged.
NaExchangeReadResult readDxf(CTalvixDoc& document, const QString& path,
                             std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor,
                             bool inserting) {
    NaExchangeReadResult result(document);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    NaDxfReadContext context;
    context.defaultMaterial = document.m_materials.empty() ? nullptr : document.m_materials.front();
    if (inserting) {
        context.groups = document.m_groups;
        context.materials = document.m_materials;
    } else if (context.defaultMaterial) {
        context.materials = {context.defaultMaterial};
    }
    NaDxfReadResult r = naReadDxf(file, file.size(), document, context, monitor);
    result.stopped = r.stopped;
    result.message = r.message;
    if (r.stopped || !r.message.empty()) return result;
    const std::wstring skipped = naDxfSkippedKindsMessage(r.skipped, r.notes);
    if (r.figures.empty() && r.items.parts().empty()) {
        // Nothing to open: the user is told so (and what was passed over), and the layers and
        // colours of the drawing stay out of the document.
        result.message = naDxfNothingReadableMessage();
        if (!skipped.empty()) result.message += L"\n" + skipped;
        return result;
    }
    // What was read is kept; the user is told once which kinds of entity were left out, and
    // what was read only in part.
    result.message = skipped;
    list.insert(list.end(), r.figures.begin(), r.figures.end());
    r.figures.clear();
    result.items = std::move(r.items);
    return result;
}

}  // namespace

std::wstring naNothingReadableMessage() {
    return L"読み込める図形がありませんでした。";
}

NaExchangeKind naExchangeKindOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return NaExchangeKind::Unknown;
    const QString ext = name.mid(dot).toLower();
    if (ext == QLatin1String(".vlm")) return NaExchangeKind::Native;
    if (ext == QLatin1String(".csv")) return NaExchangeKind::Csv;
    if (ext == QLatin1String(".dxf")) return NaExchangeKind::Dxf;
    if (ext == QLatin1String(".stl")) return NaExchangeKind::Stl;
    if (ext == QLatin1String(".igs") || ext == QLatin1String(".iges")) return NaExchangeKind::Iges;
    if (ext == QLatin1String(".3ds")) return NaExchangeKind::Tds;
    return NaExchangeKind::Unknown;
}

NaExchangeReadResult naReadExchangeFile(CTalvixDoc& document, const QString& path,
                                        NaExchangeKind kind, std::vector<Na3DViewFigureBase*>& list,
                                        NaLoadMonitor& monitor, bool inserting) {
    switch (kind) {
        case NaExchangeKind::Dxf:
            return readDxf(document, path, list, monitor, inserting);
        case NaExchangeKind::Stl:
            return readStl(document, path, list, monitor);
        case NaExchangeKind::Csv:
            return readCsv(document, path, list, monitor);
        case NaExchangeKind::Iges:
            return naReadIgesFile(document, path, list, monitor, inserting);
        case NaExchangeKind::Tds: return naRead3dsFile(document, path, list, monitor, inserting);
        default: {
            // The other formats' readers are not part of this build yet.
            NaExchangeReadResult r(document);
            r.unknownType = true;
            r.message = unknownTypeMessage();
            return r;
        }
    }
}
