// The point, segment and triangle tools: one undo step per figure while the tool runs, the
// history locked below the tool's own steps, picks in order, and the field that decides which
// point the next click gives.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>

#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddStepToolHandlers.h"
#include "tools/add/ui/NaAddMeshDlgs.h"
#include "tools/add/ui/NaAddStepToolDlgs.h"

using namespace tools_test;

namespace {

class StepTools : public ::testing::Test, public ToolFixture {
protected:
    void SetUp() override {
        NaAddPointDlg::remembered() = {};
        NaAddSegmentDlg::remembered() = {};
        NaAddTriangleDlg::remembered() = {};
    }
    MessageCatcher messages;
};

// The user clicks into a field (the focus arrives as it does with the mouse).
void enterField(QWidget* dialog, int id) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(child<QLineEdit>(dialog, id), &in);
}

}  // namespace

TEST_F(StepTools, PointsAreStepsThatUndoReachesOnlyWhileTheToolRuns) {
    // A step made before the tool starts.
    {
        NaAddBoxDlg box(doc, nullptr);
        box.show();
        click(&box, 1);
    }
    ASSERT_TRUE(manager.startTool(18));
    auto* dlg = handler<NaAddPointHandler>()->dialog();
    EXPECT_FALSE(doc.CanUndo());  // nothing of this tool yet
    type(dlg, 1020, QStringLiteral("1"));
    type(dlg, 1669, QStringLiteral("0"));
    click(dlg, 1704);
    dlg->addPointFigure(Na3DPoint(4, 5, 6));
    ASSERT_EQ(doc.m_figures.size(), 3u);
    auto* first = dynamic_cast<Na3DViewPoint*>(doc.m_figures[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(near(first->position(), {1, 0, 0}));
    EXPECT_EQ(first->getRadius(), 0.0f);
    EXPECT_TRUE(near(dynamic_cast<Na3DViewPoint*>(doc.m_figures[2])->position(), {4, 5, 6}));
    EXPECT_EQ(lastStepName(), L"点の追加");
    EXPECT_EQ(textOf(dlg, 1020), QStringLiteral("4"));
    EXPECT_TRUE(doc.CanUndo());
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_FALSE(doc.CanUndo());  // the box belongs to before the tool
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    click(dlg, 1);  // 閉じる
    EXPECT_EQ(manager.getMode(), 0);
    EXPECT_TRUE(doc.CanUndo());
}

TEST_F(StepTools, SegmentFromTwoPicksAndARightClickForgetsTheStart) {
    ASSERT_TRUE(manager.startTool(19));
    NaAddSegmentHandler* h = handler<NaAddSegmentHandler>();
    NaAddSegmentDlg* dlg = h->dialog();
    dlg->pickPoint(Na3DPoint(1, 1, 0));
    EXPECT_EQ(dlg->nextIsEnd, 1);
    h->onRButtonDown(QPoint(), nullptr);
    EXPECT_EQ(dlg->nextIsEnd, 0);
    dlg->pickPoint(Na3DPoint(2, 0, 0));
    dlg->pickPoint(Na3DPoint(2, 5, 0));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* s = dynamic_cast<Na3DViewSegment*>(doc.m_figures[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(near(s->segment().getPoint0(), {2, 0, 0}));
    EXPECT_TRUE(near(s->segment().getPoint1(), {2, 5, 0}));
    EXPECT_EQ(lastStepName(), L"線分の追加");
    // Typing into an end field makes the next click give the end.
    EXPECT_EQ(dlg->nextIsEnd, 0);
    enterField(dlg, 1026);
    EXPECT_EQ(dlg->nextIsEnd, 1);
}

TEST_F(StepTools, TriangleCornersInOrderAndTheEditedFieldChoosesItsOwnCorner) {
    ASSERT_TRUE(manager.startTool(20));
    NaAddTriangleDlg* dlg = handler<NaAddTriangleHandler>()->dialog();
    dlg->pickPoint(Na3DPoint(0, 0, 0));
    dlg->pickPoint(Na3DPoint(1, 0, 0));
    dlg->stepBack();
    EXPECT_EQ(dlg->nextPoint, 1);
    dlg->pickPoint(Na3DPoint(2, 0, 0));
    dlg->pickPoint(Na3DPoint(0, 3, 0));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* t = dynamic_cast<Na3DViewTriangle*>(doc.m_figures[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(near(t->triangle().getPoint1(), {2, 0, 0}));
    EXPECT_TRUE(near(t->triangle().getPoint2(), {0, 3, 0}));
    EXPECT_EQ(dlg->nextPoint, 0);
    // Editing the X field of the third corner makes the next click give the third corner.
    enterField(dlg, 1028);
    EXPECT_EQ(dlg->nextPoint, 2);
    enterField(dlg, 1054);  // Y of the second corner
    EXPECT_EQ(dlg->nextPoint, 1);
    click(dlg, 1);
    EXPECT_EQ(manager.getMode(), 0);
}
