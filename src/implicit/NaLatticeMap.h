#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/NaHashMix.h"

// Map from integer lattice keys (x, y, z) to one value each, for the sets a polygoniser pass
// keeps (cells visited, normals per lattice edge). Open addressing in one flat array that
// doubles when half full: no allocation per entry, and a pass that touches few cells clears few
// slots. No lock: one thread at a time.
template <class V>
class NaLatticeMap {
public:
    explicit NaLatticeMap(int capacity = 1024) { reset(capacity); }

    // The value under the key; false (value untouched) when there is none.
    bool find(V& value, int x, int y, int z) const {
        for (uint32_t s = slotOf(x, y, z);; s = (s + 1) & m_mask) {
            const Slot& e = m_slots[s];
            if (!e.used) return false;
            if (e.x == x && e.y == y && e.z == z) {
                value = e.value;
                return true;
            }
        }
    }

    // Enters the key with its value unless the key is there already (then nothing changes);
    // true when it was entered.
    bool insert(int x, int y, int z, const V& value) {
        if (2 * (m_count + 1) > m_slots.size()) grow();
        for (uint32_t s = slotOf(x, y, z);; s = (s + 1) & m_mask) {
            Slot& e = m_slots[s];
            if (!e.used) {
                e = Slot{x, y, z, true, value};
                ++m_count;
                return true;
            }
            if (e.x == x && e.y == y && e.z == z) return false;
        }
    }

    std::size_t size() const { return m_count; }

private:
    struct Slot {
        int x = 0, y = 0, z = 0;
        bool used = false;
        V value{};
    };

    void reset(std::size_t capacity) {
        std::size_t n = 16;
        while (n < capacity) n *= 2;
        m_slots.assign(n, Slot{});
        m_mask = static_cast<uint32_t>(n - 1);
        m_count = 0;
    }
    uint32_t slotOf(int x, int y, int z) const {
        return static_cast<uint32_t>(naHash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                             static_cast<uint32_t>(z))) &
               m_mask;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        reset(old.size() * 2);
        for (const Slot& e : old)
            if (e.used) insert(e.x, e.y, e.z, e.value);
    }

    std::vector<Slot> m_slots;
    uint32_t m_mask = 0;
    std::size_t m_count = 0;
};
