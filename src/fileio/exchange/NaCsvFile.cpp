#include "fileio/exchange/NaCsvFile.h"

#include <QIODevice>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "foundation/NaDecimalReal.h"
#include "foundation/NaFinitePoint.h"
#include "foundation/NaHashMix.h"
#include "foundation/NaTolerance.h"
#include "fileio/exchange/NaLoadMonitor.h"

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

// The leading decimal number of the token, 0 when it has none; one too small for a double is 0,
// one too large HUGE_VAL.
double leadingNumber(std::string_view token) {
    const char* b = token.data();
    const char* e = b + token.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    const auto r = naDecimalReal(b, e, v);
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

std::wstring naCsvLongLineMessage() {
    return L"1行目が4094文字を超えているため、読み込めませんでした。"
           L"CSVファイルには1行に点、線分または三角形を1つずつ、3個、6個または9個の数で書いて"
           L"ください。";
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
            if (count != 3 && count != 6 && count != 9) {
                // A first line that goes on past what one read takes (thousands of columns, a
                // field of thousands of characters) is no line of this format.
                const QByteArray after = in.peek(2);
                const bool lineEnds = line[static_cast<size_t>(n - 1)] == '\n' || after.isEmpty() ||
                                      after.startsWith('\n') || after == QByteArrayLiteral("\r\n");
                if (!lineEnds) result.message = naCsvLongLineMessage();
                break;
            }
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

namespace {

// The cell of a coordinate in a grid of `size` (twice the tolerance), held inside the int64 range.
int64_t gridCellOf(double v, double size) {
    const double c = std::floor(v / size);
    if (c > 4e18) return int64_t(4e18);
    if (c < -4e18) return int64_t(-4e18);
    return static_cast<int64_t>(c);
}

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const Cell& c) const {
        return size_t(naHash3(uint64_t(c.x), uint64_t(c.y), uint64_t(c.z)));
    }
};

}  // namespace

std::vector<Na3DPoint> naDistinctPoints(const std::vector<Na3DPoint>& points) {
    // A point's tolerance box spans at most two grid cells a side: the kept points that could
    // lie in it are found in at most eight cells, so the cost does not grow with how the points
    // line up (a point index scanning one axis visits a whole row of a grid-shaped mesh).
    // The tolerance is 5e-05 in the units of points spread over 1 to 1024 units, and the
    // same share of points spread over another size (by the power of two that brings them into
    // that range), so that a part drawn in metres keeps the points it keeps drawn in millimetres.
    NaPointBounds box;
    for (const Na3DPoint& p : points)
        if (naIsFinite(p)) box.add(p);
    const double unit = naModelUnit(box.extent());
    const double d = 5e-05 * unit, cell = 1e-4 * unit;
    auto cellOf = [cell](double v) { return gridCellOf(v, cell); };
    std::unordered_map<Cell, std::vector<int>, CellHash> cells;
    cells.reserve(points.size());
    std::vector<Na3DPoint> kept;
    for (const Na3DPoint& p : points) {
        if (!naIsFinite(p)) {
            kept.push_back(p);  // never within any box
            continue;
        }
        bool seen = false;
        const int64_t x0 = cellOf(p.x - d), x1 = cellOf(p.x + d);
        const int64_t y0 = cellOf(p.y - d), y1 = cellOf(p.y + d);
        const int64_t z0 = cellOf(p.z - d), z1 = cellOf(p.z + d);
        for (int64_t x = x0; x <= x1 && !seen; ++x)
            for (int64_t y = y0; y <= y1 && !seen; ++y)
                for (int64_t z = z0; z <= z1 && !seen; ++z) {
                    auto it = cells.find({x, y, z});
                    if (it == cells.end()) continue;
                    for (int k : it->second) {
                        const Na3DPoint& q = kept[static_cast<size_t>(k)];
                        if (std::fabs(q.x - p.x) <= d && std::fabs(q.y - p.y) <= d &&
                            std::fabs(q.z - p.z) <= d) {
                            seen = true;
                            break;
                        }
                    }
                }
        if (seen) continue;
        cells[{cellOf(p.x), cellOf(p.y), cellOf(p.z)}].push_back(static_cast<int>(kept.size()));
        kept.push_back(p);
    }
    return kept;
}
