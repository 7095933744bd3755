#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// The bytes of an enhanced metafile holding a line drawing: the header, the isotropic mapping that
// makes one logical unit 0.01 mm with the origin at the top-left and y downwards, one polyline
// record a line, and the end record. Little-endian throughout, as the format is on every system.
//
// Records, in order:
//   EMR_HEADER (1, 108 bytes: the base header with both extensions, no description, no palette)
//   EMR_SETMAPMODE (17) MM_ISOTROPIC
//   EMR_SETWINDOWEXTEX (9) (f W, f H), EMR_SETVIEWPORTEXTEX (11) (W, H)
//   EMR_POLYLINE (4) per polyline: inclusive bounds in logical units, count, 32-bit points
//   EMR_EOF (14, 20 bytes, no palette)
// where W by H is the picture's size in reference-device pixels and f the hundredths of a
// millimetre one reference pixel measures (see below).
//
// The reference device is a 96-dpi screen of 1920 by 1440 pixels (508 by 381 mm). The picture
// frame is given in 0.01 mm; the header's bounds are the device-pixel box of everything drawn
// (inclusive; (0, 0, -1, -1) when nothing is).
//
//     NaEmfWriter emf(width, height, 20 * width, 20 * height);
//     emf.polyline({{200, 400}, {2200, 400}, {200, 400}});
//     QByteArray bytes = emf.finish();
class NaEmfWriter {
public:
    struct Point {
        int32_t x, y;
    };

    static constexpr int32_t kDeviceWidth = 1920, kDeviceHeight = 1440;
    static constexpr int32_t kDeviceWidthMm = 508, kDeviceHeightMm = 381;

    // width, height: the picture in reference pixels (at least 1 each); frameWidth,
    // frameHeight: the same picture in 0.01 mm.
    NaEmfWriter(int width, int height, int frameWidth, int frameHeight);

    // Hundredths of a millimetre per reference pixel, as the device converts 100 mm to whole
    // pixels: 10000 / round(10000 * pixels / (millimetres * 100)).
    static double hundredthsPerPixel();

    // One polyline record; fewer than two points write nothing.
    void polyline(const std::vector<Point>& points);
    int polylineCount() const { return m_polylines; }

    // The whole metafile (the header completed, the end record appended). Call once.
    QByteArray finish();

private:
    void put32(int32_t v);
    void patch32(int offset, int32_t v);

    QByteArray m_bytes;
    int m_records = 0;
    int m_polylines = 0;
    int m_width, m_height;
    int32_t m_windowWidth, m_windowHeight;
    // Logical-unit box of everything drawn.
    int64_t m_minX = INT64_MAX, m_minY = INT64_MAX, m_maxX = INT64_MIN, m_maxY = INT64_MIN;
};
