// The spatial indexes with the boxes of a small part drawn in metres and of a large site drawn in
// millimetres, each tried from a thousandth of its size to a million times it: they find what
// they find at the model's own size, and keep the shape they have there.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "foundation/Na3DOctree.h"
#include "foundation/Na3DPOctree.h"
#include "foundation/Na3DPointCellIndex.h"

namespace index_scale_test_file {

namespace {

struct FloatBox {
    float v[6];
};

FloatBox boxOf(const Na3DTriangle& t) {
    NaPointBounds b;
    for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()}) b.add(p);
    return {{float(b.hi(0)), float(b.hi(1)), float(b.hi(2)), float(b.lo(0)), float(b.lo(1)),
             float(b.lo(2))}};
}

// Some triangles of each model: enough to fill an octree several levels deep.
std::vector<Na3DTriangle> some(const std::vector<Na3DTriangle>& all, size_t count) {
    std::vector<Na3DTriangle> out;
    const size_t step = std::max<size_t>(1, all.size() / count);
    for (size_t i = 0; i < all.size(); i += step) out.push_back(all[i]);
    return out;
}

}  // namespace

TEST(IndexScale, AnOctreeOfAPartOrASiteFindsAndIsShapedAsAtTheModelsOwnSize) {
    struct Model {
        const char* name;
        std::vector<Na3DTriangle> triangles;
    };
    const Model models[] = {{"small part", some(na_scale::smallPart(), 400)},
                            {"large site", some(na_scale::largeSite(), 400)}};
    for (const Model& m : models) {
        std::vector<std::vector<int>> unitFound;
        uint32_t unitNodes = 0;
        for (double s : {1.0, 1e-3, 1e-2, 1e2, 1e4, 1e6}) {
            SCOPED_TRACE(::testing::Message() << m.name << " at " << s);
            const std::vector<Na3DTriangle> tris = na_scale::scaled(m.triangles, s);
            const NaPointBounds b = na_scale::boundsOf(tris);
            Na3DOctree<int> tree(float(b.hi(0)), float(b.hi(1)), float(b.hi(2)), float(b.lo(0)),
                                 float(b.lo(1)), float(b.lo(2)));
            for (size_t i = 0; i < tris.size(); ++i) {
                const FloatBox e = boxOf(tris[i]);
                ASSERT_TRUE(tree.insert(e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], e.v[5], int(i)));
            }
            std::vector<std::vector<int>> found(tris.size());
            for (size_t i = 0; i < tris.size(); ++i) {
                const FloatBox q = boxOf(tris[i]);
                tree.findInBox(found[i], q.v[0], q.v[1], q.v[2], q.v[3], q.v[4], q.v[5], 2);
                std::sort(found[i].begin(), found[i].end());
                EXPECT_TRUE(std::binary_search(found[i].begin(), found[i].end(), int(i)));
            }
            if (s == 1.0) {
                unitFound = found;
                unitNodes = tree.nodeCount();
                continue;
            }
            // Boxes that meet at unit size meet at any size; in floats the site far out may
            // round neighbours' touching boxes into each other, never apart.
            for (size_t i = 0; i < tris.size(); ++i)
                EXPECT_TRUE(std::includes(found[i].begin(), found[i].end(), unitFound[i].begin(),
                                          unitFound[i].end()))
                    << i;
            // The tree is as deep as the model's own, within the doubling of its tolerance.
            EXPECT_LE(tree.nodeCount(), 3 * unitNodes);
        }
    }
}

TEST(IndexScale, PointIndexesTellTheCornersOfAPartOrASiteApartAtEverySize) {
    struct Model {
        const char* name;
        std::vector<Na3DTriangle> triangles;
    };
    const Model models[] = {{"small part", na_scale::smallPart()},
                            {"large site", na_scale::largeSite()}};
    for (const Model& m : models) {
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(::testing::Message() << m.name << " at " << s);
            const std::vector<Na3DTriangle> tris = na_scale::scaled(m.triangles, s);
            // The corners, each once.
            std::vector<Na3DPoint> corners;
            for (const Na3DTriangle& t : tris)
                for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
                    corners.push_back(p);
            std::sort(corners.begin(), corners.end(), [](const Na3DPoint& a, const Na3DPoint& b) {
                return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
            });
            corners.erase(std::unique(corners.begin(), corners.end(),
                                      [](const Na3DPoint& a, const Na3DPoint& b) {
                                          return a.x == b.x && a.y == b.y && a.z == b.z;
                                      }),
                          corners.end());
            const double nudge = 1e-9 * na_scale::boundsOf(tris).diagonal();
            Na3DPOctree<int> index;
            Na3DPointCellIndex<int> cells;
            for (size_t i = 0; i < corners.size(); ++i) {
                index.insert(corners[i], int(i));
                cells.insert(corners[i], int(i));
            }
            // A point a billionth of the model away from a corner finds that corner.
            size_t wrong = 0;
            for (size_t i = 0; i < corners.size(); ++i) {
                int found = -1;
                if (!index.findFirstAtPoint(found, corners[i] + Na3DPoint(nudge, -nudge, nudge)) ||
                    found != int(i))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u);
            // Each corner leaves the cell index by itself.
            for (size_t i = 0; i < corners.size(); ++i) {
                ASSERT_TRUE(cells.eraseTagAtPoint(corners[i], int(i)));
                EXPECT_EQ(cells.size(), corners.size() - i - 1);
                ASSERT_TRUE(index.eraseAtPoint(corners[i]));
                EXPECT_EQ(index.size(), corners.size() - i - 1);
            }
        }
    }
}

}  // namespace index_scale_test_file
