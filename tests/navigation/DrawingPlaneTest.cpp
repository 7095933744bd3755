// The drawing-plane tool on real views: moving every view's origin by dragging, picking and
// typing, the one undo step it records, Cancel, and the grid dialog.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "NavViewFixture.h"
#include "app/NaExtensions.h"
#include "app/NaInputEdit.h"
#include "navigation/NaSetDrawingPlaneHandler.h"
#include "navigation/ui/NaDrawingPlaneGridSetupDlg.h"
#include "view/NaArrowDrawObject.h"
#include "view/Na3DVDPlaneDrawObject.h"

namespace {

// The tool moves the planes of all views together, so the helpers here read every view and not
// just the main one; a view that was left behind fails the test.
class DrawingPlane : public NavViewFixture {
protected:
    // Null when the running handler is of another type, so the tests send command 32826 and assert
    // that it was accepted before they go through this pointer.
    NaSetDrawingPlaneHandler* tool() {
        return dynamic_cast<NaSetDrawingPlaneHandler*>(manager->currentHandler());
    }
    // Origins of all four views' planes, and the axes of each.
    std::vector<Na3DPoint> origins() {
        std::vector<Na3DPoint> o;
        for (int i = 0; i < manager->viewCount(); ++i)
            o.push_back(manager->getView(i)->drawingPlane.getPoint0());
        return o;
    }
    // Two edge vectors for each view, measured from the plane's point 0. A pure shift of the plane
    // changes none of them, so comparing the lists before and after shows whether a plane was
    // turned or stretched.
    std::vector<Na3DPoint> axes() {
        std::vector<Na3DPoint> a;
        for (int i = 0; i < manager->viewCount(); ++i) {
            const Na3DTriangle& t = manager->getView(i)->drawingPlane;
            a.push_back(t.getPoint1() - t.getPoint0());
            a.push_back(t.getPoint2() - t.getPoint0());
        }
        return a;
    }
    void expectOrigins(const Na3DPoint& p, double tolerance) {
        for (const Na3DPoint& o : origins()) EXPECT_NEAR((o - p).length(), 0, tolerance);
    }
};

TEST_F(DrawingPlane, DragThenAnotherToolRecordsOneStepThatUndoesForEveryView) {
    const auto axesBefore = axes();
    ASSERT_TRUE(manager->onCommand(32826));
    ASSERT_EQ(manager->getMode(), 25);
    // The mode last used in this run comes back: "移動" drags.
    tool()->dialog()->findChild<QRadioButton*>(QStringLiteral("1547"))->click();
    EXPECT_EQ(main->moveMode, 0);
    // Set after the click on the button, because that click leaves the mode at 0, as checked just
    // above.
    main->moveMode = 7;  // along Z
    const QPoint from = at(Na3DPoint(0, 0, 0)), to = at(Na3DPoint(0, 0, 12));
    drag(Qt::LeftButton, {from, to});
    const Na3DPoint moved = main->drawingPlane.getPoint0();
    // The drag aims at z = 12, but mouse positions are whole pixels, so the result is only roughly
    // there. The checks that follow compare with the origin measured here and not with 12.
    EXPECT_GT(moved.z, 8);
    EXPECT_NEAR(moved.x, 0, 1e-9);
    expectOrigins(moved, 1e-9);
    EXPECT_EQ(axes(), axesBefore) << "every view keeps its axes";
    const NaArrowDrawObject& arrow = tool()->arrow();
    // The arrow runs from the origin the tool started with, here (0, 0, 0), to the current one.
    EXPECT_NEAR((arrow.m_segment.getPoint1() - moved).length(), 0, 1e-9);
    EXPECT_NEAR(arrow.m_segment.getPoint0().length(), 0, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), 0) << "nothing recorded while the tool runs";
    // Ending the tool by another command keeps the origin and records one step.
    ASSERT_TRUE(manager->onCommand(32784));
    // The step appears only once the other command has ended the tool, and it covers the whole run
    // of the tool, not each mouse move.
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"描画平面の設定");
    expectOrigins(moved, 1e-9);
    // Undo and redo are checked on every view, since the single step has to carry the origins of
    // all of them.
    doc.OnUndo();
    expectOrigins(Na3DPoint(0, 0, 0), 1e-9);
    EXPECT_EQ(axes(), axesBefore);
    doc.OnRedo();
    expectOrigins(moved, 1e-9);
}

// Counterpart of the test above: the dialog's reject ends the tool too, but it restores the start
// and leaves the history at 0.
TEST_F(DrawingPlane, CancelPutsTheOriginBackAndRecordsNothing) {
    ASSERT_TRUE(manager->onCommand(32826));
    tool()->dialog()->findChild<QRadioButton*>(QStringLiteral("1547"))->click();
    main->moveMode = 7;
    drag(Qt::LeftButton, {at(Na3DPoint(0, 0, 0)), at(Na3DPoint(0, 0, 9))});
    // Makes sure that the drag really moved the plane; otherwise the check after reject would pass
    // with nothing to restore.
    EXPECT_GT(main->drawingPlane.getPoint0().z, 5);
    tool()->dialog()->reject();
    EXPECT_EQ(manager->getMode(), 0);
    expectOrigins(Na3DPoint(0, 0, 0), 1e-12);
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
}

TEST_F(DrawingPlane, PickingTypingAndTheInitialPosition) {
    addSphere(Na3DPoint(0, 0, 0), 5);
    settle();
    ASSERT_TRUE(manager->onCommand(32826));
    NaSetDrawingPlaneDlg* dlg = tool()->dialog();
    dlg->findChild<QRadioButton*>(QStringLiteral("2102"))->click();
    EXPECT_EQ(dlg->mode(), 1);
    EXPECT_EQ(manager->lastStatusText(),
              L"左クリック：描画平面の位置を三点で指定します。右クリック：直前の点を解除します。");
    // The right button picks too: the sphere's top.
    click(Qt::RightButton, at(Na3DPoint(0, 0, 5)));
    // The click falls on a whole pixel near the top and not exactly on it. The distance to the
    // centre is therefore held to 1e-6, while z only has to exceed 4.9 of the possible 5.
    const Na3DPoint picked = main->drawingPlane.getPoint0();
    EXPECT_NEAR(picked.length(), 5, 1e-6) << "on the sphere";
    EXPECT_GT(picked.z, 4.9);
    expectOrigins(picked, 1e-12);
    // "初期位置" goes back to the start; typed values with OK go where they say.
    dlg->toggleCompact();
    dlg->findChild<QPushButton*>(QStringLiteral("2104"))->click();
    expectOrigins(Na3DPoint(0, 0, 0), 1e-12);
    NaToolDialog::setPreciseValue(dlg->pointEdit(0), 3);
    NaToolDialog::setPreciseValue(dlg->pointEdit(1), -4);
    NaToolDialog::setPreciseValue(dlg->pointEdit(2), 2.5);
    dlg->accept();
    EXPECT_EQ(manager->getMode(), 0);
    expectOrigins(Na3DPoint(3, -4, 2.5), 1e-12);
    // The pick, the return to the start and the typed values add up to one step, so a single undo
    // leads to (0, 0, 0) and not to the picked point.
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    doc.OnUndo();
    expectOrigins(Na3DPoint(0, 0, 0), 1e-12);
}

TEST_F(DrawingPlane, GridDialogSetsEveryView) {
    bool ran = false;
    // The command opens a modal dialog and does not return until it closes, so the input is queued
    // first and runs inside the dialog's own event loop. The flag stays false if no such dialog is
    // active then, which keeps the test from passing without it.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<NaDrawingPlaneGridSetupDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        ran = true;
        dlg->spacingEdit()->setText(QStringLiteral("2.5"));
        dlg->countEdit()->setText(QStringLiteral("12"));
        dlg->accept();
    });
    NaExtensionContext context{doc, manager};
    ASSERT_TRUE(NaExtensions::runDocumentCommand(33548, context));
    EXPECT_TRUE(ran);
    for (int i = 0; i < manager->viewCount(); ++i) {
        // 2.5 has an exact binary form, so it survives the way through the text field and the view
        // without a tolerance.
        EXPECT_DOUBLE_EQ(manager->getView(i)->planeDrawObject->getGridSpacing(), 2.5);
        EXPECT_EQ(manager->getView(i)->planeDrawObject->m_gridCount, 12u);
    }
    // Values below the fields' minimums come out at the minimums.
    NaGridSetup small{0, 0};
    // Both zeros lie below the minimums: the spacing rises to 1e-5 and the count to 1.
    small.limit();
    EXPECT_FLOAT_EQ(small.spacing, 1e-5f);
    EXPECT_EQ(small.count, 1);
}

}  // namespace
