#include "subdiv/kernel/NaScratchArray.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/NaParallel.h"
#include "platform/NaLargePages.h"

namespace {

// Below this a block comes from the heap and goes straight back: the heap keeps such blocks
// in place by itself. Larger ones do not stay in place there: the heap gives the free memory at
// its top back to the system once it exceeds a threshold (128 KiB, raised up to 64 MiB as the
// heap sees larger blocks), so tables of a few hundred kilobytes freed at the top came back as
// fresh pages in every step, a trap into the system for every 4 KiB.
constexpr std::size_t kKeepMin = std::size_t{64} << 10;
// At most this much is kept between steps: the tables of a third level of a 10k-face cage.
constexpr std::size_t kKeepLimit = std::size_t{256} << 20;
constexpr std::align_val_t kAlign{16};

using Clock = std::chrono::steady_clock;

// From this size on a fresh block is brought in by several threads before it is handed out.
// The system clears every page on the thread that first writes to it, and many tables are first
// written by a pass that runs on one thread (a walk, a numbering in list order): the tables of a
// fourth level of a 10k-face cage, hundreds of megabytes, would have that one thread clear every
// page. Below this the threads cost more than the clearing they share.
constexpr std::size_t kTouchMin = std::size_t{8} << 20;
constexpr std::size_t kTouchThreads = 4;
// The span each thread takes at a time: whole large pages.
constexpr std::size_t kTouchSpan = std::size_t{2} << 20;

// The processors the process may run on, at most kTouchThreads: bound to one processor, threads
// would only take turns with the one that needs the block.
std::size_t touchThreads() {
    return std::min(NaUsableProcessors(), kTouchThreads);
}

// A fresh block brought in, shared among threads span by span.
void bringIn(char* p, std::size_t bytes) {
    const std::size_t spans = (bytes + kTouchSpan - 1) / kTouchSpan;
    NaParallelFor(spans, 1, touchThreads(), [p, bytes](std::size_t s) {
        const std::size_t start = s * kTouchSpan;
        naBringIn(p + start, std::min(bytes - start, kTouchSpan));
    });
}

struct KeptBlock {
    void* p;
    std::size_t capacity;
    Clock::time_point since;  // when it was given back
};

struct KeptBlocks {
    std::mutex lock;
    std::vector<KeptBlock> blocks;
    std::size_t bytes = 0;
};

KeptBlocks& kept() {
    static KeptBlocks* k = new KeptBlocks;  // never destroyed: tables may go back late
    return *k;
}

std::atomic<std::size_t> freshScratchBytes{0};

}  // namespace

void* naScratchAllocate(std::size_t bytes, std::size_t& capacity) {
    if (bytes >= kKeepMin) {
        KeptBlocks& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        // The smallest kept block that holds the request, unless it is over twice the size.
        std::size_t best = k.blocks.size();
        for (std::size_t i = 0; i < k.blocks.size(); ++i) {
            const std::size_t c = k.blocks[i].capacity;
            if (c >= bytes && c / 2 <= bytes &&
                (best == k.blocks.size() || c < k.blocks[best].capacity))
                best = i;
        }
        if (best < k.blocks.size()) {
            void* p = k.blocks[best].p;
            capacity = k.blocks[best].capacity;
            k.bytes -= capacity;
            k.blocks[best] = k.blocks.back();
            k.blocks.pop_back();
            return p;
        }
    }
    capacity = bytes;
    void* p = ::operator new(bytes, kAlign);
    freshScratchBytes.fetch_add(bytes, std::memory_order_relaxed);
    // A block from the system is fresh memory, and every 4 KiB of it first written traps into
    // the system; asked for in 2 MiB pages, a table of hundreds of megabytes (a fourth level)
    // traps once per 2 MiB instead.
    if (bytes >= kKeepMin) naAdviseLargePages(p, bytes);
    if (bytes >= kTouchMin) bringIn(static_cast<char*>(p), bytes);
    return p;
}

void naScratchFree(void* p, std::size_t capacity) noexcept {
    if (!p) return;
    if (capacity >= kKeepMin) {
        KeptBlocks& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        if (k.bytes + capacity <= kKeepLimit) {
            try {
                k.blocks.push_back({p, capacity, Clock::now()});
                k.bytes += capacity;
                return;
            } catch (...) {
                // No room to note it: it goes back to the heap.
            }
        }
    }
    ::operator delete(p, kAlign);
}

std::size_t naScratchKeptBytes() noexcept {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.bytes;
}

std::size_t naScratchFreshBytes() noexcept {
    return freshScratchBytes.load(std::memory_order_relaxed);
}

void naReleaseIdleScratch(std::chrono::steady_clock::duration idle) noexcept {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    // A block given back at this very tick counts as idle for zero.
    const Clock::time_point before =
        idle.count() <= 0 ? Clock::time_point::max() : Clock::now() - idle;
    std::size_t left = 0;
    for (const KeptBlock& b : k.blocks) {
        if (b.since < before) {
            ::operator delete(b.p, kAlign);
            k.bytes -= b.capacity;
        } else {
            k.blocks[left++] = b;
        }
    }
    k.blocks.resize(left);
}
