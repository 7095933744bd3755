// The 8-bit text line reader: line ends (CR LF, lone CR, LF, end of file), the byte counts it
// returns, lines longer than the buffer, CP932 double-byte text and broken bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/NaTextLineReader.h"

namespace {
// A stream over the bytes (a temporary file, as the readers use).
FILE* streamOf(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

struct Line {
    std::wstring text;
    size_t bytes;
};

std::vector<Line> readAll(const std::string& bytes, size_t capacity) {
    FILE* f = streamOf(bytes);
    std::vector<wchar_t> buffer(capacity);
    std::vector<Line> lines;
    for (int guard = 0; guard < 100; ++guard) {
        const size_t n = readTextLineW(buffer.data(), capacity, f);
        lines.push_back({buffer.data(), n});
        if (n == 0) break;
    }
    std::fclose(f);
    return lines;
}
}  // namespace

TEST(TextLineReader, LineEndsAndCounts) {
    struct Case {
        std::string bytes;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"AB\r\nCD", {{L"AB", 4}, {L"CD", 2}, {L"", 0}}},
        {"AB\rCD", {{L"AB", 3}, {L"CD", 2}, {L"", 0}}},
        {"AB\nCD\n", {{L"AB", 3}, {L"CD", 3}, {L"", 0}}},
        {"AB\r", {{L"AB", 3}, {L"", 0}}},
        {"\r\n\r\n", {{L"", 2}, {L"", 2}, {L"", 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<Line> got = readAll(c.bytes, 4096);
        ASSERT_EQ(got.size(), c.lines.size()) << c.bytes;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.lines[i].text) << c.bytes << " line " << i;
            EXPECT_EQ(got[i].bytes, c.lines[i].bytes) << c.bytes << " line " << i;
        }
    }
}

TEST(TextLineReader, LongLinesComeInPieces) {
    const std::string line(5000, 'x');
    const std::vector<Line> got = readAll(line + "\r\nend", 4096);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].text.size(), 4095u);
    EXPECT_EQ(got[0].bytes, 4095u);
    EXPECT_EQ(got[1].text.size(), 905u);
    EXPECT_EQ(got[1].bytes, 907u);
    EXPECT_EQ(got[2].text, L"end");
}

TEST(TextLineReader, DoubleByteTextAndBrokenBytes) {
    // "日本" in CP932 is 93 FA 96 7B: four bytes, two characters.
    const std::vector<Line> got = readAll("\x93\xFA\x96\x7B\r\n", 4096);
    EXPECT_EQ(got[0].text, L"日本");
    EXPECT_EQ(got[0].bytes, 6u);
    // A lead byte without its second byte, and a byte no character starts with.
    const std::vector<Line> broken = readAll(
        "A\x81\nB\xA0\xFF"
        "C\n",
        4096);
    EXPECT_EQ(broken[0].text.size(), 2u);
    EXPECT_EQ(broken[0].text[0], L'A');
    EXPECT_EQ(broken[0].text[1], L'\xFFFD');
    EXPECT_EQ(broken[1].text.front(), L'B');
    EXPECT_EQ(broken[1].text.back(), L'C');
    // A double-byte character is never split where a long line is cut.
    const std::string split = std::string(4, 'x') + "\x93\xFA";
    const std::vector<Line> pieces = readAll(split, 6);
    EXPECT_EQ(pieces[0].text, L"xxxx");
    EXPECT_EQ(pieces[1].text, L"日");
}
