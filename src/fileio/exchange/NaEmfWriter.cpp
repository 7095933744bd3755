/*
 * Builds the metafile in memory as a run of 32-bit little-endian words. The constructor writes the
 * header with gaps and the three mapping records, each polyline() appends one record and widens
 * the running box, and finish() appends the end record and fills the gaps. The record count and
 * the box are kept along the way because the header needs them before they are known.
 */
#include "fileio/exchange/NaEmfWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kEmrHeader = 1;
constexpr int32_t kEmrPolyline = 4;
constexpr int32_t kEmrSetWindowExtEx = 9;
constexpr int32_t kEmrSetViewportExtEx = 11;
constexpr int32_t kEmrEof = 14;
constexpr int32_t kEmrSetMapMode = 17;
constexpr int32_t kMapModeIsotropic = 7;
constexpr int32_t kHeaderSize = 108;
constexpr int32_t kSignature = 0x464D4520;  // " EMF"
constexpr int32_t kVersion = 0x00010000;

// Offsets inside the header of the fields completed at the end.
constexpr int kBoundsAt = 8;
// Byte offsets of the 13th and 14th words the constructor writes; they move if a header field is
// added or removed before them.
constexpr int kBytesAt = 48;
constexpr int kRecordsAt = 52;

}  // namespace

// 10000 * 1920 / 50800 is 377.95, rounded to 378 pixels, which gives about 26.455. The device
// height leads to the same 378.
double NaEmfWriter::hundredthsPerPixel() {
    const double pixels =
        std::round(10000.0 * kDeviceWidth / (static_cast<double>(kDeviceWidthMm) * 100.0));
    return 10000.0 / pixels;
}

NaEmfWriter::NaEmfWriter(int width, int height, int frameWidth, int frameHeight)
    : m_width(std::max(1, width)), m_height(std::max(1, height)) {
    const double f = hundredthsPerPixel();
    // Truncated to whole units: a width of 100 gives 2645. As the width is at least 1, the extent
    // is at least 26 and finish() can divide by it.
    m_windowWidth = static_cast<int32_t>(f * m_width);
    m_windowHeight = static_cast<int32_t>(f * m_height);

    // EMR_HEADER; bounds, size and record count are completed by finish().
    put32(kEmrHeader);
    put32(kHeaderSize);
    for (int i = 0; i < 4; ++i) put32(0);  // bounds
    // Left and top of the frame, so the next two words are its right and bottom.
    put32(0);
    put32(0);
    put32(frameWidth);
    put32(frameHeight);
    put32(kSignature);
    put32(kVersion);
    put32(0);  // bytes
    put32(0);  // records
    put32(1);  // one handle (the reserved index 0), no reserved word
    put32(0);  // no description
    put32(0);
    put32(0);  // no palette
    put32(kDeviceWidth);
    put32(kDeviceHeight);
    put32(kDeviceWidthMm);
    put32(kDeviceHeightMm);
    put32(0);  // no pixel format
    put32(0);
    put32(0);  // not OpenGL
    // The device size again, in micrometres. This is the 26th of 27 words, which add up to the 108
    // bytes of kHeaderSize.
    put32(kDeviceWidthMm * 1000);
    put32(kDeviceHeightMm * 1000);
    ++m_records;

    put32(kEmrSetMapMode);
    put32(12);
    put32(kMapModeIsotropic);
    ++m_records;
    put32(kEmrSetWindowExtEx);
    put32(16);
    put32(m_windowWidth);
    put32(m_windowHeight);
    ++m_records;
    put32(kEmrSetViewportExtEx);
    put32(16);
    put32(m_width);
    put32(m_height);
    ++m_records;
}

void NaEmfWriter::polyline(const std::vector<Point>& points) {
    if (points.size() < 2) return;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    put32(kEmrPolyline);
    // Seven words come before the points (type, size, four bounds, count), then eight bytes a
    // point: three points make 52.
    put32(static_cast<int32_t>(28 + 8 * points.size()));
    put32(minX);
    put32(minY);
    put32(maxX);
    put32(maxY);
    put32(static_cast<int32_t>(points.size()));
    for (const Point& p : points) {
        put32(p.x);
        put32(p.y);
    }
    m_minX = std::min<int64_t>(m_minX, minX);
    m_minY = std::min<int64_t>(m_minY, minY);
    m_maxX = std::max<int64_t>(m_maxX, maxX);
    m_maxY = std::max<int64_t>(m_maxY, maxY);
    ++m_records;
    ++m_polylines;
}

QByteArray NaEmfWriter::finish() {
    put32(kEmrEof);
    put32(20);
    put32(0);   // no palette entries
    put32(16);  // where they would start
    put32(20);  // the record's size again
    ++m_records;

    // The device-pixel box of the drawing: logical units scaled by viewport over window.
    int32_t bounds[4] = {0, 0, -1, -1};
    // Without a polyline the running box still holds its inverted start values, which must not be
    // scaled.
    if (m_polylines > 0) {
        const double sx = static_cast<double>(m_width) / m_windowWidth;
        const double sy = static_cast<double>(m_height) / m_windowHeight;
        // Rounded outwards so that the box covers every point: at width 100, x from 200 to 2200
        // scales to 7.56 and 83.18 and is stored as 7 and 84.
        bounds[0] = static_cast<int32_t>(std::floor(m_minX * sx));
        bounds[1] = static_cast<int32_t>(std::floor(m_minY * sy));
        bounds[2] = static_cast<int32_t>(std::ceil(m_maxX * sx));
        bounds[3] = static_cast<int32_t>(std::ceil(m_maxY * sy));
    }
    for (int i = 0; i < 4; ++i) patch32(kBoundsAt + 4 * i, bounds[i]);
    // Taken after the end record is appended, so that its 20 bytes count. One three-point polyline
    // gives 224 bytes in 6 records.
    patch32(kBytesAt, static_cast<int32_t>(m_bytes.size()));
    patch32(kRecordsAt, m_records);
    return m_bytes;
}

void NaEmfWriter::put32(int32_t v) {
    // Shifting the unsigned value gives the same bytes on any host; -1 becomes four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    m_bytes.append(b, 4);
}

// Overwrites four bytes that must already be there, in the byte order of put32().
void NaEmfWriter::patch32(int offset, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
