#include "foundation/NaParallel.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/NaVectorState.h"
#include "support/NaUpperVectorState.h"

namespace naparalleltest {

// Every item is visited exactly once whatever the split of work among threads.
TEST(NaParallel, VisitsEveryItemOnceForEveryThreadCountAndGrain) {
    struct Case { std::size_t n, grain, threads; };
    const Case cases[] = {{0, 1, 4}, {1, 1, 4}, {7, 3, 0}, {1000, 1, 8}, {1000, 64, 3},
                          {4097, 256, 2}, {100, 1000, 8}, {5000, 7, 1}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> visits(c.n);
        NaParallelFor(c.n, c.grain, c.threads, [&](std::size_t i) { visits[i].fetch_add(1); });
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_EQ(visits[i].load(), 1) << "n " << c.n << " grain " << c.grain << " item " << i;
    }
}

// Blocks cover [begin, end) exactly: each block starts where its number says, none is longer than
// the block size, only the last is shorter, and every item falls in one block.
TEST(NaParallel, BlocksCoverTheRangeOnceWithOnlyTheLastShorter) {
    struct Case {
        std::size_t begin, end, block, threads;
    };
    const Case cases[] = {{0, 0, 16, 4},  {5, 5, 16, 4},  {9, 3, 4, 4},         {0, 1, 16, 4},
                          {0, 64, 16, 3}, {3, 70, 16, 0}, {100, 1125, 1024, 8}, {7, 20, 0, 2}};
    for (const Case& c : cases) {
        const std::size_t n = c.end > c.begin ? c.end - c.begin : 0;
        const std::size_t block = std::max<std::size_t>(c.block, 1);
        std::vector<std::atomic<int>> visits(n);
        std::atomic<bool> misplaced{false};
        NaParallelForBlocks(
            c.begin, c.end, c.block, c.threads, [&](std::size_t first, std::size_t last) {
                const bool aligned = (first - c.begin) % block == 0;
                const bool sized = last - first == std::min(block, c.end - first) && last > first;
                if (!aligned || !sized) misplaced = true;
                for (std::size_t i = first; i < last; ++i) visits[i - c.begin].fetch_add(1);
            });
        EXPECT_FALSE(misplaced) << "range " << c.begin << ".." << c.end << " block " << c.block;
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(visits[i].load(), 1) << "range " << c.begin << ".." << c.end << " item " << i;
    }
}

// A failing item reaches the caller as its own exception once every thread has ended, and no
// run is started after it.
TEST(NaParallel, ForwardsTheFirstExceptionAndStopsTakingWork) {
    std::atomic<std::size_t> done{0};
    EXPECT_THROW(NaParallelFor(100000, 16, 4,
                               [&](std::size_t i) {
                                   if (i == 50) throw std::runtime_error("item 50");
                                   done.fetch_add(1);
                               }),
                 std::runtime_error);
    EXPECT_LT(done.load(), 100000u - 1);
    // The default overload forwards too.
    EXPECT_THROW(NaParallelFor(10, 1, [](std::size_t) { throw std::logic_error("any"); }),
                 std::logic_error);
}

// A range [first, last) split into halves until a task holds at most `leaf` items.
struct Range {
    std::size_t first, last;
};

// Every item of a task tree is visited exactly once, and the call returns only after the last
// task has run: also when a task hands out its halves only after a pause, so that the other
// threads find nothing waiting while it still runs, and when the halves are uneven.
TEST(NaParallel, TaskTreesRunEveryTaskOnceBeforeReturning) {
    struct Case {
        std::size_t n, leaf, threads;
        bool pause, uneven;
    };
    const Case cases[] = {{1, 1, 4, false, false},   {1000, 1, 8, false, false},
                          {5000, 7, 3, false, true}, {64, 1, 8, true, false},
                          {300, 4, 0, true, true},   {2000, 16, 1, false, true}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> visits(c.n);
        NaParallelTasks(Range{0, c.n}, c.threads, [&](const Range& r, auto&& spawn) {
            if (r.last - r.first <= c.leaf) {
                for (std::size_t i = r.first; i < r.last; ++i) visits[i].fetch_add(1);
                return;
            }
            if (c.pause) std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::size_t mid =
                c.uneven ? r.first + 1 + (r.last - r.first) / 5 : r.first + (r.last - r.first) / 2;
            spawn(Range{r.first, mid});
            spawn(Range{mid, r.last});
        });
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_EQ(visits[i].load(), 1)
                << "n " << c.n << " threads " << c.threads << " item " << i;
    }
}

// On one thread every task runs on the calling thread; a failing task reaches the caller as its
// own exception once every thread has ended, and the tasks waiting then are skipped.
TEST(NaParallel, TaskTreesStayOnTheCallerAloneAndForwardTheFirstException) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    NaParallelTasks(Range{0, 256}, 1, [&](const Range& r, auto&& spawn) {
        if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
        if (r.last - r.first < 2) return;
        spawn(Range{r.first, (r.first + r.last) / 2});
        spawn(Range{(r.first + r.last) / 2, r.last});
    });
    EXPECT_EQ(elsewhere.load(), 0);

    // The root hands out its leaves, then fails: on one thread none of them runs after it; on
    // several, those already taken may.
    for (std::size_t threads : {1u, 4u}) {
        std::atomic<int> leaves{0};
        EXPECT_THROW(NaParallelTasks(Range{0, 100}, threads,
                                     [&](const Range& r, auto&& spawn) {
                                         if (r.last - r.first == 1) {
                                             leaves.fetch_add(1);
                                             return;
                                         }
                                         for (std::size_t i = r.first; i < r.last; ++i)
                                             spawn(Range{i, i + 1});
                                         throw std::runtime_error("root");
                                     }),
                     std::runtime_error)
            << threads;
        if (threads == 1) {
            EXPECT_EQ(leaves.load(), 0);
        }
    }
}

#if defined(__linux__)
// A process bound to one processor gains nothing from helper threads, which would only take
// turns with the caller: every default thread count runs the work on the calling thread alone.
TEST(NaParallel, AProcessBoundToOneProcessorRunsOnTheCallingThread) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(NaUsableProcessors(), 1u);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    const auto note = [&] {
        if (std::this_thread::get_id() != caller) ++elsewhere;
    };
    NaParallelFor(1000, 1, [&](std::size_t) { note(); });
    NaParallelFor(1000, 1, 0, [&](std::size_t) { note(); });
    NaParallelTasks(0, 0, [&](int depth, auto&& spawn) {
        if (depth < 4) {
            spawn(depth + 1);
            spawn(depth + 1);
        }
        note();
    });
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(elsewhere.load(), 0);
}
#endif

#if defined(__x86_64__)
// A caller whose upper register halves are live (as a library's AVX code can leave them) must
// not hand them to the threads it starts: they would slow every vector instruction there.
TEST(NaParallel, ThreadsStartWithoutTheCallersUpperVectorState) {
    if (!upperStateReadable()) GTEST_SKIP() << "the processor does not report its register state";
    std::atomic<int> dirty{0}, runs{0};
    const auto check = [&] {
        dirty += upperStateInUse() ? 1 : 0;
        ++runs;
    };
    ASSERT_TRUE(makeUpperStateDirty());
    NaParallelFor(64, 1, 4, [&](std::size_t) { check(); });
    ASSERT_TRUE(makeUpperStateDirty());
    NaParallelTasks(0, 4, [&](int depth, auto&& spawn) {
        if (depth < 3) {
            spawn(depth + 1);
            spawn(depth + 1);
        }
        check();
    });
    ASSERT_TRUE(makeUpperStateDirty());
    NaRunBeside(check, [] {});
    NaClearUpperVectorState();
    EXPECT_FALSE(upperStateInUse());
    EXPECT_EQ(dirty.load(), 0) << "of " << runs.load() << " runs";
}
#endif

}  // namespace naparalleltest
