#include "fileio/exchange/NaCsvFile.h"

#include <QIODevice>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DPOctree.h"

namespace {

constexpr qint64 kLineLimit = 4095;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// Splits a line, without its line end, into at most 10 tokens; returns the token count (10 means
// "too many").
int split(const char* line, qint64 length, std::array<std::string_view, 10>& tokens) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    int n = 0;
    qint64 i = 0;
    while (i < length) {
        while (i < length && isSeparator(line[i])) ++i;
        const qint64 start = i;
        while (i < length && !isSeparator(line[i])) ++i;
        if (i > start) {
            if (n == 10) return 10;
            tokens[n++] = std::string_view(line + start, static_cast<size_t>(i - start));
        }
    }
    return n;
}

// The leading decimal number of the token, 0 when it has none.
double leadingNumber(std::string_view token) {
    const char* b = token.data();
    const char* e = b + token.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return HUGE_VAL;
    return r.ec == std::errc() ? v : 0;
}

// "%.10g" under the C locale.
void appendNumber(QByteArray& out, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    out.append(buf, static_cast<qsizetype>(r.ptr - buf));
}

}  // namespace

void naAppendCsvLine(QByteArray& out, const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.append(',');
        appendNumber(out, values[i]);
    }
    out.append("\r\n");
}

NaCsvReadResult naReadCsv(QIODevice& in, std::int64_t fileSize, NaLoadMonitor& monitor) {
    NaCsvReadResult result;
    std::array<char, kLineLimit + 1> line{};
    std::array<std::string_view, 10> tokens;
    NaByteProgress progress(monitor, fileSize);
    std::int64_t position = 0;
    for (;;) {
        const qint64 n = in.readLine(line.data(), kLineLimit);
        if (n <= 0) break;
        position += n + 1;
        const int count = split(line.data(), n, tokens);
        if (result.valuesPerLine == 0) {
            if (count != 3 && count != 6 && count != 9) break;
            result.valuesPerLine = count;
        } else if (count != result.valuesPerLine) {
            break;
        }
        double v[9];
        bool finite = true;
        for (int k = 0; k < count; ++k) {
            v[k] = leadingNumber(tokens[k]);
            finite = finite && std::isfinite(v[k]);
        }
        if (!finite) break;
        result.values.insert(result.values.end(), v, v + count);
        progress.advanceTo(position);
        if (monitor.stopRequested()) {
            result.values.clear();
            result.stopped = true;
            return result;
        }
    }
    if (result.values.empty()) result.valuesPerLine = 0;
    return result;
}

std::vector<Na3DPoint> naDistinctPoints(const std::vector<Na3DPoint>& points) {
    constexpr double d = 5e-05;
    Na3DPOctree<int> index;
    std::vector<Na3DPoint> kept;
    for (const Na3DPoint& p : points) {
        const double box[6] = {p.x + d, p.y + d, p.z + d, p.x - d, p.y - d, p.z - d};
        int tag;
        if (index.findFirstInBox(tag, box)) continue;
        index.insert(p, static_cast<int>(kept.size()));
        kept.push_back(p);
    }
    return kept;
}
