// The process's cache of returned large blocks: what it hands out again, how much it keeps, and
// that idle blocks go back to the system.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/NaLargePages.h"

namespace {
// A size no other test of this program asks for, so that kept blocks of other tests do not
// answer it.
constexpr std::size_t kBlock = 3 * kNaLargePage;
}  // namespace

TEST(LargePages, KeptBlocksAreHandedOutOnceAndIdleOnesGoBack) {
    naReleaseIdleLargePages(std::chrono::seconds(0));
    ASSERT_EQ(naLargePageCacheBytes(), 0u);
    bool reused = true;
    void* a = naAllocateLargePages(kBlock, &reused);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(reused);
    void* b = naAllocateLargePages(kBlock, &reused);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, kBlock);
    std::memset(b, 2, kBlock);
    naFreeLargePages(a, kBlock);
    naFreeLargePages(b, kBlock);
    EXPECT_EQ(naLargePageCacheBytes(), 2 * kBlock);

    // A request of another size is not served by them; two of the same size get both, once each.
    void* other = naAllocateLargePages(kNaLargePage, &reused);
    EXPECT_FALSE(reused);
    void* c = naAllocateLargePages(kBlock, &reused);
    EXPECT_TRUE(reused);
    void* d = naAllocateLargePages(kBlock, &reused);
    EXPECT_TRUE(reused);
    EXPECT_NE(c, d);
    EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
    EXPECT_EQ(naLargePageCacheBytes(), 0u);

    // Blocks idle for less than asked stay; with zero they all go, and the next request is fresh
    // memory that can be written whole.
    naFreeLargePages(c, kBlock);
    naFreeLargePages(d, kBlock);
    naFreeLargePages(other, kNaLargePage);
    naReleaseIdleLargePages(std::chrono::hours(1));
    EXPECT_EQ(naLargePageCacheBytes(), 2 * kBlock + kNaLargePage);
    naReleaseIdleLargePages(std::chrono::seconds(0));
    EXPECT_EQ(naLargePageCacheBytes(), 0u);
    void* e = naAllocateLargePages(kBlock, &reused);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(reused);
    std::memset(e, 3, kBlock);
    naFreeLargePages(e, kBlock);
    naReleaseIdleLargePages(std::chrono::seconds(0));
}

// More returned than the limit: the cache keeps at most the limit and gives the rest back (the
// blocks are never written here, so this costs address space only).
TEST(LargePages, TheCacheKeepsNoMoreThanItsLimit) {
    naReleaseIdleLargePages(std::chrono::seconds(0));
    const std::size_t limit = naLargePageCacheLimit();
    EXPECT_GE(limit, std::size_t{256} << 20);
    EXPECT_LE(limit, std::size_t{2} << 30);
    std::vector<void*> blocks;
    for (std::size_t held = 0; held <= limit + kBlock; held += kBlock) {
        void* p = naAllocateLargePages(kBlock);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    for (void* p : blocks) naFreeLargePages(p, kBlock);
    EXPECT_LE(naLargePageCacheBytes(), limit);
    EXPECT_GT(naLargePageCacheBytes(), limit - kBlock);
    naReleaseIdleLargePages(std::chrono::seconds(0));
    EXPECT_EQ(naLargePageCacheBytes(), 0u);
}
