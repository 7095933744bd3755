// Point and segment figures: boxes, control points, cutting, drawing on a real frame, and their
// property dialogs (mixed fields, statistics, undo).
#include <gtest/gtest.h>

#include <QTest>

#include "BasicTestSupport.h"
#include "app/NaInputEdit.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/NaPointProperties.h"
#include "figures/basic/NaSegmentProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "foundation/NaConstants.h"

namespace {

// A cut path whose surface is the plane x = c (two vertical eye rays at y = -10 and y = 10).
std::vector<Na3DSegment> planeX(std::initializer_list<double> xs) {
    // Each x adds two rays, and consecutive rays span the pieces of the cutting surface.
    std::vector<Na3DSegment> path;
    bool up = true;
    for (double x : xs) {
        // The direction in y alternates so that the piece linking two planes stays beside the
        // tested segment. For x = 2 and 5 the path runs (2, -10), (2, 10), (5, 10), (5, -10).
        // Without the turn the link from (2, 10) to (5, -10) would cross the x axis at 3.5 and add
        // a third crossing.
        const double y = up ? -10 : 10;
        path.emplace_back(Na3DPoint(x, y, 10), Na3DPoint(x, y, -10));
        path.emplace_back(Na3DPoint(x, -y, 10), Na3DPoint(x, -y, -10));
        up = !up;
    }
    return path;
}

}  // namespace

TEST(PointFigure, BoxAndControlPoint) {
    Na3DViewPoint p(Na3DPoint(1, 2, 3), nullptr);
    double mx, my, mz, nx, ny, nz;
    p.getBoundingBox(mx, my, mz, nx, ny, nz);
    // With radius 0 the box still gets a margin of NaEpsilon on each side, so it is never quite
    // empty.
    EXPECT_DOUBLE_EQ(mx, 1 + NaEpsilon);
    EXPECT_DOUBLE_EQ(nz, 3 - NaEpsilon);
    p.setRadius(2);
    p.getBoundingBox(mx, my, mz, nx, ny, nz);
    // The radius widens the box both ways: 1 + 2 = 3 at the top in x and 2 - 2 = 0 at the bottom
    // in y.
    EXPECT_DOUBLE_EQ(mx, 3);
    EXPECT_DOUBLE_EQ(ny, 0);
    // A point has the single control point 0; an offset for index 1 changes nothing.
    p.moveControlPoints({Na3DPoint(5, 5, 5)}, {1}, false);
    EXPECT_EQ(p.position(), Na3DPoint(1, 2, 3));
    // Offsets and indices are paired by their place in the lists, so index 0 takes (1, 0, 0) and
    // the offset for index 3 is dropped.
    p.moveControlPoints({Na3DPoint(1, 0, 0), Na3DPoint(9, 9, 9)}, {0, 3}, false);
    EXPECT_EQ(p.position(), Na3DPoint(2, 2, 3));
    // Restoring takes the same offset as the move and subtracts it, which leads back to (1, 2, 3).
    p.restoreControlPoints({Na3DPoint(1, 0, 0)}, {0});
    EXPECT_EQ(p.position(), Na3DPoint(1, 2, 3));
}

TEST(PointFigure, PropertiesKeepMixedValuesAndUndoExactly) {
    BasicDoc d;
    // This x has no exact float value, so the exact comparisons below would show any detour
    // through single precision.
    auto* a = d.add(new Na3DViewPoint(Na3DPoint(1234567.891, 2, 3), d.red));
    auto* b = d.add(new Na3DViewPoint(Na3DPoint(-4, 2, 3), d.green));
    a->setRadius(1);
    b->setRadius(1);
    // The selection is part of what the record restores, as the checks after undo and redo show.
    a->setSelected(true);
    NaPointProperties p = naGatherPointProperties({a, b}, &d.doc);
    EXPECT_TRUE(p.x.mixed);
    EXPECT_FALSE(p.y.mixed);
    EXPECT_TRUE(p.material.mixed);
    // OK without typing: the mixed x and the materials stay each figure's own, and values held
    // in double precision come back unchanged.
    NaCommandComposite composite;
    naApplyPointProperties(p, {a, b}, &d.doc, &composite);
    // Each figure gets a record of its own in the composite.
    EXPECT_EQ(composite.childCount(), 2u);
    EXPECT_EQ(a->position().x, 1234567.891);
    EXPECT_EQ(b->position().x, -4);
    EXPECT_EQ(a->getMaterial(), d.red);
    // Typed values apply to both.
    p.x = NaPropertyNumber{7, false};
    p.radius.value = 2.5;
    p.material = {0xFF0000, d.blue, false};
    auto* second = new NaCommandComposite;
    naApplyPointProperties(p, {a, b}, &d.doc, second);
    EXPECT_EQ(a->position().x, 7);
    EXPECT_EQ(b->position().x, 7);
    EXPECT_FLOAT_EQ(b->getRadius(), 2.5f);
    EXPECT_EQ(b->getMaterial(), d.blue);
    // The figure is deselected between applying and undoing. Undo brings back the selection from
    // before the change, and redo returns to the state found at the undo, with the figure
    // deselected.
    a->setSelected(false);
    second->undo();
    EXPECT_EQ(a->position().x, 1234567.891);
    EXPECT_EQ(b->position().x, -4);
    EXPECT_FLOAT_EQ(b->getRadius(), 1);
    EXPECT_EQ(a->getMaterial(), d.red);
    EXPECT_TRUE(a->isSelected());
    second->redo();
    EXPECT_EQ(a->position().x, 7);
    EXPECT_FALSE(a->isSelected());
    // A second undo after the redo must lead to the same state as the first.
    second->undo();
    EXPECT_EQ(b->position().x, -4);
    delete second;
}

TEST(PointFigure, NegativeRadiusIsRefusedWithTheMessage) {
    NaPointProperties p;
    p.radius.value = -1;
    EXPECT_EQ(naCheckPointProperties(p), L"レンダリング時の半径は、０以上の値を指定して下さい。");
    // A mixed radius is left to each figure, so its negative value is not checked.
    p.radius.mixed = true;
    EXPECT_TRUE(naCheckPointProperties(p).empty());
}

TEST(PointFigure, DrawsCrossAndCirclesOnlyWhenTheRadiusShows) {
    auto f = topDownFrame(10);
    ASSERT_TRUE(f);
    BasicDoc d;
    Na3DViewPoint p(Na3DPoint(0, 0, 0), d.red);
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {p.getDrawObject()}, bmp));
    const uint32_t red = drawnColour(0x0000FF);
    // The cross has a constant size on the screen, 5/500 of half the view. The probe at 0.6 of an
    // arm stays clear of its tip.
    const double cross = f->getViewHalfSize() * 5 / 500;
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(cross * 0.6, 0, 0), red));
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(3, 0, 0), red));
    p.setRadius(3);
    ASSERT_TRUE(renderObjects(*f, {p.getDrawObject()}, bmp));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(3, 0, 0), red));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(0, -3, 0), red));
    // The point (1.5, 1.5) is about 2.1 from the centre: inside the circle of radius 3 and off the
    // arms of the cross, so it must stay empty.
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(1.5, 1.5, 0), red));
}

TEST(SegmentFigure, ControlPointsStopAtAnInvalidIndexAndTurnOver) {
    Na3DViewSegment s(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0)), nullptr);
    // The list is worked through in order and ends at the invalid index 5. The start has moved by
    // then, but the offset for the valid index 1 after it is no longer applied.
    s.moveControlPoints({Na3DPoint(0, 1, 0), Na3DPoint(0, 2, 0), Na3DPoint(0, 3, 0)}, {0, 5, 1},
                        false);
    EXPECT_EQ(s.segment().getPoint0(), Na3DPoint(0, 1, 0));
    EXPECT_EQ(s.segment().getPoint1(), Na3DPoint(1, 0, 0));
    s.setRadius(0.5f);
    // Turning over exchanges the end points and keeps the radius.
    s.turnOver();
    EXPECT_EQ(s.segment().getPoint0(), Na3DPoint(1, 0, 0));
    EXPECT_FLOAT_EQ(s.getRadius(), 0.5f);
    double mx, my, mz, nx, ny, nz;
    s.getBoundingBox(mx, my, mz, nx, ny, nz);
    // The box covers both ends plus the radius of 0.5: 1 + 0.5 in x, and 0 - 0.5 for the lowest y.
    EXPECT_DOUBLE_EQ(mx, 1.5);
    EXPECT_DOUBLE_EQ(ny, -0.5);
}

TEST(SegmentFigure, StatisticsText) {
    BasicDoc d;
    auto* a =
        d.add(new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(3, 4, 0)), d.red));
    // A single segment shows its length, here sqrt(9 + 16) = 5; several show their count, total,
    // longest and shortest.
    EXPECT_EQ(naSegmentStatistics({a}), L"長さ:5");
    std::vector<Na3DViewFigureBase*> three;
    for (double l : {1.0, 2.0, 3.0})
        three.push_back(
            d.add(new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(l, 0, 0)), d.red)));
    EXPECT_EQ(naSegmentStatistics(three), L"3本の線分\r\n総延長：6\r\n最長：3\r\n最短：1\r\n");
}

TEST(SegmentFigure, CutGivesOnePieceMoreThanCrossingsAndUndoes) {
    struct Case {
        std::vector<Na3DSegment> path;
        size_t pieces;
    };
    // A piece count of 0 stands for no cut, where the call returns null and the document stays as
    // it was.
    const Case cases[] = {
        {planeX({2}), 2},     // one crossing
        {planeX({2, 5}), 3},  // two crossings
        {planeX({0}), 0},     // at the start point: no cut
        {planeX({20}), 0},    // beside the segment
        {{Na3DSegment(Na3DPoint(2, -10, 10), Na3DPoint(2, -10, -10))}, 0},  // a single ray
    };
    for (const Case& c : cases) {
        BasicDoc d;
        auto* s =
            d.add(new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0)), d.red));
        s->setRadius(0.25f);
        std::vector<int> indices;
        // The command has already been carried out on return, and indices receives the places of
        // the pieces in the document.
        NaCommandBase* command = s->cut(indices, 0, c.path, 0, 0, nullptr, &d.doc);
        if (c.pieces == 0) {
            EXPECT_EQ(command, nullptr);
            EXPECT_EQ(d.doc.m_figures.size(), 1u);
            continue;
        }
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(d.doc.m_figures.size(), c.pieces);
        ASSERT_EQ(indices.size(), c.pieces);
        double total = 0;
        for (size_t i = 0; i < c.pieces; ++i) {
            auto* piece = dynamic_cast<Na3DViewSegment*>(d.doc.m_figures[i]);
            ASSERT_NE(piece, nullptr);
            // The pieces take the place of the segment from index 0 on, selected and with its
            // radius.
            EXPECT_EQ(indices[i], static_cast<int>(i));
            EXPECT_TRUE(piece->isSelected());
            EXPECT_FLOAT_EQ(piece->getRadius(), 0.25f);
            // Adding up the lengths shows that the pieces leave no gap and do not overlap: they
            // must give the original 10.
            total += (piece->segment().getPoint1() - piece->segment().getPoint0()).length();
        }
        EXPECT_NEAR(total, 10, 1e-9);
        command->undo();
        ASSERT_EQ(d.doc.m_figures.size(), 1u);
        // Undo puts back the very same object and not a copy, so other pointers to the figure stay
        // good.
        EXPECT_EQ(d.doc.m_figures[0], s);
        delete command;
    }
}

TEST(SegmentFigure, DrawsLineArrowAndTube) {
    auto f = topDownFrame(10);
    ASSERT_TRUE(f);
    BasicDoc d;
    Na3DViewSegment s(Na3DSegment(Na3DPoint(-6, 0, 0), Na3DPoint(6, 0, 0)), d.green);
    const uint32_t green = drawnColour(0x00FF00);
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {s.getDrawObject()}, bmp));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(0, 0, 0), green));
    // This point stays empty with radius 0 and is covered once the tube of radius 1 reaches it.
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(0, 1, 0), green));
    // A tube of radius 1 around the line is drawn once it is larger than 1/100 of the view.
    s.setRadius(1);
    ASSERT_TRUE(renderObjects(*f, {s.getDrawObject()}, bmp));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(0, 1, 0), green));
    // The arrowhead leans back from the end point.
    s.setRadius(0);
    f->m_drawFigureDirection = true;
    ASSERT_TRUE(renderObjects(*f, {s.getDrawObject()}, bmp));
    // The arrowhead is sized by the view. Its strokes lean 30 degrees from the line, with cosine
    // 0.866 and sine 0.5, and are probed at 0.9 of their length. Either side of the line may carry
    // the stroke.
    const double l = 0.025 * f->getViewHalfSize();
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(6 - 0.866 * l * 0.9, 0.5 * l * 0.9, 0), green, 1) ||
                colourNear(bmp, *f, Na3DPoint(6 - 0.866 * l * 0.9, -0.5 * l * 0.9, 0), green, 1));
}

TEST(SegmentFigure, DialogFillsTheStructAndRefusesNothing) {
    BasicDoc d;
    auto* a =
        d.add(new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(3, 4, 0)), d.red));
    auto* b =
        d.add(new Na3DViewSegment(Na3DSegment(Na3DPoint(1, 0, 0), Na3DPoint(3, 4, 0)), d.red));
    answerNextDialog([](QDialog* dlg) {
        auto* form = qobject_cast<NaPropertyDialog*>(dlg);
        ASSERT_NE(form, nullptr);
        // Field order: start X, Y, Z, end X, Y, Z, radius.
        ASSERT_EQ(form->fieldCount(), 7);
        EXPECT_TRUE(form->field(0)->text().isEmpty());  // the starts differ in X
        // Both segments end at x = 3, so the common value is shown.
        EXPECT_EQ(form->field(3)->text(), QStringLiteral("3"));
        QTest::keyClicks(form->field(0), QStringLiteral("-2"));
        // This field already holds the common radius, so it is emptied first; otherwise the typed
        // text would be added to it.
        form->field(6)->clear();
        QTest::keyClicks(form->field(6), QStringLiteral("0.5"));
        form->accept();
    });
    NaCommandComposite composite(L"図形の属性変更");
    EXPECT_TRUE(Na3DViewSegment::editProperties(&composite, {a, b}, &d.doc));
    // The typed x reaches both starts, while y and z keep their values.
    EXPECT_EQ(a->segment().getPoint0(), Na3DPoint(-2, 0, 0));
    EXPECT_EQ(b->segment().getPoint0(), Na3DPoint(-2, 0, 0));
    EXPECT_FLOAT_EQ(b->getRadius(), 0.5f);
    composite.undo();
    EXPECT_EQ(b->segment().getPoint0(), Na3DPoint(1, 0, 0));
    EXPECT_FLOAT_EQ(b->getRadius(), 0);
}
