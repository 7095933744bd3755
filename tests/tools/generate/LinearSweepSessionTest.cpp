// The linear extrusion tool in the running application: the zero vector refused on first use,
// the vector clicked in the plan view and taken from the 3D cursor, divisions typed, OK; the
// closed solid with both faces filed as one step "直線押し出し".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"
#include "tools/generate/NaLinearSweepHandler.h"
#include "tools/generate/ui/NaLinearSweepDlg.h"
#include "view/NaArrowDrawObject.h"

using namespace generate_test;

TEST(LinearSweepSession, ClosedSquareAlongTheCursorAxis) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    NaPolyLine square;
    square.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    auto* source = addFigure(doc, new Na3DViewPolyLine(square, doc.m_materials[0]));
    source->setSelected(true);
    Na3DView* view = planView(manager, -2, 6, -2, 6, 1.0);
    NaAppSession::settle(200);

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("直線押し出し...")}));
    auto* tool = dynamic_cast<NaLinearSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaLinearSweepDlg* dialog = tool->dialog();
    EXPECT_TRUE(dialog->topCheck->isEnabled());
    EXPECT_EQ(dialog->divisionsEdit->text(), QStringLiteral("1"));
    const int stepsBefore = doc.GetHistoryPosition();

    // First use: the vector is zero, and OK says so.
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.last(),
              QStringLiteral("押し出す方向には、長さが0より大きいベクトルを指定して下さい。"));
    EXPECT_EQ(manager->currentHandler(), tool);

    // Two clicks give the vector; a right click between would have forgotten the start.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    EXPECT_TRUE(dialog->waitsForEndPoint());
    QTest::mouseClick(view, Qt::RightButton, {}, widgetPoint(view, {3, 1, 0}));
    EXPECT_FALSE(dialog->waitsForEndPoint());
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {4, 1, 0}));
    dialog->setCompact(false);
    EXPECT_EQ(dialog->vectorEdits[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(tool->arrow()->m_segment.getPoint1(), Na3DPoint(4, 1, 0));

    // The 3D cursor's Z axis (unrotated, 20 high) replaces it.
    QTest::mouseClick(dialog->cursorButton, Qt::LeftButton);
    EXPECT_EQ(dialog->vectorEdits[2]->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog->vectorEdits[0]->text(), QStringLiteral("0"));
    dialog->divisionsEdit->setFocus();
    dialog->divisionsEdit->selectAll();
    QTest::keyClicks(dialog->divisionsEdit, QStringLiteral("2"));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle(100);

    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* solid = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getSolid()->getTriangleCount(), 20);
    EXPECT_EQ(solid->getSolid()->checkConsistency(true), "");
    EXPECT_NEAR(std::fabs(signedVolume(*solid->getSolid())), 2 * 2 * 20, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"直線押し出し");
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("linear_sweep_result.png"));

    // The next use brings the vector back, with one division again.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("直線押し出し...")}));
    tool = dynamic_cast<NaLinearSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog()->vectorEdits[2]->text(), QStringLiteral("20"));
    EXPECT_EQ(tool->dialog()->divisionsEdit->text(), QStringLiteral("1"));
    QTest::mouseClick(tool->dialog()->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
}
