#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The boxes of the irradiance cache's records (a record's position +- its radius), found by
// point. Every hit of a render looks here, from every render thread, while new records arrive
// now and then; a lookup therefore takes no lock and touches no shared counter.
//
// Layout: uniform grids of cells, each level twice the cell size of the one below. A box goes
// to the finest level whose cells are at least half as wide as the box, so that it meets at
// most 3 x 3 x 3 cells there, and is entered in each of them. A point query looks at one cell per
// level in use. Cells live in one open-addressing hash table keyed by (level, cell); a cell's
// boxes form a list that only grows at its head. Boxes whose cells fall off the grids' range,
// or that arrive when the table is half full, go to one extra list that every query walks.
//
// Inserts are made by one thread at a time (the caller serialises them); any number of threads
// query meanwhile. A box is complete before it can be found, and nothing moves or is removed
// until the index is destroyed.
class NaIrradianceCacheIndex {
public:
    // `boxMax`, `boxMin`: the region where most boxes lie (it sets the cell sizes; boxes outside
    // it are still found). `expected`: the number of boxes expected, for the table's size.
    NaIrradianceCacheIndex(const float* boxMax, const float* boxMin, size_t expected);
    NaIrradianceCacheIndex(const NaIrradianceCacheIndex&) = delete;
    NaIrradianceCacheIndex& operator=(const NaIrradianceCacheIndex&) = delete;
    ~NaIrradianceCacheIndex();

    // Enters identifier `id` with the box [boxMin, boxMax]. One inserting thread at a time.
    // False (nothing entered) for a box that is not finite or whose max is below its min;
    // std::bad_alloc (nothing entered) without memory.
    bool insert(const float* boxMax, const float* boxMin, int id);

    // Appends to `out` the identifiers of the boxes that contain `p` (min <= p <= max on every
    // axis), each once, in no particular order. Any number of threads, also during an insert.
    void query(const float* p, std::vector<int>& out) const;

private:
    struct Link {
        float boxMax[3];
        float boxMin[3];
        int id;
        const Link* next;
    };
    static constexpr int kLevels = 15;
    static constexpr int kLinksPerBlock = 4096;

    bool cellOf(const float* p, int level, int64_t* cell) const;
    static uint64_t keyOf(int level, const int64_t* cell);
    size_t slotOf(uint64_t key) const;
    Link* newLink();
    static void visit(const Link* link, const float* p, std::vector<int>& out);

    double m_origin[3] = {0, 0, 0};
    double m_cellSize[kLevels] = {};
    double m_inverseCellSize[kLevels] = {};
    size_t m_slotMask = 0;
    size_t m_slotsUsed = 0;  // writer only
    std::atomic<uint64_t>* m_keys = nullptr;    // 0: an empty slot
    std::atomic<const Link*>* m_heads = nullptr;
    std::atomic<const Link*> m_overflow{nullptr};
    std::atomic<uint32_t> m_levelsInUse{0};
    // Link storage: blocks that only the inserting thread touches.
    std::vector<Link*> m_blocks;
    int m_linksLeft = 0;
};
