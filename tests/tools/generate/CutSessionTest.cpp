// The cut and edge slit tools in the running application: cut lines clicked in the plan view;
// the pieces of one cut are cut again by the next; undo inside the tool stops at its first cut
// and the targets follow it, so a cut after an undo still reaches the right figures.
#include <gtest/gtest.h>

#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/generate/NaCutHandler.h"
#include "tools/generate/ui/NaCutDlg.h"

using namespace generate_test;

namespace {

Na3DViewTPolyMesh* addGrid(CTalvixDoc& doc, int n) {
    auto* solid = new NaTPolyMesh();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = i, y = j;
            solid->addTriangle(Na3DTriangle({x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}), 0);
            solid->addTriangle(Na3DTriangle({x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}), 0);
        }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    return addFigure(doc, mesh);
}

int triangleTotal(CTalvixDoc& doc) {
    int n = 0;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) n += m->getTriangleCount();
    return n;
}

void drawLine(Na3DView* view, const Na3DPoint& a, const Na3DPoint& b) {
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, a));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, b));
}

}  // namespace

TEST(CutSession, PiecesAreCutAgainAndFollowUndo) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* mesh = addGrid(doc, 4);
    mesh->setSelected(true);
    Na3DView* view = planView(manager, -1, 5, -1, 5, 1.0);
    NaAppSession::settle(200);
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("切断...")}));
    auto* tool = dynamic_cast<NaCutHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaCutDlg* dialog = tool->dialog();
    EXPECT_FALSE(dialog->cutButton->isEnabled());

    // A second click within 3 pixels adds nothing; a right click takes the last point back.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {2.3, -0.5, 0}));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {2.3, -0.5, 0}) + QPoint(2, 1));
    EXPECT_EQ(tool->pointCount(), 1);
    QTest::mouseClick(view, Qt::RightButton, {}, widgetPoint(view, {2.3, -0.5, 0}));
    EXPECT_EQ(tool->pointCount(), 0);

    drawLine(view, {2.3, -0.5, 0}, {2.3, 4.5, 0});
    EXPECT_TRUE(dialog->cutButton->isEnabled());
    QTest::mouseClick(dialog->cutButton, Qt::LeftButton);
    NaAppSession::settle();
    const size_t afterFirst = doc.m_figures.size();
    EXPECT_GE(afterFirst, 2u) << "the mesh is in pieces";
    EXPECT_EQ(tool->targets().size(), afterFirst);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"切断");
    EXPECT_FALSE(dialog->cutButton->isEnabled());

    // Undo inside the tool: the mesh is whole again and is the target once more.
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    ASSERT_EQ(tool->targets().size(), 1u);
    EXPECT_EQ(tool->targets()[0], doc.m_figures[0]);
    EXPECT_FALSE(doc.CanUndo()) << "undo stops at the tool's first cut";

    // A cut across both directions after the undo reaches the restored mesh.
    drawLine(view, {-0.5, 2.3, 0}, {4.5, 2.3, 0});
    QTest::mouseClick(dialog->cutButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_GE(doc.m_figures.size(), 2u);
    for (Na3DViewFigureBase* f : tool->targets())
        EXPECT_NE(std::find(doc.m_figures.begin(), doc.m_figures.end(), f), doc.m_figures.end());
    drawLine(view, {1.3, -0.5, 0}, {1.3, 4.5, 0});
    QTest::mouseClick(dialog->cutButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_GE(doc.m_figures.size(), 4u) << "both pieces were cut again";
    EXPECT_EQ(triangleTotal(doc) >= 32, true);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()), QStringLiteral("cut.png"));

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("切断...")}));
    EXPECT_EQ(manager->getMode(), 0);
}

TEST(CutSession, EdgeSlitOnTheCrossedEdges) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* mesh = addGrid(doc, 3);
    mesh->setSelected(true);
    Na3DView* view = planView(manager, -1, 4, -1, 4, 1.0);
    NaAppSession::settle(200);
    const int stepsBefore = doc.GetHistoryPosition();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("辺の切断...")}));
    auto* tool = dynamic_cast<NaCutHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    drawLine(view, {1.4, -0.5, 0}, {1.4, 3.5, 0});
    QTest::mouseDClick(view, Qt::LeftButton, {}, widgetPoint(view, {1.4, 3.5, 0}));
    NaAppSession::settle();
    EXPECT_GT(mesh->getTriangleCount(), 18);
    EXPECT_EQ(mesh->getSolid()->checkConsistency(), "");
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"辺の切断");
}
