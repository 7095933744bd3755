#include <gtest/gtest.h>

#include <cerrno>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <limits>

#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaStlFile.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

namespace {

NaTPolyMesh meshOf(const std::vector<Na3DTriangle>& triangles) {
    NaTPolyMesh m;
    for (const Na3DTriangle& t : triangles) m.addTriangle(t, 0);
    return m;
}

// Two triangles of the unit square in the XY plane.
NaTPolyMesh square() {
    return meshOf({Na3DTriangle({0, 0, 0}, {1, 0, 0}, {1, 1, 0}),
                   Na3DTriangle({0, 0, 0}, {1, 1, 0}, {0, 1, 0})});
}

// A closed box of 12 triangles whose corners are shared: merged on reading into 8 points.
NaTPolyMesh box() {
    const Na3DPoint p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0},
                            {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<Na3DTriangle> t;
    for (const auto& k : f) t.emplace_back(p[k[0]], p[k[1]], p[k[2]]);
    return meshOf(t);
}

QByteArray written(const NaTPolyMesh& m, NaStlVariant variant, const QString& name = "a.stl") {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(naWriteStl(buffer, {&m}, variant, name));
    return buffer.data();
}

NaStlReadResult readBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    NaLoadMonitor monitor;
    return naReadStl(buffer, bytes.size(), monitor);
}

std::uint32_t u32At(const QByteArray& b, int at) {
    std::uint32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

float floatAt(const QByteArray& b, int at) {
    float v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

}  // namespace

TEST(StlWriter, BinaryLayoutOfTwoTriangles) {
    const QByteArray b = written(square(), NaStlVariant::Binary, "part.stl");
    ASSERT_EQ(b.size(), 184);
    EXPECT_EQ(b.left(8), QByteArray("part.stl"));
    EXPECT_EQ(b.mid(8, 72), QByteArray(72, ' '));
    EXPECT_EQ(u32At(b, 80), 2u);
    EXPECT_EQ(b.mid(132, 2), QByteArray("  "));
    EXPECT_EQ(b.mid(182, 2), QByteArray("  "));
    // Normal of the first facet, then its second corner.
    EXPECT_FLOAT_EQ(floatAt(b, 84 + 8), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 96 + 12), 1.0f);
}

TEST(StlWriter, LongFileNameFillsTheHeaderExactly) {
    const QString name = QString(90, QLatin1Char('n'));
    const QByteArray b = written(square(), NaStlVariant::Binary, name);
    EXPECT_EQ(b.left(80), QByteArray(80, 'n'));
    EXPECT_EQ(u32At(b, 80), 2u);
}

// The binary header never begins with "solid", which readers that look at the first bytes take
// for the text form, in any case or after blanks, and holds only printable ASCII: a Japanese name
// is not written as the low bytes of its characters. Each file exported reads back as binary.
TEST(StlExportFile, TheBinaryHeaderIsPrintableAsciiAndNeverBeginsWithSolid) {
    const struct {
        QString name;
        QByteArray header;  // the name part of the header, spaces after it
    } cases[] = {
        {QStringLiteral("solid.stl"), "binary STL: solid.stl"},
        {QStringLiteral("solid_part.stl"), "binary STL: solid_part.stl"},
        {QStringLiteral("SOLID.stl"), "binary STL: SOLID.stl"},
        {QStringLiteral(" solid.stl"), "binary STL:  solid.stl"},
        {QStringLiteral("solidity.stl"), "binary STL: solidity.stl"},
        {QStringLiteral("部品.stl"), "__.stl"},
        {QStringLiteral("solid部品.stl"), "binary STL: solid__.stl"},
        {QStringLiteral("😀.stl"), "_.stl"},
        {QStringLiteral("part.stl"), "part.stl"},
    };
    QTemporaryDir dir;
    const NaTPolyMesh m = box();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        std::wstring message;
        ASSERT_TRUE(naExportStlFile(path, {&m}, NaStlVariant::Binary, message));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), 84 + 12 * 50);
        EXPECT_EQ(bytes.left(80), c.header + QByteArray(80 - c.header.size(), ' '));
        EXPECT_NE(bytes.left(80).trimmed().left(5).toLower(), QByteArray("solid"));
        const NaStlReadResult r = readBytes(bytes);
        ASSERT_TRUE(r.solid);
        EXPECT_EQ(r.solid->getTriangleCount(), 12);
    }
}

TEST(StlWriter, AsciiLinesOfAUnitTriangle) {
    const NaTPolyMesh m = meshOf({Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})});
    const QByteArray text = written(m, NaStlVariant::Ascii);
    EXPECT_EQ(text, QByteArray("solid Velmora_solid\r\nfacet normal 0 0 1\r\nouter loop\r\n"
                               "vertex 0 0 0\r\nvertex 1 0 0\r\nvertex 0 1 0\r\nendloop\r\n"
                               "endfacet\r\nendsolid\r\n"));
}

TEST(StlWriter, EveryTriangleWithAnAreaHasItsNormal) {
    struct Case {
        const char* name;
        Na3DTriangle triangle;
        const char* normal;
    } cases[] = {
        {"a corner of a part drawn in metres", Na3DTriangle({0, 0, 0}, {2e-5, 0, 0}, {0, 2e-5, 0}),
         "facet normal 0 0 1\r\n"},
        {"a sliver", Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0.5, 1e-10, 0}), "facet normal 0 0 1\r\n"},
        {"far from the origin", Na3DTriangle({1e6, 0, 0}, {1e6, 3e-5, 0}, {1e6, 0, 3e-5}),
         "facet normal 1 0 0\r\n"},
        {"corners in a line", Na3DTriangle({0, 0, 0}, {1, 0, 0}, {3, 0, 0}),
         "facet normal 0 0 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NaTPolyMesh m = meshOf({c.triangle});
        ASSERT_EQ(m.getTriangleCount(), 1);
        const QByteArray text = written(m, NaStlVariant::Ascii);
        EXPECT_TRUE(text.contains(c.normal)) << text.constData();
    }
}

TEST(StlWriter, ShortestDigitsThatReadBackUnderAnyLocale) {
    const NaTPolyMesh m =
        meshOf({Na3DTriangle({0.1234567890123, 0, 0}, {1e20, 0, 0}, {0, 1.5, 0})});
    const QByteArray text = written(m, NaStlVariant::Ascii);
    EXPECT_TRUE(text.contains("vertex 0.1234567890123 0 0\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("vertex 1e+20 0 0\r\n"));
    EXPECT_TRUE(text.contains("vertex 0 1.5 0\r\n"));
}

TEST(StlRoundTrip, BothVariantsGiveOneMergedMesh) {
    const NaTPolyMesh original = box();
    for (NaStlVariant v : {NaStlVariant::Binary, NaStlVariant::Ascii}) {
        const NaStlReadResult r = readBytes(written(original, v));
        ASSERT_TRUE(r.solid) << static_cast<int>(v);
        EXPECT_TRUE(r.message.empty());
        EXPECT_EQ(r.solid->getTriangleCount(), 12);
        EXPECT_EQ(r.solid->getPointCount(), 8);
        EXPECT_TRUE(r.solid->isLocked());
        Na3DTriangle a, b;
        for (int i = 0; i < 12; ++i) {
            original.getTriangle(a, i);
            r.solid->getTriangle(b, i);
            EXPECT_EQ(a.getPoint0(), b.getPoint0());
            EXPECT_EQ(a.getPoint2(), b.getPoint2());
        }
        double maxX, maxY, maxZ, minX, minY, minZ;
        r.solid->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
        EXPECT_DOUBLE_EQ(maxZ, 4);
    }
}

TEST(StlReader, BinaryDecidedBySizeOnly) {
    // A binary file whose header starts with "solid" (as this program wrote the header of a file
    // so named) is still binary when its size matches.
    QByteArray b = written(square(), NaStlVariant::Binary);
    b.replace(0, 7, "solid x");
    NaStlReadResult r = readBytes(b);
    ASSERT_TRUE(r.solid);
    EXPECT_EQ(r.solid->getTriangleCount(), 2);
    // One byte more: no longer binary, and not valid text either.
    r = readBytes(b + 'x');
    EXPECT_FALSE(r.solid);
    EXPECT_EQ(r.message, naStlBrokenFileMessage());
}

TEST(StlReader, AsciiVariantsTable) {
    const char* facet =
        "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n";
    struct Case {
        const char* name;
        QByteArray text;
        int triangles;  // 0: refused as broken
    };
    const QByteArray f(facet);
    const QByteArray g(
        "facet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
        "endloop\n");
    const Case cases[] = {
        {"plain with CR LF",
         QByteArray("solid s\r\n") + QByteArray(f).replace("\n", "\r\n") +
             "endfacet\r\nendsolid\r\n",
         1},
        {"upper and mixed case",
         "SOLID s\n" + QByteArray(f).replace("vertex", "VeRtEx") + "ENDFACET\nEndSolid\n", 1},
        {"end closes facet and solid", "solid\n" + f + "end\nend\n", 1},
        {"tabs and extra tokens",
         "solid\n" + QByteArray(f).replace("vertex 0 1 0", "\tvertex\t0  1 0 9") +
             "endfacet\nendsolid\n",
         1},
        {"commas between coordinates",
         "solid\n" + QByteArray(f).replace("vertex 1 0 0", "vertex 1,0,0") + "endfacet\nendsolid\n",
         0},
        {"solid and endsolid only", "solid s\nendsolid s\n", 0},
        // Blank lines between facets, as a widely used converter writes them, and around them.
        {"blank line between facets", "solid\n" + f + "endfacet\n\n" + g + "endfacet\nendsolid\n",
         2},
        {"blank lines around the facets",
         "solid s\r\n\r\n  \r\n" + f + "endfacet\n\t\n\n" + g + "endfacet\n\nendsolid s\n", 2},
        // Inside a facet a blank line stays an error.
        {"blank line inside a facet",
         "solid\n" + QByteArray(f).replace("outer loop\n", "outer loop\n\n") +
             "endfacet\nendsolid\n",
         0},
        {"blank line before endfacet", "solid\n" + f + "\nendfacet\nendsolid\n", 0},
        {"stops before endsolid", "solid\n" + f + "endfacet\n", 1},
        // Whole facets without the "endsolid" line, as both peers read them; a facet cut off in
        // the middle stays an error.
        {"two facets without endsolid", "solid s\r\n" + f + "endfacet\n" + g + "endfacet\n", 2},
        {"a second solid without facets or end",
         "solid a\n" + f + "endfacet\nendsolid a\nsolid b\n", 1},
        {"cut inside the last facet",
         "solid\n" + f + "endfacet\n" + g.left(g.indexOf("vertex 1 1 0")), 0},
        {"cut before the last endfacet", "solid\n" + f + "endfacet\n" + g, 0},
        {"not a solid", "hello\n" + f + "endfacet\nendsolid\n", 0},
        {"empty file", "", 0},
        {"nan coordinate",
         "solid\n" + QByteArray(f).replace("vertex 1 0 0", "vertex nan 0 0") +
             "endfacet\nendsolid\n",
         0},
        {"overflowing coordinate",
         "solid\n" + QByteArray(f).replace("vertex 1 0 0", "vertex 1e999 0 0") +
             "endfacet\nendsolid\n",
         0},
        {"only a degenerate facet",
         "solid\n" + QByteArray(f).replace("vertex 1 0 0", "vertex 0 0 0") + "endfacet\nendsolid\n",
         0},
    };
    for (const Case& c : cases) {
        const NaStlReadResult r = readBytes(c.text);
        if (c.triangles == 0) {
            EXPECT_FALSE(r.solid) << c.name;
            EXPECT_EQ(r.message, naStlBrokenFileMessage()) << c.name;
        } else {
            ASSERT_TRUE(r.solid) << c.name;
            EXPECT_EQ(r.solid->getTriangleCount(), c.triangles) << c.name;
        }
    }
}

TEST(StlReader, HostileBinaryFiles) {
    QByteArray b = written(square(), NaStlVariant::Binary);
    // A count that claims far more facets than the file holds is not binary.
    QByteArray huge = b;
    huge[83] = char(0x7F);
    EXPECT_FALSE(readBytes(huge).solid);
    // A count whose 50·n wraps in 32 bits to the real size must not pass as binary.
    QByteArray wrap = b;
    const std::uint32_t wrapping = 2u + 0x80000000u;  // 84 + 50·n ≡ 184 (mod 2^32)
    std::memcpy(wrap.data() + 80, &wrapping, 4);
    EXPECT_FALSE(readBytes(wrap).solid);
    // Infinite coordinates are refused.
    QByteArray inf = b;
    const float infinity = std::numeric_limits<float>::infinity();
    std::memcpy(inf.data() + 96, &infinity, 4);
    const NaStlReadResult r = readBytes(inf);
    EXPECT_FALSE(r.solid);
    EXPECT_EQ(r.message, naStlBrokenFileMessage());
    // A header only with count 0 reads nothing, which is a failure.
    QByteArray empty = b.left(84);
    std::memset(empty.data() + 80, 0, 4);
    EXPECT_FALSE(readBytes(empty).solid);
}

TEST(StlReader, StopRequestDiscardsAndProgressCountsBytes) {
    struct Monitor : NaLoadMonitor {
        void setPos(int p) override { positions.push_back(p); }
        void setSubText(const std::wstring& t) override { last = t; }
        bool stopRequested() const override { return stop; }
        std::vector<int> positions;
        std::wstring last;
        bool stop = false;
    };
    const QByteArray b = written(box(), NaStlVariant::Binary);
    {
        QBuffer buffer;
        buffer.setData(b);
        buffer.open(QIODevice::ReadOnly);
        Monitor m;
        const NaStlReadResult r = naReadStl(buffer, b.size(), m);
        ASSERT_TRUE(r.solid);
        ASSERT_EQ(m.positions.size(), 1u);  // the first facet reports, the rest lie below 100000
        EXPECT_EQ(m.positions[0], 134 * 100 / 684);
        EXPECT_EQ(m.last, L"134 / 684バイト");
    }
    {
        QBuffer buffer;
        buffer.setData(b);
        buffer.open(QIODevice::ReadOnly);
        Monitor m;
        m.stop = true;
        const NaStlReadResult r = naReadStl(buffer, b.size(), m);
        EXPECT_FALSE(r.solid);
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.message.empty());
    }
}

TEST(StlExportFile, WritesThroughTheSafeWriterAndReportsFailures) {
    QTemporaryDir dir;
    const NaTPolyMesh m = square();
    const QString path = dir.path() + "/out.stl";
    std::wstring message;
    ASSERT_TRUE(naExportStlFile(path, {&m}, NaStlVariant::Binary, message));
    EXPECT_EQ(QFileInfo(path).size(), 184);
    // A folder that does not exist cannot be written.
    EXPECT_FALSE(
        naExportStlFile(dir.path() + "/missing/out.stl", {&m}, NaStlVariant::Ascii, message));
    // The words, then the file and the system's reason.
    EXPECT_EQ(message, L"ファイルが書き込みモードで開けません。\n" +
                           (dir.path() + "/missing/out.stl").toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString());
    // A full disk reports the failure and leaves the previous file as it was.
    if (QFileInfo::exists("/dev/full")) {
        // /dev/full is not a regular file: refused at open, also a clear failure.
        EXPECT_FALSE(naExportStlFile("/dev/full", {&m}, NaStlVariant::Binary, message));
        EXPECT_FALSE(message.empty());
    }
}

namespace {

// An ASCII solid of the facets of a closed box (12, its corners shared) moved along x.
QByteArray stlAsciiBoxSolid(const char* name, double x) {
    QByteArray text = QByteArray("solid ") + name + "\n";
    const NaTPolyMesh b = box();
    Na3DTriangle t;
    for (int i = 0; i < b.getTriangleCount(); ++i) {
        b.getTriangle(t, i);
        text += "facet normal 0 0 0\nouter loop\n";
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            text += "vertex " + QByteArray::number(p.x + x) + " " + QByteArray::number(p.y) + " " +
                    QByteArray::number(p.z) + "\n";
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid " + name + "\n";
}

}  // namespace

// Files of several solids, one a part, as modellers write them: every facet of every solid goes
// into the one mesh, and an independent reader finds as many.
TEST(StlReader, EverySolidOfAFileIsRead) {
    const QByteArray a = stlAsciiBoxSolid("a", 0), b = stlAsciiBoxSolid("b", 10);
    const QByteArray one(
        "solid c\nfacet normal 0 0 1\nouter loop\nvertex 20 0 0\n"
        "vertex 21 0 0\nvertex 20 1 0\nendloop\nendfacet\nendsolid c\n");
    const struct {
        const char* name;
        QByteArray text;
        int triangles;
    } cases[] = {
        {"two solids", a + b, 24},
        {"three solids, CR LF", QByteArray(a + b + one).replace("\n", "\r\n"), 25},
        {"blank lines between the solids", a + "\n \n" + b + "\n", 24},
        {"an empty solid between", a + "solid e\nendsolid e\n" + b, 24},
        {"closed by end", QByteArray(a).replace("endsolid a", "end") + b, 24},
        {"text after the last solid", a + "written by a converter\n", 12},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const NaStlReadResult r = readBytes(c.text);
        ASSERT_TRUE(r.solid) << c.name;
        EXPECT_TRUE(r.message.empty()) << c.name;
        EXPECT_EQ(r.solid->getTriangleCount(), c.triangles) << c.name;
    }
    // Two solids whose boxes lie apart: two closed shells of 8 points each.
    const NaStlReadResult two = readBytes(a + b);
    ASSERT_TRUE(two.solid);
    EXPECT_EQ(two.solid->getPointCount(), 16);
    EXPECT_TRUE(two.solid->isClosed());
    if (peerReaderPath().isEmpty())
        GTEST_SKIP() << "assimp (Debian package assimp-utils) is not installed: the comparison "
                        "with an independent STL reader did not run";
    const QString path = dir.filePath(QStringLiteral("solids.stl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(a + b + one);
    file.close();
    EXPECT_EQ(peerFaceCount(path), 25);
    // Written back (either form), the independent reader finds the same facets.
    const NaStlReadResult all = readBytes(a + b + one);
    ASSERT_TRUE(all.solid);
    for (NaStlVariant v : {NaStlVariant::Binary, NaStlVariant::Ascii}) {
        const QString back = dir.filePath(QStringLiteral("back%1.stl").arg(static_cast<int>(v)));
        QFile out(back);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(written(*all.solid, v));
        out.close();
        EXPECT_EQ(peerFaceCount(back), 25) << static_cast<int>(v);
    }
}

// A vertex value that is not a number and nothing else is a broken file, as other readers take
// it, instead of a 0 or the number it starts with: a word, a control byte standing as a token of
// its own or stuck to a number, a decimal comma. Numbers read as they are, one too small for a
// double as 0, and lines end at LF, CR LF or a bare CR alike. The normal is not used: its line,
// and words after the keywords, are passed over whatever they hold.
TEST(StlReader, ValuesThatAreNoNumbersAreBrokenAndEveryLineEndReads) {
    const QByteArray normal("facet normal 0 0 1\n");
    const QByteArray corners("vertex 2 0 20\nvertex 3 0 20\nvertex 2 1 20\n");
    const QByteArray rest("endloop\nendfacet\nendsolid\n");
    const auto file = [&](const QByteArray& n, const QByteArray& v) {
        return "solid s\n" + n + "outer loop\n" + v + rest;
    };
    const struct {
        const char* what;
        QByteArray text;
        bool read;
    } cases[] = {
        {"a word", file(normal, QByteArray(corners).replace("2 1 20", "2 1 blah")), false},
        {"a control byte as a token",
         file(normal, QByteArray(corners).replace("2 0 20", "2 \x10 20")), false},
        {"a control byte after a number",
         file(normal, QByteArray(corners).replace("2 0 20", "2\x10 0 20")), false},
        {"a decimal comma", file(normal, QByteArray(corners).replace("3 0 20", "3,5 0 20")), false},
        {"an exponent without digits", file(normal, QByteArray(corners).replace("3 0", "3e 0")),
         false},
        {"hexadecimal", file(normal, QByteArray(corners).replace("3 0", "0x3 0")), false},
        {"two signs", file(normal, QByteArray(corners).replace("3 0", "+-3 0")), false},
        {"a word in the normal", file("facet normal 0 0 blah\n", corners), true},
        {"a decimal comma in the normal", file("facet normal 0,5 0 1\n", corners), true},
        {"a slicer's test normal", file("facet normal +inf -inf weirdvalue\n", corners), true},
        {"words after the keywords",
         file(normal, corners)
             .replace("outer loop\n", "outer loop a\n")
             .replace("endloop\n", "endloop b c\n")
             .replace("endfacet\n", "endfacet d\n"),
         true},
        {"values too small for a double",
         file(normal, QByteArray(corners)
                          .replace("2 0 20", "2 -2e-324 20")
                          .replace("3 0 20", "3 1e-400 20")),
         true},
        {"a normal of fewer values", file("facet normal 0 0\n", corners), true},
        {"a normal that is no direction", file("facet normal nan -nan inf\n", corners), true},
        {"a normal as an older C library printed one that is not finite",
         file("facet normal -1.#IND00 1.#QNAN0 1.#INF00\n", corners), true},
        {"a vertex as such a library printed one",
         file(normal, QByteArray(corners).replace("2 1 20", "2 1 1.#INF00")), false},
        {"a word that starts like one in the normal", file("facet normal 1.#INDEX 0 1\n", corners),
         true},
        {"signs, points and exponents",
         file(normal, QByteArray(corners).replace("vertex 2 0 20", "vertex +2 -0.0 2e1")), true},
        {"LF", file(normal, corners), true},
        {"CR LF", file(normal, corners).replace("\n", "\r\n"), true},
        {"CR", file(normal, corners).replace("\n", "\r"), true},
        {"CR CR LF", file(normal, corners).replace("\n", "\r\r\n"), true},
        {"mixed",
         file(normal, corners)
             .replace("outer loop\n", "outer loop\r")
             .replace("endloop\n", "endloop\r\n"),
         true},
        {"CR, a blank line inside a facet",
         file(normal, corners).replace("\n", "\r").replace("outer loop\r", "outer loop\r\r"),
         false},
    };
    for (const auto& c : cases) {
        const NaStlReadResult r = readBytes(c.text);
        if (!c.read) {
            EXPECT_FALSE(r.solid) << c.what;
            EXPECT_EQ(r.message, naStlBrokenFileMessage()) << c.what;
            continue;
        }
        ASSERT_TRUE(r.solid) << c.what;
        ASSERT_EQ(r.solid->getTriangleCount(), 1) << c.what;
        Na3DTriangle t;
        r.solid->getTriangle(t, 0);
        EXPECT_EQ(t.getPoint0(), Na3DPoint(2, 0, 20)) << c.what;
        EXPECT_EQ(t.getPoint1(), Na3DPoint(3, 0, 20)) << c.what;
        EXPECT_EQ(t.getPoint2(), Na3DPoint(2, 1, 20)) << c.what;
    }
}
