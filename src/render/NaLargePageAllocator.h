#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/NaLargePages.h"

// The allocator of the ray tracer's large arrays (photon maps, their search structures): blocks
// of 2 MiB and more come in 2 MiB pages from the process's cache of them (NaLargePages.h). The
// photon pass fills a hundred megabytes afresh on every render; in 4 KiB pages every page's
// first write traps into the system, which on virtual machines costs more than filling it, and
// the traps of several threads queue for the system. Smaller blocks come from the general heap.
template <typename T>
struct NaLargePageAllocator {
    using value_type = T;
    NaLargePageAllocator() = default;
    template <typename U>
    NaLargePageAllocator(const NaLargePageAllocator<U>&) {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kNaLargePage) return static_cast<T*>(::operator new(bytes));
        void* p = naAllocateLargePages(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kNaLargePage)
            ::operator delete(p);
        else
            naFreeLargePages(p, bytes);
    }
    template <typename U>
    bool operator==(const NaLargePageAllocator<U>&) const {
        return true;
    }
};

// A vector whose storage, once large, lies in 2 MiB pages.
template <typename T>
using NaLargeVector = std::vector<T, NaLargePageAllocator<T>>;
