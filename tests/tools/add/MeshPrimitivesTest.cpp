// The triangle-mesh primitives as plain functions of the dialog fields: counts, closed solids and
// their volumes, known vertices and normals, placement, and the refusals of values that would
// make a degenerate, inside-out or impossibly large figure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tools/ToolsTestSupport.h"
#include "foundation/NaConstants.h"
#include "tools/add/NaMeshPrimitives.h"

using namespace tools_test;

namespace {

// Calls the mesh generators as plain functions that append triangles and normals to a list, given
// a struct of fields and a placement. The tests view the results from several sides: triangle
// counts against the separate count functions, closure and volume, exact vertices, placement, and
// finally the messages of the check functions. The checks of the rounded shapes also change their
// argument, reducing roundRadius to what fits, so they have to run before such fields are
// generated. lockedSolid turns a list into a solid that can test its own consistency, while
// volumeOf measures the list directly.
const NaPlacement kIdentity = naIdentityPlacement();

// Works for the generators that take a finished placement. naGenerateRegularSolid takes a matrix
// instead and reads the place from its fields, so its test calls it directly. The fields are const
// here, so any clamping by a check must already have happened.
template <class Fields, class Gen>
NaTriangleList generated(const Fields& f, Gen gen, const NaPlacement& p = kIdentity) {
    NaTriangleList list;
    gen(f, p, list);
    return list;
}

// Type 0 builds rings with v bands and h sectors. Types 1 and 2 start from an icosahedron and a
// cube and split each face edge into v parts; the tests leave h at its default or pass 0 for them.
NaSphereFields sphere(int type, int v, int h = 12, float r = 10) {
    NaSphereFields f;
    f.type = type;
    f.vertical = v;
    f.horizontal = h;
    f.radius = r;
    return f;
}

}  // namespace

TEST(MeshPrimitives, TriangleCountsOfTheTessellationsAndShapes) {
    struct Case {
        const char* what;
        // Both functions are called inside the loop, under the trace of their row, so a failure
        // names the shape. The count is derived from the fields alone and has to agree with what
        // the generator really produced.
        std::function<NaTriangleList()> make;
        std::function<uint64_t()> count;
        size_t expected;
    };
    NaBoxFields box234;
    // Two triangles per cell on two faces of each kind: 4 * (2*3 + 3*4 + 4*2) = 104.
    box234.nx = 2, box234.ny = 3, box234.nz = 4;
    NaCylinderFields cyl4;
    // With 12 sectors the two ends take 24 triangles and each row of the wall 24, so four rows
    // give 96 + 24 = 120.
    cyl4.rows = 4;
    NaConeFields openCone;
    openCone.bottom = 0;
    NaDiscFields disc32;
    // The inner ring has one triangle per sector and the outer ring two: 3 + 6 = 9.
    disc32.sectors = 3, disc32.rings = 2;
    NaRoundBoxFields round11;
    // One division gives 12 triangles for the faces, 24 for the twelve edge strips and 8 for the
    // corners, 44 in all. The default row's 332 is the same sum at four divisions: 12 + 96 + 224.
    round11.roundDivisions = 1;
    NaTorusFields torus33;
    torus33.aroundAxis = torus33.aroundTube = 3;
    NaPipeFields openPipe;
    openPipe.top = openPipe.bottom = 0;
    // Without ends only the outer and inner walls remain: 2 walls * 3 rows * 12 sectors * 2 = 144.
    openPipe.rows = 3;
    NaPlaneFields plane32;
    plane32.columns = 3, plane32.rows = 2;
    // Ring spheres have 2 * h * (v - 1) triangles, since the cells at the poles are single
    // triangles: 2 * 3 * 2 = 12. The other two types grow with the square of v, 20 * 4 = 80 for
    // the icosahedron and 12 * 9 = 108 for the cube.
    const Case cases[] = {
        {"sphere rings 3x3", [] { return generated(sphere(0, 3, 3), naGenerateSphere); },
         [] { return naCountSphere(sphere(0, 3, 3)); }, 12},
        {"sphere icosahedron 1", [] { return generated(sphere(1, 1), naGenerateSphere); },
         [] { return naCountSphere(sphere(1, 1)); }, 20},
        {"sphere icosahedron 2", [] { return generated(sphere(1, 2), naGenerateSphere); },
         [] { return naCountSphere(sphere(1, 2)); }, 80},
        {"sphere cube 1", [] { return generated(sphere(2, 1), naGenerateSphere); },
         [] { return naCountSphere(sphere(2, 1)); }, 12},
        {"sphere cube 3", [] { return generated(sphere(2, 3), naGenerateSphere); },
         [] { return naCountSphere(sphere(2, 3)); }, 108},
        {"box default", [] { return generated(NaBoxFields{}, naGenerateBox); },
         [] { return naCountBox(NaBoxFields{}); }, 12},
        {"box 2 3 4", [&] { return generated(box234, naGenerateBox); },
         [&] { return naCountBox(box234); }, 104},
        {"cylinder default", [] { return generated(NaCylinderFields{}, naGenerateCylinder); },
         [] { return naCountCylinder(NaCylinderFields{}); }, 48},
        {"cylinder 4 rows", [&] { return generated(cyl4, naGenerateCylinder); },
         [&] { return naCountCylinder(cyl4); }, 120},
        {"cone without base", [&] { return generated(openCone, naGenerateCone); },
         [&] { return naCountCone(openCone); }, 12},
        {"cone stage", [] { return generated(NaConeStageFields{}, naGenerateConeStage); },
         [] { return naCountConeStage(NaConeStageFields{}); }, 48},
        {"disc default", [] { return generated(NaDiscFields{}, naGenerateDisc); },
         [] { return naCountDisc(NaDiscFields{}); }, 20},
        {"disc 3 sectors 2 rings", [&] { return generated(disc32, naGenerateDisc); },
         [&] { return naCountDisc(disc32); }, 9},
        {"rounded box default", [] { return generated(NaRoundBoxFields{}, naGenerateRoundBox); },
         [] { return naCountRoundBox(NaRoundBoxFields{}); }, 332},
        {"rounded box N=1", [&] { return generated(round11, naGenerateRoundBox); },
         [&] { return naCountRoundBox(round11); }, 44},
        {"rounded cylinder",
         [] { return generated(NaRoundRevolutionFields{}, naGenerateRoundCylinder); },
         [] { return naCountRoundCylinder(NaRoundRevolutionFields{}); }, 240},
        {"rounded cone", [] { return generated(NaRoundRevolutionFields{}, naGenerateRoundCone); },
         [] { return naCountRoundCone(NaRoundRevolutionFields{}); }, 216},
        {"torus default", [] { return generated(NaTorusFields{}, naGenerateTorus); },
         [] { return naCountTorus(NaTorusFields{}); }, 288},
        {"torus 3x3", [&] { return generated(torus33, naGenerateTorus); },
         [&] { return naCountTorus(torus33); }, 18},
        {"pipe default", [] { return generated(NaPipeFields{}, naGeneratePipe); },
         [] { return naCountPipe(NaPipeFields{}); }, 96},
        {"open pipe 3 rows", [&] { return generated(openPipe, naGeneratePipe); },
         [&] { return naCountPipe(openPipe); }, 144},
        {"plane 3x2", [&] { return generated(plane32, naGeneratePlane); },
         [&] { return naCountPlane(plane32); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make().triangles.size(), c.expected);
        EXPECT_EQ(c.count(), c.expected);
    }
}

// Every closed primitive is a valid closed solid after lock and encloses, at a fine division,
// the exact volume of its shape within 1 %.
TEST(MeshPrimitives, ClosedPrimitivesAreValidSolidsOfTheExactVolume) {
    const double pi = M_PI;
    NaBoxFields box;
    box.sx = 3, box.sy = 4, box.sz = 5, box.nx = 2, box.ny = 1, box.nz = 3;
    NaCylinderFields cylinder;
    // Inscribed polygons always enclose too little. With 12 sectors a circle loses about 4.5 % of
    // its area, with 180 only about 0.02 %, which is why the divisions here are far above the
    // defaults.
    cylinder.radius = 2, cylinder.height = 5, cylinder.sectors = 180, cylinder.rows = 3;
    NaConeFields cone;
    cone.radius = 3, cone.height = 4, cone.sectors = 200;
    NaConeStageFields stage;
    stage.sectors = 200;
    NaRoundBoxFields roundBox;
    roundBox.sx = 10, roundBox.sy = 20, roundBox.sz = 30, roundBox.roundRadius = 3,
    roundBox.roundDivisions = 24;
    NaTorusFields torus;
    torus.aroundAxis = torus.aroundTube = 120;
    NaPipeFields pipe;
    pipe.sectors = 200, pipe.rows = 2;
    NaPyramidFields pyramid;
    pyramid.side = 2, pyramid.height = 3;
    NaRoundRevolutionFields roundCone;  // radius = height = 10: a sphere of the inscribed radius
    roundCone.radius = 10, roundCone.height = 10, roundCone.roundRadius = 9,
    roundCone.sectors = 120, roundCone.roundDivisions = 40;
    // This call is more than a check: it replaces the 9 by the largest radius that fits, about
    // 4.142, and both m and the generated list rely on that value.
    ASSERT_EQ(naCheckRoundCone(roundCone), L"");
    const double m = roundCone.roundRadius;
    EXPECT_NEAR(m, 10 * (std::sqrt(2.0) - 1), 1e-5);

    // The rounded box's exact volume: inner box, slabs, quarter cylinders and the sphere.
    const double P = 4, Q = 14, R = 24, r = 3;
    // The inner box is each side less twice the radius: 4, 14 and 24. The twelve quarter cylinders
    // join into one full cylinder per axis and the eight corners into one sphere. The sum is 1344
    // + 2928 + 1187.5 + 113.1, about 5572.6.
    const double roundBoxVolume = P * Q * R + 2 * r * (P * Q + Q * R + R * P) +
                                  pi * r * r * (P + Q + R) + 4 * pi * r * r * r / 3;

    struct Case {
        const char* what;
        NaTriangleList list;
        double volume;
    };
    // The lists are generated while this array is initialised, so changes to the fields must come
    // before it. The torus volume is that of a tube of radius 3.75 whose centre line has radius
    // 11.25, reaching from 7.5 to 15.
    const Case cases[] = {
        {"sphere rings", generated(sphere(0, 90, 180), naGenerateSphere), 4 * pi * 1000 / 3},
        {"sphere icosahedron", generated(sphere(1, 12), naGenerateSphere), 4 * pi * 1000 / 3},
        {"sphere cube", generated(sphere(2, 16), naGenerateSphere), 4 * pi * 1000 / 3},
        {"box", generated(box, naGenerateBox), 60},
        {"cylinder", generated(cylinder, naGenerateCylinder), pi * 4 * 5},
        {"cone", generated(cone, naGenerateCone), pi * 9 * 4 / 3},
        {"cone stage", generated(stage, naGenerateConeStage), pi * 10 / 3 * (100 + 50 + 25)},
        {"rounded box", generated(roundBox, naGenerateRoundBox), roundBoxVolume},
        {"rounded cone as a sphere", generated(roundCone, naGenerateRoundCone),
         4 * pi * m * m * m / 3},
        {"torus", generated(torus, naGenerateTorus), 2 * pi * pi * 11.25 * 3.75 * 3.75},
        {"pipe", generated(pipe, naGeneratePipe), pi * (100 - 25) * 10},
        {"pyramid", generated(pyramid, naGeneratePyramid), 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto solid = lockedSolid(c.list);
        // An empty string means that no inconsistency was found.
        EXPECT_EQ(solid->checkConsistency(true), "");
        // Volume alone would miss small holes and consistency alone a wrong shape, so both are
        // tested for each solid.
        EXPECT_NEAR(volumeOf(c.list), c.volume, 0.01 * c.volume);
    }
}

TEST(MeshPrimitives, RoundedCylinderIsClosedWithAndWithoutWallAndEnds) {
    // A radius as large as half the height leaves no wall; one equal to the radius no flat ends.
    NaRoundRevolutionFields noWall;
    noWall.radius = 10, noWall.height = 6, noWall.roundRadius = 5;
    // The height of 6 allows a radius of 3 at most, so the check reduces the 5 to 3 and the two
    // roundings meet in the middle.
    ASSERT_EQ(naCheckRoundCylinder(noWall), L"");
    EXPECT_FLOAT_EQ(noWall.roundRadius, 3);
    NaRoundRevolutionFields hemispheres;
    hemispheres.radius = 4, hemispheres.height = 20, hemispheres.roundRadius = 4;
    ASSERT_EQ(naCheckRoundCylinder(hemispheres), L"");
    // Set after the check, which therefore only sees the default divisions; the finer mesh is for
    // the volume comparison below.
    hemispheres.roundDivisions = 30, hemispheres.sectors = 120;
    // The braces copy both structs as they are now, with the radius already reduced.
    for (const NaRoundRevolutionFields& f : {noWall, hemispheres}) {
        const NaTriangleList list = generated(f, naGenerateRoundCylinder);
        EXPECT_EQ(lockedSolid(list)->checkConsistency(true), "");
    }
    // Capsule: a cylinder of length 12 and two half spheres of radius 4.
    const double capsule = M_PI * 16 * 12 + 4 * M_PI * 64 / 3;
    EXPECT_NEAR(volumeOf(generated(hemispheres, naGenerateRoundCylinder)), capsule, 0.01 * capsule);
}

TEST(MeshPrimitives, RoundedBoxRadiusIsClampedAndAFullRadiusMakesASphere) {
    NaRoundBoxFields f;
    f.roundRadius = 30;
    ASSERT_EQ(naCheckRoundBox(f), L"");
    // Half of the default side of 20 is the limit, so 30 becomes 10 and the inner box shrinks to a
    // point.
    EXPECT_FLOAT_EQ(f.roundRadius, 10);
    // The faces and edge strips collapse, the solid refuses them, and a closed sphere of 2N bands
    // and 4N cells remains.
    const NaTriangleList list = generated(f, naGenerateRoundBox);
    const auto solid = lockedSolid(list);
    EXPECT_EQ(solid->checkConsistency(true), "");
    // Counted on the solid, because the list still holds the collapsed triangles. With N = 4 there
    // are 8 bands of 16 cells, 256 triangles, less 32 because the cells at the two poles have only
    // one: 224.
    EXPECT_EQ(solid->getTriangleCount(), 16 * 4 * 4 - 8 * 4);
}

TEST(MeshPrimitives, SphereVerticesLieOnTheSphereWithRadialNormalsInARotatedSystem) {
    // A user coordinate system turned and moved, and the dialog's own angles and centre.
    Na3DTMatrix ucs, t, r;
    setTranslateMatrix(t, 5, -3, 2);
    // This function takes radians, while the last three arguments of naPlacement are degrees.
    setRotateXYZMatrix(r, 0.3, -0.7, 1.1);
    ucs = t * r;
    const NaPlacement p = naPlacement(ucs, 1, 2, 3, 30, 45, 60);
    // The local origin gives the sphere's centre in world coordinates, whatever the two systems
    // do.
    const Na3DPoint centre = p.point(0, 0, 0);
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const NaTriangleList list = generated(sphere(type, 4, 6, 7), naGenerateSphere, p);
        // Normals are stored per corner, not per shared vertex: corner k of triangle i is entry 3
        // * i + k.
        ASSERT_EQ(list.normals.size(), 3 * list.triangles.size());
        for (size_t i = 0; i < list.triangles.size(); ++i) {
            const Na3DTriangle& tri = list.triangles[i];
            const Na3DPoint* corners[3] = {&tri.getPoint0(), &tri.getPoint1(), &tri.getPoint2()};
            for (int k = 0; k < 3; ++k) {
                // The radius must stay 7 through both rotations, so the placement may not scale.
                EXPECT_NEAR((*corners[k] - centre).length(), 7, 1e-9);
                EXPECT_TRUE(
                    near(list.normals[3 * i + k], (*corners[k] - centre) * (1.0 / 7), 1e-9));
            }
            // Outward facing.
            EXPECT_GT(dotProduct(crossProduct(tri.getPoint1() - tri.getPoint0(),
                                              tri.getPoint2() - tri.getPoint0()),
                                 tri.getPoint0() - centre),
                      0);
        }
    }
}

TEST(MeshPrimitives, CubeSphereStepsSubtendEqualAnglesAlongTheEdges) {
    // With a radius of 1 the points are unit vectors, and the dot product of two of them is the
    // cosine of the angle between them.
    const NaTriangleList list = generated(sphere(2, 3, 0, 1), naGenerateSphere);
    // The first face's first row of grid points runs along the cube edge from (-1,-1,-1) to
    // (-1,-1,1): consecutive points are 1/3 of the edge's angle apart.
    const Na3DPoint a = Na3DPoint(-1, -1, -1).normalized(), b = Na3DPoint(-1, -1, 1).normalized();
    // The dot product of a and b is 1/3, so the edge spans about 70.5 degrees and a step 23.5.
    // Dividing the straight edge evenly before projecting would instead give about 22, 26.5 and 22
    // degrees.
    const double step = std::acos(dotProduct(a, b)) / 3;
    const Na3DPoint p0 = list.triangles[0].getPoint0(), p1 = list.triangles[0].getPoint1();
    // Triangle 2 opens the second cell, so its second corner is the third grid point of the row.
    const Na3DPoint p2 = list.triangles[2].getPoint1();
    EXPECT_TRUE(near(p0, a, 1e-12));
    EXPECT_NEAR(std::acos(dotProduct(p0, p1)), step, 1e-12);
    EXPECT_NEAR(std::acos(dotProduct(p1, p2)), step, 1e-12);
}

TEST(MeshPrimitives, ConeApexNormalsAreUnitLength) {
    // The default cone has a base, so side and base triangles alternate and the step of two visits
    // the sides only.
    const NaTriangleList list = generated(NaConeFields{}, naGenerateCone);
    // Side triangles come first in every sector; the apex is their third corner.
    for (size_t i = 0; i < list.triangles.size(); i += 2)
        EXPECT_NEAR(list.normals[3 * i + 2].length(), 1, 1e-12);
}

TEST(MeshPrimitives, PlaneHasItsExactTriangles) {
    NaPlaneFields f;
    f.width = 2, f.height = 4;
    NaTriangleList list = generated(f, naGeneratePlane);
    // The single cell runs from the corner (1, 2) towards -X and -Y, and its two triangles share
    // the diagonal from (-1, 2) to (1, -2).
    ASSERT_EQ(list.triangles.size(), 2u);
    EXPECT_TRUE(near(list.triangles[0].getPoint0(), {1, 2, 0}));
    EXPECT_TRUE(near(list.triangles[0].getPoint1(), {-1, 2, 0}));
    EXPECT_TRUE(near(list.triangles[0].getPoint2(), {1, -2, 0}));
    EXPECT_TRUE(near(list.triangles[1].getPoint0(), {1, -2, 0}));
    EXPECT_TRUE(near(list.triangles[1].getPoint1(), {-1, 2, 0}));
    EXPECT_TRUE(near(list.triangles[1].getPoint2(), {-1, -2, 0}));
    // Cells are now 2/3 wide and 2 deep. The first reaches from x = 1 to 1/3 and from y = 2 to 0,
    // and the last triangle ends at the opposite corner (-1, -2).
    f.columns = 3, f.rows = 2;
    list = generated(f, naGeneratePlane);
    ASSERT_EQ(list.triangles.size(), 12u);
    EXPECT_TRUE(near(list.triangles[0].getPoint1(), {1.0 / 3, 2, 0}));
    EXPECT_TRUE(near(list.triangles[0].getPoint2(), {1, 0, 0}));
    EXPECT_TRUE(near(list.triangles[11].getPoint0(), {-1.0 / 3, -2, 0}));
    EXPECT_TRUE(near(list.triangles[11].getPoint2(), {-1, -2, 0}));
}

TEST(MeshPrimitives, DiscRingsAndPyramidApexFollowThePlacement) {
    // A disc turned 90 degrees about X stands in the user XZ plane facing -Y.
    NaDiscFields disc;
    disc.place.ax = 90;
    Na3DTMatrix world;
    setIdentityMatrix(world);
    const NaTriangleList d = generated(disc, naGenerateDisc, naPlacement(world, 0, 0, 0, 90, 0, 0));
    const Na3DTriangle& t = d.triangles[0];
    // The normal is taken from the order of the corners, so a disc wound the wrong way would give
    // +Y.
    const Na3DPoint n = crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0());
    EXPECT_TRUE(near(n.normalized(), {0, -1, 0}, 1e-9));
    NaPyramidFields pyramid;
    pyramid.height = 4;
    const NaTriangleList py =
        generated(pyramid, naGeneratePyramid, naPlacement(world, 1, 2, 3, 90, 0, 0));
    // The apex is the third corner of the first triangle. Its local (0, 0, 4) turns to (0, -4, 0)
    // about X, and the centre (1, 2, 3) moves it to (1, -2, 3).
    EXPECT_TRUE(near(py.triangles[0].getPoint2(), {1, 2 - 4, 3}, 1e-9));
}

TEST(MeshPrimitives, RegularSolidsKnownVerticesFitAndPlacement) {
    Na3DTMatrix world;
    setIdentityMatrix(world);
    NaRegularSolidFields tetra;
    // In a box of 1 the Y extent is the limit: it fills -0.5 to 0.5, which makes the edges 1 long.
    // The height is then sqrt(2/3), about 0.8165, so the vertices lie at z = 0.408248 and
    // -0.408248.
    tetra.sx = tetra.sy = tetra.sz = 1;
    NaTriangleList list;
    naGenerateRegularSolid(tetra, world, list);
    ASSERT_EQ(list.triangles.size(), 4u);
    EXPECT_TRUE(near(list.triangles[0].getPoint0(), {-0.144338, 0, 0.408248}, 1e-6));
    EXPECT_TRUE(near(list.triangles[0].getPoint1(), {-0.433013, 0.5, -0.408248}, 1e-6));
    EXPECT_TRUE(near(list.triangles[0].getPoint2(), {-0.433013, -0.5, -0.408248}, 1e-6));
    for (const Na3DTriangle& t : list.triangles)
        EXPECT_NEAR((t.getPoint1() - t.getPoint0()).length(), 1, 1e-5);

    // The X size limits the scale: the base corners lie at x = -0.5 and 0.5.
    tetra.sx = 1, tetra.sy = 5, tetra.sz = 5;
    NaTriangleList wide;
    naGenerateRegularSolid(tetra, world, wide);
    double minX = 1e9, maxX = -1e9;
    for (const Na3DTriangle& t : wide.triangles)
        for (const Na3DPoint* p : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()})
            minX = std::min(minX, p->x), maxX = std::max(maxX, p->x);
    EXPECT_NEAR(minX, -0.5, 1e-6);
    EXPECT_NEAR(maxX, 0.5, 1e-6);

    // A cube at (10, 20, 30) turned 90 degrees about X: its vertex (-1, -1, -1) lands at
    // (9, 21, 29).
    NaRegularSolidFields cube;
    // The smallest size, 2, sets the scale, so the vertices lie 1 from the centre on each axis.
    // The turn about X takes (-1, -1, -1) to (-1, 1, -1) before the centre is added.
    cube.kind = 1, cube.sx = 2, cube.sy = 4, cube.sz = 6;
    cube.place = {10, 20, 30, 90, 0, 0};
    NaTriangleList c;
    naGenerateRegularSolid(cube, world, c);
    EXPECT_TRUE(near(c.triangles[0].getPoint0(), {9, 21, 29}, 1e-9));

    // Every kind is a closed solid with its table's counts.
    const int vertices[5] = {4, 8, 6, 20, 12}, triangles[5] = {4, 12, 8, 36, 20};
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        NaRegularSolidFields f;
        f.kind = kind;
        NaTriangleList l;
        naGenerateRegularSolid(f, world, l);
        const auto solid = lockedSolid(l);
        EXPECT_EQ(solid->checkConsistency(true), "");
        // The list repeats the corners for each triangle, so this count is right only if the solid
        // merges equal points.
        EXPECT_EQ(solid->getPointCount(), vertices[kind]);
        EXPECT_EQ(solid->getTriangleCount(), triangles[kind]);
        EXPECT_GT(volumeOf(l), 0);
    }
    EXPECT_EQ(naRegularSolidUndoName(3), L"正12面体の追加");
}

TEST(MeshPrimitives, PlacementIsUcsTimesTranslationTimesRotation) {
    Na3DTMatrix ucs, t, r;
    setTranslateMatrix(t, 100, 0, 0);
    setRotateXYZMatrix(r, 0, 0, NaHalfPi);
    ucs = t * r;  // user X along world Y, origin at (100, 0, 0)
    // Applying the dialog's rotation before its translation to a point keeps the typed centre
    // where it was typed. In the other order the centre would be turned by the 90 degrees as well
    // and land at (90, 0, 0).
    const NaPlacement p = naPlacement(ucs, 10, 0, 0, 0, 0, 90);
    // Typed centre (10, 0, 0) is world (100, 10, 0); the local X axis is turned twice.
    EXPECT_TRUE(near(p.point(0, 0, 0), {100, 10, 0}, 1e-9));
    EXPECT_TRUE(near(p.point(1, 0, 0), {99, 10, 0}, 1e-9));
    // A direction is turned but not moved, so neither the 100 nor the 10 appears in it.
    EXPECT_TRUE(near(p.direction(1, 0, 0), {-1, 0, 0}, 1e-9));
}

TEST(MeshPrimitives, RefusalsOfDegenerateInsideOutAndOversizedFigures) {
    struct Case {
        const char* what;
        std::function<std::wstring()> check;
        std::wstring message;
    };
    // Changes only the X size and X division; the other fields keep their valid defaults, so the
    // message can only concern these two.
    auto boxWith = [](float sx, int nx) {
        NaBoxFields f;
        f.sx = sx, f.nx = nx;
        return naCheckBox(f);
    };
    const std::wstring size = L"大きさは、0より大きな値を指定して下さい。";
    const std::wstring height = L"高さは、0より大きな値を指定して下さい。";
    const std::wstring budget = naTriangleBudgetMessage();
    // The oversized rows must be refused from the count, before any triangle is made. The ring
    // sphere would have 2 * 10000 * 9999, almost 200 million, and the icosahedron 20 * 10^16,
    // which fits in 64 bits but not in 32.
    const Case cases[] = {
        {"sphere 2 latitude bands", [] { return naCheckSphere(sphere(0, 2, 2)); },
         L"縦の分割数には、3以上の値を指定して下さい。"},
        {"sphere 2 longitude sectors", [] { return naCheckSphere(sphere(0, 3, 2)); },
         L"横の分割数には、3以上の値を指定して下さい。"},
        {"sphere of a hundred million triangles",
         [] { return naCheckSphere(sphere(0, 10000, 10000)); }, budget},
        {"icosahedron sphere over the budget", [] { return naCheckSphere(sphere(1, 100000000)); },
         budget},
        {"box divisions 0", [&] { return boxWith(20, 0); },
         L"分割数は、０より大きな値を入力して下さい。"},
        {"box size 0", [&] { return boxWith(0, 1); }, size},
        {"box size negative", [&] { return boxWith(-5, 1); }, size},
        {"cylinder 361 sectors",
         [] {
             NaCylinderFields f;
             // One above the accepted range, whose upper end is 360.
             f.sectors = 361;
             return naCheckCylinder(f);
         },
         L"3 から 360 までの整数を入力してください。"},
        {"cone pointing down",
         [] {
             NaConeFields f;
             // A negative height would turn the solid inside out, so it gets the same message as
             // one that is not above zero.
             f.height = -20;
             return naCheckCone(f);
         },
         height},
        {"cone 2 sectors",
         [] {
             NaConeFields f;
             f.sectors = 2;
             return naCheckCone(f);
         },
         L"分割数は、３以上の値を指定して下さい。"},
        {"torus with equal radii",
         [] {
             NaTorusFields f;
             // Equal radii leave a tube of no thickness. Unlike the pipe below, the torus accepts
             // the two radii in either order.
             f.inner = f.outer = 10;
             return naCheckTorus(f);
         },
         L"外径と内径には、異なる値を指定して下さい。"},
        {"pipe with equal radii",
         [] {
             NaPipeFields f;
             // The pipe needs the outer radius to be strictly larger, so equality is the boundary
             // case.
             f.inner = f.outer = 5;
             return naCheckPipe(f);
         },
         L"外径は内径よりも大きな値を入力して下さい。"},
        {"pipe with negative height",
         [] {
             NaPipeFields f;
             f.height = -1;
             return naCheckPipe(f);
         },
         height},
        {"plane of width 0",
         [] {
             NaPlaneFields f;
             f.width = 0;
             return naCheckPlane(f);
         },
         size},
        {"pyramid of height 0",
         [] {
             NaPyramidFields f;
             // A pyramid reports its height with the general size message, not with the height
             // message of the cone and the pipe.
             f.height = 0;
             return naCheckPyramid(f);
         },
         size},
        {"regular solid of size 0",
         [] {
             NaRegularSolidFields f;
             // One zero among the three sizes is enough for a refusal.
             f.sy = 0;
             return naCheckRegularSolid(f);
         },
         size},
        {"plane over the budget",
         [] {
             NaPlaneFields f;
             // Two triangles for each of 10^10 cells; this product also exceeds 32 bits, so a
             // narrower count could wrap to a small number and pass.
             f.columns = f.rows = 100000;
             return naCheckPlane(f);
         },
         budget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.check(), c.message);
    }
    // An inner radius above the outer one is the same torus, and is accepted.
    NaTorusFields swapped;
    // The tube has radius 4.5 around a circle of radius 7.5. A negative tube radius from 3 - 12
    // could turn the faces inward, which the test for a positive volume below would reveal.
    swapped.inner = 12, swapped.outer = 3;
    EXPECT_EQ(naCheckTorus(swapped), L"");
    EXPECT_EQ(lockedSolid(generated(swapped, naGenerateTorus))->checkConsistency(true), "");
    EXPECT_GT(volumeOf(generated(swapped, naGenerateTorus)), 0);
}
