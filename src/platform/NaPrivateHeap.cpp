#include "platform/NaPrivateHeap.h"

#include <algorithm>
#include <cstdlib>

NaPrivateHeap::NaPrivateHeap(std::size_t chunkBytes)
    : m_chunkBytes(std::max<std::size_t>(chunkBytes, 4 * kMaxSmall)) {}

NaPrivateHeap::~NaPrivateHeap() {
    releaseAll();
}

void* NaPrivateHeap::allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kMaxSmall) return allocateLarge(bytes);
    const std::size_t cls = (bytes + kGranule - 1) / kGranule - 1;
    const std::size_t size = (cls + 1) * kGranule;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FreeBlock* b = m_free[cls]) {
        m_free[cls] = b->next;
        ++m_live;
        ++m_handedOut;
        return b;
    }
    if (static_cast<std::size_t>(m_chunkEnd - m_cursor) < size) {
        // The tail of the old chunk (if any) is dropped; it is at most kMaxSmall bytes.
        m_chunks.reserve(m_chunks.size() + 1);
        void* chunk = std::malloc(m_chunkBytes);
        if (!chunk) throw std::bad_alloc();
        m_chunks.push_back(chunk);
        m_reserved += m_chunkBytes;
        m_cursor = static_cast<char*>(chunk);
        m_chunkEnd = m_cursor + m_chunkBytes;
    }
    void* p = m_cursor;
    m_cursor += size;
    ++m_live;
    ++m_handedOut;
    return p;
}

void NaPrivateHeap::deallocate(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kMaxSmall) {
        deallocateLarge(p);
        return;
    }
    const std::size_t cls = (bytes + kGranule - 1) / kGranule - 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = m_free[cls];
    m_free[cls] = b;
    --m_live;
}

void* NaPrivateHeap::allocateLarge(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_large.reserve(m_large.size() + 1);
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    m_large.push_back(p);
    m_reserved += bytes;
    ++m_live;
    ++m_handedOut;
    return p;
}

void NaPrivateHeap::deallocateLarge(void* p) noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Large blocks are few (cell arrays of grids); a linear search is cheap enough.
    auto it = std::find(m_large.rbegin(), m_large.rend(), p);
    if (it == m_large.rend()) return;
    std::free(p);
    m_large.erase(std::next(it).base());
    --m_live;
}

std::size_t NaPrivateHeap::liveBlocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_live;
}

std::size_t NaPrivateHeap::handedOutBlocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handedOut;
}

std::size_t NaPrivateHeap::reservedBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reserved;
}

void NaPrivateHeap::releaseAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (void* c : m_chunks) std::free(c);
    for (void* l : m_large) std::free(l);
    m_chunks.clear();
    m_large.clear();
    m_cursor = m_chunkEnd = nullptr;
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    m_live = 0;
    m_reserved = 0;
}

// The heaps are made on first use, which is before the first index that uses them is complete,
// so they are destroyed after every static index and release what is left at exit.
NaPrivateHeap& NaPrivateHeap::octreeHeap() {
    static NaPrivateHeap heap;
    return heap;
}

NaPrivateHeap& NaPrivateHeap::octreeIntHeap() {
    static NaPrivateHeap heap;
    return heap;
}

NaPrivateHeap& NaPrivateHeap::gridHeap() {
    static NaPrivateHeap heap;
    return heap;
}
