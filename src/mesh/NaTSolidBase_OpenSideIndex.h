#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"

// The open sides of a triangle solid under construction, each entered at its midpoint. Only the
// queries the incremental build needs: the first entry (in insertion order) within a box around a
// point, erase of the entries of one tag near a point, and clear.
//
// Points are bucketed in a hash grid whose cells are wider than the query box, so a query looks
// at no more than eight cells whatever the size of the solid or the alignment of its sides.
template <typename Tag>
class NaTSolidBase_OpenSideIndex {
public:
    void insert(const Na3DPoint& p, Tag tag)
    {
        m_cells[cellKey(cellOf(p.x), cellOf(p.y), cellOf(p.z))].push_back({p, tag, m_serial++});
        ++m_size;
    }

    // The earliest inserted entry whose point lies within p +- NaEpsilon on every axis.
    bool findFirstNear(const Na3DPoint& p, Tag& out) const
    {
        const Entry* best = nullptr;
        visitCells(*this, p, [&](const std::vector<Entry>& cell) {
            for (const Entry& e : cell)
                if (near(e.point, p) && (!best || e.serial < best->serial)) best = &e;
        });
        if (!best) return false;
        out = best->tag;
        return true;
    }

    // Calls f(tag) for every entry within p +- NaEpsilon.
    template <typename F>
    void forEachNear(const Na3DPoint& p, F f) const
    {
        visitCells(*this, p, [&](const std::vector<Entry>& cell) {
            for (const Entry& e : cell)
                if (near(e.point, p)) f(e.tag);
        });
    }

    // Erases the entries carrying this tag within p +- NaEpsilon; true when one was erased.
    bool eraseNear(const Na3DPoint& p, Tag tag)
    {
        bool erased = false;
        visitCells(*this, p, [&](std::vector<Entry>& cell) {
            for (size_t i = 0; i < cell.size();) {
                if (cell[i].tag == tag && near(cell[i].point, p)) {
                    cell.erase(cell.begin() + static_cast<std::ptrdiff_t>(i));
                    --m_size;
                    erased = true;
                } else {
                    ++i;
                }
            }
        });
        return erased;
    }

    void clear()
    {
        m_cells.clear();
        m_size = 0;
    }
    size_t size() const { return m_size; }

    // Every entry, for consistency checks.
    template <typename F>
    void forEach(F f) const
    {
        for (const auto& [key, cell] : m_cells)
            for (const Entry& e : cell) f(e.point, e.tag);
    }

private:
    struct Entry {
        Na3DPoint point;
        Tag tag;
        uint64_t serial;
    };
    static constexpr double kCell = 64 * NaEpsilon;

    static int64_t cellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    static uint64_t cellKey(int64_t i, int64_t j, int64_t k)
    {
        return static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(k) * 0x165667B19E3779F9ull;
    }
    static bool near(const Na3DPoint& a, const Na3DPoint& b)
    {
        return std::fabs(a.x - b.x) <= NaEpsilon && std::fabs(a.y - b.y) <= NaEpsilon &&
               std::fabs(a.z - b.z) <= NaEpsilon;
    }
    // Cells are keyed by a hash of their indices; two cells may share a key, which only adds
    // entries to look at (the position test decides). Visits each distinct key once.
    template <typename Self, typename F>
    static void visitCells(Self& self, const Na3DPoint& p, F f)
    {
        uint64_t seen[8];
        int seenCount = 0;
        for (int64_t i = cellOf(p.x - NaEpsilon); i <= cellOf(p.x + NaEpsilon); ++i)
            for (int64_t j = cellOf(p.y - NaEpsilon); j <= cellOf(p.y + NaEpsilon); ++j)
                for (int64_t k = cellOf(p.z - NaEpsilon); k <= cellOf(p.z + NaEpsilon); ++k) {
                    const uint64_t key = cellKey(i, j, k);
                    bool dup = false;
                    for (int s = 0; s < seenCount; ++s) dup |= seen[s] == key;
                    if (dup) continue;
                    seen[seenCount++] = key;
                    auto it = self.m_cells.find(key);
                    if (it != self.m_cells.end()) f(it->second);
                }
    }

    std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
    uint64_t m_serial = 0;
    size_t m_size = 0;
};
