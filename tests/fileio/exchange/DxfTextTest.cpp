// The text of DXF drawings: names and texts read in the code page the file declares, the codes of
// TEXT strings turned into their characters, and our own files declaring their code page so that
// an independent reader takes their Japanese names and texts as written.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfText.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/NaLegacyText.h"

namespace {

// A drawing whose layer, block and TEXT carry the given bytes: a LAYER table entry, a block of
// one line on that layer, and in ENTITIES the TEXT on the layer and an insert of the block. The
// header (with whichever of the two variables is given) comes first, or, when late, after the
// layer table.
QByteArray namedDrawing(const char* version, const char* codePage, const std::string& layer,
                        const std::string& block, const std::string& text, bool headerLate) {
    DxfText header;
    if (version || codePage) {
        header.section("HEADER");
        if (version) header.pair(9, "$ACADVER").pair(1, version);
        if (codePage) header.pair(9, "$DWGCODEPAGE").pair(3, codePage);
        header.endSection();
    }
    DxfText tables;
    tables.section("TABLES").entity("TABLE").pair(2, "LAYER");
    tables.entity("LAYER").pair(2, layer).pair(62, "3").entity("ENDTAB").endSection();
    DxfText rest;
    rest.section("BLOCKS").entity("BLOCK").pair(2, block).point(10, 0, 0, 0);
    rest.entity("LINE").pair(8, layer).point(10, 0, 0, 0).point(11, 1, 0, 0);
    rest.entity("ENDBLK").endSection();
    rest.section("ENTITIES");
    rest.entity("TEXT").pair(8, layer).pair(1, text).point(10, 0, 0, 0).pair(40, 2.0);
    rest.entity("INSERT").pair(8, layer).pair(2, block).point(10, 5, 0, 0);
    rest.endSection().end();
    return headerLate ? tables.bytes() + header.bytes() + rest.bytes()
                      : header.bytes() + tables.bytes() + rest.bytes();
}

// The texts of the TEXT entities of a read, in order.
std::vector<std::wstring> textsOf(const NaDxfReadResult& r) {
    std::vector<std::wstring> out;
    for (Na3DViewFigureBase* f : figuresOfType(r, kFigText))
        out.push_back(static_cast<Na3DViewTextFigure*>(f)->text().text);
    return out;
}

QByteArray writtenWithText(CTalvixDoc& doc) {
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    return dxf.bytes();
}

}  // namespace

// Layer, block and text strings in every code page a drawing may declare: the layer table and
// the entities name one layer, and the insert finds its block, because all are read alike.
TEST(DxfText, NamesAndTextsAreReadInTheDeclaredCodePage) {
    const struct {
        const char* label;
        const char* version;
        const char* codePage;
        std::string layer, block, text;
        bool headerLate;
        std::wstring layerRead, blockRead, textRead;
    } cases[] = {
        {"release 2007 and later hold UTF-8, whatever code page they name", "AC1021", "ANSI_1252",
         "図面枠", "記号", "平面図 縮尺1:100", false, L"図面枠", L"記号", L"平面図 縮尺1:100"},
        {"Cyrillic in UTF-8", "AC1032", "ANSI_1251", "Стены", "Окно", "План этажа", false,
         L"Стены", L"Окно", L"План этажа"},
        {"ANSI_1252", "AC1015", "ANSI_1252", "Ma\xDF" "e", "D\xFC" "se",
         "\xD8 25 \xB1" "0.1 \xB0" "C", false, L"Maße", L"Düse", L"Ø 25 ±0.1 °C"},
        {"ansi_1251 in lower case", "AC1015", "ansi_1251", "\xD1\xF2\xE5\xED\xFB",
         "\xCE\xEA\xED\xEE", "\xCF\xEB\xE0\xED \xFD\xF2\xE0\xE6\xE0", false, L"Стены", L"Окно",
         L"План этажа"},
        {"ANSI_932", "AC1009", "ANSI_932", "\x90\x7D\x96\xCA\x98\x67", "\x8B\x4C\x8D\x86",
         "\x95\xBD\x96\xCA\x90\x7D \x8F\x6B\x8E\xDA" "1:100", false, L"図面枠", L"記号",
         L"平面図 縮尺1:100"},
        {"the DOS name of the Japanese code page", "AC1009", "DOS932", "\x90\x7D\x96\xCA\x98\x67",
         "\x8B\x4C\x8D\x86", "\x95\xBD\x96\xCA\x90\x7D", false, L"図面枠", L"記号", L"平面図"},
        {"no header: the Japanese code page, as before", nullptr, nullptr,
         "\x90\x7D\x96\xCA\x98\x67", "\x8B\x4C\x8D\x86", "\x95\xBD\x96\xCA\x90\x7D", false,
         L"図面枠", L"記号", L"平面図"},
        {"a version without a code page", "AC1009", nullptr, "\x90\x7D\x96\xCA\x98\x67",
         "\x8B\x4C\x8D\x86", "\x95\xBD\x96\xCA\x90\x7D", false, L"図面枠", L"記号", L"平面図"},
        {"a code page not known", "AC1015", "ANSI_9999", "\x90\x7D\x96\xCA\x98\x67",
         "\x8B\x4C\x8D\x86", "\x95\xBD\x96\xCA\x90\x7D", false, L"図面枠", L"記号", L"平面図"},
        {"a header after the layer table changes nothing", "AC1015", "ANSI_1252",
         "\x90\x7D\x96\xCA\x98\x67", "\x8B\x4C\x8D\x86", "\x95\xBD\x96\xCA\x90\x7D", true,
         L"図面枠", L"記号", L"平面図"},
        // 構 ends in the byte of "\": no escape may be seen in the middle of a character.
        {"a second byte that is a backslash", "AC1009", "ANSI_932", "\x8D\x5C" "U+0041",
         "\x8D\x5C" "U+0042", "\x8D\x5C" "U+0043", false, L"構U+0041", L"構U+0042", L"構U+0043"},
        // A file of release 2000 writes what its code page lacks as "\U+XXXX", in names too;
        // the codes of TEXT strings stay as typed in a name.
        {"escaped characters in names", "AC1015", "ANSI_1252", "\\U+5E73\\U+9762%%c",
         "\\U+8A18\\U+53F7", "%%c\\U+5E73", false, L"平面%%c", L"記号", L"Ø平"},
        // Bytes that begin no character become U+FFFD each; the rest of the string stays.
        {"broken UTF-8", "AC1024", nullptr, "Ebene\xFC", "Block\xE5\xB9", "\xE5\xB9" "A" "\xFF" "図",
         false, L"Ebene\uFFFD", L"Block\uFFFD\uFFFD", L"\uFFFD\uFFFDA\uFFFD図"},
        {"broken CP932", "AC1009", "ANSI_932", "\x81", "ab\x81", "\x95\xBD\x81" " x", false,
         L"\uFFFD", L"ab\uFFFD", L"平\uFFFD x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CTalvixDoc doc;
        const NaDxfReadResult r = readDxfBytes(
            namedDrawing(c.version, c.codePage, c.layer, c.block, c.text, c.headerLate), doc);
        ASSERT_TRUE(r.message.empty());
        ASSERT_EQ(r.items.groups().size(), 1u);
        EXPECT_EQ(r.items.groups()[0]->m_name, c.layerRead);
        ASSERT_EQ(r.items.parts().size(), 1u);
        EXPECT_EQ(r.items.parts()[0]->m_name, c.blockRead);
        EXPECT_EQ(textsOf(r), std::vector<std::wstring>{c.textRead});
        const std::vector<Na3DViewFigureBase*> refs = figuresOfType(r, kFigPartReference);
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(static_cast<Na3DViewBlockRef*>(refs[0])->getBlock(), r.items.parts()[0]);
    }
}

// The names drawings give their code page, in the spellings met in files, each one iconv knows;
// names of no 8-bit code page are not taken. Our writer names its own the Windows way.
TEST(DxfText, CodePageNamesAsDrawingsCarryThem) {
    const struct {
        const char* name;
        const char* iconv;  // null: not known
    } cases[] = {
        {"ANSI_1252", "CP1252"},  {"ansi_1252", "CP1252"},    {"ANSI_932", "CP932"},
        {"DOS932", "CP932"},      {"dos850", "CP850"},        {"ANSI_936", "CP936"},
        {"ANSI_949", "CP949"},    {"ANSI_950", "CP950"},      {"ANSI_874", "CP874"},
        {"ANSI_1250", "CP1250"},  {"ANSI_1258", "CP1258"},    {"ANSI_1361", "JOHAB"},
        {"DOS866", "CP866"},      {"ISO8859-1", "ISO-8859-1"}, {"iso8859_10", "ISO-8859-10"},
        {"MACINTOSH", "MACINTOSH"}, {"BIG5", "CP950"},       {"GB2312", "CP936"},
        {"KSC5601", "CP949"},     {" ANSI_1251 ", "CP1251"},
        {"ASCII", nullptr},       {"ANSI_1200", nullptr},     {"ANSI_9999", nullptr},
        {"ANSI_", nullptr},       {"ISO8859-11", nullptr},    {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* iconvName = naDxfCodePageOf(c.name);
        if (!c.iconv) {
            EXPECT_EQ(iconvName, nullptr);
            continue;
        }
        ASSERT_NE(iconvName, nullptr);
        EXPECT_STREQ(iconvName, c.iconv);
        const iconv_t cd = iconv_open("WCHAR_T", iconvName);
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    EXPECT_STREQ(naDxfCodePageName("CP932"), "ANSI_932");
    EXPECT_STREQ(naDxfCodePageName("CP1252"), "ANSI_1252");
    EXPECT_EQ(naDxfCodePageName("CP850"), nullptr);
}

// The codes of a TEXT string become what they stand for; anything else stays as typed.
TEST(DxfText, ControlCodesOfTextsBecomeTheirCharacters) {
    const struct {
        const char* typed;
        std::wstring read;
    } cases[] = {
        {"%%c25 %%p0.1", L"Ø25 ±0.1"},
        {"%%C %%D %%P", L"Ø ° ±"},
        {"45%%d", L"45°"},
        {"100%%%", L"100%"},
        {"%%%c", L"%c"},
        {"%%uA%%u %%oB%%O", L"A B"},
        {"\\U+5E73\\U+9762\\U+56F3", L"平面図"},
        {"\\U+d83d\\U+de00!", L"\U0001F600!"},  // beyond U+FFFF: its two halves
        {"\\U+D83Dx \\U+DE00", L"\uFFFDx \uFFFD"},  // a half alone
        {"%%123 %%x 50% %%", L"%%123 %%x 50% %%"},
        {"\\U+12G4 \\U+0000 \\u+0041 \\U+41", L"\\U+12G4 \\U+0000 \\u+0041 \\U+41"},
    };
    DxfText dxf;
    dxf.section("ENTITIES");
    for (const auto& c : cases) dxf.entity("TEXT").pair(1, c.typed).point(10, 0, 0, 0);
    dxf.endSection().end();
    CTalvixDoc doc;
    const NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    const std::vector<std::wstring> texts = textsOf(r);
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cases[i].read) << cases[i].typed;
}

// Our file names its code page in a header: an independent reader shows its Japanese layer
// names and texts as typed (without the header it took them for a Western code page), and our
// reader reads them back.
TEST(DxfWriterText, JapaneseNamesAndTextsReachAnIndependentReader) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"平面図", 0);
    doc.m_groups.push_back(group);
    Na3DViewMaterial* m = doc.m_materials.front();
    auto* title = textFigure(L"平面図 縮尺1:100", Na3DPoint(0, 0, 0), m);
    group->addFigure(title, nullptr);
    doc.m_figures.push_back(title);
    doc.m_figures.push_back(textFigure(L"±0.1 °C 構造", Na3DPoint(0, 5, 0), m));
    const QByteArray bytes = writtenWithText(doc);
    EXPECT_TRUE(bytes.startsWith("0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n"
                                 "9\r\n$DWGCODEPAGE\r\n3\r\nANSI_932\r\n0\r\nENDSEC\r\n"
                                 "0\r\nSECTION\r\n2\r\nENTITIES\r\n"));

    CTalvixDoc other;
    const NaDxfReadResult back = readDxfBytes(bytes, other);
    EXPECT_EQ(textsOf(back), (std::vector<std::wstring>{L"平面図 縮尺1:100", L"±0.1 °C 構造"}));
    ASSERT_EQ(back.items.groups().size(), 1u);
    EXPECT_EQ(back.items.groups()[0]->m_name, L"平面図");

    const EzdxfRun run = runEzdxf(bytes,
                                  "import sys, ezdxf\n"
                                  "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
                                  "    print(e.dxftype(), e.dxf.layer, e.dxf.text, sep='|')\n");
    if (!run.available)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library check of written texts did not run";
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("TEXT|平面図|平面図 縮尺1:100"),
                                      QStringLiteral("TEXT|0|±0.1 °C 構造")}));
}

// What our file holds of a TEXT string: what the code page cannot give back as itself as
// "\U+XXXX", a backslash that would begin an escape and the "%" of a "%%" escaped too, so that
// every string reads back as typed, in our reader and in others. Layer names keep their "%"; the
// characters a layer name may not hold (the backslash and the comma among them, and those the
// code page cannot give back, whose escape would put a backslash in the name) become "_".
TEST(DxfWriterText, NamesAndTextsReadBackAsTyped) {
    const struct {
        const wchar_t* typed;
        const char* asText;    // the bytes of the TEXT string
        const char* asName;    // the bytes of the layer name
        const wchar_t* layer;  // the layer name read back
    } cases[] = {
        {L"Ø 25 ±0.1 °C Größe", "\\U+00D8 25 \x81\x7D" "0.1 \x81\x8B" "C Gr\\U+00F6\\U+00DFe",
         "_ 25 \x81\x7D" "0.1 \x81\x8B" "C Gr__e", L"_ 25 ±0.1 °C Gr__e"},
        {L"平面図 😀", "\x95\xBD\x96\xCA\x90\x7D \\U+D83D\\U+DE00",
         "\x95\xBD\x96\xCA\x90\x7D _", L"平面図 _"},
        // The yen sign has no byte of its own: CP932 would write the backslash's.
        {L"¥1,000 ‾ −5", "\\U+00A5" "1,000 \\U+203E \\U+2212" "5",
         "_1_000 _ _5", L"_1_000 _ _5"},
        {L"%%d is 45%%%d", "%%%%d is 45%%%%%%%d", "%%d is 45%%%d", L"%%d is 45%%%d"},
        {L"50% of %", "50% of %", "50% of %", L"50% of %"},
        {L"\\U+0041 \\u+00e9 \\M+18140", "\\U+005CU+0041 \\U+005Cu+00e9 \\U+005CM+18140",
         "_U+0041 _u+00e9 _M+18140", L"_U+0041 _u+00e9 _M+18140"},
        {L"C:\\temp\\U+12 \\", "C:\\temp\\U+12 \\", "C__temp_U+12 _", L"C__temp_U+12 _"},
        {L"\\Ø", "\\\\U+00D8", "__", L"__"},
    };
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    for (const auto& c : cases) {
        auto* group = new Na3DViewFigureGroup(c.typed, 0);
        doc.m_groups.push_back(group);
        auto* text = textFigure(c.typed, Na3DPoint(0, 0, 0), m);
        group->addFigure(text, nullptr);
        doc.m_figures.push_back(text);
    }
    const QByteArray bytes = writtenWithText(doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.typed).toStdString());
        EXPECT_TRUE(bytes.contains(QByteArray("\r\n8\r\n") + c.asName + "\r\n"));
        EXPECT_TRUE(bytes.contains(QByteArray("\r\n1\r\n") + c.asText + "\r\n"));
    }

    CTalvixDoc other;
    const NaDxfReadResult back = readDxfBytes(bytes, other);
    std::vector<std::wstring> typed, layers, groups;
    for (const auto& c : cases) typed.push_back(c.typed);
    for (const auto& c : cases) layers.push_back(c.layer);
    for (Na3DViewFigureGroup* g : back.items.groups()) groups.push_back(g->m_name);
    EXPECT_EQ(textsOf(back), typed);
    EXPECT_EQ(groups, layers);
}

// Every Unicode scalar value, and the sequences a reader would decode, come back through the
// bytes of a name and of a TEXT string as our reader decodes them; no line break is written.
TEST(DxfWriterText, EveryCharacterComesBack) {
    std::vector<std::wstring> strings = {
        L"%", L"%%", L"%%%", L"%%%%d%%", L"%%c%%C%%p%%u%%o%%k%%123", L"\\", L"\\\\U+0041",
        L"\\U+D83D\\U+DE00", L"\\U+005C", L"\\U+0000", L"%\\U+0025d", L"¥U+0041", L"a\r\nb\rc\n",
        std::wstring{L'\\', L'\\', L'U', L'+', L'0', L'0', L'4', L'1'}};
    // The scalar values in runs of 1024 (the surrogate halves are none).
    for (unsigned long from = 0; from < 0x110000; from += 1024) {
        std::wstring run;
        for (unsigned long c = from; c < from + 1024 && c < 0x110000; ++c)
            if (c < 0xD800 || c > 0xDFFF) run.push_back(static_cast<wchar_t>(c));
        strings.push_back(run);
    }
    for (const std::wstring& s : strings) {
        for (const bool textString : {false, true}) {
            const std::string bytes = naDxfEscape(s, textString);
            ASSERT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
            ASSERT_EQ(naDxfUnescape(naBytesToWide(bytes.data(), bytes.size(), "CP932"), textString),
                      s)
                << "from U+" << std::hex << static_cast<unsigned long>(s.front())
                << (textString ? " in a TEXT" : " in a name");
        }
    }
}
