// The extend lines tool in the running application: an end marker grabbed with a click, Apply
// pressed twice with 2.5 (the end goes to 2.5, then 5 from where it was grabbed), one step
// "線の延長" when the tool closes; a quadratic curve extended stays a valid curve.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/generate/NaExtendLinesHandler.h"
#include "tools/generate/ui/NaExtendLinesDlg.h"

using namespace generate_test;

// Both figures have steps of their own, so the test follows when the tool files one: the segment's
// when another end is grabbed, the curve's when the dialog closes. The undos at the end then take
// them back in reverse order.
TEST(ExtendLinesSession, ApplyTwiceFromTheGrabbedEnd) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* seg =
        addFigure(doc, new Na3DViewSegment(Na3DSegment({0, 0, 0}, {2, 0, 0}), doc.m_materials[0]));
    // A quadratic with clamped knots starts at its first control point and ends at its last, (2,
    // 2, 0). The points lie on y = 2, so the direction at that end is +X and an extension by 1
    // must reach (3, 2, 0).
    std::vector<Na3DHPoint> pts{{0, 2, 0, 1}, {1, 2, 0, 1}, {2, 2, 0, 1}};
    auto* curveFigure =
        addFigure(doc, new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 1, 1, 1}, pts, 2, false),
                                              doc.m_materials[0]));
    seg->setSelected(true);
    curveFigure->setSelected(true);
    Na3DView* view = planView(manager, -1, 9, -1, 4, 1.0);
    NaAppSession::settle(200);
    // Read after both figures are added, since each add is an undoable step itself.
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("延長...")}));
    auto* tool = dynamic_cast<NaExtendLinesHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // Two selected figures with two open ends each give four.
    ASSERT_EQ(tool->endCount(), 4);
    NaExtendLinesDlg* dialog = tool->dialog();
    EXPECT_FALSE(dialog->applyButton->isEnabled());

    // The segment's far end, grabbed with a click on its marker.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The click is repeated until Apply is enabled, which shows that an end is held; the
            // first success ends the loop, so Apply starts from an unmoved end.
            QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {2, 0, 0}));
            NaAppSession::settle();
            return dialog->applyButton->isEnabled();
        },
        10000));
    dialog->valueEdit->setText(QStringLiteral("2.5"));
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    // 2 + 2.5 = 4.5; the second press adds the same 2.5 again and gives 7, while the field shows
    // the total from the grabbed end, 5.
    EXPECT_NEAR(seg->segment().getPoint1().x, 4.5, 1e-6);
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    EXPECT_NEAR(seg->segment().getPoint1().x, 7.0, 1e-6);
    EXPECT_EQ(dialog->valueEdit->text(), QStringLiteral("5"));

    // Grabbing the curve's end files the segment's step; Apply then lengthens the curve.
    tool->grab(3);
    // Two presses of Apply count as one step, and it is filed only now that the tool moves on to
    // another end.
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"線の延長");
    dialog->valueEdit->setText(QStringLiteral("1"));
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 2);
    const Na3DNurbsCurve* curve = curveFigure->curve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getDegree(), 2);
    // The extension adds as many control points as the degree: 3 + 2 = 5.
    EXPECT_EQ(curve->getControlPointCount(), 5) << "two new points for a quadratic";
    Na3DPoint end;
    curve->getPoint(end, curve->getKnots().back());
    EXPECT_NEAR(end.x, 3, 1e-9);
    EXPECT_NEAR(end.y, 2, 1e-9);

    doc.OnUndo();
    // The curve is fetched from the figure again, so the check does not rest on the pointer taken
    // before the undo.
    EXPECT_EQ(curveFigure->curve()->getControlPointCount(), 3);
    doc.OnUndo();
    EXPECT_NEAR(seg->segment().getPoint1().x, 2, 1e-9);
}

// The release point (5, 1, 0) lies on the wall but beside the segment's line, so the test can tell
// an end that stays on its line from one that jumps to the pointer.
TEST(ExtendLinesSession, EndReleasedOverASurfaceMeetsIt) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* seg =
        addFigure(doc, new Na3DViewSegment(Na3DSegment({0, 0, 0}, {2, 0, 0}), doc.m_materials[0]));
    // A slanted wall x - z = 5, seen from above.
    auto* solid = new NaTPolyMesh();
    // Every corner fulfils the equation, as in 4 - (-1) = 5 and 6 - 1 = 5. On the segment's line,
    // y = 0 and z = 0, the wall is therefore met at x = 5.
    solid->addTriangle(Na3DTriangle({4, -2, -1}, {6, -2, 1}, {6, 2, 1}), 0);
    solid->addTriangle(Na3DTriangle({4, -2, -1}, {6, 2, 1}, {4, 2, -1}), 0);
    solid->lock();
    auto* wall = new Na3DViewTPolyMesh();
    wall->setGeometry(solid);
    wall->setMaterial(doc.m_materials[0]);
    addFigure(doc, wall);
    seg->setSelected(true);
    Na3DView* view = planView(manager, -1, 8, -3, 3, 1.0);
    // The entry is clicked only if wire frame is on, so that the wall is shown with filled faces.
    if (manager->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }
    NaAppSession::settle(200);

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("延長...")}));
    auto* tool = dynamic_cast<NaExtendLinesHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // Chosen before the drag, because the release is to be taken as a point on a surface; the
    // prompt must follow the choice.
    tool->dialog()->planeRadio->setChecked(true);
    std::wstring prompt;
    tool->getPrompt(prompt);
    EXPECT_NE(prompt.find(L"平面"), std::wstring::npos);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try is a whole drag from press to release and starts at the end's first
            // position, so a repeat relies on the end still being there.
            const QPoint from = widgetPoint(view, {2, 0, 0});
            const QPoint to = widgetPoint(view, {5, 1, 0});
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            QTest::mouseMove(view, (from + to) / 2);
            QTest::mouseMove(view, to);
            QTest::mouseRelease(view, Qt::LeftButton, {}, to);
            NaAppSession::settle();
            return std::fabs(seg->segment().getPoint1().x - 5) < 1e-6;
        },
        10000));
    EXPECT_NEAR(seg->segment().getPoint1().y, 0, 1e-9);
    // The value is the signed distance from the grabbed end: 5 - 2 = 3.
    EXPECT_EQ(tool->dialog()->valueEdit->text(), QStringLiteral("3"));
    tool->dialog()->dragRadio->setChecked(true);
    QTest::mouseClick(tool->dialog()->closeButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(lastStepName(doc), L"線の延長");
}
