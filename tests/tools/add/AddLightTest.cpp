// The add-light dialog: its first opening, the line light's end point across kind changes, the
// conversion into world coordinates, the detail values, the refusal of a light without a
// direction, and the defined state of a new light geometry.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>

#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaLightFigure.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/ui/NaAddLightDlg.h"

using namespace tools_test;

namespace {

// Drives the dialog through its own widgets, found by their numeric ids, and then reads back the
// light it appended to the document. A dialog test opens the dialog on its fixture's own document,
// picks a kind or types values, clicks button 1 and looks at the last figure or at the caught
// messages. The field values a dialog remembers are shared by the whole class, so the fixture
// resets them before each test. The final test needs no dialog and checks the bare geometry type.
class AddLight : public ::testing::Test {
protected:
    // Remembered values outlive a dialog and a test; without the reset the result would depend on
    // the order in which the tests run.
    void SetUp() override { NaAddLightDlg::rememberedFields() = NaLightAddFields{}; }
    Na3DViewLight* added() {
        // Null both for an empty document and when the last figure is of another class, so check
        // the result before using it.
        return doc.m_figures.empty() ? nullptr : dynamic_cast<Na3DViewLight*>(doc.m_figures.back());
    }
    void chooseKind(NaAddLightDlg& dlg, int item) {
        auto* combo = child<QComboBox>(&dlg, 1273);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to run what is connected to it.
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    }
    CTalvixDoc doc;
    MessageCatcher messages;
};

}  // namespace

TEST_F(AddLight, FirstOpeningIsAWhitePointLightWithShadows) {
    NaAddLightDlg dlg(doc, nullptr);
    dlg.show();
    EXPECT_EQ(child<QComboBox>(&dlg, 1273)->currentText(), QStringLiteral("点光源"));
    EXPECT_EQ(textOf(&dlg, 1214), QStringLiteral("0.7"));
    // The same group holds the second position of a line light; a point light has no use for it.
    EXPECT_FALSE(child<QGroupBox>(&dlg, 1278)->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(&dlg, 1714)->isChecked());
    EXPECT_EQ(dlg.colour(), 0x00FFFFFFu);
    EXPECT_EQ(dlg.findChild<QWidget*>(QStringLiteral("1036")), nullptr);  // no material
    click(&dlg, 1);
    Na3DViewLight* light = added();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->light().m_kind, NaLightFigure::kPoint);
    EXPECT_NEAR(light->light().m_strength, 0.7, 1e-6);
    EXPECT_TRUE(light->isSelected());
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"光源の追加");
}

TEST_F(AddLight, LineLightShowsItsEndPointAcrossKindChangesAndKeepsItRemembered) {
    NaAddLightDlg::rememberedFields().second[0] = 1;  // remembered direction (1, 0, 0)
    {
        NaAddLightDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1020, QStringLiteral("1"));
        type(&dlg, 1022, QStringLiteral("2"));
        type(&dlg, 1024, QStringLiteral("3"));
        // The second triple is a direction for the other kinds but an end point here: (1, 2, 3) +
        // (1, 0, 0) shows as (2, 2, 3). Going back to spot subtracts the position again.
        chooseKind(dlg, kNaLineLightItem);
        EXPECT_EQ(child<QGroupBox>(&dlg, 1278)->title(), QStringLiteral("位置2"));
        EXPECT_EQ(child<QGroupBox>(&dlg, 1342)->title(), QStringLiteral("位置1"));
        EXPECT_EQ(textOf(&dlg, 1275), QStringLiteral("2"));  // position + direction
        chooseKind(dlg, 1);                                  // spot: a direction again
        EXPECT_EQ(textOf(&dlg, 1275), QStringLiteral("1"));
        chooseKind(dlg, kNaLineLightItem);
        type(&dlg, 1275, QStringLiteral("4"));
        type(&dlg, 1276, QStringLiteral("6"));
        type(&dlg, 1277, QStringLiteral("3"));
        click(&dlg, 1);
    }
    Na3DViewLight* light = added();
    ASSERT_NE(light, nullptr);
    // End point minus position: (4, 6, 3) - (1, 2, 3).
    EXPECT_TRUE(near(light->light().m_direction, {3, 4, 0}));
    // Reopened it shows the same end point.
    NaAddLightDlg again(doc, nullptr);
    EXPECT_EQ(textOf(&again, 1275), QStringLiteral("4"));
    EXPECT_EQ(textOf(&again, 1276), QStringLiteral("6"));

    // Under a system that only moves the origin the direction is the same.
    Na3DTMatrix moved;
    // The dialog above was built before this system became current, so the test also shows that
    // the conversion does not hold on to the system of its construction. The position moves by the
    // offset, 1 + 10 = 11, while a direction, being the difference of two points, loses it.
    setTranslateMatrix(moved, 10, 20, 30);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"UCS1", moved, nullptr)));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    again.show();
    click(&again, 1);
    EXPECT_TRUE(near(added()->light().m_direction, {3, 4, 0}));
    EXPECT_TRUE(near(added()->light().m_position, {11, 22, 33}));
}

TEST_F(AddLight, DetailsShadowsAndSpreadReachTheLight) {
    NaAddLightDlg dlg(doc, nullptr);
    dlg.show();
    chooseKind(dlg, 1);  // spot
    // The direction starts as (0, 0, 0), which would be refused; a z of -1 gives it a length.
    type(&dlg, 1277, QStringLiteral("-1"));
    dlg.fields.offCentreStart = 0.257;
    // Must be set up before attenuationDetails(), which blocks in the modal dialog. The queued
    // accept runs once this handler has returned to the event loop.
    onNextModal([](QDialog* details) {
        EXPECT_EQ(details->windowTitle(), QStringLiteral("光源の減衰の詳細"));
        QMetaObject::invokeMethod(details, "accept", Qt::QueuedConnection);
    });
    dlg.attenuationDetails();
    // Accepting the details unchanged still turns 0.257 into 0.25; rounding to the nearest
    // hundredth would give 0.26.
    EXPECT_DOUBLE_EQ(dlg.fields.offCentreStart, 0.25);
    child<QCheckBox>(&dlg, 1714)->setChecked(false);
    click(&dlg, 1);
    Na3DViewLight* light = added();
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->light().m_castsShadows);
    // Pi / 6, that is 30 degrees in radians.
    EXPECT_NEAR(light->light().m_spotAngle, 0.523598775598299, 1e-7);
    EXPECT_DOUBLE_EQ(light->light().m_offCentreStart, 0.25);
}

TEST_F(AddLight, ALightThatShinesAlongNoDirectionIsRefused) {
    NaAddLightDlg dlg(doc, nullptr);
    dlg.show();
    chooseKind(dlg, 2);  // parallel, direction (0, 0, 0)
    click(&dlg, 1);
    // Comparing the whole list also proves that the message appears just once.
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("方向は、長さが０より大きなベクトルで入力して下さい。")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(doc.m_figures.empty());
}

TEST(LightGeometry, ANewLightHasEveryMemberSet) {
    // Declared without braces on purpose of the check: empty braces could zero a member that the
    // class itself leaves unset.
    const NaLightFigure light;
    EXPECT_EQ(light.m_strength, 0);
    EXPECT_EQ(light.m_kind, 0);
    EXPECT_TRUE(near(light.m_position, {0, 0, 0}));
    EXPECT_TRUE(near(light.m_direction, {1, 0, 0}));
    EXPECT_EQ(light.m_spotAngle, 0);
    EXPECT_FALSE(light.m_attenuate);
    // With the usual divisor c + l*d + q*d*d, the values 1, 0, 0 give 1 at each distance, so the
    // strength stays as it is.
    EXPECT_EQ(light.m_constantAttenuation, 1);
    EXPECT_EQ(light.m_linearAttenuation, 0);
    EXPECT_EQ(light.m_quadraticAttenuation, 0);
    EXPECT_FALSE(light.m_offCentreAttenuation);
    EXPECT_FALSE(light.m_square);
    EXPECT_EQ(light.m_offCentreStart, 0);
    EXPECT_EQ(light.m_size, 0);
    EXPECT_EQ(light.m_precision, 3);
    EXPECT_TRUE(light.m_castsShadows);
}
