#pragma once

#include <chrono>
#include <cstddef>
#include <new>
#include <type_traits>

// A temporary table of plain values for one run of a refinement step, left unset: the step
// writes every entry it reads (or fills the table itself where it needs a start value), so
// clearing it first would be wasted work. Releasing a table as soon as the step is done with it
// lets a later table of the step take its memory.
//
// Tables from 64 KiB up come from naScratchAllocate, which keeps the blocks a step gives back for
// the next tables; smaller ones from the ordinary heap.
//
// They do not come from the process's cache of large pages on purpose: that was tried, and at
// the sizes of a 10k-face cage's third level they crowded the mesh's own element pages out of
// that cache, and the repeated step and the code run after it then faulted fresh memory in
// where they had found it in place before.

// Blocks for the tables of 64 KiB and up. A step's tables are tens to hundreds of megabytes,
// and fresh memory costs a trap into the system for every 4 KiB first written, which on a
// virtual machine took longer than the step's own work in those tables. The system allocator
// gives such blocks back to the system (or maps them afresh) from one step to the next, so the
// blocks given back here are kept instead, up to 256 MiB in all, and handed out again to any
// request they can hold without wasting more than half of them. A fresh block of several
// megabytes is brought into memory by a few threads before it is handed out. Thread-safe.
void* naScratchAllocate(std::size_t bytes, std::size_t& capacity);
void naScratchFree(void* p, std::size_t capacity) noexcept;
// The bytes of the blocks kept now.
std::size_t naScratchKeptBytes() noexcept;
// The bytes of all blocks handed out so far that were not kept ones (memory taken anew from the
// heap, of any size): a step repeated on a mesh of the same size adds here only its tables too
// small to be kept.
std::size_t naScratchFreshBytes() noexcept;
// Gives back to the system every kept block unused for at least `idle` (everything with zero):
// the tables of one large step should not stay with the process for the rest of its run.
void naReleaseIdleScratch(std::chrono::steady_clock::duration idle) noexcept;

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
        m_data = static_cast<T*>(naScratchAllocate(count * sizeof(T), m_capacity));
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
        naScratchFree(m_data, m_capacity);
        m_data = nullptr;
        m_count = 0;
    }

    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 46;
    static_assert(alignof(T) <= 16, "blocks are aligned to 16");

    T* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;  // bytes of the block
};
