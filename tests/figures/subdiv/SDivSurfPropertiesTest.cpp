/*
 * Checks how the display properties of subdivision-surface figures are read, edited and written
 * back. naSDivSurfPropertiesOf gathers the values of several figures and marks those on which they
 * differ as mixed; the dialog starts from that result and gives the edited values back through
 * properties(); naApplySDivSurfProperties writes them to the figures and puts the undo records
 * into a composite. The mode table and the statistics text are tested without the dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandComposite.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "figures/subdiv/ui/NaSDivSurfacePropertyDlg.h"
#include "foundation/NaOpenGLTexture.h"

using namespace sdivfig;

TEST(SDivSurfProperties, DisplayModeOfTheThreeSwitches) {
    struct Row {
        bool p, w, s;
        int mode;
    };
    // Seven of the eight combinations; the one with all three switches off has no row. The dialog
    // test below shows a box being ticked again when the last one is cleared.
    const Row table[] = {{true, true, true, 3},   {true, false, true, 0}, {true, true, false, 1},
                         {true, false, false, 2}, {false, true, true, 6}, {false, false, true, 5},
                         {false, true, false, 4}};
    for (const Row& r : table) {
        EXPECT_EQ(Na3DViewSDivSurf::modeFromSwitches(r.p, r.w, r.s), r.mode);
        Na3DViewSDivSurf f;
        f.setDisplayMode(r.mode);
        EXPECT_EQ(f.showsControlPolygon(), r.p) << r.mode;
        EXPECT_EQ(f.showsWireframe(), r.w) << r.mode;
        EXPECT_EQ(f.showsSurface(), r.s) << r.mode;
    }
}

TEST(SDivSurfProperties, StatisticsText) {
    std::unique_ptr<Na3DViewSDivSurf> a(figureOf(cube(), 2)), b(figureOf(grid(2), 1));
    // Each level splits a quad into four, so the cube at level 2 has 6 * 4 * 4 = 96 faces.
    EXPECT_EQ(naSDivSurfStatistics({a.get()}), L"頂点数:8\r\n面数：6\r\n分割後の面数：96\r\n");
    // Sums over both: 8 + 9 vertices, 6 + 4 faces, and 96 + 4 * 4 = 112 divided faces, the grid
    // being at level 1.
    EXPECT_EQ(naSDivSurfStatistics({a.get(), b.get()}),
              L"2個の再分割曲面\r\n総頂点数:17\r\n総面数：10\r\n分割後の総面数：112\r\n");
    // A texture used in channels 0 and 6 is listed under both titles.
    NaOpenGLTexture wood;
    wood.m_name = L"wood";
    NaSubdivTexArray t(7);
    for (int c : {0, 6})
        t[static_cast<size_t>(c)] = std::make_unique<Na3DSubdivSurface_TexData>(
            Na3DViewSDivSurf::referenceOf(&wood), std::vector<float>{0, 1, 1, 0},
            std::vector<float>{0, 0, 1, 1});
    a->controlMesh()->setFaceTexData(std::move(t), 0);
    a->updateSubdivision();
    // One textured face out of six is enough for the texture to be listed.
    EXPECT_EQ(naSDivSurfStatistics({a.get()}),
              L"頂点数:8\r\n面数：6\r\n分割後の面数：96\r\n\r\n標準テクスチャ：\r\nwood\r\n\r\n"
              L"発光テクスチャ：\r\nwood\r\n");
}

// Mixed values start empty and are applied only when touched; one record per figure restores
// everything.
TEST(SDivSurfProperties, MixedValuesAndApply) {
    Na3DViewMaterial m1(L"1"), m2(L"2");
    std::unique_ptr<Na3DViewSDivSurf> a(figureOf(cube(), 1)), b(figureOf(cube(), 3));
    a->setMaterial(&m1);
    b->setMaterial(&m2);
    a->setDisplayMode(0);
    b->setDisplayMode(5);
    NaSDivSurfProperties p = naSDivSurfPropertiesOf({a.get(), b.get()});
    EXPECT_TRUE(p.materialMixed);
    EXPECT_TRUE(p.displayMixed);
    EXPECT_TRUE(p.levelMixed);
    EXPECT_FALSE(p.smoothMixed);

    // In the dialog: the boxes start clear; a click on the wireframe box takes the three as shown.
    {
        NaSDivSurfacePropertyDlg dlg(p, nullptr);
        EXPECT_FALSE(dlg.wireframeBox->isChecked());
        // Modes 0 and 5 both show the surface, yet its box starts clear: the mode is mixed as a
        // whole, not switch by switch.
        EXPECT_FALSE(dlg.surfaceBox->isChecked());
        EXPECT_TRUE(dlg.levelEdit->text().isEmpty());
        // With no common level there is nothing to step from, so the field stays empty and the
        // level stays mixed.
        dlg.levelUp->click();
        EXPECT_TRUE(dlg.levelEdit->text().isEmpty());
        dlg.wireframeBox->click();
        EXPECT_FALSE(dlg.properties().displayMixed);
        EXPECT_TRUE(dlg.properties().levelMixed);
        p = dlg.properties();
    }
    NaCommandComposite composite(L"図形の属性変更");
    naApplySDivSurfProperties(p, {a.get(), b.get()}, &composite);
    // Only the wireframe was ticked, which is mode 4.
    EXPECT_EQ(a->displayMode(), 4);
    EXPECT_EQ(b->displayMode(), 4);
    EXPECT_EQ(a->level(), 1);
    EXPECT_EQ(b->level(), 3);
    EXPECT_EQ(a->getMaterial(), &m1);
    EXPECT_EQ(b->getMaterial(), &m2);
    EXPECT_EQ(composite.childCount(), 2u);
    ASSERT_TRUE(composite.undo());
    EXPECT_EQ(a->displayMode(), 0);
    EXPECT_EQ(b->displayMode(), 5);
}

TEST(SDivSurfProperties, DialogSwitchesAndLevelLimits) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 8));
    NaSDivSurfacePropertyDlg dlg(naSDivSurfPropertiesOf({f.get()}), nullptr);
    EXPECT_EQ(dlg.levelEdit->text(), QStringLiteral("8"));
    dlg.levelUp->click();
    EXPECT_EQ(dlg.properties().level, 8);
    // Ten clicks from 8 pass the lower limit by two; the level stops at 0.
    for (int i = 0; i < 10; ++i) dlg.levelDown->click();
    EXPECT_EQ(dlg.properties().level, 0);
    EXPECT_EQ(dlg.levelEdit->text(), QStringLiteral("0"));
    // Mode 0: control polygon and surface. Clearing both ticks the wireframe after the surface,
    // the surface after the control polygon.
    ASSERT_TRUE(dlg.controlBox->isChecked());
    dlg.controlBox->click();
    dlg.surfaceBox->click();
    EXPECT_TRUE(dlg.wireframeBox->isChecked());
    // The wireframe is now the last box on, so clearing it ticks the control polygon and closes
    // the cycle.
    dlg.wireframeBox->click();
    EXPECT_TRUE(dlg.controlBox->isChecked());
    EXPECT_FALSE(dlg.wireframeBox->isChecked());
    dlg.controlBox->click();
    EXPECT_TRUE(dlg.surfaceBox->isChecked());

    // The colour button takes the document's material of that colour.
    CTalvixDoc doc;
    // The picker is static and outlives the dialog, so it is reset after the clicks.
    NaSDivSurfacePropertyDlg::setColorPicker([](const QColor&) { return QColor(255, 0, 0); });
    NaSDivSurfacePropertyDlg withDoc(naSDivSurfPropertiesOf({f.get()}), &doc);
    for (QPushButton* b : withDoc.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("変更...")) b->click();
    NaSDivSurfacePropertyDlg::setColorPicker({});
    // Red sits in the low byte of the colour value.
    EXPECT_EQ(withDoc.properties().color, 0x0000FFu);
    ASSERT_NE(withDoc.properties().material, nullptr);
    EXPECT_EQ(withDoc.properties().material->m_diffuseColor, 0x0000FFu);
}
