/*
 * Keeps a hash table from grid cells to the sides that end in them. Adding a side finds or claims
 * the slot of each end's cell and pushes an entry onto the front of that slot's chain. A lookup
 * probes from the same hash until it meets the cell or a slot of another generation. Chains are
 * linked by index, so both arrays can be reallocated.
 */
#include "mesh/NaReductionSideEnds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NaConstants.h"
#include "foundation/NaHashMix.h"

namespace {

constexpr double kSideEndCell = 4 * NaPointEqualLimit;

bool sideEndSameBits(const Na3DPoint& a, const Na3DPoint& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

}  // namespace

void NaReductionSideEnds::reset() {
    m_entries.clear();
    m_used = 0;
    // A new generation frees all slots without touching them. An unused slot holds 0, so on
    // wrapping the table is wiped and counting restarts at 1.
    if (++m_generation == 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_generation = 1;
    }
}

void NaReductionSideEnds::add(int s, const Na3DPoint& a, const Na3DPoint& b,
                              const Na3DPoint& skip) {
    for (const Na3DPoint* e : {&a, &b}) {
        if (sideEndSameBits(*e, skip)) continue;
        Slot& slot = slotOf(cellOf(*e));
        m_entries.push_back(Entry{s, slot.head});
        slot.head = static_cast<int>(m_entries.size()) - 1;
    }
}

// Adding 0 makes -0 a plain 0, so that both lie in one cell.
NaReductionSideEnds::Cell NaReductionSideEnds::cellOf(const Na3DPoint& p) {
    return Cell{{std::floor(p.x / kSideEndCell) + 0.0, std::floor(p.y / kSideEndCell) + 0.0,
                 std::floor(p.z / kSideEndCell) + 0.0}};
}

namespace {
size_t sideEndHash(const double (&c)[3]) {
    return static_cast<size_t>(naHash3(naHashBits(c[0]), naHashBits(c[1]), naHashBits(c[2])));
}
bool sideEndSameCell(const double (&a)[3], const double (&b)[3]) {
    // Compared as bits, a NaN coordinate still matches itself.
    return std::memcmp(a, b, sizeof a) == 0;
}
}  // namespace

const NaReductionSideEnds::Slot* NaReductionSideEnds::find(const Cell& c) const {
    for (size_t i = sideEndHash(c.c) & (m_slots.size() - 1);; i = next(i)) {
        const Slot& slot = m_slots[i];
        if (slot.generation != m_generation) return nullptr;
        if (sideEndSameCell(slot.cell.c, c.c)) return &slot;
    }
}

NaReductionSideEnds::Slot& NaReductionSideEnds::slotOf(const Cell& c) {
    // At least half the slots stay free, which ends every probe: with 64 slots, the 33rd cell
    // gives 66 > 64 and doubles the table.
    if (2 * (m_used + 1) > m_slots.size()) grow();
    for (size_t i = sideEndHash(c.c) & (m_slots.size() - 1);; i = next(i)) {
        Slot& slot = m_slots[i];
        if (slot.generation != m_generation) {
            slot = Slot{c, -1, m_generation};
            ++m_used;
            return slot;
        }
        if (sideEndSameCell(slot.cell.c, c.c)) return slot;
    }
}

void NaReductionSideEnds::grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(std::max<size_t>(64, 2 * old.size()), Slot{});
    for (const Slot& slot : old) {
        // Stale slots are dropped; the cells moved are distinct, so the first free slot will do.
        if (slot.generation != m_generation) continue;
        size_t i = sideEndHash(slot.cell.c) & (m_slots.size() - 1);
        while (m_slots[i].generation == m_generation) i = next(i);
        m_slots[i] = slot;
    }
}
