// The exchange formats' geometry at the sizes users draw at, from a part in metres to a site in
// millimetres: what a reader takes from a file, and what a writer keeps apart, must not depend
// on the size once scaled back.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaStlFile.h"
#include "fileio/exchange/PeerReader.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace exchange_scale_test_file {

// The model's faces as 3DFACE records: a pair of triangles (a, b, c), (a, c, d) as the quad
// (a, b, c, d), any other triangle with its third corner written twice, as writers of triangles
// do.
QByteArray facesAsDxf(const std::vector<Na3DTriangle>& triangles) {
    DxfText dxf;
    dxf.section("ENTITIES");
    auto corner = [&dxf](int code, const Na3DPoint& p) { dxf.point(code, p.x, p.y, p.z); };
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Na3DTriangle& t = triangles[i];
        Na3DPoint fourth = t.getPoint2();
        if (i + 1 < triangles.size()) {
            const Na3DTriangle& u = triangles[i + 1];
            const auto same = [](const Na3DPoint& a, const Na3DPoint& b) {
                return a.x == b.x && a.y == b.y && a.z == b.z;
            };
            if (same(u.getPoint0(), t.getPoint0()) && same(u.getPoint1(), t.getPoint2())) {
                fourth = u.getPoint2();
                ++i;
            }
        }
        dxf.entity("3DFACE");
        corner(10, t.getPoint0());
        corner(11, t.getPoint1());
        corner(12, t.getPoint2());
        corner(13, fourth);
    }
    dxf.endSection().end();
    return dxf.bytes();
}

struct FacesRead {
    size_t triangles = 0;
    double area = 0;
};

FacesRead readFaces(const std::vector<Na3DTriangle>& triangles, double s) {
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(facesAsDxf(na_scale::scaled(triangles, s)), doc);
    FacesRead out;
    std::vector<Na3DTriangle> read;
    for (Na3DViewFigureBase* f : figuresOfType(r, kFigTriangle))
        read.push_back(*static_cast<Na3DTriangle*>(f->m_geometry));
    out.triangles = read.size();
    out.area = na_scale::areaOf(read) / (s * s);
    return out;
}

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// The wall of the housing's hole as an IGES surface of revolution: the line at its radius turned
// a whole turn about its axis, at scale s. The distance of the surface's points from the axis,
// scaled back; none when the surface is refused.
std::vector<double> holeWallRadii(double s) {
    const double cx = 0.0213 * s, cy = -0.0117 * s, z0 = 0.0045 * s, h = 0.6e-3 * s, r = 0.5e-3 * s;
    const std::string axis = real(cx) + "," + real(cy) + "," + real(z0) + "," + real(cx) + "," +
                             real(cy) + "," + real(z0 + h);
    const std::string line = real(cx + r) + "," + real(cy) + "," + real(z0) + "," + real(cx + r) +
                             "," + real(cy) + "," + real(z0 + h);
    const std::string text = igesFile({{110, axis, 0, 0, 0, "00010000"},
                                       {110, line, 0, 0, 0, "00010000"},
                                       {120, "1,3,0,6.283185307179586", 0, 0, 0, "00010000"},
                                       {144, "5,1,0,0"}});
    CTalvixDoc doc;
    NaExchangeAdditions additions(doc);
    std::vector<Na3DViewFigureBase*> list;
    NaLoadMonitor monitor;
    naReadIges(QByteArray::fromStdString(text), additions, list, monitor);
    std::vector<double> radii;
    for (Na3DViewFigureBase* f : list) {
        auto* figure = dynamic_cast<Na3DViewNurbsSurface*>(f);
        const Na3DNurbsSurface* surface = figure ? figure->surface() : nullptr;
        if (surface && !surface->isEmpty()) {
            double u0, u1, v0, v1;
            surface->getParamRange(u0, u1, 1);
            surface->getParamRange(v0, v1, 2);
            for (int k = 0; k <= 16; ++k) {
                Na3DPoint p;
                if (surface->getPoint(p, (u0 + u1) / 2, v0 + (v1 - v0) * k / 16))
                    radii.push_back(std::hypot(p.x - cx, p.y - cy) / s);
            }
        }
        delete f;
    }
    return radii;
}

// The triangles as a locked mesh, in their order.
NaTPolyMesh* meshOf(const std::vector<Na3DTriangle>& triangles) {
    auto* solid = new NaTPolyMesh;
    for (const Na3DTriangle& t : triangles) solid->addTriangle(t, 0);
    solid->lock();
    return solid;
}

std::vector<Na3DTriangle> trianglesOf(const NaTPolyMesh& solid) {
    std::vector<Na3DTriangle> out(static_cast<size_t>(solid.getTriangleCount()));
    for (int i = 0; i < solid.getTriangleCount(); ++i) solid.getTriangle(out[size_t(i)], i);
    return out;
}

// The corners of `read` that differ from those of `written` (in order), and the triangles read
// without an area (corners that came back as one).
struct RoundTrip {
    size_t differing = 0, collapsed = 0;
};
RoundTrip compare(const std::vector<Na3DTriangle>& written, const std::vector<Na3DTriangle>& read) {
    RoundTrip out;
    for (size_t i = 0; i < read.size(); ++i) {
        const Na3DTriangle& b = read[i];
        if (b.getPoint0() == b.getPoint1() || b.getPoint1() == b.getPoint2() ||
            b.getPoint2() == b.getPoint0())
            ++out.collapsed;
        if (i >= written.size()) continue;
        const Na3DTriangle& a = written[i];
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint& p = k == 0 ? a.getPoint0() : k == 1 ? a.getPoint1() : a.getPoint2();
            const Na3DPoint& q = k == 0 ? b.getPoint0() : k == 1 ? b.getPoint1() : b.getPoint2();
            if (p.x != q.x || p.y != q.y || p.z != q.z) ++out.differing;
        }
    }
    return out;
}

}  // namespace exchange_scale_test_file

using namespace exchange_scale_test_file;

TEST(ExchangeScale, ReadersTakeTheSameGeometryAtEverySize) {
    // Quads and triangles written as 3DFACEs: every one read, with its area.
    const std::vector<Na3DTriangle> part = na_scale::smallPart();
    const FacesRead faces = readFaces(part, 1e3);
    ASSERT_EQ(faces.triangles, part.size());
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        const FacesRead at = readFaces(part, s);
        EXPECT_EQ(at.triangles, faces.triangles);
        EXPECT_NEAR(at.area, faces.area, 1e-9 * faces.area);

        // A surface of revolution: its points on the circle of its radius.
        const std::vector<double> radii = holeWallRadii(s);
        ASSERT_EQ(radii.size(), 17u);
        for (double r : radii) EXPECT_NEAR(r, 0.5e-3, 1e-9 * 0.5e-3);
    }
}

TEST(ExchangeScale, WritersKeepTheSamePointsApartAtEverySize) {
    // The housing's corners, repeated as its triangles list them: one of each is written.
    std::vector<Na3DPoint> corners;
    for (const Na3DTriangle& t : na_scale::smallPart())
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            corners.push_back(p);
    auto scaledCorners = [&corners](double s) {
        std::vector<Na3DPoint> out;
        for (const Na3DPoint& p : corners) out.push_back(p * s);
        return out;
    };
    const size_t distinct = naDistinctPoints(scaledCorners(1e3)).size();
    EXPECT_LT(distinct, corners.size() / 4);
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        EXPECT_EQ(naDistinctPoints(scaledCorners(s)).size(), distinct);
    }
}

TEST(ExchangeScale, DxfAndTextStlKeepEveryDigitAtEveryPlace) {
    // The housing in millimetres (4.7 units across, 7,296 triangles), at the origin and moved to
    // a building's height, to a site's coordinates and thousands of kilometres out: our readers
    // take back from our DXF and text STL files every coordinate as written, and an independent
    // reader, where installed, takes every face.
    const std::vector<Na3DTriangle> part = na_scale::scaled(na_scale::smallPart(), 1e3);
    std::vector<na_scale::ModelPlace> places = {{"origin", Na3DPoint()}};
    places.insert(places.end(), std::begin(na_scale::kModelPlaces),
                  std::end(na_scale::kModelPlaces));
    const bool peer = !peerReaderPath().isEmpty();
    QTemporaryDir dir;
    for (const na_scale::ModelPlace& place : places) {
        SCOPED_TRACE(place.name);
        CTalvixDoc doc;
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setGeometry(meshOf(na_scale::movedBy(part, place.offset)));
        doc.m_figures.push_back(mesh);
        const std::vector<Na3DTriangle> written = trianglesOf(*mesh->getSolid());
        ASSERT_EQ(written.size(), part.size());

        NaDxfWriter dxf;
        naWriteDxfDocument(dxf, doc);
        CTalvixDoc other;
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), other);
        std::vector<Na3DTriangle> fromDxf;
        for (Na3DViewFigureBase* f : figuresOfType(r, kFigTriangle))
            fromDxf.push_back(*static_cast<Na3DTriangle*>(f->m_geometry));
        EXPECT_EQ(fromDxf.size(), written.size());
        const RoundTrip dxfTrip = compare(written, fromDxf);
        EXPECT_EQ(dxfTrip.differing, 0u);
        EXPECT_EQ(dxfTrip.collapsed, 0u);

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(naWriteStl(buffer, {mesh->getSolid()}, NaStlVariant::Ascii, "part.stl"));
        const QByteArray stl = buffer.data();
        QBuffer in;
        in.setData(stl);
        in.open(QIODevice::ReadOnly);
        NaLoadMonitor monitor;
        const NaStlReadResult s = naReadStl(in, stl.size(), monitor);
        ASSERT_TRUE(s.solid);
        const std::vector<Na3DTriangle> fromStl = trianglesOf(*s.solid);
        EXPECT_EQ(fromStl.size(), written.size());
        const RoundTrip stlTrip = compare(written, fromStl);
        EXPECT_EQ(stlTrip.differing, 0u);
        EXPECT_EQ(stlTrip.collapsed, 0u);

        if (!peer) continue;
        for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"part.dxf", dxf.bytes()},
                                          std::pair<const char*, QByteArray>{"part.stl", stl}}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            EXPECT_EQ(peerFaceCount(path), static_cast<int>(written.size())) << name;
        }
    }
    if (!peer)
        GTEST_SKIP() << "assimp (Debian package assimp-utils) is not installed: the independent "
                        "reader check of the written files did not run";
}

TEST(ExchangeScale, AnIndependentLibraryReadsTheDxfCoordinatesAsWritten) {
    // The housing at a site's coordinates: the library takes every corner of every face of our
    // file as the double that was written.
    const na_scale::ModelPlace& place = na_scale::kModelPlaces[4];
    CTalvixDoc doc;
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(
        meshOf(na_scale::movedBy(na_scale::scaled(na_scale::smallPart(), 1e3), place.offset)));
    doc.m_figures.push_back(mesh);
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    const EzdxfRun run = runEzdxf(dxf.bytes(), R"(
import sys, ezdxf
for e in ezdxf.readfile(sys.argv[1]).modelspace().query("3DFACE"):
    print(" ".join(repr(float(v)) for k in ("vtx0", "vtx1", "vtx2") for v in e.dxf.get(k)))
)");
    if (!run.available)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of the written coordinates did not run";
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const std::vector<Na3DTriangle> written = trianglesOf(*mesh->getSolid());
    ASSERT_EQ(run.lines.size(), static_cast<qsizetype>(written.size()));
    size_t differing = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        const QStringList v = run.lines[qsizetype(i)].split(QLatin1Char(' '));
        ASSERT_EQ(v.size(), 9);
        const Na3DTriangle& t = written[i];
        const Na3DPoint c[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        // Corner by corner, as the face lists them.
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint p(v[3 * k].toDouble(), v[3 * k + 1].toDouble(), v[3 * k + 2].toDouble());
            if (p.x != c[k].x || p.y != c[k].y || p.z != c[k].z) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}
