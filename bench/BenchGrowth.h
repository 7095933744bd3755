#pragma once
// The growth of a benchmark's time from one size to the next, for the benchmarks that run one
// family at growing sizes: each run reports its time against the previous size's as counters,
// so that a quadratic corner shows as a time ratio near the square of the size ratio.

#include <benchmark/benchmark.h>
#include <time.h>

#include <map>
#include <string>

// Records `seconds` for `size` in the family `family` and sets the counters "size_ratio" and
// "time_ratio" against the last size recorded for that family (none for the first).
inline void benchReportGrowth(benchmark::State& state, const std::string& family, double size,
                              double seconds) {
    struct Last {
        double size = 0, seconds = 0;
    };
    static std::map<std::string, Last> last;
    Last& l = last[family];
    if (l.size > 0 && l.seconds > 0 && size > l.size) {
        state.counters["size_ratio"] = size / l.size;
        state.counters["time_ratio"] = seconds / l.seconds;
    }
    l = Last{size, seconds};
}

// Processor seconds used so far by the whole process (every thread) and by the calling thread:
// growth is read from processor time, since the machines that run benchmarks may be shared.
inline double benchClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
inline double benchProcessSeconds() { return benchClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double benchThreadSeconds() { return benchClockSeconds(CLOCK_THREAD_CPUTIME_ID); }
