// The sweep tool in the running application: sections selected beforehand, the path clicked in
// the plan view, OK; the swept figures filed as one step "挿引" and the earlier selection back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/generate/NaSweepHandler.h"
#include "tools/generate/ui/NaSweepDlg.h"

using namespace generate_test;

TEST(SweepSession, SquareAndPointAlongAClickedPath) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();

    // A closed square section around the path's start, a point, and the path itself.
    NaPolyLine square;
    square.setPoints({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}, {0, -1, -1}});
    auto* section = addFigure(doc, new Na3DViewPolyLine(square, doc.m_materials[0]));
    auto* point = addFigure(doc, new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.m_materials[0]));
    point->setRadius(0.25f);
    NaPolyLine pathLine;
    pathLine.setPoints({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {8, 4, 0}});
    auto* path = addFigure(doc, new Na3DViewPolyLine(pathLine, doc.m_materials[0]));
    section->setSelected(true);
    point->setSelected(true);
    Na3DView* view = planView(manager, -2, 10, -2, 6, 1.0);
    NaAppSession::settle(200);

    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("経路に沿った押し出し...")}));
    auto* tool = dynamic_cast<NaSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaSweepDlg* dialog = tool->dialog();
    EXPECT_FALSE(section->isSelected()) << "the sections step back while paths are picked";
    EXPECT_FALSE(dialog->okButton->isEnabled());
    EXPECT_TRUE(dialog->endFacesCheck->isEnabled());
    const int stepsBefore = doc.GetHistoryPosition();

    // Clicking the path selects it and enables OK.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {6, 4, 0}));
            NaAppSession::settle();
            return path->isSelected();
        },
        10000));
    EXPECT_TRUE(dialog->okButton->isEnabled());
    // The box itself, at the left of the stretched control.
    QTest::mouseClick(dialog->endFacesCheck, Qt::LeftButton, {},
                      QPoint(8, dialog->endFacesCheck->height() / 2));
    EXPECT_TRUE(dialog->endFacesCheck->isChecked());
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle(100);

    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 5u);
    auto* tube = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[3]);
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->getSolid()->getTriangleCount(), 4 * 3 * 2 + 2 + 2);
    EXPECT_EQ(tube->getSolid()->checkConsistency(true), "");
    auto* trace = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[4]);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->polyline().getSegmentCount(), 3);
    EXPECT_FLOAT_EQ(trace->getRadius(), 0.25f);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"挿引");
    EXPECT_TRUE(section->isSelected() && point->isSelected()) << "the earlier selection is back";
    EXPECT_FALSE(path->isSelected());
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("sweep_result.png"));

    // The next use remembers the end-face check; Cancel files nothing.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("経路に沿った押し出し...")}));
    tool = dynamic_cast<NaSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->dialog()->endFacesCheck->isChecked());
    EXPECT_EQ(tool->dialog()->scaleEdit->text(), QStringLiteral("1"));
    // OK without a path (the button is normally disabled): the message, the tool stays.
    tool->dialog()->accept();
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.last(),
              QStringLiteral("挿引する経路となる線分、ポリライン、曲線を指定して下さい。"));
    EXPECT_EQ(manager->currentHandler(), tool);
    QTest::mouseClick(tool->dialog()->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(doc.m_figures.size(), 5u);
}

// A point swept along a curve gives a curve that keeps the point's rendering radius, as a point
// swept along a polyline gives a polyline that keeps it.
TEST(SweepSession, PointAlongACurveKeepsItsRadius) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();

    auto* point = addFigure(doc, new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.m_materials[0]));
    point->setRadius(0.4f);
    std::vector<Na3DHPoint> pts{{0, 0, 0, 1}, {2, 1, 0, 1}, {4, -1, 0, 1}, {6, 0, 0, 1}};
    auto* path = addFigure(
        doc, new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, pts, 3, false),
                                    doc.m_materials[0]));
    point->setSelected(true);
    NaAppSession::settle(100);

    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("経路に沿った押し出し...")}));
    auto* tool = dynamic_cast<NaSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    path->setSelected(true);
    tool->dialog()->accept();
    NaAppSession::settle(100);

    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 3u);
    auto* trace = dynamic_cast<Na3DViewNurbsCurve*>(doc.m_figures[2]);
    ASSERT_NE(trace, nullptr);
    EXPECT_FLOAT_EQ(trace->m_renderRadius, 0.4f);
    EXPECT_EQ(lastStepName(doc), L"挿引");
}
