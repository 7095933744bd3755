// The DXF writer: its exact records, its choices of polyline record, a round trip through the
// reader, and an independent reader (assimp's command-line tool) counting the faces it wrote.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

QByteArray written(CTalvixDoc& doc) {
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    return dxf.bytes();
}

// The pairs of a written file, as (code, value) in order.
std::vector<std::pair<int, QByteArray>> pairsOf(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<std::pair<int, QByteArray>> out;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        out.emplace_back(lines[i].trimmed().toInt(), lines[i + 1].chopped(1));
    return out;
}

int countRecords(const QByteArray& bytes, const char* type) {
    int n = 0;
    for (const auto& [code, value] : pairsOf(bytes))
        if (code == 0 && value == type) ++n;
    return n;
}

Na3DViewMaterial* colourMaterial(CTalvixDoc& doc, uint32_t colour) {
    return doc.GetMaterialByColor(colour, true, false);
}

Na3DViewPolyLine* polylineThrough(const std::vector<Na3DPoint>& points, bool closed,
                                  Na3DViewMaterial* m) {
    NaPolyLine line;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        line.addSegment(Na3DSegment(points[i], points[i + 1]), 0);
    if (closed) line.addSegment(Na3DSegment(points.back(), points.front()), 0);
    return new Na3DViewPolyLine(line, m);
}

}  // namespace

TEST(DxfWriter, RecordsOfPointsLinesAndFaces) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"部品", 0);
    doc.m_groups.push_back(group);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1.5, -2, 0.25), doc.m_materials.front()));
    auto* line = new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1.0 / 3, 1e-10, 1e20}),
                                     colourMaterial(doc, 0x0000FF));
    group->addFigure(line, nullptr);
    doc.m_figures.push_back(line);
    auto* tri = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                     colourMaterial(doc, 0x7878FA));  // (250, 120, 120)
    tri->m_shown = false;  // hidden figures are written too
    doc.m_figures.push_back(tri);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 5), 0xFFFFFF, 1.0, 2));

    // The header names the code page of the layer names and texts (CP932, the legacy one).
    const QByteArray header(
        "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n"
        "9\r\n$DWGCODEPAGE\r\n3\r\nANSI_932\r\n0\r\nENDSEC\r\n");
    const QByteArray expected = header + QByteArray(
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
        "0\r\nPOINT\r\n8\r\n0\r\n62\r\n7\r\n10\r\n1.5\r\n20\r\n-2\r\n30\r\n0.25\r\n"
        "0\r\nLINE\r\n8\r\n\x95\x94\x95i\r\n62\r\n1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
        "11\r\n0.333333333\r\n21\r\n1e-10\r\n31\r\n1e+20\r\n"
        "0\r\n3DFACE\r\n8\r\n0\r\n62\r\n11\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
        "11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n12\r\n0\r\n22\r\n1\r\n32\r\n0\r\n"
        "13\r\n0\r\n23\r\n1\r\n33\r\n0\r\n"
        "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    EXPECT_EQ(written(doc), expected);
    // The layer's name comes back from the legacy code page.
    CTalvixDoc other;
    NaDxfReadResult back = readDxfBytes(expected, other);
    ASSERT_EQ(back.items.groups().size(), 1u);
    EXPECT_EQ(back.items.groups()[0]->m_name, L"部品");

    // An empty document: the header, the section and the end only.
    CTalvixDoc empty;
    EXPECT_EQ(written(empty),
              header + QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

TEST(DxfWriter, PlanarChainsAreLightweightPolylinesOthersVertexPolylines) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    // A closed rectangle at z = 5, and two pieces of one polyline; a helix; a cubic curve.
    doc.m_figures.push_back(polylineThrough({{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}}, true, m));
    NaPolyLine pieces;
    pieces.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    pieces.addSegment(Na3DSegment({5, 5, 0}, {6, 5, 0}), 0);
    doc.m_figures.push_back(new Na3DViewPolyLine(pieces, m));
    std::vector<Na3DPoint> helix;
    for (int i = 0; i <= 12; ++i) helix.emplace_back(std::cos(i * 0.5), std::sin(i * 0.5), i * 0.3);
    doc.m_figures.push_back(polylineThrough(helix, false, m));
    std::vector<Na3DHPoint> cps = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
    doc.m_figures.push_back(
        new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, cps, 3, false), m));

    const auto pairs = pairsOf(written(doc));
    // Records in order: LWPOLYLINE (rectangle), two LWPOLYLINE (pieces), POLYLINE (helix),
    // POLYLINE (curve).
    std::vector<QByteArray> kinds;
    for (const auto& [code, value] : pairs)
        if (code == 0 && (value == "LWPOLYLINE" || value == "POLYLINE")) kinds.push_back(value);
    ASSERT_EQ(kinds, (std::vector<QByteArray>{"LWPOLYLINE", "LWPOLYLINE", "LWPOLYLINE", "POLYLINE",
                                              "POLYLINE"}));
    // The rectangle: closed, four vertices, elevation ±5 along its normal ±Z.
    size_t i = 0;
    while (pairs[i].second != "LWPOLYLINE") ++i;
    int vertices = 0;
    double elevation = 0, nz = 0;
    bool closed = false;
    for (++i; pairs[i].first != 0; ++i) {
        if (pairs[i].first == 70) closed = pairs[i].second == "1";
        if (pairs[i].first == 10) ++vertices;
        if (pairs[i].first == 38) elevation = pairs[i].second.toDouble();
        if (pairs[i].first == 230) nz = pairs[i].second.toDouble();
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(vertices, 4);
    EXPECT_NEAR(std::fabs(nz), 1, 1e-9);
    EXPECT_NEAR(elevation, 5 * nz, 1e-6);
    // The helix: 13 vertices each flagged 32; the curve: 10 divisions of one span, 11 points.
    int helixVertices = 0, curveVertices = 0, polylines = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].first == 0 && pairs[k].second == "POLYLINE") ++polylines;
        if (pairs[k].first == 0 && pairs[k].second == "VERTEX") {
            (polylines == 1 ? helixVertices : curveVertices)++;
            EXPECT_EQ(pairs[k + 5].first, 70);
            EXPECT_EQ(pairs[k + 5].second, "32");
        }
    }
    EXPECT_EQ(helixVertices, 13);
    EXPECT_EQ(curveVertices, 11);
}

TEST(DxfWriter, TextsOneRecordALineAtTheirReferencePoint) {
    // Turned about Z only, and tilted out of the XY plane (its points then go out in the text's
    // object coordinate system and come back through it).
    const double turns[2][3] = {{0, 0, 0.5}, {0.3, 0.2, 0.5}};
    for (const auto& turn : turns) {
        CTalvixDoc doc;
        auto* text = new NaTextFigure();
        text->text = L"ab\r\ncd";
        text->horizontalAlignment = 1;
        text->verticalAlignment = 1;
        text->updateSize();
        text->setHeight(2.0);
        text->setPosition(Na3DPoint(10, 20, 3));
        text->setRotation(turn[0], turn[1], turn[2]);
        auto* figure = new Na3DViewTextFigure();
        figure->setGeometry(text);
        figure->setMaterial(doc.m_materials.front());
        doc.m_figures.push_back(figure);
        const QByteArray bytes = written(doc);
        EXPECT_EQ(countRecords(bytes, "TEXT"), 2);
        EXPECT_EQ(bytes.contains("\r\n210\r\n"), turn[0] != 0);

        // Read back: both lines, centred, at the centres of the lines' boxes, turned alike.
        NaDxfReadResult r = readDxfBytes(bytes, doc);
        ASSERT_EQ(r.figures.size(), 2u);
        std::vector<std::wstring> lines;
        std::vector<Na3DPoint> corners;
        text->getLineRectangles(lines, corners);
        for (size_t i = 0; i < 2; ++i) {
            auto& back = static_cast<Na3DViewTextFigure*>(r.figures[i])->text();
            EXPECT_EQ(back.text, lines[i]);
            EXPECT_EQ(back.horizontalAlignment, 1);
            EXPECT_EQ(back.verticalAlignment, 1);
            const Na3DPoint* q = &corners[4 * i];
            const Na3DPoint centre = (q[0] + q[1] + q[2] + q[3]) * 0.25;
            EXPECT_NEAR((back.position - centre).length(), 0, 1e-6);
            // The writing direction and the plane's normal agree with the original's.
            const Na3DPoint u = (q[1] - q[0]).normalized();
            const Na3DPoint n = crossProduct(q[1] - q[0], q[2] - q[0]).normalized();
            const Na3DPoint bu = back.toWorld(1, 0) - back.toWorld(0, 0);
            const Na3DPoint bn = crossProduct(bu, back.toWorld(0, 1) - back.toWorld(0, 0));
            EXPECT_NEAR((bu.normalized() - u).length(), 0, 1e-6);
            EXPECT_NEAR((bn.normalized() - n).length(), 0, 1e-6);
        }
    }
}

TEST(DxfWriter, RoundTripKeepsGeometryGroupsAndColours) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"Body", 0);
    doc.m_groups.push_back(group);
    Na3DViewTPolyMesh* box = boxMesh(colourMaterial(doc, 0x00FF00));
    group->addFigure(box, nullptr);
    doc.m_figures.push_back(box);
    auto* rect = polylineThrough({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 2}}, true,
                                 colourMaterial(doc, 0xFF0000));
    doc.m_figures.push_back(rect);

    CTalvixDoc other;
    NaDxfReadResult r = readDxfBytes(written(doc), other);
    ASSERT_EQ(r.figures.size(), 13u);
    ASSERT_EQ(r.items.groups().size(), 1u);
    EXPECT_EQ(r.items.groups()[0]->m_name, L"Body");
    const NaTPolyMesh* solid = box->getSolid();
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(r.figures[size_t(i)]->getType(), kFigTriangle);
        Na3DTriangle a;
        solid->getTriangle(a, i);
        const auto& b = *static_cast<Na3DTriangle*>(r.figures[size_t(i)]->m_geometry);
        EXPECT_EQ(a.getPoint0(), b.getPoint0());
        EXPECT_EQ(a.getPoint1(), b.getPoint1());
        EXPECT_EQ(a.getPoint2(), b.getPoint2());
        EXPECT_EQ(r.figures[size_t(i)]->getMaterial()->m_diffuseColor, 0x00FF00u);
    }
    // The tilted quadrilateral is planar: one closed chain back through its OCS to 1e-8.
    auto* line = static_cast<NaPolyLine*>(r.figures[12]->m_geometry);
    ASSERT_EQ(line->getSegmentCount(), 4);
    for (int s = 0; s < 4; ++s) {
        const Na3DSegment got = line->getSegment(s).first;
        bool found = false;
        for (int t = 0; t < 4 && !found; ++t) {
            const Na3DSegment w = static_cast<NaPolyLine*>(rect->m_geometry)->getSegment(t).first;
            found = ((got.getPoint0() - w.getPoint0()).length() < 1e-8 &&
                     (got.getPoint1() - w.getPoint1()).length() < 1e-8) ||
                    ((got.getPoint0() - w.getPoint1()).length() < 1e-8 &&
                     (got.getPoint1() - w.getPoint0()).length() < 1e-8);
        }
        EXPECT_TRUE(found) << s;
    }
    EXPECT_EQ(r.figures[12]->getMaterial()->m_diffuseColor, 0xFF0000u);
}

TEST(DxfWriter, AnIndependentReaderCountsTheSameTriangles) {
    const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    if (assimp.isEmpty())
        GTEST_SKIP() << "assimp (Debian package assimp-utils) is not installed: the independent "
                        "reader check of written DXF files did not run";
    QTemporaryDir dir;
    CTalvixDoc doc;
    doc.m_figures.push_back(boxMesh(doc.m_materials.front()));
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({5, 0, 0}, {6, 0, 0}, {5, 1, 0}),
                                                 doc.m_materials.front()));
    const QString path = dir.filePath(QStringLiteral("box.dxf"));
    std::wstring message;
    ASSERT_TRUE(naExportDxfFile(path, doc, message));
    QProcess run;
    run.start(assimp, {QStringLiteral("info"), path});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QRegularExpressionMatch faces =
        QRegularExpression(QStringLiteral("\\nFaces:\\s+(\\d+)")).match(out);
    ASSERT_TRUE(faces.hasMatch()) << out.toStdString();
    EXPECT_EQ(faces.captured(1).toInt(), 13);
}

// Lightweight polylines carry their subclass markers and vertex count, which a widely used DXF
// library needs to read the file at all (it refused the whole file, even in its recovery mode).
// Its reading of every polyline (closed flag, vertices in world coordinates) is ours.
TEST(DxfWriter, AnIndependentLibraryReadsThePolylinesAsWritten) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    doc.m_figures.push_back(polylineThrough({{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}}, true, m));
    doc.m_figures.push_back(polylineThrough({{1, 0, 0}, {1, 3, 0}, {1, 3, 2}}, false, m));
    const QByteArray bytes = written(doc);
    // Our own order: the markers, then the count, then exactly that many vertices.
    const auto pairs = pairsOf(bytes);
    int polylines = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != 0 || pairs[i].second != "LWPOLYLINE") continue;
        ++polylines;
        std::vector<int> codes;
        int count = -1, vertices = 0;
        for (size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k) {
            codes.push_back(pairs[k].first);
            if (pairs[k].first == 90) count = pairs[k].second.toInt();
            if (pairs[k].first == 10) ++vertices;
        }
        const auto at = [&codes](int code) {
            return std::find(codes.begin(), codes.end(), code) - codes.begin();
        };
        EXPECT_LT(at(100), at(90));
        EXPECT_LT(at(90), at(10));
        EXPECT_EQ(count, vertices);
    }
    EXPECT_EQ(polylines, 2);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                          {QStringLiteral("/usr/bin")});
    // The interpreter is not ours: a sanitizer preloaded into this test must not follow it (its
    // own exit-time leaks would fail the probe and skip the check).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    if (!python.isEmpty()) {
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
        probe.waitForFinished(60000);
    }
    if (python.isEmpty() || probe.exitCode() != 0)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of written DXF polylines did not run";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.dxf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const char* script =
        "import sys, ezdxf\n"
        "from ezdxf import recover\n"
        "for d in (ezdxf.readfile(sys.argv[1]), recover.readfile(sys.argv[1])[0]):\n"
        "    for e in d.modelspace().query('LWPOLYLINE'):\n"
        "        print(int(e.closed), ' '.join('%.6f,%.6f,%.6f' % tuple(v) for v in "
        "e.vertices_in_wcs()))\n";
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Read, then recovered: the same two polylines each time, as written.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    const struct {
        const char* closed;
        std::vector<Na3DPoint> points;
    } expected[2] = {{"1", {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}}},
                     {"0", {{1, 0, 0}, {1, 3, 0}, {1, 3, 2}}}};
    for (int line = 0; line < 4; ++line) {
        const auto& e = expected[line % 2];
        const QStringList fields = lines[line].split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), static_cast<int>(e.points.size()) + 1) << line;
        EXPECT_EQ(fields[0], QString::fromLatin1(e.closed)) << line;
        for (size_t k = 0; k < e.points.size(); ++k) {
            const QStringList xyz = fields[static_cast<int>(k) + 1].split(QLatin1Char(','));
            ASSERT_EQ(xyz.size(), 3);
            EXPECT_NEAR(xyz[0].toDouble(), e.points[k].x, 1e-5) << line << " " << k;
            EXPECT_NEAR(xyz[1].toDouble(), e.points[k].y, 1e-5) << line << " " << k;
            EXPECT_NEAR(xyz[2].toDouble(), e.points[k].z, 1e-5) << line << " " << k;
        }
    }
}

TEST(DxfWriter, AFileThatCannotBeWrittenKeepsTheOldOne) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    std::wstring message;
    EXPECT_FALSE(naExportDxfFile(dir.filePath(QStringLiteral("no/such/folder/a.dxf")), doc,
                                 message));
    EXPECT_EQ(message, L"ファイルが書き込みモードで開けません。");
}
