/*
 * Compares processor time with wall time to tell when the process has worked and then rested, and
 * trims the glibc heap once after each such run. One static watch, guarded by a mutex, carries the
 * readings from call to call.
 */
#include "platform/NaHeapRest.h"

#include <ctime>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The share of one processor above which a stretch counts as work: an idle window redrawing its
// status uses far less, an operation or a render far more.
constexpr double kBusyShare = 0.1;

double heapRestProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

bool NaHeapRestWatch::look(Clock::time_point now, double processorSeconds, Clock::duration rest) {
    if (seen_) {
        const double wall = std::chrono::duration<double>(now - lastLook_).count();
        // With looks 2 s apart, more than 0.2 s of processor time, summed over the threads, marks
        // the stretch busy. Rest then counts from this look, not from when the work ended.
        if (processorSeconds - lastProcessor_ > kBusyShare * wall) {
            workPending_ = true;
            lastBusy_ = now;
        }
    }
    settle(now, processorSeconds);
    if (!workPending_ || now - lastBusy_ < rest) return false;
    workPending_ = false;
    return true;
}

void NaHeapRestWatch::settle(Clock::time_point now, double processorSeconds) {
    seen_ = true;
    lastLook_ = now;
    lastProcessor_ = processorSeconds;
}

bool naTrimHeapAfterRest(std::chrono::steady_clock::duration rest) noexcept {
    static std::mutex lock;
    static NaHeapRestWatch watch;
    std::lock_guard<std::mutex> guard(lock);
    if (!watch.look(NaHeapRestWatch::Clock::now(), heapRestProcessorSeconds(), rest)) return false;
    naTrimHeap();
    // Reads both clocks again; with the readings from before the trim, its own cost could count as
    // busy and lead to another trim.
    watch.settle(NaHeapRestWatch::Clock::now(), heapRestProcessorSeconds());
    return true;
}

void naTrimHeap() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
