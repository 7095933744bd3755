// STL exchange: writing and reading a binary file of 10^6 triangles on a real file, the read
// merging every shared corner into one mesh, and reading a text (ASCII) file of 2·10^5 triangles
// with CR LF line ends.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaStlFile.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// A height-field grid of n × n quads (2·n² triangles) with shared corners, as scanned parts and
// terrain come in.
NaTPolyMesh gridMesh(int n) {
    NaTPolyMesh m;
    auto at = [n](int i, int j) {
        const double x = i, y = j;
        return Na3DPoint(x, y, std::sin(x * 0.05) * std::cos(y * 0.07) * 10);
    };
    (void)n;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.addTriangle(Na3DTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)), 0);
            m.addTriangle(Na3DTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)), 0);
        }
    m.lock();
    return m;
}

const NaTPolyMesh& millionTriangles() {
    static const NaTPolyMesh mesh = gridMesh(708);  // 1 002 528 triangles
    return mesh;
}

void BM_StlWriteBinary(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.stl"));
    const NaTPolyMesh& mesh = millionTriangles();
    std::wstring message;
    for (auto _ : state)
        if (!naExportStlFile(path, {&mesh}, NaStlVariant::Binary, message))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
    state.counters["triangles"] = mesh.getTriangleCount();
}
BENCHMARK(BM_StlWriteBinary)->Unit(benchmark::kMillisecond);

// Writes the mesh in the variant to a real file and times reading it back.
void readWritten(benchmark::State& state, const NaTPolyMesh& mesh, NaStlVariant variant) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.stl"));
    std::wstring message;
    if (!naExportStlFile(path, {&mesh}, variant, message)) {
        state.SkipWithError("write failed");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    NaLoadMonitor monitor;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        NaStlReadResult r = naReadStl(file, size, monitor);
        if (!r.solid) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.solid.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["triangles"] = mesh.getTriangleCount();
}

void BM_StlReadBinary(benchmark::State& state) {
    readWritten(state, millionTriangles(), NaStlVariant::Binary);
}
// Wall time: the build runs a check on a second thread.
BENCHMARK(BM_StlReadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StlReadAscii(benchmark::State& state) {
    static const NaTPolyMesh mesh = gridMesh(317);  // 200 978 triangles
    readWritten(state, mesh, NaStlVariant::Ascii);
}
BENCHMARK(BM_StlReadAscii)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
