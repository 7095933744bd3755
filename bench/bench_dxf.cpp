// DXF exchange: writing a document whose mesh has 10^6 triangles, reading a drawing of 2·10^5
// faces back into triangle figures, the vertex export's duplicate removal over 10^6 points, and
// reading a drawing whose first block places every block of a long chain (the search for
// references that close cycles of parts, at 10^4, 3·10^4 and 10^5 blocks).
//
//   velmora_bench --benchmark_filter=Dxf

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "BenchDxfRead.h"
#include "BenchGrowth.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "exchange/DxfTestSupport.h"

namespace {

// A height-field grid of n × n quads (2·n² triangles) with shared corners.
NaTPolyMesh* gridMesh(int n) {
    auto* m = new NaTPolyMesh;
    auto at = [](int i, int j) {
        const double x = i, y = j;
        return Na3DPoint(x, y, std::sin(x * 0.05) * std::cos(y * 0.07) * 10);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)), 0);
            m->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)), 0);
        }
    m->lock();
    return m;
}

// A document of one mesh of 2·n² triangles.
CTalvixDoc& gridDocument(int n) {
    static CTalvixDoc* doc = nullptr;
    static int size = 0;
    if (!doc || size != n) {
        delete doc;
        doc = new CTalvixDoc;
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(doc->m_materials.front());
        mesh->setGeometry(gridMesh(n));
        doc->m_figures.push_back(mesh);
        size = n;
    }
    return *doc;
}

void BM_DxfWriteMesh(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.dxf"));
    CTalvixDoc& doc = gridDocument(708);  // 1 002 528 triangles
    std::wstring message;
    for (auto _ : state)
        if (!naExportDxfFile(path, doc, message)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
    state.counters["faces"] = 2.0 * 708 * 708;
}
BENCHMARK(BM_DxfWriteMesh)->Unit(benchmark::kMillisecond);

void BM_DxfReadFaces(benchmark::State& state) {
    CTalvixDoc& doc = gridDocument(317);  // 200 978 triangles
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    const QByteArray bytes = dxf.bytes();
    CTalvixDoc target;
    NaDxfReadContext context;
    context.defaultMaterial = target.m_materials.front();
    NaLoadMonitor monitor;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        NaDxfReadResult r = naReadDxf(buffer, bytes.size(), target, context, monitor);
        if (r.figures.empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.figures.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["faces"] = 2.0 * 317 * 317;
}
BENCHMARK(BM_DxfReadFaces)->Unit(benchmark::kMillisecond);

void BM_DistinctVertices(benchmark::State& state) {
    // The corners of a 500 × 500 grid met four times each, as the triangles of a mesh give them.
    std::vector<Na3DPoint> points;
    points.reserve(1000000);
    for (int j = 0; j < 500; ++j)
        for (int i = 0; i < 500; ++i)
            for (int k = 0; k < 4; ++k)
                points.emplace_back(i + (k & 1), j + (k >> 1), std::sin(i * 0.1) * 3);
    for (auto _ : state) benchmark::DoNotOptimize(naDistinctPoints(points).size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}
BENCHMARK(BM_DistinctVertices)->Unit(benchmark::kMillisecond);

// A hub block placing each of `blocks` - 1 blocks of a chain (block k places block k - 1, block 0
// holds a line), written before them, and the drawing placing the hub. No cycle: every
// reference is kept, and the parts nest too deep to open, which the read says at its end.
QByteArray hubOverChainDxf(int blocks) {
    DxfText d;
    d.section("BLOCKS");
    d.entity("BLOCK").pair(8, "0").pair(2, "HUB");
    for (int k = 0; k + 1 < blocks; ++k)
        d.entity("INSERT").pair(8, "0").pair(2, "C" + std::to_string(k));
    d.entity("ENDBLK");
    for (int k = 0; k + 1 < blocks; ++k) {
        d.entity("BLOCK").pair(8, "0").pair(2, "C" + std::to_string(k));
        if (k == 0)
            d.entity("LINE").pair(8, "0").point(11, 1, 1, 0);
        else
            d.entity("INSERT").pair(8, "0").pair(2, "C" + std::to_string(k - 1));
        d.entity("ENDBLK");
    }
    d.endSection().section("ENTITIES");
    d.entity("INSERT").pair(8, "0").pair(2, "HUB");
    d.endSection().end();
    return d.bytes();
}

void BM_DxfHubOverChain(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const QByteArray bytes = hubOverChainDxf(blocks);
    double seconds = 0;
    for (auto _ : state) {
        CTalvixDoc target;
        double s = 0;
        NaDxfReadResult r = benchReadDxf(bytes, target, s);
        seconds += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(r.figures.data());
    }
    state.counters["bytes"] = bytes.size();
    benchReportGrowth(state, "dxf hub over chain", blocks, seconds / state.iterations());
}
BENCHMARK(BM_DxfHubOverChain)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
