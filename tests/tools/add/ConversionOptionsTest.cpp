// The option dialogs of the conversion commands: the tolerance check, the edit that follows the
// radio choice, values set by the command before the dialog shows, and what is remembered after
// OK and after Cancel.
#include <gtest/gtest.h>

#include <QDialog>

#include "document/CTalvixDoc.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/add/NaConversionOptions.h"
#include "tools/add/ui/NaConversionOptionDlgs.h"

using namespace tools_test;

// Exercises the options of the polyline and NURBS conversions, first through the plain check
// function and then through dialogs whose controls are addressed by number, with 1 as OK and 2 as
// Cancel. Within a dialog test several dialogs are created in turn on one document, and the later
// ones reveal what the earlier ones left behind. The order of the blocks therefore matters: a
// refused or cancelled dialog has to come before the one that proves nothing was kept.
TEST(ConversionOptions, ToleranceCheck) {
    // Modes 0 to 2 pass with a tolerance of 0; mode 3 needs a value above 0, and 1e-6 is already
    // enough.
    const struct {
        int mode;
        float tolerance;
        bool accepted;
    } curves[] = {{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, false}, {3, 1e-6f, true}};
    for (const auto& c : curves)
        EXPECT_EQ(naCheckCurveFromPLine(c.mode, c.tolerance).empty(), c.accepted)
            << c.mode << " " << c.tolerance;
    EXPECT_EQ(naCheckCurveFromPLine(3, 0), L"誤差は、0より大きな値を指定して下さい。");
}

TEST(ConversionOptions, CurveDialogEnablesTheToleranceForItsModeAndRemembersTheMode) {
    CTalvixDoc doc;
    MessageCatcher messages;
    {
        NaMakeCurveFromPLineDlg dlg(doc, nullptr);
        dlg.tolerance = 0;  // as a command may set it
        dlg.show();
        EXPECT_EQ(textOf(&dlg, 1739), QStringLiteral("0"));
        EXPECT_FALSE(dlg.control(1739)->isEnabled());
        click(&dlg, 1738);
        EXPECT_TRUE(dlg.control(1739)->isEnabled());
        // Mode 3 is now chosen while the tolerance is still 0, so OK must report once and leave
        // the dialog open for a correction.
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], QStringLiteral("誤差は、0より大きな値を指定して下さい。"));
        type(&dlg, 1739, QStringLiteral("0.5"));
        click(&dlg, 1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.mode, 3);
        EXPECT_FLOAT_EQ(dlg.tolerance, 0.5f);
    }
    NaMakeCurveFromPLineDlg again(doc, nullptr);
    again.show();
    EXPECT_EQ(again.mode, 3);
    EXPECT_TRUE(again.control(1739)->isEnabled());
    EXPECT_FLOAT_EQ(again.tolerance, 1.0f);  // the tolerance is the command's to set
    // Leaving mode 3 disables the edit again; the Cancel that follows must drop this choice.
    click(&again, 1503);
    EXPECT_FALSE(again.control(1739)->isEnabled());
    click(&again, 2);
    NaMakeCurveFromPLineDlg third(doc, nullptr);
    EXPECT_EQ(third.mode, 3);  // Cancel remembers nothing
}

TEST(ConversionOptions, DivisionDialogsShowTheCommandsValuesAndRememberOnOk) {
    CTalvixDoc doc;
    {
        NaMakePolyLineFromNurbsCurveDlg dlg(doc, nullptr);
        EXPECT_EQ(dlg.divisions, 20);
        dlg.divisions = 10;  // the first selected curve's own
        dlg.show();
        EXPECT_EQ(textOf(&dlg, 1177), QStringLiteral("10"));
        type(&dlg, 1177, QStringLiteral("7"));
        click(&dlg, 1);
        EXPECT_EQ(dlg.divisions, 7);
    }
    NaMakePolyLineFromNurbsCurveDlg curve(doc, nullptr);
    EXPECT_EQ(curve.divisions, 7);
    {
        NaMakePolyMeshFromNurbsSurfaceDlg dlg(doc, nullptr);
        dlg.divisionsV = 8, dlg.divisionsU = 8;
        dlg.show();
        type(&dlg, 1182, QStringLiteral("3"));
        type(&dlg, 1453, QStringLiteral("5"));
        click(&dlg, 2);
    }
    NaMakePolyMeshFromNurbsSurfaceDlg surface(doc, nullptr);
    // Neither the 8 set by the code nor the typed 3 survives the Cancel, so the default of 20 is
    // back.
    EXPECT_EQ(surface.divisionsV, 20);
    surface.show();
    type(&surface, 1182, QStringLiteral("3"));
    type(&surface, 1453, QStringLiteral("5"));
    click(&surface, 1);
    EXPECT_EQ(surface.divisionsV, 3);
    EXPECT_EQ(surface.divisionsU, 5);
    NaMakePolyMeshFromNurbsSurfaceDlg next(doc, nullptr);
    EXPECT_EQ(next.divisionsU, 5);
}
