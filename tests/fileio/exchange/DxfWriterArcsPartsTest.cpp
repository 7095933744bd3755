// The DXF writer on arcs, circles and part references: each comes back from our reader, and from
// an independent DXF library, where the document had it; what the file cannot hold is counted.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"

namespace {

constexpr double kArcPi = 3.14159265358979323846;

QByteArray arcPartBytes(CTalvixDoc& doc, NaDxfLeftOut* leftOut = nullptr) {
    NaDxfWriter dxf;
    const NaDxfLeftOut left = naWriteDxfDocument(dxf, doc);
    if (leftOut) *leftOut = left;
    return dxf.bytes();
}

// One entity of a written file: its type and its pairs in order.
struct ArcPartRecord {
    QByteArray type;
    std::vector<std::pair<int, QByteArray>> pairs;
    double real(int code) const {
        for (const auto& [c, v] : pairs)
            if (c == code) return v.toDouble();
        return std::nan("");
    }
    Na3DPoint point(int code) const { return {real(code), real(code + 10), real(code + 20)}; }
    bool has(int code) const {
        for (const auto& p : pairs)
            if (p.first == code) return true;
        return false;
    }
};

std::vector<ArcPartRecord> arcPartRecords(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<ArcPartRecord> out;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == 0)
            out.push_back({value, {}});
        else if (!out.empty())
            out.back().pairs.emplace_back(code, value);
    }
    // From the ENTITIES section on: the header before it only names the code page.
    const auto entities = std::find_if(out.begin(), out.end(), [](const ArcPartRecord& r) {
        return r.type == "SECTION" && !r.pairs.empty() && r.pairs[0].second == "ENTITIES";
    });
    out.erase(out.begin(), entities);
    return out;
}

// The point of an arc at `fraction` of its sweep.
Na3DPoint arcPointAt(const Na3DArc& a, double fraction) {
    const Na3DPoint n = a.getNormal().normalized();
    const double phi = a.getAngle() * fraction;
    return a.getCenter() + a.getStartVector() * std::cos(phi) +
           crossProduct(n, a.getStartVector()) * std::sin(phi);
}

// The same set of points on the circle: start, middle and end, or end, middle and start.
void expectSameArc(const Na3DArc& want, const Na3DArc& got, double tolerance, const char* label) {
    EXPECT_LT((want.getCenter() - got.getCenter()).length(), tolerance) << label;
    EXPECT_NEAR(want.getRadius(), got.getRadius(), tolerance) << label;
    EXPECT_NEAR(std::fabs(want.getAngle()), std::fabs(got.getAngle()), 1e-7) << label;
    EXPECT_LT((arcPointAt(want, 0.5) - arcPointAt(got, 0.5)).length(), tolerance) << label;
    const bool forward = (arcPointAt(want, 0) - arcPointAt(got, 0)).length() < tolerance &&
                         (arcPointAt(want, 1) - arcPointAt(got, 1)).length() < tolerance;
    const bool backward = (arcPointAt(want, 0) - arcPointAt(got, 1)).length() < tolerance &&
                          (arcPointAt(want, 1) - arcPointAt(got, 0)).length() < tolerance;
    EXPECT_TRUE(forward || backward) << label;
}

Na3DPoint arcPerpendicular(const Na3DPoint& n, double length) {
    const Na3DPoint a = std::fabs(n.x) < 0.9 ? Na3DPoint(1, 0, 0) : Na3DPoint(0, 1, 0);
    return crossProduct(n, a).normalized() * length;
}

struct ArcCase {
    const char* label;
    Na3DPoint centre;
    Na3DPoint normal;
    double radius;
    double sweep;
    const char* record;
};

const ArcCase kArcCases[] = {
    {"counter-clockwise in XY", {1, 2, 3}, {0, 0, 1}, 2, kArcPi / 2, "ARC"},
    {"clockwise in XY", {0, 0, 0}, {0, 0, 1}, 3, -2.0, "ARC"},
    {"tilted plane", {5, -1, 2}, {1, 1, 1}, 1.5, 1.0, "ARC"},
    {"almost facing down", {0, 0, -4}, {0.001, 0.002, -1}, 0.25, 3.0, "ARC"},
    {"full circle in XZ", {0, 0, 4}, {0, 1, 0}, 1.5, 2 * kArcPi, "CIRCLE"},
    {"full circle clockwise", {7, 7, 7}, {0, -3, 4}, 10, -2 * kArcPi, "CIRCLE"},
};

std::vector<Na3DArc> arcCaseArcs() {
    std::vector<Na3DArc> arcs;
    for (const ArcCase& c : kArcCases) {
        const Na3DPoint n = c.normal.normalized();
        arcs.emplace_back(c.centre, n, arcPerpendicular(n, c.radius), c.sweep);
    }
    return arcs;
}

// Runs `script` with the file's path under a Python that has ezdxf; empty when there is none.
QStringList arcPartEzdxf(const QByteArray& bytes, const char* script) {
    const EzdxfRun run = runEzdxf(bytes, script);
    EXPECT_TRUE(!run.available || run.exitCode == 0) << run.errors.toStdString();
    return run.lines;
}

Na3DPoint arcPartParsePoint(const QString& text) {
    const QStringList xyz = text.split(QLatin1Char(','));
    if (xyz.size() != 3) return Na3DPoint(NAN, NAN, NAN);
    return {xyz[0].toDouble(), xyz[1].toDouble(), xyz[2].toDouble()};
}

Na3DPoint placedBy(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

}  // namespace

// Arcs and circles in any plane and either turning sense: ARC or CIRCLE in the object
// coordinate system of their normal, read back by our reader onto the same points.
TEST(DxfWriterArcs, ArcsAndCirclesComeBackOnTheirPoints) {
    CTalvixDoc doc;
    const std::vector<Na3DArc> arcs = arcCaseArcs();
    for (const Na3DArc& a : arcs) doc.m_figures.push_back(new Na3DViewArc(a, doc.m_materials.front()));
    NaDxfLeftOut leftOut;
    const QByteArray bytes = arcPartBytes(doc, &leftOut);
    EXPECT_TRUE(leftOut.empty());

    const std::vector<ArcPartRecord> records = arcPartRecords(bytes);
    ASSERT_EQ(records.size(), 1 + arcs.size() + 2);  // SECTION, the arcs, ENDSEC, EOF
    for (size_t i = 0; i < arcs.size(); ++i) {
        const ArcPartRecord& r = records[i + 1];
        EXPECT_EQ(r.type, kArcCases[i].record) << kArcCases[i].label;
        // The format's arcs turn counter-clockwise about their extrusion; the angles are in
        // 0 to 360 at the start, and the end lies beyond the start.
        if (r.type == "ARC") {
            EXPECT_GE(r.real(50), 0) << kArcCases[i].label;
            EXPECT_LT(r.real(50), 360) << kArcCases[i].label;
            EXPECT_NEAR(r.real(51) - r.real(50), std::fabs(kArcCases[i].sweep) * 180 / kArcPi, 1e-6)
                << kArcCases[i].label;
        }
        // An extrusion is written only off the world's XY plane.
        EXPECT_EQ(r.has(210), i != 0) << kArcCases[i].label;
    }

    CTalvixDoc other;
    NaDxfReadResult back = readDxfBytes(bytes, other);
    ASSERT_EQ(back.figures.size(), arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
        ASSERT_EQ(back.figures[i]->getType(), kFigArc) << kArcCases[i].label;
        const Na3DArc& got = static_cast<Na3DViewArc*>(back.figures[i])->arc();
        if (arcs[i].isFullCircle()) {
            // A circle starts where the format's frame puts angle 0.
            EXPECT_TRUE(got.isFullCircle()) << kArcCases[i].label;
            EXPECT_LT((got.getCenter() - arcs[i].getCenter()).length(), 1e-7) << kArcCases[i].label;
            EXPECT_NEAR(got.getRadius(), arcs[i].getRadius(), 1e-7) << kArcCases[i].label;
            EXPECT_NEAR(std::fabs(dotProduct(got.getNormal(), arcs[i].getNormal())), 1, 1e-9)
                << kArcCases[i].label;
            continue;
        }
        expectSameArc(arcs[i], got, 1e-7, kArcCases[i].label);
    }
}

TEST(DxfWriterArcs, AnIndependentLibraryPutsTheArcsWhereTheyWere) {
    CTalvixDoc doc;
    const std::vector<Na3DArc> arcs = arcCaseArcs();
    for (const Na3DArc& a : arcs) doc.m_figures.push_back(new Na3DViewArc(a, doc.m_materials.front()));
    // For each arc or circle: its centre, radius and the points at 0, 1/4 and 1/2 of its own
    // parameter range, all in world coordinates.
    const char* script =
        "import sys, ezdxf, math\n"
        "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        "    ocs = e.ocs()\n"
        "    if e.dxftype() == 'ARC':\n"
        "        a0, a1 = e.dxf.start_angle, e.dxf.end_angle\n"
        "    else:\n"
        "        a0, a1 = 0.0, 360.0\n"
        "    span = (a1 - a0) % 360 or 360\n"
        "    pts = list(e.vertices([a0, a0 + span / 2, a0 + span]))\n"
        "    c = ocs.to_wcs(e.dxf.center)\n"
        "    print(e.dxftype(), '%.12f,%.12f,%.12f' % tuple(c), '%.12f' % e.dxf.radius,\n"
        "          ' '.join('%.12f,%.12f,%.12f' % tuple(p) for p in pts))\n";
    const QStringList lines = arcPartEzdxf(arcPartBytes(doc), script);
    if (lines.isEmpty())
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of written arcs did not run";
    ASSERT_EQ(lines.size(), static_cast<int>(arcs.size())) << lines.join('\n').toStdString();
    for (size_t i = 0; i < arcs.size(); ++i) {
        const QStringList f = lines[static_cast<int>(i)].split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 6) << kArcCases[i].label;
        EXPECT_EQ(f[0], QString::fromLatin1(kArcCases[i].record)) << kArcCases[i].label;
        EXPECT_LT((arcPartParsePoint(f[1]) - arcs[i].getCenter()).length(), 1e-7)
            << kArcCases[i].label;
        EXPECT_NEAR(f[2].toDouble(), arcs[i].getRadius(), 1e-7) << kArcCases[i].label;
        if (f[0] != QLatin1String("ARC")) {
            // A circle: every point on it, in its plane.
            for (int k = 3; k < 6; ++k) {
                const Na3DPoint d = arcPartParsePoint(f[k]) - arcs[i].getCenter();
                EXPECT_NEAR(d.length(), arcs[i].getRadius(), 1e-7) << kArcCases[i].label;
                EXPECT_NEAR(dotProduct(d, arcs[i].getNormal()), 0, 1e-7) << kArcCases[i].label;
            }
            continue;
        }
        const Na3DPoint s = arcPartParsePoint(f[3]), m = arcPartParsePoint(f[4]),
                        e = arcPartParsePoint(f[5]);
        EXPECT_LT((m - arcPointAt(arcs[i], 0.5)).length(), 1e-7) << kArcCases[i].label;
        const bool forward = (s - arcPointAt(arcs[i], 0)).length() < 1e-7 &&
                             (e - arcPointAt(arcs[i], 1)).length() < 1e-7;
        const bool backward = (s - arcPointAt(arcs[i], 1)).length() < 1e-7 &&
                              (e - arcPointAt(arcs[i], 0)).length() < 1e-7;
        EXPECT_TRUE(forward || backward) << kArcCases[i].label;
    }
}

// A part reference becomes the figures of its part where it shows them: its nested references
// too, each through the product of the placements, on the reference's layer with the figures'
// own colours. A part that refers to itself ends.
TEST(DxfWriterParts, ReferencesAreWrittenAsThePlacedFigures) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    auto* inner = new Na3DViewFigureBlock;
    inner->m_name = L"inner";
    inner->setFigures({new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m)},
                      false);
    auto* outer = new Na3DViewFigureBlock;
    outer->m_name = L"outer";
    auto* nested = new Na3DViewBlockRef;
    nested->setGeometry(new NaBlockRef(inner));
    nested->blockRef()->setTransformParams(0, 0, 1, 0, 0, 0, 1, 1, 1);
    // The part also refers to itself: that reference gives nothing more.
    auto* loop = new Na3DViewBlockRef;
    loop->setGeometry(new NaBlockRef(outer));
    outer->setFigures({new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), m),
                       new Na3DViewArc(Na3DArc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kArcPi / 2), m),
                       nested, loop},
                      false);
    doc.m_parts = {inner, outer};

    auto* group = new Na3DViewFigureGroup(L"Parts", 0);
    doc.m_groups.push_back(group);
    auto* placed = new Na3DViewBlockRef;
    placed->setGeometry(new NaBlockRef(outer));
    placed->blockRef()->setTransformParams(10, 0, 0, 0, 0, kArcPi / 2, 2, 2, 2);
    group->addFigure(placed, nullptr);
    doc.m_figures.push_back(placed);
    // Stretched along one axis, the arc is no longer circular.
    auto* stretched = new Na3DViewBlockRef;
    stretched->setGeometry(new NaBlockRef(outer));
    stretched->blockRef()->setTransformParams(0, 0, 0, 0, 0, 0, 1, 3, 1);
    doc.m_figures.push_back(stretched);

    NaDxfLeftOut leftOut;
    const QByteArray bytes = arcPartBytes(doc, &leftOut);
    EXPECT_TRUE(leftOut.empty());
    std::vector<ArcPartRecord> records = arcPartRecords(bytes);
    std::vector<QByteArray> types;
    for (const ArcPartRecord& r : records) types.push_back(r.type);
    const std::vector<QByteArray> expected = {
        "SECTION", "LINE", "ARC", "3DFACE", "LINE", "POLYLINE"};
    ASSERT_GE(types.size(), expected.size());
    EXPECT_EQ(std::vector<QByteArray>(types.begin(), types.begin() + 6), expected);
    EXPECT_EQ(types[types.size() - 3], "3DFACE");

    const Na3DTMatrix& p = placed->blockRef()->getMatrix();
    const ArcPartRecord& line = records[1];
    EXPECT_EQ(line.pairs[0], std::make_pair(8, QByteArray("Parts")));
    EXPECT_LT((line.point(10) - placedBy(p, {0, 0, 0})).length(), 1e-9);
    EXPECT_LT((line.point(11) - placedBy(p, {1, 0, 0})).length(), 1e-9);
    EXPECT_NEAR((line.point(11) - line.point(10)).length(), 2, 1e-9);
    // The nested part lies one unit up in the outer part, two in the world.
    const ArcPartRecord& face = records[3];
    EXPECT_EQ(face.pairs[0], std::make_pair(8, QByteArray("Parts")));
    EXPECT_LT((face.point(10) - placedBy(p, {0, 0, 1})).length(), 1e-9);
    EXPECT_LT((face.point(11) - placedBy(p, {1, 0, 1})).length(), 1e-9);
    EXPECT_LT((face.point(12) - placedBy(p, {0, 1, 1})).length(), 1e-9);
    EXPECT_NEAR(face.point(10).z, 2, 1e-9);

    // Our reader: the arc turned and doubled with the rest.
    CTalvixDoc other;
    NaDxfReadResult back = readDxfBytes(bytes, other);
    std::vector<Na3DViewFigureBase*> readArcs = figuresOfType(back, kFigArc);
    ASSERT_EQ(readArcs.size(), 1u);
    const Na3DPoint c = placedBy(p, {0, 0, 0});
    const Na3DPoint s = placedBy(p, {1, 0, 0}) - c, t = placedBy(p, {0, 1, 0}) - c;
    expectSameArc(Na3DArc(c, crossProduct(s, t).normalized(), s, kArcPi / 2),
                  static_cast<Na3DViewArc*>(readArcs[0])->arc(), 1e-9, "placed arc");

    // The stretched arc: a polyline on the ellipse the view shows, (cos t, 3 sin t, 0).
    const ArcPartRecord* polyline = nullptr;
    size_t vertices = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].type == "POLYLINE") polyline = &records[i];
        if (polyline && records[i].type == "VERTEX") {
            const Na3DPoint v = records[i].point(10);
            EXPECT_NEAR(v.x * v.x + v.y * v.y / 9, 1, 1e-7);  // nine digits a coordinate
            EXPECT_GE(v.x, -1e-9);
            EXPECT_GE(v.y, -1e-9);
            ++vertices;
        }
    }
    ASSERT_NE(polyline, nullptr);
    EXPECT_GT(vertices, 8u);
}

// Figures the format has no record for are counted by kind, inside parts too, and the export
// says so after writing the rest; a drawing that is written whole says nothing.
TEST(DxfWriterParts, WhatIsLeftOutIsCountedAndTold) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 5), 0xFFFFFF, 1.0, 2));
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 6), 0xFFFFFF, 1.0, 2));
    auto* part = new Na3DViewFigureBlock;
    part->setFigures({new Na3DViewLight(Na3DPoint(0, 0, 1), 0xFFFFFF, 1.0, 2),
                      new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}),
                                          doc.m_materials.front())},
                     false);
    doc.m_parts.push_back(part);
    auto* reference = new Na3DViewBlockRef;
    reference->setGeometry(new NaBlockRef(part));
    doc.m_figures.push_back(reference);

    NaDxfLeftOut leftOut;
    const QByteArray bytes = arcPartBytes(doc, &leftOut);
    EXPECT_EQ(leftOut, (NaDxfLeftOut{{static_cast<int>(kFigLight), 3}}));
    EXPECT_EQ(arcPartRecords(bytes).size(), 4u);  // SECTION, the part's LINE, ENDSEC, EOF

    std::wstring message;
    ASSERT_TRUE(naExportDxfFile(dir.filePath(QStringLiteral("a.dxf")), doc, message));
    EXPECT_EQ(message, L"次の図形はDXFで表せないため、書き出されていません。\n光源：3個");

    CTalvixDoc whole;
    whole.m_figures.push_back(
        new Na3DViewArc(Na3DArc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0), whole.m_materials.front()));
    ASSERT_TRUE(naExportDxfFile(dir.filePath(QStringLiteral("b.dxf")), whole, message));
    EXPECT_TRUE(message.empty());
}
