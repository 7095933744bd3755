#pragma once
// The growth of a benchmark's time from one size to the next, for the benchmarks that run one
// family at growing sizes: each run reports its time against the previous size's as counters,
// so that a quadratic corner shows as a time ratio near the square of the size ratio; the
// processor time split into user and system time; and the resident memory a piece of work
// reaches and keeps.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// How a family of growing sizes runs: once at each size, timed by the benchmark itself (the
// growth counters above need the time of that one run), in milliseconds.
//   BENCHMARK(BM_Family)->Arg(1000)->Arg(3000)->Arg(10000)->Apply(benchGrowthRuns);
inline void benchGrowthRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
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

// The processor time of the whole process split into user and system time, the wall clock and
// the pages faulted in so far: pages the allocator gave back and a later step brings in again
// show as system time and faults.
struct BenchUsage {
    double user = 0, system = 0, wall = 0;
    double faults = 0;
    double processor() const { return user + system; }
};
inline BenchUsage benchUsageNow() {
    BenchUsage u;
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    u.user =
        static_cast<double>(r.ru_utime.tv_sec) + 1e-6 * static_cast<double>(r.ru_utime.tv_usec);
    u.system =
        static_cast<double>(r.ru_stime.tv_sec) + 1e-6 * static_cast<double>(r.ru_stime.tv_usec);
    u.faults = static_cast<double>(r.ru_minflt + r.ru_majflt);
    u.wall = benchClockSeconds(CLOCK_MONOTONIC);
    return u;
}
// What was used from `a` to `b`.
inline BenchUsage benchUsageBetween(const BenchUsage& a, const BenchUsage& b) {
    BenchUsage d;
    d.user = b.user - a.user;
    d.system = b.system - a.system;
    d.wall = b.wall - a.wall;
    d.faults = b.faults - a.faults;
    return d;
}

// The resident memory of the process in MB from a line of /proc/self/status ("VmRSS:",
// "VmHWM:"); 0 without /proc.
inline double benchStatusMB(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double mb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) mb = std::atof(line + n) / 1024.0;
    std::fclose(f);
    return mb;
}

// Sets the peak resident memory back to what the process holds now and returns that: the peak
// that work reaches above it is then benchPeakMB() less it.
inline double benchResetPeakMB() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return benchStatusMB("VmRSS:");
}
inline double benchPeakMB() { return benchStatusMB("VmHWM:"); }
