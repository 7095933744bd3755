/*
 * Checks CSV reading and writing in memory, without a file on disk. Text goes through readText
 * into naReadCsv, and the tests look at the values per line, the flat array of values, the stop
 * flag and the message that come back. Writing is checked byte for byte, then by feeding the
 * written bytes to the reader.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaLoadMonitor.h"

namespace {

// Without a monitor the reader gets a local one of the base class. Both branches of the choice are
// lvalues of the base type, so a derived monitor is passed by reference and its overrides stay in
// effect.
NaCsvReadResult readText(const QByteArray& text, NaLoadMonitor* monitor = nullptr) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    NaLoadMonitor quiet;
    return naReadCsv(buffer, text.size(), monitor ? *monitor : quiet);
}

}  // namespace

TEST(CsvWriter, LinesWithTenDigitsAndCrLf) {
    QByteArray out;
    const double point[3] = {1.5, -2, 0.25};
    naAppendCsvLine(out, point, 3);
    // A third is cut to ten significant digits; 123456789012 rounds to 1.234567890e+11, whose last
    // zero is dropped.
    const double third[3] = {1.0 / 3, 1e-20, 123456789012.0};
    naAppendCsvLine(out, third, 3);
    EXPECT_EQ(out, QByteArray("1.5,-2,0.25\r\n0.3333333333,1e-20,1.23456789e+11\r\n"));
}

TEST(CsvReader, KindsAndEndsTable) {
    struct Case {
        const char* name;
        QByteArray text;
        // 0 when the first line is refused, in which case no values are expected either.
        int perLine;
        // Lines kept before reading ends: with "1,2,3", "1,2", "1,2,3" it is 1, as the matching
        // third line is not reached.
        int lines;
    };
    const Case cases[] = {
        {"comma and blank", "1, 2, 3\n4, 5, 6\n", 3, 2},
        {"tabs", "1\t2\t3\r\n", 3, 1},
        // The line end and a trailing comma are not a fourth value.
        {"trailing comma", "1,2,3,\r\n4,5,6,\r\n", 3, 2},
        {"blank fifth line ends segments",
         "1,2,3,4,5,6\n1,2,3,4,5,6\n1,2,3,4,5,6\n1,2,3,4,5,6\n\n"
         "1,2,3,4,5,6\n",
         6, 4},
        {"triangles", "0,0,0,1,0,0,0,1,0\n", 9, 1},
        {"four numbers", "1,2,3,4\n", 0, 0},
        {"empty", "", 0, 0},
        {"other count later", "1,2,3\n1,2\n1,2,3\n", 3, 1},
        {"non-number tokens read as 0", "a,2,b\n", 3, 1},
        {"nan ends the reading", "1,2,3\nnan,1,1\n", 3, 1},
        {"too large ends the reading", "1,2,3\n1e400,1,1\n", 3, 1},
        {"too small for a double reads as 0", "1,2,3\n1e-400,1,-2e-324\n", 3, 2},
        {"eleven tokens", "1,2,3,4,5,6,7,8,9,10,11\n", 0, 0},
    };
    for (const Case& c : cases) {
        const NaCsvReadResult r = readText(c.text);
        EXPECT_EQ(r.valuesPerLine, c.perLine) << c.name;
        EXPECT_EQ(r.values.size(), static_cast<size_t>(c.perLine * c.lines)) << c.name;
    }
    // The table compares counts only; here the numbers are checked too. Values lie line after
    // line, so index 3 is the first of the second line.
    const NaCsvReadResult r = readText("a,2,-1.5e1\n1e-400,0,0\n");
    ASSERT_EQ(r.values.size(), 6u);
    EXPECT_EQ(r.values[0], 0);
    EXPECT_EQ(r.values[2], -15);
    EXPECT_EQ(r.values[3], 0);
}

// The text alone would give six values, so the empty result comes from the stop.
TEST(CsvReader, StopDiscardsEverything) {
    struct Stop : NaLoadMonitor {
        bool stopRequested() const override { return true; }
    } stop;
    const NaCsvReadResult r = readText("1,2,3\n4,5,6\n", &stop);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.values.empty());
}

TEST(CsvRoundTrip, WrittenTrianglesReadBack) {
    QByteArray out;
    // Each number has at most ten significant digits, so writing loses nothing; a third would not
    // come back equal.
    const double t[2][9] = {{0.1, 0.2, 0.3, 1, 2, 3, -4, -5, -6}, {1e-7, 2, 3, 4, 5, 6, 7, 8, 9.5}};
    naAppendCsvLine(out, t[0], 9);
    naAppendCsvLine(out, t[1], 9);
    const NaCsvReadResult r = readText(out);
    ASSERT_EQ(r.valuesPerLine, 9);
    ASSERT_EQ(r.values.size(), 18u);
    for (int i = 0; i < 18; ++i) EXPECT_DOUBLE_EQ(r.values[i], t[i / 9][i % 9]);
}

// A first line longer than a line is read, which no line of points, segments or triangles is,
// is refused with the reason; a line of another count that fits is refused without one, and a
// long line that starts with a whole point is read as before.
TEST(CsvReader, AFirstLineTooLongIsRefusedWithItsReason) {
    QByteArray columns;
    for (int i = 0; i < 1000000; ++i) columns += "1,";
    const struct {
        const char* name;
        QByteArray text;
        int perLine;
        // False both for a line that is accepted and for one refused silently; perLine tells these
        // apart.
        bool told;
    } cases[] = {
        {"a million columns", columns + "1\n", 0, true},
        {"a field of 5000 characters", QByteArray(5000, '7') + ",1,2\n1,2,3\n", 0, true},
        {"5000 characters without a line end", QByteArray(5000, 'x'), 0, true},
        {"4094 characters and the line end", QByteArray(4094, 'x') + "\r\n", 0, false},
        {"four numbers", "1,2,3,4\n", 0, false},
        {"a point, then blanks", "1,2,3" + QByteArray(5000, ' ') + "\n", 3, false},
    };
    for (const auto& c : cases) {
        const NaCsvReadResult r = readText(c.text);
        EXPECT_EQ(r.valuesPerLine, c.perLine) << c.name;
        EXPECT_EQ(r.message, c.told ? naCsvLongLineMessage() : std::wstring()) << c.name;
    }
}
