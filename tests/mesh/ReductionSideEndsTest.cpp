// The reduction's lookup of the sides kept around a collapse by the cells of their ends: it finds
// every side the comparison with each kept side finds, and meets only the sides that end near the
// one asked about, however many the kept point has.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/NaConstants.h"
#include "mesh/NaReductionSideEnds.h"

namespace {

using Side = std::pair<Na3DPoint, Na3DPoint>;

// What the cleaning of the kept point's list asks: the same two positions, either way round.
bool sameSide(const Side& a, const Side& b) {
    return (a.first == b.first && a.second == b.second) ||
           (a.first == b.second && a.second == b.first);
}

}  // namespace

TEST(ReductionSideEnds, FindsExactlyTheSidesWithBothEndsEqual) {
    const Na3DPoint kept(1, 2, 3);
    const double e = NaPointEqualLimit;
    // A cell wall of the lookup (cells of four times the limit): 12 cells from the origin.
    const double wall = 12 * 4 * e;
    struct Case {
        const char* name;
        Side listed, asked;
        bool found;
    };
    const Case cases[] = {
        {"the same side", {kept, {5, 5, 5}}, {kept, {5, 5, 5}}, true},
        {"turned round", {{5, 5, 5}, kept}, {kept, {5, 5, 5}}, true},
        {"just within the limit", {kept, {5, 5, 5}}, {kept, {5 + 0.99 * e, 5, 5 - 0.99 * e}}, true},
        {"at the limit", {kept, {5, 5, 5}}, {kept, {5 + 1.01 * e, 5, 5}}, false},
        {"across a cell wall", {kept, {wall - 0.4 * e, 0, 0}}, {kept, {wall + 0.5 * e, 0, 0}}, true},
        {"across a wall at zero", {kept, {-0.5 * e, -0.0, 0}}, {kept, {0.4 * e, 0.0, -0.0}}, true},
        {"far out", {kept, {std::ldexp(1.0, 40), 7, 0}}, {kept, {std::ldexp(1.0, 40), 7, 0}}, true},
        {"far out, the next double",
         {kept, {std::ldexp(1.0, 40), 7, 0}},
         {kept, {std::nextafter(std::ldexp(1.0, 40), 0.0), 7, 0}},
         false},
        // An end near the kept point but without its bits is listed like any other.
        {"both ends off the kept point",
         {{1 + 0.5 * e, 2, 3}, {5, 5, 5}},
         {{5, 5, 5}, {1, 2 + 0.5 * e, 3}},
         true},
        {"another side of the kept point", {kept, {5, 5, 5}}, {kept, {5, 5, 6}}, false},
        {"one end shared only", {{4, 4, 4}, {5, 5, 5}}, {kept, {5, 5, 5}}, false},
    };
    NaReductionSideEnds ends;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sameSide(c.listed, c.asked), c.found);
        ends.reset();
        ends.add(7, c.listed.first, c.listed.second, kept);
        // Asked around the end that is not at the kept point, as the cleaning asks.
        const Na3DPoint& away = c.asked.first == kept ? c.asked.second : c.asked.first;
        int offered = 0;
        const bool found = ends.anyNear(away, [&](int s) {
            ++offered;
            EXPECT_EQ(s, 7);
            return sameSide(c.listed, c.asked);
        });
        EXPECT_EQ(found, c.found);
        // Every equal side is offered; the match decides.
        if (c.found) {
            EXPECT_GT(offered, 0);
        }
    }
    // A reset forgets them all.
    ends.reset();
    EXPECT_FALSE(ends.anyNear(Na3DPoint(5, 5, 5), [](int) { return true; }));
}

// The cap's centre merged into a ring point: n sides from the kept point to a ring of n points,
// each asked about once more as a flattened triangle's side would be. Compared with every side
// listed before it, the sides would meet n^2 / 2 others; by their ends each meets its own.
TEST(ReductionSideEnds, ASideMeetsOnlyTheSidesEndingNearItWhateverTheFan) {
    const Na3DPoint kept(10, 0, 0);
    for (int n : {1000, 100000}) {
        SCOPED_TRACE(n);
        NaReductionSideEnds ends;
        ends.reset();
        std::vector<Side> listed;
        long long offered = 0;
        int found = 0;
        for (int i = 1; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const Side side(kept, Na3DPoint(10 * std::cos(a), 10 * std::sin(a), 0));
            // Asked before it is listed: only an earlier side could double it, and none does.
            // Then a copy of an earlier side, turned round, which one does.
            const Side copy(listed.empty() ? side : listed[listed.size() / 2]);
            for (const Side& asked : {side, Side(copy.second, copy.first)}) {
                const Na3DPoint& away = asked.first == kept ? asked.second : asked.first;
                found += ends.anyNear(away, [&](int s) {
                    ++offered;
                    return sameSide(listed[static_cast<size_t>(s)], asked);
                });
            }
            ends.add(static_cast<int>(listed.size()), side.first, side.second, kept);
            listed.push_back(side);
        }
        EXPECT_EQ(found, n - 2);
        EXPECT_LE(offered, 2LL * n);
    }
}
