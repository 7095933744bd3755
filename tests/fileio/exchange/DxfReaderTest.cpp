// The DXF reader on drawings written out pair by pair: layers and colours, blocks, the entity
// kinds with their object coordinate systems, polylines and bulges, and files that lie.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "common/NaScaleFixtures.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfGeometry.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

uint32_t diffuseOf(Na3DViewFigureBase* f) {
    return f->getMaterial() ? f->getMaterial()->m_diffuseColor : 0xDEADBEEF;
}

Na3DViewFigureGroup* groupNamed(const NaDxfReadResult& r, const std::wstring& name) {
    for (Na3DViewFigureGroup* g : r.items.groups())
        if (g->m_name == name) return g;
    return nullptr;
}

Na3DViewFigureGroup* membershipOf(const NaDxfReadResult& r, Na3DViewFigureBase* f) {
    for (const auto& [figure, group] : r.items.memberships())
        if (figure == f) return group;
    return nullptr;
}

NaPolyLine* polylineOf(Na3DViewFigureBase* f) {
    return static_cast<NaPolyLine*>(f->m_geometry);
}

}  // namespace

TEST(DxfColors, TableAndNearestNumber) {
    const struct {
        int index;
        uint32_t colour;
    } table[] = {{1, rgb(255, 0, 0)},     {2, rgb(255, 255, 0)},  {5, rgb(0, 0, 255)},
                 {7, rgb(255, 255, 255)}, {8, rgb(128, 128, 128)}, {11, rgb(255, 127, 127)},
                 {15, rgb(153, 76, 76)},  {16, rgb(127, 0, 0)},    {17, rgb(255, 255, 255)},
                 {256, rgb(255, 255, 255)}, {0, rgb(255, 255, 255)}, {-3, rgb(255, 255, 255)}};
    for (const auto& c : table) EXPECT_EQ(dxfColorToRgb(c.index), c.colour) << c.index;

    const struct {
        uint32_t colour;
        int index;
    } nearest[] = {{rgb(128, 128, 128), 8}, {rgb(255, 0, 0), 1},       {rgb(0, 0, 0), 16},
                   {rgb(250, 120, 120), 11}, {rgb(255, 255, 255), 7}, {rgb(0, 250, 10), 3}};
    for (const auto& c : nearest) EXPECT_EQ(rgbToDxfColor(c.colour), c.index) << c.index;
}

TEST(DxfGeometry, BulgesAndObjectCoordinateSystems) {
    // The half circle from (0, 0) to (2, 0): bulge 1 turns counter-clockwise through (1, -1).
    double cx, cy, r, a1, a2;
    ASSERT_TRUE(bulgeToArc(cx, cy, r, a1, a2, 0, 0, 2, 0, 1));
    EXPECT_NEAR(cx, 1, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    EXPECT_NEAR(a1, kPi, 1e-12);
    EXPECT_NEAR(a2, 2 * kPi, 1e-12);
    std::vector<double> xs, ys;
    bulgeToPoints(xs, ys, 0, 0, 2, 0, 1, 15 * kPi / 180);
    ASSERT_EQ(xs.size(), 13u);
    EXPECT_NEAR(xs[6], 1, 1e-12);
    EXPECT_NEAR(ys[6], -1, 1e-12);
    EXPECT_NEAR(xs[12], 2, 1e-12);
    // Bulge -1: clockwise through (1, 1).
    ASSERT_TRUE(bulgeToArc(cx, cy, r, a1, a2, 0, 0, 2, 0, -1));
    EXPECT_LT(a2 - a1, 0);
    xs.clear();
    ys.clear();
    bulgeToPoints(xs, ys, 0, 0, 2, 0, -1, 15 * kPi / 180);
    EXPECT_NEAR(ys[6], 1, 1e-12);
    // No arc: straight, a point-sized chord, a bulge too large to compute.
    EXPECT_FALSE(bulgeToArc(cx, cy, r, a1, a2, 0, 0, 2, 0, 1e-12));
    EXPECT_FALSE(bulgeToArc(cx, cy, r, a1, a2, 1, 1, 1, 1, 1));
    EXPECT_FALSE(bulgeToArc(cx, cy, r, a1, a2, 0, 0, 1, 0, 1e300));

    // The arbitrary-axis frame: +Z is the world, -Z mirrors X.
    EXPECT_TRUE(makeOcsMatrix({0, 0, 1}).isIdentity());
    Na3DPoint p(1, 2, 3);
    transformByOcs(p, makeOcsMatrix({0, 0, -1}), true);
    EXPECT_EQ(p, Na3DPoint(-1, 2, -3));
    const NaOcsMatrix x = makeOcsMatrix({1, 0, 0});
    EXPECT_EQ(x.column(0), Na3DPoint(0, 1, 0));
    EXPECT_EQ(x.column(1), Na3DPoint(0, 0, 1));
}

TEST(DxfGeometry, BulgesOfASmallPartHoldTheirArcsAtEverySize) {
    // A fillet of a part drawn in metres, a quarter circle on a chord of half a micrometre,
    // away from the origin as in an assembly, at the sizes of the scale table: the arc of each
    // size is the arc of the others, scaled, down to a chord below a nanometre.
    const double bulge = std::tan(kPi / 8);  // a quarter turn, counter-clockwise
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(s);
        const double x0 = 0.0213 * s, y0 = -0.0117 * s, c = 5e-7 * s;
        double cx, cy, r, a1, a2;
        ASSERT_TRUE(bulgeToArc(cx, cy, r, a1, a2, x0, y0, x0 + c, y0, bulge));
        EXPECT_NEAR((cx - x0) / c, 0.5, 1e-9);
        EXPECT_NEAR((cy - y0) / c, 0.5, 1e-9);
        EXPECT_NEAR(r / c, std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(a2 - a1, kPi / 2, 1e-9);
        std::vector<double> xs, ys;
        bulgeToPoints(xs, ys, x0, y0, x0 + c, y0, bulge, 15 * kPi / 180);
        ASSERT_EQ(xs.size(), 7u);
        EXPECT_NEAR((xs[3] - x0) / c, 0.5, 1e-9);
        EXPECT_NEAR((ys[3] - y0) / c, 0.5 - std::sqrt(0.5), 1e-9);
    }
    // A chord that rounding at its coordinates leaves of one point holds no arc.
    double cx, cy, r, a1, a2;
    EXPECT_FALSE(bulgeToArc(cx, cy, r, a1, a2, 1e6, 0, std::nextafter(1e6, 2e6), 0, 1));
}

TEST(DxfReader, LayersBecomeGroupsAndColoursMaterials) {
    CTalvixDoc doc;
    auto* existing = new Na3DViewFigureGroup(L"Body", 0);
    doc.m_groups.push_back(existing);
    DxfText dxf;
    dxf.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(70, "4");
    dxf.entity("LAYER").pair(2, "Red").pair(62, "1").pair(70, "0");
    dxf.entity("LAYER").pair(2, "Off").pair(62, "-7");
    dxf.entity("LAYER").pair(2, "Locked").pair(70, "4");
    dxf.entity("LAYER").pair(2, "Body").pair(62, "3");  // the document's group wins
    dxf.pair(0, "ENDTAB").endSection();
    dxf.section("ENTITIES");
    dxf.entity("POINT").pair(8, "Red").point(10, 1, 0, 0);                    // BYLAYER: red
    dxf.entity("POINT").pair(8, "Red").pair(62, "256").point(10, 2, 0, 0);    // BYLAYER: red
    dxf.entity("POINT").pair(62, "3").pair(8, "Red").point(10, 3, 0, 0);      // its own green
    dxf.entity("POINT").pair(8, "Off").point(10, 4, 0, 0);
    dxf.entity("POINT").pair(8, "0").point(10, 5, 0, 0);
    dxf.entity("POINT").pair(8, "New").pair(62, "5").point(10, 6, 0, 0);
    dxf.entity("POINT").pair(8, "Body").point(10, 7, 0, 0);
    dxf.endSection().end();

    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_TRUE(r.message.empty());
    ASSERT_EQ(r.figures.size(), 7u);
    // Groups: every layer of the table (but Body, which the document has) and New.
    ASSERT_EQ(r.items.groups().size(), 4u);
    ASSERT_NE(groupNamed(r, L"Locked"), nullptr);
    EXPECT_TRUE(groupNamed(r, L"Locked")->isSelectionLocked());
    EXPECT_FALSE(groupNamed(r, L"Red")->isSelectionLocked());

    EXPECT_EQ(diffuseOf(r.figures[0]), rgb(255, 0, 0));
    EXPECT_EQ(diffuseOf(r.figures[1]), rgb(255, 0, 0));
    EXPECT_EQ(diffuseOf(r.figures[2]), rgb(0, 255, 0));
    EXPECT_EQ(r.figures[3]->getMaterial(), doc.m_materials.front());
    EXPECT_EQ(r.figures[4]->getMaterial(), doc.m_materials.front());
    EXPECT_EQ(diffuseOf(r.figures[5]), rgb(0, 0, 255));
    EXPECT_EQ(r.figures[6]->getMaterial(), doc.m_materials.front());
    // One material a colour, named after it.
    ASSERT_EQ(r.items.materials().size(), 3u);
    EXPECT_EQ(r.figures[0]->getMaterial()->m_name, L"赤255緑0青0");

    EXPECT_EQ(membershipOf(r, r.figures[0]), groupNamed(r, L"Red"));
    EXPECT_EQ(membershipOf(r, r.figures[4]), nullptr);  // layer "0" joins no group
    EXPECT_EQ(membershipOf(r, r.figures[5]), groupNamed(r, L"New"));
    EXPECT_EQ(membershipOf(r, r.figures[6]), existing);
    // A layer that is off hides its figures.
    EXPECT_FALSE(r.figures[3]->isShown());
    EXPECT_TRUE(r.figures[0]->isShown());
}

TEST(DxfReader, EntityKindsAndTheirCoordinateSystems) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("ENTITIES");
    dxf.entity("LINE").point(10, 0, 0, 0).point(11, 1, 2, 3).point(210, 0, 0, -1);
    dxf.entity("3DFACE").point(10, 0, 0, 0).point(11, 1, 0, 0).point(12, 1, 1, 0);
    dxf.entity("3DFACE").point(10, 0, 0, 0).point(11, 1, 0, 0).point(12, 1, 1, 0).point(13, 1.0001,
                                                                                      1, 0);
    dxf.entity("CIRCLE").point(10, 1, 0, 0).pair(40, 2.0).point(210, 0, 0, -1);
    dxf.entity("CIRCLE").point(10, 1, 0, 0).pair(40, 2.0).pair(220, 0.0).pair(230, -1.0);
    dxf.entity("ARC").point(10, 0, 0, 0).pair(40, 1.0).pair(50, 350.0).pair(51, 10.0);
    dxf.entity("SOLID").point(10, 0, 0, 0).point(11, 1, 0, 0).point(12, 0, 1, 0).point(13, 1, 1, 0);
    dxf.entity("SOLID")
        .point(10, 0, 0, 0)
        .point(11, 1, 0, 0)
        .point(12, 0, 1, 0)
        .point(13, 1, 1, 0)
        .pair(39, 2.0)
        .point(210, 0, 0, -1);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 9u);

    // A LINE's ends are world points whatever its extrusion.
    auto& seg = *static_cast<Na3DSegment*>(r.figures[0]->m_geometry);
    EXPECT_EQ(seg.getPoint1(), Na3DPoint(1, 2, 3));
    // Equal third and fourth corners: one triangle; 0.0001 apart: two.
    EXPECT_EQ(r.figures[1]->getType(), kFigTriangle);
    EXPECT_EQ(r.figures[2]->getType(), kFigTriangle);
    EXPECT_EQ(r.figures[3]->getType(), kFigTriangle);
    // The circle of extrusion -Z at OCS x = 1 lies at world x = -1; without 210 at x = 1.
    auto& c1 = static_cast<Na3DViewArc*>(r.figures[4])->arc();
    EXPECT_EQ(c1.getCenter(), Na3DPoint(-1, 0, 0));
    EXPECT_NEAR(c1.getRadius(), 2, 1e-12);
    EXPECT_EQ(static_cast<Na3DViewArc*>(r.figures[5])->arc().getCenter(), Na3DPoint(1, 0, 0));
    // 350 to 10 degrees: 20 degrees counter-clockwise.
    EXPECT_NEAR(static_cast<Na3DViewArc*>(r.figures[6])->arc().getAngle(), 20 * kPi / 180, 1e-12);
    // The unit square of a SOLID (corners run 1, 2, 4, 3).
    auto* square = static_cast<Na3DViewTPolyMesh*>(r.figures[7])->getSolid();
    ASSERT_EQ(square->getTriangleCount(), 2);
    Na3DTriangle t;
    square->getTriangle(t, 1);
    EXPECT_EQ(t.getPoint0(), Na3DPoint(0, 1, 0));
    EXPECT_EQ(t.getPoint1(), Na3DPoint(1, 0, 0));
    EXPECT_EQ(t.getPoint2(), Na3DPoint(1, 1, 0));
    // With thickness 2 and extrusion -Z: a closed box from z 0 down to z -2, mirrored in x.
    auto* prism = static_cast<Na3DViewTPolyMesh*>(r.figures[8])->getSolid();
    EXPECT_EQ(prism->getTriangleCount(), 12);
    EXPECT_TRUE(prism->isClosed());
    EXPECT_EQ(prism->checkConsistency(true), "");
    double b[6];
    prism->recalcBoundingBox();
    prism->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[0], 0, 1e-12);
    EXPECT_NEAR(b[3], -1, 1e-12);
    EXPECT_NEAR(b[2], 0, 1e-12);
    EXPECT_NEAR(b[5], -2, 1e-12);
}

TEST(DxfReader, TextAndInsertPlacementFollowTheFormat) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "B").point(10, 1, 1, 0);
    dxf.entity("LINE").point(10, 1, 1, 0).point(11, 2, 1, 0);
    dxf.entity("ENDBLK").endSection();
    dxf.section("ENTITIES");
    // Middle (72 = 4) without 73: centred both ways, at the alignment point.
    dxf.entity("TEXT").pair(1, "mid").point(10, 0, 0, 0).point(11, 5, 6, 0).pair(72, "4");
    // Rotated by 30 degrees, left on its baseline.
    dxf.entity("TEXT").pair(1, "turned").point(10, 1, 2, 0).pair(50, 30.0);
    // Top right (72 = 2, 73 = 3), extruded along -Z: the alignment point is in the OCS.
    dxf.entity("TEXT").pair(1, "tr").point(10, 0, 0, 0).point(11, 3, 4, 5).pair(72, "2").pair(
        73, "3").point(210, 0, 0, -1);
    // INSERT at OCS (1, 2, 3) of extrusion -Z, x scale 0; with attributes after it.
    dxf.entity("INSERT").pair(2, "B").point(10, 1, 2, 3).pair(41, 0.0).pair(66, "1").point(210, 0,
                                                                                          0, -1);
    dxf.entity("ATTRIB").pair(1, "value").pair(2, "TAG");
    dxf.entity("SEQEND");
    dxf.entity("INSERT").pair(2, "Missing");
    dxf.entity("POINT").point(10, 9, 9, 9);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 5u);

    auto& mid = static_cast<Na3DViewTextFigure*>(r.figures[0])->text();
    EXPECT_EQ(mid.text, L"mid");
    EXPECT_EQ(mid.horizontalAlignment, 1);
    EXPECT_EQ(mid.verticalAlignment, 1);
    EXPECT_EQ(mid.position, Na3DPoint(5, 6, 0));
    auto& turned = static_cast<Na3DViewTextFigure*>(r.figures[1])->text();
    EXPECT_EQ(turned.position, Na3DPoint(1, 2, 0));
    EXPECT_NEAR(turned.angleX, 0, 1e-12);
    EXPECT_NEAR(turned.angleY, 0, 1e-12);
    EXPECT_NEAR(turned.angleZ, 30 * kPi / 180, 1e-12);
    auto& tr = static_cast<Na3DViewTextFigure*>(r.figures[2])->text();
    EXPECT_EQ(tr.horizontalAlignment, 2);
    EXPECT_EQ(tr.verticalAlignment, 2);
    EXPECT_EQ(tr.position, Na3DPoint(-3, 4, -5));

    ASSERT_EQ(r.figures[3]->getType(), kFigPartReference);
    auto* ref = static_cast<Na3DViewBlockRef*>(r.figures[3]);
    ASSERT_EQ(r.items.parts().size(), 1u);
    EXPECT_EQ(ref->getBlock(), r.items.parts()[0]);
    double params[9];
    ref->blockRef()->getTransformParams(params);
    EXPECT_EQ(Na3DPoint(params[0], params[1], params[2]), Na3DPoint(-1, 2, -3));
    EXPECT_DOUBLE_EQ(params[6], 1e-9);
    // The part's figures sit relative to its base point.
    auto& inPart = *static_cast<Na3DSegment*>(r.items.parts()[0]->m_figures[0]->m_geometry);
    EXPECT_EQ(inPart.getPoint0(), Na3DPoint(0, 0, 0));
    // The unknown block makes nothing; the point after the attributes is read.
    EXPECT_EQ(r.figures[4]->getType(), kFigPoint);
}

TEST(DxfReader, BlocksNestWithoutCycles) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("BLOCKS");
    // A and B insert each other: A's reference (the earlier part) is kept, B's removed.
    dxf.entity("BLOCK").pair(2, "A").entity("POINT").entity("INSERT").pair(2, "B").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "B").entity("POINT").entity("INSERT").pair(2, "A").entity("ENDBLK");
    // C inserts D, defined after it; D inserts itself.
    dxf.entity("BLOCK").pair(2, "C").entity("INSERT").pair(2, "D").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "D").entity("POINT").entity("INSERT").pair(2, "D").entity("ENDBLK");
    // Anonymous blocks make no part; a second block named A is a part, but inserts take the
    // first.
    dxf.entity("BLOCK").pair(2, "*Model_Space").entity("POINT").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "A").entity("LINE").entity("ENDBLK");
    dxf.endSection();
    dxf.section("ENTITIES");
    dxf.entity("INSERT").pair(2, "*Model_Space");
    dxf.entity("INSERT").pair(2, "A");
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.items.parts().size(), 5u);
    Na3DViewFigureBlock* a = r.items.parts()[0];
    Na3DViewFigureBlock* b = r.items.parts()[1];
    Na3DViewFigureBlock* c = r.items.parts()[2];
    Na3DViewFigureBlock* d = r.items.parts()[3];
    ASSERT_EQ(a->m_figures.size(), 2u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(a->m_figures[1])->getBlock(), b);
    ASSERT_EQ(b->m_figures.size(), 1u);
    EXPECT_EQ(b->m_figures[0]->getType(), kFigPoint);
    ASSERT_EQ(c->m_figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(c->m_figures[0])->getBlock(), d);
    ASSERT_EQ(d->m_figures.size(), 1u);
    ASSERT_EQ(r.figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(r.figures[0])->getBlock(), a);
}

TEST(DxfReader, PolylinesWithBulges) {
    const auto lw = [](DxfText& d, bool closed) {
        d.entity("LWPOLYLINE").pair(38, 5.0);
        if (closed) d.pair(70, "1");
        d.pair(10, 0.0).pair(20, 0.0).pair(42, 1.0).pair(10, 2.0).pair(20, 0.0).pair(10, 2.0).pair(
            20, 3.0);
    };
    {
        // Mode 0 with 15 degrees: the half circle is 12 pieces, the straight side one, the
        // closing side one.
        CTalvixDoc doc;
        DxfMonitor monitor;
        monitor.answer = {0, 15.0};
        DxfText dxf;
        dxf.section("ENTITIES");
        lw(dxf, true);
        lw(dxf, false);
        dxf.endSection().end();
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
        EXPECT_EQ(monitor.asked, 1);
        ASSERT_EQ(r.figures.size(), 2u);
        NaPolyLine* p = polylineOf(r.figures[0]);
        EXPECT_EQ(p->getSegmentCount(), 14);
        EXPECT_NEAR(p->getSegment(6).first.getPoint0().y, -1, 1e-9);
        EXPECT_NEAR(p->getSegment(6).first.getPoint0().z, 5, 1e-12);
        EXPECT_EQ(polylineOf(r.figures[1])->getSegmentCount(), 13);
    }
    {
        // Mode 1: the curved segment is an arc figure at the elevation, the rest a polyline
        // after it.
        CTalvixDoc doc;
        DxfMonitor monitor;
        monitor.answer = {1, 15.0};
        DxfText dxf;
        dxf.section("ENTITIES");
        lw(dxf, false);
        dxf.endSection().end();
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
        ASSERT_EQ(r.figures.size(), 2u);
        ASSERT_EQ(r.figures[0]->getType(), kFigArc);
        auto& arc = static_cast<Na3DViewArc*>(r.figures[0])->arc();
        EXPECT_EQ(arc.getCenter(), Na3DPoint(1, 0, 5));
        EXPECT_NEAR(arc.getRadius(), 1, 1e-12);
        EXPECT_NEAR(arc.getAngle(), kPi, 1e-12);
        EXPECT_EQ(arc.getStartVector(), Na3DPoint(-1, 0, 0));
        EXPECT_EQ(polylineOf(r.figures[1])->getSegmentCount(), 1);
    }
    {
        // Only zero bulges still ask once; a POLYLINE of one vertex makes nothing in mode 1.
        CTalvixDoc doc;
        DxfMonitor monitor;
        DxfText dxf;
        dxf.section("ENTITIES");
        dxf.entity("LWPOLYLINE").pair(10, 0.0).pair(20, 0.0).pair(42, 0.0).pair(10, 1.0).pair(20,
                                                                                           0.0);
        dxf.entity("LWPOLYLINE").pair(10, 0.0).pair(20, 0.0).pair(42, 0.0).pair(10, 1.0).pair(20,
                                                                                           1.0);
        dxf.entity("POLYLINE").pair(66, "1").entity("VERTEX").point(10, 0, 0, 5).entity("SEQEND");
        dxf.endSection().end();
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
        EXPECT_EQ(monitor.asked, 1);
        EXPECT_EQ(r.figures.size(), 2u);
    }
}

// A 2D polyline lies at the elevation its header gives (most writers leave the vertices' own z at
// 0), in the plane of its extrusion; a 3D polyline's vertices are world points whatever its
// header says.
TEST(DxfReader, PolylinesLieAtTheElevationTheirHeaderGives) {
    const struct {
        const char* what;
        const char* flags;
        double headerZ, vertexZ;
        bool downwards;  // extrusion -Z: the plane's x runs along world -x
        Na3DPoint second;
    } cases[] = {
        {"elevation in the header only", "0", 5, 0, false, Na3DPoint(2, 1, 5)},
        {"elevation in the vertices only", "0", 0, 5, false, Na3DPoint(2, 1, 5)},
        {"elevation in both", "0", 5, 5, false, Na3DPoint(2, 1, 5)},
        {"elevation along -Z", "0", 5, 0, true, Na3DPoint(-2, 1, -5)},
        {"3D polyline", "8", 5, 2, false, Na3DPoint(2, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTalvixDoc doc;
        DxfText dxf;
        dxf.section("ENTITIES");
        dxf.entity("POLYLINE").pair(66, "1").pair(70, c.flags).point(10, 0, 0, c.headerZ);
        if (c.downwards) dxf.point(210, 0, 0, -1);
        dxf.entity("VERTEX").point(10, 0, 0, c.vertexZ);
        dxf.entity("VERTEX").point(10, 2, 1, c.vertexZ);
        dxf.entity("SEQEND");
        dxf.endSection().end();
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
        ASSERT_EQ(r.figures.size(), 1u);
        NaPolyLine* p = polylineOf(r.figures[0]);
        ASSERT_EQ(p->getSegmentCount(), 1);
        EXPECT_EQ(p->getSegment(0).first.getPoint1(), c.second);
    }
}

TEST(DxfReader, PolylineMeshesSurfacesAndBrokenSequences) {
    const auto mesh = [](DxfText& d, int flags, int m, int n) {
        d.entity("POLYLINE").pair(66, "1").pair(70, std::to_string(flags)).pair(71, std::to_string(
            m)).pair(72, std::to_string(n));
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                d.entity("VERTEX").point(10, std::cos(j * 1.5) * (3 + i), std::sin(j * 1.5) * (3 + i),
                                         i * i).pair(70, "64");
        d.entity("SEQEND");
    };
    CTalvixDoc doc;
    DxfMonitor monitor;
    monitor.answer = {0, 15.0};
    DxfText dxf;
    dxf.section("ENTITIES");
    mesh(dxf, 16, 3, 4);            // 2 × 3 cells
    mesh(dxf, 16 | 1 | 32, 3, 4);   // 3 × 4 cells
    mesh(dxf, 16, 2, 3);
    dxf.pair(75, "8");              // read by SEQEND as a header pair: changes nothing built
    // Smooth surface of 4 × 4 vertices (no flag 16).
    dxf.entity("POLYLINE").pair(70, "0").pair(71, "4").pair(72, "4").pair(75, "8");
    for (int i = 0; i < 16; ++i) dxf.entity("VERTEX").point(10, i % 4, i / 4, (i % 3) * 0.5);
    dxf.entity("SEQEND");
    // A polygon mesh that lies about its count makes nothing.
    dxf.entity("POLYLINE").pair(70, "16").pair(71, "1000000").pair(72, "1000000");
    dxf.entity("VERTEX").point(10, 0, 0, 0).entity("SEQEND");
    // A polyface mesh: the face record is no vertex.
    dxf.entity("POLYLINE").pair(70, "64").pair(71, "2").pair(72, "1");
    dxf.entity("VERTEX").point(10, 0, 0, 0).pair(70, "192");
    dxf.entity("VERTEX").point(10, 1, 0, 0).pair(70, "192");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "1").pair(72, "2");
    dxf.entity("SEQEND");
    // A POLYLINE that meets the next entity without SEQEND makes nothing; the next is read.
    dxf.entity("POLYLINE").entity("VERTEX").point(10, 0, 0, 0).entity("VERTEX").point(10, 1, 0, 0);
    dxf.entity("POINT").point(10, 7, 7, 7);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
    ASSERT_EQ(r.figures.size(), 6u);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(r.figures[0])->getSolid()->getTriangleCount(), 12);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(r.figures[1])->getSolid()->getTriangleCount(), 24);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(r.figures[2])->getSolid()->getTriangleCount(), 4);
    ASSERT_EQ(r.figures[3]->getType(), kFigNurbsSurface);
    EXPECT_EQ(static_cast<Na3DViewNurbsSurface*>(r.figures[3])->surface()->getKnotCount(1), 8);
    ASSERT_EQ(r.figures[4]->getType(), kFigPolyline);
    EXPECT_EQ(polylineOf(r.figures[4])->getSegmentCount(), 1);
    EXPECT_EQ(r.figures[5]->getType(), kFigPoint);
}

TEST(DxfReader, SplinesFromControlOrFitPoints) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("ENTITIES");
    // Fit points only: the interpolating cubic.
    dxf.entity("SPLINE").pair(71, "3");
    const Na3DPoint fit[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    for (const Na3DPoint& p : fit) dxf.point(11, p.x, p.y, p.z);
    // Periodic, the last control point repeating the first: it is dropped.
    dxf.entity("SPLINE").pair(70, "2").pair(71, "3");
    for (int k = 0; k < 8; ++k) dxf.pair(40, double(k));
    const Na3DPoint cps[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    for (const Na3DPoint& p : cps) dxf.point(10, p.x, p.y, p.z);
    for (int k = 0; k < 4; ++k) dxf.pair(40, double(8 + k));
    // A degree beyond any control point count makes nothing.
    dxf.entity("SPLINE").pair(71, "2000000000").point(10, 0, 0, 0).point(10, 1, 0, 0).pair(40, 0.0);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 2u);
    Na3DNurbsCurve expected;
    ASSERT_TRUE(NaCurveSurfaceOps::makeInterpolatingCurve(
        expected, std::vector<Na3DPoint>(fit, fit + 4), false));
    auto* curve = static_cast<Na3DViewNurbsCurve*>(r.figures[0])->curve();
    EXPECT_EQ(curve->getKnots(), expected.getKnots());
    auto* periodic = static_cast<Na3DViewNurbsCurve*>(r.figures[1])->curve();
    EXPECT_TRUE(periodic->isClosed());
    EXPECT_EQ(periodic->getControlPointCount(), 4);
    EXPECT_EQ(periodic->getKnotCount(), 4 + 2 * 3 + 1);
}

TEST(DxfReader, SectionNamesAndEndsOfFile) {
    CTalvixDoc doc;
    // "tables" in lower case is read; "entities" in lower case is passed over.
    DxfText a;
    a.section("tables").pair(0, "TABLE").pair(2, "layer").entity("LAYER").pair(2, "L").pair(0,
                                                                                          "ENDTAB");
    a.endSection().section("entities").entity("POINT").endSection().end();
    NaDxfReadResult ra = readDxfBytes(a.bytes(), doc);
    EXPECT_TRUE(ra.figures.empty());
    EXPECT_EQ(ra.items.groups().size(), 1u);

    // CR LF lines, a file cut inside an entity: what came before stays.
    DxfText b;
    b.crlf().section("ENTITIES").entity("POINT").point(10, 1, 2, 3).entity("LINE").pair(10, 1.0);
    NaDxfReadResult rb = readDxfBytes(b.bytes(), doc);
    ASSERT_EQ(rb.figures.size(), 1u);
    EXPECT_EQ(*static_cast<Na3DPoint*>(rb.figures[0]->m_geometry), Na3DPoint(1, 2, 3));
    EXPECT_TRUE(rb.message.empty());
}

TEST(DxfReader, LyingFilesAreRefusedOrReadAsFarAsTheyGo) {
    CTalvixDoc doc;
    const struct {
        const char* what;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"empty", "", true},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5), true},
        {"no section", "0\nPOINT\n10\n1\n0\nEOF\n", true},
        {"numbers that are no numbers",
         "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\nnan\n20\ninf\n30\n1e999\n0\nENDSEC\n", false},
        {"huge bulge and elevation",
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n38\n1e99\n10\n0\n20\n0\n42\n1e99\n10\n1e99\n20\n"
         "0\n0\nENDSEC\n",
         false},
        {"a line of 10000 bytes", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + QByteArray(10000, 'x') +
                                      "\n0\nENDSEC\n",
         false},
    };
    for (const auto& c : cases) {
        NaDxfReadResult r = readDxfBytes(c.bytes, doc);
        if (c.refused) {
            EXPECT_EQ(r.message, naDxfBrokenFileMessage()) << c.what;
            EXPECT_TRUE(r.figures.empty()) << c.what;
            EXPECT_TRUE(r.items.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(r.message.empty()) << c.what;
        for (Na3DViewFigureBase* f : r.figures) {
            double b[6];
            f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (double x : b) EXPECT_TRUE(std::isfinite(x)) << c.what;
        }
    }
}

TEST(DxfReader, ACancelDropsEverythingReadAndProgressCountsBytes) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").entity("LAYER").pair(2, "L").pair(0,
                                                                                            "ENDTAB");
    dxf.endSection().section("ENTITIES");
    for (int i = 0; i < 8000; ++i) dxf.entity("POINT").pair(8, "L").point(10, i, 0, 0).pair(62, "1");
    dxf.endSection().end();
    {
        DxfMonitor monitor;
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
        EXPECT_EQ(r.figures.size(), 8000u);
        // Every further 50000 bytes; the first at the first pair.
        ASSERT_GE(monitor.texts.size(), 2u);
        EXPECT_EQ(monitor.texts.back().substr(monitor.texts.back().size() - 3), L"バイト");
        EXPECT_GE(monitor.texts.size(), static_cast<size_t>(dxf.bytes().size() / 50000));
    }
    DxfMonitor monitor;
    monitor.stop = true;
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc, monitor);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.figures.empty());
    EXPECT_TRUE(r.items.empty());
    EXPECT_TRUE(r.items.memberships().empty());
}

namespace {

// The total area of the triangle figures of a read, and whether every one of them has an area.
double dxfTriangleArea(const NaDxfReadResult& r, bool& allFlat) {
    double area = 0;
    allFlat = false;
    for (Na3DViewFigureBase* f : figuresOfType(r, kFigTriangle)) {
        const double a = static_cast<Na3DViewTriangle*>(f)->triangle().getArea();
        if (a < 1e-12) allFlat = true;
        area += a;
    }
    return area;
}

double dxfMeshArea(NaTPolyMesh* solid) {
    double area = 0;
    Na3DTriangle t;
    for (int i = 0; i < solid->getTriangleCount(); ++i) {
        solid->getTriangle(t, i);
        area += t.getArea();
    }
    return area;
}

// The corners of a face as (group code, value) pairs, in the order a writer put them.
using DxfCornerPairs = std::vector<std::pair<int, double>>;

DxfCornerPairs dxfCornersInOrder(const std::vector<std::pair<int, Na3DPoint>>& corners) {
    DxfCornerPairs out;
    for (const auto& [code, p] : corners)
        out.insert(out.end(), {{code, p.x}, {code + 10, p.y}, {code + 20, p.z}});
    return out;
}

}  // namespace

// Writers put the corners of a face in any order of their group codes, and write triangles as
// faces whose corners repeat. Each corner is taken by its own codes; the fourth copies the third
// only when the face has no code of it.
TEST(DxfReader, FaceCornersAreKeyedByTheirGroupCodes) {
    const Na3DPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    DxfCornerPairs byAxis;  // all x codes, then all y, then all z
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k) {
            const Na3DPoint p[4] = {a, b, c, d};
            byAxis.emplace_back(10 * (axis + 1) + k, axis == 0   ? p[k].x
                                                     : axis == 1 ? p[k].y
                                                                 : p[k].z);
        }
    const struct {
        const char* what;
        DxfCornerPairs pairs;
        size_t triangles;
        double area;
    } cases[] = {
        {"fourth corner before the third", dxfCornersInOrder({{10, a}, {11, b}, {13, d}, {12, c}}),
         2, 1},
        {"corners last to first", dxfCornersInOrder({{13, d}, {12, c}, {11, b}, {10, a}}), 2, 1},
        {"coordinates by axis", byAxis, 2, 1},
        {"no fourth corner", dxfCornersInOrder({{10, a}, {11, b}, {12, c}}), 1, 0.5},
        {"first corner written twice", dxfCornersInOrder({{10, a}, {11, a}, {12, b}, {13, c}}), 1,
         0.5},
        {"fourth corner repeats the first", dxfCornersInOrder({{10, a}, {11, b}, {12, c}, {13, a}}),
         1, 0.5},
        {"fourth repeats the first, before the third",
         dxfCornersInOrder({{10, a}, {11, b}, {13, a}, {12, c}}), 1, 0.5},
    };
    for (const auto& k : cases) {
        CTalvixDoc doc;
        DxfText dxf;
        dxf.section("ENTITIES").entity("3DFACE");
        for (const auto& [code, value] : k.pairs) dxf.pair(code, value);
        dxf.endSection().end();
        NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
        EXPECT_EQ(figuresOfType(r, kFigTriangle).size(), k.triangles) << k.what;
        bool flat = false;
        EXPECT_NEAR(dxfTriangleArea(r, flat), k.area, 1e-12) << k.what;
        EXPECT_FALSE(flat) << k.what;
    }
    // A SOLID's corners run 1, 2, 4, 3: written 10, 11, 13, 12 it still covers its square.
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("ENTITIES").entity("SOLID");
    for (const auto& [code, value] : dxfCornersInOrder({{10, a}, {11, b}, {13, c}, {12, d}}))
        dxf.pair(code, value);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 1u);
    NaTPolyMesh* solid = static_cast<Na3DViewTPolyMesh*>(r.figures[0])->getSolid();
    EXPECT_EQ(solid->getTriangleCount(), 2);
    EXPECT_NEAR(dxfMeshArea(solid), 1, 1e-12);
}

namespace {

// A unit cube as a polyface mesh: eight vertex records and six four-cornered face records, each
// face turning outwards; some edges invisible (negative corner numbers).
void dxfPolyfaceCube(DxfText& d, const char* layer, const char* colour,
                     bool invisibleEdges = true) {
    d.entity("POLYLINE").pair(8, layer).pair(62, colour).pair(66, "1").pair(70, "64");
    d.pair(71, "8").pair(72, "6");
    const Na3DPoint v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const Na3DPoint& p : v)
        d.entity("VERTEX").pair(8, layer).point(10, p.x, p.y, p.z).pair(70, "192");
    const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, -8}, {1, 2, 6, 5},
                             {2, 3, 7, 6}, {3, -4, 8, 7}, {4, 1, 5, 8}};
    for (const auto& f : faces) {
        d.entity("VERTEX").pair(8, layer).point(10, 0, 0, 0).pair(70, "128");
        for (int k = 0; k < 4; ++k)
            d.pair(71 + k, std::to_string(invisibleEdges ? f[k] : std::abs(f[k])));
    }
    d.entity("SEQEND").pair(8, layer);
}

}  // namespace

// A polyface mesh is the surface of its face records, not a polyline through its vertices.
TEST(DxfReader, PolyfaceMeshesBecomeTriangleMeshes) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("BLOCKS").entity("BLOCK").pair(2, "Cube").point(10, 1, 1, 1);
    dxfPolyfaceCube(dxf, "0", "256");
    dxf.entity("ENDBLK").endSection();
    dxf.section("ENTITIES");
    dxfPolyfaceCube(dxf, "Mesh", "1");
    // Triangles (no fourth corner, or a fourth of 0), a corner out of range (the face is left
    // out), a corner repeated, and a face of two corners.
    dxf.entity("POLYLINE").pair(70, "64").pair(71, "5").pair(72, "5");
    const Na3DPoint v[5] = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {4, 0, 5}};
    for (const Na3DPoint& p : v) dxf.entity("VERTEX").point(10, p.x, p.y, p.z).pair(70, "192");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "1").pair(72, "2").pair(73, "3");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "1").pair(72, "3").pair(73, "4").pair(74, "0");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "1").pair(72, "2").pair(73, "9");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "2").pair(72, "2").pair(73, "5").pair(74, "3");
    dxf.entity("VERTEX").pair(70, "128").pair(71, "1").pair(72, "2");
    dxf.entity("SEQEND");
    dxf.entity("INSERT").pair(2, "Cube").point(10, 5, 0, 0);
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    ASSERT_EQ(r.figures.size(), 3u);

    ASSERT_EQ(r.figures[0]->getType(), kFigTriangleMesh);
    NaTPolyMesh* cube = static_cast<Na3DViewTPolyMesh*>(r.figures[0])->getSolid();
    EXPECT_EQ(cube->getTriangleCount(), 12);
    EXPECT_EQ(cube->getPointCount(), 8);
    EXPECT_TRUE(cube->isClosed());
    EXPECT_NEAR(dxfMeshArea(cube), 6, 1e-12);
    // Its layer and colour as for any entity.
    EXPECT_EQ(membershipOf(r, r.figures[0]), groupNamed(r, L"Mesh"));
    EXPECT_EQ(diffuseOf(r.figures[0]), rgb(255, 0, 0));

    ASSERT_EQ(r.figures[1]->getType(), kFigTriangleMesh);
    NaTPolyMesh* square = static_cast<Na3DViewTPolyMesh*>(r.figures[1])->getSolid();
    EXPECT_EQ(square->getTriangleCount(), 3);
    EXPECT_NEAR(dxfMeshArea(square), 6, 1e-12);

    // In a block too: the part holds the cube, moved by its base point.
    ASSERT_EQ(r.items.parts().size(), 1u);
    Na3DViewFigureBlock* part = r.items.parts()[0];
    ASSERT_EQ(part->m_figures.size(), 1u);
    ASSERT_EQ(part->m_figures[0]->getType(), kFigTriangleMesh);
    NaTPolyMesh* inPart = static_cast<Na3DViewTPolyMesh*>(part->m_figures[0])->getSolid();
    EXPECT_EQ(inPart->getTriangleCount(), 12);
    Na3DTriangle first;
    inPart->getTriangle(first, 0);
    EXPECT_EQ(first.getPoint0(), Na3DPoint(-1, -1, -1));
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(r.figures[2])->getBlock(), part);
}

// Entities of kinds the reader does not take are counted by kind for the user; what draws
// nothing by itself, and what anonymous blocks hold, is not counted.
TEST(DxfReader, PassedOverKindsAreCounted) {
    CTalvixDoc doc;
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "*D1").entity("MTEXT").entity("LINE").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "B").entity("HATCH").entity("ATTDEF").entity("POINT").entity(
        "ENDBLK");
    // The layout blocks of older drawings make no part, like "*Model_Space".
    dxf.entity("BLOCK").pair(2, "$MODEL_SPACE").entity("LINE").entity("HATCH").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "$Paper_Space").entity("LINE").entity("ENDBLK");
    dxf.endSection();
    dxf.section("ENTITIES");
    dxf.entity("DIMENSION").pair(2, "*D1").entity("DIMENSION").entity("MTEXT").pair(1, "note");
    dxf.entity("ELLIPSE").entity("VIEWPORT").entity("POINT");
    // A shown attribute is lost text; a hidden one (flag 1) is not.
    dxf.entity("INSERT").pair(2, "B").pair(66, "1");
    dxf.entity("ATTRIB").pair(1, "shown").pair(70, "0");
    dxf.entity("ATTRIB").pair(1, "hidden").pair(70, "1");
    dxf.entity("SEQEND");
    dxf.endSection().end();
    NaDxfReadResult r = readDxfBytes(dxf.bytes(), doc);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(r.figures.size(), 2u);
    ASSERT_EQ(r.items.parts().size(), 1u);
    EXPECT_EQ(r.items.parts()[0]->m_name, L"B");
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"HATCH", 1}, {L"DIMENSION", 2}, {L"MTEXT", 1}, {L"ELLIPSE", 1}, {L"ATTRIB", 1}};
    EXPECT_EQ(r.skipped, expected);
    // Told most frequent first, then in the order met.
    EXPECT_EQ(naDxfSkippedKindsMessage(r.skipped),
              L"次の種類の図形は読み込めないため、読み飛ばしました。\nDIMENSION：2個\nHATCH：1個\n"
              L"MTEXT：1個\nELLIPSE：1個\nATTRIB：1個");
    EXPECT_EQ(naDxfSkippedKindsMessage({}), L"");
    // Many kinds: ten are named, the rest summed.
    std::vector<std::pair<std::wstring, int>> many;
    for (int k = 0; k < 12; ++k) many.emplace_back(L"K" + std::to_wstring(k), 12 - k);
    const std::wstring text = naDxfSkippedKindsMessage(many);
    EXPECT_NE(text.find(L"K9：3個"), std::wstring::npos);
    EXPECT_EQ(text.find(L"K10："), std::wstring::npos);
    EXPECT_NE(text.find(L"ほか2種類：3個"), std::wstring::npos);
}

// The binary form is told apart from a broken file.
TEST(DxfReader, ABinaryDrawingIsRefusedWithItsOwnMessage) {
    CTalvixDoc doc;
    const QByteArray sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
    NaDxfReadResult binary =
        readDxfBytes(sentinel + QByteArray("\x00\x00SECTION\x00\x02", 11), doc);
    EXPECT_EQ(binary.message, naDxfBinaryFileMessage());
    EXPECT_TRUE(binary.figures.empty());
    EXPECT_TRUE(binary.items.empty());
    // Only the whole sentinel counts: a text that starts like it is read as text (and is none).
    NaDxfReadResult text = readDxfBytes("AutoCAD Binary DXF\n0\nEOF\n", doc);
    EXPECT_EQ(text.message, naDxfBrokenFileMessage());
}

namespace {

// The triangles of the figures: one a triangle figure, a mesh's own count.
int dxfTrianglesOf(const std::vector<Na3DViewFigureBase*>& figures) {
    int n = 0;
    for (Na3DViewFigureBase* f : figures) {
        if (f->getType() == kFigTriangle) ++n;
        if (f->getType() == kFigTriangleMesh)
            n += static_cast<Na3DViewTPolyMesh*>(f)->getSolid()->getTriangleCount();
    }
    return n;
}

}  // namespace

// Faces as other programs write them, opened and written back: an independent reader finds as
// many faces in the fixture as this reader, and as many again in the file written from it.
TEST(DxfReader, FacesAgreeWithAnIndependentReaderAndSurviveWritingBack) {
    if (peerReaderPath().isEmpty())
        GTEST_SKIP() << "assimp (Debian package assimp-utils) is not installed: the comparison "
                        "with an independent DXF reader did not run";
    const Na3DPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    DxfText faces;
    faces.section("ENTITIES");
    // Quads with their fourth corner before the third, and a triangle.
    for (int k = 0; k < 3; ++k) {
        const Na3DPoint up(0, 0, k);
        faces.entity("3DFACE");
        for (const auto& [code, value] :
             dxfCornersInOrder({{10, a + up}, {11, b + up}, {13, d + up}, {12, c + up}}))
            faces.pair(code, value);
    }
    faces.entity("3DFACE").point(10, 5, 0, 0).point(11, 6, 0, 0).point(12, 5, 1, 0);
    faces.endSection().end();
    DxfText polyface;
    polyface.section("ENTITIES");
    // (The independent reader takes a negative corner number, an invisible edge, for no corner:
    // this cube's edges are all shown.)
    dxfPolyfaceCube(polyface, "Mesh", "3", false);
    polyface.endSection().end();
    const struct {
        const char* name;
        QByteArray bytes;
        int triangles;
    } fixtures[] = {{"faces.dxf", faces.bytes(), 3 * 2 + 1}, {"cube.dxf", polyface.bytes(), 12}};
    QTemporaryDir dir;
    for (const auto& f : fixtures) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        CTalvixDoc doc;
        NaDxfReadResult r = readDxfBytes(f.bytes, doc);
        EXPECT_EQ(dxfTrianglesOf(r.figures), f.triangles) << f.name;
        EXPECT_EQ(peerFaceCount(path), f.triangles) << f.name;
        // Into the document, and out again as a drawing of its own.
        r.items.commit();
        doc.m_figures.insert(doc.m_figures.end(), r.figures.begin(), r.figures.end());
        r.figures.clear();
        const QString back = dir.filePath(QStringLiteral("back-") + QString::fromLatin1(f.name));
        std::wstring message;
        ASSERT_TRUE(naExportDxfFile(back, doc, message)) << f.name;
        EXPECT_EQ(peerFaceCount(back), f.triangles) << f.name;
    }
}
