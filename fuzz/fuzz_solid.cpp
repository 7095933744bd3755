// Builds triangle solids from the input's triangles and locks them: one by one (addTriangle,
// joining sides by position), through the indexed rebuild and through the merged build. Whatever
// the triangles, lock must not run off a fan, and each solid must come out consistent, every
// point with one fan.
//
// Input: byte 0 picks the size (a power of ten from 1e-6 to 1e6); byte 1 the number of points
// of a palette (4 to 35), which the next three bytes each give as small whole coordinates
// (-128 to 127) times the size; then 4 bytes a triangle: three palette numbers and a byte that
// moves one corner of this copy of the triangle by a step of doubles or by a tiny share of the
// size, so that copies of one vertex are near, not equal, and distinct points come within the
// join's tolerance of each other.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/NaTPolyMesh.h"

namespace {

// The moves of a corner: none, steps of doubles, shares of the size around the join's
// tolerance (a ten-thousandth of a triangle's shortest side, at most 5e-6).
constexpr double kShares[8] = {0, 0, 0, 1e-12, 1e-9, 1e-6, 1e-5, 1e-4};

// oneFanEach: straight after lock every point has one fan (the indexed rebuild may leave one
// point on fans that meet only there).
void check(const NaTPolyMesh& s, bool oneFanEach = true) {
    if (!s.checkConsistency(false, oneFanEach).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const double scale = std::pow(10.0, static_cast<int>(data[0] % 13) - 6);
    const size_t count = 4 + data[1] % 32;
    size_t at = 2;
    if (size < at + 3 * count) return 0;
    std::vector<Na3DPoint> palette;
    for (size_t i = 0; i < count; ++i, at += 3)
        palette.emplace_back(static_cast<int8_t>(data[at]) * scale,
                             static_cast<int8_t>(data[at + 1]) * scale,
                             static_cast<int8_t>(data[at + 2]) * scale);
    std::vector<Na3DTriangle> triangles;
    std::vector<int> i0, i1, i2;
    for (; at + 4 <= size && triangles.size() < 4096; at += 4) {
        const int idx[3] = {data[at] % static_cast<int>(count),
                            data[at + 1] % static_cast<int>(count),
                            data[at + 2] % static_cast<int>(count)};
        Na3DPoint c[3] = {palette[static_cast<size_t>(idx[0])],
                          palette[static_cast<size_t>(idx[1])],
                          palette[static_cast<size_t>(idx[2])]};
        const uint8_t move = data[at + 3];
        Na3DPoint& p = c[move % 3];
        double& v = (move / 3) % 3 == 0 ? p.x : (move / 3) % 3 == 1 ? p.y : p.z;
        const int kind = (move / 9) % 8;
        if (kind == 1 || kind == 2)
            for (int k = 0; k < kind * 2; ++k)
                v = std::nextafter(v, move & 0x80 ? HUGE_VAL : -HUGE_VAL);
        else
            v += (move & 0x80 ? 1 : -1) * kShares[kind] * scale;
        triangles.emplace_back(c[0], c[1], c[2]);
        i0.push_back(idx[0]);
        i1.push_back(idx[1]);
        i2.push_back(idx[2]);
    }
    if (triangles.empty()) return 0;

    NaTPolyMesh oneByOne;
    for (const Na3DTriangle& t : triangles) oneByOne.addTriangle(t, 0);
    oneByOne.lock();
    check(oneByOne);
    // Locking again changes nothing.
    const int points = oneByOne.getPointCount(), sides = oneByOne.getSideCount();
    oneByOne.lock();
    if (oneByOne.getPointCount() != points || oneByOne.getSideCount() != sides) __builtin_trap();
    check(oneByOne);

    NaTPolyMesh indexed;
    std::vector<bool> accepted;
    if (indexed.setIndexedTriangles(accepted, palette, i0, i1, i2)) {
        check(indexed, false);
        indexed.lock();
        check(indexed);
    }

    std::vector<double> xyz;
    for (const Na3DTriangle& t : triangles)
        for (const Na3DPoint& q : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            xyz.insert(xyz.end(), {q.x, q.y, q.z});
    NaTPolyMesh merged;
    merged.setMergedTriangles(xyz.data(), xyz.size() / 9);
    check(merged);
    return 0;
}
