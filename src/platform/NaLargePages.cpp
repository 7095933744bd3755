#include "platform/NaLargePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Below this the block is a few pages at most: nothing to gain from advice.
constexpr std::size_t kWorthAdvising = 2 * kNaLargePage;

std::size_t roundUp(std::size_t bytes) {
    return (bytes + kNaLargePage - 1) & ~(kNaLargePage - 1);
}

std::atomic<std::size_t> freshLargePageBytes{0};

#if defined(__linux__)
using Clock = std::chrono::steady_clock;

// Blocks given back are kept for the next request of the same size: a structure built again and
// again (a triangulation, a solid's scratch copy, a mesh subdivided, undone and subdivided again)
// then finds its memory already in place instead of having the system clear fresh pages for it
// each time. The limit is a share of the machine's memory, so that a mesh of a few hundred
// megabytes is served on a large machine and a small one is not crowded; a block unused for a
// while goes back to the system, so that memory once needed is not held for good.
constexpr std::size_t kCacheFloor = std::size_t{256} << 20;
constexpr std::size_t kCacheCap = std::size_t{2} << 30;
// How often at most the calls look for idle blocks.
constexpr Clock::duration kIdleCheckEvery = std::chrono::seconds(1);

struct KeptBlock {
    void* p;
    std::size_t bytes;
    Clock::time_point since;  // when it was given back
};

struct BlockCache {
    std::mutex lock;
    std::vector<KeptBlock> blocks;  // in the order given back
    std::size_t bytes = 0;
    std::size_t limit = 0;
    Clock::time_point lastIdleCheck;
};

std::size_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(size)
                                 : 0;
}

BlockCache& blockCache() {
    static BlockCache* cache = [] {  // never destroyed: blocks may come back late
        auto* c = new BlockCache;
        c->limit = std::clamp(physicalMemory() / 8, kCacheFloor, kCacheCap);
        c->blocks.reserve(c->limit / kNaLargePage);
        return c;
    }();
    return *cache;
}

// Unmaps the kept blocks given back before `before`; the cache's lock is held.
void releaseKeptBefore(BlockCache& cache, Clock::time_point before) {
    std::size_t kept = 0;
    for (const KeptBlock& b : cache.blocks) {
        if (b.since < before) {
            munmap(b.p, b.bytes);
            cache.bytes -= b.bytes;
        } else {
            cache.blocks[kept++] = b;
        }
    }
    cache.blocks.resize(kept);
}

// Gives back the blocks left idle too long, at most once every kIdleCheckEvery; the lock is held.
void releaseIdle(BlockCache& cache, Clock::time_point now) {
    if (cache.blocks.empty() || now - cache.lastIdleCheck < kIdleCheckEvery) return;
    cache.lastIdleCheck = now;
    releaseKeptBefore(cache, now - naLargePageIdleLimit);
}
#endif

}  // namespace

std::size_t naLargePageCacheLimit() noexcept {
#if defined(__linux__)
    return blockCache().limit;
#else
    return 0;
#endif
}

std::size_t naLargePageFreshBytes() noexcept {
    return freshLargePageBytes.load(std::memory_order_relaxed);
}

std::size_t naLargePageCacheBytes() noexcept {
#if defined(__linux__)
    BlockCache& cache = blockCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.bytes;
#else
    return 0;
#endif
}

void naReleaseIdleLargePages(std::chrono::steady_clock::duration idle) noexcept {
#if defined(__linux__)
    BlockCache& cache = blockCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // A block given back at this very tick counts as idle for zero.
    releaseKeptBefore(cache, idle.count() <= 0 ? Clock::time_point::max() : Clock::now() - idle);
#else
    (void)idle;
#endif
}

void naBringIn(void* p, std::size_t bytes) noexcept {
    if (bytes == 0) return;
    auto* const bytesAt = static_cast<volatile char*>(p);
    for (std::size_t offset = 0; offset < bytes; offset += 4096) bytesAt[offset] = 0;
    // A block that starts past a page's start can end in a page the steps above left out.
    bytesAt[bytes - 1] = 0;
}

void naAdviseLargePages(const void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!p || bytes < kWorthAdvising) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kNaLargePage - 1) & ~(kNaLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kNaLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
        releaseIdle(cache, Clock::now());
        // The one given back last: the likeliest to be in the processor's caches still.
        for (std::size_t i = cache.blocks.size(); i-- > 0;)
            if (cache.blocks[i].bytes == bytes) {
                void* p = cache.blocks[i].p;
                cache.blocks.erase(cache.blocks.begin() + static_cast<std::ptrdiff_t>(i));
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
    freshLargePageBytes.fetch_add(bytes, std::memory_order_relaxed);
    return reinterpret_cast<void*>(aligned);
#else
    void* p = ::operator new(roundUp(bytes), std::align_val_t(kNaLargePage), std::nothrow);
    if (p) freshLargePageBytes.fetch_add(roundUp(bytes), std::memory_order_relaxed);
    return p;
#endif
}

void naFreeLargePages(void* p, std::size_t bytes) noexcept {
    if (!p) return;
#if defined(__linux__)
    bytes = roundUp(bytes);
    {
        BlockCache& cache = blockCache();
        std::lock_guard<std::mutex> guard(cache.lock);
        const Clock::time_point now = Clock::now();
        releaseIdle(cache, now);
        if (cache.bytes + bytes <= cache.limit) {
            try {
                cache.blocks.push_back({p, bytes, now});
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
