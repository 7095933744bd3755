#pragma once

#include <cstddef>

// Storage for the parts a render makes by the million (the triangles of meshes and surfaces):
// carved one after the other from large blocks instead of one heap block each, which would cost
// a block header and the rounding of every part. The blocks are 2 MiB pages where the system
// gives them (naAllocateLargePages), else heap blocks of that size. A block goes back when the
// last part in it is released; a released part's room is not reused before that (parts are
// made together before a render and deleted together after it). Thread-safe.
//
// Under AddressSanitizer the parts take ordinary heap blocks, so that a use after delete is
// still caught.
namespace NaRTPartPool {

// Parts hold pointers, integers and doubles, nothing over-aligned: eight bytes apart is enough,
// and a part of 72 bytes then takes 72 rather than 80.
constexpr size_t kAlignment = 8;

void* allocate(size_t bytes);
void release(void* p) noexcept;
// Bytes held in blocks now (for measurements).
size_t heldBytes();

}  // namespace NaRTPartPool
