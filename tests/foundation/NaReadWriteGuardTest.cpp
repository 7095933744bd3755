#include "platform/NaReadWriteGuard.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/NaWaitUntil.h"

namespace {

// Whether thread `tid` of this process sleeps in the kernel, as a thread waiting for a lock does
// (its state in /proc is "S"); false once it has ended.
bool threadSleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The state follows the command name, which is in parentheses and may hold blanks.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// A guard that lets everyone in: the negative control that shows the harness detects a writer
// beside readers.
struct OpenDoor {
    void lockForWrite() {}
    void unlockWrite() {}
    void registerReader() {}
    void releaseReader() {}
};

struct Outcome {
    bool overlapSeen = false;  // a writer and a reader were inside at the same time
    bool tornRead = false;     // a reader saw a half-written record
    long reads = 0;
};

// Eight readers check a record that the writer rewrites slot by slot; `plain` is ordinary data
// that only the guard protects (ThreadSanitizer reports it if the guard orders nothing).
template <class Guard>
Outcome hammer(Guard& guard, int writes, int* plain) {
    std::array<std::atomic<int>, 32> record{};
    std::atomic<int> readersInside{0}, writersInside{0};
    std::atomic<bool> overlap{false}, torn{false}, stop{false};
    std::atomic<long> reads{0};

    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                guard.registerReader();
                readersInside.fetch_add(1);
                if (writersInside.load() != 0) overlap = true;
                const int first = record[0].load(std::memory_order_relaxed);
                for (auto& slot : record)
                    if (slot.load(std::memory_order_relaxed) != first) torn = true;
                if (plain && *plain != first) torn = true;
                readersInside.fetch_sub(1);
                guard.releaseReader();
                reads.fetch_add(1);
            }
        });
    std::thread writer([&] {
        // Stops early once a fault is seen: the outcome is known then.
        for (int k = 1; k <= writes && !overlap.load() && !torn.load(); ++k) {
            guard.lockForWrite();
            writersInside.fetch_add(1);
            if (readersInside.load() != 0) overlap = true;
            for (auto& slot : record) {
                slot.store(k, std::memory_order_relaxed);
                if ((k & 7) == 0) std::this_thread::yield();
            }
            if (plain) *plain = k;
            writersInside.fetch_sub(1);
            guard.unlockWrite();
        }
    });
    writer.join();
    stop = true;
    for (auto& r : readers) r.join();
    return {overlap.load(), torn.load(), reads.load()};
}

}  // namespace

TEST(NaReadWriteGuardTest, WriterNeverBesideReaders) {
    NaReadWriteGuard guard;
    int plain = 0;
    const Outcome o = hammer(guard, 3000, &plain);
    EXPECT_FALSE(o.overlapSeen);
    EXPECT_FALSE(o.tornRead);
    EXPECT_GT(o.reads, 0);
    EXPECT_EQ(plain, 3000);  // every write ran
    EXPECT_EQ(guard.readerCount(), 0);
}

TEST(NaReadWriteGuardTest, HarnessDetectsAnOpenDoor) {
    OpenDoor none;
    const Outcome o = hammer(none, 500, nullptr);
    EXPECT_TRUE(o.overlapSeen || o.tornRead);
}

TEST(NaReadWriteGuardTest, WaitingWriterHoldsBackNewReaders) {
    NaReadWriteGuard guard;
    std::mutex logMutex;
    std::vector<char> log;
    auto note = [&](char c) {
        std::lock_guard<std::mutex> l(logMutex);
        log.push_back(c);
    };

    guard.registerReader();  // reader A, present before the writer
    EXPECT_EQ(guard.readerCount(), 1);
    std::atomic<pid_t> b{0};  // reader B's thread
    // Reader B, held back, sleeps on the guard; were it let through, it would note 'B' at once.
    auto bHeldOrThrough = [&] {
        const pid_t t = b.load();
        if (t == 0) return false;
        if (threadSleeps(t)) return true;
        std::lock_guard<std::mutex> l(logMutex);
        return std::find(log.begin(), log.end(), 'B') != log.end();
    };
    std::thread writer([&] {
        guard.lockForWrite();
        note('W');
        // B stays held while the writer is in.
        EXPECT_TRUE(NaWaitUntil::waitUntil(bHeldOrThrough));
        note('w');
        guard.unlockWrite();
    });
    // The writer is in and waits for A; a reader arriving now queues behind it.
    ASSERT_TRUE(NaWaitUntil::waitUntil([&] { return guard.writerIn(); }));
    std::thread readerB([&] {
        b = static_cast<pid_t>(syscall(SYS_gettid));
        guard.registerReader();
        note('B');
        guard.releaseReader();
    });
    ASSERT_TRUE(NaWaitUntil::waitUntil(bHeldOrThrough));
    {
        std::lock_guard<std::mutex> l(logMutex);
        EXPECT_TRUE(log.empty()) << "neither the writer nor the late reader may pass reader A";
    }
    EXPECT_EQ(guard.readerCount(), 1);
    guard.releaseReader();  // A leaves: the writer goes first, then B
    writer.join();
    readerB.join();
    EXPECT_EQ(std::string(log.begin(), log.end()), "WwB");
    EXPECT_EQ(guard.readerCount(), 0);
}

TEST(NaReadWriteGuardTest, WriterMayNestOnItsOwnThread) {
    NaReadWriteGuard guard;
    guard.lockForWrite();
    guard.lockForWrite();    // a writer operation calling another
    guard.registerReader();  // and a reader operation
    EXPECT_EQ(guard.readerCount(), 1);
    guard.releaseReader();
    guard.unlockWrite();
    guard.unlockWrite();

    // Afterwards another thread can write and read.
    std::thread t([&] { NaWriteLock w(guard); });
    t.join();
    {
        NaReadLock r(guard);
        EXPECT_EQ(guard.readerCount(), 1);
    }
    EXPECT_EQ(guard.readerCount(), 0);
}

TEST(NaReadWriteGuardTest, ReadersDoNotExcludeEachOther) {
    NaReadWriteGuard guard;
    std::atomic<int> inside{0}, peak{0}, arrived{0};
    // Stay until all four are inside; readers that excluded each other would come one at a
    // time, so the limit is shared, and a failure ends within it instead of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + NaWaitUntil::kHangLimit;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            NaReadLock r(guard);
            const int now = inside.fetch_add(1) + 1;
            arrived.fetch_add(1);
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            NaWaitUntil::waitUntil(
                [&] { return arrived.load() == 4 || std::chrono::steady_clock::now() > giveUp; });
            inside.fetch_sub(1);
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(peak.load(), 4);
}
