// Feeds arbitrary bytes to the 3DS reader: every chunk length, count and index comes from the
// data, and none may lead outside it. A refused or stopped read leaves nothing behind; a read
// that succeeds hands over only figures whose groups it also made.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaLoadMonitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    buffer.open(QIODevice::ReadOnly);
    CTalvixDoc document;
    NaExchangeAdditions additions(document);
    std::vector<Na3DViewFigureBase*> list;
    NaLoadMonitor monitor;
    // Texture maps are looked for in a folder that does not exist.
    const Na3dsReadResult r =
        naRead3ds(buffer, static_cast<std::int64_t>(size),
                  QStringLiteral("/nonexistent-velmora-fuzz"), additions, list, monitor);
    if (!r.ok() && (!list.empty() || !additions.groups().empty() || !additions.materials().empty()))
        __builtin_trap();
    for (Na3DViewFigureBase* f : list) {
        if (!f->getGroup()) __builtin_trap();
        delete f;
    }
    return 0;
}
