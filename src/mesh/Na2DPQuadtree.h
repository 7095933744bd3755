#pragma once

#include <algorithm>
#include <list>
#include <map>
#include <vector>

#include "foundation/NaConstants.h"

// A point index: entries (x, y, value) kept sorted by x and by y in two ordered multimaps (equal
// keys in insertion order), with a running bounding box. A box query scans one map, on the axis
// where the query is more selective relative to the data, and tests both coordinates
// inclusively. Entries are never removed before destruction. Not safe for concurrent use.
template <class T>
class Na2DPQuadtree {
public:
    static constexpr double eps = NaEpsilon;
    static constexpr double hugeValue = NaHugeValue;

    struct Entry {
        double x, y;
        T value;
    };

    Na2DPQuadtree() = default;
    Na2DPQuadtree(const Na2DPQuadtree&) = delete;
    Na2DPQuadtree& operator=(const Na2DPQuadtree&) = delete;
    virtual ~Na2DPQuadtree() = default;

    // Adds an entry without looking for duplicates.
    void insert(double x, double y, const T& value) {
        m_entries.push_back(Entry{x, y, value});
        Entry* e = &m_entries.back();
        m_xMap.emplace_hint(m_xMap.upper_bound(x), x, e);
        m_yMap.emplace_hint(m_yMap.upper_bound(y), y, e);
        m_maxX = std::max(m_maxX, x);
        m_maxY = std::max(m_maxY, y);
        m_minX = std::min(m_minX, x);
        m_minY = std::min(m_minY, y);
    }

    // The first entry inside the box in the scan order of the chosen axis; output untouched and
    // false when there is none.
    bool findFirstInBox(T& out, double maxX, double maxY, double minX, double minY) const {
        bool found = false;
        scan(maxX, maxY, minX, minY, [&](const Entry* e) {
            out = e->value;
            found = true;
            return false;
        });
        return found;
    }

    bool findNear(T& out, double x, double y) const {
        return findFirstInBox(out, x + eps, y + eps, x - eps, y - eps);
    }

    // Appends every entry inside the box, in the scan order of the chosen axis.
    bool findInBox(std::vector<T>& out, double maxX, double maxY, double minX,
                   double minY) const {
        bool any = false;
        scan(maxX, maxY, minX, minY, [&](const Entry* e) {
            out.push_back(e->value);
            any = true;
            return true;
        });
        return any;
    }

    int size() const { return static_cast<int>(m_entries.size()); }

private:
    template <class F>
    void scan(double maxX, double maxY, double minX, double minY, F&& visit) const {
        if (m_entries.empty()) return;
        const double rx = std::max(maxX - minX, eps) / std::max(m_maxX - m_minX, eps);
        const double ry = std::max(maxY - minY, eps) / std::max(m_maxY - m_minY, eps);
        const bool useY = ry < rx;
        const auto& map = useY ? m_yMap : m_xMap;
        const double lo = useY ? minY : minX, hi = useY ? maxY : maxX;
        for (auto it = map.lower_bound(lo); it != map.end() && it->first <= hi; ++it) {
            const Entry* e = it->second;
            if (e->x >= minX && e->x <= maxX && e->y >= minY && e->y <= maxY)
                if (!visit(e)) return;
        }
    }

    double m_maxX = -hugeValue, m_maxY = -hugeValue, m_minX = hugeValue, m_minY = hugeValue;
    std::list<Entry> m_entries;  // insertion order; owns the entries
    std::multimap<double, Entry*> m_xMap, m_yMap;
};
