// View-level draw objects on a real frame: the drawing-plane grid, the 3D cursor and the vertex
// markers, checked on rendered pixels and picks; grid arithmetic without drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ViewTestObjects.h"
#include "foundation/Na3DTriangle.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaViewDisplaySettings.h"

namespace {

using NaFramePixels::drawn;
using NaFramePixels::topFrame;

// Background colour that the checks for "nothing drawn here" compare against. Colours in these
// tests keep red in the lowest byte, then green, then blue, so this is a dark green.
constexpr uint32_t kClear = 0x00003300;

// The default radius of 1 leaves room for callers truncating screen coordinates to int. Pass 0
// where a neighbouring pixel could match for another reason.
bool anyNear(const NaBmp& bmp, int x, int y, uint32_t color, int radius = 1) {
    return NaFramePixels::anyNear(bmp, x, y, color, radius, 3);
}

}  // namespace

// Grid indices count spacings from point 0, i towards point 1 and j towards point 2. With spacing
// 5, (12.4, -7.6) is (2.48, -1.52) spacings and snaps to (2, -2).
TEST(PlaneGridTest, SnapsToTheNearestGridPoint) {
    Na3DTriangle xy;
    xy.setPoint0(Na3DPoint(0, 0, 0));
    xy.setPoint1(Na3DPoint(100, 0, 0));
    xy.setPoint2(Na3DPoint(0, 100, 0));
    Na3DTriangle yz;
    yz.setPoint0(Na3DPoint(0, 0, 0));
    yz.setPoint1(Na3DPoint(0, 100, 0));
    yz.setPoint2(Na3DPoint(0, 0, 100));
    struct Case {
        Na3DTriangle* plane;
        Na3DPoint p;
        // False means snapToGrid must leave both outputs untouched; i and j of such a case are not
        // compared.
        bool written;
        int i, j;
    };
    // Ties go to the lower index and not towards zero: 12.5 / 5 = 2.5 gives 2, while -12.5 / 5 =
    // -2.5 gives -3.
    const Case cases[] = {
        {&xy, {12.4, -7.6, 0}, true, 2, -2}, {&xy, {12.5, 0, 0}, true, 2, 0},     // a tie goes down
        {&xy, {-12.5, 0, 0}, true, -3, 0},   {&xy, {12, 0, 0.001}, false, 0, 0},  // off the plane
        {&yz, {0, 7.6, -12.6}, true, 2, -3},  // solved in the (y, z) pair
    };
    for (const auto& c : cases) {
        Na3DVDPlaneDrawObject grid(c.plane, 5.0);
        // No case expects 99, so finding it afterwards proves that nothing was written.
        int i = 99, j = 99;
        grid.snapToGrid(i, j, c.p);
        if (!c.written) {
            EXPECT_EQ(i, 99);
            EXPECT_EQ(j, 99);
            continue;
        }
        EXPECT_EQ(i, c.i) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(j, c.j);
    }
    Na3DVDPlaneDrawObject grid(&xy, 5.0);
    Na3DPoint q;
    grid.getGridPoint(q, 2, -2);
    EXPECT_NEAR(q.x, 10, 1e-12);
    EXPECT_NEAR(q.y, -10, 1e-12);
    // A refused spacing must leave the previous one in force, which the next line checks.
    EXPECT_FALSE(grid.setGridSpacing(-1));
    EXPECT_DOUBLE_EQ(grid.getGridSpacing(), 5.0);
    // Zero is accepted, unlike a negative spacing, but snapping then has no grid to work on and
    // must not write. With the spacing still 5, the point (3, 3) would give index 1 in place of
    // the 7 preset here.
    EXPECT_TRUE(grid.setGridSpacing(0));
    int i = 7, j = 7;
    grid.snapToGrid(i, j, Na3DPoint(3, 3, 0));
    EXPECT_EQ(i, 7);
}

TEST(PlaneGridTest, GridLinesFallOnThePredictedPixels) {
    Na3DTriangle plane;
    plane.setPoint0(Na3DPoint(0, 0, 0));
    plane.setPoint1(Na3DPoint(100, 0, 0));
    plane.setPoint2(Na3DPoint(0, 100, 0));
    Na3DVDPlaneDrawObject grid(&plane, 5.0);
    grid.m_gridCount = 8;  // lines at indices -4 .. 4: x, y = -20 .. 20
    // These settings are shared beyond this test, so the colour is set before rendering and put
    // back to the default at the end.
    naViewDisplaySettings().drawingPlaneColor = 0x00C0C0C0;
    auto f = topFrame(30, 240);
    f->addSceneObject(&grid, false);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    const uint32_t line = drawn(0x00C0C0C0);
    // Read after rendering, since the corner belongs to the last drawing. From -4, eight steps of
    // 5 lead from -20 to 20.
    EXPECT_EQ(grid.lastCornerI(), -4);
    EXPECT_EQ(grid.lastCornerJ(), -4);
    double x, y;
    // Lines across U (constant x) and across V (constant y), thin and thick.
    for (double c : {-20.0, -15.0, 0.0, 5.0, 20.0}) {
        // y = 2.5 lies midway between the lines y = 0 and y = 5, so a hit here comes from the line
        // x = c and not from one crossing it. The -7.5 below does the same for the other
        // direction.
        f->worldToScreen(x, y, Na3DPoint(c, 2.5, 0));
        EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), line)) << "x=" << c;
        f->worldToScreen(x, y, Na3DPoint(-7.5, c, 0));
        EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), line)) << "y=" << c;
    }
    // Between lines, and beyond the last line, the background shows.
    for (const Na3DPoint& p : {Na3DPoint(2.5, 2.5, 0), Na3DPoint(-12.5, 7.5, 0),
                               Na3DPoint(25, 2.5, 0), Na3DPoint(2.5, -25, 0)}) {
        // Exactly one pixel is read, without a radius, so that a line close by cannot count. The
        // first two points are cell centres; the last two lie 5 beyond the outermost line at 20 or
        // -20.
        f->worldToScreen(x, y, p);
        EXPECT_TRUE(colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)), kClear))
            << p.x << "," << p.y;
    }
    // Thick lines (indices that are multiples of 5) are wider than thin ones.
    auto width = [&](double cx) {
        // Counts line-coloured pixels in a row of nine centred on the line. The row has to end
        // before the neighbouring lines, or they would be counted too.
        f->worldToScreen(x, y, Na3DPoint(cx, 2.5, 0));
        int n = 0;
        for (int dx = -4; dx <= 4; ++dx)
            if (colorNear(pixelAt(bmp, static_cast<int>(x) + dx, static_cast<int>(y)), line, 3))
                ++n;
        return n;
    };
    // x = 0 is index 0, a multiple of 5 and so thick; x = 5 is index 1 and thin.
    EXPECT_GT(width(0.0), width(5.0));
    naViewDisplaySettings().drawingPlaneColor = NaViewDisplaySettings().drawingPlaneColor;
}

TEST(PlaneGridTest, SecondPassDrawsNothing) {
    Na3DTriangle plane;
    plane.setPoint1(Na3DPoint(100, 0, 0));
    plane.setPoint2(Na3DPoint(0, 100, 0));
    Na3DVDPlaneDrawObject grid(&plane, 5.0);
    // The grid is never added to this frame, so the first image is the empty view and any later
    // difference can only come from the direct drawElement call.
    auto f = topFrame(30, 64);
    f->drawNow();
    NaBmp before, after;
    ASSERT_TRUE(f->readPresentedImage(before));
    // drawElement is called here outside the frame's own drawing, so the GL context has to be made
    // current by hand and released again before the image is read.
    ASSERT_TRUE(f->makeCurrent(true));
    int cost = 1;
    grid.drawElement(&cost, 0, false, false, true, f.get());
    f->makeCurrent(false);
    ASSERT_TRUE(f->readPresentedImage(after));
    EXPECT_EQ(0, std::memcmp(before.pixels, after.pixels, before.rowBytes * before.height));
}

TEST(CursorTest, AxesFollowTheAnglesAndTheBoxIgnoresThem) {
    Na3DCursorDObject cursor(Na3DPoint(0, 0, 0), 20, 20, 20, 0);
    cursor.setAnglesDeg(0, 0, 90);
    double ax, ay, az;
    cursor.getAnglesDeg(ax, ay, az);
    EXPECT_NEAR(az, 90, 1e-9);
    EXPECT_NEAR(ax, 0, 1e-12);
    double box[6];
    cursor.getBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // A size of 20 about the origin reaches 10 to each side, whatever the angles.
    EXPECT_DOUBLE_EQ(box[0], 10);
    EXPECT_DOUBLE_EQ(box[3], -10);

    auto f = topFrame(15);
    f->addSceneObject(&cursor, false);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    double x, y;
    // Turned 90 degrees about Z: the red half axis points along +Y, the green one along -X.
    f->worldToScreen(x, y, Na3DPoint(0, 5, 0));
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), 0x000000FE, 1));
    // The turn takes the green axis from (0, 5) to (-5, 0); without it, this point would lie on
    // the white half of the red axis.
    f->worldToScreen(x, y, Na3DPoint(-5, 0, 0));
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), 0x0000FE00, 1));
    // The white half axes run the other way.
    f->worldToScreen(x, y, Na3DPoint(0, -5, 0));
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), 0x00FEFEFE, 1));
    // The box outline: the corner (10, 10) of the square.
    f->worldToScreen(x, y, Na3DPoint(10, 5, 0));
    // The point probed is halfway from (10, 0) to (10, 10) on the edge x = 10. It is off both
    // axes, so white here must come from the box.
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), 0x00FEFEFE, 1));
}

TEST(VertexMarkerTest, MarkersArePickedByModeAndShowTheirSelection) {
    Na3DPoint points[3] = {{0, -6, 0}, {0, 6, 0}, {0, 0, 6}};
    std::vector<std::unique_ptr<Na3DVVertexDrawObject>> markers;
    // Declared after the points and the markers, so it is destroyed before them. The frame is
    // given raw marker pointers and the markers point into the array, so this order keeps those
    // pointers valid to the end.
    auto f = std::make_unique<NaOpenGLFrame>();
    ASSERT_TRUE(f->init(false));
    f->setAutoFit(false);
    f->resize(200, 200);
    f->setViewAngles(0, 0, 0);  // from +X: Y right, Z up
    const double box[6] = {10, -10, 10, -10, 10, -10};
    f->fitToBox(box);
    for (int i = 0; i < 3; ++i) {
        // Both integers are i, so the number a pick returns is also the index of the point.
        markers.emplace_back(new Na3DVVertexDrawObject(i, nullptr, i, &points[i]));
        f->addVertexObject(markers.back().get());
    }
    markers[1]->m_selected = true;
    // Large enough that the single pixel read at a truncated position still falls inside the
    // marker.
    f->setPointSize(8);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    double x, y;
    f->worldToScreen(x, y, points[0]);
    EXPECT_TRUE(colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)),
                          drawn(f->m_controlPointColor)));
    f->worldToScreen(x, y, points[1]);
    EXPECT_TRUE(colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)),
                          drawn(f->m_selectedControlPointColor)));
    std::vector<int> names;
    ASSERT_TRUE(f->pickVertexObjects(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true));
    EXPECT_EQ(names, (std::vector<int>{1}));
    // The marker reads its point through the pointer: moving the vertex moves the pick.
    points[1] = Na3DPoint(0, -3, -3);
    // Nothing is rendered between the move and this pick, so the pick itself has to read the new
    // position. The new place is clear of the other two points.
    f->worldToScreen(x, y, points[1]);
    // Emptied so that the result of the first pick cannot pass for that of the second.
    names.clear();
    ASSERT_TRUE(f->pickVertexObjects(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true));
    EXPECT_EQ(names, (std::vector<int>{1}));
}

// ---- arrows, axes, box frames, arc handles ----

#include "document/Na3DViewMaterial.h"
#include "foundation/Na3DArc.h"
#include "foundation/NaConstants.h"
#include "view/NaArcVDrawObject.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaCoordSystemDObject.h"
#include "view/NaFrameDrawObject.h"
#include "ViewTestHost.h"

namespace {

// Looks along -X (Y right, Z up) at the cube -half..half.
std::unique_ptr<NaOpenGLFrame> sideFrame(double half, int size = 200) {
    auto f = std::make_unique<NaOpenGLFrame>();
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so cannot
    // be used in a function that returns one.
    EXPECT_TRUE(f->init(false));
    f->setAutoFit(false);
    f->resize(size, size);
    f->setViewAngles(0, 0, 0);
    const double box[6] = {half, -half, half, -half, half, -half};
    f->fitToBox(box);
    return f;
}

}  // namespace

TEST(ArrowTest, HeadBarbsPointBackFromTheTip) {
    Na3DViewMaterial material(L"矢印");
    material.m_diffuseColor = 0x0000FFFF;  // yellow
    NaArrowDrawObject arrow(Na3DSegment({0, 0, -5}, {0, 0, 5}), 3, &material);
    auto f = sideFrame(10);
    f->addToolObject(&arrow);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    // Length of a barb, tied to the view size. Each barb stands 30 degrees off the shaft, so its
    // free end is l / 2 to the side and 0.866 * l back from the tip.
    const double l = f->getViewHalfSize() * 0.025;
    double x, y;
    // Along +Z the barbs lie in the planes x = 0 and y = 0; from +X the ones at y = +-l/2 show.
    for (double side : {-1.0, 1.0}) {
        // The factor 0.9 probes the barb a little short of its free end, where rounding could miss
        // it.
        f->worldToScreen(x, y, {0, side * l / 2 * 0.9, 5 - 0.866 * l * 0.9});
        EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), drawn(0x0000FFFF)))
            << side;
    }
    f->worldToScreen(x, y, {0, 0, 0});
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), drawn(0x0000FFFF)));
    // No head at the start unless asked for.
    f->worldToScreen(x, y, {0, l / 2 * 0.9, -5 + 0.866 * l * 0.9});
    // Radius 0, since the shaft has the same colour and runs close by; a wider search could find
    // it and fail the test.
    EXPECT_FALSE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), drawn(0x0000FFFF), 0));
    // Picked through the tool list under its mode.
    std::vector<int> names;
    f->worldToScreen(x, y, {0, 0, 2});
    ASSERT_TRUE(f->pickToolObjects(names, static_cast<int>(x), static_cast<int>(y), 5, 5, false));
    // The 3 is the number given to the arrow's constructor.
    EXPECT_EQ(names, (std::vector<int>{3}));

    // Equal ends draw nothing.
    NaArrowDrawObject dot(Na3DSegment({0, 0, 0}, {0, 0, 0}), 0, &material);
    // A fresh frame, so that the first arrow is not in the picture.
    auto g = sideFrame(10, 64);
    g->addToolObject(&dot);
    ASSERT_TRUE(g->renderToBitmap(&bmp));
    // Every fourth pixel is sampled both ways, which includes (32, 32), the middle of the picture,
    // where the zero-length arrow lies.
    for (int yy = 0; yy < 64; yy += 4)
        for (int xx = 0; xx < 64; xx += 4) ASSERT_TRUE(colorNear(pixelAt(bmp, xx, yy), kClear));
}

TEST(AxesTest, CoordinateAxesShowThroughFigures) {
    TestViewHost host;
    NaCoordSystemDObject axes(0, &host);
    auto f = sideFrame(2);
    // A triangle in front of the origin (nearer the viewer at +X).
    TestTriangles wall(0, 0x00FF0000);
    // The two triangles form the square from -2 to 2 at x = 1, which covers the axes as seen from
    // +X.
    wall.add({1, -2, -2}, {1, 2, -2}, {1, -2, 2});
    wall.add({1, 2, -2}, {1, 2, 2}, {1, -2, 2});
    f->addFigureObjects({&wall});
    f->addSceneObject(&axes, false);
    naViewDisplaySettings().axisColors[1] = 0x0000FF00;
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    const double len = f->getViewHalfSize() * 0.25;
    double x, y;
    f->worldToScreen(x, y, {0, len / 2, 0});  // on the Y axis, behind the wall
    // An axis hidden by depth would leave the wall's blue here. The green was set as FF but is
    // expected as FE, the value it has in the rendered picture.
    EXPECT_TRUE(anyNear(bmp, static_cast<int>(x), static_cast<int>(y), 0x0000FE00));
    double box[6];
    axes.getBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    EXPECT_DOUBLE_EQ(box[0], 0);
}

TEST(FrameOutlineTest, CornersAndBox) {
    TestViewHost host;
    // The three maxima come first, then the three minima: x from -1 to 3, y from -2 to 2, z from
    // -3 to 1. The box read back below has the same order.
    const double box[6] = {3, 2, 1, -1, -2, -3};
    NaFrameDrawObject outline(box, 0, nullptr, &host);
    EXPECT_DOUBLE_EQ(outline.m_cornerX[0], -1);
    EXPECT_DOUBLE_EQ(outline.m_cornerY[3], 2);
    EXPECT_DOUBLE_EQ(outline.m_cornerZ[7], 1);
    EXPECT_DOUBLE_EQ(outline.m_cornerZ[3], -3);
    double b[6];
    outline.getBoundingBox(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_DOUBLE_EQ(b[0], 3);
    EXPECT_DOUBLE_EQ(b[5], -3);
}

TEST(ArcHandleTest, EndsOfTheArc) {
    // The pointer is kept so that the angle can still be changed after the figure has been built
    // on the arc.
    auto* arcGeom = new Na3DArc;
    arcGeom->setCenter(Na3DPoint(1, 1, 0));
    arcGeom->setNormal(Na3DPoint(0, 0, 1));
    // Relative to the centre, so the arc starts at (1, 1) + (2, 0) = (3, 1). A quarter turn about
    // +Z makes the vector (0, 2) and the end (1, 3).
    arcGeom->setStartVector(Na3DPoint(2, 0, 0));
    arcGeom->setAngle(NaPi / 2);
    TestGeomFigure fig(arcGeom, kFigArc);
    struct Case {
        int index;
        Na3DPoint expected;
    };
    // Index 0 is the start and 1 the end; 2 names neither and gives the origin.
    for (const Case& c : {Case{0, {3, 1, 0}}, Case{1, {1, 3, 0}}, Case{2, {0, 0, 0}}}) {
        NaArcVDrawObject handle(0, &fig, c.index);
        const Na3DPoint p = handle.getPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.index;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.index;
    }
    // With no sweep the end falls on the start, so x is 3 again and not 1.
    arcGeom->setAngle(0);
    NaArcVDrawObject end(0, &fig, 1);
    EXPECT_NEAR(end.getPosition().x, 3, 1e-12);
}
