#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// A temporary table of plain values for one run of a refinement step, left unset: the step
// writes every entry it reads (or fills the table itself where it needs a start value), so
// clearing it first would be wasted work. Releasing a table as soon as the step is done with it
// lets a later table of the step take its memory.
//
// The tables come from the ordinary heap on purpose. Taking them from the process's cache of
// large pages was tried: at the sizes of a 10k-face cage's third level they crowded the mesh's
// own element pages out of that cache, and the repeated step and the code run after it then
// faulted fresh memory in where they had found it in place before.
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
        m_data = static_cast<T*>(::operator new(count * sizeof(T), kAlign));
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
        ::operator delete(m_data, kAlign);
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
    static constexpr std::align_val_t kAlign{alignof(T) < 16 ? 16 : alignof(T)};

    T* m_data = nullptr;
    std::size_t m_count = 0;
};
