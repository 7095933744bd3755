// Building a locked solid from a triangle soup (the exchange readers' case) without joining the
// triangles one by one through the open-side index, where that provably gives the same solid.
//
// Triangle by triangle, an edge joins an open side running the other way whose ends lie within
// the join's tolerance of its own (NaSolidJoinRule, judged against the triangle's sides), and lock
// then gives every fan of triangles around a vertex one point, the one made first. Where no two
// distinct corners lie within the largest tolerance any triangle of the soup has
// (NaSolidJoinRule::bound of its longest side and largest coordinate), "within" is plain equality
// of coordinates; where, besides, no directed edge belongs to two triangles, an edge finds at
// most one partner and only if it came earlier, which is what the indexed rebuild does with point
// indices; and where every merged point has a single fan, lock's points are the merged points, in
// the order their first triangle made them. Anything else goes the long way.

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>

#include "foundation/NaHashMix.h"
#include "foundation/NaParallel.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// The sizes of a soup the join rule reads: its longest side (as the largest coordinate
// difference) and its largest coordinate magnitude, gathered in parts and combined.
struct SoupSpan {
    double longest = 0, magnitude = 0;

    template <typename S>
    void add(const S* p) {
        for (int k = 0; k < 3; ++k) {
            const S* a = p + 3 * k;
            const S* b = p + 3 * ((k + 1) % 3);
            for (int axis = 0; axis < 3; ++axis) {
                // Differences of floats are exact in doubles.
                longest = std::max(longest, std::fabs(double(a[axis]) - double(b[axis])));
                magnitude = std::max(magnitude, std::fabs(double(a[axis])));
            }
        }
    }
    void add(const SoupSpan& o) {
        longest = std::max(longest, o.longest);
        magnitude = std::max(magnitude, o.magnitude);
    }
    // No tolerance of a triangle of the soup exceeds this.
    double bound() const { return NaSolidJoinRule::bound(longest, magnitude); }
};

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

// True when two of the distinct points (three coordinates each) lie within `join` of each other
// on every axis, or when that cannot be ruled out.
//
// First, per axis, the values with a distinct value within `join` are marked (sorting the
// values). Two close points differ on some axis by a marked pair, and on every axis either are
// equal or both marked, so only points with a mark can be close, and two of them only when they
// have the same marks and equal values on the unmarked axes. Those are put in grids of cells a
// bit over four times the tolerance on the marked axes, shifted by a quarter cell from grid to
// grid: a close pair is cut apart on one axis by the walls of one grid at most, so with k
// marked axes one grid of the first k + 1 holds it in a single cell.
template <typename S>
bool hasClosePair(const std::vector<S>& pts, double join) {
    using K = std::conditional_t<sizeof(S) == 4, std::uint32_t, std::uint64_t>;
    // Without a tolerance only equal points are one, and the points are distinct.
    if (!(join > 0)) return false;
    if (!std::isfinite(join)) return true;
    const double cell = join * 5;
    // Far from zero a cell number loses whole cells to rounding; float values there are far
    // more than the tolerance apart, doubles need not be.
    const double far = cell * 4e12;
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
                if (hi - lo <= join) {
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
        return naHash3(static_cast<std::uint64_t>(e.k[0]), static_cast<std::uint64_t>(e.k[1]),
                       static_cast<std::uint64_t>(e.k[2])) ^
               static_cast<std::uint64_t>(e.grid);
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
                    key.k[a] =
                        static_cast<std::int64_t>(bitsOf(pts[3 * i + static_cast<std::size_t>(a)]));
                } else if (std::fabs(v[a]) < far) {
                    key.k[a] =
                        static_cast<std::int64_t>(std::floor((v[a] + cell * 0.25 * g) / cell));
                } else {
                    if constexpr (!std::is_same_v<S, float>) return true;
                    key.k[a] = static_cast<std::int64_t>(
                        bitsOf(pts[3 * i + static_cast<std::size_t>(a)]) | (1ULL << 62));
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
                table.added(
                    [&](std::int32_t c) { return hashKey(cells[static_cast<std::size_t>(c)]); });
            }
            Cell& c = cells[static_cast<std::size_t>(at)];
            for (std::int32_t l = c.head; l >= 0; l = next[static_cast<std::size_t>(l)]) {
                const std::size_t b =
                    3 * static_cast<std::size_t>(member[static_cast<std::size_t>(l)]);
                if (std::fabs(v[0] - pts[b]) <= join && std::fabs(v[1] - pts[b + 1]) <= join &&
                    std::fabs(v[2] - pts[b + 2]) <= join)
                    return true;
            }
            next.push_back(c.head);
            member.push_back(static_cast<std::int32_t>(i));
            c.head = static_cast<std::int32_t>(next.size() - 1);
        }
    }
    return false;
}

// The same answer as hasClosePair for distinct points given as doubles, from one grid of cells
// of a power of two some fifty times the tolerance, where a close pair either shares a cell or
// has both points within the tolerance of a wall between their cells: each point looks in its
// own cell and across the walls it lies that near to for the points put in before it, then goes
// in its own cell. Coordinates whose cell number reaches 2^52 cannot be given a cell and count
// as close.
bool hasClosePairInCells(const std::vector<double>& pts, double join) {
    if (!(join > 0)) return false;
    if (!std::isfinite(join)) return true;
    // Cells per unit, a power of two: the products are exact (2^12 for a tolerance of 5e-6).
    const double scale = std::ldexp(1.0, std::ilogb(0.04 / join));
    const double wall = 2 * join * scale;  // the reach across a wall, in cells, with room
    if (!std::isfinite(scale) || !(wall < 0.25)) return true;
    struct Cell {
        std::int64_t k[3];
        std::int32_t head;
    };
    auto hashKey = [](const std::int64_t* k) {
        return naHash3(static_cast<std::uint64_t>(k[0]), static_cast<std::uint64_t>(k[1]),
                       static_cast<std::uint64_t>(k[2]));
    };
    const std::size_t m = pts.size() / 3;
    std::vector<Cell> cells;
    cells.reserve(m);
    std::vector<std::int32_t> next(m, -1);
    IdTable table(m);
    auto cellAt = [&](const std::int64_t* k) -> std::int32_t& {
        return table.find(hashKey(k), [&](std::int32_t c) {
            const Cell& e = cells[static_cast<std::size_t>(c)];
            return e.k[0] == k[0] && e.k[1] == k[1] && e.k[2] == k[2];
        });
    };
    for (std::size_t i = 0; i < m; ++i) {
        const double* v = &pts[3 * i];
        std::int64_t k[3];
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const double x = v[a] * scale;
            if (!(std::fabs(x) < 4503599627370496.0)) return true;
            double f = std::floor(x);
            k[a] = static_cast<std::int64_t>(f);
            f = x - f;
            lo[a] = f <= wall ? -1 : 0;
            hi[a] = f >= 1 - wall ? 1 : 0;
        }
        for (int dx = lo[0]; dx <= hi[0]; ++dx)
            for (int dy = lo[1]; dy <= hi[1]; ++dy)
                for (int dz = lo[2]; dz <= hi[2]; ++dz) {
                    const std::int64_t n[3] = {k[0] + dx, k[1] + dy, k[2] + dz};
                    const std::int32_t c = cellAt(n);
                    if (c < 0) continue;
                    for (std::int32_t l = cells[static_cast<std::size_t>(c)].head; l >= 0;
                         l = next[static_cast<std::size_t>(l)]) {
                        const double* w = &pts[3 * static_cast<std::size_t>(l)];
                        if (std::fabs(v[0] - w[0]) <= join && std::fabs(v[1] - w[1]) <= join &&
                            std::fabs(v[2] - w[2]) <= join)
                            return true;
                    }
                }
        std::int32_t& slot = cellAt(k);
        std::int32_t c = slot;
        if (c < 0) {
            c = static_cast<std::int32_t>(cells.size());
            slot = c;
            cells.push_back(Cell{{k[0], k[1], k[2]}, -1});
            table.added(
                [&](std::int32_t e) { return hashKey(cells[static_cast<std::size_t>(e)].k); });
        }
        next[i] = cells[static_cast<std::size_t>(c)].head;
        cells[static_cast<std::size_t>(c)].head = static_cast<std::int32_t>(i);
    }
    return false;
}

// A close-pair test's answer, where a test that fails (for want of memory) counts as finding a
// pair: the build then takes the long way, which is right for any input.
template <typename Test>
bool closePairOrNoMemory(const Test& test) noexcept {
    try {
        return test();
    } catch (...) {
        return true;
    }
}

// Runs work(0) … work(parts - 1), on threads of their own where the job is worth it and
// threads are to be had, the rest on this thread; the first exception any part throws is
// thrown here once all have ended.
template <typename Work>
void runParts(int parts, bool threaded, const Work& work) {
    std::vector<std::exception_ptr> failed(static_cast<std::size_t>(parts));
    auto run = [&](int p) {
        try {
            work(p);
        } catch (...) {
            failed[static_cast<std::size_t>(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(parts));  // no throw once threads run
    for (int p = 1; p < parts; ++p) {
        if (threaded) {
            try {
                threads.emplace_back(run, p);
                continue;
            } catch (const std::system_error&) {
                threaded = false;
            }
        }
        run(p);
    }
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

constexpr int kParts = 4;

// Every point of the locked solid has one fan: walking around it from its incident triangle
// meets all `corners[i]` triangles that have it as a corner.
bool singleFans(const NaTPolyMesh& s, const std::vector<std::int32_t>& corners, bool threaded) {
    const int n = s.getPointCount();
    std::atomic<bool> single{true};
    runParts(kParts, threaded, [&](int part) {
        std::vector<NaTPolyMesh::TriangleIterator> fan;
        const int from = static_cast<int>(static_cast<std::int64_t>(n) * part / kParts);
        const int to = static_cast<int>(static_cast<std::int64_t>(n) * (part + 1) / kParts);
        for (int i = from; i < to && single.load(std::memory_order_relaxed); ++i) {
            fan.clear();
            s.getTrianglesAroundPoint(fan, {s.getPoint(i), &s, i});
            if (static_cast<std::int32_t>(fan.size()) != corners[static_cast<std::size_t>(i)])
                single.store(false, std::memory_order_relaxed);
        }
    });
    return single.load();
}

// The hash of a corner's coordinates, zeros taken as +0.
template <typename S>
std::uint64_t cornerHash(const S* p) {
    return naHash3(bitsOf(p[0]), bitsOf(p[1]), bitsOf(p[2]));
}

// The part of the corners a hash falls in; its low bits pick the slot within the part's table.
int partOf(std::uint64_t h) {
    return static_cast<int>(h >> 62);
}
static_assert(kParts == 4, "partOf takes the top two bits");

// The first corner (by position) with each coordinates (zeros of either sign alike), among
// the corners of one part; the coordinates are kept in the slots so that a look-up touches one
// slot.
template <typename S>
class FirstCornerTable {
public:
    explicit FirstCornerTable(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        m_slots.assign(cap, Slot{{S(0), S(0), S(0)}, -1});
    }
    // Asks for the slot a look-up with hash h starts at.
    void prefetch(std::uint64_t h) const {
        __builtin_prefetch(&m_slots[static_cast<std::size_t>(h) & (m_slots.size() - 1)]);
    }
    // The first position seen with the coordinates of the corner at `at`.
    std::int32_t firstOf(const S* xyz, std::int32_t at, std::uint64_t h) {
        const S* p = xyz + 3 * static_cast<std::size_t>(at);
        const S q[3] = {p[0] + S(0), p[1] + S(0), p[2] + S(0)};
        Slot* slot = find(q, h);
        if (slot->first >= 0) return slot->first;
        *slot = Slot{{q[0], q[1], q[2]}, at};
        if (++m_count * 2 > m_slots.size()) grow();
        return at;
    }

private:
    struct Slot {
        S p[3];
        std::int32_t first;
    };
    Slot* find(const S* q, std::uint64_t h) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (m_slots[i].first >= 0 &&
               !(m_slots[i].p[0] == q[0] && m_slots[i].p[1] == q[1] && m_slots[i].p[2] == q[2]))
            i = (i + 1) & mask;
        return &m_slots[i];
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2, Slot{{S(0), S(0), S(0)}, -1});
        old.swap(m_slots);
        for (const Slot& e : old)
            if (e.first >= 0) *find(e.p, cornerHash(e.p)) = e;
    }
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

template <typename S>
bool buildIndexed(NaTPolyMesh& solid, const S* xyz, std::size_t count) {
    if (count == 0 || count * 3 > 0x7FFFFFFFu) return false;
    // Threads pay off only on large inputs; small ones take the same steps on this thread.
    const bool threaded = count >= 65536;
    // Corners are merged on equal coordinates and numbered as the first triangle kept makes
    // them, at that triangle's coordinates (the sign of a zero included). A triangle with two
    // equal corners is not kept. Without a close pair (checked below), that is addTriangle's
    // coincident-corner test, and points only such triangles name play no part.
    //
    // The merging is split by hash into parts, each finding, in order, the first corner with
    // its coordinates among its own corners. The numbering is split into runs of triangles,
    // each told where it starts in every part's list and how many points the runs before it
    // make.
    const std::size_t cornerCount = count * 3;
    std::vector<std::uint64_t> hashes(cornerCount);
    std::vector<char> kept(count);
    std::atomic<bool> finite{true};
    auto same = [](const S* a, const S* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    // The triangles are cut into kParts runs (chunks) for the steps that go in file order;
    // inChunk[chunk][part]: the kept corners of each part in each chunk.
    auto chunkFrom = [count](int chunk) {
        return count * static_cast<std::size_t>(chunk) / kParts;
    };
    std::size_t inChunk[kParts][kParts] = {};
    std::size_t keptIn[kParts] = {};  // kept triangles of each chunk
    SoupSpan spans[kParts];           // the kept triangles' sizes in each chunk
    runParts(kParts, threaded, [&](int chunk) {
        const std::size_t from = chunkFrom(chunk), to = chunkFrom(chunk + 1);
        // Counted here and stored once: the chunks' counters share a cache line.
        std::size_t counts[kParts] = {}, keptCount = 0;
        SoupSpan span;
        for (std::size_t t = from; t < to; ++t) {
            const S* p = xyz + 9 * t;
            bool ok = true;
            for (int k = 0; k < 9; ++k) ok = ok && std::isfinite(p[k]);
            if (!ok) {
                finite.store(false, std::memory_order_relaxed);
                return;
            }
            kept[t] = !(same(p, p + 3) || same(p, p + 6) || same(p + 3, p + 6));
            keptCount += kept[t] != 0;
            if (kept[t]) span.add(p);
            for (int k = 0; k < 3; ++k) {
                const S* c = p + 3 * k;
                const S q[3] = {c[0] + S(0), c[1] + S(0), c[2] + S(0)};
                const std::uint64_t h = cornerHash(q);
                hashes[3 * t + static_cast<std::size_t>(k)] = h;
                if (kept[t]) ++counts[partOf(h)];
            }
        }
        keptIn[chunk] = keptCount;
        spans[chunk] = span;
        std::copy(counts, counts + kParts, inChunk[chunk]);
    });
    if (!finite.load()) return false;
    SoupSpan soup;
    for (const SoupSpan& span : spans) soup.add(span);
    const double join = soup.bound();
    // firsts[part]: for each kept corner of the part, in order, the first corner like it.
    std::vector<std::int32_t> firsts[kParts];
    runParts(kParts, threaded, [&](int part) {
        std::vector<std::int32_t>& out = firsts[part];
        out.reserve(cornerCount / kParts + cornerCount / (4 * kParts) + 16);
        // A closed mesh has about half as many points as triangles.
        FirstCornerTable<S> table(count / (2 * kParts) + 16);
        for (std::size_t t = 0; t < count; ++t) {
            if (!kept[t]) continue;
            for (std::size_t c = 3 * t; c < 3 * t + 3; ++c) {
                const std::uint64_t h = hashes[c];
                if (partOf(h) == part)
                    out.push_back(table.firstOf(xyz, static_cast<std::int32_t>(c), h));
            }
        }
    });

    // Each chunk reads on in every part's list where the chunks before it stopped.
    std::size_t listFrom[kParts][kParts] = {};
    for (int chunk = 1; chunk < kParts; ++chunk)
        for (int part = 0; part < kParts; ++part)
            listFrom[chunk][part] = listFrom[chunk - 1][part] + inChunk[chunk - 1][part];
    // The first corner like each kept corner; the points each chunk makes.
    std::unique_ptr<std::int32_t[]> firstOf(new std::int32_t[cornerCount]);
    std::size_t madeIn[kParts] = {};
    runParts(kParts, threaded, [&](int chunk) {
        std::size_t next[kParts];
        std::copy(listFrom[chunk], listFrom[chunk] + kParts, next);
        std::size_t made = 0;
        for (std::size_t t = chunkFrom(chunk), to = chunkFrom(chunk + 1); t < to; ++t) {
            if (!kept[t]) continue;
            for (std::size_t c = 3 * t; c < 3 * t + 3; ++c) {
                const int part = partOf(hashes[c]);
                firstOf[c] = firsts[part][next[part]++];
                made += static_cast<std::size_t>(firstOf[c]) == c;
            }
        }
        madeIn[chunk] = made;
    });
    std::vector<std::uint64_t>().swap(hashes);
    for (auto& f : firsts) std::vector<std::int32_t>().swap(f);
    std::size_t pointFrom[kParts + 1] = {}, triangleFrom[kParts + 1] = {};
    for (int chunk = 0; chunk < kParts; ++chunk) {
        pointFrom[chunk + 1] = pointFrom[chunk] + madeIn[chunk];
        triangleFrom[chunk + 1] = triangleFrom[chunk] + keptIn[chunk];
    }
    const std::size_t pointCount = pointFrom[kParts], triangleCount = triangleFrom[kParts];
    if (triangleCount == 0) return false;
    std::vector<S> unique(pointCount * 3);  // the points' coordinates, zeros as +0
    std::vector<Na3DPoint> points(pointCount);
    std::vector<std::int32_t> corners(pointCount, 0);  // triangles per point
    std::vector<int> i0(triangleCount), i1(triangleCount), i2(triangleCount);
    // The point of each first corner (read only at first corners).
    std::unique_ptr<std::int32_t[]> pointOf(new std::int32_t[cornerCount]);
    runParts(kParts, threaded, [&](int chunk) {
        std::size_t id = pointFrom[chunk];
        for (std::size_t t = chunkFrom(chunk), to = chunkFrom(chunk + 1); t < to; ++t) {
            if (!kept[t]) continue;
            for (std::size_t c = 3 * t; c < 3 * t + 3; ++c) {
                if (static_cast<std::size_t>(firstOf[c]) != c) continue;
                const S* p = xyz + 3 * c;
                pointOf[c] = static_cast<std::int32_t>(id);
                unique[3 * id] = p[0] + S(0);
                unique[3 * id + 1] = p[1] + S(0);
                unique[3 * id + 2] = p[2] + S(0);
                points[id] = Na3DPoint(p[0], p[1], p[2]);
                ++id;
            }
        }
    });
    runParts(kParts, threaded, [&](int chunk) {
        std::size_t r = triangleFrom[chunk];
        for (std::size_t t = chunkFrom(chunk), to = chunkFrom(chunk + 1); t < to; ++t) {
            if (!kept[t]) continue;
            int idx[3];
            for (int k = 0; k < 3; ++k) {
                idx[k] =
                    pointOf[static_cast<std::size_t>(firstOf[3 * t + static_cast<std::size_t>(k)])];
                std::atomic_ref<std::int32_t>(corners[static_cast<std::size_t>(idx[k])])
                    .fetch_add(1, std::memory_order_relaxed);
            }
            i0[r] = idx[0];
            i1[r] = idx[1];
            i2[r] = idx[2];
            ++r;
        }
    });
    // The merging's scratch goes before the solid takes its memory.
    firstOf.reset();
    pointOf.reset();
    // The build does not depend on the close-pair test; the test runs beside it (the build stays
    // on this thread, whose memory the solid's tags come from). A test that fails for want of
    // memory counts as finding a pair.
    bool close = true;
    bool built = false;
    NaRunBeside([&close, &unique,
                 join] { close = closePairOrNoMemory([&] { return hasClosePair(unique, join); }); },
                [&] {
                    std::vector<bool> accepted;
                    built = solid.setIndexedTriangles(accepted, points, i0, i1, i2,
                                                      std::vector<char>(i0.size(), 0));
                    // A rejected triangle had a directed edge already used; such edges join
                    // differently one by one.
                    for (std::size_t i = 0; built && i < accepted.size(); ++i) built = accepted[i];
                    built = built && singleFans(solid, corners, threaded);
                });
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

void NaTPolyMesh::addTrianglesInOrder(const double* xyz, std::size_t count) {
    auto oneByOne = [&] {
        for (std::size_t t = 0; t < count; ++t) {
            const double* p = xyz + 9 * t;
            addTriangle(Na3DTriangle(Na3DPoint(p[0], p[1], p[2]), Na3DPoint(p[3], p[4], p[5]),
                                     Na3DPoint(p[6], p[7], p[8])),
                        0);
        }
    };
    if (m_locked || !m_triangles.empty() || !m_points.empty() || !m_sides.empty() ||
        m_openSides.size() != 0 || count == 0 || count * 3 > 0x7FFFFFFFu) {
        oneByOne();
        return;
    }
    // The corners of the triangles addTriangle takes (finite, three distinct corners) are
    // merged on equal coordinates, zeros of either sign alike: each corner is named by the first
    // corner with its coordinates. Without two distinct corners within the joining tolerance
    // (checked below), addTriangle's "within" is that equality, and of the open sides between
    // the same two corners the index hands out the one inserted first: their midpoints are equal.
    const std::size_t cornerCount = count * 3;
    const bool threaded = count >= 65536;
    std::vector<char> taken(count);
    std::unique_ptr<std::int32_t[]> corner(new std::int32_t[cornerCount]);
    std::vector<double> unique;  // the coordinates of each first corner, zeros as +0
    SoupSpan soup;               // the taken triangles' sizes
    {
        // Which triangles are taken, and the corners' hashes, in runs of triangles; then the
        // merging, split by hash into parts of their own, each in corner order.
        std::unique_ptr<std::uint64_t[]> hashes(new std::uint64_t[cornerCount]);
        auto same = [](const double* a, const double* b) {
            return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        };
        SoupSpan spans[kParts];
        runParts(kParts, threaded, [&](int run) {
            const std::size_t from = count * static_cast<std::size_t>(run) / kParts;
            const std::size_t to = count * static_cast<std::size_t>(run + 1) / kParts;
            SoupSpan span;
            for (std::size_t t = from; t < to; ++t) {
                const double* p = xyz + 9 * t;
                bool ok = true;
                for (int k = 0; k < 9; ++k) ok = ok && std::isfinite(p[k]);
                taken[t] = ok && !(same(p, p + 3) || same(p, p + 6) || same(p + 3, p + 6));
                if (taken[t]) span.add(p);
                for (std::size_t c = 3 * t; c < 3 * t + 3; ++c) {
                    const double* v = xyz + 3 * c;
                    const double q[3] = {v[0] + 0.0, v[1] + 0.0, v[2] + 0.0};
                    hashes[c] = cornerHash(q);
                }
            }
            spans[run] = span;
        });
        for (const SoupSpan& span : spans) soup.add(span);
        std::vector<double> found[kParts];
        runParts(kParts, threaded, [&](int part) {
            // A closed mesh has about half as many points as triangles.
            FirstCornerTable<double> table(count / (2 * kParts) + 16);
            std::vector<double>& firsts = found[part];
            // The slots of the part's corners some way ahead are asked for before they are read.
            constexpr std::size_t kAhead = 24;
            for (std::size_t c = 0; c < std::min(kAhead, cornerCount); ++c)
                if (partOf(hashes[c]) == part) table.prefetch(hashes[c]);
            for (std::size_t c = 0; c < cornerCount; ++c) {
                if (c + kAhead < cornerCount && partOf(hashes[c + kAhead]) == part)
                    table.prefetch(hashes[c + kAhead]);
                if (partOf(hashes[c]) != part || !taken[c / 3]) continue;
                const std::int32_t first =
                    table.firstOf(xyz, static_cast<std::int32_t>(c), hashes[c]);
                corner[c] = first;
                if (static_cast<std::size_t>(first) != c) continue;
                const double* v = xyz + 3 * c;
                firsts.insert(firsts.end(), {v[0] + 0.0, v[1] + 0.0, v[2] + 0.0});
            }
        });
        NaAppendBlockLists(unique, found);
    }

    // The close-pair test runs beside the build, which leaves the open-side index alone until
    // the test has passed: a solid found to need the long way is emptied of what the build made
    // and taken one triangle at a time from the state it had.
    bool close = true;
    const double join = soup.bound();
    auto closeTest = [&close, &unique, join] {
        close = closePairOrNoMemory([&] { return hasClosePairInCells(unique, join); });
    };
    const double box[6] = {m_maxX, m_maxY, m_maxZ, m_minX, m_minY, m_minZ};
    auto build = [&] {
        // The open sides from each merged corner, in the order they were made: a list through
        // the sides' numbers in m_sides.
        std::vector<std::int32_t> head(cornerCount, -1), tail(cornerCount, -1);
        std::vector<std::int32_t> endOf, next;
        endOf.reserve(count * 2);
        next.reserve(count * 2);
        m_triangles.reserve(count);
        m_sides.reserve(count * 2);
        m_points.reserve(count);
        // The tags come from pages brought into memory on all threads first: one by one, the
        // build would stop for the system at every fresh page. (A closed mesh built in order
        // makes half as many sides again as triangles, and a point for about every second one.)
        if (threaded)
            m_pool.reserve(NaTagPool::pagesFor(sizeof(TriangleTag), count) +
                               NaTagPool::pagesFor(sizeof(SideTag), count * 3 / 2) +
                               NaTagPool::pagesFor(sizeof(PointTag), count / 2),
                           NaUsableProcessors());
        for (std::size_t t = 0; t < count; ++t) {
            if (!taken[t]) continue;
            const double* p = xyz + 9 * t;
            const Na3DPoint c[3] = {Na3DPoint(p[0], p[1], p[2]), Na3DPoint(p[3], p[4], p[5]),
                                    Na3DPoint(p[6], p[7], p[8])};
            const std::int32_t* id = corner.get() + 3 * t;
            TriangleTag* tri = make<TriangleTag>(char(0));
            m_triangles.push_back(tri);
            for (const Na3DPoint& q : c) widenBox(q);
            PointTag* tag[3] = {nullptr, nullptr, nullptr};
            bool matched[3] = {false, false, false};
            for (int i = 0; i < 3; ++i) {
                const int n = (i + 1) % 3;
                const std::size_t from = static_cast<std::size_t>(id[n]);
                std::int32_t before = -1, s = head[from];
                while (s >= 0 && endOf[static_cast<std::size_t>(s)] != id[i]) {
                    before = s;
                    s = next[static_cast<std::size_t>(s)];
                }
                if (s < 0) continue;
                const std::int32_t after = next[static_cast<std::size_t>(s)];
                (before < 0 ? head[from] : next[static_cast<std::size_t>(before)]) = after;
                if (tail[from] == s) tail[from] = before;
                joinSide(tri, i, m_sides[static_cast<std::size_t>(s)], tag, matched);
            }
            completeTriangle(tri, c, tag, matched, [&](int k, SideTag*) {
                const std::int32_t s = static_cast<std::int32_t>(m_sides.size() - 1);
                endOf.push_back(id[(k + 1) % 3]);
                next.push_back(-1);
                const std::size_t from = static_cast<std::size_t>(id[k]);
                (tail[from] < 0 ? head[from] : next[static_cast<std::size_t>(tail[from])]) = s;
                tail[from] = s;
            });
        }
    };
    if (threaded) {
        NaRunBeside(closeTest, build);
    } else {
        closeTest();
        if (!close) build();
    }
    if (close) {
        deleteTags();
        m_maxX = box[0];
        m_maxY = box[1];
        m_maxZ = box[2];
        m_minX = box[3];
        m_minY = box[4];
        m_minZ = box[5];
        oneByOne();
        return;
    }
    // The index as the one-by-one build leaves it: every side made widened its box, the open
    // ones are in it in the order they were made.
    for (SideTag* s : m_sides) {
        if (s->secondTriangle)
            m_openSides.widen(s->midpoint());
        else
            m_openSides.insert(s->midpoint(), s);
    }
}
