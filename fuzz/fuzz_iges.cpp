// Feeds arbitrary bytes to the IGES reader: records, sections, delimiters, Hollerith counts, DE
// and parameter pointers, entity counts and matrix chains all come from the data, and none may
// lead outside it. A refused read leaves nothing behind.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaLoadMonitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CTalvixDoc document;
    NaExchangeAdditions additions(document);
    std::vector<Na3DViewFigureBase*> list;
    NaLoadMonitor monitor;
    const NaIgesReadResult r = naReadIges(bytes, additions, list, monitor);
    if (!r.ok() && (!list.empty() || !additions.groups().empty() || !additions.parts().empty()))
        __builtin_trap();
    for (Na3DViewFigureBase* f : list) delete f;
    return 0;
}
