#include "platform/NaLargePages.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Below this the block is a few pages at most: nothing to gain from advice.
constexpr std::size_t kWorthAdvising = 2 * kNaLargePage;

std::size_t roundUp(std::size_t bytes) {
    return (bytes + kNaLargePage - 1) & ~(kNaLargePage - 1);
}

}  // namespace

void naAdviseLargePages(const void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!p || bytes < kWorthAdvising) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kNaLargePage - 1) & ~(kNaLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kNaLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* naAllocateLargePages(std::size_t bytes) noexcept {
#if defined(__linux__)
    bytes = roundUp(bytes);
    // Twice the alignment is mapped and the unaligned ends given back.
    const std::size_t span = bytes + kNaLargePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + kNaLargePage - 1) & ~(kNaLargePage - 1);
    if (aligned > begin) munmap(raw, aligned - begin);
    const std::uintptr_t end = begin + span, used = aligned + bytes;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    return ::operator new(roundUp(bytes), std::align_val_t(kNaLargePage), std::nothrow);
#endif
}

void naFreeLargePages(void* p, std::size_t bytes) noexcept {
    if (!p) return;
#if defined(__linux__)
    munmap(p, roundUp(bytes));
#else
    (void)bytes;
    ::operator delete(p, std::align_val_t(kNaLargePage));
#endif
}
