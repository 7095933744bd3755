#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/NaLargePages.h"

// A temporary table of plain values for one run of a refinement step, left unset: the step
// writes every entry it reads (or fills the table itself where it needs a start value), so
// clearing it first would be wasted work.
//
// Large tables come from the process's cache of large pages (NaLargePages.h), in sizes rounded
// to a few classes, and go back to it on release: the step's next table of the same class, and
// the next step of the same size, find memory that is already in place instead of fresh pages the
// system must fault in and clear one by one. Releasing a table as soon as the step is done with
// it lets a later table of the step take its memory while it is still in the cache.
template <class T>
class NaScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "entries are left unset and never destroyed");

public:
    NaScratchArray() = default;
    explicit NaScratchArray(std::size_t count) { allocate(count); }
    ~NaScratchArray() { release(); }
    NaScratchArray(const NaScratchArray&) = delete;
    NaScratchArray& operator=(const NaScratchArray&) = delete;

    // count unset entries in place of the current ones.
    void allocate(std::size_t count) {
        release();
        if (count == 0) return;
        if (count > kMaxBytes / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= kLargeTable) {
            m_bytes = sizeClass(bytes);
            m_data = static_cast<T*>(naAllocateLargePages(m_bytes));
            if (!m_data) throw std::bad_alloc();
            m_large = true;
        } else {
            m_bytes = bytes;
            m_data = static_cast<T*>(::operator new(bytes, kAlign));
            m_large = false;
        }
        m_count = count;
    }
    // count entries, each set to value.
    void assign(std::size_t count, const T& value) {
        allocate(count);
        for (std::size_t i = 0; i < count; ++i) m_data[i] = value;
    }
    // Gives the memory back now; the table is then empty.
    void release() noexcept {
        if (!m_data) return;
        if (m_large)
            naFreeLargePages(m_data, m_bytes);
        else
            ::operator delete(m_data, kAlign);
        m_data = nullptr;
        m_count = m_bytes = 0;
    }

    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    // From this size on a table takes large pages; below it the heap serves it well enough.
    static constexpr std::size_t kLargeTable = std::size_t{1} << 20;
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 46;
    static constexpr std::align_val_t kAlign{alignof(T) < 16 ? 16 : alignof(T)};

    // Sizes of 1, 2, 3, 4, 6, 8, 12, ... large pages: few enough classes that tables of nearly
    // equal size share one, close enough that little is wasted.
    static std::size_t sizeClass(std::size_t bytes) {
        std::size_t pages = (bytes + kNaLargePage - 1) / kNaLargePage;
        std::size_t c = 1;
        while (c < pages) {
            const std::size_t mid = c + c / 2;
            if (c >= 2 && mid >= pages) {
                c = mid;
                break;
            }
            c *= 2;
        }
        return c * kNaLargePage;
    }

    T* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
    bool m_large = false;
};
