#include "mesh/NaPointWeld.h"

#include <cmath>
#include <cstdint>

#include "foundation/NaConstants.h"

namespace {

constexpr double kJoin = NaEpsilon * 0.1;   // the solid's side-joining tolerance
constexpr double kCell = 2 * kJoin;          // a point's partners lie in 8 cells around it
constexpr double kLargest = 1e15 * kCell;    // cell numbers stay well inside 64 bits

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

uint64_t mix(uint64_t v) {
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ULL;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}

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
        size_t i = mix(static_cast<uint64_t>(k.x) * 0x9e3779b97f4a7c15ULL ^
                       static_cast<uint64_t>(k.y) * 0xc2b2ae3d27d4eb4fULL ^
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

bool within(const Na3DPoint& a, const Na3DPoint& b, double t) {
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

}  // namespace

bool weldCoincidentPoints(std::vector<int>& representative, const std::vector<Na3DPoint>& points) {
    const size_t n = points.size();
    representative.assign(n, 0);
    std::vector<int> next(n, -1);
    CellTable table(n);
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& p = points[i];
        const double c[3] = {p.x, p.y, p.z};
        int64_t cell[3], side[3];
        for (int a = 0; a < 3; ++a) {
            if (!std::isfinite(c[a]) || std::fabs(c[a]) > kLargest) return false;
            const double f = std::floor(c[a] / kCell);
            cell[a] = static_cast<int64_t>(f);
            // The half of its cell the point lies in decides the neighbour cell to look in.
            side[a] = c[a] - f * kCell < kJoin ? -1 : 1;
        }
        int found = -1;
        for (int m = 0; m < 8; ++m) {
            const CellKey k{cell[0] + ((m & 1) ? side[0] : 0), cell[1] + ((m & 2) ? side[1] : 0),
                            cell[2] + ((m & 4) ? side[2] : 0)};
            for (int j = table.first(table.slot(k)); j >= 0; j = next[static_cast<size_t>(j)]) {
                const Na3DPoint& q = points[static_cast<size_t>(j)];
                if (!within(p, q, kJoin)) continue;
                if (!(p == q)) return false;
                const int r = representative[static_cast<size_t>(j)];
                if (found >= 0 && found != r) return false;
                found = r;
            }
        }
        representative[i] = found >= 0 ? found : static_cast<int>(i);
        const CellKey own{cell[0], cell[1], cell[2]};
        table.add(table.slot(own), own, static_cast<int>(i), next);
    }
    return true;
}
