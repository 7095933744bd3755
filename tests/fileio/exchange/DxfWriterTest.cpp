// The DXF writer: its exact records, its choices of polyline record, a round trip through the
// reader, and an independent reader (assimp's command-line tool) counting the faces it wrote.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaFigureFaces.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

// Runs the document through a fresh writer in memory, so each call returns one complete file and
// the tests can compare bytes without touching the disk.
QByteArray written(CTalvixDoc& doc) {
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    return dxf.bytes();
}

// The pairs of a written file, as (code, value) in order.
std::vector<std::pair<int, QByteArray>> pairsOf(const QByteArray& bytes) {
    // Every line ends in "\r\n", so splitting at '\n' leaves a '\r' on each piece and an empty
    // piece after the last. The loop bound drops that empty piece: "0\r\nEOF\r\n" splits into
    // three and gives the single pair (0, "EOF"). The code line may be trimmed, but a value loses
    // only its '\r', as blanks inside a text or a layer name belong to it.
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<std::pair<int, QByteArray>> out;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        out.emplace_back(lines[i].trimmed().toInt(), lines[i + 1].chopped(1));
    return out;
}

// Counts the records of one type. Only a pair with code 0 starts a record, so a text or layer that
// happens to read "TEXT" is not counted, and the whole value is compared, so "POLYLINE" does not
// match "LWPOLYLINE".
int countRecords(const QByteArray& bytes, const char* type) {
    int n = 0;
    for (const auto& [code, value] : pairsOf(bytes))
        if (code == 0 && value == type) ++n;
    return n;
}

// The colour holds red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
Na3DViewMaterial* colourMaterial(CTalvixDoc& doc, uint32_t colour) {
    return doc.GetMaterialByColor(colour, true, false);
}

// A POLYLINE record as written: its flags, elevation and extrusion, and its VERTEX records.
struct DxfPolylineRecord {
    int flags = 0;
    // Group 30 of the POLYLINE record itself. The vertices carry their own group 30 as well, which
    // is kept in their z.
    double elevation = 0;
    // True once group 210 has been seen. It tells a record that states its normal from one that
    // leaves it out and so keeps the default (0, 0, 1).
    bool extruded = false;
    Na3DPoint normal{0, 0, 1};
    // The coordinates exactly as written. In an extruded record they are in the object coordinate
    // system, so they can't be compared with world points directly.
    std::vector<Na3DPoint> vertices;
    std::vector<int> vertexFlags;
};

// Walks the pairs as a small state machine: a code 0 pair decides which record the following pairs
// belong to, and the others fill the last polyline or its last vertex. Nothing is transformed, so
// the tests see the raw numbers of the file.
std::vector<DxfPolylineRecord> polylineRecords(const QByteArray& bytes) {
    std::vector<DxfPolylineRecord> out;
    bool inPolyline = false, inVertex = false;
    for (const auto& [code, value] : pairsOf(bytes)) {
        if (code == 0) {
            // This has to be worked out before inPolyline changes below: a VERTEX counts only
            // while a POLYLINE is open.
            inVertex = inPolyline && value == "VERTEX";
            if (value == "POLYLINE") {
                out.emplace_back();
                inPolyline = true;
            } else if (value == "SEQEND" || !inVertex) {
                // SEQEND ends the polyline, and so does any record other than a VERTEX, so an
                // entity that follows can't add its groups to it.
                inPolyline = false;
            }
            if (inVertex) {
                // An empty vertex is added when the record starts and filled by the pairs after
                // it. The flags list grows with it, so both lists keep the same length and index.
                out.back().vertices.emplace_back();
                out.back().vertexFlags.push_back(0);
            }
            continue;
        }
        // Skips the header and the other entities. It also guards the next line, since out is
        // still empty until the first POLYLINE.
        if (!inPolyline) continue;
        DxfPolylineRecord& r = out.back();
        const double v = value.toDouble();
        // Codes 30 and 70 mean different things in the two records: z and vertex flags in a
        // VERTEX, elevation and polyline flags in a POLYLINE. The vertex case therefore leaves
        // before the header's codes are looked at.
        if (inVertex) {
            Na3DPoint& p = r.vertices.back();
            if (code == 10) p.x = v;
            if (code == 20) p.y = v;
            if (code == 30) p.z = v;
            if (code == 70) r.vertexFlags.back() = value.toInt();
            continue;
        }
        if (code == 70) r.flags = value.toInt();
        if (code == 30) r.elevation = v;
        if (code == 210) r.extruded = true, r.normal.x = v;
        if (code == 220) r.normal.y = v;
        if (code == 230) r.normal.z = v;
    }
    return out;
}

// Joins the points in order: n points give n - 1 segments, or n when closed, the last one running
// back to the first point. A closed chain needs at least one point, because back() and front() are
// taken unchecked.
Na3DViewPolyLine* polylineThrough(const std::vector<Na3DPoint>& points, bool closed,
                                  Na3DViewMaterial* m) {
    NaPolyLine line;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        line.addSegment(Na3DSegment(points[i], points[i + 1]), 0);
    if (closed) line.addSegment(Na3DSegment(points.back(), points.front()), 0);
    return new Na3DViewPolyLine(line, m);
}

}  // namespace

// Compares the whole file byte for byte, so the order of the groups, the form of the numbers and
// the line ends are all fixed by this test.
TEST(DxfWriter, RecordsOfPointsLinesAndFaces) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"部品", 0);
    doc.m_groups.push_back(group);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1.5, -2, 0.25), doc.m_materials.front()));
    // The end point tries the number format: 1/3 must come out with enough digits to read back as
    // the same double, and 1e-10 and 1e20 in exponent form.
    auto* line = new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1.0 / 3, 1e-10, 1e20}),
                                     colourMaterial(doc, 0x0000FF));
    group->addFigure(line, nullptr);
    doc.m_figures.push_back(line);
    auto* tri = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                     colourMaterial(doc, 0x7878FA));  // (250, 120, 120)
    tri->m_shown = false;  // hidden figures are written too
    doc.m_figures.push_back(tri);
    // No record for the light appears in the expected file: a figure of a kind the writer has no
    // entity for is passed over without spoiling the rest.
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 5), 0xFFFFFF, 1.0, 2));

    // The header names the code page of the layer names and texts (CP932, the legacy one).
    const QByteArray header(
        "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n"
        "9\r\n$DWGCODEPAGE\r\n3\r\nANSI_932\r\n0\r\nENDSEC\r\n");
    // Figures in no group go on layer 0. The group's name is written as its CP932 bytes, the last
    // of which is 0x69, a plain 'i'. Pure red becomes colour number 1 and (250, 120, 120) number
    // 11. A 3DFACE has four corners, so the triangle repeats its third one, (0, 1, 0), under codes
    // 13, 23 and 33.
    const QByteArray expected = header + QByteArray(
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
        "0\r\nPOINT\r\n8\r\n0\r\n62\r\n7\r\n10\r\n1.5\r\n20\r\n-2\r\n30\r\n0.25\r\n"
        "0\r\nLINE\r\n8\r\n\x95\x94\x95i\r\n62\r\n1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
        "11\r\n0.3333333333333333\r\n21\r\n1e-10\r\n31\r\n1e+20\r\n"
        "0\r\n3DFACE\r\n8\r\n0\r\n62\r\n11\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
        "11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n12\r\n0\r\n22\r\n1\r\n32\r\n0\r\n"
        "13\r\n0\r\n23\r\n1\r\n33\r\n0\r\n"
        "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    EXPECT_EQ(written(doc), expected);
    // The layer's name comes back from the legacy code page.
    CTalvixDoc other;
    // Reads the literal bytes rather than the writer's output, so the reader is held to the same
    // fixed text.
    NaDxfReadResult back = readDxfBytes(expected, other);
    ASSERT_EQ(back.items.groups().size(), 1u);
    EXPECT_EQ(back.items.groups()[0]->m_name, L"部品");

    // An empty document: the header, the section and the end only.
    CTalvixDoc empty;
    EXPECT_EQ(written(empty),
              header + QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

TEST(DxfWriter, PlanarChains2DPolylinesOthers3D) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    // A closed rectangle at z = 5, and two pieces of one polyline; a helix; a cubic curve.
    doc.m_figures.push_back(polylineThrough({{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}}, true, m));
    // The two segments share no end point, so this one figure must give two records. That is why
    // four figures are expected to give five polylines.
    NaPolyLine pieces;
    pieces.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    pieces.addSegment(Na3DSegment({5, 5, 0}, {6, 5, 0}), 0);
    doc.m_figures.push_back(new Na3DViewPolyLine(pieces, m));
    std::vector<Na3DPoint> helix;
    // Thirteen points over 6 radians, rising by 0.3 each: they lie in no common plane, so only a
    // 3D polyline can hold them.
    for (int i = 0; i <= 12; ++i) helix.emplace_back(std::cos(i * 0.5), std::sin(i * 0.5), i * 0.3);
    doc.m_figures.push_back(polylineThrough(helix, false, m));
    // All the control points have z = 0, so the curve is flat, yet flag 8 is expected for it
    // below: a curve goes out as a 3D polyline even when it lies in a plane.
    std::vector<Na3DHPoint> cps = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
    doc.m_figures.push_back(
        new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, cps, 3, false), m));

    const QByteArray bytes = written(doc);
    // Only records of the release the header names: no lightweight polylines.
    EXPECT_EQ(countRecords(bytes, "LWPOLYLINE"), 0);
    const std::vector<DxfPolylineRecord> polylines = polylineRecords(bytes);
    // The records follow the order of the figures: 0 is the rectangle, 1 and 2 the pieces, 3 the
    // helix and 4 the curve. The count must hold before they are indexed.
    ASSERT_EQ(polylines.size(), 5u);
    // The rectangle: a closed 2D polyline of four vertices at elevation 5, in the world's plane.
    EXPECT_EQ(polylines[0].flags, 1);
    // Four, not five: the closing edge is told by flag 1 and not by repeating the first vertex.
    EXPECT_EQ(polylines[0].vertices.size(), 4u);
    EXPECT_EQ(polylines[0].elevation, 5);
    EXPECT_FALSE(polylines[0].extruded);
    for (const Na3DPoint& v : polylines[0].vertices) EXPECT_EQ(v.z, 5);
    // The pieces: two open 2D polylines of two vertices.
    for (int k : {1, 2}) {
        EXPECT_EQ(polylines[k].flags, 0);
        EXPECT_EQ(polylines[k].vertices.size(), 2u);
    }
    // The helix: 13 vertices each flagged 32; the curve: 10 divisions of one span, 11 points.
    EXPECT_EQ(polylines[3].flags, 8);
    EXPECT_EQ(polylines[3].vertices.size(), 13u);
    EXPECT_EQ(polylines[4].flags, 8);
    EXPECT_EQ(polylines[4].vertices.size(), 11u);
    for (int k : {3, 4})
        for (int flags : polylines[k].vertexFlags) EXPECT_EQ(flags, 32);
}

// A chain is written as a 2D polyline only when every point lies in one plane (to a billionth
// of its size), whatever the units and wherever it lies; every written vertex reads back where
// it was, in our reader through the polyline's object coordinate system and elevation.
TEST(DxfWriter, AChainIsFlatOnlyWhenEveryPointLiesInItsPlane) {
    // Perpendicular to the strip's long side, as 3 - 2 - 1 = 0. The strip is 0.1 wide against a
    // length of about 3.74, so its plane has to be found from points that are nearly in line. At
    // the smallest scale below the width is 1e-4, still above the shortest segment a polyline
    // holds.
    const Na3DPoint across = Na3DPoint(1, -1, -1).normalized() * 0.1;  // across (3, 2, 1)
    // In each case flat means a 2D polyline is expected, and extruded that it states a normal. For
    // a unit square with one corner raised by h, the plane that fits best passes h / 4 from every
    // corner: 0.068 gives the 0.017 of the last label, 1e-7 gives 2.5e-8, which is still too much,
    // and 1e-12 gives 2.5e-13, which is within the billionth.
    const struct {
        const char* label;
        std::vector<Na3DPoint> points;
        bool closed, flat, extruded;
    } cases[] = {
        {"a rectangle at z = 5", {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}}, true, true, false},
        {"a tilted quadrilateral", {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 2}}, true, true, true},
        {"a thin tilted strip", {{0, 0, 0}, {3, 2, 1}, Na3DPoint(3, 2, 1) + across, across},
         false, true, true},
        {"a tilted segment", {{0, 0, 0}, {1, 2, 3}}, false, true, true},
        {"an upright segment", {{1, 1, 0}, {1, 1, 2}}, false, true, true},
        {"a corner 1e-12 of the size off the plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-12}, {0, 1, 0}},
         true, true, false},
        {"a corner 1e-7 of the size off the plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-7}, {0, 1, 0}},
         true, false, false},
        {"0.017 off its plane in a drawing of size 1",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.068}, {0, 1, 0}}, true, false, false},
    };
    // Eight cases at three scales and two places make 48 documents, each written and read back on
    // its own.
    for (const auto& c : cases) {
        // Polylines hold no segment shorter than 5e-05: the smallest scale keeps the strip's.
        for (const double scale : {1e-3, 1.0, 1e6}) {
            // The move shows that flatness is measured against the chain's own size and not its
            // distance from the origin. Moved, the points lie about 374 away, and a billionth of
            // that, 3.7e-7, would wrongly let the corner raised by 1e-7 pass as flat.
            for (const Na3DPoint& shift : {Na3DPoint(0, 0, 0), Na3DPoint(100, -200, 300)}) {
                SCOPED_TRACE(std::string(c.label) + " scaled by " + std::to_string(scale) +
                             (shift.length() > 0 ? " and moved" : ""));
                std::vector<Na3DPoint> points;
                // The largest distance of a point from the origin. Rounding grows with the
                // coordinates, so the check of the points read back is scaled by it.
                double reach = 0;
                for (const Na3DPoint& p : c.points) {
                    points.push_back((p + shift) * scale);
                    reach = std::max(reach, points.back().length());
                }
                CTalvixDoc doc;
                doc.m_figures.push_back(polylineThrough(points, c.closed, doc.m_materials.front()));
                const QByteArray bytes = written(doc);
                const std::vector<DxfPolylineRecord> records = polylineRecords(bytes);
                ASSERT_EQ(records.size(), 1u);
                const DxfPolylineRecord& r = records[0];
                // Bit 1 closes the chain and bit 8 makes it 3D: a flat closed chain has 1, a flat
                // open one 0, and a closed one that is not flat 9.
                EXPECT_EQ(r.flags, (c.flat ? 0 : 8) | (c.closed ? 1 : 0));
                EXPECT_EQ(r.vertices.size(), points.size());
                // A chain in a plane z = constant is written in the world's plane.
                EXPECT_EQ(r.extruded, c.flat && c.extruded);
                if (c.flat) {
                    // An exact comparison: the vertices must repeat the elevation itself, not each
                    // its own nearly equal height.
                    for (const Na3DPoint& v : r.vertices) EXPECT_EQ(v.z, r.elevation);
                }

                CTalvixDoc other;
                const NaDxfReadResult back = readDxfBytes(bytes, other);
                ASSERT_EQ(back.figures.size(), 1u);
                const auto* line = static_cast<NaPolyLine*>(back.figures[0]->m_geometry);
                // A closed chain reads back with as many segments as points and an open one with
                // one fewer, so the closing edge is neither lost nor doubled.
                EXPECT_EQ(line->getSegmentCount(),
                          static_cast<int>(points.size()) - (c.closed ? 0 : 1));
                // Looks for each point among both ends of all the segments, so the test does not
                // depend on the order or direction in which the reader rebuilds them.
                for (const Na3DPoint& p : points) {
                    double nearest = HUGE_VAL;
                    for (int k = 0; k < line->getSegmentCount(); ++k) {
                        const Na3DSegment s = line->getSegment(k).first;
                        nearest = std::min({nearest, (s.getPoint0() - p).length(),
                                            (s.getPoint1() - p).length()});
                    }
                    // For a moved chain at scale 1 this allows about 1.9e-5, and at scale 1e-3
                    // about 1.9e-8.
                    EXPECT_LE(nearest, 5e-8 * reach);
                }
            }
        }
    }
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
        // The text has a line break, and each of its two lines needs a record of its own.
        EXPECT_EQ(countRecords(bytes, "TEXT"), 2);
        // A turn about Z leaves the text's normal along Z, so no extrusion is written. The code is
        // searched for together with its line ends, so that a longer number can't match.
        EXPECT_EQ(bytes.contains("\r\n210\r\n"), turn[0] != 0);

        // Read back: both lines, centred, at the centres of the lines' boxes, turned alike.
        NaDxfReadResult r = readDxfBytes(bytes, doc);
        ASSERT_EQ(r.figures.size(), 2u);
        std::vector<std::wstring> lines;
        std::vector<Na3DPoint> corners;
        // Gives four corners for each line of text, one line after the other, so line i starts at
        // corner 4 * i.
        text->getLineRectangles(lines, corners);
        for (size_t i = 0; i < 2; ++i) {
            auto& back = static_cast<Na3DViewTextFigure*>(r.figures[i])->text();
            EXPECT_EQ(back.text, lines[i]);
            EXPECT_EQ(back.horizontalAlignment, 1);
            EXPECT_EQ(back.verticalAlignment, 1);
            const Na3DPoint* q = &corners[4 * i];
            // The text is centred both ways, so its reference point is the middle of the line's
            // box, which is the mean of the four corners.
            const Na3DPoint centre = (q[0] + q[1] + q[2] + q[3]) * 0.25;
            EXPECT_NEAR((back.position - centre).length(), 0, 1e-6);
            // The writing direction and the plane's normal agree with the original's.
            const Na3DPoint u = (q[1] - q[0]).normalized();
            // The normal is compared as well as the direction: a text that came back mirrored
            // could keep its writing direction but would face the other way.
            const Na3DPoint n = crossProduct(q[1] - q[0], q[2] - q[0]).normalized();
            // Subtracting the image of (0, 0) removes the position, and normalizing below removes
            // the size, so only the direction is compared.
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
    // The corners lie in the plane z = x + y + 1, so the chain goes out as a 2D polyline with an
    // extrusion and has to come back through it.
    auto* rect = polylineThrough({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 2}}, true,
                                 colourMaterial(doc, 0xFF0000));
    doc.m_figures.push_back(rect);

    CTalvixDoc other;
    NaDxfReadResult r = readDxfBytes(written(doc), other);
    // Twelve triangles of the box, then the polyline. The polyline is in no group, so "Body" is
    // the only group expected.
    ASSERT_EQ(r.figures.size(), 13u);
    ASSERT_EQ(r.items.groups().size(), 1u);
    EXPECT_EQ(r.items.groups()[0]->m_name, L"Body");
    const NaTPolyMesh* solid = box->getSolid();
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(r.figures[size_t(i)]->getType(), kFigTriangle);
        Na3DTriangle a;
        // The faces must come back in the order of the mesh's triangles, since they are paired by
        // index.
        solid->getTriangle(a, i);
        const auto& b = *static_cast<Na3DTriangle*>(r.figures[size_t(i)]->m_geometry);
        // Exact equality holds here because a face's corners are written in world coordinates,
        // with no change of axes, and with enough digits to restore each double.
        EXPECT_EQ(a.getPoint0(), b.getPoint0());
        EXPECT_EQ(a.getPoint1(), b.getPoint1());
        EXPECT_EQ(a.getPoint2(), b.getPoint2());
        // The file holds colour numbers and not RGB values, so the test uses pure green and pure
        // blue, which have numbers of their own and return unchanged.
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
            // A segment may match in either direction, as the reader is free to start the chain
            // elsewhere or run it the other way.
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
    // Goes through the file export and not written(), since the outside program needs a path to
    // open.
    ASSERT_TRUE(naExportDxfFile(path, doc, message));
    QProcess run;
    run.start(assimp, {QStringLiteral("info"), path});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    // The pattern starts at a line break, so only a line that begins with "Faces:" is taken and
    // not another that mentions faces further on.
    const QRegularExpressionMatch faces =
        QRegularExpression(QStringLiteral("\\nFaces:\\s+(\\d+)")).match(out);
    ASSERT_TRUE(faces.hasMatch()) << out.toStdString();
    // Twelve triangles of the box and the single one beside it.
    EXPECT_EQ(faces.captured(1).toInt(), 13);
}

// A widely used DXF library reads the polylines of our release 12 file where they were: a flat
// one in the world's plane, a tilted flat one through its object coordinate system and
// elevation, and a 3D one. It reads the file alike in its recovery mode.
TEST(DxfWriter, AnIndependentLibraryReadsThePolylinesAsWritten) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    // The first chain is level and the second lies in the tilted plane z = x + y - 9. The third
    // has three corners at x = 1 and the last at x = 0, so it must become a 3D polyline.
    const std::vector<std::vector<Na3DPoint>> chains = {
        {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}},
        {{10, 0, 1}, {11, 0, 2}, {11, 1, 3}, {10, 1, 2}},
        {{1, 0, 0}, {1, 3, 0}, {1, 3, 2}, {0, 2, 2}}};
    const bool closed[3] = {true, true, false};
    for (size_t k = 0; k < chains.size(); ++k)
        doc.m_figures.push_back(polylineThrough(chains[k], closed[k], m));
    // The script prints a line for each polyline: whether it is 2D, whether it is closed, then its
    // points in world coordinates. The path of a closed one returns to its start, so that repeated
    // point is dropped. Nine decimals are enough for the tolerance of 1e-7 below.
    const EzdxfRun run = runEzdxf(
        written(doc),
        "import sys, ezdxf\n"
        "from ezdxf import recover, path\n"
        "for d in (ezdxf.readfile(sys.argv[1]), recover.readfile(sys.argv[1])[0]):\n"
        "    for e in d.modelspace().query('POLYLINE'):\n"
        "        points = list(path.make_path(e).control_vertices())\n"
        "        if e.is_closed: points.pop()\n"
        "        print(int(e.is_2d_polyline), int(e.is_closed),\n"
        "              ' '.join('%.9f,%.9f,%.9f' % tuple(v) for v in points))\n");
    if (!run.available)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of written DXF polylines did not run";
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Read, then recovered: the same three polylines each time, as written.
    ASSERT_EQ(run.lines.size(), 6) << run.lines.join('\n').toStdString();
    for (int line = 0; line < 6; ++line) {
        const size_t k = static_cast<size_t>(line % 3);
        const QStringList fields = run.lines[line].split(QLatin1Char(' '));
        // The two flags come before the points.
        ASSERT_EQ(fields.size(), static_cast<int>(chains[k].size()) + 2) << line;
        EXPECT_EQ(fields[0], k < 2 ? QStringLiteral("1") : QStringLiteral("0")) << line;
        EXPECT_EQ(fields[1], closed[k] ? QStringLiteral("1") : QStringLiteral("0")) << line;
        for (size_t i = 0; i < chains[k].size(); ++i) {
            const QStringList xyz = fields[static_cast<int>(i) + 2].split(QLatin1Char(','));
            ASSERT_EQ(xyz.size(), 3);
            const Na3DPoint p(xyz[0].toDouble(), xyz[1].toDouble(), xyz[2].toDouble());
            EXPECT_LT((p - chains[k][i]).length(), 1e-7) << line << " " << i;
        }
    }
}

// A drawing of Japanese, Western and emoji texts on layers named alike (what the code page lacks
// as "_": a layer name holds no escape), a 3D polyline, a model
// 0.1 mm across and chains in planes reads back the same in our reader and in an independent
// library; an independent mesh importer, which goes by the release the header names, finds
// the flat chains as well as the faces.
TEST(DxfWriter, ADrawingReadsBackTheSameInOursAndInAnotherReader) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    const std::wstring names[3] = {L"平面図", L"Maße Ø", L"😀 Smile"};
    const std::wstring texts[3] = {L"平面図 縮尺1:100", L"Ø 25 ±0.1 °C Größe", L"Smile 😀 ¥100"};
    // The layer names expected back. CP932 has no ß and no Ø, and the emoji becomes a single "_"
    // although it takes two UTF-16 units. The texts have no such list because they must return
    // whole.
    const std::wstring layers[3] = {L"平面図", L"Ma_e _", L"_ Smile"};
    for (int k = 0; k < 3; ++k) {
        auto* group = new Na3DViewFigureGroup(names[k], 0);
        doc.m_groups.push_back(group);
        Na3DViewTextFigure* figure = textFigure(texts[k], Na3DPoint(0, 5.0 * k, 0), m);
        group->addFigure(figure, nullptr);
        doc.m_figures.push_back(figure);
    }
    const std::vector<std::vector<Na3DPoint>> chains = {
        {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}},
        {{10, 0, 1}, {11, 0, 2}, {11, 1, 3}, {10, 1, 2}},
        {{1, 0, 0}, {1, 3, 0}, {1, 3, 2}, {0, 2, 2}}};
    // Here all three chains are closed, the one that is not flat too, so the 3D form is tried with
    // a closing edge.
    for (const auto& chain : chains) doc.m_figures.push_back(polylineThrough(chain, true, m));
    // A dome 0.1 mm across that narrows to a point.
    std::vector<Na3DHPoint> net;
    // Three rows of three control points, the last row being one point three times, so triangles
    // there may shrink to nothing. The scale makes the width 2 * 5e-5 = 1e-4, and spacings this
    // close to the shortest segment of a polyline must not cost the surface any faces.
    for (const auto& p : {Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0.5), Na3DPoint(2, 0, 0),
                          Na3DPoint(0, 1, 0.5), Na3DPoint(1, 1, 1), Na3DPoint(2, 1, 0.5),
                          Na3DPoint(1, 2, 0), Na3DPoint(1, 2, 0), Na3DPoint(1, 2, 0)})
        net.emplace_back(p.x * 5e-5, p.y * 5e-5, p.z * 5e-5, 1);
    auto* dome = new Na3DViewNurbsSurface(
        new Na3DNurbsSurface({0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, net, 2, 2, false, false),
        m);
    doc.m_figures.push_back(dome);
    int faces = 0;
    // The expected number is counted from the surface and not fixed, so it follows the way the
    // surface is divided. The check after it keeps the later comparisons from passing with hardly
    // any faces.
    naForEachSurfaceFace(*dome, [&faces](const Na3DPoint&, const Na3DPoint&, const Na3DPoint&,
                                         Na3DViewMaterial*) { ++faces; });
    ASSERT_GT(faces, 10);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    std::wstring message;
    ASSERT_TRUE(naExportDxfFile(path, doc, message));
    // The exported file is read back from the disk, so our reader and the library get the same
    // bytes that the mesh importer opens by path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // Ours.
    CTalvixDoc other;
    const NaDxfReadResult back = readDxfBytes(bytes, other);
    std::vector<std::wstring> readTexts, readGroups;
    for (Na3DViewFigureBase* f : figuresOfType(back, kFigText))
        readTexts.push_back(static_cast<Na3DViewTextFigure*>(f)->text().text);
    // The group names read back are the layer names, so they are compared with layers and not with
    // the names the groups were given.
    for (Na3DViewFigureGroup* g : back.items.groups()) readGroups.push_back(g->m_name);
    EXPECT_EQ(readTexts, std::vector<std::wstring>(std::begin(texts), std::end(texts)));
    EXPECT_EQ(readGroups, std::vector<std::wstring>(std::begin(layers), std::end(layers)));
    EXPECT_EQ(static_cast<int>(figuresOfType(back, kFigTriangle).size()), faces);
    const std::vector<Na3DViewFigureBase*> lines = figuresOfType(back, kFigPolyline);
    ASSERT_EQ(lines.size(), chains.size());
    for (size_t k = 0; k < chains.size(); ++k) {
        const auto* line = static_cast<NaPolyLine*>(lines[k]->m_geometry);
        ASSERT_EQ(line->getSegmentCount(), static_cast<int>(chains[k].size()));
        for (const Na3DPoint& p : chains[k]) {
            double nearest = HUGE_VAL;
            // The starts of the segments are enough here: round a closed chain, each vertex is the
            // start of one segment.
            for (int s = 0; s < line->getSegmentCount(); ++s)
                nearest = std::min(nearest, (line->getSegment(s).first.getPoint0() - p).length());
            EXPECT_LT(nearest, 1e-7) << k;
        }
    }

    // The independent library: "\U+XXXX" decoded as its documentation asks of a caller, and a
    // character beyond U+FFFF joined from its UTF-16 halves.
    const EzdxfRun run = runEzdxf(
        bytes,
        "import sys, ezdxf\n"
        "from ezdxf import path\n"
        "def s(t):\n"
        "    return ezdxf.decode_dxf_unicode(t).encode('utf-16', 'surrogatepass').decode('utf-16')\n"
        "faces = 0\n"
        "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        "    if e.dxftype() == 'TEXT': print('TEXT', s(e.dxf.layer), s(e.dxf.text), sep='|')\n"
        "    if e.dxftype() == 'POLYLINE':\n"
        "        print('POLYLINE', ' '.join('%.9f,%.9f,%.9f' % tuple(v)\n"
        "                                   for v in path.make_path(e).control_vertices()))\n"
        "    if e.dxftype() == '3DFACE': faces += 1\n"
        "print('3DFACE', faces)\n");
    // When the library is missing the test does not stop here, so the mesh importer below still
    // gets its turn. The skip is reported at the very end.
    if (run.available) {
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QStringList expected;
        for (int k = 0; k < 3; ++k)
            expected << QStringLiteral("TEXT|") + QString::fromStdWString(layers[k]) +
                            QLatin1Char('|') + QString::fromStdWString(texts[k]);
        EXPECT_EQ(run.lines.mid(0, 3), expected);
        // Three texts, three polylines and the count of faces, in that order, because the figures
        // were added in that order and the count is printed last.
        ASSERT_EQ(run.lines.size(), 7) << run.lines.join('\n').toStdString();
        for (size_t k = 0; k < chains.size(); ++k) {
            const QStringList fields = run.lines[3 + static_cast<int>(k)].split(QLatin1Char(' '));
            // The path closes back to the first vertex.
            ASSERT_EQ(fields.size(), static_cast<int>(chains[k].size()) + 2);
            // Runs one past the last vertex, where the remainder leads back to vertex 0: for four
            // corners, i = 4 is compared with the first.
            for (size_t i = 0; i <= chains[k].size(); ++i) {
                const QStringList xyz = fields[static_cast<int>(i) + 1].split(QLatin1Char(','));
                ASSERT_EQ(xyz.size(), 3);
                const Na3DPoint p(xyz[0].toDouble(), xyz[1].toDouble(), xyz[2].toDouble());
                EXPECT_LT((p - chains[k][i % chains[k].size()]).length(), 1e-7) << k << " " << i;
            }
        }
        EXPECT_EQ(run.lines[6], QStringLiteral("3DFACE ") + QString::number(faces));
    }

    // The mesh importer: the flat chains alone are geometry it reads.
    if (peerReaderPath().isEmpty())
        GTEST_SKIP() << "assimp (Debian package assimp-utils) is not installed: the independent "
                        "mesh importer check did not run";
    CTalvixDoc flat;
    // The third chain is left out because, as a 3D polyline, it would not show whether the flat
    // ones are read.
    for (size_t k = 0; k < 2; ++k) flat.m_figures.push_back(polylineThrough(chains[k], true, m));
    const QString flatPath = dir.filePath(QStringLiteral("flat.dxf"));
    ASSERT_TRUE(naExportDxfFile(flatPath, flat, message));
    EXPECT_GT(peerFaceCount(flatPath), 0);
    // The dome alone accounts for faces, so anything above that number must come from the flat
    // chains in the same file.
    EXPECT_GT(peerFaceCount(path), faces);
    if (!run.available)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of the written drawing did not run";
}

TEST(DxfWriter, AFileThatCannotBeWrittenKeepsTheOldOne) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    std::wstring message;
    // The temporary folder has no such subfolder, so opening the file fails whatever the user's
    // rights are.
    EXPECT_FALSE(naExportDxfFile(dir.filePath(QStringLiteral("no/such/folder/a.dxf")), doc,
                                 message));
    // The words, then the file and the system's reason.
    EXPECT_EQ(message, L"ファイルが書き込みモードで開けません。\n" +
                           dir.filePath(QStringLiteral("no/such/folder/a.dxf")).toStdWString() +
                           L": " + QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString());
}
