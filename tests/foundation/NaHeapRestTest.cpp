// When the heap's free memory goes back to the system after work: only once the process has
// rested for the time asked after its last busy stretch, once per run of work, never while it
// keeps working or when it did no work; and that giving it back lowers the resident memory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/NaHeapRest.h"

namespace {

using HeapRestClock = NaHeapRestWatch::Clock;
constexpr std::chrono::seconds kHeapRest{20};
constexpr std::chrono::milliseconds kHeapTick{250};

// Looks every tick from `from` for `span`, the process using `share` of a processor meanwhile;
// returns the ticks at which the watch said to give the memory back (0 = the first look).
std::vector<int> heapRestLooks(NaHeapRestWatch& watch, HeapRestClock::time_point& now,
                               double& processor, std::chrono::milliseconds span, double share) {
    std::vector<int> said;
    for (int tick = 0; tick * kHeapTick < span; ++tick) {
        now += kHeapTick;
        processor += share * std::chrono::duration<double>(kHeapTick).count();
        if (watch.look(now, processor, kHeapRest)) said.push_back(tick);
    }
    return said;
}

}  // namespace

TEST(HeapRest, AQuietProcessKeepsItsHeap) {
    NaHeapRestWatch watch;
    HeapRestClock::time_point now{};
    double processor = 5.0;  // what the process used before the first look does not count
    EXPECT_FALSE(watch.look(now, processor, kHeapRest));
    EXPECT_TRUE(heapRestLooks(watch, now, processor, std::chrono::minutes(2), 0.02).empty());
}

TEST(HeapRest, WorkIsFollowedByOneTrimAfterTheRest) {
    NaHeapRestWatch watch;
    HeapRestClock::time_point now{};
    double processor = 0;
    watch.look(now, processor, kHeapRest);
    // An operation holds the idle timer for three seconds of work on four processors.
    now += std::chrono::seconds(3);
    processor += 12;
    EXPECT_FALSE(watch.look(now, processor, kHeapRest));
    // Quiet afterwards: nothing before the rest is over, then once, then nothing.
    const std::vector<int> said =
        heapRestLooks(watch, now, processor, std::chrono::minutes(2), 0.01);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0] + 1, kHeapRest / kHeapTick);
}

TEST(HeapRest, WorkRepeatedWithinTheRestPutsTheTrimOff) {
    NaHeapRestWatch watch;
    HeapRestClock::time_point now{};
    double processor = 0;
    watch.look(now, processor, kHeapRest);
    // The user repeats an operation every fifteen seconds, each taking two of them: the memory
    // stays with the process for all of them.
    for (int round = 0; round < 5; ++round) {
        now += std::chrono::seconds(2);
        processor += 2;
        EXPECT_FALSE(watch.look(now, processor, kHeapRest));
        EXPECT_TRUE(heapRestLooks(watch, now, processor, std::chrono::seconds(13), 0.01).empty());
    }
    // Then they stop, and it goes back once the rest is over.
    const std::vector<int> said =
        heapRestLooks(watch, now, processor, std::chrono::seconds(30), 0.0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0] + 1, (kHeapRest - std::chrono::seconds(13)) / kHeapTick);
}

TEST(HeapRest, ASteadyLoadCountsAsWork) {
    // A render running in the background uses the processors without ever holding the idle
    // timer: that is work too, and the memory goes back only after it ends.
    NaHeapRestWatch watch;
    HeapRestClock::time_point now{};
    double processor = 0;
    watch.look(now, processor, kHeapRest);
    EXPECT_TRUE(heapRestLooks(watch, now, processor, std::chrono::minutes(1), 3.0).empty());
    EXPECT_EQ(heapRestLooks(watch, now, processor, std::chrono::seconds(25), 0.0).size(), 1u);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
namespace {
double heapRestResidentMB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    return read ? static_cast<double>(resident) * 4096.0 / (1 << 20) : -1;
}
}  // namespace

TEST(HeapRest, TrimmingGivesFreeHeapMemoryBack) {
    // Every second block of 32 MB freed: the free ones lie between blocks in use, where the
    // allocator keeps them for reuse and nothing but a trim gives their pages back. (Small: on a
    // virtual machine every page brought in and given back costs a trap.)
    constexpr size_t kBlock = 64 << 10, kBlocks = 512;
    std::vector<char*> blocks(kBlocks);
    for (char*& b : blocks) {
        b = new char[kBlock];
        std::memset(b, 1, kBlock);
    }
    for (size_t i = 0; i < kBlocks; i += 2) {
        delete[] blocks[i];
        blocks[i] = nullptr;
    }
    const double before = heapRestResidentMB();
    if (before < 0) GTEST_SKIP() << "no /proc/self/statm";
    naTrimHeap();
    const double after = heapRestResidentMB();
    EXPECT_GT(before - after, 8.0) << before << " MB before, " << after << " MB after";
    for (char* b : blocks) delete[] b;
}
#endif
