#pragma once

// Waiting in a test for something another thread does. The limit is there only so that a hang
// ends as a failure instead of stopping the whole run: it is far beyond what a loaded machine
// (a parallel build beside the tests, or two processor cores) ever takes, so that reaching it
// says that the condition will not come, never that it came late. What a test asserts is the
// condition, never how long it took.

#include <chrono>
#include <thread>

namespace NaWaitUntil {

// What a test gives something it waits for before calling it a hang.
constexpr std::chrono::seconds kHangLimit{60};

// Polls `done` until it holds; false only when `limit` passed first.
template <class Done>
bool waitUntil(Done&& done, std::chrono::milliseconds limit = kHangLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The same limit in the milliseconds QTest::qWaitFor takes, for waits that let the event loop
// run.
constexpr int kHangLimitMs = static_cast<int>(kHangLimit.count() * 1000);

}  // namespace NaWaitUntil
