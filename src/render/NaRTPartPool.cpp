#include "render/NaRTPartPool.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "platform/NaLargePages.h"

#if defined(__SANITIZE_ADDRESS__)
#define NA_PART_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NA_PART_POOL_PLAIN 1
#endif
#endif

namespace NaRTPartPool {

#ifdef NA_PART_POOL_PLAIN

void* allocate(size_t bytes) {
    return ::operator new(bytes);
}
void release(void* p) noexcept {
    ::operator delete(p);
}
size_t heldBytes() {
    return 0;
}

#else

namespace {

// One large page a block: a ray's hit test reads its part from anywhere among a fine mesh's
// tens of megabytes of parts, and in 4 KiB pages nearly every such read also misses the
// address cache.
constexpr size_t kBlock = kNaLargePage;
constexpr size_t kAlign = kAlignment;

struct Block {
    char* start;
    size_t used;
    size_t live;  // parts not yet released
    bool large;   // from naAllocateLargePages (else from the heap)
};

struct Pool {
    std::mutex lock;
    // Blocks by their start address, to find the block of a released part.
    std::map<uintptr_t, Block> blocks;
    Block* current = nullptr;
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: parts may be released during exit
    return *p;
}

void freeBlock(char* start, bool large) {
    if (large)
        naFreeLargePages(start, kBlock);
    else
        std::free(start);
}

}  // namespace

void* allocate(size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (bytes == 0) bytes = kAlign;
    if (bytes > kBlock) throw std::bad_alloc();
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.current || p.current->used + bytes > kBlock) {
        char* start = static_cast<char*>(naAllocateLargePages(kBlock));
        const bool large = start != nullptr;
        if (!large) start = static_cast<char*>(std::malloc(kBlock));
        if (!start) throw std::bad_alloc();
        try {
            p.current =
                &p.blocks.emplace(uintptr_t(start), Block{start, 0, 0, large}).first->second;
        } catch (...) {
            freeBlock(start, large);
            throw;
        }
    }
    Block& b = *p.current;
    void* out = b.start + b.used;
    b.used += bytes;
    ++b.live;
    return out;
}

void release(void* part) noexcept {
    if (!part) return;
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.blocks.upper_bound(uintptr_t(part));
    --it;  // the block starting at or before the part
    Block& b = it->second;
    if (--b.live != 0) return;
    if (p.current == &b) p.current = nullptr;
    freeBlock(b.start, b.large);
    p.blocks.erase(it);
}

size_t heldBytes() {
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.blocks.size() * kBlock;
}

#endif

}  // namespace NaRTPartPool
