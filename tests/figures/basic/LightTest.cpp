// Light kernel and figure: transforms, control points, the symbol on a real frame, the property
// values (line lights show their second end) and the messages of the detail dialogs.
#include <gtest/gtest.h>

#include "BasicTestSupport.h"
#include "document/NaVertexMarker.h"
#include "figures/basic/Na3DVLightCPropCommand.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaLightProperties.h"
#include "foundation/NaConstants.h"

TEST(LightKernel, ConstructionAndTransforms) {
    NaLightFigure l(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kLine);
    // A new light points along +X with length 1 until a direction is set.
    EXPECT_EQ(l.m_direction, Na3DPoint(1, 0, 0));
    // The angle is held in radians; the factor is pi / 180.
    EXPECT_EQ(l.m_spotAngle, 30 * 0.0174532925199433);
    EXPECT_TRUE(l.m_castsShadows);
    EXPECT_EQ(l.m_constantAttenuation, 1.0);
    // A length of 2 shows that turning the direction does not normalise it.
    l.m_direction = Na3DPoint(2, 0, 0);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, 0, 0, NaPi / 2);
    l.transform(r);
    EXPECT_EQ(l.m_direction, Na3DPoint(0, 2, 0));
    NaLightFigure point(Na3DPoint(1, 1, 1), 0xFFFFFF, 1.0, NaLightFigure::kPoint);
    // A point light's direction is left alone by the same matrix that turned the line light's.
    point.transform(r);
    EXPECT_EQ(point.m_direction, Na3DPoint(1, 0, 0));
    double mx, my, mz, nx, ny, nz;
    point.getBoundingBox(mx, my, mz, nx, ny, nz);
    // A point light's box has no width: its maximum and minimum x coincide.
    EXPECT_EQ(mx, nx);
    // Angles below 0 are refused, but 0 itself is a valid spread.
    EXPECT_FALSE(l.setSpotAngle(-0.1));
    EXPECT_TRUE(l.setSpotAngle(0));
    EXPECT_EQ(l.m_spotAngle, 0);
}

TEST(LightFigure, ControlPointsKeepTheTarget) {
    Na3DViewLight spot(Na3DPoint(0, 0, 0), 0xFFFFFF, 1, NaLightFigure::kSpot);
    spot.light().m_direction = Na3DPoint(0, 0, -5);
    // Writing the direction directly does not move the stored target; this call sets it to
    // position plus direction, here (0, 0, -5).
    spot.updateTarget();
    // Control point 0 is the position and 1 the target, and the points passed in are offsets.
    // Moving the position by 3 in x leaves the target where it was, so the direction changes
    // instead.
    spot.moveControlPoints({Na3DPoint(3, 0, 0)}, {0}, false);
    EXPECT_EQ(spot.light().m_position, Na3DPoint(3, 0, 0));
    EXPECT_EQ(spot.target(), Na3DPoint(0, 0, -5));
    // The target dragged onto the position leaves a small direction.
    spot.moveControlPoints({Na3DPoint(3, 0, 5)}, {1}, false);
    EXPECT_EQ(spot.light().m_direction, Na3DPoint(0.1, 0.1, 0.1));
    NaVertexMarkerList markers;
    spot.appendVertexDrawObjects(markers, false);
    EXPECT_EQ(markers.size(), 2u);
    // The markers belong to the caller. The list is emptied after the deletion because it is
    // filled again below.
    for (auto* m : markers) delete m;
    markers.clear();
    Na3DViewLight point(Na3DPoint(0, 0, 0), 0xFFFFFF, 1, NaLightFigure::kPoint);
    point.appendVertexDrawObjects(markers, false);
    EXPECT_EQ(markers.size(), 1u);
    for (auto* m : markers) delete m;
    std::vector<Na3DPoint> pts;
    point.getCharacteristicPoints(pts);
    EXPECT_EQ(pts.size(), 1u);
    // A transform record moves the position only; rotate turns the direction as well.
    Na3DTMatrix r;
    setRotateXYZMatrix(r, 0, 0, NaPi / 2);
    spot.light().m_direction = Na3DPoint(1, 0, 0);
    // The transform has already been applied when the record is returned; deleting the record
    // gives up the undo but not the change.
    delete spot.makeTransformCommand(r);
    EXPECT_EQ(spot.light().m_direction, Na3DPoint(1, 0, 0));
    spot.rotate(0, 0, NaPi / 2, Na3DPoint(0, 0, 0));
    EXPECT_EQ(spot.light().m_direction, Na3DPoint(0, 1, 0));
    EXPECT_EQ(spot.target(), spot.light().m_position + Na3DPoint(0, 1, 0));
}

TEST(LightFigure, DrawsItsSymbolInItsColour) {
    auto f = topDownFrame(6);
    ASSERT_TRUE(f);
    Na3DViewLight spot(Na3DPoint(-4, 0, 0), 0x00FFFF, 1, NaLightFigure::kSpot);
    spot.light().m_direction = Na3DPoint(4, 0, 0);
    // With length 4 and angle pi / 2 the rim lies 4 * cos = 0 along the axis and 4 * sin = 4 away
    // from it, which puts it through (-4, 4, 0).
    spot.light().m_spotAngle = NaPi / 2;  // the base circle then goes through the position
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {spot.getDrawObject()}, bmp));
    const uint32_t yellow = drawnColour(0x00FFFF);
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(-2, 0, 0), yellow));  // the line to the target
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(-4, 4, 0), yellow));  // the base circle's rim
    Na3DViewLight point(Na3DPoint(0, 0, 0), 0x00FFFF, 1, NaLightFigure::kPoint);
    ASSERT_TRUE(renderObjects(*f, {point.getDrawObject()}, bmp));
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(0, 3, 0), yellow));  // no line, no outline
    // The symbol's size follows the view, so the probe is taken at 0.8 of that size and not at a
    // fixed distance.
    const double s = f->getViewHalfSize() * 0.025;
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(s * 0.8, 0, 0), yellow));
}

TEST(LightProperties, LineLightsShowTheirSecondEnd) {
    Na3DViewLight line(Na3DPoint(1, 0, 0), 0xFFFFFF, 1, NaLightFigure::kLine);
    line.light().m_direction = Na3DPoint(2, 0, 0);
    line.updateTarget();
    NaLightProperties p = naLightPropertiesOf(&line);
    EXPECT_EQ(p.kindName, L"線光源");
    // The second end is position plus direction, 1 + 2 = 3.
    EXPECT_EQ(p.direction[0].value, 3);
    // Switching to a point light and back shows the second end again.
    p.kindName = L"点光源";
    // The new kind must already be in kindName; the argument is the kind before the switch.
    // Leaving the line light turns the shown end 3 into the direction 3 - 1 = 2, and returning to
    // it adds the position again.
    naLightKindChanged(p, L"線光源");
    EXPECT_EQ(p.direction[0].value, 2);
    p.kindName = L"線光源";
    naLightKindChanged(p, L"点光源");
    EXPECT_EQ(p.direction[0].value, 3);
    // OK without changes keeps the direction.
    naLightTakeSecondEnd(p);
    p.spreadDegrees.value = 45;
    // The second end has been turned back into a direction just before, 3 - 1 = 2. Applying the
    // shown 3 as it stands would lengthen the light.
    Na3DVLightCPropCommand* record = naApplyLightProperties(p, &line);
    EXPECT_EQ(line.light().m_direction, Na3DPoint(2, 0, 0));
    EXPECT_EQ(line.light().m_spotAngle, 45 * 0.0174532925199433);
    p.kindName = L"スポットライト";
    p.colour = 0x123456;
    // The first record is dropped without an undo, so the light keeps its 45 degrees as the
    // starting state of the second one.
    delete record;
    record = naApplyLightProperties(p, &line);
    EXPECT_EQ(line.light().m_kind, NaLightFigure::kSpot);
    record->undo();
    EXPECT_EQ(line.light().m_kind, NaLightFigure::kLine);
    EXPECT_EQ(line.light().m_colour, 0xFFFFFFu);
    record->redo();
    EXPECT_EQ(line.light().m_colour, 0x123456u);
    delete record;
}

TEST(LightProperties, MessagesOfSeveralLightsAndOfTheBeam) {
    BasicDoc d;
    auto* spot = d.add(new Na3DViewLight(Na3DPoint(0, 0, 0), 0xFFFFFF, 1, NaLightFigure::kSpot));
    auto* point = d.add(new Na3DViewLight(Na3DPoint(0, 0, 0), 0xFFFFFF, 1, NaLightFigure::kPoint));
    // The total comes first and then a line for each kind present; the point light precedes the
    // spotlight although it was passed second.
    EXPECT_EQ(naMultipleLightsText({spot, point}),
              L"2個の光源\r\n1個の点光源\r\n1個のスポットライト\r\n");
    // The flag picks the wording: true is for the length, false for the radius. Both 0 and
    // negative values are refused.
    EXPECT_EQ(naCheckBeamSize(0, true), L"長さは、０より大きな値を指定して下さい。");
    EXPECT_EQ(naCheckBeamSize(-1, false), L"半径は、０より大きな値を指定して下さい。");
    EXPECT_TRUE(naCheckBeamSize(0.5, false).empty());
    // Several lights: the message only, no record.
    answerNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("複数の光源"));
        dlg->accept();
    });
    NaCommandComposite composite;
    Na3DViewLight::editProperties(&composite, {spot, point}, &d.doc);
    EXPECT_EQ(composite.childCount(), 0u);
}
