#include "platform/NaLargePages.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Below this the block is a few pages at most: nothing to gain from advice.
constexpr std::size_t kWorthAdvising = 2 * kNaLargePage;

std::size_t roundUp(std::size_t bytes) {
    return (bytes + kNaLargePage - 1) & ~(kNaLargePage - 1);
}

#if defined(__linux__)
// Blocks given back, kept (up to kCacheLimit bytes in all) for the next request of the same
// size: a structure built again and again (a triangulation, a solid's scratch copy) then finds
// its memory already in place instead of having the system clear fresh pages for it each time.
constexpr std::size_t kCacheLimit = std::size_t{256} << 20;

struct BlockCache {
    std::mutex lock;
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
};

BlockCache& blockCache() {
    static BlockCache* cache = [] {  // never destroyed: blocks may come back late
        auto* c = new BlockCache;
        c->blocks.reserve(kCacheLimit / kNaLargePage);
        return c;
    }();
    return *cache;
}
#endif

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

void* naAllocateLargePages(std::size_t bytes, bool* reused) noexcept {
    if (reused) *reused = false;
#if defined(__linux__)
    bytes = roundUp(bytes);
    {
        BlockCache& cache = blockCache();
        std::lock_guard<std::mutex> guard(cache.lock);
        for (std::size_t i = cache.blocks.size(); i-- > 0;)
            if (cache.blocks[i].second == bytes) {
                void* p = cache.blocks[i].first;
                cache.blocks[i] = cache.blocks.back();
                cache.blocks.pop_back();
                cache.bytes -= bytes;
                if (reused) *reused = true;
                return p;
            }
    }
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
    bytes = roundUp(bytes);
    {
        BlockCache& cache = blockCache();
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.bytes + bytes <= kCacheLimit) {
            try {
                cache.blocks.emplace_back(p, bytes);
                cache.bytes += bytes;
                return;
            } catch (const std::bad_alloc&) {
                // Given back to the system below instead.
            }
        }
    }
    munmap(p, bytes);
#else
    (void)bytes;
    ::operator delete(p, std::align_val_t(kNaLargePage));
#endif
}
