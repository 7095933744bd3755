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
#include <system_error>
#include <thread>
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

// Sorts (key, payload) records by key, stably, a byte at a time.
template <typename K>
void radixSort(std::vector<std::pair<K, std::int32_t>>& v) {
    std::vector<std::pair<K, std::int32_t>> tmp(v.size());
    for (unsigned shift = 0; shift < sizeof(K) * 8; shift += 8) {
        std::size_t count[257] = {};
        for (const auto& r : v) ++count[((r.first >> shift) & 0xFF) + 1];
        if (count[1 + ((v.empty() ? K(0) : v[0].first) >> shift & 0xFF)] == v.size()) continue;
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (const auto& r : v) tmp[count[(r.first >> shift) & 0xFF]++] = r;
        v.swap(tmp);
    }
}

// True when two of the distinct points (three coordinates each) lie within kJoin of each other
// on every axis, or when that cannot be ruled out.
//
// First, per axis, the values with a distinct value within kJoin are marked (sorting the
// values). Two close points differ on some axis by a marked pair, and on every axis either are
// equal or both marked, so only points with a mark can be close, and two of them only when they
// have the same marks and equal values on the unmarked axes. Those are put in grids of cells a
// bit over four times the tolerance on the marked axes, shifted by a quarter cell from grid to
// grid: a close pair is cut apart on one axis by the walls of one grid at most, so with k
// marked axes one grid of the first k + 1 holds it in a single cell.
template <typename S>
bool hasClosePair(const std::vector<S>& pts) {
    using K = std::conditional_t<sizeof(S) == 4, std::uint32_t, std::uint64_t>;
    constexpr double cell = kJoin * 5;
    // Far from zero a cell number loses whole cells to rounding; float values there are far
    // more than the tolerance apart, doubles need not be.
    constexpr double far = 1e8;
    const std::size_t m = pts.size() / 3;
    std::vector<std::uint8_t> marks(m, 0);
    std::vector<std::pair<K, std::int32_t>> order(m);
    for (int a = 0; a < 3; ++a) {
        constexpr K sign = K(1) << (sizeof(K) * 8 - 1);
        for (std::size_t i = 0; i < m; ++i) {
            const K bits = static_cast<K>(bitsOf(pts[3 * i + static_cast<std::size_t>(a)]));
            order[i] = {(bits & sign) ? K(~bits) : K(bits | sign), static_cast<std::int32_t>(i)};
        }
        radixSort(order);
        std::size_t previousRun = 0, run = 0;
        for (std::size_t i = 1; i <= m; ++i) {
            if (i < m && order[i].first == order[run].first) continue;
            // [run, i) holds one value; [previousRun, run) the one below it.
            if (run > 0) {
                const double lo = pts[3 * static_cast<std::size_t>(order[previousRun].second) + a];
                const double hi = pts[3 * static_cast<std::size_t>(order[run].second) + a];
                if (hi - lo <= kJoin) {
                    for (std::size_t j = previousRun; j < i; ++j)
                        marks[static_cast<std::size_t>(order[j].second)] |=
                            static_cast<std::uint8_t>(1 << a);
                }
            }
            previousRun = run;
            run = i;
        }
    }

    struct Cell {
        std::int64_t k[3];
        std::int32_t grid;  // grid number and marks
        std::int32_t head;
    };
    auto hashKey = [](const Cell& e) {
        return mix(static_cast<std::uint64_t>(e.k[0]) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<std::uint64_t>(e.k[1]) * 0xC2B2AE3D27D4EB4FULL ^
                   static_cast<std::uint64_t>(e.k[2]) * 0x165667B19E3779F9ULL ^
                   static_cast<std::uint64_t>(e.grid));
    };
    auto sameKey = [](const Cell& a, const Cell& b) {
        return a.k[0] == b.k[0] && a.k[1] == b.k[1] && a.k[2] == b.k[2] && a.grid == b.grid;
    };
    std::size_t candidates = 0;
    for (std::uint8_t mk : marks) candidates += mk != 0;
    if (candidates == 0) return false;
    std::vector<Cell> cells;
    cells.reserve(candidates * 2);
    std::vector<std::int32_t> next;
    next.reserve(candidates * 2);
    std::vector<std::int32_t> member;  // the point of each chain link
    member.reserve(candidates * 2);
    IdTable table(candidates * 2);
    for (std::size_t i = 0; i < m; ++i) {
        const int mk = marks[i];
        if (!mk) continue;
        const double v[3] = {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]};
        const int grids = 1 + ((mk & 1) != 0) + ((mk & 2) != 0) + ((mk & 4) != 0);
        for (int g = 0; g < grids; ++g) {
            Cell key{{0, 0, 0}, g * 8 + mk, -1};
            for (int a = 0; a < 3; ++a) {
                if (!(mk & (1 << a))) {
                    key.k[a] = static_cast<std::int64_t>(bitsOf(pts[3 * i + static_cast<std::size_t>(a)]));
                } else if (std::fabs(v[a]) < far) {
                    key.k[a] = static_cast<std::int64_t>(std::floor((v[a] + cell * 0.25 * g) / cell));
                } else {
                    if constexpr (!std::is_same_v<S, float>) return true;
                    key.k[a] = static_cast<std::int64_t>(bitsOf(pts[3 * i + static_cast<std::size_t>(a)]) | (1ULL << 62));
                }
            }
            std::int32_t& slot = table.find(hashKey(key), [&](std::int32_t c) {
                return sameKey(cells[static_cast<std::size_t>(c)], key);
            });
            std::int32_t at = slot;
            if (at < 0) {
                at = static_cast<std::int32_t>(cells.size());
                slot = at;
                cells.push_back(key);
                table.added([&](std::int32_t c) { return hashKey(cells[static_cast<std::size_t>(c)]); });
            }
            Cell& c = cells[static_cast<std::size_t>(at)];
            for (std::int32_t l = c.head; l >= 0; l = next[static_cast<std::size_t>(l)]) {
                const std::size_t b = 3 * static_cast<std::size_t>(member[static_cast<std::size_t>(l)]);
                if (std::fabs(v[0] - pts[b]) <= kJoin && std::fabs(v[1] - pts[b + 1]) <= kJoin &&
                    std::fabs(v[2] - pts[b + 2]) <= kJoin)
                    return true;
            }
            next.push_back(c.head);
            member.push_back(static_cast<std::int32_t>(i));
            c.head = static_cast<std::int32_t>(next.size() - 1);
        }
    }
    return false;
}

// Every point of the locked solid has one fan: walking around it from its incident triangle
// meets all `corners[i]` triangles that have it as a corner.
bool singleFans(const NaTPolyMesh& s, const std::vector<std::int32_t>& corners) {
    std::vector<NaTPolyMesh::TriangleIterator> fan;
    for (int i = 0; i < s.getPointCount(); ++i) {
        fan.clear();
        s.getTrianglesAroundPoint(fan, {s.getPoint(i), &s, i});
        if (static_cast<std::int32_t>(fan.size()) != corners[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

// Merged corner ids by exact coordinates (zeros of either sign alike), the coordinates kept in
// the slots so that a look-up touches one slot.
template <typename S>
class CornerTable {
public:
    explicit CornerTable(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        m_slots.assign(cap, Slot{{S(0), S(0), S(0)}, -1});
    }
    // The id of the corner's coordinates; a new id (the count so far) for new ones.
    std::int32_t idOf(const S* p) {
        const S q[3] = {p[0] + S(0), p[1] + S(0), p[2] + S(0)};
        const std::uint64_t h = hashOf(q);
        // Neighbouring triangles of a file mostly share corners; a small cache of recent
        // corners answers most look-ups without touching the large table.
        Slot& recent = m_recent[h >> (64 - kRecentBits)];
        if (recent.id >= 0 && recent.p[0] == q[0] && recent.p[1] == q[1] && recent.p[2] == q[2])
            return recent.id;
        Slot* slot = find(q, h);
        if (slot->id < 0) {
            *slot = Slot{{q[0], q[1], q[2]}, static_cast<std::int32_t>(m_count)};
            recent = *slot;
            if (++m_count * 2 > m_slots.size()) grow();
            return static_cast<std::int32_t>(m_count - 1);
        }
        recent = *slot;
        return slot->id;
    }
    // Starts loading the slot a later look-up of these coordinates reads first.
    void prefetch(const S* p) const {
        const S q[3] = {p[0] + S(0), p[1] + S(0), p[2] + S(0)};
        __builtin_prefetch(&m_slots[static_cast<std::size_t>(hashOf(q)) & (m_slots.size() - 1)]);
    }

private:
    struct Slot {
        S p[3];
        std::int32_t id;
    };
    static std::uint64_t hashOf(const S* q) {
        return mix(bitsOf(q[0]) * 0x9E3779B97F4A7C15ULL ^ bitsOf(q[1]) * 0xC2B2AE3D27D4EB4FULL ^
                   bitsOf(q[2]));
    }
    Slot* find(const S* q, std::uint64_t h) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (m_slots[i].id >= 0 &&
               !(m_slots[i].p[0] == q[0] && m_slots[i].p[1] == q[1] && m_slots[i].p[2] == q[2]))
            i = (i + 1) & mask;
        return &m_slots[i];
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2, Slot{{S(0), S(0), S(0)}, -1});
        old.swap(m_slots);
        for (const Slot& e : old)
            if (e.id >= 0) *find(e.p, hashOf(e.p)) = e;
    }
    static constexpr int kRecentBits = 14;
    std::vector<Slot> m_slots;
    std::vector<Slot> m_recent = std::vector<Slot>(std::size_t(1) << kRecentBits,
                                                   Slot{{S(0), S(0), S(0)}, -1});
    std::size_t m_count = 0;
};

template <typename S>
bool buildIndexed(NaTPolyMesh& solid, const S* xyz, std::size_t count) {
    if (count == 0 || count * 3 > 0x7FFFFFFFu) return false;
    // Corners are merged on equal coordinates and numbered as the first triangle kept makes
    // them, at that triangle's coordinates (the sign of a zero included). A triangle with two
    // equal corners is not kept. Without a close pair (checked below), that is addTriangle's
    // coincident-corner test, and points only such triangles name play no part.
    std::vector<S> unique;  // the points' coordinates, zeros as +0
    unique.reserve(count * 3 / 2);
    std::vector<Na3DPoint> points;
    points.reserve(count / 2);
    std::vector<std::int32_t> corners;  // triangles per point
    corners.reserve(count / 2);
    std::vector<int> i0, i1, i2;
    i0.reserve(count);
    i1.reserve(count);
    i2.reserve(count);
    CornerTable<S> table(count / 2);  // a closed mesh has about half as many points as triangles
    auto same = [](const S* a, const S* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    for (std::size_t t = 0; t < count; ++t) {
        const S* p = xyz + 9 * t;
        constexpr std::size_t kAhead = 6;
        if (t + kAhead < count)
            for (int k = 0; k < 3; ++k) table.prefetch(p + 9 * kAhead + 3 * k);
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(p[k])) return false;
        if (same(p, p + 3) || same(p, p + 6) || same(p + 3, p + 6)) continue;
        int idx[3];
        for (int k = 0; k < 3; ++k) {
            const S* c = p + 3 * k;
            idx[k] = table.idOf(c);
            if (static_cast<std::size_t>(idx[k]) == points.size()) {
                unique.insert(unique.end(), {c[0] + S(0), c[1] + S(0), c[2] + S(0)});
                points.emplace_back(c[0], c[1], c[2]);
                corners.push_back(0);
            }
            ++corners[static_cast<std::size_t>(idx[k])];
        }
        i0.push_back(idx[0]);
        i1.push_back(idx[1]);
        i2.push_back(idx[2]);
    }
    if (i0.empty()) return false;
    // The build does not depend on the close-pair test; the test runs beside it (the build stays
    // on this thread, whose memory the solid's tags come from). A test that fails for want of
    // memory counts as finding a pair.
    bool close = true;
    auto closeTest = [&close, &unique] {
        try {
            close = hasClosePair(unique);
        } catch (...) {
            close = true;
        }
    };
    std::thread test;
    try {
        test = std::thread(closeTest);
    } catch (const std::system_error&) {
        closeTest();  // no thread to be had: one after the other
    }
    bool built = false;
    try {
        std::vector<bool> accepted;
        built = solid.setIndexedTriangles(accepted, points, i0, i1, i2,
                                          std::vector<char>(i0.size(), 0));
        // A rejected triangle had a directed edge already used; such edges join differently
        // one by one.
        for (std::size_t i = 0; built && i < accepted.size(); ++i) built = accepted[i];
        built = built && singleFans(solid, corners);
    } catch (...) {
        if (test.joinable()) test.join();
        throw;
    }
    if (test.joinable()) test.join();
    return built && !close;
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
