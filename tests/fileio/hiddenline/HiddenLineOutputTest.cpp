// The two file forms of a hidden-line drawing, byte for byte, and the metafile's polylines.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <initializer_list>

#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaEmfWriter.h"
#include "fileio/hiddenline/EmfWalker.h"
#include "fileio/hiddenline/NaHiddenLineOutput.h"
#include "fileio/ui/NaHiddenLineCommand.h"

namespace {

QByteArray dxfOf(const std::vector<NaHiddenLineStroke>& runs, int height) {
    NaDxfWriter dxf;
    naWriteHiddenLineDxf(dxf, runs, height);
    return dxf.bytes();
}

QByteArray words(std::initializer_list<int64_t> values) {
    QByteArray out;
    for (int64_t v : values) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    return out;
}

// The header and mapping records of a 400 by 300 picture: frame 8000 by 6000 hundredths of a
// millimetre, one reference pixel 10000 / 378 of them, so the window extent is (10582, 7936).
QByteArray head(std::initializer_list<int64_t> bounds, int64_t bytes, int64_t records) {
    QByteArray out = words({1, 108});
    out += words(bounds);
    out += words({0, 0,    8000, 6000, 0x464D4520, 0x10000, bytes, records, 1,      0,     0,
                  0, 1920, 1440, 508,  381,        0,       0,     0,       508000, 381000});
    out += words({17, 12, 7, 9, 16, 10582, 7936, 11, 16, 400, 300});
    return out;
}

const QByteArray kEof = words({14, 20, 0, 16, 20});

}  // namespace

TEST(HiddenLineDxf, AnEmptyDrawingHoldsTheSectionAndTheEndOnly) {
    EXPECT_EQ(dxfOf({}, 300),
              QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

TEST(HiddenLineDxf, ALineIsInPixelsFromTheBottomLeftWithTenDigits) {
    EXPECT_EQ(dxfOf({{10, 20, 110, 20}, {1.0 / 3, 299.5, 12345.678901, 0}}, 300),
              QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                         "0\r\nLINE\r\n8\r\n0\r\n10\r\n10\r\n20\r\n280\r\n30\r\n0\r\n"
                         "11\r\n110\r\n21\r\n280\r\n31\r\n0\r\n"
                         "0\r\nLINE\r\n8\r\n0\r\n10\r\n0.3333333333\r\n20\r\n0.5\r\n30\r\n0\r\n"
                         "11\r\n12345.6789\r\n21\r\n300\r\n31\r\n0\r\n"
                         "0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

TEST(HiddenLineMetafile, KnownBytes) {
    // Nothing visible: the header, the mapping and the end; bounds of nothing.
    EXPECT_EQ(naHiddenLineMetafile({}, 400, 300), head({0, 0, -1, -1}, 172, 5) + kEof);
    // One line from (10, 20) to (110, 20): one closed polyline there and back, 20 units a pixel.
    // Its device bounds are the logical box times 400 / 10582 and 300 / 7936, rounded outwards.
    const QByteArray one = naHiddenLineMetafile({{10, 20, 110, 20}}, 400, 300);
    const QByteArray forth = words({4, 52, 200, 400, 2200, 400, 3, 200, 400, 2200, 400, 200, 400});
    const QByteArray back = words({4, 52, 200, 400, 2200, 400, 3, 2200, 400, 200, 400, 2200, 400});
    const QByteArray start = head({7, 15, 84, 16}, 224, 6);
    EXPECT_TRUE(one == start + forth + kEof || one == start + back + kEof) << one.toHex().data();
    EXPECT_NEAR(NaEmfWriter::hundredthsPerPixel(), 10000.0 / 378, 1e-12);
}

TEST(HiddenLineMetafile, PiecesBecomeClosedPolylinesWithoutRepeatsOrStraightCorners) {
    struct Case {
        const char* what;
        std::vector<NaHiddenLineStroke> pieces;
        size_t polylines;
        // Every point of every polyline lies on y = this (in logical units).
        int32_t onY;
    };
    const Case cases[] = {
        {"two pieces of one line", {{0, 5, 10, 5}, {10, 5, 20, 5}}, 1, 100},
        {"a piece repeated backwards and one of no length",
         {{0, 5, 10, 5}, {10, 5, 0, 5}, {3, 5, 3, 5}},
         1,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = naHiddenLinePolylines(c.pieces);
        ASSERT_EQ(lines.size(), c.polylines);
        for (const auto& line : lines) {
            ASSERT_GE(line.size(), 3u);
            EXPECT_EQ(line.front().x, line.back().x);
            EXPECT_EQ(line.front().y, line.back().y);
            for (const auto& p : line) EXPECT_EQ(p.y, c.onY);
        }
    }
    // Two pieces of one line meet in a point that adds nothing: the drawing runs end to end.
    const auto straight = naHiddenLinePolylines({{0, 5, 10, 5}, {10, 5, 20, 5}});
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const auto& p : straight[0]) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 400);
    // A corner stays, and coordinates round to the nearest unit.
    const auto corner = naHiddenLinePolylines({{0.01, 0.026, 10, 0}, {10, 0, 10, 10}});
    ASSERT_EQ(corner.size(), 1u);
    bool rounded = false, bend = false;
    for (const auto& p : corner[0]) {
        rounded = rounded || (p.x == 0 && p.y == 1);
        bend = bend || (p.x == 200 && p.y == 0);
    }
    EXPECT_TRUE(rounded);
    EXPECT_TRUE(bend);
}

TEST(HiddenLineMetafile, AnotherReaderWalksItsRecords) {
    const QByteArray bytes =
        naHiddenLineMetafile({{10, 20, 110, 20}, {110, 20, 60, 90}, {0, 0, 399, 299}}, 400, 300);
    const EmfPicture p = walkEmf(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.mapMode, 7);
    EXPECT_EQ(p.viewportExt[0], 400);
    EXPECT_EQ(p.viewportExt[1], 300);
    // Isotropic: one logical unit is the same length across and down.
    EXPECT_NEAR(double(p.windowExt[0]) / p.viewportExt[0],
                double(p.windowExt[1]) / p.viewportExt[1], 0.01);
    EXPECT_EQ(p.frame[2], 8000);
    EXPECT_EQ(p.frame[3], 6000);
    // The diagonal is a face of its own; the two joined lines another.
    EXPECT_EQ(p.polylines.size(), 2u);
}

TEST(HiddenLineOutput, TheExtensionAloneChoosesTheMetafile) {
    struct Case {
        const char* path;
        bool metafile;
    };
    const Case cases[] = {
        {"/tmp/a/drawing.emf", true},
        {"/tmp/a/drawing.EMF", true},
        {"/tmp/a/x.eMf", true},
        {"/tmp/a/drawing.dxf", false},
        {"/tmp/a/drawing", false},
        {"/tmp/a/emf", false},
        {"/tmp/a.emf/drawing", false},
        {".emf", false},
        {"/tmp/a/drawing.emf.dxf", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(naIsMetafilePath(QString::fromUtf8(c.path)), c.metafile) << c.path;
}
