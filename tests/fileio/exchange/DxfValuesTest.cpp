// What the DXF reader would otherwise read in silence as something else: real values that are
// not wholly numbers, circles and arcs without a radius, and texts longer than a line holds, each
// counted in the message after the open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "document/Na3DViewFigureBlock.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "foundation/Na3DSegment.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace dxf_values_test_file {

namespace {

using Kinds = std::vector<std::pair<std::wstring, int>>;

// The same drawing with its lines ended by `eol` instead of LF.
QByteArray withLineEnds(const QByteArray& lf, const char* eol) {
    QByteArray out = lf;
    return out.replace("\n", eol);
}

}  // namespace

// A real value an entity reads (a coordinate, radius, height, scale, angle, bulge, knot) that is
// not a number and nothing else but blanks around it ("2,5", "1 2", an empty line, a control
// byte), or a value that places or sizes it that is no finite number ("nan", "inf"), makes no
// figure of the entity: it is counted apart from the kinds passed over. A circle or arc of
// radius 0 or below is counted apart too. Numbers read as they are, whatever the line ends of
// the file.
TEST(DxfValues, EntitiesWithValuesThatAreNoNumbersOrNoRadiusAreCountedApart) {
    enum Outcome { Made, Malformed, NoRadius, OutOfRange };
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* kind;
        std::string pairs;  // the entity's pairs after its type
        Outcome outcome;
        double lineEnd = none;  // a LINE's end x as read
    } cases[] = {
        {"LINE", "11\n2.5\n", Made, 2.5},
        {"LINE", "11\n  2.5 \t\n", Made, 2.5},
        {"LINE", "11\n+2.5\n", Made, 2.5},
        {"LINE", "11\n-.5e1\n", Made, -5},
        {"LINE", "11\n2,5\n", Malformed},
        {"LINE", "11\n2.5e\n", Malformed},
        {"LINE", "11\n\n", Malformed},
        {"LINE", "11\n+-2\n", Malformed},
        {"LINE", "11\n0x10\n", Malformed},
        {"POINT", "10\n1 2\n", Malformed},
        {"POINT", "10\n1\x10\n", Malformed},
        {"3DFACE", "10\n0\n11\n1\n12\n0\n22\n1,0\n", Malformed},
        {"SOLID", "10\n0\n11\n1\n22\n1\n39\n1,5\n", Malformed},
        {"ARC", "40\n1\n50\n0\n51\n90,5\n", Malformed},
        {"TEXT", "1\nA\n40\n2,5\n", Malformed},
        {"TEXT", "1\nA\n50\n30 deg\n", Malformed},
        {"INSERT", "2\nB\n41\n2x\n", Malformed},
        {"INSERT", "2\nB\n41\n2\n", Made},
        {"SPLINE",
         "71\n1\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n40\n0\n40\n0\n40\n1\n40\n1,0\n",
         Malformed},
        {"SPLINE", "71\n1\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n40\n0\n40\n0\n40\n1\n40\n1\n",
         Made},
        {"LWPOLYLINE", "10\n0\n20\n0\n42\n0,5\n10\n1\n20\n0\n", Malformed},
        {"LWPOLYLINE", "10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n", Made},
        {"POLYLINE", "66\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n1;\n0\nSEQEND\n",
         Malformed},
        {"CIRCLE", "40\n1,5\n", Malformed},
        {"CIRCLE", "40\n1.5\n", Made},
        {"CIRCLE", "40\n0\n", NoRadius},
        {"CIRCLE", "10\n3\n", NoRadius},
        {"ARC", "40\n-2\n50\n0\n51\n90\n", NoRadius},
        {"CIRCLE", "40\n-1e-300\n", NoRadius},
        {"CIRCLE", "40\ninf\n", Malformed},
        {"LINE", "10\nnan\n", Malformed},
        {"CIRCLE", "40\n1e300\n", OutOfRange},
    };
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.kind) + " " + c.pairs + " ended by " +
                                     QByteArray(eol).toHex().toStdString();
            // A block B for the inserts to place.
            const QByteArray lf =
                "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nPOINT\n0\nENDBLK\n"
                "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n" +
                QByteArray(c.kind) + "\n" + QByteArray::fromStdString(c.pairs) +
                "0\nENDSEC\n0\nEOF\n";
            CTalvixDoc doc;
            NaDxfReadResult r = readDxfBytes(withLineEnds(lf, eol), doc);
            ASSERT_TRUE(r.message.empty()) << what;
            EXPECT_EQ(!r.figures.empty(), c.outcome == Made) << what;
            EXPECT_EQ(r.notes.malformed, c.outcome == Malformed ? 1 : 0) << what;
            EXPECT_EQ(r.notes.nonPositiveRadius, c.outcome == NoRadius ? 1 : 0) << what;
            const std::wstring kind(c.kind, c.kind + std::strlen(c.kind));
            const Kinds passedOver = c.outcome == OutOfRange ? Kinds{{kind, 1}} : Kinds{};
            EXPECT_EQ(r.skipped, passedOver) << what;
            if (std::isnan(c.lineEnd)) continue;
            ASSERT_EQ(r.figures.size(), 1u) << what;
            const auto* s = static_cast<Na3DSegment*>(r.figures[0]->m_geometry);
            EXPECT_EQ(s->getPoint1().x, c.lineEnd) << what;
        }
    }
}

// What a block holds is counted as the drawing shows it: once for every time the block is placed.
// A block whose base point is no number makes no part and is counted once.
TEST(DxfValues, WhatABlockLeavesOutCountsAsOftenAsTheBlockIsShown) {
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "Held").entity("POINT").entity("LINE").pair(11, "2,5");
    dxf.entity("CIRCLE").pair(40, "0").entity("TEXT").pair(1, std::string(5000, 'x'));
    dxf.entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Unplaced").entity("LINE").pair(11, "x").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Moved").pair(10, "1,5").entity("POINT").entity("ENDBLK");
    dxf.endSection().section("ENTITIES");
    dxf.entity("INSERT").pair(2, "Held").entity("INSERT").pair(2, "Held");
    dxf.entity("INSERT").pair(2, "Moved");
    dxf.endSection().end();
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    EXPECT_TRUE(r.message.empty());
    ASSERT_EQ(r.items.parts().size(), 2u);
    EXPECT_EQ(r.items.parts()[0]->m_name, L"Held");
    EXPECT_EQ(r.items.parts()[0]->m_figures.size(), 2u);  // the point and the text
    EXPECT_EQ(r.items.parts()[1]->m_name, L"Unplaced");
    EXPECT_EQ(r.figures.size(), 2u);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(r.notes.malformed, 2 + 1);
    EXPECT_EQ(r.notes.nonPositiveRadius, 2);
    EXPECT_EQ(r.notes.cutTexts, 2);
}

// A TEXT whose string is longer than a line holds (4095 bytes) is read up to there and counted;
// other long values (layer names, what is not read) are not texts the user is told about.
TEST(DxfValues, TextsCutAtTheLongestLineAreCounted) {
    const std::string longest(4095, 'x'), longer(4096, 'x');
    const struct {
        const char* what;
        QByteArray entities;  // the ENTITIES section's content
        int cut;
        int malformed;
    } cases[] = {
        {"4095 bytes", DxfText().entity("TEXT").pair(1, longest).bytes(), 0, 0},
        {"4096 bytes", DxfText().entity("TEXT").pair(1, longer).bytes(), 1, 0},
        {"the string given twice, the kept one short",
         DxfText().entity("TEXT").pair(1, longer).pair(1, "short").bytes(), 0, 0},
        {"two texts, CR LF",
         DxfText()
             .crlf()
             .entity("TEXT")
             .pair(1, longer)
             .entity("TEXT")
             .pair(1, std::string(100000, 'y'))
             .bytes(),
         2, 0},
        {"a long layer name", DxfText().entity("LINE").pair(8, longer).bytes(), 0, 0},
        {"in paper space", DxfText().entity("TEXT").pair(67, "1").pair(1, longer).bytes(), 0, 0},
        {"a text not made", DxfText().entity("TEXT").pair(1, longer).pair(40, "2,5").bytes(), 0, 1},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = DxfText().section("ENTITIES").bytes() + c.entities +
                                 DxfText().endSection().end().bytes();
        CTalvixDoc doc;
        NaDxfReadResult r = readDxfBytes(bytes, doc);
        EXPECT_TRUE(r.message.empty()) << c.what;
        EXPECT_EQ(r.notes.cutTexts, c.cut) << c.what;
        EXPECT_EQ(r.notes.malformed, c.malformed) << c.what;
    }
}

// Each of these is told in a sentence of its own after what was passed over by kind.
TEST(DxfValues, TheMessageTellsEachInASentenceOfItsOwn) {
    NaDxfReadNotes notes;
    notes.malformed = 2;
    notes.nonPositiveRadius = 3;
    notes.cutTexts = 1;
    EXPECT_EQ(naDxfSkippedKindsMessage({{L"MTEXT", 1}}, notes),
              L"次の種類の図形は読み込めないため、読み飛ばしました。\nMTEXT：1個\n"
              L"数値として読めない値を含む図形2個は、読み込みませんでした。\n"
              L"半径が0以下の円または円弧3個は、読み込みませんでした。\n"
              L"4095バイトを超える文字列1個は、先頭の4095バイトまでを読み込みました。");
    NaDxfReadNotes radius;
    radius.nonPositiveRadius = 1;
    EXPECT_EQ(naDxfSkippedKindsMessage({}, radius),
              L"半径が0以下の円または円弧1個は、読み込みませんでした。");
}
}  // namespace dxf_values_test_file
