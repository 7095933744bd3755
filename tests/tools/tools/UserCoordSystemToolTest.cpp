// The add-coordinate-system tool: the system OK makes right after the start, one from three
// picks with its arrows, a Y axis kept perpendicular, typed directions, and the refusal of points
// on one line.
#include <gtest/gtest.h>

#include "document/Na3DViewUserCoordSystemData.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddUserCoordSystemHandler.h"
#include "tools/add/ui/NaAddUserCoordSystemDlg.h"
#include "view/NaArrowDrawObject.h"

using namespace tools_test;

namespace {

// Each test gets a fresh fixture. The message catcher collects the texts shown to the user, which
// the refusal test compares.
class UcsTool : public ::testing::Test, public ToolFixture {
protected:
    // A failed start is recorded but does not end the test, since ASSERT macros cannot be used in
    // a function that returns a value.
    NaAddUserCoordSystemHandler* start() {
        EXPECT_TRUE(manager.startTool(83));
        return handler<NaAddUserCoordSystemHandler>();
    }
    // Columns 0 to 2 of the current system's matrix are its X, Y and Z axes in world coordinates,
    // column 3 is its origin. After OK the new system is the current one, so this reads the result
    // of the tool.
    Na3DPoint column(int c) const {
        const Na3DTMatrix& m = doc.GetCurrentUCSMatrix();
        return Na3DPoint(m.get(0, c), m.get(1, c), m.get(2, c));
    }
    double arrowLength(NaAddUserCoordSystemHandler* h, int axis) const {
        const Na3DSegment& s = h->arrow(axis)->m_segment;
        return (s.getPoint1() - s.getPoint0()).length();
    }
    MessageCatcher messages;
};

}  // namespace

TEST_F(UcsTool, OkAtOnceAddsTheCurrentSystemAgainAsOneStep) {
    NaAddUserCoordSystemHandler* h = start();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(doc.m_historyEnabled);  // this tool keeps the history on
    EXPECT_EQ(textOf(h->dialog(), 1098), QStringLiteral("UCS1"));
    click(h->dialog(), 1);
    // The document starts with one system, so the added one is at index 1 and becomes current.
    ASSERT_EQ(doc.m_userCoordSystems.size(), 2u);
    EXPECT_EQ(doc.m_userCoordSystems[1]->name, L"UCS1");
    EXPECT_EQ(doc.m_currentUCS, 1);
    EXPECT_TRUE(near(column(0), {1, 0, 0}) && near(column(1), {0, 1, 0}) &&
                near(column(2), {0, 0, 1}) && near(column(3), {0, 0, 0}));
    EXPECT_EQ(lastStepName(), L"ユーザー座標系の追加");
    EXPECT_EQ(manager.getMode(), 0);
}

TEST_F(UcsTool, ThreePicksGiveTheAxesAndTheArrows) {
    NaAddUserCoordSystemHandler* h = start();
    NaAddUserCoordSystemDlg* dlg = h->dialog();
    dlg->pickPoint({1, 0, 0});
    dlg->pickPoint({3, 0, 0});
    dlg->pickPoint({1, 5, 0});
    // The arrows are brought up to date by hand here, before their lengths are read.
    h->updateArrows();
    // X runs from (1, 0, 0) to (3, 0, 0), length 2, and Y from (1, 0, 0) to (1, 5, 0), length 5. Z
    // has no pick of its own; its 3.5 is the mean, (2 + 5) / 2.
    EXPECT_NEAR(arrowLength(h, 0), 2, 1e-12);
    EXPECT_NEAR(arrowLength(h, 1), 5, 1e-12);
    EXPECT_NEAR(arrowLength(h, 2), 3.5, 1e-12);
    click(dlg, 1);
    EXPECT_TRUE(near(column(0), {1, 0, 0}) && near(column(1), {0, 1, 0}) &&
                near(column(2), {0, 0, 1}) && near(column(3), {1, 0, 0}));
}

TEST_F(UcsTool, YAxisIsPerpendicularAndTypedDirectionsCount) {
    NaAddUserCoordSystemHandler* h = start();
    NaAddUserCoordSystemDlg* dlg = h->dialog();
    dlg->pickPoint({0, 0, 0});
    dlg->pickPoint({2, 0, 0});
    dlg->pickPoint({7, 3, 0});  // along X too
    // The pick gives the direction (7, 3, 0). Without its part along X, (7, 0, 0), there remains
    // (0, 3, 0), which is shown at unit length as (0, 1, 0).
    EXPECT_EQ(textOf(dlg, 1028), QStringLiteral("0"));
    EXPECT_EQ(textOf(dlg, 1029), QStringLiteral("1"));
    // The user turns the axes by typing: X along world Y, Y along world -X.
    type(dlg, 1052, QStringLiteral("0"));
    type(dlg, 1054, QStringLiteral("1"));
    type(dlg, 1028, QStringLiteral("-1"));
    type(dlg, 1029, QStringLiteral("0"));
    click(dlg, 1);
    EXPECT_TRUE(near(column(0), {0, 1, 0}, 1e-12));
    EXPECT_TRUE(near(column(1), {-1, 0, 0}, 1e-12));
    // Z is not typed but follows from the other two: (0, 1, 0) x (-1, 0, 0) = (0, 0, 1), a
    // right-handed system.
    EXPECT_TRUE(near(column(2), {0, 0, 1}, 1e-12));
}

TEST_F(UcsTool, PointsOnOneLineAreRefusedAndCancelAddsNothing) {
    NaAddUserCoordSystemHandler* h = start();
    NaAddUserCoordSystemDlg* dlg = h->dialog();
    // All three points lie on the line x = y = z. Taking the part along X away from (3, 3, 3)
    // leaves nothing, so there is no Y direction.
    dlg->pickPoint({0, 0, 0});
    dlg->pickPoint({1, 1, 1});
    dlg->pickPoint({3, 3, 3});
    click(dlg, 1);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral(
                  "三つの点が垂直を成していません。垂直になるように入力して下さい。")});
    // The refused OK keeps the tool running so that the input can be corrected; Cancel then ends
    // it, and the document still has its single system.
    EXPECT_EQ(manager.getMode(), 83);
    click(dlg, 2);
    EXPECT_EQ(manager.getMode(), 0);
    EXPECT_EQ(doc.m_userCoordSystems.size(), 1u);
}
