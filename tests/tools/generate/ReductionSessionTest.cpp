// The triangle-count reduction tool in the running application: the scroll bar dragged with the
// mouse sets the count and the percent text; OK files one step and undo gives back the mesh with
// its sub-materials and texture coordinates; Cancel leaves no step and the mesh as it was.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaTriangleTexCoords.h"
#include "tools/generate/NaPolygonReductionHandler.h"
#include "tools/generate/ui/NaPolygonReductionDlg.h"

using namespace generate_test;

namespace {

// A wavy grid of 2 * n * n triangles, all of them part-selected, with a sub-material and
// texture coordinates on triangle 0.
Na3DViewTPolyMesh* addGrid(CTalvixDoc& doc, int n, Na3DViewMaterial* sub) {
    auto* solid = new NaTPolyMesh();
    // Heights depend only on the grid indices, so neighbouring cells compute exactly the same
    // coordinates for a shared corner and the surface has no gaps.
    auto at = [](int i, int j) {
        return Na3DPoint(i, j, 0.3 * std::sin(i * 0.7) * std::cos(j * 0.5));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Both halves of a cell run counter-clockwise seen from +z and share the diagonal from
            // (i, j) to (i + 1, j + 1), which they pass in opposite directions. Keep this winding,
            // or neighbouring triangles would face opposite ways.
            solid->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)), 0);
            solid->addTriangle(Na3DTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)), 0);
        }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    addFigure(doc, mesh);
    mesh->setSubMaterial(0, sub);
    auto* tex = new NaTriangleTexCoords;
    // A value other than zero, so that the undo test can tell these coordinates from freshly made
    // ones.
    tex->u[1] = 1;
    mesh->setTriangleTexCoords(tex, 0, 0);
    for (int t = 0; t < mesh->getTriangleCount(); ++t) mesh->selectPart(t, true);
    return mesh;
}

// Drags the scroll bar's slider by dx pixels with the mouse.
void dragSlider(QScrollBar* bar, int dx) {
    // The style needs the bar's range, position and page step to place the slider. They are copied
    // by hand because QScrollBar::initStyleOption is protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = handle.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    // Multiplying before dividing keeps the last move at exactly dx: for dx = 90 the moves go to
    // 22, 45, 67 and 90. The release then happens where the slider already is.
    for (int k = 1; k <= 4; ++k) QTest::mouseMove(bar, from + QPoint(dx * k / 4, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

}  // namespace

TEST(ReductionSession, ScrollBarDragSetsCountAndPercent) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewMaterial* red = doc.GetMaterialByColor(0x000000FF, true, false);
    Na3DViewTPolyMesh* mesh = addGrid(doc, 12, red);
    const int n = mesh->getTriangleCount();
    // Two triangles per cell: 2 * 12 * 12.
    ASSERT_EQ(n, 288);
    // Taken after the grid is added, so that only the tool's own step is counted.
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形数の削減...")}));
    auto* tool = dynamic_cast<NaPolygonReductionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaPolygonReductionDlg* dialog = tool->dialog();
    EXPECT_EQ(dialog->countEdit->text(), QString::number(n));
    EXPECT_EQ(dialog->percentEdit->text(), QStringLiteral("100%"));
    EXPECT_EQ(mesh->getSubMaterial(0), nullptr) << "sub-materials are off while previewing";
    const NaReductionCounter& counter = dialog->counter();
    // The formula below knows nothing of the single collapse forced when the share truncates to
    // zero. With at least 11 collapses, each position from 10 up gives a whole one (11 * 10 / 100
    // = 1.1).
    ASSERT_GT(counter.collapses(), 10);

    dragSlider(dialog->scrollBar, dialog->scrollBar->width() / 3);
    NaAppSession::settle();
    // How far a third of the width moves the value depends on the style's slider and groove, so
    // the position is read back instead of assumed.
    const int p = dialog->scrollBar->value();
    ASSERT_GT(p, 0);
    // Each collapse removes two triangles, and the share of collapses is truncated. With 140
    // collapses at position 33, 46.2 becomes 46 and 288 - 92 = 196 triangles remain.
    const int expected = n - 2 * static_cast<int>(counter.collapses() * p / 100.0);
    EXPECT_EQ(dialog->countEdit->text(), QString::number(std::max(expected, counter.minimum())));
    // After a scroll the text follows the bar, not the count: position 33 reads 67%, though 196 of
    // 288 is about 68%.
    EXPECT_EQ(dialog->percentEdit->text(), QStringLiteral("%1%").arg(100 - p));
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("reduction_preview.png"));

    // Read while the tool is still current; the test does not touch the dialog after OK.
    const int kept = dialog->countEdit->text().toInt();
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(mesh->getTriangleCount(), kept);
    EXPECT_EQ(mesh->getSolid()->checkConsistency(), "");
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"三角形数の削減");

    // One undo gives back the whole mesh with its sub-material and texture coordinates.
    doc.OnUndo();
    EXPECT_EQ(mesh->getTriangleCount(), n);
    // The very same material object has to come back, not just one of equal colour.
    EXPECT_EQ(mesh->getSubMaterial(0), red);
    ASSERT_NE(mesh->getTexCoords(0, 0), nullptr);
    EXPECT_FLOAT_EQ(mesh->getTexCoords(0, 0)->u[1], 1.0f);
}

TEST(ReductionSession, CancelLeavesTheMeshAsItWas) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewMaterial* red = doc.GetMaterialByColor(0x000000FF, true, false);
    Na3DViewTPolyMesh* mesh = addGrid(doc, 8, red);
    // Copies of the points, not pointers into the solid, which would follow any change made in
    // place and hide it.
    std::vector<Na3DPoint> before;
    for (int i = 0; i < mesh->getSolid()->getPointCount(); ++i)
        before.push_back(*mesh->getSolid()->getPoint(i));
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形数の削減...")}));
    auto* tool = dynamic_cast<NaPolygonReductionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaPolygonReductionDlg* dialog = tool->dialog();
    // Far below the 128 triangles present, so Apply has to stop at the counter's minimum. Cancel
    // then has the strongest reduction to take back.
    dialog->countEdit->setText(QStringLiteral("3"));
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    EXPECT_EQ(dialog->countEdit->text().toInt(), dialog->counter().minimum());
    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    NaAppSession::settle();

    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
    EXPECT_EQ(mesh->getTriangleCount(), 128);
    // Equal sizes are asserted first because the loop uses the old indices on the present solid.
    ASSERT_EQ(mesh->getSolid()->getPointCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(*mesh->getSolid()->getPoint(static_cast<int>(i)), before[i]);
    EXPECT_EQ(mesh->getSubMaterial(0), red);
    ASSERT_NE(mesh->getTexCoords(0, 0), nullptr);
}
