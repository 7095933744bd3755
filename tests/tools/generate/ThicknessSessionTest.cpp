// The give thickness and push part tools in the running application: the layer stepped to z = 6
// by "適用" three times, OK filing one closed shell as "厚み付け", Cancel taking the build back,
// and a pushed part raised with walls around it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/generate/NaGiveThicknessHandler.h"
#include "tools/generate/ui/NaGiveThicknessDlg.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace thickness_session_test_file {

using namespace generate_test;

namespace {

// Builds a flat sheet of n by n unit cells in the plane z = 0, two triangles per cell, so 2 * n *
// n in all. Every triangle winds counterclockwise seen from +z. The order of adding matters to
// callers that pick triangles by index: i is the outer loop, so cell (i, j) holds triangles 2 * (i
// * n + j) and the one after it.
Na3DViewTPolyMesh* addSquare(CTalvixDoc& doc, int n) {
    auto* solid = new NaTPolyMesh();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            solid->addTriangle(
                Na3DTriangle({double(i), double(j), 0}, {double(i + 1), double(j), 0},
                             {double(i + 1), double(j + 1), 0}),
                0);
            solid->addTriangle(
                Na3DTriangle({double(i), double(j), 0}, {double(i + 1), double(j + 1), 0},
                             {double(i), double(j + 1), 0}),
                0);
        }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    return addFigure(doc, mesh);
}

// Greatest z over all points of the mesh; a mesh without points gives the starting value -1e9.
double topOf(const NaTPolyMesh& mesh) {
    double top = -1e9;
    for (int i = 0; i < mesh.getPointCount(); ++i) top = std::max(top, mesh.getPoint(i)->z);
    return top;
}

}  // namespace

TEST(ThicknessSession, ApplyStepsTheLayerAndOkFilesTheShell) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* mesh = addSquare(doc, 2);
    mesh->setSelected(true);
    // Read after the sheet is added, so the later comparison counts only what the tool itself
    // files.
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("厚み付け...")}));
    auto* tool = dynamic_cast<NaGiveThicknessHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaGiveThicknessDlg* dialog = tool->dialog();
    EXPECT_GT(mesh->getTriangleCount(), 8) << "the layer and walls are there at once";
    EXPECT_NEAR(topOf(*mesh->getSolid()), 0, 1e-12) << "at zero height";
    // Cleared only when it is on, so the test does not depend on the state in which the dialog
    // opens.
    if (dialog->normalCheck->isChecked()) dialog->normalCheck->setChecked(false);

    // The step is typed once and each press adds it again: 0 + 3 * 2 = 6. The field ends up
    // showing the height reached, not the step.
    dialog->edits[2]->setText(QStringLiteral("2"));
    for (int k = 0; k < 3; ++k) QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    EXPECT_NEAR(topOf(*mesh->getSolid()), 6, 1e-9);
    EXPECT_EQ(dialog->edits[2]->text(), QStringLiteral("6"));

    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(mesh->getSolid()->checkConsistency(true), "");
    // The absolute value makes the check independent of which way the shell's triangles face; a 2
    // x 2 base raised by 6 holds 24.
    EXPECT_NEAR(std::fabs(signedVolume(*mesh->getSolid())), 2 * 2 * 6, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"厚み付け");
    // One undo takes back all three presses, leaving the 2 * 2 * 2 = 8 triangles of the flat
    // sheet.
    doc.OnUndo();
    EXPECT_EQ(mesh->getTriangleCount(), 8);
}

TEST(ThicknessSession, CancelTakesTheBuildBack) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* mesh = addSquare(doc, 1);
    mesh->setSelected(true);
    const int stepsBefore = doc.GetHistoryPosition();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("厚み付け...")}));
    auto* tool = dynamic_cast<NaGiveThicknessHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    tool->dialog()->edits[0]->setText(QStringLiteral("3"));
    // Applying first gives Cancel a build to take back.
    QTest::mouseClick(tool->dialog()->applyButton, Qt::LeftButton);
    QTest::mouseClick(tool->dialog()->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    // One cell is two triangles, so this count shows that the added layer and walls are gone.
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    EXPECT_NEAR(topOf(*mesh->getSolid()), 0, 1e-12);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
}

TEST(ThicknessSession, PushedPartRisesWithWalls) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* mesh = addSquare(doc, 3);
    // The middle cell's two triangles.
    mesh->selectPart(8, true);
    // With n = 3, cell (1, 1) starts at 2 * (1 * 3 + 1) = 8. The parts are selected before the
    // menu command because the tool works on the selection it finds.
    mesh->selectPart(9, true);
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("押し出し...")}));
    auto* tool = dynamic_cast<NaGiveThicknessHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // The drag's reference is the middle of the pushed cell.
    EXPECT_NEAR(tool->centre().x, 1.5, 1e-12);
    EXPECT_NEAR(tool->centre().y, 1.5, 1e-12);
    if (tool->dialog()->normalCheck->isChecked()) tool->dialog()->normalCheck->setChecked(false);
    tool->dialog()->edits[2]->setText(QStringLiteral("1"));
    // OK is pressed without "適用", so it must take up the typed height by itself.
    QTest::mouseClick(tool->dialog()->okButton, Qt::LeftButton);
    NaAppSession::settle();
    // The sheet has 3 * 3 * 2 = 18 triangles, and the pushed cell's four sides add a wall of two
    // triangles each. The cell's own two triangles move up and are not duplicated.
    EXPECT_EQ(mesh->getTriangleCount(), 18 + 8);
    EXPECT_NEAR(topOf(*mesh->getSolid()), 1, 1e-9);
    // The sheet stays open along its outer edge, so this call omits the true passed for the closed
    // shell.
    EXPECT_EQ(mesh->getSolid()->checkConsistency(), "");
    EXPECT_EQ(lastStepName(doc), L"部分押し出し");
}

}  // namespace thickness_session_test_file
