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
// boxes lie side by side in one run of memory, which a query reads straight through. Boxes
// whose cells fall off the grids' range, or that arrive when the table is half full, go to one
// extra run that every query reads.
//
// Inserts are made by one thread at a time (the caller serialises them); any number of threads
// query meanwhile. A run only grows at its end (its count is raised once the box is written);
// a full run is copied into one twice its size, which takes its place, and the old one is kept,
// unchanged, for readers still in it. A box is complete before it can be found, and nothing is
// freed until the index is destroyed.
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
    struct Entry {
        float boxMax[3];
        float boxMin[3];
        int id;
    };
    // A run's header; its `capacity` boxes follow it in the same allocation.
    struct Run {
        std::atomic<uint32_t> count;
        uint32_t capacity;
        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
        const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    };
    static_assert(sizeof(Run) % alignof(Entry) == 0, "boxes follow the header aligned");
    static constexpr int kLevels = 15;

    bool cellOf(const float* p, int level, int64_t* cell) const;
    static uint64_t keyOf(int level, const int64_t* cell);
    size_t slotOf(uint64_t key) const;
    // A run with room for `capacity` boxes holding the boxes of `from` (if any); kept until
    // the index is destroyed. std::bad_alloc without memory.
    Run* newRun(const Run* from, uint32_t capacity);
    static void visit(const Run* run, const float* p, std::vector<int>& out);

    double m_origin[3] = {0, 0, 0};
    double m_cellSize[kLevels] = {};
    double m_inverseCellSize[kLevels] = {};
    size_t m_slotMask = 0;
    size_t m_slotsUsed = 0;  // writer only
    std::atomic<uint64_t>* m_keys = nullptr;    // 0: an empty slot
    std::atomic<const Run*>* m_runs = nullptr;  // null: a claimed cell without boxes yet
    std::atomic<const Run*> m_overflow{nullptr};
    std::atomic<uint32_t> m_levelsInUse{0};
    // Every run made, for the destructor; only the inserting thread touches it.
    std::vector<Run*> m_allRuns;
};
