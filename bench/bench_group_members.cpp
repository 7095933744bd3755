// Group membership at growing sizes: n figures added to one group in one command, that
// command undone (n removals from the group) and redone (n additions again), and the figures
// removed from their group. Each of these finds every figure among the group's members, so a
// group that scanned its list per figure would grow as the square of n. Each size prints the
// processor time of every step and its growth over the size before.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewPoint.h"

namespace {

double groupMembersCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_GroupMembersGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const char* steps[] = {"add", "undo", "redo", "remove"};
    double seconds[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        CTalvixDoc doc;
        doc.SetHistoryLimit(true, 0);
        std::vector<int> all;
        for (int i = 0; i < n; ++i) {
            doc.m_figures.push_back(
                new Na3DViewPoint(Na3DPoint(i, 0, 0), doc.m_materials.front()));
            all.push_back(i);
        }
        Na3DViewFigureGroup* group = doc.GroupFigures({}, L"g");
        double start = groupMembersCpuSeconds();
        doc.AddFiguresToGroup(all, 0);
        seconds[0] = groupMembersCpuSeconds() - start;
        const bool added = group->memberCount() == static_cast<size_t>(n);
        start = groupMembersCpuSeconds();
        doc.OnUndo();
        seconds[1] = groupMembersCpuSeconds() - start;
        const bool undone = group->memberCount() == 0;
        start = groupMembersCpuSeconds();
        doc.OnRedo();
        seconds[2] = groupMembersCpuSeconds() - start;
        const bool redone = group->memberCount() == static_cast<size_t>(n);
        start = groupMembersCpuSeconds();
        doc.RemoveFiguresFromGroups(all);
        seconds[3] = groupMembersCpuSeconds() - start;
        if (!added || !undone || !redone || group->memberCount() != 0)
            state.SkipWithError("the group did not hold the figures expected");
    }
    static std::vector<std::pair<int, std::vector<double>>> previous;
    for (int s = 0; s < 4; ++s) {
        char growth[64] = "-";
        if (!previous.empty())
            std::snprintf(growth, sizeof growth, "x%.2f for x%.2f",
                          seconds[s] / previous.back().second[s],
                          static_cast<double>(n) / previous.back().first);
        std::printf("group %-7s n=%-7d %10.3f ms  growth %s\n", steps[s], n, 1000 * seconds[s],
                    growth);
        state.counters[std::string(steps[s]) + "_ms"] = 1000 * seconds[s];
    }
    std::fflush(stdout);
    previous.emplace_back(n, std::vector<double>(seconds, seconds + 4));
    benchReportGrowth(state, "group members", n, seconds[0] + seconds[1] + seconds[2] + seconds[3]);
}
BENCHMARK(BM_GroupMembersGrowth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
