#include "mesh/NaTagPool.h"

#include <new>

void* NaTagPool::allocate(std::size_t bytes) {
    if (m_lock) {
        std::lock_guard<std::mutex> guard(*m_lock);
        return allocateUnlocked(bytes);
    }
    return allocateUnlocked(bytes);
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

void* NaTagPool::allocateUnlocked(std::size_t bytes) {
    if (bytes == 0 || bytes > kMaxBlock) throw std::bad_alloc();
    const std::uint32_t c = static_cast<std::uint32_t>((bytes + 15) / 16 - 1);
    SizeClass& sc = m_classes[c];
    if (sc.free) {
        FreeBlock* b = sc.free;
        sc.free = b->next;
        return b;
    }
    const std::size_t size = (c + 1) * 16;
    if (!sc.bump || sc.bump + size > sc.end) {
        char* page = newPage(c);
        sc.bump = page + sizeof(PageHeader);
        sc.end = page + kPageSize;
    }
    void* b = sc.bump;
    sc.bump += size;
    return b;
}

void NaTagPool::deallocateUnlocked(void* block) noexcept {
    const std::uint32_t c = pageOf(block)->sizeClass;
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = m_classes[c].free;
    m_classes[c].free = b;
}

char* NaTagPool::newPage(std::uint32_t sizeClass) {
    if (m_nextPage == m_chunkEnd) {
        // Chunks double up to a limit, so that a small solid holds little and a large one
        // makes few calls to the system allocator.
        const std::size_t pages = m_nextChunkPages;
        if (m_nextChunkPages < kMaxChunkPages) m_nextChunkPages *= 2;
        m_chunks.reserve(m_chunks.size() + 1);
        void* chunk = ::operator new(pages* kPageSize, std::align_val_t(kPageSize));
        m_chunks.push_back(chunk);
        m_nextPage = static_cast<char*>(chunk);
        m_chunkEnd = m_nextPage + pages * kPageSize;
        m_reserved += pages * kPageSize;
    }
    char* page = m_nextPage;
    m_nextPage += kPageSize;
    PageHeader* h = reinterpret_cast<PageHeader*>(page);
    h->owner = this;
    h->sizeClass = sizeClass;
    h->reserved = 0;
    return page;
}

void NaTagPool::release() noexcept {
    for (void* chunk : m_chunks) ::operator delete(chunk, std::align_val_t(kPageSize));
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    for (SizeClass& sc : m_classes) sc = SizeClass();
    m_nextPage = m_chunkEnd = nullptr;
    m_nextChunkPages = 2;
    m_reserved = 0;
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
