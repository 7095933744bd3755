#include "fileio/NaExchangeRead.h"

#include <QFile>
#include <QFileInfo>

#include "document/CTalvixDoc.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaStlFile.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"

namespace {

std::wstring unknownTypeMessage() {
    return L"この種類のファイルは読み込めません。";
}

NaExchangeReadResult readStl(CTalvixDoc& document, const QString& path,
                             std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor) {
    NaExchangeReadResult result;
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

}  // namespace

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
                                        std::vector<Na3DViewFigureBase*>& list,
                                        NaLoadMonitor& monitor) {
    switch (naExchangeKindOf(path)) {
        case NaExchangeKind::Stl:
            return readStl(document, path, list, monitor);
        default: {
            // The other formats' readers are not part of this build yet.
            NaExchangeReadResult r;
            r.unknownType = true;
            r.message = unknownTypeMessage();
            return r;
        }
    }
}
