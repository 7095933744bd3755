// Bytes in a named code page as wide text: every character kept, the last one of a code page
// whose characters combine included, and bytes that begin no character replaced one by one.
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
        // A code page iconv does not know: each byte as the character of its number.
        {"NO-SUCH-PAGE", "A\xE9", L"A\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(naBytesToWide(c.bytes.data(), c.bytes.size(), c.codePage), c.text)
            << c.codePage << " " << c.bytes;
    }
}
