// The display refinement against the benchmark's plain Catmull-Clark over flat arrays: the grid
// points of level L are the vertices of L uniform steps, to float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "../../bench/ReferenceCatmullClark.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

TEST(ReferenceCatmullClark, DisplayGridsMatchTheFlatArrayRefinement) {
    const NaRefMesh cage = naRefSphereCage(3);
    NaSDivSurfFigure control(7);
    ASSERT_TRUE(control.setFaceData(naRefPoints<Na3DPoint>(cage), naRefFaceLists(cage), {}, {}));
    control.rebuildIndexTables();

    const int level = 3;
    NaRefMesh ref = naRefCatmullClark(cage);
    // One step is already done above, so this adds two to reach level 3. The display figure is
    // brought to the same level by load() and two calls of refine().
    for (int i = 1; i < level; ++i) ref = naRefCatmullClark(ref);
    naRefComputeNormals(ref);
    NaSDivSurfDrawFigure d(7);
    d.load(control, true);
    for (int i = 1; i < level; ++i) d.refine();
    d.buildFaceIndex();
    d.recalcNormals();

    // Reference vertices by their position rounded to a 1e-4 lattice (and its neighbours).
    auto cell = [](double x) { return static_cast<long long>(std::floor(x * 1e4)); };
    // A multimap, since several vertices may fall into one cell.
    std::multimap<std::tuple<long long, long long, long long>, int> byCell;
    for (int v = 0; v < ref.vertexCount(); ++v)
        byCell.emplace(
            std::make_tuple(cell(ref.p[3 * v]), cell(ref.p[3 * v + 1]), cell(ref.p[3 * v + 2])), v);
    std::vector<char> seen(static_cast<size_t>(ref.vertexCount()), 0);
    double worst = 0, worstNormal = 0;
    for (int f = 0; f < d.displayFaceCount(); ++f) {
        const auto g = d.getFaceGrids(f);
        for (int k = 0; k < g.n * g.n; ++k) {
            const double x = g.x[k], y = g.y[k], z = g.z[k];
            int found = -1;
            double best = 1e9;
            // Rounding can put equal points into neighbouring cells: 0.29999 lands in cell 2999
            // and 0.30001 in 3000. So all 27 cells around the point are searched, and the nearest
            // vertex by summed coordinate differences wins.
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dz = -1; dz <= 1; ++dz) {
                        auto range = byCell.equal_range(
                            std::make_tuple(cell(x) + dx, cell(y) + dy, cell(z) + dz));
                        for (auto it = range.first; it != range.second; ++it) {
                            const int v = it->second;
                            const double e = std::fabs(ref.p[3 * v] - x) +
                                             std::fabs(ref.p[3 * v + 1] - y) +
                                             std::fabs(ref.p[3 * v + 2] - z);
                            if (e < best) {
                                best = e;
                                found = v;
                            }
                        }
                    }
            // Must stop the test here: `found` is used as an index below, and -1 would read
            // outside the arrays.
            ASSERT_GE(found, 0) << "no reference vertex near a grid point of face " << f;
            worst = std::max(worst, best);
            // A flag rather than a count, as a vertex may be met by more than one grid point.
            seen[static_cast<size_t>(found)] = 1;
            // The normals agree in direction.
            const double dot = g.nx[k] * ref.normal[3 * found] +
                               g.ny[k] * ref.normal[3 * found + 1] +
                               g.nz[k] * ref.normal[3 * found + 2];
            // For unit normals this is 0 when they agree and grows with the angle; the limit of
            // 0.02 below allows about 11 degrees.
            worstNormal = std::max(worstNormal, 1.0 - dot);
        }
    }
    // Far smaller than the 1e-4 cell, so a point within this limit cannot lie beyond the
    // neighbouring cells searched.
    EXPECT_LT(worst, 3e-6);
    EXPECT_LT(worstNormal, 0.02);
    // The other direction: without it, grids that covered only part of the surface would pass.
    for (size_t v = 0; v < seen.size(); ++v)
        EXPECT_TRUE(seen[v]) << "reference vertex " << v << " not in any grid";
}
