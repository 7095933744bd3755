#pragma once

#include <algorithm>
#include <cstdint>

// Map from integer (x, y, z) keys to values, several values allowed under one key.
//
// 2^(3n) buckets; the bucket of a key is formed from the low n bits of each coordinate (two's
// complement), x in the highest bits, with masks and shifts only. Keys that agree in their low n
// bits share a bucket and are told apart by the full key. Chains are appended at their end, so
// find returns the earliest value of a key. Values are not owned. No lock: one thread at a time.
template <class T>
class Na3DHash {
public:
    struct Entry {
        int x, y, z;
        T value;
        Entry* next;
    };

    // n bits per axis, clamped to 1..10 so that the bucket count fits.
    explicit Na3DHash(int n)
        : m_bits(std::clamp(n, 1, 10)),
          m_bucketCount(1 << (3 * m_bits)),
          m_mask((1 << m_bits) - 1),
          m_buckets(new Entry*[size_t(m_bucketCount)]()) {}
    virtual ~Na3DHash() {
        clear();
        delete[] m_buckets;
    }
    Na3DHash(const Na3DHash&) = delete;
    Na3DHash& operator=(const Na3DHash&) = delete;

    // Appends a new entry at the end of the key's chain; returns the number of entries with this
    // key after the insertion.
    int insert(int x, int y, int z, const T& value) {
        Entry** slot = &m_buckets[bucketOf(x, y, z)];
        int same = 0;
        while (*slot) {
            if ((*slot)->x == x && (*slot)->y == y && (*slot)->z == z) ++same;
            slot = &(*slot)->next;
        }
        *slot = new Entry{x, y, z, value, nullptr};
        ++m_count;
        return same + 1;
    }

    // The value of the first entry with this key; false (value untouched) when there is none.
    bool find(T& value, int x, int y, int z) const {
        for (const Entry* e = m_buckets[bucketOf(x, y, z)]; e; e = e->next)
            if (e->x == x && e->y == y && e->z == z) {
                value = e->value;
                return true;
            }
        return false;
    }

    // Deletes every entry (never the objects the values point to).
    void clear() {
        for (int i = 0; i < m_bucketCount; ++i) {
            for (Entry* e = m_buckets[i]; e;) {
                Entry* next = e->next;
                delete e;
                e = next;
            }
            m_buckets[i] = nullptr;
        }
        m_count = 0;
    }

    int bucketOf(int x, int y, int z) const {
        const uint32_t m = uint32_t(m_mask);
        return int((((uint32_t(x) & m) << m_bits | (uint32_t(y) & m)) << m_bits) |
                   (uint32_t(z) & m));
    }
    int bucketCount() const { return m_bucketCount; }
    int entryCount() const { return m_count; }
    int bitsPerAxis() const { return m_bits; }
    // Head of a bucket's chain (for inspection).
    const Entry* bucket(int i) const { return m_buckets[i]; }

private:
    int m_bits;
    int m_bucketCount;
    int m_mask;
    Entry** m_buckets;
    int m_count = 0;
};
