// The NURBS primitives: the circle ring and its elevation, the nets and knot vectors of each
// shape, the placement that keeps the weights, the plane's grid and knots, and the dialogs'
// figures (the circle's centre marker where its control points are).
#include <gtest/gtest.h>

#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandBase.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaNurbsPrimitives.h"
#include "tools/add/ui/NaAddNurbsDlgs.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace nurbs_primitives_test_file {

using namespace tools_test;

namespace {

const NaPlacement kIdentity = naIdentityPlacement();

Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

Na3DNurbsSurface surfaceOf(const NaNurbsNet& n) {
    return Na3DNurbsSurface(n.knotsU, n.knotsV, n.nu, n.nv, n.points, n.degreeU, n.degreeV,
                            n.closedU, n.closedV, true, 0.1);
}

}  // namespace

TEST(NurbsPrimitives, ElevatedCircleRingAndTheCircleCurve) {
    const double w = naW45();
    const auto ring = naElevateRing(naCircleRing(1, 0));
    ASSERT_EQ(ring.size(), 12u);
    const double w0 = (1 + 2 * w) / 3;
    EXPECT_NEAR(ring[0][0], 2 * w / 3, 1e-15);
    EXPECT_NEAR(ring[0][1], -w0, 1e-15);
    EXPECT_NEAR(ring[0][3], w0, 1e-15);
    EXPECT_TRUE(near(cartesian(ring[0]), {2 * w / (1 + 2 * w), -1, 0}, 1e-15));
    EXPECT_TRUE(near(cartesian(ring[2]), {1, 0, 0}) && ring[2][3] == 1);

    NaNurbsCircleFields f;
    const auto points = naNurbsCircleNet(f, kIdentity);
    EXPECT_TRUE(near(cartesian(points[2]), {10, 0, 0}));
    EXPECT_TRUE(near(cartesian(points[5]), {0, 10, 0}));
    EXPECT_TRUE(near(cartesian(points[8]), {-10, 0, 0}));
    EXPECT_TRUE(near(cartesian(points[11]), {0, -10, 0}));
    const Na3DNurbsCurve curve(naClosedCubicKnots(), points, 3, true, true, 0.1);
    ASSERT_FALSE(curve.isEmpty());
    EXPECT_EQ(curve.getKnotCount(), 19);
    // A true circle: every point of the curve lies at the radius.
    for (double t = 0.25; t <= 1.25; t += 0.0625) {
        Na3DPoint p;
        ASSERT_TRUE(curve.getPoint(p, t));
        EXPECT_NEAR(p.length(), 10, 1e-9);
    }
}

TEST(NurbsPrimitives, NetsOfTheRingBuiltShapes) {
    const double w = naW45();
    // Sphere: the pole rows are twelve points at the pole with the ring's weights.
    const NaNurbsNet sphere = naNurbsSphereNet(NaNurbsSphereFields{}, kIdentity);
    ASSERT_EQ(sphere.nu, 12);
    ASSERT_EQ(sphere.nv, 7);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(near(cartesian(sphere.points[i]), {0, 0, -10}, 1e-12));
        EXPECT_TRUE(near(cartesian(sphere.points[6 * 12 + i]), {0, 0, 10}, 1e-12));
    }
    EXPECT_NEAR(sphere.points[0][3], (1 + 2 * w) / 3, 1e-15);
    EXPECT_NEAR(sphere.points[2][3], 1, 1e-15);
    const Na3DNurbsSurface s = surfaceOf(sphere);
    ASSERT_FALSE(s.isEmpty());
    for (double u : {0.25, 0.6, 1.1})
        for (double v : {0.1, 0.5, 0.9}) {
            Na3DPoint p;
            ASSERT_TRUE(s.getPoint(p, u, v));
            EXPECT_NEAR(p.length(), 10, 1e-9);
        }
    // u = 0.25 and 1.25 land on ring point 2 (+X).
    Na3DPoint a, b;
    s.getPoint(a, 0.25, 0.5);
    s.getPoint(b, 1.25, 0.5);
    EXPECT_TRUE(near(a, {10, 0, 0}, 1e-9) && near(b, {10, 0, 0}, 1e-9));
    // The knot vectors reach the kernel unchanged.
    EXPECT_EQ(s.getKnots(1), naClosedCubicKnots());
    EXPECT_EQ(s.getKnots(2), naTwoSegmentKnots());

    // Torus: the first row is (T0 + 2 T1) / 3, the twelfth equals T0.
    const NaNurbsNet torus = naNurbsTorusNet(NaNurbsTorusFields{}, kIdentity);
    ASSERT_EQ(torus.nv, 12);
    const auto t0 = naElevateRing(naCircleRing(11.25, -3.75, 1));
    const auto t1 = naElevateRing(naCircleRing(15, -3.75, w));
    for (int i = 0; i < 12; ++i) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(torus.points[i][c], (t0[i][c] + 2 * t1[i][c]) / 3, 1e-12);
            EXPECT_NEAR(torus.points[11 * 12 + i][c], t0[i][c], 1e-12);
        }
    }
    EXPECT_TRUE(torus.closedU && torus.closedV);
    EXPECT_FALSE(surfaceOf(torus).isEmpty());

    // Rectangle rings: the box is non-rational and passes through its corner at u = 0.25.
    const NaNurbsNet box = naNurbsBoxNet(NaNurbsBoxFields{}, kIdentity);
    const Na3DNurbsSurface bs = surfaceOf(box);
    ASSERT_FALSE(bs.isEmpty());
    for (const Na3DHPoint& p : box.points) EXPECT_EQ(p[3], 1);
    Na3DPoint corner;
    bs.getPoint(corner, 0.25, 0.375);
    EXPECT_TRUE(near(corner, {10, -10, 0}, 1e-9));
    EXPECT_FALSE(surfaceOf(naNurbsPyramidNet(NaNurbsPyramidFields{}, kIdentity)).isEmpty());
}

TEST(NurbsPrimitives, PlacementKeepsWeightsAndPlacesConeAndCylinder) {
    Na3DTMatrix ucs, t, r;
    setTranslateMatrix(t, 1, 2, 3);
    setRotateXYZMatrix(r, 0.4, 0.2, -0.9);
    ucs = t * r;
    const NaPlacement p = naPlacement(ucs, 4, 5, 6, 10, 20, 30);
    const NaNurbsNet placed = naNurbsTorusNet(NaNurbsTorusFields{}, p);
    const NaNurbsNet local = naNurbsTorusNet(NaNurbsTorusFields{}, kIdentity);
    for (size_t i = 0; i < placed.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(placed.points[i][3], local.points[i][3]);
        EXPECT_TRUE(near(cartesian(placed.points[i]), p.point(cartesian(local.points[i])), 1e-9));
    }
    // The cone's apex sits 20 above the entered point, the cylinder's caps 5 either side.
    NaNurbsRevolutionFields cone;
    cone.height = 20;
    cone.place = {1, 2, 3, 0, 0, 0};
    NaPlaceFields raised = cone.place;
    raised.z += cone.height / 2;
    Na3DTMatrix world;
    setIdentityMatrix(world);
    const NaNurbsNet c =
        naNurbsConeNet(cone, naPlacement(world, raised.x, raised.y, raised.z, 0, 0, 0));
    EXPECT_TRUE(near(cartesian(c.points.back()), {1, 2, 23}));
    EXPECT_TRUE(near(cartesian(c.points.front()), {1, 2, 3}));
    const NaNurbsNet cyl = naNurbsCylinderNet(NaNurbsRevolutionFields{}, kIdentity);
    EXPECT_TRUE(near(cartesian(cyl.points.front()), {0, 0, -5}));
    EXPECT_TRUE(near(cartesian(cyl.points.back()), {0, 0, 5}));
}

TEST(NurbsPrimitives, PlaneGridAndKnots) {
    Na3DTMatrix world;
    setIdentityMatrix(world);
    const NaNurbsNet def = naNurbsPlaneNet(NaNurbsPlaneFields{}, world);
    ASSERT_EQ(def.points.size(), 4u);
    EXPECT_TRUE(near(cartesian(def.points[0]), {-10, -10, 0}));
    EXPECT_TRUE(near(cartesian(def.points[1]), {10, -10, 0}));
    EXPECT_TRUE(near(cartesian(def.points[2]), {-10, 10, 0}));
    EXPECT_TRUE(near(cartesian(def.points[3]), {10, 10, 0}));
    EXPECT_EQ(def.degreeU, 1);
    EXPECT_EQ(def.knotsU, (std::vector<double>{0, 0, 1, 1}));

    NaNurbsPlaneFields f;
    f.columns = 4, f.rows = 2;
    const NaNurbsNet n42 = naNurbsPlaneNet(f, world);
    EXPECT_EQ(n42.nu, 5);
    EXPECT_EQ(n42.nv, 3);
    EXPECT_EQ(n42.degreeU, 3);
    EXPECT_EQ(n42.degreeV, 2);
    EXPECT_EQ(n42.knotsU, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(n42.knotsV, (std::vector<double>{0, 0, 0, 1, 1, 1}));

    // Twenty divisions: the kernel stretches the interior intervals of 1/18 to 0.1.
    f.columns = 20, f.rows = 1;
    const Na3DNurbsSurface s = surfaceOf(naNurbsPlaneNet(f, world));
    ASSERT_FALSE(s.isEmpty());
    EXPECT_NEAR(s.getKnots(1).back(), 1.8, 1e-12);

    // Turned 90 degrees about Z the plane keeps its centre and swaps its extents.
    NaNurbsPlaneFields turned;
    turned.width = 40, turned.depth = 10;
    turned.place = {5, 6, 7, 0, 0, 90};
    const NaNurbsNet t = naNurbsPlaneNet(turned, world);
    EXPECT_TRUE(near(cartesian(t.points[0]), {5 + 5, 6 - 20, 7}, 1e-9));
    EXPECT_TRUE(near(cartesian(t.points[3]), {5 - 5, 6 + 20, 7}, 1e-9));
}

TEST(NurbsPrimitives, DialogsAddSelectedFiguresAndTheCircleKnowsItsWorldCentre) {
    MessageCatcher messages;
    CTalvixDoc doc;
    Na3DTMatrix ucs;
    setTranslateMatrix(ucs, 100, 0, 0);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"UCS1", ucs, nullptr)));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    {
        NaAddNurbsCircleDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1140, QStringLiteral("5"));
        click(&dlg, 1);
    }
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* circle = dynamic_cast<Na3DViewNurbsCurve*>(doc.m_figures[0]);
    ASSERT_NE(circle, nullptr);
    double x, y, z;
    ASSERT_TRUE(circle->getCentre(x, y, z));
    EXPECT_TRUE(near({x, y, z}, {105, 0, 0}));
    Na3DHPoint p;
    circle->curve()->getHControlPoint(p, 2);
    EXPECT_TRUE(near(cartesian(p), {115, 0, 0}));
    EXPECT_TRUE(circle->isSelected());

    // The pyramid's angles open at 0 again, its other fields are remembered.
    {
        NaAddNurbsPyramidDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1181, QStringLiteral("45"));
        type(&dlg, 1168, QStringLiteral("7"));
        click(&dlg, 1);
    }
    NaAddNurbsPyramidDlg again(doc, nullptr);
    EXPECT_EQ(textOf(&again, 1181), QStringLiteral("0"));
    EXPECT_EQ(textOf(&again, 1168), QStringLiteral("7"));
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_NE(dynamic_cast<Na3DViewNurbsSurface*>(doc.m_figures[1]), nullptr);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"四角錐（曲面）の追加");
    EXPECT_TRUE(messages.texts.isEmpty());
}

}  // namespace nurbs_primitives_test_file
