#pragma once
// A DXF drawing read from memory as an open reads it (a new document's context: no groups, its
// first material the default), timed in processor seconds.

#include <QBuffer>
#include <QByteArray>

#include "BenchGrowth.h"
#include "document/CTalvixDoc.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaLoadMonitor.h"

// The read of `bytes` for `target`, and in `seconds` the processor time it took.
inline NaDxfReadResult benchReadDxf(const QByteArray& bytes, CTalvixDoc& target, double& seconds) {
    NaDxfReadContext context;
    context.defaultMaterial = target.m_materials.front();
    NaLoadMonitor monitor;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const double start = benchProcessSeconds();
    NaDxfReadResult r = naReadDxf(buffer, bytes.size(), target, context, monitor);
    seconds = benchProcessSeconds() - start;
    return r;
}
