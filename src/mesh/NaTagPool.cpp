#include "mesh/NaTagPool.h"

#include <algorithm>
#include <new>

#include "foundation/NaParallel.h"
#include "platform/NaLargePages.h"

// Under AddressSanitizer a block is poisoned while it is not handed out, so that a use after
// delete or a second delete of a pooled object is reported as it would be for plain new.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define NA_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define NA_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define NA_POOL_POISON(p, n) ((void)(p), (void)(n))
#define NA_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

void* NaTagPool::allocateSlow(std::size_t bytes, Fit fit) {
    if (m_lock) {
        std::lock_guard<std::mutex> guard(*m_lock);
        return allocateUnlocked(bytes, fit);
    }
    return allocateUnlocked(bytes, fit);
}

void NaTagPool::deallocate(void* block) noexcept {
    if (!block) return;
    NaTagPool* owner = ownerOf(block);
    if (owner->m_lock) {
        std::lock_guard<std::mutex> guard(*owner->m_lock);
        owner->deallocateUnlocked(block);
        return;
    }
    owner->deallocateUnlocked(block);
}

void* NaTagPool::allocateUnlocked(std::size_t bytes, Fit fit) {
    if (bytes == 0 || bytes > kMaxBlock) throw std::bad_alloc();
    const std::uint32_t c = classOf(bytes, fit);
    SizeClass& sc = m_classes[c];
    const std::size_t size = blockSize(c);
    if (sc.free) {
        FreeBlock* b = sc.free;
        NA_POOL_UNPOISON(b, size);
        sc.free = b->next;
        ++m_live;
        return b;
    }
    if (!sc.bump || sc.bump + size > pageEnd(sc.bump)) startPage(c);
    void* b = sc.bump;
    sc.bump += size;
    NA_POOL_UNPOISON(b, size);
    ++m_live;
    return b;
}

void NaTagPool::deallocateUnlocked(void* block) noexcept {
    const std::uint32_t c = pageOf(block)->sizeClass;
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = m_classes[c].free;
    m_classes[c].free = b;
    NA_POOL_POISON(b, blockSize(c));
    --m_live;
}

void* NaTagPool::newChunk(std::size_t pages, bool* resident) {
    m_chunks.reserve(m_chunks.size() + 1);
    const std::size_t bytes = pages * kPageSize;
    void* chunk = bytes >= kNaLargePage ? naAllocateLargePages(bytes, resident) : nullptr;
    const bool large = chunk != nullptr;
    if (!large) chunk = ::operator new(bytes, std::align_val_t(kPageSize));
    m_chunks.push_back({chunk, pages, large});
    m_reserved += pages * kPageSize;
    return chunk;
}

void NaTagPool::startPage(std::uint32_t sizeClass, bool mark) {
    if (m_nextPage == m_chunkEnd) {
        Chunk chunk{};
        if (!m_ready.empty()) {
            chunk = m_ready.back();
            m_ready.pop_back();
        } else {
            // Chunks double up to a limit, so that a small solid holds little and a large one
            // makes few calls to the system allocator.
            chunk.pages = m_nextChunkPages;
            if (m_nextChunkPages < kMaxChunkPages) m_nextChunkPages *= 2;
            chunk.memory = newChunk(chunk.pages);
        }
        m_nextPage = static_cast<char*>(chunk.memory);
        m_chunkEnd = m_nextPage + chunk.pages * kPageSize;
    }
    char* page = m_nextPage;
    m_nextPage += kPageSize;
    SizeClass& sc = m_classes[sizeClass];
    sc.bump = page + sizeof(PageHeader);
    NA_POOL_POISON(sc.bump, kPageSize - sizeof(PageHeader));
    if (!mark) return;
    // The header is the first write to a page that has long left the processor's caches (a
    // chunk kept from an earlier use); asking for the header line of a page some way ahead lets
    // the misses of a run of new pages overlap instead of coming one after another.
    constexpr std::size_t kAheadPages = 16;
    if (static_cast<std::size_t>(m_chunkEnd - page) > kAheadPages * kPageSize)
        __builtin_prefetch(page + kAheadPages * kPageSize, 1);
    PageHeader* h = reinterpret_cast<PageHeader*>(page);
    h->owner = this;
    h->sizeClass = sizeClass;
    h->reserved = 0;
}

void NaTagPool::reserve(std::size_t pages, std::size_t threads) {
    std::size_t have = static_cast<std::size_t>(m_chunkEnd - m_nextPage) / kPageSize;
    for (const Chunk& c : m_ready) have += c.pages;
    const std::size_t firstNew = m_ready.size();
    m_ready.reserve(m_ready.size() + (pages > have ? pages - have : 0) / kMaxChunkPages + 1);
    std::vector<bool> fresh;
    while (have < pages) {
        // Whole large chunks while the need lasts, then one of what is left.
        const std::size_t n = std::min(pages - have, kMaxChunkPages);
        bool resident = false;
        void* chunk = newChunk(n, &resident);
        m_ready.push_back({chunk, n, false});
        fresh.push_back(!resident);
        have += n;
    }
    // One write per page of the system brings fresh memory in. The system clears every page it
    // brings in on the thread that first writes to it, and on a large reserve (hundreds of
    // megabytes for a mesh refined once more) that clearing is the whole cost, which threads
    // share chunk by chunk. A kept block is in memory already: writing to it would only fetch
    // every page's line into the cache and write it back again.
    const auto touch = [this, firstNew, &fresh](std::size_t i) {
        if (!fresh[i]) return;
        const Chunk& c = m_ready[firstNew + i];
        naBringIn(c.memory, c.pages * kPageSize);
    };
    NaParallelFor(fresh.size(), 1, std::max<std::size_t>(threads, 1), touch);
}

void NaTagPool::release() noexcept {
    for (const Chunk& c : m_chunks) {
        NA_POOL_UNPOISON(c.memory, c.pages * kPageSize);
        if (c.large)
            naFreeLargePages(c.memory, c.pages * kPageSize);
        else
            ::operator delete(c.memory, std::align_val_t(kPageSize));
    }
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_ready.clear();
    m_ready.shrink_to_fit();
    for (SizeClass& sc : m_classes) sc = SizeClass();
    m_nextPage = m_chunkEnd = nullptr;
    m_nextChunkPages = 2;
    m_reserved = 0;
    m_live = 0;
}

NaTagPool& NaTagPool::shared() {
    // Never destroyed: blocks made outside a solid may be freed during static destruction.
    static NaTagPool* pool = [] {
        NaTagPool* p = new NaTagPool;
        p->m_lock = new std::mutex;
        return p;
    }();
    return *pool;
}
