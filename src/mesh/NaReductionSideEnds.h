#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Na3DPoint.h"

// Sides found by the cells of their end points: the kept sides of the point a reduction's
// collapse keeps. A side of a thin triangle leaves that point's list when a side kept before it
// joins the same two positions (equal within NaPointEqualLimit per coordinate), and beside a point
// of many sides (the centre of a finely segmented cap) most of its sides have thin triangles
// after a while: compared with every side kept before it, each collapse there cost the square of
// the point's sides. Looked up by their ends, a side meets only the sides that end near it.
//
// Cells are cubes of four times the equality limit. Two equal coordinates lie in the same cell or
// in neighbouring ones: their quotients by the edge differ by less than a quarter, and rounding
// moves each quotient by less than a quarter while the coordinate is below 2^29 (from there on,
// equal coordinates are the same double). A side equal to another has an end equal to each end
// of that one, so it is listed in one of the 27 cells around either end.
//
// Ends with the bits of a given point are not listed (the kept point: every side of its list has
// an end there, and they would all fill one cell). A query around a point that does not equal the
// given one still finds every side with an end equal to it, since such an end cannot have the
// given point's bits.
//
// Memory is kept from one use to the next; reset is constant time. No lock: one thread.
class NaReductionSideEnds {
public:
    // Forgets every side.
    void reset();
    // Lists side s, with end points a and b, under each end whose bits differ from `skip`.
    void add(int s, const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& skip);
    // Whether match(side) holds for a side listed with an end in the 27 cells around q; stops at
    // the first. Each listed end there is offered once (a side with both ends there, twice).
    template <class Match>
    bool anyNear(const Na3DPoint& q, Match&& match) const {
        if (m_slots.empty()) return false;
        const Cell c = cellOf(q);
        for (double dx : {-1.0, 0.0, 1.0})
            for (double dy : {-1.0, 0.0, 1.0})
                for (double dz : {-1.0, 0.0, 1.0}) {
                    const Slot* slot = find(Cell{{c.c[0] + dx, c.c[1] + dy, c.c[2] + dz}});
                    for (int e = slot ? slot->head : -1; e >= 0;
                         e = m_entries[static_cast<size_t>(e)].next)
                        if (match(m_entries[static_cast<size_t>(e)].side)) return true;
                }
        return false;
    }

private:
    // A cell's integer coordinates, held as doubles; a coordinate that is not finite has a cell
    // of its own.
    struct Cell {
        double c[3];
    };
    struct Slot {
        Cell cell{};
        int head = -1;            // the cell's last entry
        uint32_t generation = 0;  // the slot is in use while this is the index's
    };
    struct Entry {
        int side, next;
    };

    static Cell cellOf(const Na3DPoint& p);
    const Slot* find(const Cell& c) const;
    Slot& slotOf(const Cell& c);
    void grow();
    size_t next(size_t i) const { return (i + 1) & (m_slots.size() - 1); }

    std::vector<Slot> m_slots;  // open addressing, empty or a power of two long
    std::vector<Entry> m_entries;
    size_t m_used = 0;  // slots of this generation
    uint32_t m_generation = 1;
};
