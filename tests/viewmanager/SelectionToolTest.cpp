// The figure selection tool driven by mouse events in a real view: clicks, rectangles and
// polygons, the undo steps they register, and the tool's option dialog.
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "viewmanager/NaSelectionDlg.h"
#include "viewmanager/NaSelectionHandler.h"
#include "viewmanager/NaSelectionOptions.h"
#include "viewmanager/NaToolModes.h"
#include "viewmanager/VmViewFixture.h"

namespace {

class SelectionToolTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        NaSelectionOptions::figure() = NaSelectionOptions();
        a = addQuad(-30, 0, 0, 5);
        b = addQuad(30, 0, 0, 5);
        c = addQuad(0, 30, 0, 5);
        main->setTopView();  // looking down the Z axis: x to the right, y up
        settle();
        ASSERT_LT(at(a->centre()).x(), at(b->centre()).x());
        ASSERT_LT(at(c->centre()).y(), at(a->centre()).y());
        ASSERT_TRUE(manager->onCommand(32789));
        ASSERT_EQ(manager->getMode(), NaToolModes::kSelection);
        tool = dynamic_cast<NaSelectionHandler*>(manager->currentHandler());
        ASSERT_NE(tool, nullptr);
    }

    VmQuad *a, *b, *c;
    NaSelectionHandler* tool = nullptr;
};

TEST_F(SelectionToolTest, ClickSelectsTheFigureAsOneUndoStep) {
    click(Qt::LeftButton, at(b->centre()));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の選択");
    doc.OnUndo();  // the selection tool keeps the history available
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    doc.OnRedo();
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
}

TEST_F(SelectionToolTest, ClickWithoutShiftReplacesAndWithShiftAdds) {
    click(Qt::LeftButton, at(a->centre()));
    click(Qt::LeftButton, at(b->centre()));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    click(Qt::LeftButton, at(c->centre()), Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true}));
    // A shifted click on a selected figure keeps it: only the right button deselects.
    const int position = doc.GetHistoryPosition();
    click(Qt::LeftButton, at(c->centre()), Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(doc.GetHistoryPosition(), position);
    // Undoing the shifted click brings back the selection before it.
    doc.OnUndo();
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
}

TEST_F(SelectionToolTest, ReselectingTheOnlySelectedFigureUndoesToTheSameState) {
    click(Qt::LeftButton, at(a->centre()));
    click(Qt::LeftButton, at(a->centre()));
    ASSERT_EQ(doc.GetHistoryPosition(), 2);
    doc.OnUndo();
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
}

TEST_F(SelectionToolTest, ClickOnEmptySpaceKeepsTheSelection) {
    click(Qt::LeftButton, at(a->centre()));
    for (auto mods : {Qt::NoModifier, Qt::ShiftModifier}) {
        click(Qt::LeftButton, at(Na3DPoint(0, -30, 0)), mods);
        EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    }
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
}

TEST_F(SelectionToolTest, RightClickDeselectsAndRegistersNothingWhenUnselected) {
    click(Qt::RightButton, at(a->centre()));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    click(Qt::LeftButton, at(a->centre()));
    click(Qt::RightButton, at(a->centre()));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(doc.GetHistoryPosition(), 2);
    EXPECT_EQ(historyName(doc, 2), L"図形の選択解除");
}

TEST_F(SelectionToolTest, ClickTakesTheNearestFigureUnderTheBox) {
    // A second quad right above b, nearer the viewer who looks down: both lie under the box.
    addQuad(30, 0, 20, 5);
    settle();
    const QPoint p = at(b->centre());
    std::vector<int> hits;
    ASSERT_TRUE(main->pickFigures(hits, p.x(), p.y(), 5, 5, true));
    ASSERT_EQ(hits, (std::vector<int>{3, 1}));
    click(Qt::LeftButton, p);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(SelectionToolTest, ShortDragIsAClickAtTheReleasePoint) {
    // Ten pixels right and one down: less than 2 pixels along y, so a click at the release.
    const QPoint p = at(b->centre());
    drag(Qt::LeftButton, {p - QPoint(10, 1), p});
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
}

TEST_F(SelectionToolTest, RectangleSelectsEveryFigureItCrosses) {
    // A rectangle from a's centre to b's centre, widened enough vertically.
    const QPoint pa = at(a->centre()), pb = at(b->centre());
    drag(Qt::LeftButton,
         {pa + QPoint(0, -4), QPoint((pa.x() + pb.x()) / 2, pa.y()), pb + QPoint(0, 4)});
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_FALSE(tool->hasRubberBand());
}

TEST_F(SelectionToolTest, PolygonSelectsOnlyWhatItEncloses) {
    tool->dialog()->polygonRadio->click();
    EXPECT_EQ(manager->lastStatusText(),
              L"左：図形を領域で選択します。＋Shift：以前の選択が解除されません。 "
              L"右ドラッグ：選択を解除します。");
    // A polygon around all of a and half of b.
    const QPoint a0 = at(Na3DPoint(-40, -10, 0)), a1 = at(Na3DPoint(-40, 10, 0));
    const QPoint m0 = at(Na3DPoint(30, -10, 0)), m1 = at(Na3DPoint(30, 10, 0));
    drag(Qt::LeftButton, {a0, QPoint((a0.x() + m0.x()) / 2, (a0.y() + m0.y()) / 2), m0,
                          QPoint((m0.x() + m1.x()) / 2, (m0.y() + m1.y()) / 2), m1,
                          QPoint((m1.x() + a1.x()) / 2, (m1.y() + a1.y()) / 2), a1});
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(tool->polygonVertexCount(), 0u);
}

TEST_F(SelectionToolTest, LockedGroupMembersCannotBePicked) {
    Na3DViewFigureGroup group(L"locked", 0);
    group.addFigure(b, nullptr);
    group.setSelectionLock(true);
    click(Qt::LeftButton, at(b->centre()));
    const QPoint pa = at(a->centre()), pb = at(b->centre());
    drag(Qt::LeftButton, {pa + QPoint(0, -4), pb + QPoint(0, 4)});
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    group.removeFigure(b);
}

TEST_F(SelectionToolTest, SameGroupOptionSelectsTheWholeGroup) {
    Na3DViewFigureGroup group(L"g", 0);
    group.addFigure(a, nullptr);
    group.addFigure(c, nullptr);
    tool->dialog()->sameGroupCheck->setChecked(true);
    click(Qt::LeftButton, at(a->centre()));
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, true}));
    group.removeFigure(a);
    group.removeFigure(c);
}

TEST_F(SelectionToolTest, LosingTheCaptureEndsTheDragWithoutSelecting) {
    const QPoint pa = at(a->centre()), pb = at(b->centre());
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, pa);
    QMouseEvent move(QEvent::MouseMove, pb, main->mapToGlobal(pb), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main, &move);
    EXPECT_TRUE(tool->hasRubberBand());
    manager->forwardCaptureChanged(main);
    EXPECT_FALSE(tool->hasRubberBand());
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, pb);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
}

TEST_F(SelectionToolTest, OptionsCarryOverToTheNextToolAndEscEndsIt) {
    tool->dialog()->polygonRadio->click();
    tool->dialog()->sameGroupCheck->setChecked(true);
    tool->dialog()->reject();  // Esc
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(NaSelectionOptions::figure().selectionMode, 1);
    EXPECT_EQ(NaSelectionOptions::figure().sameGroup, 1);
    ASSERT_TRUE(manager->onCommand(32789));
    auto* next = dynamic_cast<NaSelectionHandler*>(manager->currentHandler());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->dialog()->polygonRadio->isChecked());
    EXPECT_TRUE(next->dialog()->sameGroupCheck->isChecked());
}

}  // namespace

namespace {

TEST_F(SelectionToolTest, RearrangingTheViewsEndsADrag) {
    const QPoint pa = at(a->centre()), pb = at(b->centre());
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, pa);
    QMouseEvent move(QEvent::MouseMove, pb, main->mapToGlobal(pb), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main, &move);
    ASSERT_TRUE(tool->hasRubberBand());
    manager->onToggleLayout();
    EXPECT_FALSE(tool->hasRubberBand());
    EXPECT_EQ(manager->captureView(), nullptr);
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, pb);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
}

}  // namespace

namespace {

// A rectangle dragged over many figures selects every one of them as one undo step. (How its
// cost grows with the figures, each hit once looked for among the names kept so far, is measured
// by BM_RectangleSelectionOfManyFigures.)
class ManyFiguresSelectionTest : public VmViewFixture {
protected:
    // Adds quads up to `count` on a square grid, then drags over all of them.
    void dragOverAll(int count) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int k = static_cast<int>(doc.m_figures.size()); k < count; ++k)
            addQuad(k % side, k / side, 0, 0.25);
        for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(false);
        main->setTopView();
        manager->fitViewsToBox(side + 1, -1, side + 1, -1, 1, -1);
        settle();
        drag(Qt::LeftButton, {QPoint(1, 1), QPoint(main->width() - 2, main->height() - 2)});
    }
};

TEST_F(ManyFiguresSelectionTest, ARectangleOverManyFiguresSelectsThemAllAsOneStep) {
    ASSERT_TRUE(manager->onCommand(32789));
    dragOverAll(64000);
    const int position = doc.GetHistoryPosition();
    EXPECT_EQ(selection(), std::vector<bool>(64000, true));
    doc.OnUndo();
    EXPECT_EQ(selection(), std::vector<bool>(64000, false));
    EXPECT_EQ(doc.GetHistoryPosition(), position - 1);
}

}  // namespace
