/*
 * Checks the normals a polygon mesh computes for triangle corners, and three queries: the vertices
 * of a triangle selection, the centre of its boundary, and the data for dividing sides. Each test
 * builds a small mesh whose answer follows from its geometry, calls the query and compares within
 * a tolerance or exactly. Output vectors are often reused between calls on purpose, which shows
 * whether a call replaces, appends to or leaves what they hold.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;

namespace {

// The normals lie in one flat array, nine floats to a triangle and three to a corner: corner 2 of
// triangle 1 starts at 9 * 1 + 3 * 2 = 15.
Na3DPoint cornerNormal(const std::vector<float>& n, int t, int k) {
    return Na3DPoint(n[9 * t + 3 * k], n[9 * t + 3 * k + 1], n[9 * t + 3 * k + 2]);
}

bool near(const Na3DPoint& a, const Na3DPoint& b, double tol) {
    return (a - b).length() <= tol;
}

TEST(MeshNormals, FlatSquareAndCubeAtTwoAngles) {
    NaTPolyMesh square;
    build(square, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    std::vector<float> n;
    square.calcNVectors(n, 90);
    ASSERT_EQ(n.size(), 18u);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(cornerNormal(n, t, k), {0, 0, 1}, 1e-6));

    NaTPolyMesh cube;
    build(cube, unitCube());
    // Neighbouring cube faces turn by 90 degrees, above the limit of 60, so each corner keeps its
    // own face's normal.
    cube.calcNVectors(n, 60);
    for (int t = 0; t < 12; ++t) {
        Na3DTriangle tri;
        cube.getTriangle(tri, t);
        const Na3DPoint face = tri.getNormal().normalized();
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(near(cornerNormal(n, t, k), face, 1e-6)) << t << " " << k;
    }
    // Just above the 90 degree turn, so that rounding cannot decide whether the faces are smoothed
    // together.
    cube.calcNVectors(n, 90.1);
    for (int t = 0; t < 12; ++t) {
        Na3DTriangle tri;
        cube.getTriangle(tri, t);
        const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            // Outward along the cube's diagonal through that corner.
            const Na3DPoint diag = (c[k] - Na3DPoint(0.5, 0.5, 0.5)).normalized();
            // The diagonal comes out only if the three faces weigh alike, however many triangles
            // each has at the corner.
            EXPECT_TRUE(near(cornerNormal(n, t, k), diag, 2e-2)) << t << " " << k;
        }
    }
}

TEST(MeshNormals, GradualBendIsSmoothedAllAround) {
    // An open cylinder of 32 sides: neighbours turn by 11.25 degrees, the whole by 360.
    Tris tris;
    const int sides = 32;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides, b = 2 * M_PI * (i + 1) / sides;
        const Na3DPoint p(std::cos(a), std::sin(a), 0), q(std::cos(b), std::sin(b), 0);
        const Na3DPoint up(0, 0, 1);
        tris.emplace_back(p, q, q + up);
        tris.emplace_back(p, q + up, p + up);
    }
    NaTPolyMesh cyl;
    build(cyl, tris);
    std::vector<float> n;
    // The limit of 30 lies above the turn between neighbours but far below that between opposite
    // sides. A facet's own normal is 5.625 degrees off the radial one, a distance of about 0.098,
    // so the tolerance of 1e-2 fails unsmoothed normals.
    cyl.calcNVectors(n, 30);
    for (int t = 0; t < cyl.getTriangleCount(); ++t) {
        Na3DTriangle tri;
        cyl.getTriangle(tri, t);
        const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint radial = Na3DPoint(c[k].x, c[k].y, 0).normalized();
            EXPECT_TRUE(near(cornerNormal(n, t, k), radial, 1e-2)) << t << " " << k;
        }
    }
    NaTPolyMesh empty;
    // n still holds the cylinder's normals here, so the call has to clear it.
    empty.calcNVectors(n, 90);
    EXPECT_TRUE(n.empty());
}

// A cone of many sectors closed by a flat fan: the angles at the fan's centre and at the apex are
// 2 pi / sectors, below what the arc cosine table tells from 0 at 30,000 sectors. Every corner at
// either point still gets a unit normal: the base's at the centre, the axis at the apex.
TEST(MeshNormals, TheCentreOfAFanOfManyThinTrianglesGetsAUnitNormal) {
    for (int sectors : {1000, 30000}) {
        SCOPED_TRACE(sectors);
        const Na3DPoint centre(0, 0, 0), apex(0, 0, 2);
        Tris tris;
        for (int i = 0; i < sectors; ++i) {
            const double a = 2 * M_PI * i / sectors, b = 2 * M_PI * (i + 1) / sectors;
            const Na3DPoint p(std::cos(a), std::sin(a), 0), q(std::cos(b), std::sin(b), 0);
            // Wound clockwise seen from above, so the base faces -z; the side triangle below runs
            // p to q and faces outward.
            tris.emplace_back(q, p, centre);
            tris.emplace_back(p, q, apex);
        }
        NaTPolyMesh cone;
        build(cone, tris);
        std::vector<float> n;
        cone.calcNVectors(n, 90);
        int centres = 0, apexes = 0;
        for (int t = 0; t < cone.getTriangleCount(); ++t) {
            Na3DTriangle tri;
            cone.getTriangle(tri, t);
            const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
            for (int k = 0; k < 3; ++k) {
                if (c[k] == centre) {
                    ++centres;
                    ASSERT_TRUE(near(cornerNormal(n, t, k), {0, 0, -1}, 1e-6)) << t;
                } else if (c[k] == apex) {
                    ++apexes;
                    ASSERT_TRUE(near(cornerNormal(n, t, k), {0, 0, 1}, 1e-6)) << t;
                }
            }
        }
        // Without these counts the loop would also pass if no corner matched either point.
        EXPECT_EQ(centres, sectors);
        EXPECT_EQ(apexes, sectors);
    }
}

TEST(MeshQueries, PartSelection) {
    NaTPolyMesh cube;
    build(cube, unitCube());
    std::vector<bool> sel(12, false);
    sel[0] = sel[1] = true;  // one face: two triangles sharing a side
    std::vector<int> verts;
    cube.getPartSelectionVertices(verts, sel);
    EXPECT_EQ(verts.size(), 4u);
    EXPECT_TRUE(std::is_sorted(verts.begin(), verts.end()));
    Na3DPoint centre;
    ASSERT_TRUE(cube.getPartBoundaryCentre(centre, sel));
    // The face's diagonal is shared by both selected triangles, so it is no boundary; the four
    // outer sides give the middle of the square.
    EXPECT_TRUE(near(centre, {0.5, 0.5, 0}, 1e-12));

    std::vector<bool> one(12, false);
    one[0] = true;
    Na3DTriangle t0;
    cube.getTriangle(t0, 0);
    ASSERT_TRUE(cube.getPartBoundaryCentre(centre, one));
    EXPECT_TRUE(
        near(centre, (t0.getPoint0() + t0.getPoint1() + t0.getPoint2()) * (1.0 / 3), 1e-12));

    const std::vector<bool> all(12, true);
    centre = Na3DPoint(7, 7, 7);
    // A closed mesh selected whole has no boundary: the call returns false and leaves the point at
    // the marker value set above.
    EXPECT_FALSE(cube.getPartBoundaryCentre(centre, all));
    EXPECT_TRUE(centre == Na3DPoint(7, 7, 7));
    // An empty selection is accepted although the mesh has 12 triangles, and the earlier four
    // vertices are cleared.
    cube.getPartSelectionVertices(verts, {});
    EXPECT_TRUE(verts.empty());
}

TEST(MeshQueries, EdgeDivisionData) {
    NaTPolyMesh m;
    // The two triangles run their common side in opposite directions, as neighbours facing the
    // same way do.
    build(m, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}});
    int shared = -1;
    for (int i = 0; i < m.getSideCount(); ++i)
        if (!m.isSideOpen(i)) shared = i;
    ASSERT_GE(shared, 0);
    // The marker entries show that the call appends.
    std::vector<int> tris = {99}, codes = {99};
    std::vector<double> p0 = {9}, p1 = {9}, p2 = {9};
    m.GetEdgeDivData(tris, codes, p0, p1, p2, {shared}, {0.25});
    ASSERT_EQ(tris, (std::vector<int>{99, 0, 1}));
    EXPECT_EQ(codes, (std::vector<int>{99, 1, 1}));
    // The point at 0.25 along the side in triangle 0 is at 1 - 0.25 = 0.75 in triangle 1, which
    // runs it backwards.
    EXPECT_EQ(p0, (std::vector<double>{9, 0.25, 0.75}));
    EXPECT_EQ(p1, (std::vector<double>{9, -1, -1}));
    tris.clear();
    codes.clear();
    p0.clear();
    // A parameter of 0 still lists both triangles, but with code 0 and -1 in place of a position.
    m.GetEdgeDivData(tris, codes, p0, p1, p2, {shared}, {0.0});
    EXPECT_EQ(tris, (std::vector<int>{0, 1}));
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(p0, (std::vector<double>{-1, -1}));
    // Neither call may leave anything attached to the side tags.
    for (int i = 0; i < m.getSideCount(); ++i) EXPECT_EQ(m.getSideTag(i)->addedData, nullptr);
}

}  // namespace
