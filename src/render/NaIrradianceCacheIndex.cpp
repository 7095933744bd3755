#include "render/NaIrradianceCacheIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/NaHashMix.h"
#include "foundation/NaParallel.h"
#include "platform/NaLargePages.h"

namespace {

// Cell coordinates are kept within +-2^19 so that a level and three of them fit one 64-bit key.
constexpr double kCellRange = double(1 << 19);

size_t tableSlots(size_t expected) {
    // A box meets at most 27 cells, but neighbouring boxes share most of theirs: a render's
    // cache holds about one cell for every seven to ten boxes. The table starts at a slot for
    // every fourth box expected and doubles when more cells come, so that the slots every
    // look-up reads stay few enough to be found in the caches (a table sized for the worst case
    // spreads them over tens of megabytes, and every look-up and insert waits on memory).
    const size_t want = std::clamp<size_t>(expected, 64, size_t(1) << 17) / 4;
    size_t slots = 1024;
    while (slots < want) slots *= 2;
    return slots;
}

// Whether the index can hold the box: finite corners, the maximum nowhere below the minimum.
bool usableBox(const float* boxMax, const float* boxMin) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(boxMax[k]) || !std::isfinite(boxMin[k]) || boxMax[k] < boxMin[k])
            return false;
    return true;
}

}  // namespace

NaIrradianceCacheIndex::NaIrradianceCacheIndex(const float* boxMax, const float* boxMin,
                                               size_t expected) {
    double extent = 0;
    for (int k = 0; k < 3; ++k) {
        const double lo = double(boxMin[k]), hi = double(boxMax[k]);
        m_origin[k] = std::isfinite(lo) ? lo : 0.0;
        if (std::isfinite(hi - lo)) extent = std::max(extent, hi - lo);
    }
    if (!(extent > 0)) extent = 1;
    // The finest cells are 1/256 of the region; fifteen levels reach 64 times its size.
    double size = extent / 256;
    for (int l = 0; l < kLevels; ++l) {
        m_cellSize[l] = size;
        m_inverseCellSize[l] = 1.0 / size;
        size *= 2;
    }
    m_newestTable = newTable(tableSlots(expected));
    m_table.store(m_newestTable, std::memory_order_release);
}

NaIrradianceCacheIndex::~NaIrradianceCacheIndex() {
    for (Table* t = m_newestTable; t;) {
        Table* older = t->older;
        delete t;
        t = older;
    }
    // The runs need no destruction; their blocks go back for the next render.
    for (const Block& b : m_blocks) naFreeLargePages(b.memory, b.bytes);
}

NaIrradianceCacheIndex::Table::~Table() {
    delete[] keys;
    delete[] runs;
}

NaIrradianceCacheIndex::Table* NaIrradianceCacheIndex::newTable(size_t slots) {
    std::unique_ptr<Table> table(new Table);
    table->mask = slots - 1;
    table->keys = new std::atomic<uint64_t>[slots];
    table->runs = new std::atomic<const Run*>[slots];
    // A large table is cleared on several threads: the render waits for it.
    constexpr size_t kGrain = size_t(1) << 16;
    NaParallelFor((slots + kGrain - 1) / kGrain, 1, [&](size_t piece) {
        const size_t first = piece * kGrain, last = std::min(slots, first + kGrain);
        for (size_t s = first; s < last; ++s) {
            table->keys[s].store(0, std::memory_order_relaxed);
            table->runs[s].store(nullptr, std::memory_order_relaxed);
        }
    });
    return table.release();
}

void NaIrradianceCacheIndex::reserveSlots(size_t more) {
    const Table* current = m_newestTable;
    size_t slots = current->mask + 1;
    while (m_slotsUsed + more > slots / 2) slots *= 2;
    if (slots == current->mask + 1) return;
    // The claimed slots move to a table twice (or more) the size; their runs are shared with
    // the old table, which readers that started in it go on reading.
    Table* grown = newTable(slots);
    for (size_t s = 0; s <= current->mask; ++s) {
        const uint64_t key = current->keys[s].load(std::memory_order_relaxed);
        if (key == 0) continue;
        size_t t = slotOf(key, grown->mask);
        while (grown->keys[t].load(std::memory_order_relaxed) != 0) t = (t + 1) & grown->mask;
        grown->keys[t].store(key, std::memory_order_relaxed);
        grown->runs[t].store(current->runs[s].load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
    }
    grown->older = m_newestTable;
    m_newestTable = grown;
    m_table.store(grown, std::memory_order_release);
}

bool NaIrradianceCacheIndex::cellOf(const float* p, int level, int64_t* cell) const {
    // The same arithmetic for a box's corners and for a query point: it is monotone, so the
    // cell of a point inside a box lies between the cells of the box's corners.
    for (int k = 0; k < 3; ++k) {
        const double f = (double(p[k]) - m_origin[k]) * m_inverseCellSize[level];
        if (!(f >= -kCellRange && f < kCellRange)) return false;
        cell[k] = int64_t(std::floor(f));
    }
    return true;
}

uint64_t NaIrradianceCacheIndex::keyOf(int level, const int64_t* cell) {
    // The level counts from 1 so that no key is 0, the mark of an empty slot.
    const auto field = [](int64_t c) { return uint64_t(c + (int64_t(1) << 19)) & 0xFFFFFu; };
    return (uint64_t(level + 1) << 60) | (field(cell[0]) << 40) | (field(cell[1]) << 20) |
           field(cell[2]);
}

size_t NaIrradianceCacheIndex::slotOf(uint64_t key, size_t mask) {
    return size_t(naMix64(key)) & mask;
}

void* NaIrradianceCacheIndex::takeRunMemory(size_t bytes) {
    // Runs start on 16-byte boundaries (a header and the first box in one cache line).
    bytes = (bytes + 15) & ~size_t(15);
    if (bytes > m_blockLeft) {
        const size_t size = std::max(kNaLargePage, (bytes + kNaLargePage - 1) & ~(kNaLargePage - 1));
        m_blocks.reserve(m_blocks.size() + 1);
        void* memory = naAllocateLargePages(size);
        if (!memory) throw std::bad_alloc();
        m_blocks.push_back(Block{memory, size});
        m_blockFree = static_cast<char*>(memory);
        m_blockLeft = size;
    }
    void* run = m_blockFree;
    m_blockFree += bytes;
    m_blockLeft -= bytes;
    return run;
}

NaIrradianceCacheIndex::Run* NaIrradianceCacheIndex::newRun(const Run* from, uint32_t capacity) {
    Run* run = new (takeRunMemory(sizeof(Run) + sizeof(Entry) * size_t(capacity))) Run;
    run->capacity = capacity;
    const uint32_t n = from ? from->count.load(std::memory_order_relaxed) : 0;
    if (n > 0) std::copy(from->entries(), from->entries() + n, run->entries());
    m_entriesWritten += n;
    run->count.store(n, std::memory_order_relaxed);
    return run;
}

int NaIrradianceCacheIndex::cellsOfBox(const float* boxMax, const float* boxMin, int& level,
                                       int64_t* lo, int64_t* hi) const {
    double width = 0;
    for (int k = 0; k < 3; ++k) width = std::max(width, double(boxMax[k]) - double(boxMin[k]));
    // Cells of at least half the box's width: it meets at most 3 x 3 x 3 of them, and a query
    // in one of them passes over few boxes that do not hold its point.
    level = 0;
    while (level < kLevels && 2 * m_cellSize[level] < width) ++level;
    int cells = 0;
    if (level < kLevels && cellOf(boxMin, level, lo) && cellOf(boxMax, level, hi)) {
        cells = int((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1));
        // Rounding can stretch a box over a fourth cell on an axis; more is not expected.
        if (cells > 64) cells = 0;
    }
    return cells;
}

void NaIrradianceCacheIndex::prefetchInsert(const float* boxMax, const float* boxMin) const {
    if (!usableBox(boxMax, boxMin)) return;
    int level = 0;
    int64_t lo[3], hi[3];
    const int cells = cellsOfBox(boxMax, boxMin, level, lo, hi);
    if (cells == 0) return;
    // Only reads, as a query does: the table and the runs found may be replaced meanwhile,
    // which costs the insert its head start and nothing else.
    const Table* table = m_table.load(std::memory_order_acquire);
    int64_t c[3];
    for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2])
        for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1])
            for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                const uint64_t key = keyOf(level, c);
                for (size_t s = slotOf(key, table->mask);; s = (s + 1) & table->mask) {
                    const uint64_t k = table->keys[s].load(std::memory_order_acquire);
                    if (k == 0) break;
                    if (k == key) {
                        const Run* run = table->runs[s].load(std::memory_order_acquire);
                        if (run) {
                            const uint32_t n = run->count.load(std::memory_order_acquire);
                            __builtin_prefetch(run->entries() + std::min(n, run->capacity - 1), 1);
                        } else {
                            __builtin_prefetch(&table->runs[s], 1);
                        }
                        break;
                    }
                }
            }
}

bool NaIrradianceCacheIndex::insert(const float* boxMax, const float* boxMin, int id) {
    if (!usableBox(boxMax, boxMin)) return false;
    int level = 0;
    int64_t lo[3], hi[3];
    const int cells = cellsOfBox(boxMax, boxMin, level, lo, hi);
    // The table grows first: a failure leaves the box out altogether.
    if (cells > 0) reserveSlots(size_t(cells));
    Table* const table = m_newestTable;
    Entry entry;
    std::copy(boxMax, boxMax + 3, entry.boxMax);
    std::copy(boxMin, boxMin + 3, entry.boxMin);
    entry.id = id;
    // A run with room for one more box, copied into a larger one when full; the new run is
    // complete before it takes the old one's place.
    auto append = [&](std::atomic<const Run*>& slot) {
        const Run* run = slot.load(std::memory_order_relaxed);
        const uint32_t n = run ? run->count.load(std::memory_order_relaxed) : 0;
        ++m_entriesWritten;
        if (run && n < run->capacity) {
            const_cast<Run*>(run)->entries()[n] = entry;
            const_cast<Run*>(run)->count.store(n + 1, std::memory_order_release);
            return;
        }
        Run* grown = newRun(run, run ? 2 * run->capacity : 4);
        grown->entries()[n] = entry;
        grown->count.store(n + 1, std::memory_order_relaxed);
        slot.store(grown, std::memory_order_release);
    };
    if (cells == 0) {
        append(m_overflow);
        return true;
    }
    // The cells' slots are claimed (a claimed slot without a run holds nothing), and every run
    // that must grow is made, before the box enters the first cell, so that a failure leaves
    // nothing half entered.
    size_t slots[64];
    int i = 0;
    int64_t c[3];
    for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2])
        for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1])
            for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                const uint64_t key = keyOf(level, c);
                size_t s = slotOf(key, table->mask);
                for (;;) {
                    const uint64_t k = table->keys[s].load(std::memory_order_relaxed);
                    if (k == key) break;
                    if (k == 0) {
                        table->keys[s].store(key, std::memory_order_release);
                        ++m_slotsUsed;
                        break;
                    }
                    s = (s + 1) & table->mask;
                }
                slots[i++] = s;
            }
    Run* grown[64] = {};
    for (int j = 0; j < cells; ++j) {
        const Run* run = table->runs[slots[j]].load(std::memory_order_relaxed);
        if (run && run->count.load(std::memory_order_relaxed) < run->capacity) continue;
        grown[j] = newRun(run, run ? 2 * run->capacity : 4);
    }
    for (int j = 0; j < cells; ++j) {
        if (grown[j]) {
            const uint32_t n = grown[j]->count.load(std::memory_order_relaxed);
            grown[j]->entries()[n] = entry;
            grown[j]->count.store(n + 1, std::memory_order_relaxed);
            ++m_entriesWritten;
            table->runs[slots[j]].store(grown[j], std::memory_order_release);
        } else {
            append(table->runs[slots[j]]);
        }
    }
    m_levelsInUse.fetch_or(1u << level, std::memory_order_release);
    return true;
}

void NaIrradianceCacheIndex::visit(const Run* run, const float* p, std::vector<int>& out) {
    if (!run) return;
    const uint32_t n = run->count.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < n; ++i) {
        const Entry& e = run->entries()[i];
        if (e.boxMax[0] >= p[0] && e.boxMax[1] >= p[1] && e.boxMax[2] >= p[2] &&
            e.boxMin[0] <= p[0] && e.boxMin[1] <= p[1] && e.boxMin[2] <= p[2])
            out.push_back(e.id);
    }
}
void NaIrradianceCacheIndex::query(const float* p, std::vector<int>& out) const {
    const uint32_t levels = m_levelsInUse.load(std::memory_order_acquire);
    const Table* table = m_table.load(std::memory_order_acquire);
    for (int level = 0; level < kLevels; ++level) {
        if (!(levels & (1u << level))) continue;
        int64_t cell[3];
        if (!cellOf(p, level, cell)) continue;
        const uint64_t key = keyOf(level, cell);
        for (size_t s = slotOf(key, table->mask);; s = (s + 1) & table->mask) {
            const uint64_t k = table->keys[s].load(std::memory_order_acquire);
            if (k == 0) break;
            if (k == key) {
                visit(table->runs[s].load(std::memory_order_acquire), p, out);
                break;
            }
        }
    }
    visit(m_overflow.load(std::memory_order_acquire), p, out);
}

NaIrradianceCacheIndex::Usage NaIrradianceCacheIndex::usage() const {
    Usage u;
    const Table* table = m_table.load(std::memory_order_acquire);
    u.tableSize = table->mask + 1;
    u.tableUsed = m_slotsUsed;
    const auto boxesIn = [](const Run* run) {
        return run ? size_t(run->count.load(std::memory_order_acquire)) : size_t(0);
    };
    u.sharedBoxes = boxesIn(m_overflow.load(std::memory_order_acquire));
    u.entries = u.sharedBoxes;
    for (size_t s = 0; s <= table->mask; ++s)
        u.entries += boxesIn(table->runs[s].load(std::memory_order_acquire));
    u.entriesWritten = m_entriesWritten;
    return u;
}
