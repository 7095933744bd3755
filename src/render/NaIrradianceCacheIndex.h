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
// boxes lie side by side in one run of memory, which a query reads straight through. The table
// doubles before it gets more than half full. Boxes whose cells fall off the grids' range go to
// one extra run that every query reads.
//
// Inserts are made by one thread at a time (the caller serialises them); any number of threads
// query meanwhile. A run only grows at its end (its count is raised once the box is written);
// a full run is copied into one twice its size, which takes its place, and the old one is kept,
// unchanged, for readers still in it. A grown table likewise takes the old one's place, which
// stays readable. A box is complete before it can be found, and nothing is freed until the
// index is destroyed.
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

    // Asks for the memory an insert of this box would read and write (the table's slots of its
    // cells and the ends of their runs), without waiting for it and changing nothing: a caller
    // that serialises inserts calls it before taking its lock, so that the insert holding the
    // lock finds that memory in the caches. Any thread, at any time.
    void prefetchInsert(const float* boxMax, const float* boxMin) const;

    // Appends to `out` the identifiers of the boxes that contain `p` (min <= p <= max on every
    // axis), each once, in no particular order. Any number of threads, also during an insert.
    void query(const float* p, std::vector<int>& out) const;

    // What the index holds: the table's slots and those claimed by cells, the boxes in the run
    // every query reads, the box entries in the cells' and that run's current runs, and every
    // entry ever written (copies into grown runs included). Not during an insert.
    struct Usage {
        size_t tableSize = 0;
        size_t tableUsed = 0;
        size_t sharedBoxes = 0;
        size_t entries = 0;
        size_t entriesWritten = 0;
    };
    Usage usage() const;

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

    // The hash table of cells: slot s holds the key of a cell (0: empty) and its run (null: a
    // claimed cell without boxes yet). Every table made is on one list (through `older`).
    struct Table {
        size_t mask = 0;
        std::atomic<uint64_t>* keys = nullptr;
        std::atomic<const Run*>* runs = nullptr;
        Table* older = nullptr;
        ~Table();
    };
    // An empty table of `size` (a power of two) slots. std::bad_alloc without memory.
    static Table* newTable(size_t size);
    // Makes the current table room for `more` cells beyond those claimed, at most half full:
    // a larger copy takes its place. std::bad_alloc (nothing changed) without memory.
    void reserveSlots(size_t more);

    bool cellOf(const float* p, int level, int64_t* cell) const;
    // The level an insert puts a box on and its cells there (lo..hi on each axis); the count of
    // cells, 0 for a box that goes to the run every query reads (or is not finite).
    int cellsOfBox(const float* boxMax, const float* boxMin, int& level, int64_t* lo,
                   int64_t* hi) const;
    static uint64_t keyOf(int level, const int64_t* cell);
    static size_t slotOf(uint64_t key, size_t mask);
    // A run with room for `capacity` boxes holding the boxes of `from` (if any); kept until
    // the index is destroyed. std::bad_alloc without memory.
    Run* newRun(const Run* from, uint32_t capacity);
    // `bytes` of the blocks the runs are cut from, aligned for a run. The runs of a render add
    // up to megabytes, made while the other render threads wait for the values to be joined:
    // memory taken piece by piece from the heap would be brought in a 4 KiB page at a time, each
    // page a trap into the system, where a large page is one trap for 2 MiB and a block kept
    // from the last render none. std::bad_alloc without memory.
    void* takeRunMemory(size_t bytes);
    static void visit(const Run* run, const float* p, std::vector<int>& out);

    double m_origin[3] = {0, 0, 0};
    double m_cellSize[kLevels] = {};
    double m_inverseCellSize[kLevels] = {};
    std::atomic<const Table*> m_table{nullptr};
    std::atomic<const Run*> m_overflow{nullptr};
    std::atomic<uint32_t> m_levelsInUse{0};
    // The inserting thread's own: the newest table (head of its list), the blocks the runs
    // are cut from and what is left of the last one, the slots claimed in the current table and
    // the entries written.
    Table* m_newestTable = nullptr;
    struct Block {
        void* memory;
        size_t bytes;
    };
    std::vector<Block> m_blocks;
    char* m_blockFree = nullptr;
    size_t m_blockLeft = 0;
    size_t m_slotsUsed = 0;
    size_t m_entriesWritten = 0;
};
