// The add-text tool: clicks that place and move a text, "追加して次へ", one step per text, the
// rotation by the clicked view or by the surface normal, Undo while the tool runs, and what the
// next use remembers.
#include <gtest/gtest.h>

#include <QPushButton>

#include "figures/basic/Na3DViewTextFigure.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddTextInteractiveHandler.h"
#include "tools/add/NaTextPlacement.h"
#include "tools/add/ui/NaAddTextInteractiveDlg.h"

using namespace tools_test;

namespace {

class TextTool : public ::testing::Test, public ToolFixture {
protected:
    void SetUp() override { NaAddTextInteractiveDlg::remembered() = {}; }
    NaAddTextInteractiveDlg* start() {
        EXPECT_TRUE(manager.startTool(23));
        return handler<NaAddTextInteractiveHandler>()->dialog();
    }
    Na3DViewTextFigure* text(size_t i) {
        return dynamic_cast<Na3DViewTextFigure*>(doc.m_figures[i]);
    }
    MessageCatcher messages;
};

}  // namespace

TEST(TextPlacement, ViewKindsTurnTheTextsNormalTowardsTheViewer) {
    const double keep[3] = {1, 2, 3};
    const Na3DPoint normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (int kind = 0; kind < 6; ++kind) {
        double r[3];
        naTextRotationForView(kind, keep, r);
        Na3DTMatrix m;
        setRotateXYZMatrix(m, r[0] * M_PI / 180, r[1] * M_PI / 180, r[2] * M_PI / 180);
        Na3DPoint z(0, 0, 1);
        m.transformPoint(z, z);
        EXPECT_TRUE(near(z, normals[kind], 1e-12)) << kind;
    }
    double r[3];
    naTextRotationForView(6, keep, r);
    EXPECT_EQ(r[2], 3);
}

TEST_F(TextTool, ClicksPlaceAndMoveTheTextAndAddNextStartsAnother) {
    NaAddTextInteractiveDlg* dlg = start();
    EXPECT_FALSE(dlg->control(1033)->isEnabled());  // no text yet
    dlg->placeText({1, 1, 0}, {0, 0, 1}, nullptr);
    EXPECT_TRUE(doc.m_figures.empty());  // an empty text adds nothing
    type(dlg, 1307, QStringLiteral("abc"));
    EXPECT_TRUE(dlg->control(1033)->isEnabled());
    dlg->placeText({1, 1, 0}, {0, 0, 1}, nullptr);
    dlg->placeText({5, 6, 0}, {0, 0, 1}, nullptr);
    click(dlg, 1033);
    dlg->placeText({9, 9, 0}, {0, 0, 1}, nullptr);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_TRUE(near(text(0)->text().position, {5, 6, 0}));
    EXPECT_EQ(text(0)->text().text, L"abc");
    EXPECT_NEAR(text(0)->text().height, 20, 1e-9);  // the shown 3D cursor's Y size
    EXPECT_TRUE(near(text(1)->text().position, {9, 9, 0}));
    EXPECT_EQ(doc.m_history.size(), 2u);
    EXPECT_EQ(lastStepName(), L"図形の追加");

    // Undoing the text being edited: the next click adds a new one; the earlier one stays.
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_FALSE(dlg->isNewText);  // the text now last is edited again
    doc.OnUndo();
    EXPECT_TRUE(dlg->isNewText);
    EXPECT_FALSE(doc.CanUndo());
    dlg->placeText({2, 2, 0}, {0, 0, 1}, nullptr);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    click(dlg, 2);
    EXPECT_EQ(manager.getMode(), 0);

    // The next use proposes the text again, with the default font and alignment.
    dlg = start();
    EXPECT_EQ(textOf(dlg, 1307), QStringLiteral("abc"));
    EXPECT_EQ(dlg->horizontalAlign, 0);
    EXPECT_EQ(dlg->font, naDefaultTextFont());
    click(dlg, 2);
}

TEST_F(TextTool, AlignedToTheSurfaceNormal) {
    NaAddTextInteractiveDlg* dlg = start();
    type(dlg, 1307, QStringLiteral("x"));
    child<QCheckBox>(dlg, 2155)->click();
    dlg->placeText({0, 0, 0}, {0, 0, 1}, nullptr);
    EXPECT_EQ(textOf(dlg, 1181), QStringLiteral("0"));
    EXPECT_EQ(textOf(dlg, 1184), QStringLiteral("0"));
    dlg->placeText({0, 0, 0}, {0, -1, 0}, nullptr);
    EXPECT_EQ(textOf(dlg, 1181), QStringLiteral("90"));
    EXPECT_EQ(textOf(dlg, 1183), QStringLiteral("0"));
    EXPECT_EQ(textOf(dlg, 1184), QStringLiteral("0"));
    click(dlg, 2);
}
