#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// A private heap for the many small records of the spatial indexes (octree nodes, entries, list
// items, grid cells and walk contexts). Blocks are taken from large chunks and recycled through
// per-size free lists; destroying the heap returns every chunk at once, whatever its users still
// hold. Several threads may allocate and free on the same heap at once (one mutex serialises the
// heap, as the indexes allocate only while they are built or changed).
//
// Allocation failure throws std::bad_alloc; a null result is never returned.
class NaPrivateHeap {
public:
    // chunkBytes: size of the chunks small blocks are cut from.
    explicit NaPrivateHeap(std::size_t chunkBytes = 64 * 1024);
    ~NaPrivateHeap();
    NaPrivateHeap(const NaPrivateHeap&) = delete;
    NaPrivateHeap& operator=(const NaPrivateHeap&) = delete;

    // A block of at least `bytes` bytes, aligned to alignof(std::max_align_t). `bytes` 0 is
    // treated as 1. The block must be returned with the same size (or left to the heap's end).
    void* allocate(std::size_t bytes);
    void deallocate(void* p, std::size_t bytes) noexcept;

    // Constructs a T in a block of this heap; destroy() runs the destructor and returns the block.
    template <class T, class... Args>
    T* create(Args&&... args) {
        void* p = allocate(sizeof(T));
        try {
            return ::new (p) T(std::forward<Args>(args)...);
        } catch (...) {
            deallocate(p, sizeof(T));
            throw;
        }
    }
    template <class T>
    void destroy(T* p) noexcept {
        if (p) {
            p->~T();
            deallocate(p, sizeof(T));
        }
    }

    // Blocks handed out and not yet returned.
    std::size_t liveBlocks() const;
    // Blocks handed out since the heap was made, returned or not: the work of building what
    // lives in the heap (an index built again takes every block again), not cleared by
    // releaseAll.
    std::size_t handedOutBlocks() const;
    // Bytes reserved from the system (chunks and large blocks).
    std::size_t reservedBytes() const;

    // Returns every block of the heap at once. Pointers into the heap become invalid.
    void releaseAll();

    // The three heaps of the spatial indexes; each lives until the program ends.
    static NaPrivateHeap& octreeHeap();
    static NaPrivateHeap& octreeIntHeap();
    static NaPrivateHeap& gridHeap();

private:
    static constexpr std::size_t kGranule = alignof(std::max_align_t);
    static constexpr std::size_t kMaxSmall = 512;
    static constexpr std::size_t kClasses = kMaxSmall / kGranule;

    struct FreeBlock {
        FreeBlock* next;
    };

    void* allocateLarge(std::size_t bytes);
    void deallocateLarge(void* p) noexcept;

    mutable std::mutex m_mutex;
    std::size_t m_chunkBytes;
    std::vector<void*> m_chunks;
    char* m_cursor = nullptr;
    char* m_chunkEnd = nullptr;
    FreeBlock* m_free[kClasses] = {};
    std::vector<void*> m_large;  // blocks above kMaxSmall, kept for releaseAll
    std::size_t m_live = 0;
    std::size_t m_handedOut = 0;
    std::size_t m_reserved = 0;
};
