// Building a locked solid from a triangle soup (the exchange readers' case) without joining the
// triangles one by one through the open-side index, where that provably gives the same solid.
//
// Triangle by triangle, an edge joins an open side running the other way whose ends lie within
// NaEpsilon / 10 of its own, and lock then gives every fan of triangles around a vertex one point,
// the one made first. Where no two distinct corners lie within that tolerance, "within" is plain
// equality of coordinates; where, besides, no directed edge belongs to two triangles, an edge
// finds at most one partner and only if it came earlier, which is what the indexed rebuild does
// with point indices; and where every merged point has a single fan, lock's points are the merged
// points, in the order their first triangle made them. Anything else goes the long way.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "mesh/NaTPolyMesh.h"

namespace {

constexpr double kJoin = NaEpsilon * 0.1;  // addTriangle's tolerance for joining side ends

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The bits of a coordinate with -0 taken as +0 (the two compare equal).
template <typename S>
std::uint64_t bitsOf(S v) {
    v = v + S(0);
    if constexpr (sizeof(S) == 4) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
}

// Open addressing over ids kept by the caller; grows at half load, rehashing by the caller's
// hash of an id.
class IdTable {
public:
    explicit IdTable(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        m_slots.assign(cap, -1);
    }
    // The slot of the id the predicate accepts along h's probe, or the empty slot ending it.
    template <typename Eq>
    std::int32_t& find(std::uint64_t h, Eq eq) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (m_slots[i] >= 0 && !eq(m_slots[i])) i = (i + 1) & mask;
        return m_slots[i];
    }
    // Call after filling an empty slot.
    template <typename Hash>
    void added(Hash hashOf) {
        if (++m_count * 2 <= m_slots.size()) return;
        std::vector<std::int32_t> old(m_slots.size() * 2, -1);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (std::int32_t id : old) {
            if (id < 0) continue;
            std::size_t i = static_cast<std::size_t>(hashOf(id)) & mask;
            while (m_slots[i] >= 0) i = (i + 1) & mask;
            m_slots[i] = id;
        }
    }

private:
    std::vector<std::int32_t> m_slots;
    std::size_t m_count = 0;
};

// True when two of the distinct points (three coordinates each) lie within kJoin of each other
// on every axis, or when that cannot be ruled out. Four grids with cells a bit over four times
// the tolerance, shifted by a quarter cell each: a close pair is cut apart on one axis by at
// most one grid's walls, so one grid of the four holds it in a single cell.
template <typename S>
bool hasClosePair(const std::vector<S>& pts) {
    constexpr double cell = kJoin * 5;
    // Far from zero a cell number loses whole cells to rounding; there only equal float values
    // can be close (their spacing is far above the tolerance), so the bits stand for the cell.
    constexpr double far = 1e8;
    const std::size_t m = pts.size() / 3;
    if constexpr (!std::is_same_v<S, float>) {
        for (S v : pts)
            if (std::fabs(v) >= far) return true;
    }
    struct Cell {
        std::int64_t k[3];
        std::int32_t head;
    };
    auto hashKey = [](const Cell& e) {
        return mix(static_cast<std::uint64_t>(e.k[0]) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<std::uint64_t>(e.k[1]) * 0xC2B2AE3D27D4EB4FULL ^
                   static_cast<std::uint64_t>(e.k[2]));
    };
    std::vector<std::int32_t> next(m);
    std::vector<Cell> cells;
    for (int g = 0; g < 4; ++g) {
        const double shift = cell * 0.25 * g;
        auto keyOf = [&](double v) -> std::int64_t {
            if (std::fabs(v) < far) return static_cast<std::int64_t>(std::floor((v + shift) / cell));
            return static_cast<std::int64_t>(bitsOf(static_cast<S>(v)) | (1ULL << 62));
        };
        cells.clear();
        cells.reserve(m);
        IdTable table(m);
        auto hashOfCell = [&](std::int32_t c) { return hashKey(cells[static_cast<std::size_t>(c)]); };
        for (std::size_t i = 0; i < m; ++i) {
            const double x = pts[3 * i], y = pts[3 * i + 1], z = pts[3 * i + 2];
            const Cell key{{keyOf(x), keyOf(y), keyOf(z)}, -1};
            const std::uint64_t h = hashKey(key);
            std::int32_t& slot = table.find(h, [&](std::int32_t c) {
                const Cell& e = cells[static_cast<std::size_t>(c)];
                return e.k[0] == key.k[0] && e.k[1] == key.k[1] && e.k[2] == key.k[2];
            });
            std::int32_t at = slot;
            if (at < 0) {
                at = static_cast<std::int32_t>(cells.size());
                slot = at;
                cells.push_back(key);
                table.added(hashOfCell);
            }
            Cell& c = cells[static_cast<std::size_t>(at)];
            for (std::int32_t j = c.head; j >= 0; j = next[static_cast<std::size_t>(j)]) {
                const std::size_t b = 3 * static_cast<std::size_t>(j);
                if (std::fabs(x - pts[b]) <= kJoin && std::fabs(y - pts[b + 1]) <= kJoin &&
                    std::fabs(z - pts[b + 2]) <= kJoin)
                    return true;
            }
            next[i] = c.head;
            c.head = static_cast<std::int32_t>(i);
        }
    }
    return false;
}

// Every point of the locked solid has one fan: walking around it from its incident triangle
// meets all `corners[i]` triangles that have it as a corner.
bool singleFans(const NaTPolyMesh& s, const std::vector<std::int32_t>& corners) {
    using Tri = NaTPolyMesh::TriangleTag;
    for (int i = 0; i < s.getPointCount(); ++i) {
        const NaTPolyMesh::PointTag* p = s.getPoint(i);
        Tri* t0 = p->incidentTriangle;
        int c0 = 0;
        while (c0 < 3 && t0->getCorner(c0) != p) ++c0;
        if (c0 == 3) return false;
        const std::int32_t want = corners[static_cast<std::size_t>(i)];
        std::int32_t seen = 1;
        Tri* t = t0;
        int c = c0;
        bool open = false;
        while (seen <= want) {
            const NaTPolyMesh::SideTag* leaving = t->sides[c];
            Tri* next = leaving->otherTriangle(t);
            if (!next) {
                open = true;
                break;
            }
            if (next == t0) break;
            c = (next->sideIndexOf(leaving) + 1) % 3;
            t = next;
            ++seen;
        }
        t = t0;
        c = c0;
        while (open && seen <= want) {
            const NaTPolyMesh::SideTag* arriving = t->sides[(c + 2) % 3];
            Tri* next = arriving->otherTriangle(t);
            if (!next || next == t0) break;
            c = next->sideIndexOf(arriving);
            t = next;
            ++seen;
        }
        if (seen != want) return false;
    }
    return true;
}

template <typename S>
bool buildIndexed(NaTPolyMesh& solid, const S* xyz, std::size_t count) {
    if (count == 0 || count * 3 > 0x7FFFFFFFu) return false;
    // Merge corners on equal coordinates, in order of appearance.
    std::vector<S> unique;
    unique.reserve(count * 3);
    std::vector<std::int32_t> id(count * 3);
    IdTable table(count);
    auto hashOf = [&](const S* p) {
        return mix(bitsOf(p[0]) * 0x9E3779B97F4A7C15ULL ^ bitsOf(p[1]) * 0xC2B2AE3D27D4EB4FULL ^
                   bitsOf(p[2]));
    };
    for (std::size_t c = 0; c < count * 3; ++c) {
        const S* p = xyz + 3 * c;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
        std::int32_t& slot = table.find(hashOf(p), [&](std::int32_t u) {
            const S* q = unique.data() + 3 * static_cast<std::size_t>(u);
            return q[0] == p[0] && q[1] == p[1] && q[2] == p[2];
        });
        if (slot < 0) {
            slot = static_cast<std::int32_t>(unique.size() / 3);
            unique.insert(unique.end(), {p[0] + S(0), p[1] + S(0), p[2] + S(0)});
            table.added([&](std::int32_t u) {
                return hashOf(unique.data() + 3 * static_cast<std::size_t>(u));
            });
            id[c] = static_cast<std::int32_t>(unique.size() / 3 - 1);
        } else {
            id[c] = slot;
        }
    }
    if (hasClosePair(unique)) return false;

    // With no close pair, addTriangle's coincident-corner test is equality of merged ids. Points
    // are numbered as their first kept triangle makes them, at that triangle's coordinates (the
    // sign of a zero included).
    std::vector<std::int32_t> number(unique.size() / 3, -1);
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    i0.reserve(count);
    i1.reserve(count);
    i2.reserve(count);
    std::vector<std::int32_t> corners;
    for (std::size_t t = 0; t < count; ++t) {
        const std::int32_t* v = id.data() + 3 * t;
        if (v[0] == v[1] || v[0] == v[2] || v[1] == v[2]) continue;
        int idx[3];
        for (int k = 0; k < 3; ++k) {
            std::int32_t& n = number[static_cast<std::size_t>(v[k])];
            if (n < 0) {
                n = static_cast<std::int32_t>(points.size());
                const S* p = xyz + 9 * t + 3 * k;
                points.emplace_back(p[0], p[1], p[2]);
                corners.push_back(0);
            }
            ++corners[static_cast<std::size_t>(n)];
            idx[k] = n;
        }
        i0.push_back(idx[0]);
        i1.push_back(idx[1]);
        i2.push_back(idx[2]);
    }
    if (i0.empty()) return false;
    std::vector<bool> accepted;
    if (!solid.setIndexedTriangles(accepted, points, i0, i1, i2,
                                   std::vector<char>(i0.size(), 0)))
        return false;
    // A rejected triangle had a directed edge already used; those join differently one by one.
    for (bool a : accepted)
        if (!a) return false;
    return singleFans(solid, corners);
}

template <typename S>
NaTPolyMesh::MergedBuild buildMerged(NaTPolyMesh& solid, const S* xyz, std::size_t count,
                                     const std::function<bool()>& stop) {
    solid.clear();
    if (buildIndexed(solid, xyz, count)) return NaTPolyMesh::MergedBuild::Indexed;
    solid.clear();
    for (std::size_t t = 0; t < count; ++t) {
        if (stop && t % 4096 == 0 && stop()) {
            solid.clear();
            return NaTPolyMesh::MergedBuild::Stopped;
        }
        const S* p = xyz + 9 * t;
        solid.addTriangle(Na3DTriangle(Na3DPoint(p[0], p[1], p[2]), Na3DPoint(p[3], p[4], p[5]),
                                       Na3DPoint(p[6], p[7], p[8])),
                          0);
    }
    solid.lock();
    return NaTPolyMesh::MergedBuild::OneByOne;
}

}  // namespace

NaTPolyMesh::MergedBuild NaTPolyMesh::setMergedTriangles(const float* xyz, std::size_t count,
                                                         const std::function<bool()>& stop) {
    return buildMerged(*this, xyz, count, stop);
}

NaTPolyMesh::MergedBuild NaTPolyMesh::setMergedTriangles(const double* xyz, std::size_t count,
                                                         const std::function<bool()>& stop) {
    return buildMerged(*this, xyz, count, stop);
}
