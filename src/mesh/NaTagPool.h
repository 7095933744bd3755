#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Memory for the many small, equally sized objects of a mesh (the tags of a triangle solid and
// the scratch records its algorithms hang on them). Allocation takes a block from a free list
// or bumps a pointer through a page; freeing pushes the block on the free list of its size;
// release drops every page at once, without visiting the blocks, which is what makes clearing
// or destroying a large solid cheap.
//
// Blocks are carved from 1 KiB pages, each headed by the pool that owns it and the block size,
// so any block can be given back without knowing its pool (ownerOf). Blocks never straddle a
// page. Sizes up to kMaxBlock bytes, in steps of 16; packed requests (Fit::Packed) of 65 to
// kMaxPacked bytes take the sizes between as well, for elements made by the million where 8
// bytes count (a 72-byte element fits 14 to a page instead of 12). Pages come in chunks that
// double from two pages up to 2 MiB; the 2 MiB chunks of a large structure are taken as whole
// large pages of the system where it has them (NaLargePages.h), which spares a trap into the
// system for every 4 KiB of a solid being built.
//
// A pool is used by one thread at a time (the thread working on its solid). The shared pool
// serves blocks made outside any solid and takes a lock for every call.
class NaTagPool {
public:
    static constexpr std::size_t kPageSize = 1024;
    static constexpr std::size_t kMaxBlock = 256;

    // The largest packed block. (Eight packed classes up to this size, with no room kept at the
    // page ends, cost a pool no more room than sixteen classes in 16-byte steps would.)
    static constexpr std::size_t kMaxPacked = 184;

    // How a request's size is rounded to a block size: to 16 bytes, every block aligned to 16
    // (records read with aligned vector loads need that); or, packed, from 65 to kMaxPacked
    // bytes to 8, those blocks aligned to 8 only, and to 16 where the size is a multiple of 16
    // (as the size of any type aligned to 16 is).
    enum class Fit { Aligned16, Packed };
    // The size class of a request: 0 .. 15 for the blocks of 16 .. 256 bytes, 16 .. 23 for the
    // packed blocks of 72, 88, .. 184 bytes.
    static constexpr std::uint32_t classOf(std::size_t bytes, Fit fit) noexcept {
        const std::size_t packed = (bytes + 7) & ~std::size_t{7};
        if (fit == Fit::Packed && packed > 64 && packed <= kMaxPacked && packed % 16 == 8)
            return static_cast<std::uint32_t>(16 + (packed - 72) / 16);
        return static_cast<std::uint32_t>((bytes + 15) / 16 - 1);
    }
    static constexpr std::size_t blockSize(std::uint32_t sizeClass) noexcept {
        return sizeClass < 16 ? (std::size_t{sizeClass} + 1) * 16
                              : 72 + (std::size_t{sizeClass} - 16) * 16;
    }

    NaTagPool() = default;
    ~NaTagPool() { release(); }
    NaTagPool(const NaTagPool&) = delete;
    NaTagPool& operator=(const NaTagPool&) = delete;

    // A block of at least bytes (1 .. kMaxBlock) bytes, aligned as fit says.
    void* allocate(std::size_t bytes, Fit fit = Fit::Aligned16) {
#if !defined(__SANITIZE_ADDRESS__)
        // The common case inline: the pool of one solid or structure, a block from the free
        // list of its size or the next one of its page. (Under AddressSanitizer every block
        // goes through the out-of-line path, which keeps free blocks poisoned.)
        if (!m_lock && bytes - 1 < kMaxBlock) {
            const std::uint32_t c = classOf(bytes, fit);
            SizeClass& sc = m_classes[c];
            if (FreeBlock* b = sc.free) {
                sc.free = b->next;
                ++m_live;
                return b;
            }
            const std::size_t size = blockSize(c);
            if (sc.bump && sc.bump + size <= pageEnd(sc.bump)) {
                void* b = sc.bump;
                sc.bump += size;
                ++m_live;
                return b;
            }
        }
#endif
        return allocateSlow(bytes, fit);
    }
    // n blocks of bytes (1 .. kMaxBlock) bytes, the same blocks in the same order as n calls of
    // allocate would give, each handed to put(i, block) for i = 0 .. n - 1; taken without a call
    // per block, a page's worth at a time, for a structure that makes millions of elements at once.
    template <class Put>
    void allocateMany(std::size_t bytes, std::size_t n, Put&& put, Fit fit = Fit::Aligned16) {
        allocateRun(bytes, n, put, true, fit);
    }
    // As allocateMany, but the pages begun for them are left without their headers, for a
    // caller that is about to write every block anyway: the header shares its line of memory
    // with the page's first block, and written there in the same pass it costs no second trip
    // to memory. Until the caller has given every block that starts a page (startsPage) to
    // markPage, nothing may free or look up the owner of these blocks. (Only the caller's blocks
    // lie in such pages: the pool marks the page that its later takes go on with.)
    template <class Put>
    void allocateManyUnmarked(std::size_t bytes, std::size_t n, Put&& put,
                              Fit fit = Fit::Aligned16) {
        allocateRun(bytes, n, put, false, fit);
    }
    // Whether the block is the first of its page.
    static bool startsPage(const void* block) noexcept {
        return (reinterpret_cast<std::uintptr_t>(block) & (kPageSize - 1)) == sizeof(PageHeader);
    }
    // Writes the header of the page that holds a block of bytes bytes of this pool, taken with
    // that fit (again, for a page that has one).
    void markPage(void* block, std::size_t bytes, Fit fit = Fit::Aligned16) noexcept {
        PageHeader* h = pageOf(block);
        h->owner = this;
        h->sizeClass = classOf(bytes, fit);
        h->reserved = 0;
    }
    // Gives a block back to the pool that made it (whatever pool that is).
    static void deallocate(void* block) noexcept;
    // Drops every page. Blocks still in use become invalid; their objects are not destroyed.
    void release() noexcept;
    // Makes ready, in memory already touched, at least pages unused pages besides those of the
    // current chunk, so that the allocations that use them fault no memory in. The fresh memory
    // is brought in on up to `threads` threads (the calling one included). May run on another
    // thread while no other call uses the pool.
    void reserve(std::size_t pages, std::size_t threads = 1);
    // How many blocks of a size class a page holds after its header.
    static constexpr std::size_t blocksPerPage(std::uint32_t sizeClass) noexcept {
        return (kPageSize - sizeof(PageHeader)) / blockSize(sizeClass);
    }
    // The pages that count blocks of bytes bytes, taken with that fit, fill.
    static std::size_t pagesFor(std::size_t bytes, std::size_t count, Fit fit = Fit::Aligned16) {
        const std::size_t perPage = blocksPerPage(classOf(bytes, fit));
        return (count + perPage - 1) / perPage;
    }

    // The pool whose page holds the block.
    static NaTagPool* ownerOf(const void* block) noexcept {
        return pageOf(block)->owner;
    }
    bool owns(const void* block) const noexcept {
        return ownerOf(block) == this;
    }
    // Bytes held in pages (used or free).
    std::size_t reservedBytes() const noexcept {
        return m_reserved;
    }
    // Blocks handed out and not given back since the last release.
    std::size_t liveBlocks() const noexcept {
        return m_live;
    }

    // The process-wide pool for blocks allocated outside any solid; locked.
    static NaTagPool& shared();

private:
    static constexpr std::size_t kClasses = kMaxBlock / 16 + (kMaxPacked - 72) / 16 + 1;
    static constexpr std::size_t kMaxChunkPages = 2048;  // 2 MiB

    struct PageHeader {
        NaTagPool* owner;
        std::uint32_t sizeClass;
        std::uint32_t reserved;
    };
    static_assert(sizeof(PageHeader) == 16, "blocks stay aligned to 16 after the header");
    struct FreeBlock {
        FreeBlock* next;
    };
    // (The current page's end is not kept: it follows from the bump pointer, which lies past
    // the page's header and at most at its end.)
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* bump = nullptr;  // next unused block in the current page
    };
    // The end of the page of a class's bump pointer.
    static char* pageEnd(char* bump) noexcept {
        return reinterpret_cast<char*>(
            ((reinterpret_cast<std::uintptr_t>(bump) - 1) | (kPageSize - 1)) + 1);
    }

    static PageHeader* pageOf(const void* block) noexcept {
        return reinterpret_cast<PageHeader*>(reinterpret_cast<std::uintptr_t>(block) &
                                             ~static_cast<std::uintptr_t>(kPageSize - 1));
    }
    void* allocateSlow(std::size_t bytes, Fit fit);
    void* allocateUnlocked(std::size_t bytes, Fit fit);
    void deallocateUnlocked(void* block) noexcept;
    // Takes a fresh page for the size class and hands out its blocks from now on; with mark
    // false its header is left to the caller.
    void startPage(std::uint32_t sizeClass, bool mark = true);
    template <class Put>
    void allocateRun(std::size_t bytes, std::size_t n, Put& put, bool mark, Fit fit);

    struct Chunk {
        void* memory;
        std::size_t pages;
        bool large;  // from naAllocateLargePages
    };
    // With `resident` given, it is set to whether the chunk's pages are known to be in memory
    // already (a large block the process kept from an earlier use).
    void* newChunk(std::size_t pages, bool* resident = nullptr);

    SizeClass m_classes[kClasses];
    std::vector<Chunk> m_chunks;  // runs of pages, each aligned to the page size
    std::vector<Chunk> m_ready;   // reserved chunks (also listed in m_chunks), not yet begun
    char* m_nextPage = nullptr;   // next unused page of the current chunk
    char* m_chunkEnd = nullptr;   // end of the current chunk
    std::size_t m_nextChunkPages = 2;
    std::size_t m_reserved = 0;
    std::size_t m_live = 0;
    std::mutex* m_lock = nullptr;  // only the shared pool has one
};

template <class Put>
void NaTagPool::allocateRun(std::size_t bytes, std::size_t n, Put& put, bool mark, Fit fit) {
    std::size_t i = 0;
#if !defined(__SANITIZE_ADDRESS__)
    // (Under AddressSanitizer every block goes through allocate, which unpoisons it.)
    if (!m_lock && bytes - 1 < kMaxBlock) {
        const std::uint32_t c = classOf(bytes, fit);
        SizeClass& sc = m_classes[c];
        const std::size_t size = blockSize(c);
        for (; i < n && sc.free; ++i) {
            FreeBlock* b = sc.free;
            sc.free = b->next;
            ++m_live;
            put(i, static_cast<void*>(b));
        }
        while (i < n) {
            if (!sc.bump || sc.bump + size > pageEnd(sc.bump)) startPage(c, mark);
            // The rest of the current page at once.
            const std::size_t room = static_cast<std::size_t>(pageEnd(sc.bump) - sc.bump) / size;
            const std::size_t k = room < n - i ? room : n - i;
            char* b = sc.bump;
            sc.bump += k * size;
            m_live += k;
            for (std::size_t j = 0; j < k; ++j, b += size) put(i + j, static_cast<void*>(b));
            i += k;
        }
        // The page that later takes go on with is marked here: its other blocks are not the
        // caller's to mark.
        if (!mark && sc.bump) markPage(sc.bump - 1, bytes, fit);
    }
#endif
    for (; i < n; ++i) put(i, allocate(bytes, fit));
}

// Class-level allocation for the elements of a structure that keeps them in its own NaTagPool:
// only Maker can make one (new (pool) T), and delete gives it back to the pool that made it.
// Derive an element class from it beside its other bases; it adds no data. The blocks are
// packed (NaTagPool::Fit::Packed), which aligns every element as its type needs: a type aligned
// to 16 has a size that is a multiple of 16.
template <typename Maker>
class NaTagPooled {
public:
    static constexpr NaTagPool::Fit kFit = NaTagPool::Fit::Packed;

    static void operator delete(void* p) noexcept { NaTagPool::deallocate(p); }
    static void operator delete(void* p, NaTagPool&) noexcept { NaTagPool::deallocate(p); }

private:
    friend Maker;
    static void* operator new(std::size_t bytes, NaTagPool& pool) {
        return pool.allocate(bytes, kFit);
    }
};
