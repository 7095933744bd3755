#pragma once

#include <climits>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include "foundation/NaConstants.h"

// Index of elements under integer 3D keys (the polygoniser's stored cells under their lattice
// indices). Like Na3DPOctree it is not a tree: every entry sits in three multimaps, one per axis,
// and in a list in insertion order; a box query walks the one axis along which the query is
// narrowest relative to the occupied range. Duplicate keys are not prevented.
//
// Boxes are six ints: max i, max j, max k, min i, min j, min k, bounds inclusive. The running
// bounds only widen. No lock: one thread at a time.
template <class T>
class Na3DPOctreeInt {
public:
    struct Entry;
    using Map = std::multimap<int, Entry*>;
    struct Entry {
        int i, j, k;
        T element;
        typename Map::iterator pos[3];
        typename std::list<Entry*>::iterator listPos;
    };

    Na3DPOctreeInt() = default;
    virtual ~Na3DPOctreeInt() { clear(); }
    Na3DPOctreeInt(const Na3DPOctreeInt&) = delete;
    Na3DPOctreeInt& operator=(const Na3DPOctreeInt&) = delete;

    void insert(int i, int j, int k, const T& element) {
        Entry* e = new Entry{i, j, k, element, {}, {}};
        const int c[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            e->pos[a] = m_maps[a].emplace(c[a], e);
            if (c[a] > m_bounds[a]) m_bounds[a] = c[a];
            if (c[a] < m_bounds[a + 3]) m_bounds[a + 3] = c[a];
        }
        for (int a = 0; a < 3; ++a)
            if (m_bounds[a] != m_bounds[a + 3])
                m_reciprocal[a] =
                    1.0f / static_cast<float>(double(m_bounds[a]) - double(m_bounds[a + 3]));
        m_list.push_back(e);
        e->listPos = std::prev(m_list.end());
    }

    // The elements inside the box as a new[] array the caller deletes; null (count 0) when none.
    T* findInBox(int maxI, int maxJ, int maxK, int minI, int minJ, int minK, int& count) const {
        std::vector<T> found;
        walk(maxI, maxJ, maxK, minI, minJ, minK, [&](Entry* e) { found.push_back(e->element); });
        count = static_cast<int>(found.size());
        if (found.empty()) return nullptr;
        T* out = new T[found.size()];
        for (size_t n = 0; n < found.size(); ++n) out[n] = found[n];
        return out;
    }

    // Removes the entries inside the box (the elements are not destroyed); true when any.
    bool eraseInBox(int maxI, int maxJ, int maxK, int minI, int minJ, int minK) {
        std::vector<Entry*> removed;
        walk(maxI, maxJ, maxK, minI, minJ, minK, [&](Entry* e) { removed.push_back(e); });
        for (Entry* e : removed) {
            for (int a = 0; a < 3; ++a) m_maps[a].erase(e->pos[a]);
            m_list.erase(e->listPos);
            delete e;
        }
        return !removed.empty();
    }

    // Every element in list order, as a new[] array (null when empty).
    T* getAll(int& count) const {
        count = static_cast<int>(m_list.size());
        if (m_list.empty()) return nullptr;
        T* out = new T[m_list.size()];
        int n = 0;
        for (const Entry* e : m_list) out[n++] = e->element;
        return out;
    }
    // Visits every element in list order.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry* e : m_list) f(e->element);
    }
    int size() const { return static_cast<int>(m_list.size()); }

    // Deletes every entry (never the elements); the running bounds keep their extent.
    void clear() {
        for (Entry* e : m_list) delete e;
        m_list.clear();
        for (Map& m : m_maps) m.clear();
    }

    // The axis a query walks: 0, 1 or 2.
    int walkAxis(int maxI, int maxJ, int maxK, int minI, int minJ, int minK) const {
        const int hi[3] = {maxI, maxJ, maxK};
        const int lo[3] = {minI, minJ, minK};
        double r[3];
        for (int a = 0; a < 3; ++a)
            r[a] = m_bounds[a] == m_bounds[a + 3]
                       ? NaHugeValue
                       : (double(hi[a]) - double(lo[a])) * double(m_reciprocal[a]);
        if (r[0] < r[1] && r[0] < r[2]) return 0;
        if (r[1] < r[2]) return 1;
        return 2;
    }

private:
    template <class F>
    void walk(int maxI, int maxJ, int maxK, int minI, int minJ, int minK, F&& f) const {
        if (m_list.empty()) return;
        const int a = walkAxis(maxI, maxJ, maxK, minI, minJ, minK);
        const int hi[3] = {maxI, maxJ, maxK};
        const int lo[3] = {minI, minJ, minK};
        const Map& m = m_maps[a];
        const auto end = m.upper_bound(hi[a]);
        for (auto it = m.lower_bound(lo[a]); it != end; ++it) {
            Entry* e = it->second;
            if (e->i >= minI && e->i <= maxI && e->j >= minJ && e->j <= maxJ && e->k >= minK &&
                e->k <= maxK)
                f(e);
        }
    }

    int m_bounds[6] = {INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX};
    float m_reciprocal[3] = {0.0f, 0.0f, 0.0f};
    std::list<Entry*> m_list;
    Map m_maps[3];
};
