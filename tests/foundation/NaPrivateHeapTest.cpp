/*
 * Checks a heap that carves blocks out of larger reserved memory: alignment, reuse, release of
 * everything at once, construction of objects and use from several threads. The caller passes the
 * size again when it returns a block, and it must be the size it asked for. The count of live
 * blocks follows each allocation and return, so the tests use it to see that nothing is lost or
 * counted twice.
 */
#include "platform/NaPrivateHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(NaPrivateHeapTest, BlocksAreDistinctAlignedAndReused) {
    NaPrivateHeap heap(4096);
    std::vector<std::pair<char*, size_t>> blocks;
    for (size_t n : {1, 8, 16, 17, 40, 100, 512, 513, 3000}) {
        for (int k = 0; k < 20; ++k) {
            auto* p = static_cast<char*>(heap.allocate(n));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            // The fill is the low byte of the size, so a block overwritten by a neighbour of
            // another size is usually seen below: 3000 gives 184, 100 gives 100.
            std::memset(p, int(n & 0xFF), n);
            blocks.emplace_back(p, n);
        }
    }
    EXPECT_EQ(heap.liveBlocks(), blocks.size());
    // No two live blocks overlap, and each keeps what was written into it.
    std::vector<std::pair<char*, size_t>> sorted = blocks;
    // Pairs sort by address first, so comparing each block with the one before it is enough to
    // rule out overlap.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first);
    for (auto [p, n] : blocks)
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], char(n & 0xFF));

    // A returned block of one size is handed out again for that size.
    char* first = blocks[0].first;
    heap.deallocate(first, 1);
    EXPECT_EQ(heap.allocate(1), first);

    // The first block was handed out a second time and is live once; it is left out here and
    // returned after the loop.
    for (auto [p, n] : blocks)
        if (p != first) heap.deallocate(p, n);
    heap.deallocate(first, 1);
    EXPECT_EQ(heap.liveBlocks(), 0u);
}

TEST(NaPrivateHeapTest, ReleaseAllReturnsEverything) {
    NaPrivateHeap heap(4096);
    for (int i = 0; i < 1000; ++i) heap.allocate(48);
    // Far larger than the 4096 the heap was made with, so releaseAll must also give back a block
    // that cannot fit in an ordinary chunk.
    heap.allocate(100000);
    EXPECT_GT(heap.reservedBytes(), 48000u + 100000u);
    heap.releaseAll();  // nothing is freed one by one; LeakSanitizer checks that nothing leaks
    EXPECT_EQ(heap.reservedBytes(), 0u);
    EXPECT_EQ(heap.liveBlocks(), 0u);
    void* again = heap.allocate(48);
    EXPECT_NE(again, nullptr);
}

namespace {
struct Counted {
    static inline int alive = 0;
    int value;
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
};
}  // namespace

TEST(NaPrivateHeapTest, CreateAndDestroyRunConstructors) {
    NaPrivateHeap heap;
    Counted* c = heap.create<Counted>(42);
    EXPECT_EQ(c->value, 42);
    EXPECT_EQ(Counted::alive, 1);
    heap.destroy(c);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(heap.liveBlocks(), 0u);
}

TEST(NaPrivateHeapTest, ThreadsAllocateAtOnce) {
    NaPrivateHeap heap(8192);
    constexpr int kThreads = 6, kPer = 5000;
    // Sized before the threads start; each then touches only its own inner vector, so the heap is
    // the only thing they share.
    std::vector<std::vector<void*>> got(kThreads);
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([&, t] {
            for (int i = 0; i < kPer; ++i) {
                void* p = heap.allocate(32);
                *static_cast<int*>(p) = t;
                got[t].push_back(p);
                // Every third block goes back at once, 1667 of 5000, so returns mix with
                // allocations of other threads and 3333 blocks per thread remain.
                if (i % 3 == 0) {
                    heap.deallocate(got[t].back(), 32);
                    got[t].pop_back();
                }
            }
        });
    for (auto& t : ts) t.join();
    std::set<void*> all;
    for (int t = 0; t < kThreads; ++t)
        for (void* p : got[t]) {
            EXPECT_EQ(*static_cast<int*>(p), t);
            all.insert(p);
        }
    size_t total = 0;
    for (auto& g : got) total += g.size();
    EXPECT_EQ(all.size(), total);  // no block was handed to two threads
    EXPECT_EQ(heap.liveBlocks(), total);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(NaPrivateHeapTest, ExhaustionThrowsInsteadOfNull) {
    NaPrivateHeap heap;
    EXPECT_THROW(heap.allocate(SIZE_MAX / 4), std::bad_alloc);
}
#endif
