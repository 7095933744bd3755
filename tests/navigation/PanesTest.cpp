// The panes of the navigation folder on a real manager: the rotate-view panel, the control
// panel, the eye-position list and the coordinate-system list.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "NavViewFixture.h"
#include "app/NaInputEdit.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "foundation/Na3DTMatrix.h"
#include "navigation/NaCursorMath.h"
#include "navigation/ui/NaEyePositionsDlg.h"
#include "navigation/ui/NaRotateViewDynamicDlg.h"
#include "navigation/ui/NaUCSListDlg.h"
#include "navigation/ui/NaViewpointExRdDlg.h"

namespace {

class Panes : public NavViewFixture {
protected:
    void mainAngles(double a[3]) { main->getViewAngles(a[0], a[1], a[2]); }
    template <class Dialog>
    std::unique_ptr<Dialog> shown() {
        auto d = std::make_unique<Dialog>();
        d->resize(240, 220);
        d->attach(manager);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
};

TEST_F(Panes, AnglePanelScrollsTypesAndPresets) {
    auto panel = shown<NaRotateViewDynamicDlg>();
    double a[3];
    panel->getAngles(a[0], a[1], a[2]);
    double m[3];
    mainAngles(m);
    EXPECT_DOUBLE_EQ(a[2], m[2]) << "the panel shows the main view's angles";
    EXPECT_FALSE(panel->setAngles(200, 0, 0)) << "out of range, kept";
    panel->getAngles(a[0], a[1], a[2]);
    EXPECT_DOUBLE_EQ(a[2], m[2]);

    // A line step down on the X bar at 180 wraps to -180 (the angle to 180); a page step down
    // stops at 180.
    panel->setAngles(-180, 0, 0);
    QScrollBar* x = panel->scrollBar(0);
    ASSERT_EQ(x->value(), 180);
    x->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(x->value(), -180);
    panel->getAngles(a[0], a[1], a[2]);
    EXPECT_DOUBLE_EQ(a[0], 180);
    mainAngles(m);
    EXPECT_DOUBLE_EQ(m[0], 180) << "applied to the main view at once";
    panel->setAngles(-175, 0, 0);
    x->triggerAction(QAbstractSlider::SliderPageStepAdd);
    x->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(x->value(), 180);

    // Typing 200 shows -160 when the edit is left; 540 gives -180.
    Na3DViewInputEdit* y = panel->edit(1);
    y->setText(QStringLiteral("200"));
    emit y->editingFinished();
    EXPECT_EQ(y->text(), QStringLiteral("-160"));
    mainAngles(m);
    EXPECT_DOUBLE_EQ(m[1], -160);
    y->setText(QStringLiteral("540"));
    emit y->editingFinished();
    mainAngles(m);
    EXPECT_DOUBLE_EQ(m[1], -180);

    // A preset sets X to 0 whatever it was.
    panel->setAngles(33, 0, 0);
    panel->findChild<QToolButton*>(QStringLiteral("1495"))->click();
    mainAngles(m);
    EXPECT_EQ(std::vector<double>(m, m + 3), (std::vector<double>{0, -90, -90}));

    // A left drag of 360 pixels to the right leaves Z where it was.
    panel->getAngles(a[0], a[1], a[2]);
    const double z = a[2];
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(5, 5));
    for (int dx = 60; dx <= 360; dx += 60) {
        QMouseEvent move(QEvent::MouseMove, QPoint(5 + dx, 5),
                         panel->mapToGlobal(QPoint(5 + dx, 5)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(panel.get(), &move);
    }
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(365, 5));
    panel->getAngles(a[0], a[1], a[2]);
    EXPECT_NEAR(a[2], z, 1e-9);

    // Angles set elsewhere show in the visible panel.
    manager->setViewAngles(0, -30, 70);
    panel->getAngles(a[0], a[1], a[2]);
    EXPECT_DOUBLE_EQ(a[2], 70);
}

TEST_F(Panes, ControlPanelRotatesZoomsAndMovesPlanesFromWhereTheyAre) {
    EXPECT_EQ(NaViewpointExRdDlg::defaultMode(), 2);
    auto pad = shown<NaViewpointExRdDlg>();
    EXPECT_EQ(pad->mode(), 2);
    const QRect r = pad->picture()->geometry();
    const QPoint c = r.center();
    auto dragPad = [&](Qt::MouseButton b, const QPoint& from, const QPoint& to) {
        QTest::mousePress(pad.get(), b, {}, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, p, pad->mapToGlobal(p), Qt::NoButton, b,
                             Qt::NoModifier);
            QApplication::sendEvent(pad.get(), &move);
        }
        QTest::mouseRelease(pad.get(), b, {}, to);
    };
    // Zoom and move: a drag up by the whole picture height gives 0.01, never less.
    dragPad(Qt::LeftButton, QPoint(c.x(), r.bottom()), QPoint(c.x(), r.bottom() - 2 * r.height()));
    EXPECT_DOUBLE_EQ(scaleOf(), 0.01);
    main->frame->setScaleAndShift(1, 0, 0);

    // Rotate: a drag over the manager's whole height is a full turn.
    pad->setMode(0);
    double before[3], after[3];
    mainAngles(before);
    dragPad(Qt::LeftButton, QPoint(c.x(), 0), QPoint(c.x(), manager->height()));
    mainAngles(after);
    EXPECT_NEAR(after[1], before[1], 1e-9);

    // Zoom: a click zooms in by 1.5.
    pad->setMode(1);
    QTest::mouseClick(pad.get(), Qt::LeftButton, {}, c);
    EXPECT_DOUBLE_EQ(scaleOf(), 1.5);

    // Plane move with the right button before any left press moves the planes along the main
    // view's normal from where they are, not to the world origin.
    for (int i = 0; i < manager->viewCount(); ++i)
        manager->getView(i)->drawingPlane =
            NaCursorMath::planeAt(manager->getView(i)->drawingPlane, Na3DPoint(0, 0, 7));
    pad->setMode(3);
    dragPad(Qt::RightButton, c, c + QPoint(3, 0));
    const Na3DPoint o = main->drawingPlane.getPoint0();
    EXPECT_NEAR(o.x, 0, 1e-9);
    EXPECT_NEAR(o.y, 0, 1e-9);
    EXPECT_GT(o.z, 6);
    EXPECT_NE(o.z, 7) << "it moved";
    for (int i = 0; i < manager->viewCount(); ++i)
        EXPECT_NEAR((manager->getView(i)->drawingPlane.getPoint0() - o).length(), 0, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), 0);

    // A new panel starts in the mode the last one had.
    pad.reset();
    EXPECT_EQ(NaViewpointExRdDlg::defaultMode(), 3);
    NaViewpointExRdDlg next;
    EXPECT_EQ(next.mode(), 3);
    next.setMode(2);
}

TEST_F(Panes, EyePositionListShowsRenamesDeletesAndUndoes) {
    for (int i = 1; i <= 5; ++i) {
        auto* e = new Na3DViewEyePosition(L"視点" + std::to_wstring(i));
        e->angles[2] = 10.0 * i;
        doc.m_eyePositions.push_back(e);
    }
    auto pane = shown<NaEyePositionsDlg>();
    QListWidget* list = pane->list();
    ASSERT_EQ(list->count(), 5);
    EXPECT_FALSE(pane->button(1221)->isEnabled());
    // Without a selection: the message, nothing else.
    pane->button(1221)->setEnabled(true);
    pane->eraseSelected();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("この操作は、視点を選択してから行ってください。"));

    // Rows 1 and 3 deleted, then undone: all five in their order.
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    EXPECT_TRUE(pane->button(1221)->isEnabled());
    pane->button(1221)->click();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("視点3"));
    doc.OnUndo();
    settle();
    ASSERT_EQ(list->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->item(i)->text(), QStringLiteral("視点%1").arg(i + 1));

    // The property button edits the first selected row and leaves only it selected.
    list->clearSelection();
    list->item(2)->setSelected(true);
    list->item(4)->setSelected(true);
    pane->propertyHook = [](std::wstring& name, bool& applyOnOpen) {
        EXPECT_EQ(name, L"視点3");
        name = L"上から";
        applyOnOpen = true;
        return true;
    };
    pane->button(1092)->click();
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("上から"));
    EXPECT_TRUE(doc.m_eyePositions[2]->useWhenOpened);
    EXPECT_EQ(list->selectedItems().size(), 1);
    doc.OnUndo();
    EXPECT_EQ(doc.m_eyePositions[2]->name, L"視点3");
    EXPECT_FALSE(doc.m_eyePositions[2]->useWhenOpened);

    // Showing a position whose coordinate system is gone uses World.
    doc.m_eyePositions[3]->coordSystemIndex = 99;
    list->clearSelection();
    list->item(3)->setSelected(true);
    pane->button(1345)->click();
    double m[3];
    mainAngles(m);
    EXPECT_DOUBLE_EQ(m[2], 40);
    EXPECT_EQ(doc.m_currentUCS, 0);

    // Registering proposes the next number and selects the new row.
    std::wstring proposed;
    manager->eyePositionHook = [&](std::wstring& name, bool& applyOnOpen) {
        proposed = name;
        applyOnOpen = false;
        return true;
    };
    pane->button(1921)->click();
    EXPECT_EQ(proposed, L"視点6");
    ASSERT_EQ(list->count(), 6);
    EXPECT_TRUE(list->item(5)->isSelected());
    EXPECT_EQ(list->selectedItems().size(), 1);
}

TEST_F(Panes, CoordinateSystemListMakesCurrentAndDeletesUndoably) {
    auto pane = shown<NaUCSListDlg>();
    QListWidget* list = pane->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_FALSE(pane->button(1221)->isEnabled()) << "World cannot go";
    EXPECT_FALSE(pane->button(2096)->isEnabled());
    Na3DTMatrix moved;
    setTranslateMatrix(moved, 10, 0, 0);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"台", moved, nullptr)));
    const int history = doc.GetHistoryPosition();
    pane->refresh();
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    EXPECT_TRUE(pane->button(2096)->isEnabled());
    pane->button(2096)->click();
    EXPECT_EQ(doc.m_currentUCS, 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(doc.GetHistoryPosition(), history) << "making current is no undo step";
    // Deleting the current one makes World current first, then is one undo step.
    pane->button(1221)->click();
    EXPECT_EQ(doc.m_currentUCS, 0);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(doc.GetHistoryPosition(), history + 1);
    doc.OnUndo();
    pane->refresh();
    EXPECT_EQ(list->count(), 2);
    // A system made current elsewhere moves the selection.
    doc.SetCurrentUserCoordSystem(1, true);
    EXPECT_EQ(list->currentRow(), 1);
}

}  // namespace
