#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/NaConstants.h"

// Index of elements under integer 3D keys (the polygoniser's stored cells under their lattice
// indices), with a list in insertion order. Entries are kept in blocks of 16 x 16 x 16 keys; a
// box query gathers the blocks it meets and hands its matches out sorted along the axis on which
// the query is narrowest relative to the occupied range, entries of one coordinate there in the
// order they were inserted. Duplicate keys are not prevented.
//
// Boxes are six ints: max i, max j, max k, min i, min j, min k, bounds inclusive. The running
// bounds only widen. No lock: one thread at a time.
template <class T>
class Na3DPOctreeInt {
public:
    struct Entry {
        int i, j, k;
        T element;
        unsigned long long order;  // insertion count: ties of the walked coordinate go by it
        Entry* prev;
        Entry* next;
        size_t blockSlot;  // position in its block's list
    };

    Na3DPOctreeInt() = default;
    virtual ~Na3DPOctreeInt() { clear(); }
    Na3DPOctreeInt(const Na3DPOctreeInt&) = delete;
    Na3DPOctreeInt& operator=(const Na3DPOctreeInt&) = delete;

    void insert(int i, int j, int k, const T& element) {
        Entry* e = makeEntry();
        *e = Entry{i, j, k, element, m_inserted++, m_tail, nullptr, 0};
        const int c[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            if (c[a] > m_bounds[a]) m_bounds[a] = c[a];
            if (c[a] < m_bounds[a + 3]) m_bounds[a + 3] = c[a];
        }
        for (int a = 0; a < 3; ++a)
            if (m_bounds[a] != m_bounds[a + 3])
                m_reciprocal[a] =
                    1.0f / static_cast<float>(double(m_bounds[a]) - double(m_bounds[a + 3]));
        (m_tail ? m_tail->next : m_head) = e;
        m_tail = e;
        std::vector<Entry*>& block = m_blocks[blockKey(i >> kBlockBits, j >> kBlockBits,
                                                       k >> kBlockBits)];
        e->blockSlot = block.size();
        block.push_back(e);
        ++m_size;
    }

    // The elements inside the box as a new[] array the caller deletes; null (count 0) when none.
    T* findInBox(int maxI, int maxJ, int maxK, int minI, int minJ, int minK, int& count) const {
        std::vector<Entry*> found;
        gather(maxI, maxJ, maxK, minI, minJ, minK, found);
        count = static_cast<int>(found.size());
        if (found.empty()) return nullptr;
        T* out = new T[found.size()];
        for (size_t n = 0; n < found.size(); ++n) out[n] = found[n]->element;
        return out;
    }

    // Removes the entries inside the box (the elements are not destroyed); true when any.
    bool eraseInBox(int maxI, int maxJ, int maxK, int minI, int minJ, int minK) {
        std::vector<Entry*> removed;
        gather(maxI, maxJ, maxK, minI, minJ, minK, removed);
        for (Entry* e : removed) {
            auto it = m_blocks.find(
                blockKey(e->i >> kBlockBits, e->j >> kBlockBits, e->k >> kBlockBits));
            std::vector<Entry*>& block = it->second;
            block[e->blockSlot] = block.back();
            block[e->blockSlot]->blockSlot = e->blockSlot;
            block.pop_back();
            if (block.empty()) m_blocks.erase(it);
            (e->prev ? e->prev->next : m_head) = e->next;
            (e->next ? e->next->prev : m_tail) = e->prev;
            e->next = m_free;
            m_free = e;
            --m_size;
        }
        return !removed.empty();
    }

    // Every element in list order, as a new[] array (null when empty).
    T* getAll(int& count) const {
        count = m_size;
        if (m_size == 0) return nullptr;
        T* out = new T[static_cast<size_t>(m_size)];
        int n = 0;
        for (const Entry* e = m_head; e; e = e->next) out[n++] = e->element;
        return out;
    }
    // Visits every element in list order.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry* e = m_head; e; e = e->next) f(e->element);
    }
    int size() const { return m_size; }

    // Deletes every entry (never the elements); the running bounds keep their extent.
    void clear() {
        m_chunks.clear();
        m_chunkUsed = kChunkEntries;
        m_free = nullptr;
        m_head = m_tail = nullptr;
        m_size = 0;
        m_blocks.clear();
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
    static constexpr int kBlockBits = 4;
    // Entries come from chunks: a full rebuild inserts and clears tens of thousands of them.
    static constexpr int kChunkEntries = 256;

    Entry* makeEntry() {
        if (m_free) {
            Entry* e = m_free;
            m_free = e->next;
            return e;
        }
        if (m_chunkUsed == kChunkEntries) {
            m_chunks.push_back(std::make_unique<Entry[]>(kChunkEntries));
            m_chunkUsed = 0;
        }
        return &m_chunks.back()[m_chunkUsed++];
    }
    static uint64_t blockKey(int bi, int bj, int bk) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(bi) & 0x1FFFFF) << 42) |
               (static_cast<uint64_t>(static_cast<uint32_t>(bj) & 0x1FFFFF) << 21) |
               (static_cast<uint64_t>(static_cast<uint32_t>(bk) & 0x1FFFFF));
    }

    // The entries inside the box, sorted along the walked axis (insertion order on ties).
    void gather(int maxI, int maxJ, int maxK, int minI, int minJ, int minK,
                std::vector<Entry*>& out) const {
        if (m_size == 0 || maxI < minI || maxJ < minJ || maxK < minK) return;
        const int hi[3] = {maxI, maxJ, maxK};
        const int lo[3] = {minI, minJ, minK};
        auto inside = [&](const Entry* e) {
            return e->i >= minI && e->i <= maxI && e->j >= minJ && e->j <= maxJ && e->k >= minK &&
                   e->k <= maxK;
        };
        // Blocks the box meets, visited one by one when they are fewer than the stored blocks.
        double blocks = 1;
        for (int a = 0; a < 3; ++a)
            blocks *= double(hi[a] >> kBlockBits) - double(lo[a] >> kBlockBits) + 1;
        if (blocks <= static_cast<double>(m_blocks.size())) {
            for (int bi = lo[0] >> kBlockBits; bi <= hi[0] >> kBlockBits; ++bi)
                for (int bj = lo[1] >> kBlockBits; bj <= hi[1] >> kBlockBits; ++bj)
                    for (int bk = lo[2] >> kBlockBits; bk <= hi[2] >> kBlockBits; ++bk) {
                        auto it = m_blocks.find(blockKey(bi, bj, bk));
                        if (it == m_blocks.end()) continue;
                        for (Entry* e : it->second)
                            if (inside(e)) out.push_back(e);
                    }
        } else {
            for (Entry* e = m_head; e; e = e->next)
                if (inside(e)) out.push_back(e);
        }
        const int a = walkAxis(maxI, maxJ, maxK, minI, minJ, minK);
        auto key = [a](const Entry* e) { return a == 0 ? e->i : a == 1 ? e->j : e->k; };
        std::sort(out.begin(), out.end(), [&](const Entry* x, const Entry* y) {
            const int kx = key(x), ky = key(y);
            return kx != ky ? kx < ky : x->order < y->order;
        });
    }

    int m_bounds[6] = {INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX};
    float m_reciprocal[3] = {0.0f, 0.0f, 0.0f};
    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    int m_size = 0;
    unsigned long long m_inserted = 0;
    std::unordered_map<uint64_t, std::vector<Entry*>> m_blocks;
    std::vector<std::unique_ptr<Entry[]>> m_chunks;
    int m_chunkUsed = kChunkEntries;
    Entry* m_free = nullptr;  // erased entries, linked through next
};
