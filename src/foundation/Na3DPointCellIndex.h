#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DPointBox.h"
#include "foundation/NaConstants.h"
#include "foundation/NaHashMix.h"

// Index of 3D points with tags that answers box queries exactly as Na3DPOctree does (same
// entries, same order: ascending coordinate on the scan axis, equal coordinates in insertion
// order, the scan axis chosen from the running box the same way), in constant time for the small
// boxes the triangle solids ask about.
//
// Points are kept in cubic cells in an open-addressing table of the occupied cells; each cell
// chains its entries. A box query visits the cells the box overlaps (or, for a box covering many
// cells, every entry) and orders what it finds. Entries live in one array and are reused through
// a free list, so a long build whose live entries stay few (the open sides of a mesh built in
// order) keeps the table and the entries small and in cache.
//
// The cell edge is kCell while the running box's longest side is 1 to 1024 units, and the same
// share of it for a smaller or larger box (scaled by the power of two that brings the box into
// that range): the entries are filed again whenever that power changes, so a small part's and a
// large site's queries visit as few cells as the same model's at unit size. What a query answers
// never depends on the cells.
//
// Boxes are six doubles: max x, max y, max z, min x, min y, min z. A point variant stands for the
// point's box widened by the running box's point tolerance (Na3DPointBox: NaEpsilon while the
// points span 1 to 1024 units, in proportion outside) on every side. A box with min above max on
// an axis selects nothing. The running box starts empty and only widens (also across clear and
// removal). No lock: one thread at a time, inside the owner's operations.
template <class T>
class Na3DPointCellIndex {
public:
    // Cell edge for a running box of 1 to 1024 units, about sixty times a point query's box, so
    // that a point query overlaps one cell on most axes (two at most), and the cell walls are
    // shifted off round numbers, on which the corners of many meshes lie.
    static constexpr double kCell = 0.0061;
    static constexpr double kCellShift = 0.3819660112501051;

    Na3DPointCellIndex() = default;
    Na3DPointCellIndex(const Na3DPointCellIndex&) = delete;
    Na3DPointCellIndex& operator=(const Na3DPointCellIndex&) = delete;

    // Adds an entry (no check for an existing one) and widens the running box.
    void insert(const Na3DPoint& p, const T& tag) {
        widen(p);
        int e;
        if (m_free >= 0) {
            e = m_free;
            m_free = m_entries[static_cast<size_t>(e)].next;
        } else {
            e = static_cast<int>(m_entries.size());
            m_entries.emplace_back();
        }
        Entry& en = m_entries[static_cast<size_t>(e)];
        en.point = p;
        en.tag = tag;
        en.order = m_nextOrder++;
        en.live = true;
        // Appended at the chain's end, so a chain stays in insertion order.
        int* link = &cellFor(key(p)).head;
        while (*link >= 0) link = &m_entries[static_cast<size_t>(*link)].next;
        *link = e;
        en.next = -1;
        ++m_size;
    }

    // Widens the running box as inserting an entry at p would, without the entry.
    void widen(const Na3DPoint& p) {
        m_box.widen(p);
        const double scale = naPowerOfTwoScale(m_box.extent());
        if (scale != m_scale) refile(scale);
    }

    // Appends the tags of the entries inside the box in scan order; true when any.
    bool findInBox(std::vector<T>& out, const double* box) const {
        std::vector<const Entry*> found;
        visit(box, [&](const Entry& en) {
            if (inside(en.point, box)) found.push_back(&en);
        });
        if (found.empty()) return false;
        const int a = scanAxis(box);
        std::sort(found.begin(), found.end(),
                  [a](const Entry* l, const Entry* r) { return before(*l, *r, a); });
        for (const Entry* e : found) out.push_back(e->tag);
        return true;
    }
    // The first entry in scan order that lies inside the box and satisfies pred (called with the
    // entry's point and tag): a handle for tagOf and erase, or -1 when there is none. A handle
    // stays valid until its entry is erased or the index cleared.
    template <class Pred>
    int findFirstEntryInBoxWhere(const double* box, Pred&& pred) const {
        const Entry* best = nullptr;
        int a = -1;
        visit(box, [&](const Entry& en) {
            if (!inside(en.point, box) || !pred(en.point, en.tag)) return;
            if (!best) {
                best = &en;
                return;
            }
            if (a < 0) a = scanAxis(box);
            if (before(en, *best, a)) best = &en;
        });
        return best ? static_cast<int>(best - m_entries.data()) : -1;
    }
    const T& tagOf(int handle) const { return m_entries[static_cast<size_t>(handle)].tag; }
    // Removes the entry of a handle.
    void erase(int handle) { unlink(handle); }
    template <class Pred>
    bool findFirstInBoxWhere(T& tag, const double* box, Pred&& pred) const {
        const int e = findFirstEntryInBoxWhere(box, pred);
        if (e < 0) return false;
        tag = tagOf(e);
        return true;
    }
    bool findFirstInBox(T& tag, const double* box) const {
        return findFirstInBoxWhere(tag, box, [](const Na3DPoint&, const T&) { return true; });
    }

    // Removes every entry inside the box whose tag equals `tag`.
    bool eraseTagInBox(const T& tag, const double* box) {
        return eraseWhere(box, [&](const Entry& e) { return e.tag == tag; });
    }
    bool eraseTagAtPoint(const Na3DPoint& p, const T& tag) {
        double box[6];
        pointBox(p, box);
        return eraseTagInBox(tag, box);
    }
    bool eraseInBox(const double* box) {
        return eraseWhere(box, [](const Entry&) { return true; });
    }

    // Deletes every entry; the running box keeps its extent (and the cells their edge).
    void clear() {
        std::vector<Entry>().swap(m_entries);
        std::vector<Cell>().swap(m_cells);
        m_free = -1;
        m_size = 0;
        m_cellCount = 0;
    }

    // Visits every entry's point and tag in insertion order.
    template <class F>
    void forEach(F&& f) const {
        std::vector<const Entry*> live;
        for (const Entry& e : m_entries)
            if (e.live) live.push_back(&e);
        std::sort(live.begin(), live.end(),
                  [](const Entry* l, const Entry* r) { return l->order < r->order; });
        for (const Entry* e : live) f(e->point, e->tag);
    }
    size_t size() const { return m_size; }

    // The running box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const {
        m_box.get(maxX, maxY, maxZ, minX, minY, minZ);
    }
    // The axis a query box is ordered along (Na3DPointBox::scanAxis of the running box).
    int scanAxis(const double* box) const { return m_box.scanAxis(box); }

private:
    struct Entry {
        Na3DPoint point;
        T tag{};
        uint64_t order = 0;  // insertion counter
        int next = -1;       // next entry of the cell, or of the free list
        bool live = false;
    };
    // A cell's integer coordinates, held as doubles so that any finite coordinate has one
    // (beyond about 1e304 the cells merge into one at infinity, which only costs time).
    struct Key {
        double c[3];
    };
    struct Cell {
        Key key{};
        int head = -1;  // -1: the slot is free
    };

    void pointBox(const Na3DPoint& p, double* box) const { m_box.around(p, box); }
    static bool inside(const Na3DPoint& p, const double* box) {
        return Na3DPointBox::holds(box, p);
    }
    static bool before(const Entry& l, const Entry& r, int axis) {
        const double a = (&l.point.x)[axis], b = (&r.point.x)[axis];
        if (a < b) return true;
        if (b < a) return false;
        return l.order < r.order;
    }
    double cellOf(double v) const {
        // floor without the library call (this is the hot part of every query): through a
        // 64-bit integer while the value may have a fraction (below 2^52), never giving -0.
        const double x = v * m_perCell + kCellShift;
        if (!(std::fabs(x) < 4503599627370496.0)) return x;  // whole, infinite or not a number
        double c = static_cast<double>(static_cast<int64_t>(x));
        if (c > x) c -= 1;
        return c;
    }
    Key key(const Na3DPoint& p) const { return {{cellOf(p.x), cellOf(p.y), cellOf(p.z)}}; }
    static bool sameKey(const Key& a, const Key& b) {
        return std::memcmp(a.c, b.c, sizeof a.c) == 0;
    }
    static uint64_t hashOf(const Key& k) {
        return naHash3(naHashBits(k.c[0]), naHashBits(k.c[1]), naHashBits(k.c[2]));
    }

    // The slot of the cell, or -1 when the cell holds nothing.
    int findSlot(const Key& k) const {
        if (m_cells.empty()) return -1;
        const size_t mask = m_cells.size() - 1;
        for (size_t i = hashOf(k) & mask;; i = (i + 1) & mask) {
            const Cell& c = m_cells[i];
            if (c.head < 0) return -1;
            if (sameKey(c.key, k)) return static_cast<int>(i);
        }
    }
    Cell& cellFor(const Key& k) {
        if ((m_cellCount + 1) * 2 > m_cells.size()) grow();
        const size_t mask = m_cells.size() - 1;
        for (size_t i = hashOf(k) & mask;; i = (i + 1) & mask) {
            Cell& c = m_cells[i];
            if (c.head < 0) {
                c.key = k;
                ++m_cellCount;
                return c;  // head stays -1 until the caller links an entry
            }
            if (sameKey(c.key, k)) return c;
        }
    }
    void grow() {
        std::vector<Cell> old;
        old.swap(m_cells);
        m_cells.assign(std::max<size_t>(64, old.size() * 2), Cell{});
        const size_t mask = m_cells.size() - 1;
        for (const Cell& c : old) {
            if (c.head < 0) continue;
            size_t i = hashOf(c.key) & mask;
            while (m_cells[i].head >= 0) i = (i + 1) & mask;
            m_cells[i] = c;
        }
    }
    // Files every live entry again under the cell edge of a new power-of-two scale of the
    // running box; each cell's chain keeps its entries in insertion order.
    void refile(double scale) {
        m_scale = scale;
        m_perCell = scale * (1.0 / kCell);
        if (m_size == 0) return;
        std::vector<int> live;
        live.reserve(m_size);
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].live) live.push_back(static_cast<int>(i));
        std::sort(live.begin(), live.end(), [this](int l, int r) {
            return m_entries[size_t(l)].order < m_entries[size_t(r)].order;
        });
        std::vector<Cell>().swap(m_cells);
        m_cellCount = 0;
        for (int e : live) {
            Entry& en = m_entries[static_cast<size_t>(e)];
            int* link = &cellFor(key(en.point)).head;
            while (*link >= 0) link = &m_entries[static_cast<size_t>(*link)].next;
            *link = e;
            en.next = -1;
        }
    }

    // Frees slot i of the table, shifting later members of its probe run back.
    void removeSlot(size_t i) {
        const size_t mask = m_cells.size() - 1;
        size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (m_cells[j].head < 0) break;
            const size_t home = hashOf(m_cells[j].key) & mask;
            // Slot j's cell may move to i when i lies cyclically in [home, j).
            const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                m_cells[i] = m_cells[j];
                i = j;
            }
        }
        m_cells[i] = Cell{};
        --m_cellCount;
    }

    // Calls f for every entry of every cell the box overlaps, or of the whole index when the
    // box overlaps more cells than there are entries. f sees entries outside the box too.
    template <class F>
    void visit(const double* box, F&& f) const {
        if (m_size == 0) return;
        for (int a = 0; a < 3; ++a)
            if (!(box[a] >= box[a + 3])) return;  // inverted (or not a number): nothing
        const Key lo = key({box[3], box[4], box[5]});
        const Key hi = key({box[0], box[1], box[2]});
        // Cells are counted exactly only while their numbers are small integers; far out, or for
        // a box over many cells, every entry is looked at.
        constexpr double kFar = 1e15;
        double span = 1;
        for (int a = 0; a < 3; ++a) {
            if (!(std::fabs(lo.c[a]) < kFar && std::fabs(hi.c[a]) < kFar)) span = NaHugeValue;
            span *= hi.c[a] - lo.c[a] + 1;
        }
        if (!(span <= 64)) {
            for (const Entry& e : m_entries)
                if (e.live) f(e);
            return;
        }
        const int n[3] = {static_cast<int>(hi.c[0] - lo.c[0]) + 1,
                          static_cast<int>(hi.c[1] - lo.c[1]) + 1,
                          static_cast<int>(hi.c[2] - lo.c[2]) + 1};
        Key k;
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j)
                for (int l = 0; l < n[2]; ++l) {
                    k.c[0] = lo.c[0] + i;  // whole numbers below 2^53: exact, never -0
                    k.c[1] = lo.c[1] + j;
                    k.c[2] = lo.c[2] + l;
                    const int s = findSlot(k);
                    if (s < 0) continue;
                    for (int e = m_cells[static_cast<size_t>(s)].head; e >= 0;
                         e = m_entries[static_cast<size_t>(e)].next)
                        f(m_entries[static_cast<size_t>(e)]);
                }
    }

    template <class Pred>
    bool eraseWhere(const double* box, Pred match) {
        m_found.clear();
        visit(box, [&](const Entry& en) {
            if (inside(en.point, box) && match(en))
                m_found.push_back(static_cast<int>(&en - m_entries.data()));
        });
        for (int e : m_found) unlink(e);
        return !m_found.empty();
    }
    void unlink(int e) {
        Entry& en = m_entries[static_cast<size_t>(e)];
        const int s = findSlot(key(en.point));
        int* link = &m_cells[static_cast<size_t>(s)].head;
        while (*link != e) link = &m_entries[static_cast<size_t>(*link)].next;
        *link = en.next;
        if (m_cells[static_cast<size_t>(s)].head < 0) removeSlot(static_cast<size_t>(s));
        en.live = false;
        en.tag = T{};
        en.next = m_free;
        m_free = e;
        --m_size;
    }

    Na3DPointBox m_box;              // running box
    double m_scale = 1;              // naPowerOfTwoScale of the running box's extent
    double m_perCell = 1.0 / kCell;  // cells per unit length
    std::vector<Entry> m_entries;
    std::vector<Cell> m_cells;  // power-of-two size, at most half full
    size_t m_cellCount = 0;
    size_t m_size = 0;
    int m_free = -1;
    uint64_t m_nextOrder = 0;
    std::vector<int> m_found;  // scratch of one removal
};
