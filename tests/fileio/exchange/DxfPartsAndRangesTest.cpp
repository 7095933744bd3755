// The DXF reader on the parts other programs write (anonymous blocks of their own inserts), the
// count of what it passes over as the drawing shows it, and values that no figure can be made
// of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace dxf_parts_ranges_test_file {

namespace {

using Kinds = std::vector<std::pair<std::wstring, int>>;

Na3DViewFigureBlock* blockOf(Na3DViewFigureBase* f) {
    return f && f->getType() == kFigPartReference ? static_cast<Na3DViewBlockRef*>(f)->getBlock()
                                                  : nullptr;
}

}  // namespace

// "*U", "*X" and "*T" blocks are parts like named ones, named as the user's new parts are, with
// names no part of the document has; a dimension's "*D" block and the layouts stay out, and an
// anonymous block nothing places is dropped.
TEST(DxfAnonymousBlocks, InsertedOnesBecomePartsWithNamesOfTheirOwn) {
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK")
        .pair(2, "*U7")
        .pair(10, 1.0)
        .entity("LINE")
        .point(11, 3, 0, 0)
        .entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "*x2").entity("POINT").point(10, 5, 5, 0).entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "*T3").entity("POINT").entity("ENDBLK");  // placed by nothing
    dxf.entity("BLOCK").pair(2, "*D4").entity("LINE").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "*Paper_Space").entity("LINE").entity("ENDBLK");
    // A named block placing an anonymous one keeps it, though nothing places the named block.
    dxf.entity("BLOCK").pair(2, "*U9").entity("POINT").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Named").entity("INSERT").pair(2, "*U9").entity("ENDBLK");
    dxf.endSection();
    dxf.section("ENTITIES");
    dxf.entity("INSERT").pair(2, "*U7").point(10, 10, 0, 0);
    dxf.entity("INSERT").pair(2, "*x2");
    dxf.entity("INSERT").pair(2, "*U7");
    dxf.entity("DIMENSION").pair(2, "*D4");
    dxf.entity("INSERT").pair(2, "*Paper_Space");
    dxf.endSection().end();

    // Opened alone, and merged into a document whose parts take the first names.
    const struct {
        const char* what;
        std::vector<std::wstring> documentParts;
        std::vector<std::wstring> names;  // *U7, *x2, *U9, Named
    } cases[] = {
        {"alone", {}, {L"パーツ1", L"パーツ2", L"パーツ4", L"Named"}},
        {"merged", {L"パーツ2", L"パーツ3"}, {L"パーツ4", L"パーツ5", L"パーツ7", L"Named"}},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        for (const std::wstring& n : c.documentParts) {
            doc.m_parts.push_back(new Na3DViewFigureBlock);
            doc.m_parts.back()->m_name = n;
        }
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
        ASSERT_TRUE(r.message.empty()) << c.what;
        const auto& parts = r.items.parts();
        ASSERT_EQ(parts.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->m_name, c.names[i]) << c.what;
        // The three inserts place the two parts; the part keeps its figures about its base.
        ASSERT_EQ(r.figures.size(), 3u) << c.what;
        EXPECT_EQ(blockOf(r.figures[0]), parts[0]) << c.what;
        EXPECT_EQ(blockOf(r.figures[1]), parts[1]) << c.what;
        EXPECT_EQ(blockOf(r.figures[2]), parts[0]) << c.what;
        double box[6];
        r.figures[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_NEAR(box[0], 12, 1e-12) << c.what;
        EXPECT_NEAR(box[3], 9, 1e-12) << c.what;
        EXPECT_EQ(blockOf(parts[3]->m_figures.at(0)), parts[2]) << c.what;
        EXPECT_EQ(r.skipped, (Kinds{{L"DIMENSION", 1}})) << c.what;
        for (Na3DViewFigureBlock* p : doc.m_parts) delete p;
        doc.m_parts.clear();
    }

    // A drawing whose only figure is such an insert opens with it.
    DxfText only;
    only.section("BLOCKS")
        .entity("BLOCK")
        .pair(2, "*U1")
        .entity("LINE")
        .point(11, 1, 1, 0)
        .entity("ENDBLK")
        .endSection();
    only.section("ENTITIES").entity("INSERT").pair(2, "*U1").endSection().end();
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(only.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 1u);
    ASSERT_EQ(r.items.parts().size(), 1u);
    EXPECT_EQ(blockOf(r.figures[0]), r.items.parts()[0]);
}

// The kinds passed over are counted as the drawing shows them: once for every time a block is
// placed, through blocks inside blocks too, and not at all for a block nothing places.
TEST(DxfPassedOverKinds, CountOnceForEveryPlacingOfTheirBlock) {
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "Inner").entity("MTEXT").entity("ENDBLK");
    dxf.entity("BLOCK")
        .pair(2, "Outer")
        .entity("HATCH")
        .entity("INSERT")
        .pair(2, "Inner")
        .entity("INSERT")
        .pair(2, "Inner")
        .entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Unused").entity("ELLIPSE").entity("HATCH").entity("ENDBLK");
    // Two blocks placing each other: the later one's reference is dropped, and with it what it
    // would count again.
    dxf.entity("BLOCK").pair(2, "A").entity("WIPEOUT").entity("INSERT").pair(2, "B").entity(
        "ENDBLK");
    dxf.entity("BLOCK").pair(2, "B").entity("WIPEOUT").entity("INSERT").pair(2, "A").entity(
        "ENDBLK");
    // A dimension's block counts with its DIMENSION, not by what it holds.
    dxf.entity("BLOCK").pair(2, "*D1").entity("MTEXT").entity("SOLID").entity("ENDBLK");
    dxf.endSection();
    dxf.section("ENTITIES");
    for (int k = 0; k < 3; ++k) dxf.entity("INSERT").pair(2, "Outer");
    dxf.entity("INSERT").pair(2, "Inner");
    dxf.entity("HATCH");
    dxf.entity("INSERT").pair(2, "A");
    dxf.entity("DIMENSION").pair(2, "*D1");
    dxf.endSection().end();
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    // MTEXT: 3 × 2 through Outer and 1 placed alone; HATCH: 3 in Outer and 1 of the drawing.
    EXPECT_EQ(r.skipped, (Kinds{{L"MTEXT", 7}, {L"HATCH", 4}, {L"WIPEOUT", 2}, {L"DIMENSION", 1}}));

    // A block of 46341 MTEXTs placed 46341 times shows more of them than an int counts: the
    // count holds at the largest there is.
    DxfText wide;
    wide.section("BLOCKS").entity("BLOCK").pair(2, "Notes");
    for (int k = 0; k < 46341; ++k) wide.entity("MTEXT");
    wide.entity("ENDBLK").endSection().section("ENTITIES");
    for (int k = 0; k < 46341; ++k) wide.entity("INSERT").pair(2, "Notes");
    wide.endSection().end();
    NaDxfReadResult big = readDxfBytes(wide.bytes(), doc);
    EXPECT_EQ(big.skipped, (Kinds{{L"MTEXT", 2147483647}}));
}

// A coordinate, radius, height or scale that lies beyond the reader's range (the kernel's boxes
// start at NaHugeValue) makes no figure: the entity is named among those passed over. One that is
// no finite number ("nan", "inf", 1e999) makes none either and is counted with the values that
// are no numbers, as is a circle of radius 0 or below apart. Values inside the range are read as
// they are.
TEST(DxfValueRange, EntitiesWithValuesNoFigureHoldsAreNamed) {
    const struct {
        const char* kind;
        std::string pairs;  // the entity's pairs after its type
        bool made;
        bool noRadius = false;
        bool noNumber = false;
    } cases[] = {
        {"ARC", "10\n0\n20\n0\n40\n0\n50\n0\n51\n90\n", false, true},
        {"CIRCLE", "10\n0\n20\n0\n", false, true},
        {"ARC", "40\n-2\n50\n0\n51\n90\n", false, true},
        {"CIRCLE", "10\n3\n40\n-1\n", false, true},
        {"CIRCLE", "40\n-1e-300\n", false, true},
        {"CIRCLE", "40\n1e308\n", false},
        {"CIRCLE", "40\ninf\n", false, false, true},
        {"CIRCLE", "40\nnan\n", false, false, true},
        {"CIRCLE", "10\n1e308\n40\n1\n", false},
        {"CIRCLE", "10\n1e999\n40\n1\n", false, false, true},
        {"CIRCLE", "40\n1\n210\nnan\n220\n0\n230\n1\n", false, false, true},
        {"CIRCLE", "10\n9e9\n40\n9e9\n", true},
        {"CIRCLE", "10\n-1e-999\n40\n2\n", true},
        {"POINT", "10\n0\n20\n1e10\n", false},
        {"POINT", "10\n1\n20\n-9999999998\n", true},
        {"LINE", "11\n-inf\n", false, false, true},
        {"3DFACE", "10\n0\n11\n1\n12\n0\n22\n1\n13\nnan\n", false, false, true},
        {"SOLID", "10\n0\n11\n1\n22\n1\n39\n1e300\n", false},
        {"TEXT", "1\nA\n40\n1e20\n", false},
        {"TEXT", "1\nA\n11\nnan\n72\n1\n", false, false, true},
        {"SPLINE",
         "71\n1\n10\n0\n20\n0\n30\n0\n10\ninf\n20\n0\n30\n0\n40\n0\n40\n0\n40\n1\n40\n1\n", false,
         false, true},
        {"LWPOLYLINE", "10\n0\n20\n0\n10\n1\n20\n1e12\n", false},
        {"LWPOLYLINE", "38\nnan\n10\n0\n20\n0\n10\n1\n20\n1\n", false, false, true},
        {"POLYLINE", "66\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n1e300\n0\nSEQEND\n",
         false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = "0\nSECTION\n2\nENTITIES\n0\n" + QByteArray(c.kind) + "\n" +
                                 QByteArray::fromStdString(c.pairs) + "0\nENDSEC\n0\nEOF\n";
        CTalvixDoc doc;
        NaDxfReadResult r = readDxfBytes(bytes, doc);
        const std::string what = std::string(c.kind) + " " + c.pairs;
        EXPECT_TRUE(r.message.empty()) << what;
        EXPECT_EQ(!r.figures.empty(), c.made) << what;
        if (c.made) {
            EXPECT_TRUE(r.skipped.empty()) << what;
            continue;
        }
        EXPECT_EQ(r.notes.nonPositiveRadius, c.noRadius ? 1 : 0) << what;
        EXPECT_EQ(r.notes.malformed, c.noNumber ? 1 : 0) << what;
        if (c.noRadius || c.noNumber) {
            EXPECT_TRUE(r.skipped.empty()) << what;
            continue;
        }
        const std::wstring kind(c.kind, c.kind + std::strlen(c.kind));
        EXPECT_EQ(r.skipped, (Kinds{{kind, 1}})) << what;
    }

    // An insert out of range or of no finite scale inside a block is told for every time the
    // block is placed; the part keeps its other figures.
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "Leaf").entity("POINT").entity("ENDBLK");
    dxf.entity("BLOCK")
        .pair(2, "Holder")
        .entity("POINT")
        .entity("INSERT")
        .pair(2, "Leaf")
        .pair(41, "inf")
        .entity("ENDBLK");
    dxf.endSection().section("ENTITIES");
    dxf.entity("INSERT").pair(2, "Holder").entity("INSERT").pair(2, "Holder").pair(43, "1e11");
    dxf.endSection().end();
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 1u);
    ASSERT_EQ(r.items.parts().size(), 2u);
    EXPECT_EQ(r.items.parts()[1]->m_figures.size(), 1u);
    EXPECT_EQ(r.skipped, (Kinds{{L"INSERT", 1}}));
    EXPECT_EQ(r.notes.malformed, 1);
}

// An insert in columns and rows (70, 71) gives one reference, placed where the insert says, and
// the user is told how many such inserts the drawing shows (through blocks, once for every time
// the block is placed).
TEST(DxfArrayInserts, GiveOneReferenceAndAreCountedAsShown) {
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "Bolt").entity("POINT").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Plate").entity("INSERT").pair(2, "Bolt").pair(70, "5");
    dxf.pair(71, "5").pair(44, 10.0).pair(45, 10.0).entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "Unplaced").entity("INSERT").pair(2, "Bolt").pair(70, "2");
    dxf.entity("ENDBLK");
    dxf.endSection();
    dxf.section("ENTITIES");
    dxf.entity("INSERT").pair(2, "Bolt").point(10, 1, 2, 0).pair(70, "4").pair(44, 3.0);
    dxf.entity("INSERT").pair(2, "Bolt").pair(71, "3").pair(45, 3.0);
    dxf.entity("INSERT").pair(2, "Bolt").pair(70, "1").pair(71, "1");
    dxf.entity("INSERT").pair(2, "Bolt").pair(70, "0").pair(71, "-4");
    dxf.entity("INSERT").pair(2, "Plate");
    dxf.entity("INSERT").pair(2, "Plate");
    dxf.endSection().end();
    CTalvixDoc doc;
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    EXPECT_TRUE(r.message.empty());
    ASSERT_EQ(r.figures.size(), 6u);
    ASSERT_EQ(r.items.parts().size(), 3u);
    EXPECT_EQ(blockOf(r.figures[0]), r.items.parts()[0]);
    double box[6];
    r.figures[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[3], 1.0, 1e-3);
    EXPECT_NEAR(box[4], 2.0, 1e-3);
    EXPECT_EQ(r.items.parts()[1]->m_figures.size(), 1u);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(r.notes.arrayInserts, 4);
    EXPECT_EQ(naDxfSkippedKindsMessage(r.skipped, r.notes),
              L"パーツを配列で並べる挿入4個は、それぞれ最初の1つだけを読み込みました。");
}

// Blocks that place each other in a cycle: walking from the drawing's own inserts first (then
// from every block in file order), the reference that would place a block already being placed
// is cut. What the drawing places shows all the blocks of its cycle, and the user is told how
// many references were cut.
TEST(DxfPartCycles, TheReferenceClosingACycleAsTheDrawingSeesItIsCut) {
    // A and B place each other; P, Q and R place each other in a ring; S places itself. Each
    // holds a point of its own, then its inserts.
    const std::vector<std::pair<std::string, std::vector<std::string>>> blocks = {
        {"A", {"B"}}, {"B", {"A"}}, {"P", {"Q"}}, {"Q", {"R"}}, {"R", {"P"}}, {"S", {"S"}}};
    const struct {
        const char* what;
        std::vector<std::string> placed;  // by the drawing, in order
        std::vector<size_t> kept;         // the references each block keeps, A to S
    } cases[] = {
        {"placed by nothing: file order", {}, {1, 0, 1, 1, 0, 0}},
        {"the later block of a pair", {"B"}, {0, 1, 1, 1, 0, 0}},
        {"the last block of a ring", {"R"}, {1, 0, 1, 0, 1, 0}},
        {"the middle of a ring, then its first", {"Q", "P"}, {1, 0, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        DxfText dxf;
        dxf.section("BLOCKS");
        double x = 0;
        for (const auto& [name, inserts] : blocks) {
            dxf.entity("BLOCK").pair(2, name).entity("POINT").point(10, ++x, 0, 0);
            for (const std::string& inserted : inserts) dxf.entity("INSERT").pair(2, inserted);
            dxf.entity("ENDBLK");
        }
        dxf.endSection().section("ENTITIES");
        for (const std::string& name : c.placed) dxf.entity("INSERT").pair(2, name);
        dxf.entity("POINT");
        dxf.endSection().end();
        CTalvixDoc doc;
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
        ASSERT_TRUE(r.message.empty()) << c.what;
        const auto& parts = r.items.parts();
        ASSERT_EQ(parts.size(), blocks.size()) << c.what;
        for (size_t i = 0; i < parts.size(); ++i) {
            ASSERT_EQ(parts[i]->m_figures.size(), 1 + c.kept[i]) << c.what << " " << i;
            EXPECT_EQ(parts[i]->m_figures[0]->getType(), kFigPoint) << c.what << " " << i;
        }
        EXPECT_EQ(r.notes.cycleCuts, 3) << c.what;
        // The drawing's first insert shows every point of its cycle: its box spans them.
        if (c.placed.empty()) continue;
        double box[6];
        r.figures[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const bool pair = c.placed[0] == "B";
        EXPECT_NEAR(box[3], pair ? 1.0 : 3.0, 1e-3) << c.what;
        EXPECT_NEAR(box[0], pair ? 2.0 : 5.0, 1e-3) << c.what;
    }
    NaDxfReadNotes notes;
    notes.cycleCuts = 3;
    EXPECT_EQ(naDxfSkippedKindsMessage({}, notes),
              L"パーツが自分自身を含むように挿入されていたため、循環を作る挿入3個を外しました。");
}

}  // namespace dxf_parts_ranges_test_file
