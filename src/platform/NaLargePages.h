#pragma once

#include <chrono>
#include <cstddef>

// Memory for large structures built at once: the tags of a big triangle solid, the arrays a
// file reader fills. The first write to every 4 KiB page of fresh memory traps into the system,
// and on virtual machines that trap costs far more than the work done in the page (a 10^6-
// triangle solid touches some 40,000 pages). Large blocks are therefore taken, where the system
// allows it, in 2 MiB pages: one trap per 2 MiB. Elsewhere these calls fall back to plain memory
// and advice that does nothing.

constexpr std::size_t kNaLargePage = std::size_t{2} << 20;

// Asks for 2 MiB pages in the whole 2 MiB pages that lie inside [p, p + bytes), for the parts
// not written yet. Any anonymous memory (a vector's storage after its reserve) may be advised;
// blocks below a few large pages are left alone, where the gain is nil.
void naAdviseLargePages(const void* p, std::size_t bytes) noexcept;

// Writes a zero to every 4 KiB page of [p, p + bytes), its last byte included, so that the
// system brings the pages in now, on the calling thread, rather than at the first write of
// whatever pass fills them later. For memory whose contents do not matter yet.
void naBringIn(void* p, std::size_t bytes) noexcept;

// A block of `bytes` bytes (rounded up to kNaLargePage) aligned to kNaLargePage, advised as
// above; null when the system gives none. Returned with naFreeLargePages and the same size.
// Its contents are undefined: returned blocks are kept in the process (up to
// naLargePageCacheLimit() bytes in all) and handed out again for requests of the same size
// (already in memory, not cleared). Thread-safe.
// With `reused` given, it is set to whether the block is such a kept one, whose pages were
// written before (a caller that brings fresh memory in ahead of use can leave it alone).
void* naAllocateLargePages(std::size_t bytes, bool* reused = nullptr) noexcept;
void naFreeLargePages(void* p, std::size_t bytes) noexcept;

// How much returned memory the process keeps at most: an eighth of the physical memory, at least
// 256 MiB and at most 2 GiB. A kept block left unused for naLargePageIdleLimit goes back to the
// system at the next call of this interface.
std::size_t naLargePageCacheLimit() noexcept;
constexpr std::chrono::seconds naLargePageIdleLimit{20};
// The bytes kept now.
std::size_t naLargePageCacheBytes() noexcept;
// The bytes of the blocks naAllocateLargePages has taken anew from the system so far (not kept
// ones): a structure built again at the same size adds nothing here.
std::size_t naLargePageFreshBytes() noexcept;
// Gives back to the system every kept block that has been unused for at least `idle`
// (everything with zero).
void naReleaseIdleLargePages(std::chrono::steady_clock::duration idle) noexcept;
