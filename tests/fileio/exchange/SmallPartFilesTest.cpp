// Small parts drawn in metres, opened as the user opens them: a sensor housing of 4.7 mm written
// as an STL file at a tenth and a hundredth of its size, and balls of radius 0.1 mm to 1 µm as
// DXF polyface meshes. Each comes back as one closed mesh with every triangle.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "mesh/NaTPolyMesh.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace small_part_files_test_file {

namespace {

// Opens the file through the reader its extension names; the figures go into the document.
std::vector<Na3DViewTPolyMesh*> opened(CTalvixDoc& doc, const QString& path) {
    NaLoadMonitor monitor;
    std::vector<Na3DViewFigureBase*> figures;
    NaExchangeReadResult r =
        naReadExchangeFile(doc, path, naExchangeKindOf(path), figures, monitor);
    EXPECT_EQ(r.message, L"");
    r.items.commit();
    doc.m_figures.insert(doc.m_figures.end(), figures.begin(), figures.end());
    std::vector<Na3DViewTPolyMesh*> meshes;
    for (Na3DViewFigureBase* f : figures)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) meshes.push_back(m);
    return meshes;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void expectWholeAndClosed(const NaTPolyMesh* solid, int triangles) {
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->checkConsistency(true, true), "");
    EXPECT_EQ(solid->getTriangleCount(), triangles);
    EXPECT_TRUE(solid->isClosed());
}

// The triangles as another program writes them: binary, corners as 32-bit floats, or text with
// six significant digits.
QByteArray stlOf(const std::vector<Na3DTriangle>& triangles, bool binary) {
    QByteArray out;
    if (binary) {
        out = QByteArray(80, ' ');
        auto put = [&out](const void* p, int n) { out.append(static_cast<const char*>(p), n); };
        const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
        put(&count, 4);
        for (const Na3DTriangle& t : triangles) {
            const float normal[3] = {0, 0, 0};
            put(normal, 12);
            for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
                const float v[3] = {float(p.x), float(p.y), float(p.z)};
                put(v, 12);
            }
            out.append(2, '\0');
        }
        return out;
    }
    out = "solid sensor\n";
    char line[160];
    for (const Na3DTriangle& t : triangles) {
        out += " facet normal 0 0 0\n  outer loop\n";
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) {
            std::snprintf(line, sizeof line, "   vertex %.5e %.5e %.5e\n", p.x, p.y, p.z);
            out += line;
        }
        out += "  endloop\n endfacet\n";
    }
    return out + "endsolid sensor\n";
}

TEST(SmallPartFiles, ASensorInMetresOpensFromSTLAtATenthAndAHundredthOfItsSize) {
    QTemporaryDir dir;
    for (double scale : {1.0, 0.1, 0.01}) {
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::to_string(scale) + (binary ? " binary" : " text"));
            const QString path = dir.filePath(QStringLiteral("sensor.stl"));
            write(path, stlOf(na_scale::scaled(na_scale::smallPart(), scale), binary));
            CTalvixDoc doc;
            const std::vector<Na3DViewTPolyMesh*> meshes = opened(doc, path);
            ASSERT_EQ(meshes.size(), 1u);
            expectWholeAndClosed(meshes[0]->getSolid(), 7296);
            EXPECT_EQ(meshes[0]->getSolid()->getPointCount(), 3650);
        }
    }
}

TEST(SmallPartFiles, BallsOfATenthToAThousandthOfAMillimetreOpenFromADXFPolyfaceMesh) {
    // 48 x 96 sectors: 4,514 vertex records (each pole once) and 9,024 triangles, written as
    // three-cornered faces or, as most writers do, as four-cornered faces between the rings. The
    // points next to the poles lie some 4e-7 apart at a radius of 0.1 mm, 4e-9 at 1 µm; each is
    // a point of its own. The balls lie at the origin and away from it, as in an assembly.
    const int lat = 48, lon = 96;
    for (double r : {1e-4, 1e-5, 1e-6}) {
        for (const Na3DPoint& centre : {Na3DPoint(), Na3DPoint(0.0213, -0.0117, 0.0045)}) {
            for (bool quads : {false, true}) {
                SCOPED_TRACE(std::to_string(r) + (quads ? " quads" : " triangles") + " at " +
                             std::to_string(centre.x));
                std::vector<Na3DPoint> vertices = {centre + Na3DPoint(0, 0, r)};
                for (int i = 1; i < lat; ++i)
                    for (int j = 0; j < lon; ++j) {
                        const double th = M_PI * i / lat, ph = 2 * M_PI * j / lon;
                        vertices.push_back(centre + Na3DPoint(r * std::sin(th) * std::cos(ph),
                                                              r * std::sin(th) * std::sin(ph),
                                                              r * std::cos(th)));
                    }
                vertices.push_back(centre + Na3DPoint(0, 0, -r));
                // Vertex numbers count from 1.
                auto at = [&](int i, int j) {
                    if (i == 0) return 1;
                    if (i == lat) return static_cast<int>(vertices.size());
                    return 2 + (i - 1) * lon + j % lon;
                };
                std::vector<std::vector<int>> faces;
                for (int i = 0; i < lat; ++i)
                    for (int j = 0; j < lon; ++j) {
                        if (quads && i != 0 && i != lat - 1) {
                            faces.push_back(
                                {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
                            continue;
                        }
                        if (i != 0) faces.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                        if (i != lat - 1)
                            faces.push_back({at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
                    }
                ASSERT_EQ(vertices.size(), 4514u);
                DxfText dxf;
                dxf.section("ENTITIES");
                dxf.entity("POLYLINE").pair(8, "0").pair(66, "1").pair(70, "64");
                dxf.pair(71, std::to_string(vertices.size()))
                    .pair(72, std::to_string(faces.size()));
                for (const Na3DPoint& p : vertices)
                    dxf.entity("VERTEX").pair(8, "0").point(10, p.x, p.y, p.z).pair(70, "192");
                for (const auto& f : faces) {
                    dxf.entity("VERTEX").pair(8, "0").point(10, 0, 0, 0).pair(70, "128");
                    for (size_t k = 0; k < f.size(); ++k)
                        dxf.pair(71 + static_cast<int>(k), std::to_string(f[k]));
                }
                dxf.entity("SEQEND").endSection().end();
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("ball.dxf"));
                write(path, dxf.bytes());
                CTalvixDoc doc;
                const std::vector<Na3DViewTPolyMesh*> meshes = opened(doc, path);
                ASSERT_EQ(meshes.size(), 1u);
                expectWholeAndClosed(meshes[0]->getSolid(), 9024);
                EXPECT_EQ(meshes[0]->getSolid()->getPointCount(), 4514);
            }
        }
    }
}

}  // namespace

}  // namespace small_part_files_test_file
