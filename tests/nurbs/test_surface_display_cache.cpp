/*
 * Checks the cached display data of a surface: a triangulated grid, iso lines, trim outlines and
 * trimmed triangles. The grid is built per patch, one patch per knot span in each direction, with
 * every span divided into d steps and stored with d + 1 points of its own, so neighbouring patches
 * repeat their border. The tests compare the stored floats with direct evaluation of the surface,
 * hence tolerances near 1e-5. The same cache object is refilled by later update calls, so results
 * have to be read before the next one.
 */
#include <gtest/gtest.h>

#include "FigureEditTestUtil.h"
#include "nurbs/NaSurfaceDisplayCache.h"

using namespace nurbstest;

namespace {

Na3DPoint gridPoint(const NaSurfaceDisplayCache& c, int col, int row) {
    // Vertices are stored row after row with three floats each. For a row length of 9, column 1 of
    // row 2 starts at 3 * (2 * 9 + 1) = 57. The cast makes the product size_t before it is
    // multiplied.
    const size_t at = 3 * (static_cast<size_t>(row) * c.getRowLength() + col);
    return Na3DPoint(c.positions()[at], c.positions()[at + 1], c.positions()[at + 2]);
}

Na3DPoint gridNormal(const NaSurfaceDisplayCache& c, int col, int row) {
    const size_t at = 3 * (static_cast<size_t>(row) * c.getRowLength() + col);
    return Na3DPoint(c.normals()[at], c.normals()[at + 1], c.normals()[at + 2]);
}

Na2DNurbsCurve segment2D(double a, double b, double c, double d) {
    return Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(a, b, 1), Na2DHPoint(c, d, 1)}, 1, false);
}

}  // namespace

TEST(SurfaceDisplayCache, BicubicPatchLayoutTrianglesAndParameters) {
    const Na3DNurbsSurface s = openSurface(clampedKnots(4, 3), clampedKnots(4, 3), 3, 3);
    NaSurfaceDisplayCache cache;
    cache.updateGrid(s, 8);
    // One patch with 8 steps has 9 * 9 = 81 points, giving 243 floats, and 8 * 8 cells of two
    // triangles, giving 128.
    EXPECT_EQ(cache.getRowLength(), 9);
    EXPECT_EQ(cache.getValueCount(), 243);
    ASSERT_EQ(cache.getTriangleCount(), 128);

    Na3DPoint p[3], n[3];
    // Each cell is cut along the diagonal from its lower right to its upper left corner. Both
    // triangles list their corners in the same turning direction.
    cache.getTriangle(p, n, 0);
    EXPECT_EQ(p[0], gridPoint(cache, 0, 0));
    EXPECT_EQ(p[1], gridPoint(cache, 1, 0));
    EXPECT_EQ(p[2], gridPoint(cache, 0, 1));
    cache.getTriangle(p, n, 1);
    EXPECT_EQ(p[0], gridPoint(cache, 1, 0));
    EXPECT_EQ(p[1], gridPoint(cache, 1, 1));
    EXPECT_EQ(p[2], gridPoint(cache, 0, 1));

    float ul, ur, vb, vt;
    bool first;
    // The parameters describe the whole cell, so both of its triangles share the bounds, and the
    // flag tells which half is meant. The first cell spans 0 to 1/8 in u and in v.
    cache.getTriangleParams(ul, ur, vb, vt, first, 0);
    EXPECT_FLOAT_EQ(ul, 0.0f);
    EXPECT_FLOAT_EQ(ur, 0.125f);
    EXPECT_FLOAT_EQ(vb, 0.0f);
    EXPECT_FLOAT_EQ(vt, 0.125f);
    EXPECT_TRUE(first);

    // Every grid point is the surface point at its parameters (as floats), with a unit normal.
    for (int r = 0; r <= 8; r += 4)
        for (int c = 0; c <= 8; c += 2) {
            EXPECT_LT(dist(gridPoint(cache, c, r), P(s, c / 8.0, r / 8.0)), 1e-5);
            EXPECT_NEAR(gridNormal(cache, c, r).length(), 1.0, 1e-5);
        }
}

TEST(SurfaceDisplayCache, PatchBordersAreStoredTwiceWithInsideNormalsAndShortSpansAreInvalid) {
    // Two u spans, d = 2: R = 6, the border column stored twice as columns 2 and 3.
    const Na3DNurbsSurface two = openSurface({0, 0, 0, 0, 1, 2, 2, 2, 2}, clampedKnots(4, 3), 3, 3);
    NaSurfaceDisplayCache cache;
    cache.updateGrid(two, 2);
    // Two patches of 2 + 1 columns each give 6; nothing is shared between them.
    ASSERT_EQ(cache.getRowLength(), 6);
    for (int r = 0; r <= 2; ++r) EXPECT_EQ(gridPoint(cache, 2, r), gridPoint(cache, 3, r));

    // With a crease (triple knot) at 1 the two copies of the border carry the normals of their
    // own sides, taken 2.5e-4 inside each patch (the zero-length spans between are skipped).
    const Na3DNurbsSurface creased =
        openSurface({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, clampedKnots(4, 3), 3, 3);
    cache.updateGrid(creased, 2);
    // Between the clamped ends the u knots are 0, 1, 1, 1, 2, which makes four spans with the
    // middle two of zero length. With three columns per patch, the left side of the crease is
    // column 2 and the right side is column 3 * 3 = 9.
    ASSERT_EQ(cache.getPatchCountU(), 4);
    for (int r = 0; r <= 2; ++r) {
        // Corner points are moved inside in v as well.
        const double v = r == 0 ? 2.5e-4 : r == 2 ? 1.0 - 2.5e-4 : 0.5;
        Na3DPoint inLeft, nLeft, inRight, nRight;
        ASSERT_TRUE(creased.getPointAndNormal(inLeft, nLeft, 1.0 - 2.5e-4, v));
        ASSERT_TRUE(creased.getPointAndNormal(inRight, nRight, 1.0 + 2.5e-4, v));
        // Guards the checks that follow: if both sides had the same normal, a cache that mixed
        // them up would pass unnoticed.
        ASSERT_GT(dist(nLeft, nRight), 1e-3) << "the crease bends the surface";
        EXPECT_LT(dist(gridNormal(cache, 2, r), nLeft), 1e-5) << r;
        EXPECT_LT(dist(gridNormal(cache, 9, r), nRight), 1e-5) << r;
        EXPECT_LT(dist(gridPoint(cache, 2, r), gridPoint(cache, 9, r)), 1e-6);
    }

    // A double interior knot gives a zero-length span whose patch is not computed.
    const Na3DNurbsSurface doubled =
        openSurface({0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, clampedKnots(4, 3), 3, 3);
    cache.updateGrid(doubled, 4);
    ASSERT_EQ(cache.getPatchCountU(), 3);
    int invalid = 0;
    for (int k = 0; k < cache.getTriangleCount(); ++k) {
        // k / 2 is the cell, each row has 4 * 3 = 12 cells, and dividing by 4 gives the patch in
        // u. Triangle 10 is in cell 5, hence in patch 1, the span from 1 to 1. Invalid triangles
        // keep their place in the numbering, so the indexes of later patches do not shift.
        int i = (k / 2) % (4 * 3) / 4;
        EXPECT_EQ(cache.isTriangleValid(k), i != 1) << k;
        invalid += !cache.isTriangleValid(k);
    }
    // The empty patch has 4 * 4 cells of two triangles, so 32 triangles are marked invalid.
    EXPECT_EQ(invalid, 2 * 4 * 4);
}

TEST(SurfaceDisplayCache, ControlPointMoveRefreshesWithoutReallocating) {
    Na3DNurbsSurface s = openSurface(clampedKnots(8, 3), clampedKnots(7, 3), 3, 3);
    NaSurfaceDisplayCache cache;
    cache.updateGrid(s, 8);
    // The addresses are taken before the edit. As the grid size stays the same, finding them
    // unchanged after the update shows that the buffers were overwritten in place.
    const float* positions = cache.positions().data();
    const float* normals = cache.normals().data();
    Na3DPoint cp;
    s.getControlPoint(cp, 3, 3);
    s.setControlPoint(cp + Na3DPoint(0, 0, 2), 3, 3);
    cache.updateGrid(s, 8);
    EXPECT_EQ(cache.positions().data(), positions);
    EXPECT_EQ(cache.normals().data(), normals);
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    // The point at the middle of patch (2, 2) follows the moved surface.
    const int c = 2 * 9 + 4, r = 2 * 9 + 4;
    // Each patch owns 9 columns and rows, so index 2 * 9 + 4 is the middle of patch 2. The spans
    // have length 1, which puts it at parameter 2.5, within the reach of the moved control point.
    EXPECT_LT(dist(gridPoint(cache, c, r), P(s, 2.5, 2.5)), 1e-5);
}

TEST(SurfaceDisplayCache, IsoLinesAndParameterTrimOutlines) {
    const Na3DNurbsSurface s = openSurface(clampedKnots(5, 3), clampedKnots(4, 2), 3, 2);
    NaSurfaceDisplayCache cache;
    cache.updateIsoLines(s, 4);
    // Lines along u: one per v knot index pv .. #Kv - pv - 1; d per u span plus the end.
    ASSERT_EQ(cache.isoLinesAlongU().size(), 3u);
    ASSERT_EQ(cache.isoLinesAlongV().size(), 3u);
    EXPECT_EQ(cache.isoLinesAlongU()[0].size(), 4u * 2 + 1);
    EXPECT_EQ(cache.isoLinesAlongV()[0].size(), 4u * 2 + 1);
    // The last line along u lies at v = 2 and ends at u = 2, the far corner of the surface.
    EXPECT_LT(dist(cache.isoLinesAlongU()[2].back(), P(s, 2, 2)), 1e-12);

    // A planar surface maps a straight parameter trim to a straight segment: n + 1 points.
    std::vector<Na3DHPoint> flat;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 3; ++iu) flat.push_back(H(iu, iv, 0));
    // With degree 1 and these knots the surface point at (u, v) is simply (u, v, 0), so a straight
    // trim stays straight in space.
    const Na3DNurbsSurface plane({0, 0, 1, 2, 2}, {0, 0, 1, 2, 2}, 3, 3, flat, 1, 1, false, false);
    const Na2DNurbsCurve line = segment2D(0.2, 0.3, 1.8, 1.5);
    std::vector<NaSurfaceDisplayCache::Trim> trims(1);
    // The trim holds a pointer to the curve, so the curve has to outlive the update call.
    trims[0].parameter = &line;
    cache.updateOutlines(plane, trims, 8);
    // The iso lines built above must not survive the switch to outlines.
    EXPECT_FALSE(cache.hasIsoLines());
    // Offsets mark where each outline starts and the last one ends: one outline of two points,
    // although 8 steps were asked for, because a straight piece needs no points in between.
    ASSERT_EQ(cache.outlineOffsets(), (std::vector<int>{0, 2}));
}

TEST(SurfaceDisplayCache, TrimmedSurfaceWithAHoleHasNoTrianglesInTheHole) {
    std::vector<Na3DHPoint> flat;
    for (int iv = 0; iv < 2; ++iv)
        for (int iu = 0; iu < 2; ++iu) flat.push_back(H(4 * iu, 4 * iv, 0));
    const Na3DNurbsSurface plane({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2, flat, 1, 1, false, false);
    // The outer loop runs counterclockwise and the hole clockwise, each as four segments joined
    // end to end and passed in that order.
    const Na2DNurbsCurve outer[4] = {segment2D(0, 0, 1, 0), segment2D(1, 0, 1, 1),
                                     segment2D(1, 1, 0, 1), segment2D(0, 1, 0, 0)};
    const Na2DNurbsCurve hole[4] = {
        segment2D(0.25, 0.25, 0.25, 0.75), segment2D(0.25, 0.75, 0.75, 0.75),
        segment2D(0.75, 0.75, 0.75, 0.25), segment2D(0.75, 0.25, 0.25, 0.25)};
    std::vector<NaSurfaceDisplayCache::Trim> trims;
    // Iterating by reference matters because the address is kept; a copy would be gone after each
    // pass of the loop.
    for (const auto& c : outer) trims.push_back({nullptr, &c});
    for (const auto& c : hole) trims.push_back({nullptr, &c});
    NaSurfaceDisplayCache cache;
    cache.updateTrimmed(plane, trims, 4);
    ASSERT_TRUE(cache.isTrimmed());
    const int count = cache.getTriangleCount();
    ASSERT_GT(count, 0);
    double area = 0;
    for (int k = 0; k < count; ++k) {
        Na3DPoint p[3], n[3];
        cache.getTriangle(p, n, k);
        // Half the length of the cross product is the triangle's area. The sum catches what the
        // centre test cannot, such as gaps, overlaps or triangles that merely reach into the hole.
        area += crossProduct(p[1] - p[0], p[2] - p[0]).length() / 2;
        // The hole from 0.25 to 0.75 in parameters lies at 1 to 3 in space. The small margin keeps
        // rounding at its border from counting as inside.
        const Na3DPoint c = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
        EXPECT_FALSE(c.x > 1.0 + 1e-6 && c.x < 3.0 - 1e-6 && c.y > 1.0 + 1e-6 && c.y < 3.0 - 1e-6)
            << "triangle " << k << " lies in the hole";
        float s[3], t[3];
        cache.getTriangleTexCoords(s, t, k);
        for (int q = 0; q < 3; ++q) {
            // Texture coordinates are the surface parameters, and the plane stretches [0, 1] to a
            // side of 4, so they equal position divided by 4.
            EXPECT_NEAR(s[q], p[q].x / 4, 1e-5);
            EXPECT_NEAR(t[q], p[q].y / 4, 1e-5);
        }
    }
    // The full square has area 4 * 4 = 16 and the hole 2 * 2 = 4.
    EXPECT_NEAR(area, 16.0 - 4.0, 1e-6);
}
