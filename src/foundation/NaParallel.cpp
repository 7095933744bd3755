/*
 * Counts usable processors from the Linux affinity mask, else from hardware_concurrency, whose 0
 * for unknown is raised to 1.
 */
#include "foundation/NaParallel.h"

#if defined(__linux__)
#include <sched.h>
#endif

std::size_t NaUsableProcessors() {
    std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cpus = static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
#endif
    return cpus;
}
