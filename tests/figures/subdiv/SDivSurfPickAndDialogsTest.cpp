#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "app/NaInputEdit.h"
#include "figures/subdiv/NaSubdivFigures.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "figures/subdiv/ui/NaSDivSurfConversionDlgs.h"
#include "foundation/Na3DSegment.h"

using namespace sdivfig;

// The point under the mouse: the nearest crossing with the display triangles; in vertex mode
// the nearest control vertex while the control polygon shows; the control vertices' mean in
// centre mode.
TEST(SDivSurfPick, NearestCrossingVertexAndCentre) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 3));
    const Na3DSegment ray({0.3, 0.2, 10}, {0.3, 0.2, -10});
    Na3DPoint p, n;
    int element = 0;
    ASSERT_TRUE(naPickSubdivSurface(0, p, n, element, f.get(), ray));
    EXPECT_EQ(element, 1);
    EXPECT_GT(p.z, 0.5);
    EXPECT_LT(p.z, 1.0);
    EXPECT_GT(n.normalized().z, 0.9);

    ASSERT_TRUE(naPickSubdivSurface(1, p, n, element, f.get(), ray));
    EXPECT_TRUE(p == Na3DPoint(1, 1, 1));
    EXPECT_TRUE(n == Na3DPoint(0, 0, 1));
    f->setDisplayMode(5);
    ASSERT_TRUE(naPickSubdivSurface(1, p, n, element, f.get(), ray));
    EXPECT_LT(p.z, 1.0);

    ASSERT_TRUE(naPickSubdivSurface(2, p, n, element, f.get(), Na3DSegment({9, 9, 9}, {9, 9, 8})));
    EXPECT_TRUE(p == Na3DPoint(0, 0, 0));
    EXPECT_FALSE(
        naPickSubdivSurface(0, p, n, element, f.get(), Na3DSegment({5, 5, 10}, {5, 5, -10})));
}

// The conversion options keep their last values while the program runs; a click on the check box
// counts even when the dialog is cancelled afterwards; the angle stays within 0 to 180.
TEST(SDivSurfDialogs, ConversionOptionsAreKept) {
    {
        // A known start, whatever earlier openings left.
        NaMakeSDivSurfFromPMeshDlg dlg;
        if (!dlg.mergeBox->isChecked()) dlg.mergeBox->click();
        dlg.angleEdit->setText(QStringLiteral("10"));
        dlg.accept();
    }
    {
        NaMakeSDivSurfFromPMeshDlg dlg;
        EXPECT_EQ(dlg.mergeToQuads, 1);
        EXPECT_FLOAT_EQ(dlg.angle, 10.0f);
        EXPECT_TRUE(dlg.angleEdit->isEnabled());
        dlg.mergeBox->click();
        EXPECT_FALSE(dlg.angleEdit->isEnabled());
        dlg.reject();
    }
    {
        NaMakeSDivSurfFromPMeshDlg dlg;
        EXPECT_EQ(dlg.mergeToQuads, 0);
        EXPECT_FALSE(dlg.mergeBox->isChecked());
        dlg.mergeBox->click();
        dlg.angleEdit->setText(QStringLiteral("400"));
        dlg.accept();
        EXPECT_LE(dlg.angle, 180.0f);
    }
    {
        NaMakeSDivSurfFromPMeshDlg dlg;
        EXPECT_EQ(dlg.mergeToQuads, 1);
        dlg.angleEdit->setText(QStringLiteral("10"));
        dlg.accept();
    }
    int start = 0;
    {
        NaMakePMeshFromSDivSurfDlg a;
        start = a.source;
        EXPECT_EQ(a.latticeButton->isChecked(), start == 1);
        (start == 1 ? a.shapeButton : a.latticeButton)->click();
        a.accept();
        EXPECT_EQ(a.source, 1 - start);
    }
    {
        NaMakePMeshFromSDivSurfDlg a;
        EXPECT_EQ(a.source, 1 - start);
        (start == 1 ? a.latticeButton : a.shapeButton)->click();
        a.reject();
    }
    NaMakePMeshFromSDivSurfDlg b;
    EXPECT_EQ(b.source, 1 - start);
    b.shapeButton->click();
    b.accept();
}
