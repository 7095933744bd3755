// The pool behind triangle solids and planar half-edge structures: the count of live blocks
// (which decides whether a structure may drop its memory at once) and memory made ready ahead.

#include <gtest/gtest.h>

#include <vector>

#include "mesh/NaTagPool.h"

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
