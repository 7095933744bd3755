// The 3D cursor tools on real views with real mouse events: move and turn, resize, place by
// clicking, by two points and by dragging; Apply repeats, Cancel restores, bad sizes and equal
// points are refused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "NavViewFixture.h"
#include "app/NaInputEdit.h"
#include "navigation/NaCursorMath.h"
#include "navigation/NaExRd3DCursorHandler.h"
#include "navigation/NaMove3DCursorHandler.h"
#include "navigation/NaSet3DCursorOnDrawingPlaneHandler.h"
#include "navigation/NaSet3DCursorPositionByTwoPointsHandler.h"
#include "navigation/NaSet3DCursorPositionHandler.h"

namespace {

class CursorTools : public NavViewFixture {
protected:
    void expectNear(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
    Na3DPoint cursorZ() {
        double a[3];
        cursor().getAngles(a[0], a[1], a[2]);
        return NaCursorMath::zAxisOf(a);
    }
    template <class T>
    T* tool() {
        return dynamic_cast<T*>(manager->currentHandler());
    }
    static void type(Na3DViewInputEdit* edit, double v) { NaToolDialog::setValue(edit, v); }
};

TEST_F(CursorTools, MoveDragCarriesTheCursorByTheDraggedAmount) {
    ASSERT_TRUE(manager->onCommand(32906));
    ASSERT_NE(tool<NaMove3DCursorHandler>(), nullptr);
    ASSERT_EQ(main->moveMode, 0) << "moves on the XY plane";
    const Na3DPoint start = cursor().m_center;
    const Na3DPoint goal = start + Na3DPoint(12, -7, 0);
    const QPoint from = at(start), to = at(goal);
    drag(Qt::LeftButton, {from, (from + to) / 2, to});
    // Where the mouse went on the plane through the cursor, within a pixel's worth.
    double w, h;
    main->frame->getViewSize(w, h);
    const double pixel = w / main->clientWidth();
    expectNear(cursor().m_center, goal, 2 * pixel);
    auto* dlg = tool<NaMove3DCursorHandler>()->dialog();
    EXPECT_NEAR(dlg->center[0], cursor().m_center.x, 1e-4) << "the dialog shows it";
    EXPECT_EQ(doc.GetHistoryPosition(), 0) << "cursor changes are no undo steps";
    // OK without edits leaves the cursor exactly there.
    const Na3DPoint moved = cursor().m_center;
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 0);
    expectNear(cursor().m_center, moved, 5e-05);
}

TEST_F(CursorTools, MoveDialogApplyRepeatsAndCancelRestores) {
    cursor().m_center = Na3DPoint(1, 2, 3);
    ASSERT_TRUE(manager->onCommand(32906));
    auto* dlg = tool<NaMove3DCursorHandler>()->dialog();
    type(dlg->centerEdit(0), 11);
    QPushButton* apply = dlg->findChild<QPushButton*>(QStringLiteral("1078"));
    apply->click();
    expectNear(cursor().m_center, Na3DPoint(11, 2, 3), 1e-5);
    apply->click();
    expectNear(cursor().m_center, Na3DPoint(21, 2, 3), 1e-5);  // the same step again
    // A direction button turns the cursor's Z axis onto -Z.
    dlg->findChild<QPushButton*>(QStringLiteral("1253"))->click();
    expectNear(cursorZ(), Na3DPoint(0, 0, -1), 1e-9);
    dlg->reject();
    EXPECT_EQ(manager->getMode(), 0);
    expectNear(cursor().m_center, Na3DPoint(1, 2, 3), 1e-12);
    expectNear(cursorZ(), Na3DPoint(0, 0, 1), 1e-12);
}

TEST_F(CursorTools, ResizeStopsAtZeroAndRefusesTypedZero) {
    cursor().m_sizeX = 10;
    cursor().m_sizeY = 20;
    cursor().m_sizeZ = 30;
    ASSERT_TRUE(manager->onCommand(32923));
    auto* dlg = tool<NaExRd3DCursorHandler>()->dialog();
    // Typed sizes of 0 or less are refused with a message and change nothing.
    type(dlg->sizeEdit(1), 0);
    dlg->findChild<QPushButton*>(QStringLiteral("1078"))->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("大きさは、０より大きな値を指定して下さい。"));
    EXPECT_EQ(cursor().m_sizeY, 20);
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 42) << "OK refused too";
    type(dlg->sizeEdit(1), 20);
    // Cube mode, then a long drag down and left: every size stops at 0.
    dlg->cubeCheck()->click();
    EXPECT_EQ(cursor().m_sizeY, 10);
    EXPECT_FALSE(dlg->sizeEdit(1)->isEnabled());
    drag(Qt::LeftButton, {QPoint(300, 50), QPoint(200, 150), QPoint(10, 290)});
    EXPECT_EQ(cursor().m_sizeX, 0);
    EXPECT_EQ(cursor().m_sizeY, 0);
    EXPECT_EQ(cursor().m_sizeZ, 0);
    // "0" with cube mode on and a non-cubic cursor at opening: cube mode off, sizes back.
    dlg->findChild<QPushButton*>(QStringLiteral("1621"))->click();
    EXPECT_FALSE(dlg->isCube());
    EXPECT_EQ(cursor().m_sizeX, 10);
    EXPECT_EQ(cursor().m_sizeY, 20);
    EXPECT_EQ(cursor().m_sizeZ, 30);
    // Apply twice grows twice by the same change.
    type(dlg->sizeEdit(0), 15);
    QPushButton* apply = dlg->findChild<QPushButton*>(QStringLiteral("1078"));
    apply->click();
    apply->click();
    EXPECT_DOUBLE_EQ(cursor().m_sizeX, 20);
    dlg->reject();
    EXPECT_EQ(cursor().m_sizeX, 10);
}

TEST_F(CursorTools, TwoPointsMakeTheZAxisAndEqualPointsAreRefused) {
    addSphere(Na3DPoint(0, 0, 0), 5);
    settle();
    cursor().m_sizeX = 4;
    ASSERT_TRUE(manager->onCommand(32940));
    auto* handler = tool<NaSet3DCursorPositionByTwoPointsHandler>();
    auto* dlg = handler->dialog();
    // Both fields equal: OK shows the message and the tool stays.
    for (int k = 0; k < 3; ++k) {
        type(dlg->firstEdit(k), 5);
        type(dlg->secondEdit(k), 5);
    }
    dlg->accept();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("第１点と第２点には違う点を指定して下さい。"));
    EXPECT_EQ(manager->getMode(), 44);
    // Two clicks on the sphere's top and on its centre line further up.
    const Na3DPoint top(0, 0, 5);
    click(Qt::LeftButton, at(top));
    EXPECT_FALSE(dlg->awaitingFirst);
    moveTo(Qt::NoButton, at(Na3DPoint(0, 0, 20)));
    EXPECT_TRUE(handler->hasRubberLine());
    // The right button takes the first point back; then both points again.
    click(Qt::RightButton, at(Na3DPoint(0, 0, 20)));
    EXPECT_TRUE(dlg->awaitingFirst);
    EXPECT_FALSE(handler->hasRubberLine());
    click(Qt::LeftButton, at(top));
    click(Qt::LeftButton, at(Na3DPoint(8, 0, 0)));
    const Na3DPoint first(dlg->first[0], dlg->first[1], dlg->first[2]);
    const Na3DPoint second(dlg->second[0], dlg->second[1], dlg->second[2]);
    expectNear(cursor().m_center, (first + second) * 0.5, 1e-4);
    EXPECT_NEAR(cursor().m_sizeZ, (second - first).length(), 1e-4);
    EXPECT_EQ(cursor().m_sizeX, 4) << "the other sizes stay";
    expectNear(cursorZ(), (second - first).normalized(), 1e-5);
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 0);
}

TEST_F(CursorTools, ClickingToolPutsTheChosenFaceOnThePoint) {
    cursor().m_center = Na3DPoint(0, 0, 10);
    cursor().m_sizeZ = 6;
    ASSERT_TRUE(manager->onCommand(32939));
    auto* dlg = tool<NaSet3DCursorPositionHandler>()->dialog();
    // Switching the base before any click: the top face goes where the bottom face was.
    dlg->findChild<QRadioButton*>(QStringLiteral("1259"))->click();
    expectNear(cursor().m_center, Na3DPoint(0, 0, 4), 1e-9);
    // A click on the drawing plane with the bottom face as base and the normal alignment on.
    dlg->findChild<QRadioButton*>(QStringLiteral("1258"))->click();
    dlg->normalCheck()->setChecked(true);
    const Na3DPoint onPlane(10, 5, 0);
    click(Qt::LeftButton, at(onPlane));
    EXPECT_NEAR(cursor().m_center.z, 3, 1e-6) << "the bottom face on the plane";
    EXPECT_NEAR((cursor().m_center - Na3DPoint(10, 5, 3)).length(), 0, 0.5);
    dlg->reject();
    expectNear(cursor().m_center, Na3DPoint(0, 0, 10), 1e-12);
}

TEST_F(CursorTools, DragToolSpansTheFootprintAndTheHeightStopsAtZero) {
    ASSERT_TRUE(manager->onCommand(33050));
    auto* dlg = tool<NaSet3DCursorOnDrawingPlaneHandler>()->dialog();
    ASSERT_EQ(dlg->base(), 0) << "bottom face on the plane";
    const Na3DPoint a(0, 0, 0), b(16, 10, 0);
    drag(Qt::LeftButton, {at(a), at((a + b) * 0.5), at(b)});
    EXPECT_NEAR(cursor().m_sizeX, 16, 0.5);
    EXPECT_NEAR(cursor().m_sizeY, 10, 0.5);
    EXPECT_NEAR(cursor().m_center.x, 8, 0.3);
    EXPECT_NEAR(cursor().m_center.y, 5, 0.3);
    EXPECT_NEAR(cursor().m_center.z, cursor().m_sizeZ / 2, 1e-6);
    // With Shift the footprint is square with the larger extent.
    drag(Qt::LeftButton, {at(a), at(b)}, nullptr, Qt::ShiftModifier);
    EXPECT_NEAR(cursor().m_sizeX, cursor().m_sizeY, 1e-6);
    EXPECT_NEAR(cursor().m_sizeX, 16, 0.5);
    // A right drag far downwards: the height stops at 0, the bottom face stays.
    const double bottom = cursor().m_center.z - cursor().m_sizeZ / 2;
    drag(Qt::RightButton, {QPoint(200, 50), QPoint(200, 150), QPoint(200, 299)});
    EXPECT_NEAR(cursor().m_sizeZ, 0, 1e-9);
    EXPECT_NEAR(cursor().m_center.z, bottom, 1e-6);
    // Sizes typed as 0 are refused.
    dlg->toggleCompact();
    type(dlg->sizeEdit(2), 0);
    dlg->accept();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(manager->getMode(), 45);
    type(dlg->sizeEdit(2), 8);
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_DOUBLE_EQ(cursor().m_sizeZ, 8);
}

}  // namespace

namespace {

TEST_F(CursorTools, TwoPointToolEndedWithEqualPointsKeepsTheCursor) {
    cursor().m_sizeZ = 12;
    const Na3DPoint centre = cursor().m_center;
    ASSERT_TRUE(manager->onCommand(32940));
    auto* dlg = tool<NaSet3DCursorPositionByTwoPointsHandler>()->dialog();
    for (int k = 0; k < 3; ++k) {
        type(dlg->firstEdit(k), 2);
        type(dlg->secondEdit(k), 2);
    }
    // Another tool ends this one: equal points make no cursor of height 0.
    ASSERT_TRUE(manager->onCommand(32784));
    EXPECT_EQ(cursor().m_sizeZ, 12);
    expectNear(cursor().m_center, centre, 1e-12);
    // Different points typed and the tool ended the same way: they apply.
    ASSERT_TRUE(manager->onCommand(32940));
    dlg = tool<NaSet3DCursorPositionByTwoPointsHandler>()->dialog();
    for (int k = 0; k < 3; ++k) {
        type(dlg->firstEdit(k), 0);
        type(dlg->secondEdit(k), k == 2 ? 6 : 0);
    }
    ASSERT_TRUE(manager->onCommand(32784));
    EXPECT_DOUBLE_EQ(cursor().m_sizeZ, 6);
    expectNear(cursor().m_center, Na3DPoint(0, 0, 3), 1e-9);
}

}  // namespace
