/*
 * Checks the building blocks of the triangle reduction one at a time, on meshes of one or two
 * triangles whose results can be worked out by hand. A triangle's quadric goes into the record
 * hung on its addedData, the collapse error is summed from the quadrics of the triangles listed in
 * the point records, and candidates are then ordered by such errors. The tests own these records
 * as locals, hook them up before the calls and unhook them afterwards.
 */
#include <gtest/gtest.h>

#include "mesh/NaTPolyMeshReduction.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;

namespace {

TEST(ReductionPrimitives, TriangleQuadrics) {
    NaTPolyMesh m;
    build(m, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}}});
    NaTPolyMesh_TriAddedDataForReduction r0, r1;
    m.getTriangleTag(0)->addedData = &r0;
    m.getTriangleTag(1)->addedData = &r1;
    setTriangleQuadric(m.getTriangleTag(0));
    setTriangleQuadric(m.getTriangleTag(1));
    // For a plane (a, b, c, d), entries 7, 8 and 9 are cc, cd and dd. The plane z = 0 facing up is
    // (0, 0, 1, 0), so only cc is 1.
    const float expected0[10] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    // The plane z = 2 facing down: (0, 0, -1, 2).
    const float expected1[10] = {0, 0, 0, 0, 0, 0, 0, 1, -2, 4};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(r0.quadric[i], expected0[i]) << i;
        EXPECT_FLOAT_EQ(r1.quadric[i], expected1[i]) << i;
    }
    // The records are declared after the mesh and so destroyed before it; no tag may still point
    // at them then.
    m.getTriangleTag(0)->addedData = nullptr;
    m.getTriangleTag(1)->addedData = nullptr;
}

TEST(ReductionPrimitives, CollapseErrorIsZeroOnThePlanesAndGrowsOffThem) {
    // A fan of two triangles in the plane z = 0 and one in x = 0 around the origin.
    NaTPolyMesh m;
    build(m, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}});
    std::vector<NaTPolyMesh_TriAddedDataForReduction> tri(m.getTriangleCount());
    std::vector<NaTPolyMesh_VertAddedDataForReduction> vert(m.getPointCount());
    for (int i = 0; i < m.getTriangleCount(); ++i) {
        m.getTriangleTag(i)->addedData = &tri[i];
        setTriangleQuadric(m.getTriangleTag(i));
    }
    for (int i = 0; i < m.getPointCount(); ++i) {
        m.getPoint(i)->addedData = &vert[i];
        // Every point lists both triangles, even one it is no corner of, so the error at any side
        // covers both planes.
        for (int t = 0; t < m.getTriangleCount(); ++t)
            vert[i].triangles.push_back(m.getTriangleTag(t));
    }
    for (int s = 0; s < m.getSideCount(); ++s) {
        EXPECT_NEAR(getCollapseError(m.getSideTag(s), true), 0.0, 1e-12);
        EXPECT_NEAR(getCollapseError(m.getSideTag(s), false), 0.0, 1e-12);
    }
    // Lift one point off the plane: the error is the squared distance per triangle.
    m.getPoint(1)->z = 0.5;
    int side = -1;
    for (int s = 0; s < m.getSideCount(); ++s)
        if (m.getSideTag(s)->end == m.getPoint(1) || m.getSideTag(s)->start == m.getPoint(1))
            side = s;
    ASSERT_GE(side, 0);
    const bool liftedIsEnd = m.getSideTag(side)->end == m.getPoint(1);
    // The quadrics still describe z = 0, as they were set before the lift. Each plane adds 0.5 *
    // 0.5 = 0.25, and counts once though both ends list it.
    EXPECT_NEAR(getCollapseError(m.getSideTag(side), liftedIsEnd), 2 * 0.25, 1e-6);
    for (int i = 0; i < m.getTriangleCount(); ++i) m.getTriangleTag(i)->addedData = nullptr;
    for (int i = 0; i < m.getPointCount(); ++i) m.getPoint(i)->addedData = nullptr;
}

TEST(ReductionPrimitives, CandidateOrder) {
    NaTPolyMesh m;
    build(m, {{{0, 0, 0}, {3, 0, 0}, {0, 1, 0}}});
    auto* longSide = m.getTriangleTag(0)->sides[0];   // length 3
    auto* shortSide = m.getTriangleTag(0)->sides[2];  // length 1
    const NaTPolyMeshReductionCandidate a{0.5f, longSide, false};
    // Floats just above 0.5 are about 6e-8 apart, so adding 1e-8 rounds back to 0.5f, while the
    // 1e-6 below survives.
    const NaTPolyMeshReductionCandidate b{0.5f + 1e-8f, shortSide, false};
    EXPECT_TRUE(reductionCandidateLess(b, a));  // equal errors: the shorter side first
    EXPECT_FALSE(reductionCandidateLess(a, b));
    const NaTPolyMeshReductionCandidate c{0.5f + 1e-6f, shortSide, false};
    EXPECT_TRUE(reductionCandidateLess(a, c));  // the error decides
}

TEST(ReductionPrimitives, MergedPointsMoveAlongAChainAndStepsAreRecorded) {
    NaTPolyMesh m;
    build(m, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    std::vector<NaTPolyMesh_VertAddedDataForReduction> vert(3);
    for (int i = 0; i < 3; ++i) m.getPoint(i)->addedData = &vert[i];
    // Point 0 merged into 1, point 1 into 2.
    vert[1].mergedPoints.push_back(m.getPoint(0));
    vert[0].mergedInto = m.getPoint(1);
    vert[2].mergedPoints.push_back(m.getPoint(1));
    vert[1].mergedInto = m.getPoint(2);
    // Point 0 is not in this list; it is reached only through point 1's record. Point 2 itself
    // stays put.
    vert[2].moveMergedPoints({5, 6, 7});
    EXPECT_TRUE(*m.getPoint(0) == Na3DPoint(5, 6, 7));
    EXPECT_TRUE(*m.getPoint(1) == Na3DPoint(5, 6, 7));
    EXPECT_TRUE(*m.getPoint(2) == Na3DPoint(0, 1, 0));
    EXPECT_FALSE(vert[0].busy || vert[1].busy);
    for (int i = 0; i < 3; ++i) m.getPoint(i)->addedData = nullptr;

    NaTPolyMeshReductionRecord record;
    EXPECT_TRUE(record.appendStep(3, 7));
    EXPECT_EQ(record.movedPoints, std::vector<int>{3});
    EXPECT_EQ(record.targetPoints, std::vector<int>{7});
    EXPECT_TRUE(record.offsets[0] == Na3DPoint());
}

}  // namespace
