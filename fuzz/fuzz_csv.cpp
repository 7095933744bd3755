// Feeds arbitrary bytes to the CSV reader: any line, however long or odd, must be refused or read
// without reading past the data or crashing.
#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaLoadMonitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    buffer.open(QIODevice::ReadOnly);
    NaLoadMonitor monitor;
    const NaCsvReadResult r = naReadCsv(buffer, static_cast<std::int64_t>(size), monitor);
    if (r.valuesPerLine != 0 && r.values.size() % static_cast<size_t>(r.valuesPerLine) != 0)
        __builtin_trap();
    for (double v : r.values)
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
