#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/NaLargePages.h"

// The allocator of large arrays filled afresh on every call (photon maps and their search
// structures, a triangulation's scratch arrays): blocks of MinBytes and more come in 2 MiB pages
// from the process's cache of them (NaLargePages.h), so that work done again finds its memory in
// place. In 4 KiB pages every page's first write traps into the system, which on virtual
// machines costs more than filling it, and the traps of several threads queue for the system.
// Smaller blocks come from the general heap.
template <typename T, std::size_t MinBytes = kNaLargePage>
struct NaLargePageAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = NaLargePageAllocator<U, MinBytes>;
    };
    NaLargePageAllocator() = default;
    template <typename U>
    NaLargePageAllocator(const NaLargePageAllocator<U, MinBytes>&) {}
    // (Large pages are aligned to 2 MiB; a small block of records aligned beyond what the heap
    // gives anyway is asked for with that alignment.)
    static constexpr bool kOverAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < MinBytes) {
            if constexpr (kOverAligned)
                return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
            return static_cast<T*>(::operator new(bytes));
        }
        void* p = naAllocateLargePages(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= MinBytes)
            naFreeLargePages(p, bytes);
        else if constexpr (kOverAligned)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const NaLargePageAllocator<U, MinBytes>&) const {
        return true;
    }
};

// A vector whose storage, once large, lies in 2 MiB pages.
template <typename T, std::size_t MinBytes = kNaLargePage>
using NaLargeVector = std::vector<T, NaLargePageAllocator<T, MinBytes>>;
