#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "subdiv/kernel/NaScratchArray.h"

#if defined(__linux__)
#include "support/NaResidentPages.h"
#endif

// A block given back is kept and handed out again, but only to a request it holds without
// wasting more than half of it; a block too small for a request must never come back for it.
TEST(ScratchBlocks, KeptBlocksServeOnlyRequestsTheyHold) {
    constexpr size_t kMb = size_t{1} << 20;
    const size_t size = 8 * kMb + 48;  // a size no other table of these tests asks for
    size_t capacity = 0;
    void* kept = naScratchAllocate(size, capacity);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(capacity, size);
    naScratchFree(kept, capacity);

    struct Case {
        const char* name;
        size_t bytes;
        bool mayBeTheKeptBlock;
    };
    const std::vector<Case> cases = {
        {"one byte more", size + 1, false},
        {"under half of it", size / 2 - 16, false},
        {"a small table", 4096, false},
        {"a bit smaller", size - 3 * kMb, true},
    };
    std::vector<std::pair<void*, size_t>> held;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t cap = 0;
        void* p = naScratchAllocate(c.bytes, cap);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(cap, c.bytes);
        EXPECT_LE(cap / 2, c.bytes);
        if (!c.mayBeTheKeptBlock) {
            EXPECT_NE(p, kept);
        }
        std::memset(p, 0x5a, cap);  // the whole block is the table's
        held.emplace_back(p, cap);
    }
    for (const auto& [p, cap] : held) naScratchFree(p, cap);

    // The same request again finds its own block, already in memory.
    size_t cap = 0;
    void* again = naScratchAllocate(size, cap);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(cap, size);
    naScratchFree(again, cap);
}

// Blocks a large step gave back are kept only while they may serve the next step: the idle
// release gives back those unused for the time asked and keeps the newer ones, and a block taken
// out again is no longer the cache's to give back.
TEST(ScratchBlocks, IdleReleaseGivesBackOnlyBlocksUnusedThatLong) {
    constexpr size_t kMb = size_t{1} << 20;
    naReleaseIdleScratch(std::chrono::seconds(0));
    ASSERT_EQ(naScratchKeptBytes(), 0u);

    size_t capA = 0, capB = 0;
    void* a = naScratchAllocate(3 * kMb + 16, capA);
    void* b = naScratchAllocate(5 * kMb + 16, capB);
    naScratchFree(a, capA);
    naScratchFree(b, capB);
    EXPECT_EQ(naScratchKeptBytes(), capA + capB);

    // Nothing has been idle for an hour.
    naReleaseIdleScratch(std::chrono::hours(1));
    EXPECT_EQ(naScratchKeptBytes(), capA + capB);

    // A kept block in use again is the table's, whatever the release does meanwhile.
    size_t cap = 0;
    void* again = naScratchAllocate(5 * kMb + 16, cap);
    EXPECT_EQ(again, b);
    EXPECT_EQ(naScratchKeptBytes(), capA);
    naReleaseIdleScratch(std::chrono::seconds(0));
    EXPECT_EQ(naScratchKeptBytes(), 0u);
    std::memset(again, 0x5a, cap);
    naScratchFree(again, cap);
    EXPECT_EQ(naScratchKeptBytes(), cap);

    naReleaseIdleScratch(std::chrono::seconds(0));
    EXPECT_EQ(naScratchKeptBytes(), 0u);
}

#if defined(__linux__)
// A large block fresh from the system is handed out with every page already in memory (brought
// in by several threads), up to its last byte.
TEST(ScratchBlocks, FreshLargeBlocksAreInMemoryToTheirEnd) {
    constexpr size_t kMb = size_t{1} << 20;
    // Whole large pages, a few bytes past them, and many large pages with an odd tail.
    for (const size_t bytes : {8 * kMb, 8 * kMb + 16, 37 * kMb + 4100}) {
        SCOPED_TRACE(bytes);
        naReleaseIdleScratch(std::chrono::seconds(0));
        const size_t freshBefore = naScratchFreshBytes();
        size_t capacity = 0;
        auto* p = static_cast<unsigned char*>(naScratchAllocate(bytes, capacity));
        EXPECT_EQ(naScratchFreshBytes() - freshBefore, bytes);  // not a kept block
        EXPECT_EQ(NaResidentPages::missing(p, bytes), 0);
        std::memset(p, 1, bytes);
        naScratchFree(p, capacity);
    }
    naReleaseIdleScratch(std::chrono::seconds(0));
}
#endif
