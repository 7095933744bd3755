#include "mesh/NaPointWeld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/NaHashMix.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTSolidBase.h"

namespace {

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Cells of points, open addressing; each cell heads a chain of its points.
class CellTable {
public:
    explicit CellTable(size_t points) {
        size_t size = 16;
        while (size < 2 * points) size *= 2;
        m_keys.resize(size);
        m_first.assign(size, -1);
        m_mask = size - 1;
    }
    // The slot of the cell, or of the empty slot where it would go.
    size_t slot(const CellKey& k) const {
        size_t i = naHash3(static_cast<uint64_t>(k.x), static_cast<uint64_t>(k.y),
                           static_cast<uint64_t>(k.z)) &
                   m_mask;
        while (m_first[i] >= 0 && !(m_keys[i] == k)) i = (i + 1) & m_mask;
        return i;
    }
    int first(size_t slot) const { return m_first[slot]; }
    void add(size_t slot, const CellKey& k, int point, std::vector<int>& next) {
        m_keys[slot] = k;
        next[static_cast<size_t>(point)] = m_first[slot];
        m_first[slot] = point;
    }

private:
    std::vector<CellKey> m_keys;
    std::vector<int> m_first;
    size_t m_mask;
};

}  // namespace

bool weldCoincidentPoints(std::vector<int>& representative, const std::vector<Na3DPoint>& points) {
    const size_t n = points.size();
    representative.assign(n, 0);
    for (const Na3DPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // No triangle over these points is larger than their box: its tolerances are the largest.
    // Two points are judged by the rounding at their own coordinates.
    const NaPointBounds box = NaPointBounds::of(points);
    const double extent = box.extent();
    const double join = NaSolidJoinRule::bound(extent, box.largestMagnitude());
    // A point's partners lie in the 8 cells around it; the cell numbers stay well inside 64 bits.
    // (Points all at the origin have no tolerance: only equal ones are one, in any cell.)
    const double cell = join > 0 ? 2 * join : 1.0;
    const double largest = 1e15 * cell;
    std::vector<int> next(n, -1);
    CellTable table(n);
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& p = points[i];
        const double c[3] = {p.x, p.y, p.z};
        int64_t at[3], side[3];
        for (int a = 0; a < 3; ++a) {
            if (!(std::fabs(c[a]) <= largest)) return false;
            const double f = std::floor(c[a] / cell);
            at[a] = static_cast<int64_t>(f);
            // The half of its cell the point lies in decides the neighbour cell to look in.
            side[a] = c[a] - f * cell < join ? -1 : 1;
        }
        int found = -1;
        for (int m = 0; m < 8; ++m) {
            const CellKey k{at[0] + ((m & 1) ? side[0] : 0), at[1] + ((m & 2) ? side[1] : 0),
                            at[2] + ((m & 4) ? side[2] : 0)};
            for (int j = table.first(table.slot(k)); j >= 0; j = next[static_cast<size_t>(j)]) {
                const Na3DPoint& q = points[static_cast<size_t>(j)];
                const double apart = NaSolidJoinRule::apart(p, q);
                const double at = std::max(naLargestCoordinate(p), naLargestCoordinate(q));
                if (!NaSolidJoinRule::within(p, q, NaSolidJoinRule::bound(extent, at))) continue;
                if (!(apart == 0 || apart < NaSolidJoinRule::coincide(extent, at))) return false;
                const int r = representative[static_cast<size_t>(j)];
                if (found >= 0 && found != r) return false;
                found = r;
            }
        }
        representative[i] = found >= 0 ? found : static_cast<int>(i);
        const CellKey own{at[0], at[1], at[2]};
        table.add(table.slot(own), own, static_cast<int>(i), next);
    }
    return true;
}
