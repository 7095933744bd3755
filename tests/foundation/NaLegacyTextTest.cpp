// Bytes in a named code page as wide text: every character kept, the last one of a code page
// whose characters combine included, and bytes that begin no character replaced one by one;
// wide text back in the legacy code page, with a stand-in for what the code page cannot give
// back.
#include <gtest/gtest.h>

#include <string>

#include "foundation/NaLegacyText.h"

TEST(LegacyText, BytesInANamedCodePage) {
    const struct {
        const char* codePage;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"UTF-8", "平面図 縮尺1:100", L"平面図 縮尺1:100"},
        {"UTF-8", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"CP1252", "\xD8 25 \xB1" "0.1 \xB0" "C", L"Ø 25 ±0.1 °C"},
        {"CP932", "\x95\xBD\x96\xCA\x90\x7D", L"平面図"},
        // A Vietnamese or Hebrew letter may take a mark from the next byte: the converter holds
        // it until it knows, and the end of the text must not lose it.
        {"CP1258", "Vi\xEAt", L"Viêt"},
        {"CP1258", "a\xEA", L"aê"},
        {"CP1258", "e\xEC", L"é"},
        {"CP1255", "\xF9\xEC\xE5\xED", L"שלום"},
        // Broken bytes: one U+FFFD each, what comes before and after kept.
        {"UTF-8", "\xE5\xB9" "A" "\xFF" "図", L"\uFFFD\uFFFDA\uFFFD図"},
        {"CP932", "\x82\xA0\x81", L"あ\uFFFD"},
        {"CP1258", "a\xEA\x81x", L"aê\uFFFDx"},
        // UTF-8 of numbers beyond U+10FFFF (the old longer forms included) names no character:
        // replaced byte by byte like any other broken sequence; U+10FFFF itself is kept.
        {"UTF-8", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"UTF-8", "a\xF4\x90\x80\x80" "b", L"a\uFFFD\uFFFD\uFFFD\uFFFDb"},
        {"UTF-8", "\xF7\xBF\xBF\xBF" "図", L"\uFFFD\uFFFD\uFFFD\uFFFD図"},
        {"UTF-8", "\xF8\x88\x80\x80\x80", std::wstring(5, L'\uFFFD')},
        {"utf8", "\xFC\x84\x80\x80\x80\x80" "x", std::wstring(6, L'\uFFFD') + L"x"},
        {"UTF-8", "\xE5\xB9\xF5", L"\uFFFD\uFFFD\uFFFD"},
        // A code page iconv does not know: each byte as the character of its number.
        {"NO-SUCH-PAGE", "A\xE9", L"A\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(naBytesToWide(c.bytes.data(), c.bytes.size(), c.codePage), c.text)
            << c.codePage << " " << c.bytes;
    }
}

// Every character the legacy code page would not give back as itself gets its stand-in: those it
// lacks, those it writes as another's bytes (the yen sign and the overline as the backslash and
// the tilde, the minus sign as the full-width hyphen) and what is no character at all.
TEST(LegacyText, WideTextWithAStandInForWhatTheCodePageCannotGiveBack) {
    const auto mark = [](wchar_t c) {
        return "<" + std::to_string(static_cast<unsigned long>(c)) + ">";
    };
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"abc\\~", "abc\\~"},
        {L"平面図 ±°", "\x95\xBD\x96\xCA\x90\x7D \x81\x7D\x81\x8B"},
        {L"Größe", "Gr<246><223>e"},
        {L"¥‾−", "<165><8254><8722>"},
        {L"\U0001F600\U000E0041", "<128512><917569>"},
        {std::wstring{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)},
         "a<55296><1114112>"},
    };
    for (const auto& c : cases) EXPECT_EQ(naWideToLegacy(c.text, mark), c.bytes);
    // The plain conversion is as it was: "?" for what the code page lacks.
    EXPECT_EQ(naWideToLegacy(L"Größe"), "Gr??e");
}
