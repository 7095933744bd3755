// Triangle and arc figures: drawing passes, texture mapping, turning over, cutting, statistics
// and the arc's property logic.
#include <gtest/gtest.h>

#include <cmath>

#include "BasicTestSupport.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaArcProperties.h"
#include "figures/basic/NaTriangleProperties.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"

namespace {
// Right triangle in the plane z = 0 whose corners run counter-clockwise seen from +Z. The expected
// area 0.5 and normal (0, 0, 1) below follow from this corner order.
Na3DTriangle unitTriangle() {
    return Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0));
}
}  // namespace

// One triangle is reported with its area and normal, several with their count, total, largest and
// smallest area and the names of their textures.
TEST(TriangleFigure, StatisticsOfOneAndOfSeveral) {
    BasicDoc d;
    auto* t = d.add(new Na3DViewTriangle(unitTriangle(), d.red));
    EXPECT_EQ(naTriangleStatistics({t}), L"面積:0.5\r\n法線ベクトル：(0 , 0 , 1)\r\n");
    NaOpenGLTexture texA, texB;
    texA.m_name = L"b";
    texB.m_name = L"a";
    auto* u = d.add(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0), Na3DPoint(0, 2, 0)), d.red));
    auto* w = d.add(new Na3DViewTriangle(unitTriangle(), d.red));
    auto* orphan = d.add(new Na3DViewTriangle(unitTriangle(), d.red));
    // t and w share the texture named "b" and u uses "a". The expected list therefore shows that
    // names are sorted rather than kept in figure order, and that a shared texture is named once.
    t->setMapping(new NaTriangleTexCoords{{0, 1, 0}, {0, 0, 1}, &texA});
    u->setMapping(new NaTriangleTexCoords{{0, 1, 0}, {0, 0, 1}, &texB});
    w->setMapping(new NaTriangleTexCoords{{0, 1, 0}, {0, 0, 1}, &texA});
    // A mapping whose texture is gone names nothing (and does not crash).
    orphan->setMapping(new NaTriangleTexCoords);
    // The areas are 0.5, 2, 0.5 and 0.5, which gives the total 3.5. The orphan still counts
    // towards the number and the areas, although it adds no texture name.
    EXPECT_EQ(naTriangleStatistics({t, u, w, orphan}),
              L"4個の三角形\r\n総面積：3.5\r\n最大面積：2\r\n最小面積：0.5\r\n"
              L"\r\n標準テクスチャ名：\r\na\r\nb\r\n");
    EXPECT_EQ(naTriangleStatistics({orphan}), L"面積:0.5\r\n法線ベクトル：(0 , 0 , 1)\r\n");
}

TEST(TriangleFigure, TextureChannelAndTurnOver) {
    NaOpenGLTexture tex;
    Na3DViewTriangle t(unitTriangle(), nullptr);
    EXPECT_EQ(t.getTextureChannelMask(nullptr), 0u);
    t.setMapping(new NaTriangleTexCoords{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, &tex});
    EXPECT_EQ(t.getTextureChannelMask(&tex), 1u);
    EXPECT_EQ(t.getDisplayedTexture(0), &tex);
    t.turnOver();
    EXPECT_EQ(t.triangle().getNormal(), Na3DPoint(0, 0, -1));
    // Turning over swaps corners 0 and 1, and the texture coordinates travel with them: u[0]
    // becomes the former u[1] = 0.2 and v[1] the former v[0] = 0.4. Without that the picture would
    // shift on the triangle.
    EXPECT_FLOAT_EQ(t.ownMapping()->u[0], 0.2f);
    EXPECT_FLOAT_EQ(t.ownMapping()->v[1], 0.4f);
    NaOpenGLTexture other;
    // Removing a texture that the triangle does not use must leave its mapping alone; removing the
    // used one drops the whole mapping.
    t.removeTexture(&other);
    EXPECT_NE(t.ownMapping(), nullptr);
    t.removeTexture(&tex);
    EXPECT_EQ(t.ownMapping(), nullptr);
    // The vectors are offsets paired with corner indices. Corner 2 goes from (0, 1, 0) to (0, 1,
    // 1). Index 3 is no corner, and the entry after it has no effect either, so corner 0 stays at
    // (1, 0, 0), where the turning over put it.
    t.moveControlPoints({Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 2), Na3DPoint(0, 0, 3)}, {2, 3, 0},
                        false);
    EXPECT_EQ(t.triangle().getPoint2(), Na3DPoint(0, 1, 1));
    EXPECT_EQ(t.triangle().getPoint0(), Na3DPoint(1, 0, 0));
}

TEST(TriangleFigure, OpaqueFillsInTheFirstPassTransparentInTheSecond) {
    auto f = topDownFrame(2);
    ASSERT_TRUE(f);
    BasicDoc d;
    d.red->m_ambientColor = 0x0000FF;
    Na3DViewTriangle t(Na3DTriangle(Na3DPoint(-1, -1, 0), Na3DPoint(1, -1, 0), Na3DPoint(0, 1, 0)),
                       d.red);
    NaOpenGLFrame_DrawObject* o = t.getDrawObject();
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {o}, bmp));
    double x, y;
    f->worldToScreen(x, y, Na3DPoint(0, -0.3, 0));
    const uint32_t inside = pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
    // Colours hold red in the lowest byte, so 0x0000FF is pure red and the shift by 8 reads green.
    EXPECT_GT(inside & 0xFF, 0x40u);         // red, lit
    EXPECT_LT((inside >> 8) & 0xFF, 0x20u);  // no green
    // Half transparent: the fill comes in the second pass, blended over the background.
    d.red->m_opacity = 0.5f;
    f->setDrawTransparency(true);
    ASSERT_TRUE(renderObjects(*f, {o}, bmp));
    const uint32_t blended = pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
    // Integer form of "less than three quarters of the opaque red": an opaque value of 200
    // requires a blended one below 150. The lower bound on the next line proves that the fill was
    // drawn at all.
    EXPECT_LT((blended & 0xFF) * 4, (inside & 0xFF) * 3);
    EXPECT_GT(blended & 0xFF, 0x10u);
    // In a wireframe view only the outline is drawn.
    d.red->m_opacity = 1;
    f->setWireframe(true);
    ASSERT_TRUE(renderObjects(*f, {o}, bmp));
    // (0, -1, 0) is the middle of the bottom edge, while (0, -0.3, 0) lies well inside, where only
    // a fill could leave colour.
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(0, -1, 0), drawnColour(0x0000FF)));
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(0, -0.3, 0), drawnColour(0x0000FF), 1));
}

// The cut replaces the triangle in the document by its pieces, and the returned command can
// reverse that.
TEST(TriangleFigure, CutDividesAndUndoes) {
    BasicDoc d;
    auto* t = d.add(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0), Na3DPoint(0, 10, 0)), d.red));
    t->setSelected(true);
    t->setMapping(new NaTriangleTexCoords);
    // The plane x = 2 through the whole triangle.
    const std::vector<Na3DSegment> path = {
        Na3DSegment(Na3DPoint(2, -5, 10), Na3DPoint(2, -5, -10)),
        Na3DSegment(Na3DPoint(2, 15, 10), Na3DPoint(2, 15, -10))};
    std::vector<int> indices;
    NaCommandBase* command = t->cut(indices, 0, path, 0, 0, nullptr, &d.doc);
    ASSERT_NE(command, nullptr);
    // At x = 2 the triangle is 8 high. The right part is a triangle of area 32, the left part a
    // four-sided shape of area 18 that needs at least two triangles, hence three or more figures.
    ASSERT_GE(d.doc.m_figures.size(), 3u);
    double area = 0;
    for (Na3DViewFigureBase* f : d.doc.m_figures) {
        auto* piece = dynamic_cast<Na3DViewTriangle*>(f);
        ASSERT_NE(piece, nullptr);
        // The pieces take over the selection of the cut triangle but not its mapping.
        EXPECT_EQ(piece->ownMapping(), nullptr);
        EXPECT_TRUE(piece->isSelected());
        area += piece->triangle().getArea();
        // Every piece lies on one side of the cut.
        double maxX, maxY, maxZ, minX, minY, minZ;
        piece->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
        // Pieces touch the plane x = 2, so the comparison needs a small tolerance.
        EXPECT_TRUE(maxX <= 2 + 1e-9 || minX >= 2 - 1e-9);
    }
    EXPECT_NEAR(area, 50, 1e-6);
    EXPECT_EQ(indices.size(), d.doc.m_figures.size());
    command->undo();
    ASSERT_EQ(d.doc.m_figures.size(), 1u);
    // Undo brings back the same object, not a copy. It has to outlive the deletion of the command
    // too, because t is cut again below.
    EXPECT_EQ(d.doc.m_figures[0], t);
    delete command;
    // A plane beside the triangle cuts nothing.
    const std::vector<Na3DSegment> beside = {
        Na3DSegment(Na3DPoint(20, -5, 10), Na3DPoint(20, -5, -10)),
        Na3DSegment(Na3DPoint(20, 15, 10), Na3DPoint(20, 15, -10))};
    EXPECT_EQ(t->cut(indices, 0, beside, 0, 0, nullptr, &d.doc), nullptr);
}

TEST(ArcFigure, SegmentCounts) {
    struct Case {
        double degrees;
        int division;
        int pieces;
    };
    // The count is the number of whole steps in the sweep plus one, whatever the sign: 95 by 10
    // gives 9 + 1 = 10, and 90 by 7 gives 12 + 1 = 13. An exact multiple also gets the extra
    // piece, so 360 by 180 gives 3, and a full turn in steps of 1 gives 361.
    const Case cases[] = {{95, 10, 10}, {90, 7, 13}, {0, 10, 1}, {-95, 10, 10}, {360, 180, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(Na3DViewArc::segmentCount(c.degrees * 0.0174532925199433, c.division), c.pieces)
            << c.degrees << " by " << c.division;
    // Sweeps no drawing needs more than a full turn of whole degrees for.
    for (double sweep : {1e300, -1e12, std::nan(""), HUGE_VAL})
        EXPECT_EQ(Na3DViewArc::segmentCount(sweep, 1), 361) << sweep;
}

TEST(ArcFigure, TurnOverCoversTheSamePointsAndTransformKeepsTheFrame) {
    Na3DViewArc a(Na3DArc(Na3DPoint(1, 1, 0), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), NaPi / 2),
                  nullptr);
    std::vector<Na3DPoint> before;
    a.getCharacteristicPoints(before);
    a.turnOver();
    std::vector<Na3DPoint> after;
    a.getCharacteristicPoints(after);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2], before[1]);
    // The normal stays as it was and the angle changes sign, with the start moved to the former
    // end.
    EXPECT_DOUBLE_EQ(a.arc().getAngle(), -NaPi / 2);
    Na3DTMatrix m;
    setRotateXYZMatrix(m, NaPi / 2, 0, 0);
    // The transformation is applied while the command is made; deleting the command only gives up
    // the undo.
    delete a.makeTransformCommand(m);
    // A quarter turn about X takes (0, 0, 1) to (0, -1, 0).
    EXPECT_EQ(a.arc().getNormal(), Na3DPoint(0, -1, 0));
    EXPECT_NEAR(dotProduct(a.arc().getNormal(), a.arc().getStartVector()), 0, 1e-12);
}

TEST(ArcFigure, ApplyNeverLeavesTheStartVectorAlongTheNormal) {
    BasicDoc d;
    auto* a = d.add(new Na3DViewArc(
        Na3DArc(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), NaPi), d.red));
    NaArcProperties p = naGatherArcProperties({a}, &d.doc);
    EXPECT_DOUBLE_EQ(p.radius.value, 2);
    EXPECT_NEAR(p.angle.value, 180, 1e-9);
    // The new normal is the world X axis, the start direction stays (2, 0, 0).
    p.normal[0].value = 1;
    p.normal[2].value = 0;
    NaCommandComposite composite;
    naApplyArcProperties(p, {a}, &d.doc, &composite);
    const Na3DPoint n = a->arc().getNormal(), s = a->arc().getStartVector();
    EXPECT_EQ(n, Na3DPoint(1, 0, 0));
    EXPECT_NEAR(dotProduct(n, s), 0, 1e-12);
    EXPECT_NEAR(s.length(), 2, 1e-12);
    composite.undo();
    EXPECT_EQ(a->arc().getNormal(), Na3DPoint(0, 0, 1));
    EXPECT_EQ(a->arc().getStartVector(), Na3DPoint(2, 0, 0));
}

TEST(ArcFigure, LiveUpdatesOfTheDialog) {
    NaArcProperties p;
    const double start[3] = {3, 4, 0}, normal[3] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        p.start[k].value = start[k];
        p.normal[k].value = normal[k];
    }
    EXPECT_TRUE(naArcStartEdited(p, 0));
    EXPECT_DOUBLE_EQ(p.radius.value, 5);
    p.radius.value = 10;
    EXPECT_TRUE(naArcRadiusEdited(p));
    // The start vector is scaled by 10 / 5, so (3, 4, 0) becomes (6, 8, 0).
    EXPECT_NEAR(p.start[0].value, 6, 1e-12);
    EXPECT_NEAR(p.start[1].value, 8, 1e-12);
    // A normal with a tilt turns the start direction into its plane.
    p.normal[0].value = 1;
    EXPECT_TRUE(naArcNormalEdited(p, 0));
    const Na3DPoint s(p.start[0].value, p.start[1].value, p.start[2].value);
    EXPECT_NEAR(dotProduct(s, Na3DPoint(1, 0, 1)), 0, 1e-9);
    // Projecting (6, 8, 0) into the plane of (1, 0, 1) gives (3, 8, -3), only about 9.06 long, so
    // the result has to be stretched back to the radius 10.
    EXPECT_NEAR(s.length(), 10, 1e-9);
    // A zero normal becomes (0, 0, 1); a mixed start direction blocks the update.
    p.normal[0].value = p.normal[2].value = 0;
    EXPECT_TRUE(naArcNormalEdited(p, 2));
    EXPECT_EQ(p.normal[2].value, 1);
    p.start[1].mixed = true;
    EXPECT_FALSE(naArcStartEdited(p, 0));
    EXPECT_FALSE(naArcRadiusEdited(p));
}
