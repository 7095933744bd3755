// 3DS and IGES exchange: a 3DS file of 10^6 triangles written and read back (16 meshes, as the
// format's u16 counts cut large models), an IGES file of 300 trimmed bicubic B-spline surfaces
// read into figures (each tessellated with its trim as it is made), and an IGES file of 20 000
// lines without record delimiters.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <string>

#include "document/CTalvixDoc.h"
#include "document/NaViewCamera.h"
#include "exchange/IgesTestFile.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/Na3dsWriter.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// A wavy grid of n × n quads at x offset `dx`, built through the indexed path.
NaTPolyMesh* gridMesh(int n, double dx) {
    std::vector<Na3DPoint> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.emplace_back(dx + i, j, std::sin(i * 0.05) * std::cos(j * 0.07) * 10);
    std::vector<int> a, b, c;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int p = j * (n + 1) + i;
            a.insert(a.end(), {p, p});
            b.insert(b.end(), {p + 1, p + n + 2});
            c.insert(c.end(), {p + n + 2, p + n + 1});
        }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    solid->setIndexedTriangles(accepted, points, a, b, c);
    return solid;
}

// 16 meshes of 177 × 177 quads: 1 002 528 triangles.
CTalvixDoc& millionTriangleDocument() {
    static CTalvixDoc* doc = [] {
        auto* d = new CTalvixDoc;
        for (int k = 0; k < 16; ++k) {
            auto* mesh = new Na3DViewTPolyMesh;
            mesh->setGeometry(gridMesh(177, 200.0 * k));
            mesh->setMaterial(d->m_materials[0]);
            d->m_figures.push_back(mesh);
        }
        return d;
    }();
    return *doc;
}

void BM_TdsWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.3ds"));
    CTalvixDoc& doc = millionTriangleDocument();
    NaViewCamera camera;
    std::wstring message;
    for (auto _ : state)
        if (!naExport3dsFile(path, doc, camera, message)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
}
BENCHMARK(BM_TdsWrite)->Unit(benchmark::kMillisecond);

void BM_TdsRead(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.3ds"));
    NaViewCamera camera;
    std::wstring message;
    if (!naExport3dsFile(path, millionTriangleDocument(), camera, message)) {
        state.SkipWithError("write failed");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    NaLoadMonitor monitor;
    std::size_t triangles = 0;
    for (auto _ : state) {
        CTalvixDoc doc;
        NaExchangeAdditions additions(doc);
        std::vector<Na3DViewFigureBase*> list;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const Na3dsReadResult r = naRead3ds(file, size, dir.path(), additions, list, monitor);
        if (!r.ok()) state.SkipWithError("read failed");
        triangles = 0;
        for (Na3DViewFigureBase* f : list) {
            triangles += static_cast<std::size_t>(
                static_cast<Na3DViewTPolyMesh*>(f)->getSolid()->getTriangleCount());
            delete f;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TdsRead)->Unit(benchmark::kMillisecond);

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// Per surface: a bicubic 6 × 6 patch over a 10 × 10 square, a closed cubic loop in (u, v) and
// the trimmed surface of the two.
std::string threeHundredTrimmedSurfaces() {
    std::vector<IgesEntity> entities;
    for (int s = 0; s < 300; ++s) {
        const double x0 = (s % 20) * 12.0, y0 = (s / 20) * 12.0;
        std::string patch = "5,5,3,3,0,0,0,0,0,";
        for (int dir = 0; dir < 2; ++dir) patch += "0,0,0,0,0.333333333,0.666666667,1,1,1,1,";
        for (int k = 0; k < 36; ++k) patch += "1,";
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i)
                patch += number(x0 + 2 * i) + "," + number(y0 + 2 * j) + "," +
                         number(std::sin(i + s) * std::cos(j)) + ",";
        patch += "0,1,0,1";
        // Twelve control points on a circle in (u, v), the last on the first: a closed loop.
        std::string loop = "11,3,0,0,0,0,0,0,0,0";
        for (int k = 1; k <= 8; ++k) loop += "," + number(k / 9.0);
        loop += ",1,1,1,1";
        for (int k = 0; k < 12; ++k) loop += ",1";
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * 3.14159265358979 * (k % 11) / 11;
            loop += "," + number(0.5 + 0.35 * std::cos(a)) + "," + number(0.5 + 0.35 * std::sin(a)) +
                    ",0";
        }
        loop += ",0,1";
        const int base = 2 * static_cast<int>(entities.size()) + 1;
        entities.push_back({128, patch, 0, 0, 0, "00010000"});
        entities.push_back({126, loop, 0, 0, 0, "00010000"});
        entities.push_back(
            {142, "0," + std::to_string(base) + "," + std::to_string(base + 2) + ",0,1", 0, 0, 0,
             "00010000"});
        entities.push_back({144, std::to_string(base) + ",1,0," + std::to_string(base + 4)});
    }
    return igesFile(entities);
}

// Reads `bytes` into a document of its own each iteration; `look` sees the figures before they
// are deleted.
template <class Look>
void readIgesEachIteration(benchmark::State& state, const QByteArray& bytes, Look look) {
    NaLoadMonitor monitor;
    for (auto _ : state) {
        CTalvixDoc doc;
        NaExchangeAdditions additions(doc);
        std::vector<Na3DViewFigureBase*> list;
        const NaIgesReadResult r = naReadIges(bytes, additions, list, monitor);
        if (!r.ok()) state.SkipWithError("read failed");
        look(list);
        for (Na3DViewFigureBase* f : list) delete f;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_IgesReadTrimmedSurfaces(benchmark::State& state) {
    const QByteArray bytes = QByteArray::fromStdString(threeHundredTrimmedSurfaces());
    std::size_t figures = 0, triangles = 0;
    readIgesEachIteration(state, bytes, [&](const std::vector<Na3DViewFigureBase*>& list) {
        figures = list.size();
        triangles = 0;
        for (Na3DViewFigureBase* f : list) {
            auto* s = static_cast<Na3DViewNurbsSurface*>(f);
            if (s->getTrimCount() != 1) state.SkipWithError("a surface lost its trim");
            triangles += static_cast<std::size_t>(s->getTriangleCount());
        }
    });
    state.counters["surfaces"] = static_cast<double>(figures);
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_IgesReadTrimmedSurfaces)->Unit(benchmark::kMillisecond);

// 20 000 lines in a file whose parameter records lack the record delimiter, as some writers
// leave them: each entity ends with its own records.
std::string twentyThousandLinesWithoutDelimiters() {
    std::vector<IgesEntity> entities;
    for (int k = 0; k < 20000; ++k)
        entities.push_back({110, number(k) + ",0,0," + number(k) + ",1,0"});
    std::string text = igesFile(entities);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const auto record = text.begin() + static_cast<long>(at);
        if (end - at > 72 && text[at + 72] == 'P') std::replace(record, record + 64, ';', ' ');
        at = end + 1;
    }
    return text;
}

void BM_IgesReadWithoutDelimiters(benchmark::State& state) {
    const QByteArray bytes = QByteArray::fromStdString(twentyThousandLinesWithoutDelimiters());
    std::size_t figures = 0;
    readIgesEachIteration(
        state, bytes, [&](const std::vector<Na3DViewFigureBase*>& list) { figures = list.size(); });
    state.counters["lines"] = static_cast<double>(figures);
}
BENCHMARK(BM_IgesReadWithoutDelimiters)->Unit(benchmark::kMillisecond);

}  // namespace
