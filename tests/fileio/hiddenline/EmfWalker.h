/*
 * Parses the bytes of a metafile in one pass into a plain struct that tests can compare. The
 * header's fields are read first at fixed offsets; the loop then starts again at offset 0, so the
 * header also counts as an ordinary record. The success flag is set only after the closing checks,
 * so a caller should test it before using the rest, which after a failure holds just what was read
 * until then.
 */
#pragma once

// Reads an enhanced metafile record by record as another program would: every record's type and
// size checked against the bytes, the header's byte and record counts against what is there, the
// end record last. Collects the polylines and the mapping records.

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

struct EmfPicture {
    bool ok = false;
    std::string error;
    int32_t bounds[4] = {};
    int32_t frame[4] = {};
    uint32_t bytes = 0, records = 0;
    int32_t device[2] = {}, millimetres[2] = {};
    int32_t mapMode = 0;
    int32_t windowExt[2] = {}, viewportExt[2] = {};
    std::vector<uint32_t> types;  // every record's type in order
    struct Point {
        int32_t x, y;
    };
    std::vector<std::vector<Point>> polylines;
};

inline EmfPicture walkEmf(const QByteArray& data) {
    EmfPicture p;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t n = static_cast<size_t>(data.size());
    // Builds the value from single bytes, lowest first, so neither the host's byte order nor
    // alignment matters. It checks no range itself.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    auto i32 = [&](size_t at) { return static_cast<int32_t>(u32(at)); };
    // Returns a copy of the picture with the reason filled in and the success flag still false.
    auto fail = [&p](const std::string& e) {
        p.error = e;
        return p;
    };
    if (n < 108) return fail("shorter than a header");
    if (u32(0) != 1) return fail("the first record is no header");
    if (u32(40) != 0x464D4520u) return fail("no signature");
    for (int i = 0; i < 4; ++i) {
        p.bounds[i] = i32(8 + 4 * i);
        p.frame[i] = i32(24 + 4 * i);
    }
    p.bytes = u32(48);
    p.records = u32(52);
    p.device[0] = i32(72);
    p.device[1] = i32(76);
    p.millimetres[0] = i32(80);
    p.millimetres[1] = i32(84);
    size_t at = 0;
    while (at < n) {
        if (n - at < 8) return fail("a record header runs past the end");
        const uint32_t type = u32(at), size = u32(at + 4);
        // A size of 0 would keep the loop at the same record for ever. The last test compares with
        // the bytes left, which cannot wrap because the offset is below the length.
        if (size < 8 || size % 4 != 0 || size > n - at) return fail("a record size is wrong");
        p.types.push_back(type);
        switch (type) {
            case 4: {  // EMR_POLYLINE
                if (size < 28) return fail("a polyline record is too short");
                const uint32_t count = u32(at + 24);
                // The 64-bit factor keeps a huge count from wrapping: in 32 bits, 8 times
                // 0x20000000 is 0, and a bare 28-byte record would pass.
                if (size != 28 + 8ull * count) return fail("a polyline's count disagrees");
                std::vector<EmfPicture::Point> line;
                for (uint32_t k = 0; k < count; ++k)
                    line.push_back({i32(at + 28 + 8 * k), i32(at + 32 + 8 * k)});
                p.polylines.push_back(std::move(line));
                break;
            }
            case 9:
                p.windowExt[0] = i32(at + 8);
                p.windowExt[1] = i32(at + 12);
                break;
            case 11:
                p.viewportExt[0] = i32(at + 8);
                p.viewportExt[1] = i32(at + 12);
                break;
            case 17:
                p.mapMode = i32(at + 8);
                break;
            default:
                break;
        }
        at += size;
    }
    if (p.types.empty() || p.types.back() != 14) return fail("no end record last");
    if (p.bytes != n) return fail("the header's byte count disagrees");
    if (p.records != p.types.size()) return fail("the header's record count disagrees");
    p.ok = true;
    return p;
}
