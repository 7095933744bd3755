#pragma once
// The growth of a benchmark's time from one size to the next, for the benchmarks that run one
// family at growing sizes: each run reports its time against the previous size's as counters,
// so that a quadratic corner shows as a time ratio near the square of the size ratio.

#include <benchmark/benchmark.h>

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
