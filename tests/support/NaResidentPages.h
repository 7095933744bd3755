#pragma once

// Whether memory is in place: the pages of a range that the system has brought in (Linux's
// mincore), asked of the memory itself rather than counted as traps while it is written, which
// other threads, the system's own page handling and a loaded machine all add to.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NaResidentPages {

// The pages of the system's page size overlapping [p, p + bytes) that are not in memory now
// (-1 when the system cannot say).
inline long missing(const void* p, std::size_t bytes) {
    if (bytes == 0) return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
    std::vector<unsigned char> in((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return -1;
    long out = 0;
    for (unsigned char c : in) out += (c & 1) ? 0 : 1;
    return out;
}

}  // namespace NaResidentPages
