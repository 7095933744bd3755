// Feeds arbitrary bytes to the STL reader, both variants: it must refuse what does not fit,
// never read past the data, trust no count, or crash.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaStlFile.h"
#include "mesh/NaTPolyMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    buffer.open(QIODevice::ReadOnly);
    NaLoadMonitor monitor;
    const NaStlReadResult r = naReadStl(buffer, static_cast<std::int64_t>(size), monitor);
    if (r.solid && r.solid->getTriangleCount() == 0) __builtin_trap();
    return 0;
}
