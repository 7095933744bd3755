#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class NaLoadMonitor;
class QIODevice;

// The CSV text of points, segments and triangles: one figure a line, 3, 6 or 9 reals with ten
// significant digits, separated by commas, CR LF at the end. No header line.

// Appends one line of `count` values.
void naAppendCsvLine(QByteArray& out, const double* values, int count);

// The points without repeats, in the order first met: a point is dropped when a point kept
// before it lies no farther than 5e-05 on every axis (bounds included), in the units of points
// spread over 1 to 1024 units (the same share of points spread over another size). The
// search goes through a grid of cells, so the cost stays near linear however the points line up.
std::vector<Na3DPoint> naDistinctPoints(const std::vector<Na3DPoint>& points);

struct NaCsvReadResult {
    // 3 (points), 6 (segments) or 9 (triangles); 0 when the file holds none of these.
    int valuesPerLine = 0;
    // valuesPerLine values a line, in line order.
    std::vector<double> values;
    bool stopped = false;
    // Why nothing was read, when the first line is too long to be a line of this format;
    // empty otherwise.
    std::wstring message;
};

// The message of a file whose first line is longer than a line of points, segments or
// triangles can be.
std::wstring naCsvLongLineMessage();

// Reads the lines of `in` (fileSize bytes). The first line's token count (at blanks, tabs and
// commas; the line end and separators after the last number do not count) decides the kind;
// reading ends quietly at the first line with another count, a blank line, or a value that is
// not a finite number, keeping what was read before it. A token without a leading number is 0,
// and so is a number too small for a double (1e-400).
// A first line of another count that is longer than a line is read (4094 characters) is refused
// with naCsvLongLineMessage.
NaCsvReadResult naReadCsv(QIODevice& in, std::int64_t fileSize, NaLoadMonitor& monitor);
