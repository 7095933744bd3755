#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "subdiv/kernel/NaScratchArray.h"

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
