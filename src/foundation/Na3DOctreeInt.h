#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Na3DOctree.h"

// The policy of the ray tracer's integer octree: its own heap, and a depth limit of log base 4
// of (stored entries + 1), so that a node at depth d splits once n + 1 > 4^d.
struct Na3DOctreeIntPolicy {
    template <class T>
    using InsertArg = T;  // identifiers are passed by value
    static NaPrivateHeap& heap() { return NaPrivateHeap::octreeIntHeap(); }
    static bool maySplit(uint32_t n, int depth) {
        return depth < 16 && uint64_t(n) + 1 > (uint64_t(1) << (2 * depth));
    }
};

using Na3DOctreeInt_Node = Na3DOctree_Node<int>;

// Octree of 32-bit identifiers used by the ray tracer: render threads insert boxes (writers) and
// look up by point (readers) concurrently. Same structure, queries and guard as Na3DOctree<int>;
// its nodes and the object itself live on the integer-octree heap.
class Na3DOctreeInt : public Na3DOctreeBase<int, Na3DOctreeIntPolicy> {
public:
    using Na3DOctreeBase<int, Na3DOctreeIntPolicy>::Na3DOctreeBase;

    static void* operator new(std::size_t bytes) {
        return NaPrivateHeap::octreeIntHeap().allocate(bytes);
    }
    static void operator delete(void* p, std::size_t bytes) noexcept {
        NaPrivateHeap::octreeIntHeap().deallocate(p, bytes);
    }
};
