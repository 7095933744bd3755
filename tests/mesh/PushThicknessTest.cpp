// Push part and give thickness: the rebuilt solid, the triangle map and the moving-point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MeshOpsTestUtil.h"
#include "foundation/NaQuasiRandom.h"
#include "mesh/NaTPolyMeshOperations.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace push_thickness_test_file {

using namespace mesh_ops;
using namespace solid_shapes;

namespace {

struct Moves {
    std::vector<int> points;
    std::vector<Na3DPoint> directions;
    std::vector<double> factors;
    std::vector<int> map;
};

// Moves the listed points as the tools do and returns the solid's volume afterwards.
double moveBy(NaTPolyMesh& m, const Moves& mv, double distance) {
    for (size_t j = 0; j < mv.points.size(); ++j)
        *static_cast<Na3DPoint*>(m.getPoint(mv.points[j])) +=
            mv.directions[j] * (distance * mv.factors[j]);
    return volume(m);
}

}  // namespace

TEST(GiveThickness, OneTriangleBecomesAClosedWedge) {
    NaTPolyMesh m = make({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    const std::vector<double> start = positions(m);
    Moves mv;
    mv.factors = {7.0};  // appended after
    m.giveThickness(mv.points, mv.directions, mv.factors, mv.map, 1);
    EXPECT_EQ(m.getTriangleCount(), 8);
    EXPECT_EQ(mv.map, std::vector<int>{1}) << "the front copy of triangle 0";
    ASSERT_EQ(mv.points.size(), 3u);
    ASSERT_EQ(mv.factors.size(), 4u);
    EXPECT_EQ(mv.factors[0], 7.0);
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(mv.factors[j + 1], 1.0);
        EXPECT_TRUE(mv.directions[j] == Na3DPoint(0, 0, 1));
    }
    // Every point is where it was; moving the front by 2 gives a wedge of volume 1.
    for (int i = 0; i < m.getPointCount(); ++i) {
        const Na3DPoint& p = *m.getPoint(i);
        EXPECT_EQ(p.z, 0.0);
    }
    mv.factors.erase(mv.factors.begin());
    EXPECT_NEAR(moveBy(m, mv, 2.0), 1.0, 1e-9);
    m.recalcBoundingBox();
    EXPECT_EQ(m.checkConsistency(true), "") << "a closed shell once moved";
}

TEST(GiveThickness, RowsClosedMeshesAndARefusedTriangleKeepTheMapAligned) {
    // Four rows on an open mesh: the side-face points of rows 1..3 carry k / 4.
    {
        NaTPolyMesh m = make(grid(2));
        Moves mv;
        m.giveThickness(mv.points, mv.directions, mv.factors, mv.map, 4);
        std::map<double, int> counts;
        for (double f : mv.factors) ++counts[f];
        EXPECT_EQ(counts[1.0], 9);
        for (double f : {0.25, 0.5, 0.75}) EXPECT_EQ(counts[f], 8) << f;
        EXPECT_EQ(m.getTriangleCount(), 8 + 8 + 8 * 4 * 2);
        EXPECT_NEAR(moveBy(m, mv, 0.5), 4 * 0.5, 1e-9);
        m.recalcBoundingBox();
        EXPECT_EQ(m.checkConsistency(true), "");
    }
    // A closed mesh gives two shells and no side face.
    {
        NaTPolyMesh m = make(unitCube());
        Moves mv;
        m.giveThickness(mv.points, mv.directions, mv.factors, mv.map, 1);
        EXPECT_EQ(m.getTriangleCount(), 24);
        EXPECT_EQ(mv.points.size(), 8u);
        EXPECT_EQ(mv.map.size(), 12u);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(mv.map[i], 12 + i);
    }
    // A triangle the rebuild refuses (a sliver on one line) must not shift the later triangles'
    // entries: entry i still names the front copy of triangle i, and the refused one has -1.
    {
        NaTPolyMesh m;
        const Na3DTriangle tris[3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                      {{5, 0, 0}, {5 + 1e-6, 0, 0}, {5, 1, 0}},
                                      {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}};
        for (const Na3DTriangle& t : tris) ASSERT_TRUE(m.addTriangle(t, 0));
        m.lock();
        // Move the sliver's second corner onto its first, as a point move may leave a mesh.
        Na3DPoint* p = m.getTriangleTag(1)->getCorner(1);
        p->x = 5;
        Moves mv;
        m.giveThickness(mv.points, mv.directions, mv.factors, mv.map, 1);
        ASSERT_EQ(mv.map.size(), 3u);
        EXPECT_EQ(mv.map[1], -1);
        ASSERT_GE(mv.map[2], 0);
        Na3DTriangle front;
        m.getTriangle(front, mv.map[2]);
        EXPECT_EQ(front.getPoint0().z, 3.0) << "entry 2 names the copy of triangle 2";
    }
}

TEST(PushPart, ARegionIsCutLooseAndJoinedByRowsOfSideFaces) {
    // The middle square of a 3 x 3 grid, two rows: 4 border sides, 16 side faces.
    NaTPolyMesh m = make(grid(3));
    std::vector<bool> sel(18, false);
    sel[8] = sel[9] = true;
    Moves mv;
    m.pushPart(mv.points, mv.directions, mv.factors, mv.map, 2, sel);
    EXPECT_EQ(m.getTriangleCount(), 18 + 16);
    ASSERT_EQ(sel.size(), static_cast<size_t>(m.getTriangleCount()));
    EXPECT_TRUE(sel[16] && sel[17]) << "the moving part stays selected, after the fixed part";
    EXPECT_EQ(mv.map[8], 16);
    EXPECT_EQ(mv.map[9], 17);
    EXPECT_EQ(mv.map[0], 0);
    EXPECT_EQ(mv.map[10], 8);
    std::map<double, int> counts;
    for (double f : mv.factors) ++counts[f];
    EXPECT_EQ(counts[1.0], 4);
    EXPECT_EQ(counts[0.5], 4);
    for (size_t j = 0; j < mv.points.size(); ++j)
        EXPECT_TRUE(mv.directions[j] == Na3DPoint(0, 0, 1));
    // Pushed up by 1 the region becomes a box on the grid: the surface area grows by 4.
    const double before = area(m);
    moveBy(m, mv, 1.0);
    EXPECT_NEAR(area(m) - before, 4.0, 1e-9);
    m.recalcBoundingBox();
    EXPECT_VALID(m);
}

TEST(PushPart, NothingSelectedAndAWrongSelectionChangeNothing) {
    NaTPolyMesh m = make(unitCube());
    Moves mv;
    std::vector<bool> wrong(13, true);
    m.pushPart(mv.points, mv.directions, mv.factors, mv.map, 1, wrong);
    EXPECT_EQ(m.getTriangleCount(), 12);
    EXPECT_TRUE(mv.map.empty() && mv.points.empty());
    std::vector<bool> none(12, false);
    m.pushPart(mv.points, mv.directions, mv.factors, mv.map, 1, none);
    ASSERT_EQ(mv.map.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mv.map[i], i);
    EXPECT_TRUE(mv.points.empty());
    EXPECT_EQ(m.checkConsistency(true), "");

    // The whole closed mesh: no side faces, every point along its averaged normal.
    std::vector<bool> all(12, true);
    m.pushPart(mv.points, mv.directions, mv.factors, mv.map, 3, all);
    EXPECT_EQ(m.getTriangleCount(), 12);
    EXPECT_EQ(mv.points.size(), 8u);
    for (const Na3DPoint& d : mv.directions) EXPECT_NEAR(d.length(), 1.0, 1e-12);
}

}  // namespace push_thickness_test_file
