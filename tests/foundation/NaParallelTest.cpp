#include "foundation/NaParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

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

}  // namespace naparalleltest
