// The camera-path options dialog: the default name, the two refusals, the look controls that
// follow the mode, clicked world values shown in the user coordinate system, and what carries
// over after OK and after Cancel.
#include <gtest/gtest.h>

#include <QGroupBox>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "figures/basic/Na3DViewPoint.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/add/ui/NaAddCameraPathDlg.h"

using namespace tools_test;

namespace {

// Stands in for the camera-path tool: counts what the dialog asks of it.
struct RecordingTool : NaCameraPathTool {
    void cancelDirectionPick() override { ++cancels; }
    void makeCameraPaths() override { ++builds; }
    int cancels = 0, builds = 0;
};

class AddCameraPath : public ::testing::Test {
protected:
    // remembered() is shared by all dialogs of the class and outlives each of them, so a test that
    // ended in OK would otherwise hand its mode and values to the next one.
    void SetUp() override { NaAddCameraPathDlg::remembered() = NaAddCameraPathDlg::Remembered{}; }
    CTalvixDoc doc;
    RecordingTool tool;
    MessageCatcher messages;
};

}  // namespace

TEST_F(AddCameraPath, RefusesAnEmptyNameAndAZeroDirectionButNotAZeroPoint) {
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), nullptr));
    NaAddCameraPathDlg dlg(&tool, nullptr, doc);
    dlg.show();
    EXPECT_EQ(textOf(&dlg, 1098), QStringLiteral("カメラ経路1"));  // points are not paths
    EXPECT_FALSE(dlg.control(1020)->isEnabled());                  // mode 0 at first

    // The first OK fails on the empty name. The second has a name, but mode 1411 reads the fields
    // as a direction, and (0, 0, 0) has length 0. Both leave the same dialog usable for the steps
    // that follow.
    type(&dlg, 1098, QString());
    click(&dlg, 1);
    type(&dlg, 1098, QStringLiteral("path"));
    click(&dlg, 1411);
    for (int id : {1020, 1022, 1024}) type(&dlg, id, QStringLiteral("0"));
    click(&dlg, 1);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[0], QStringLiteral("名前を入力して下さい。"));
    EXPECT_EQ(messages.texts[1],
              QStringLiteral("方向は、長さが０より大きなベクトルで入力して下さい。"));
    EXPECT_EQ(tool.builds, 0);
    EXPECT_EQ(tool.cancels, 1);

    // The three zeros stay in the fields and are now read as a point to look at. The origin is a
    // valid point, so the OK that was just refused goes through.
    click(&dlg, 1419);
    EXPECT_EQ(dlg.findChild<QGroupBox*>(QStringLiteral("1412"))->title(), QStringLiteral("見る点"));
    click(&dlg, 1);
    EXPECT_EQ(tool.builds, 1);
    EXPECT_EQ(dlg.name, L"path");
    EXPECT_EQ(tool.cancels, 2);
}

TEST_F(AddCameraPath, LookControlsFollowTheModeAndOkRemembersThem) {
    {
        NaAddCameraPathDlg dlg(&tool, nullptr, doc);
        dlg.show();
        click(&dlg, 1419);
        type(&dlg, 1020, QStringLiteral("3"));
        type(&dlg, 1022, QStringLiteral("4"));
        type(&dlg, 1024, QStringLiteral("5"));
        // Mode 1410 disables the value fields without clearing them, so the 4 typed before is back
        // when 1419 is chosen again.
        click(&dlg, 1410);
        EXPECT_FALSE(dlg.control(1022)->isEnabled());
        EXPECT_FALSE(dlg.control(1414)->isEnabled());
        click(&dlg, 1419);
        EXPECT_TRUE(dlg.control(1022)->isEnabled());
        EXPECT_EQ(textOf(&dlg, 1022), QStringLiteral("4"));
        click(&dlg, 1);
    }
    {
        // The mode and values come from the OK above and are in place on construction, before
        // show().
        NaAddCameraPathDlg dlg(&tool, nullptr, doc);
        EXPECT_EQ(dlg.lookMode, 2);
        EXPECT_EQ(textOf(&dlg, 1024), QStringLiteral("5"));
        dlg.show();
        // Mode 1411 and the 9 are dropped by Cancel, so the third dialog still opens with mode 2
        // and 5.
        click(&dlg, 1411);
        type(&dlg, 1024, QStringLiteral("9"));
        click(&dlg, 2);
    }
    NaAddCameraPathDlg dlg(&tool, nullptr, doc);
    EXPECT_EQ(dlg.lookMode, 2);
    EXPECT_EQ(textOf(&dlg, 1024), QStringLiteral("5"));
}

TEST_F(AddCameraPath, ClickedWorldValuesAreShownInTheUserCoordinateSystem) {
    Na3DTMatrix ucs;
    setTranslateMatrix(ucs, 50, 0, 0);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"UCS1", ucs, nullptr)));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    NaAddCameraPathDlg dlg(&tool, nullptr, doc);
    dlg.show();
    click(&dlg, 1419);
    // The system's origin lies at world X 50, so world 53 is shown as 53 - 50 = 3.
    dlg.setLookValuesFromWorld(Na3DPoint(53, 4, 5));
    EXPECT_EQ(textOf(&dlg, 1020), QStringLiteral("3"));
    click(&dlg, 1411);
    dlg.setLookValuesFromWorld(Na3DPoint(1, 0, 0));  // a direction does not move
    // Treated as a point, world X 1 would have come out as -49.
    EXPECT_EQ(textOf(&dlg, 1020), QStringLiteral("1"));
    EXPECT_NEAR(dlg.getLookValues().x, 1, 1e-9);
}
