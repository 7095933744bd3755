// The frame every modal add dialog shares, on real dialogs: OK adds one selected figure as one
// named undo step, Cancel adds nothing, the remembered defaults and "設定の保存", the 3D cursor's
// pre-fill, refusals that keep the dialog open with the typed values, the colour button's own
// undo step, and figures placed in the current user coordinate system.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaConstants.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaMeshPrimitives.h"
#include "tools/add/ui/NaAddMeshDlgs.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"
#include "support/NaSessionSteps.h"

using namespace tools_test;

namespace {

// Every test starts its dialog classes from the values of a new program run.
class AddDialogFrame : public ::testing::Test {
protected:
    // The remembered values are static and outlive the dialogs, so an OK in one test would change
    // the defaults of the next. Dialog classes not reset here, such as the cone and the pipe, are
    // reset by the test that depends on them.
    void SetUp() override {
        NaAddSphereDlg::rememberedFields() = NaSphereFields{};
        NaAddCylinderDlg::rememberedFields() = NaCylinderFields{};
        NaAddTorusDlg::rememberedFields() = NaTorusFields{};
        // The ratio of inner to outer radius is kept apart from the torus fields, so resetting the
        // fields alone would leave it as the last test set it.
        NaAddTorusDlg::rememberedRatio() = 0.5f;
        NaAddPyramidDlg::rememberedFields() = NaPyramidFields{};
        NaAddRoundBoxDlg::rememberedFields() = NaRoundBoxFields{};
    }
    CTalvixDoc doc;
    MessageCatcher messages;
};

// Relies on a new figure being appended at the back of the list. The result is null for an empty
// document or when the last figure is not a mesh, so callers assert on it before use.
Na3DViewTPolyMesh* lastMesh(CTalvixDoc& doc) {
    return doc.m_figures.empty() ? nullptr : dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures.back());
}

std::wstring lastStepName(CTalvixDoc& doc) {
    return NaSessionSteps::currentStepName(doc);
}

}  // namespace

TEST_F(AddDialogFrame, OkAddsOneSelectedMeshAsOneNamedStepAndUndoRemovesIt) {
    // A figure already selected stays selected.
    {
        NaAddBoxDlg box(doc, nullptr);
        box.show();
        click(&box, 1);
    }
    ASSERT_EQ(doc.m_figures.size(), 1u);
    NaAddSphereDlg dlg(doc, nullptr);
    dlg.show();
    type(&dlg, 1143, QStringLiteral("5"));
    type(&dlg, 1146, QStringLiteral("6"));
    type(&dlg, 1152, QStringLiteral("8"));
    click(&dlg, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    Na3DViewTPolyMesh* sphere = lastMesh(doc);
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isSelected());
    EXPECT_TRUE(doc.m_figures[0]->isSelected());
    // With 6 divisions from pole to pole and 8 around, the two polar rings hold 8 triangles each
    // and the four rings between them 16 each: 16 + 64 = 80.
    EXPECT_EQ(sphere->getTriangleCount(), 2 * 8 * 5);
    EXPECT_EQ(sphere->getSolid()->checkConsistency(true), "");
    EXPECT_EQ(sphere->getMaterial(), doc.m_materials[0]);
    // Smooth drawing with its corner normals, nine floats per triangle, computed from the
    // triangles as opening the saved document computes them.
    EXPECT_TRUE(sphere->isSmoothDrawing());
    EXPECT_EQ(sphere->meshDrawObject()->getNormalCount(), 9 * sphere->getTriangleCount());
    EXPECT_EQ(lastStepName(doc), L"球の追加");
    EXPECT_EQ(doc.m_history.size(), 2u);
    EXPECT_TRUE(doc.m_modified);
    // A single undo takes away the sphere and leaves the box, so the figure and its selection
    // belong to one step.
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AddDialogFrame, SmoothPrimitivesShadeWithTheNormalsOpeningComputes) {
    // The document file holds no normals: opening a saved mesh computes its corner normals from
    // its triangles. A smooth primitive is added with those very normals, so that it shades the
    // same before saving and after opening.
    NaAddConeDlg::rememberedFields() = NaConeFields{};
    // SetUp does not reset these classes, so their defaults are restored here, where the shapes
    // depend on them.
    NaAddConeStageDlg::rememberedFields() = NaConeStageFields{};
    NaAddPipeDlg::rememberedFields() = NaPipeFields{};
    // Each entry holds a function rather than a dialog, so that a dialog is built only when its
    // turn comes and reads the remembered fields and the document as they are then.
    const struct {
        const char* what;
        std::function<NaAddDialog*()> make;
    } cases[] = {
        {"sphere", [&] { return new NaAddSphereDlg(doc, nullptr); }},
        {"cylinder", [&] { return new NaAddCylinderDlg(doc, nullptr); }},
        {"cone", [&] { return new NaAddConeDlg(doc, nullptr); }},
        {"cone stage", [&] { return new NaAddConeStageDlg(doc, nullptr); }},
        {"torus", [&] { return new NaAddTorusDlg(doc, nullptr); }},
        {"pipe", [&] { return new NaAddPipeDlg(doc, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The dialog has no parent to delete it, so the pointer owns it. It is gone before the
            // mesh is examined, which therefore has to live on in the document alone.
            std::unique_ptr<NaAddDialog> dlg(c.make());
            dlg->show();
            click(dlg.get(), 1);
        }
        Na3DViewTPolyMesh* mesh = lastMesh(doc);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(mesh->isSmoothDrawing());
        const int n = mesh->getTriangleCount();
        const Na3DVTPMDrawObject* draw = mesh->meshDrawObject();
        ASSERT_EQ(draw->getNormalCount(), 9 * n);
        // The normals are copied out because updateNormals() below recomputes them in the same
        // draw object; keeping only the pointers would compare the new values with themselves.
        // Triangle t takes nine floats from index 9 * t, so triangle 2 fills 18 to 26.
        std::vector<float> added(9 * static_cast<size_t>(n));
        for (int t = 0; t < n; ++t) {
            const float* corners = nullptr;
            ASSERT_TRUE(draw->getCornerNormals(t, corners));
            std::copy(corners, corners + 9, added.begin() + 9 * t);
        }
        mesh->updateNormals();
        for (int t = 0; t < n; ++t) {
            const float* corners = nullptr;
            ASSERT_TRUE(draw->getCornerNormals(t, corners));
            // Compared for exact equality, without a tolerance: both sets must come from the same
            // computation, not merely from a similar formula.
            for (int k = 0; k < 9; ++k) ASSERT_EQ(corners[k], added[9 * t + k]) << t << " " << k;
        }
    }
}

TEST_F(AddDialogFrame, CancelAddsNothingEvenAfterTyping) {
    NaAddSphereDlg dlg(doc, nullptr);
    dlg.show();
    type(&dlg, 1143, QStringLiteral("3"));
    click(&dlg, 2);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
    // The remembered radius is still the default 10, not the typed 3.
    EXPECT_FLOAT_EQ(NaAddSphereDlg::rememberedFields().radius, 10);
}

TEST_F(AddDialogFrame, RememberedDefaultsFollowTheSaveBoxWhichOpensCheckedAgain) {
    {
        NaAddSphereDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1143, QStringLiteral("4"));
        // Sets the type without the activated signal, so the value remembered below is the one the
        // combo box holds at OK.
        child<QComboBox>(&dlg, 1386)->setCurrentIndex(2);
        click(&dlg, 1);
    }
    EXPECT_FLOAT_EQ(NaAddSphereDlg::rememberedFields().radius, 4);
    EXPECT_EQ(NaAddSphereDlg::rememberedFields().type, 2);
    {
        NaAddSphereDlg dlg(doc, nullptr);
        EXPECT_EQ(textOf(&dlg, 1143), QStringLiteral("4"));
        auto* save = child<QCheckBox>(&dlg, 1209);
        EXPECT_TRUE(save->isChecked());
        dlg.show();
        type(&dlg, 1143, QStringLiteral("7"));
        // Clearing the box affects only what is remembered: the sphere of radius 7 is still added,
        // while the next dialog starts from 4.
        save->setChecked(false);
        click(&dlg, 1);
    }
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_FLOAT_EQ(NaAddSphereDlg::rememberedFields().radius, 4);
    NaAddSphereDlg again(doc, nullptr);
    EXPECT_TRUE(child<QCheckBox>(&again, 1209)->isChecked());
    EXPECT_EQ(textOf(&again, 1143), QStringLiteral("4"));
}

TEST_F(AddDialogFrame, RefusalsKeepTheDialogOpenWithTheTypedValues) {
    struct Case {
        const char* what;
        std::function<NaAddDialog*()> make;
        std::function<void(QWidget*)> fill;
        QString message;
    };
    // Every entry is a fresh dialog with one kind of bad input and the one message expected for
    // it. The first breaks both division counts at once, which shows that checking stops at the
    // first failure and reports the vertical count.
    const Case cases[] = {
        {"sphere latitude first", [&] { return new NaAddSphereDlg(doc, nullptr); },
         [](QWidget* d) {
             type(d, 1146, QStringLiteral("2"));
             type(d, 1152, QStringLiteral("2"));
         },
         QStringLiteral("縦の分割数には、3以上の値を指定して下さい。")},
        {"cylinder sectors out of the exchange range",
         [&] { return new NaAddCylinderDlg(doc, nullptr); },
         [](QWidget* d) { type(d, 1111, QStringLiteral("361")); },
         QStringLiteral("3 から 360 までの整数を入力してください。")},
        {"torus with equal radii", [&] { return new NaAddTorusDlg(doc, nullptr); },
         [](QWidget* d) {
             type(d, 1169, QStringLiteral("10"));
             type(d, 1147, QStringLiteral("10"));
         },
         QStringLiteral("外径と内径には、異なる値を指定して下さい。")},
        {"pyramid with an unreadable side", [&] { return new NaAddPyramidDlg(doc, nullptr); },
         [](QWidget* d) { type(d, 1168, QStringLiteral("abc")); },
         QStringLiteral("数字を入力してください。")},
        {"sphere over the triangle budget", [&] { return new NaAddSphereDlg(doc, nullptr); },
         [](QWidget* d) {
             // By 2 * around * (vertical - 1) this asks for about 2e16 triangles, far beyond a
             // 32-bit int. A count multiplied in 32 bits could wrap to a small number and slip
             // under the budget.
             type(d, 1146, QStringLiteral("100000000"));
             type(d, 1152, QStringLiteral("100000000"));
         },
         QString::fromStdWString(naTriangleBudgetMessage())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catcher is shared by all cases, so it is emptied for the comparison with a one-entry
        // list to prove exactly one message per refusal.
        messages.texts.clear();
        std::unique_ptr<NaAddDialog> dlg(c.make());
        dlg->show();
        c.fill(dlg.get());
        // Snapshot of every edit field, taken after filling and before OK. The same child tree is
        // walked again afterwards, so the two lists line up field by field and show any value that
        // was reset or reformatted.
        QStringList typed;
        for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) typed << e->text();
        click(dlg.get(), 1);
        EXPECT_EQ(messages.texts, QStringList{c.message});
        EXPECT_TRUE(dlg->isVisible());
        QStringList after;
        for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) after << e->text();
        EXPECT_EQ(after, typed);
    }
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
    // Nothing was remembered by the refused OKs.
    EXPECT_EQ(NaAddSphereDlg::rememberedFields().vertical, 12);
}

TEST_F(AddDialogFrame, SphereTypeHidesTheLongitudeCountAndShowsItAgain) {
    NaAddSphereDlg dlg(doc, nullptr);
    // isVisible() is false for any child of a hidden window, so the dialog must be shown for the
    // checks below to mean anything.
    dlg.show();
    type(&dlg, 1152, QStringLiteral("9"));
    auto* combo = child<QComboBox>(&dlg, 1386);
    QWidget* longitude = child<QWidget>(&dlg, 1152);
    auto* label = child<QLabel>(&dlg, 1806);
    combo->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is emitted by hand to make the dialog react.
    emit combo->activated(1);
    EXPECT_FALSE(longitude->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("分割数："));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_TRUE(longitude->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("縦の分割数："));
    EXPECT_EQ(textOf(&dlg, 1152), QStringLiteral("9"));
}

TEST_F(AddDialogFrame, TheShownCursorFillsPositionAnglesAndSizesButNotTheCounts) {
    Na3DViewManager manager;
    manager.setDocument(&doc);
    manager.setDraw3DCursor(true);
    Na3DCursorDObject* cursor = manager.get3DCursor();
    cursor->m_center = Na3DPoint(1, 2, 3);
    cursor->m_sizeX = 8, cursor->m_sizeY = 12, cursor->m_sizeZ = 30;
    // The cursor keeps its angles in radians while the dialog shows degrees, so this value must
    // appear as 10.
    cursor->m_angleX = 10 * NaPi / 180;
    // The cursor has nothing that corresponds to a division count, so this 7 must come through
    // beside the values taken from the cursor.
    NaAddSphereDlg::rememberedFields().vertical = 7;
    {
        NaAddSphereDlg dlg(doc, &manager);
        EXPECT_EQ(textOf(&dlg, 1140), QStringLiteral("1"));
        EXPECT_EQ(textOf(&dlg, 1142), QStringLiteral("3"));
        EXPECT_EQ(textOf(&dlg, 1181), QStringLiteral("10"));
        EXPECT_EQ(textOf(&dlg, 1143), QStringLiteral("4"));  // half the smallest size
        EXPECT_EQ(textOf(&dlg, 1146), QStringLiteral("7"));
    }
    {
        // The torus's inner radius follows the remembered ratio after the cursor's outer radius.
        NaAddTorusDlg::rememberedRatio() = 0.25f;
        // The smallest cursor size is 8, so the outer radius is 4 and the inner one 4 * 0.25 = 1.
        NaAddTorusDlg torus(doc, &manager);
        EXPECT_EQ(textOf(&torus, 1147), QStringLiteral("4"));
        EXPECT_EQ(textOf(&torus, 1169), QStringLiteral("1"));
    }
    {
        // The pyramid stands on the bottom of the cursor; its side is the whole smaller size.
        NaAddPyramidDlg pyramid(doc, &manager);
        // The cursor's centre is at Z 3 and its Z size is 30, so its bottom is at 3 - 15 = -12.
        // The side is the smaller of 8 and 12.
        EXPECT_EQ(textOf(&pyramid, 1142), QStringLiteral("-12"));
        EXPECT_EQ(textOf(&pyramid, 1168), QStringLiteral("8"));
        EXPECT_EQ(textOf(&pyramid, 1121), QStringLiteral("30"));
    }
    {
        NaAddRoundBoxDlg roundBox(doc, &manager);
        EXPECT_EQ(textOf(&roundBox, 1314), QStringLiteral("1"));  // 0.125 of the smallest size
    }
    // Hidden cursor: the remembered values stay.
    manager.setDraw3DCursor(false);
    // Position 0 and radius 10 are the defaults, so the dialogs filled from the cursor above did
    // not write its values into the remembered fields.
    NaAddSphereDlg hidden(doc, &manager);
    EXPECT_EQ(textOf(&hidden, 1140), QStringLiteral("0"));
    EXPECT_EQ(textOf(&hidden, 1143), QStringLiteral("10"));
}

TEST_F(AddDialogFrame, ChosenColourIsAMaterialWithItsOwnStepThatSurvivesCancel) {
    // A reference to the chooser shared by the whole program. The stub answers at once in place of
    // the colour window and must be put back below, or later tests would get it too. Only EXPECT
    // checks stand in between, since a failing ASSERT would return before the restore.
    auto& chooser = NaPropertyDialog::colourChooser();
    const auto old = chooser;
    chooser = [](uint32_t& colour, QWidget*) {
        colour = 0x000080FF;
        return true;
    };
    // Counted beforehand because the document may already hold materials; only the increase by one
    // matters.
    const size_t materials = doc.m_materials.size();
    {
        NaAddBoxDlg dlg(doc, nullptr);
        dlg.show();
        click(&dlg, 1031);
        EXPECT_EQ(dlg.colour(), 0x000080FFu);
        // Cancel gives up the box but not the colour: the new material stays, and the single
        // history entry is its step.
        click(&dlg, 2);
    }
    chooser = old;
    EXPECT_EQ(doc.m_materials.size(), materials + 1);
    EXPECT_EQ(doc.m_materials.back()->m_diffuseColor, 0x000080FFu);
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_TRUE(doc.m_figures.empty());
}

TEST_F(AddDialogFrame, FiguresSitAtTheTypedValuesOfTheCurrentUserCoordinateSystem) {
    Na3DTMatrix ucs, t, r;
    setTranslateMatrix(t, 50, 0, 0);
    setRotateXYZMatrix(r, 0, 0, NaHalfPi);
    // The rotation acts first, then the shift: (10, 0, 0) turns to (0, 10, 0) and moves to (50,
    // 10, 0). With the factors swapped it would end at (0, 60, 0).
    ucs = t * r;
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"UCS1", ucs, nullptr)));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    NaAddCylinderDlg dlg(doc, nullptr);
    dlg.show();
    type(&dlg, 1140, QStringLiteral("10"));
    type(&dlg, 1181, QStringLiteral("90"));
    click(&dlg, 1);
    Na3DViewTPolyMesh* cylinder = lastMesh(doc);
    ASSERT_NE(cylinder, nullptr);
    double mx, my, mz, nx, ny, nz;
    // The first three results are the upper corner and the last three the lower one, so the
    // differences below are positive extents.
    cylinder->getSolid()->getBoundingBox(mx, my, mz, nx, ny, nz);
    // Centre (10, 0, 0) in the system is world (50, 10, 0); the axis (user Z turned 90 degrees
    // about the user X axis) lies along user -Y, that is world +X.
    EXPECT_NEAR((mx + nx) / 2, 50, 1e-5);
    EXPECT_NEAR((my + ny) / 2, 10, 1e-5);
    EXPECT_NEAR((mz + nz) / 2, 0, 1e-5);
    EXPECT_NEAR(mx - nx, 10, 1e-4);  // the height 10 along world X
    EXPECT_NEAR(mz - nz, 20, 1e-3);  // the diameter across
}
