// The DXF reader on what other programs write around the drawing itself: values longer than a
// line holds (long texts, long header values), cut without losing the pairs after them, and the
// entities of paper space (title blocks, frames), which are left out and counted.
#include <gtest/gtest.h>

#include <string>

#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "fileio/exchange/DxfTestSupport.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace dxf_long_lines_paper_space_test_file {

namespace {

std::string repeated(const std::string& unit, int times) {
    std::string out;
    out.reserve(unit.size() * static_cast<size_t>(times));
    for (int k = 0; k < times; ++k) out += unit;
    return out;
}

std::wstring repeated(const std::wstring& unit, int times) {
    std::wstring out;
    for (int k = 0; k < times; ++k) out += unit;
    return out;
}

}  // namespace

// A value of up to 4095 bytes is read whole; a longer one keeps its first 4095 bytes, less the
// start of a character (or of a "\U+XXXX" escape) they would cut, in the code page the drawing
// declares, and the rest of its line is passed over: the pairs after it stay in step and every
// entity after it is read.
TEST(DxfLongLines, AValueIsCutOnACharacterAndThePairsAfterItStayInStep) {
    const std::string utf8A = "\xE3\x81\x82";  // あ
    const std::string cp932So = "\x83\x5C";    // ソ, whose second byte is "\" in ASCII
    const struct {
        const char* what;
        const char* version;   // $ACADVER, or null
        const char* codePage;  // $DWGCODEPAGE, or null
        std::string before;    // a long header value, given ahead of the two variables
        std::string value;     // the TEXT's string
        std::wstring read;     // its text as read
    } cases[] = {
        {"4095 bytes", nullptr, nullptr, "", std::string(4095, 'x'), std::wstring(4095, L'x')},
        {"4096 bytes", nullptr, nullptr, "", std::string(4096, 'x'), std::wstring(4095, L'x')},
        {"10^6 bytes of escapes", nullptr, nullptr, "", "a" + repeated("\\U+3042", 142857),
         L"a" + repeated(L"\u3042", 584)},
        {"both halves of a character beyond U+FFFF", nullptr, nullptr, "",
         std::string(4088, 'a') + repeated("\\U+D83D\\U+DE00", 10), std::wstring(4088, L'a')},
        {"a backslash at the limit that starts no escape", nullptr, nullptr, "",
         std::string(4094, 'a') + "\\zzz", std::wstring(4094, L'a') + L"\\"},
        {"UTF-8, three-byte characters", "AC1021", nullptr, "", "a" + repeated(utf8A, 2000),
         L"a" + repeated(L"\u3042", 1364)},
        {"CP932, a character across the limit", nullptr, "ANSI_932", "", repeated(cp932So, 3000),
         repeated(L"\u30BD", 2047)},
        {"CP932, characters up to the limit", nullptr, "ANSI_932", "",
         "a" + repeated(cp932So, 3000), L"a" + repeated(L"\u30BD", 2047)},
        {"a single-byte code page", nullptr, "ANSI_1252", "", std::string(5000, '\xE9'),
         std::wstring(4095, L'\u00E9')},
        {"the legacy code page, where that byte leads a character", nullptr, nullptr, "",
         std::string(5000, '\xE9'), L""},
        {"a long header value", "AC1021", nullptr, std::string(10000, 'p'), utf8A, L"\u3042"},
        {"a long code page name, cut to one still known", nullptr, nullptr,
         "ANSI_1252" + std::string(5000, ' '), std::string(5000, '\xE9'),
         std::wstring(4095, L'\u00E9')},
    };
    for (bool crlf : {false, true}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (crlf ? " (CR LF)" : "");
            DxfText d;
            if (crlf) d.crlf();
            d.section("HEADER");
            if (!c.before.empty()) d.pair(9, "$DWGCODEPAGE").pair(3, c.before);
            if (c.version) d.pair(9, "$ACADVER").pair(1, c.version);
            if (c.codePage) d.pair(9, "$DWGCODEPAGE").pair(3, c.codePage);
            d.endSection().section("ENTITIES");
            d.entity("TEXT").pair(8, "0").pair(1, c.value).point(10, 0, 0, 0).pair(40, 2.0);
            for (int k = 0; k < 50; ++k)
                d.entity("LINE").pair(8, "0").point(10, k, 0, 0).point(11, k, 1, 0);
            d.endSection().end();
            CTalvixDoc doc;
            NaDxfReadResult r = readDxfBytes(d.bytes(), doc);
            EXPECT_TRUE(r.message.empty()) << what;
            EXPECT_TRUE(r.skipped.empty()) << what;
            ASSERT_EQ(r.figures.size(), 51u) << what;
            ASSERT_EQ(r.figures[0]->getType(), kFigText) << what;
            const std::wstring text = static_cast<Na3DViewTextFigure*>(r.figures[0])->text().text;
            if (!c.read.empty()) {
                EXPECT_EQ(text, c.read) << what;
            } else {
                // Read in CP932, the 0xE9 bytes pair up into characters: the value keeps 2047
                // of them, an even number of bytes.
                EXPECT_EQ(text.size(), 2047u) << what;
            }
            EXPECT_EQ(figuresOfType(r, kFigSegment).size(), 50u) << what;
        }
    }
}

// Entities of the drawing that lie in paper space (group code 67 = 1, wherever it comes in the
// entity) are not read: no figure, no layer group, no question about arcs, and the records that
// belong to them (vertices, attributes) go with them. They are counted once each, whatever their
// kind, and named in the message after the read; what draws nothing (viewports) is not counted.
// A block keeps its own entities whatever their 67 says, and paper space blocks make no part.
TEST(DxfPaperSpace, EntitiesOfPaperSpaceAreLeftOutAndCounted) {
    DxfText d;
    d.section("BLOCKS");
    d.entity("BLOCK").pair(2, "Frame").entity("LINE").pair(67, "1").point(11, 420, 0, 0);
    d.entity("ENDBLK");
    d.entity("BLOCK").pair(2, "*Paper_Space").entity("LINE").pair(67, "1").point(11, 1, 1, 0);
    d.entity("ENDBLK");
    d.endSection();
    d.section("ENTITIES");
    d.entity("LINE").pair(8, "Model").point(10, 0, 0, 0).point(11, 1, 1, 0);
    d.entity("LINE").pair(8, "Sheet").point(10, 0, 0, 0).point(11, 420, 297, 0).pair(67, "1");
    d.entity("TEXT").pair(67, "1").pair(8, "Sheet").pair(1, "Title").point(10, 5, 5, 0);
    d.entity("LWPOLYLINE").pair(67, "1").pair(8, "Sheet").pair(90, "2");
    d.pair(10, 0.0).pair(20, 0.0).pair(42, 0.5).pair(10, 1.0).pair(20, 0.0);
    d.entity("POLYLINE").pair(67, "1").pair(66, "1").pair(70, "0");
    d.entity("VERTEX").pair(67, "1").point(10, 0, 0, 0).pair(42, 1.0);
    d.entity("VERTEX").pair(67, "1").point(10, 1, 0, 0);
    d.entity("SEQEND").pair(67, "1");
    d.entity("INSERT").pair(67, "1").pair(2, "Frame").pair(66, "1");
    d.entity("ATTRIB").pair(67, "1").pair(1, "shown").pair(70, "0");
    d.entity("SEQEND").pair(67, "1");
    d.entity("VIEWPORT").pair(67, "1").point(10, 210, 148, 0);
    d.entity("MTEXT").pair(67, "1").pair(1, "note");
    d.entity("POINT").pair(67, "0").point(10, 2, 2, 0);
    d.entity("CIRCLE").pair(8, "Model").point(10, 0, 0, 0).pair(40, 1.0);
    d.endSection().end();

    CTalvixDoc doc;
    DxfMonitor monitor;
    NaDxfReadResult r = readDxfBytes(d.bytes(), doc, monitor);
    EXPECT_TRUE(r.message.empty());
    ASSERT_EQ(r.figures.size(), 3u);
    EXPECT_EQ(r.figures[0]->getType(), kFigSegment);
    EXPECT_EQ(r.figures[1]->getType(), kFigPoint);
    EXPECT_EQ(r.figures[2]->getType(), kFigArc);
    double box[6];
    r.figures[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], 1.0);
    EXPECT_EQ(monitor.asked, 0);
    ASSERT_EQ(r.items.groups().size(), 1u);
    EXPECT_EQ(r.items.groups()[0]->m_name, L"Model");
    ASSERT_EQ(r.items.parts().size(), 1u);
    EXPECT_EQ(r.items.parts()[0]->m_figures.size(), 1u);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(r.notes.paperSpace, 6);
    EXPECT_EQ(naDxfSkippedKindsMessage(r.skipped, r.notes),
              L"次の種類の図形は読み込めないため、読み飛ばしました。\nペーパー空間の図形：6個");
    // Told after the kinds passed over, outside the ten that are named.
    std::vector<std::pair<std::wstring, int>> many;
    for (int k = 0; k < 11; ++k) many.emplace_back(L"K" + std::to_wstring(k), 20 - k);
    NaDxfReadNotes notes;
    notes.paperSpace = 1;
    const std::wstring text = naDxfSkippedKindsMessage(many, notes);
    EXPECT_NE(text.find(L"\nほか1種類：10個\nペーパー空間の図形：1個"), std::wstring::npos);
}

}  // namespace dxf_long_lines_paper_space_test_file
