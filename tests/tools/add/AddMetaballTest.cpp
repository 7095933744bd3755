// The add-metaball dialogs: visible sizes turned into factor sizes, the softness scroll bar,
// the silent corrections and the refusal, the cursor's line, and the figure the dialog appends.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaSMetaBallFigure.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaMetaballAdd.h"
#include "tools/add/ui/NaAddMetaballDlgs.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

using namespace tools_test;

namespace {

// Checks how sizes the user sees become the sizes of the field factors behind them. Some tests
// type into a dialog and click button 1, others call naMakeMetaFigure directly with prepared
// fields, and both then inspect the resulting figure or its factor. A visible radius is divided by
// this ratio to get the factor's radius, since the field has dropped to one half at that fraction
// of it: 10 / 0.4542 is about 22.0166. The four dialog classes remember their fields separately,
// so the fixture resets all four.
constexpr double kH = 0.4542020189;

class AddMetaball : public ::testing::Test {
protected:
    // A successful add writes its values back, corrected ones included, as the box test shows;
    // without the reset they would leak into the next test.
    void SetUp() override {
        NaAddMetaBallDlg::rememberedFields() = naMetaAddDefaults(kFigMetaBall);
        NaAddMetaBoxDlg::rememberedFields() = naMetaAddDefaults(kFigBoxMetaBall);
        NaAddMetaLineDlg::rememberedFields() = naMetaAddDefaults(kFigLineMetaBall);
        NaAddMetaTorusDlg::rememberedFields() = naMetaAddDefaults(kFigTorusMetaBall);
    }
    CTalvixDoc doc;
    MessageCatcher messages;
};

}  // namespace

TEST_F(AddMetaball, DefaultBallIsAVisibleSphereOfItsRadius) {
    NaAddMetaBallDlg dlg(doc, nullptr);
    dlg.show();
    click(&dlg, 1);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* ball = dynamic_cast<Na3DViewMetaBall*>(doc.m_figures[0]);
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isSelected());
    EXPECT_NEAR(ball->getRadius(), 10 / kH, 1e-9);
    EXPECT_NEAR(ball->getRadius(), 22.0166, 1e-4);
    auto* factor = dynamic_cast<NaMetaBallFigure*>(ball->factor());
    ASSERT_NE(factor, nullptr);
    EXPECT_DOUBLE_EQ(factor->m_softness, 1.0);
    EXPECT_DOUBLE_EQ(factor->m_weight, 1.0);
    // The field is one half at the shown radius.
    EXPECT_NEAR(factor->evaluate(10, 0, 0), 0.5, 1e-6);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"メタボールの追加");
}

TEST_F(AddMetaball, ScrollBarAtItsLeftEndGivesTheHardestSoftness) {
    NaAddMetaBallDlg dlg(doc, nullptr);
    dlg.show();
    // The text shows the bar's position, not the softness: position 0 reads 0 but is stored as
    // 0.4. One page step moves the text by 0.1.
    dlg.setSoftnessPosition(0);
    EXPECT_EQ(textOf(&dlg, 1397), QStringLiteral("0"));
    dlg.softnessBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(textOf(&dlg, 1397), QStringLiteral("0.1"));
    dlg.setSoftnessPosition(0);
    click(&dlg, 1);
    auto* ball = dynamic_cast<Na3DViewMetaBall*>(doc.m_figures.back());
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->factor()->m_softness, 0.4, 1e-7);
}

TEST_F(AddMetaball, CorrectionsRefusalAndConversions) {
    // A box of sizes 20, 20, 4 with rounding 5 is added with rounding 2, which is remembered.
    {
        NaAddMetaBoxDlg dlg(doc, nullptr);
        dlg.show();
        // Rounding cannot exceed half the smallest size: 4 / 2 = 2, so the default of 5 is
        // lowered.
        type(&dlg, 1162, QStringLiteral("4"));
        click(&dlg, 1);
    }
    auto* box = dynamic_cast<Na3DViewMetaBox*>(doc.m_figures.back());
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getVisibleRoundness(), 2, 1e-6);
    EXPECT_FLOAT_EQ(NaAddMetaBoxDlg::rememberedFields().rounding, 2);
    EXPECT_NEAR(box->getVisibleSizeZ(), 4, 1e-5);

    // A torus needs an inner radius below the outer one.
    for (const char* inner : {"11", "10"}) {
        NaAddMetaTorusDlg dlg(doc, nullptr);
        dlg.show();
        // A refused torus leaves the dialog open, and the value 10 is refused just like the larger
        // 11.
        type(&dlg, 1451, QString::fromLatin1(inner));
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
    }
    // One message for each of the two torus passes. The list also covers the box above, so its
    // lowered rounding was applied without a message.
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[0], QStringLiteral("外径は、内径より大きな値を入力してください。"));

    // Line radii 2 (start) and 5 (end) become 2 / h and 2 / h + 3.
    NaMetaAddFields line = naMetaAddDefaults(kFigLineMetaBall);
    line.radius = 2, line.radius2 = 5;
    // The figure is never added to the document, so the test owns it and must free it.
    std::unique_ptr<Na3DViewMetaFigure> l(naMakeMetaFigure(line, 0xFFFFFF, doc));
    auto* lf = dynamic_cast<Na3DViewMetaLine*>(l.get());
    ASSERT_NE(lf, nullptr);
    EXPECT_NEAR(lf->getStartRadius(), 2 / kH, 1e-9);
    // Only the start radius is divided by the ratio; the difference 5 - 2 is added unscaled. That
    // gives about 4.403 + 3 = 7.403, where dividing 5 itself would give about 11.008.
    EXPECT_NEAR(lf->getEndRadius(), 2 / kH + 3, 1e-9);

    // The ellipsoid's roundness 10 reaches the factor as 12.
    NaMetaAddFields e = naMetaAddDefaults(kFigEllipsoidMetaBall);
    e.roundness[0] = 10;
    std::unique_ptr<Na3DViewMetaFigure> ef(naMakeMetaFigure(e, 0xFFFFFF, doc));
    auto* factor = dynamic_cast<NaSMetaBallFigure*>(ef->factor());
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->getRoundness(0), 12);
}

TEST_F(AddMetaball, TheCursorGivesTheLineItsEndsAlongTheCursorsZ) {
    Na3DViewManager manager;
    manager.setDocument(&doc);
    manager.setDraw3DCursor(true);
    Na3DCursorDObject* cursor = manager.get3DCursor();
    cursor->m_center = Na3DPoint(1, 1, 1);
    cursor->m_sizeX = 4, cursor->m_sizeY = 6, cursor->m_sizeZ = 10;
    // A quarter turn about y carries z onto x, so the ends must differ in x and keep the centre's
    // 1 elsewhere.
    cursor->m_angleY = M_PI / 2;  // the cursor's z along world x
    NaAddMetaLineDlg dlg(doc, &manager);
    // Both radii are half the cursor's x size, 4 / 2, and not half its y size, which would be 3.
    EXPECT_EQ(textOf(&dlg, 1143), QStringLiteral("2"));
    EXPECT_EQ(textOf(&dlg, 1408), QStringLiteral("2"));
    // The ends are drawn in by the radius so that the rounded line fills the cursor's length: 10 /
    // 2 - 2 = 3 to each side of the centre, 1 - 3 = -2 and 1 + 3 = 4.
    EXPECT_EQ(textOf(&dlg, 1140), QStringLiteral("-2"));
    EXPECT_EQ(textOf(&dlg, 1161), QStringLiteral("4"));
    EXPECT_EQ(textOf(&dlg, 1163), QStringLiteral("1"));
}
