// The pool behind triangle solids and planar half-edge structures: the count of live blocks
// (which decides whether a structure may drop its memory at once) and memory made ready ahead.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mesh/NaTagPool.h"
#include "platform/NaLargePages.h"

#if defined(__linux__)
#include "support/NaResidentPages.h"
#endif

TEST(TagPool, LiveBlocksFollowEveryAllocationAndReturn) {
    NaTagPool pool;
    std::vector<void*> blocks;
    for (std::size_t bytes : {8u, 48u, 80u, 80u, 256u, 64u}) blocks.push_back(pool.allocate(bytes));
    EXPECT_EQ(pool.liveBlocks(), 6u);
    NaTagPool::deallocate(blocks[2]);
    NaTagPool::deallocate(blocks[4]);
    EXPECT_EQ(pool.liveBlocks(), 4u);
    // A block given back is taken again first; the count follows.
    EXPECT_EQ(pool.allocate(80), blocks[2]);
    EXPECT_EQ(pool.liveBlocks(), 5u);
    // A block goes back to the pool that made it, whichever pool is at hand.
    NaTagPool other;
    void* foreign = other.allocate(32);
    NaTagPool::deallocate(foreign);
    EXPECT_EQ(other.liveBlocks(), 0u);
    EXPECT_EQ(pool.liveBlocks(), 5u);
    pool.release();
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_EQ(pool.reservedBytes(), 0u);
}

TEST(TagPool, ReservedPagesServeTheirBlocksWithoutMoreMemory) {
    NaTagPool pool;
    const std::size_t count = 20000;
    const std::size_t pages = NaTagPool::pagesFor(80, count) + NaTagPool::pagesFor(48, count);
    pool.reserve(pages);
    const std::size_t ready = pool.reservedBytes();
    EXPECT_GE(ready, pages * NaTagPool::kPageSize);
    // Asking again for what is ready takes nothing more.
    pool.reserve(pages);
    EXPECT_EQ(pool.reservedBytes(), ready);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        blocks.push_back(pool.allocate(80));
        blocks.push_back(pool.allocate(48));
    }
    EXPECT_EQ(pool.reservedBytes(), ready);
    for (void* b : blocks) EXPECT_TRUE(pool.owns(b));
}

#if defined(__linux__)
// A reserve of several large chunks brings every one of their pages in, however many threads
// share the work: the blocks taken from them afterwards lie in memory before anything is written
// to them.
TEST(TagPool, ReservedPagesAreInMemoryOnAnyNumberOfThreads) {
    for (const std::size_t threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        // Fresh chunks for every round, not those the round before gave back.
        naReleaseIdleLargePages(std::chrono::seconds(0));
        const std::size_t freshBefore = naLargePageFreshBytes();
        NaTagPool pool;
        // Five chunks of 2 MiB and a part of one: more chunks than threads, and fewer.
        const std::size_t count = 5 * 2048 * 14 + 700;
        const std::size_t pages = NaTagPool::pagesFor(72, count, NaTagPool::Fit::Packed);
        pool.reserve(pages, threads);
        EXPECT_GE(pool.reservedBytes(), pages * NaTagPool::kPageSize);
        EXPECT_GT(naLargePageFreshBytes(), freshBefore);
        // Taken without their pages' headers, so that the pool writes nothing to them either.
        std::vector<void*> blocks(count);
        pool.allocateManyUnmarked(
            72, count, [&](std::size_t i, void* b) { blocks[i] = b; }, NaTagPool::Fit::Packed);
        long missing = 0;
        for (void* b : blocks) missing += NaResidentPages::missing(b, 72);
        EXPECT_EQ(missing, 0);
        for (void* b : blocks) {
            if (NaTagPool::startsPage(b)) pool.markPage(b, 72, NaTagPool::Fit::Packed);
            std::memset(b, 1, 72);
        }
    }
}
#endif

// Taking many blocks at once gives what as many single takes would: the blocks given back
// first (last given back first), then the current page's and further pages' blocks in address
// order, a page's room never overrun; the live count follows.
TEST(TagPool, ManyBlocksAtOnceAreTheBlocksOfSingleTakes) {
    for (const std::size_t bytes : {16u, 80u, 72u, 256u}) {
        SCOPED_TRACE(bytes);
        NaTagPool single, many;
        // The same history in both: some blocks taken, a few of them given back.
        std::vector<void*> a, b;
        for (int i = 0; i < 30; ++i) {
            a.push_back(single.allocate(bytes));
            b.push_back(many.allocate(bytes));
        }
        for (int i : {3, 17, 4, 29}) {
            NaTagPool::deallocate(a[static_cast<std::size_t>(i)]);
            NaTagPool::deallocate(b[static_cast<std::size_t>(i)]);
        }
        const std::size_t n = 5000;
        std::vector<void*> one(n), all(n, nullptr);
        for (std::size_t i = 0; i < n; ++i) one[i] = single.allocate(bytes);
        many.allocateMany(bytes, n, [&](std::size_t i, void* p) {
            ASSERT_LT(i, n);
            EXPECT_EQ(all[i], nullptr);
            all[i] = p;
        });
        // The same blocks, told apart by pool-independent names: a block taken before by its
        // number, a new one by its page's order of first use and its place in the page.
        auto names = [](const std::vector<void*>& before, const std::vector<void*>& blocks) {
            std::vector<std::uintptr_t> pages;
            std::vector<std::pair<long, long>> out;
            for (void* p : blocks) {
                const auto old = std::find(before.begin(), before.end(), p);
                if (old != before.end()) {
                    out.emplace_back(-1, old - before.begin());
                    continue;
                }
                const auto at = reinterpret_cast<std::uintptr_t>(p);
                const std::uintptr_t page = at & ~std::uintptr_t{NaTagPool::kPageSize - 1};
                auto it = std::find(pages.begin(), pages.end(), page);
                if (it == pages.end()) it = pages.insert(pages.end(), page);
                out.emplace_back(it - pages.begin(), static_cast<long>(at - page));
            }
            return out;
        };
        EXPECT_EQ(names(b, all), names(a, one));
        EXPECT_EQ(many.liveBlocks(), single.liveBlocks());
        for (void* p : all) {
            EXPECT_TRUE(many.owns(p));
            std::memset(p, 0x7f, bytes);  // the whole block is the caller's
        }
        // Nothing handed out twice.
        std::vector<void*> sorted(all);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        // Single takes go on where the many left off.
        all.push_back(many.allocate(bytes));
        one.push_back(single.allocate(bytes));
        EXPECT_EQ(names(b, all).back(), names(a, one).back());
    }
}

// Blocks taken without their pages' headers are the blocks allocateMany gives; once the first
// block of every page begun for them is marked, each belongs to the pool and goes back to the
// free list of its size like any other. The pool's pages are dirtied first, so that a page left
// unmarked, or marked with another size, cannot pass for a marked one.
TEST(TagPool, UnmarkedBlocksBelongToThePoolOnceTheirPagesAreMarked) {
    for (const std::size_t bytes : {16u, 80u, 72u, 256u}) {
        SCOPED_TRACE(bytes);
        NaTagPool marked, unmarked;
        // The same history in both: the current page part used, a block given back.
        std::vector<void*> a, b;
        for (int i = 0; i < 7; ++i) {
            a.push_back(marked.allocate(bytes));
            b.push_back(unmarked.allocate(bytes));
        }
        NaTagPool::deallocate(a[2]);
        NaTagPool::deallocate(b[2]);
        // Chunks come back from the heap with what they held before; make that garbage.
        {
            NaTagPool dirty;
            std::vector<void*> blocks;
            dirty.allocateMany(48, 4000, [&](std::size_t, void* p) { blocks.push_back(p); });
            for (void* p : blocks) std::memset(static_cast<char*>(p) - 16, 0x5a, 64);
        }
        const std::size_t n = 3000;
        std::vector<void*> one, all;
        marked.allocateMany(bytes, n, [&](std::size_t, void* p) { one.push_back(p); });
        unmarked.allocateManyUnmarked(bytes, n, [&](std::size_t i, void* p) {
            ASSERT_EQ(i, all.size());
            all.push_back(p);
        });
        ASSERT_EQ(all.size(), n);
        EXPECT_EQ(all[0], b[2]);  // the block given back first
        EXPECT_EQ(unmarked.liveBlocks(), marked.liveBlocks());
        // A later take, from the rest of the last page, is the pool's before any marking.
        void* later = unmarked.allocate(bytes);
        EXPECT_TRUE(unmarked.owns(later));
        NaTagPool::deallocate(later);
        // The same places in their pages, the same page breaks.
        std::size_t starts = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto at = [](void* p) {
                return reinterpret_cast<std::uintptr_t>(p) & (NaTagPool::kPageSize - 1);
            };
            ASSERT_EQ(at(all[i]), at(one[i])) << i;
            ASSERT_EQ(NaTagPool::startsPage(all[i]), NaTagPool::startsPage(one[i])) << i;
            if (NaTagPool::startsPage(all[i])) {
                ++starts;
                unmarked.markPage(all[i], bytes);
            }
        }
        // Every page begun for them has its first block among them (the step marks pages
        // through the blocks it writes).
        std::vector<std::uintptr_t> fresh;
        const auto pageOf = [](void* p) {
            return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{NaTagPool::kPageSize - 1};
        };
        for (void* p : all)
            if (std::none_of(b.begin(), b.end(), [&](void* q) { return pageOf(q) == pageOf(p); }))
                fresh.push_back(pageOf(p));
        std::sort(fresh.begin(), fresh.end());
        fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
        EXPECT_EQ(starts, fresh.size());
        for (void* p : all) ASSERT_TRUE(unmarked.owns(p));
        // Given back, each goes to the free list of its size: the next takes are the same blocks.
        for (void* p : all) NaTagPool::deallocate(p);
        EXPECT_EQ(unmarked.liveBlocks(), b.size() - 1);
        for (std::size_t i = n; i-- > 0;) ASSERT_EQ(unmarked.allocate(bytes), all[i]) << i;
    }
}

// Packed blocks of 72 to 184 bytes come in 8-byte steps: a 72-byte element takes 72 bytes, 14
// to a page, where the default fit gives it 80 bytes, 12 to a page; outside that range they are
// the default blocks. Each block size is a class of its own (a block given back is taken again
// only for its own class: one taken for a larger class would be overrun), alignment follows the
// block size, and pagesFor counts the pages the blocks fill.
TEST(TagPool, PackedBlocksTakeEightByteSteps) {
    using Fit = NaTagPool::Fit;
    struct Case {
        std::size_t bytes;
        Fit fit;
        std::size_t stride;
        std::size_t align;
    };
    const std::vector<Case> cases = {
        {72, Fit::Packed, 72, 8},    {72, Fit::Aligned16, 80, 16}, {65, Fit::Packed, 72, 8},
        {80, Fit::Packed, 80, 16},   {184, Fit::Packed, 184, 8},   {177, Fit::Packed, 184, 8},
        {185, Fit::Packed, 192, 16}, {200, Fit::Packed, 208, 16},  {40, Fit::Packed, 48, 16},
        {8, Fit::Packed, 16, 16},    {256, Fit::Packed, 256, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.fit == Fit::Packed ? " packed" : ""));
        NaTagPool pool;
        const std::size_t perPage = (NaTagPool::kPageSize - 16) / c.stride;
        const std::size_t n = 3 * perPage + 1;
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < n; ++i) blocks.push_back(pool.allocate(c.bytes, c.fit));
        std::vector<std::uintptr_t> pages;
        for (std::size_t i = 0; i < n; ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(blocks[i]);
            EXPECT_EQ(at % c.align, 0u) << i;
            const std::uintptr_t page = at & ~std::uintptr_t{NaTagPool::kPageSize - 1};
            if (pages.empty() || pages.back() != page) pages.push_back(page);
            EXPECT_EQ(at - page, 16 + (i % perPage) * c.stride) << i;
        }
        EXPECT_EQ(pages.size(), NaTagPool::pagesFor(c.bytes, n, c.fit));
        // Given back, a block serves its own class again, not the other fit of its size.
        NaTagPool::deallocate(blocks[5]);
        const Fit other = c.fit == Fit::Packed ? Fit::Aligned16 : Fit::Packed;
        if (NaTagPool::classOf(c.bytes, other) != NaTagPool::classOf(c.bytes, c.fit)) {
            EXPECT_NE(pool.allocate(c.bytes, other), blocks[5]);
        }
        EXPECT_EQ(pool.allocate(c.bytes, c.fit), blocks[5]);
    }
}

// Packed blocks taken without their pages' headers: once the pages are marked with the packed
// fit, every block goes back to the packed class and is taken again from there.
TEST(TagPool, UnmarkedPackedBlocksReturnToTheirClass) {
    using Fit = NaTagPool::Fit;
    NaTagPool pool;
    std::vector<void*> all;
    pool.allocateManyUnmarked(
        72, 1000, [&](std::size_t, void* p) { all.push_back(p); }, Fit::Packed);
    for (void* p : all)
        if (NaTagPool::startsPage(p)) pool.markPage(p, 72, Fit::Packed);
    for (void* p : all) ASSERT_TRUE(pool.owns(p));
    for (void* p : all) NaTagPool::deallocate(p);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    for (std::size_t i = all.size(); i-- > 0;) ASSERT_EQ(pool.allocate(72, Fit::Packed), all[i]);
}
