// The loft tool in the running application: curves selected beforehand come in order along
// their centres and "完了" files one surface; curves picked in the view one by one, with the
// closed-surface minimum and a failed "完了" that leaves the list as it was.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "figures/NaAppSession.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/generate/NaLoftHandler.h"
#include "tools/generate/ui/NaLoftDlg.h"

using namespace generate_test;

namespace {

// A straight cubic along x at height y in the XY plane.
Na3DViewNurbsCurve* addLine(CTalvixDoc& doc, double y) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < 4; ++i) pts.emplace_back(i * 2.0, y, 0, 1);
    auto* curve = new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, pts, 3, false);
    return addFigure(doc, new Na3DViewNurbsCurve(curve, doc.m_materials[0]));
}

}  // namespace

TEST(LoftSession, SelectedCurvesInTheirProposedOrder) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* far = addLine(doc, 5);
    auto* near = addLine(doc, 0);
    auto* middle = addLine(doc, 2);
    for (auto* c : {far, near, middle}) c->setSelected(true);
    NaLoftDlg::rememberedClosed() = false;

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("ロフト...")}));
    auto* tool = dynamic_cast<NaLoftHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    const std::vector<int> forward{1, 2, 0}, backward{0, 2, 1};
    EXPECT_TRUE(tool->sections() == forward || tool->sections() == backward);
    EXPECT_EQ(tool->dialog()->countEdit->text(), QStringLiteral("3"));
    EXPECT_TRUE(tool->dialog()->okButton->isEnabled());
    EXPECT_FALSE(far->isSelected()) << "the selection steps back while the tool runs";
    const int stepsBefore = doc.GetHistoryPosition();

    QTest::mouseClick(tool->dialog()->okButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 4u);
    auto* surface = dynamic_cast<Na3DViewNurbsSurface*>(doc.m_figures[3]);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->surface()->getControlPointCount(0), 4);
    EXPECT_EQ(surface->getMaterial(), doc.m_materials[0]);
    EXPECT_FALSE(surface->isSelected());
    EXPECT_TRUE(far->isSelected() && near->isSelected() && middle->isSelected());
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"ロフト");
}

TEST(LoftSession, PickedCurvesAndRefusedFinishes) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* a = addLine(doc, 0);
    auto* b = addLine(doc, 3);
    Na3DView* view = planView(manager, -1, 7, -1, 4, 1.0);
    NaAppSession::settle(200);
    NaLoftDlg::rememberedClosed() = false;

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("ロフト...")}));
    auto* tool = dynamic_cast<NaLoftHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaLoftDlg* dialog = tool->dialog();
    EXPECT_FALSE(dialog->okButton->isEnabled());
    const int stepsBefore = doc.GetHistoryPosition();

    // One curve picked, none listed: "完了" refuses, and a second try finds the list unchanged.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {3, 0, 0}));
            NaAppSession::settle();
            return tool->currentCurve() == 0;
        },
        10000));
    EXPECT_TRUE(a->isSelected()) << "the current curve shows selected";
    EXPECT_EQ(dialog->countEdit->text(), QStringLiteral("1"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialog->accept();
        EXPECT_EQ(session.messages.last(),
                  QStringLiteral("曲面の元となる一連の曲線を指定して下さい。"));
        EXPECT_TRUE(tool->sections().empty()) << attempt;
        EXPECT_EQ(tool->currentCurve(), 0);
    }

    // "次へ", then the second curve: with "閉じた曲面を作成" two curves are too few.
    QTest::mouseClick(dialog->nextButton, Qt::LeftButton);
    EXPECT_EQ(tool->sections(), std::vector<int>{0});
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {3, 3, 0}));
    NaAppSession::settle();
    EXPECT_EQ(tool->currentCurve(), 1);
    EXPECT_TRUE(b->isSelected());
    dialog->closedCheck->setChecked(true);
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    EXPECT_EQ(session.messages.last(),
              QStringLiteral("閉じた曲面の場合は、二本以上の曲線を選択してください。"));
    EXPECT_EQ(doc.m_figures.size(), 2u);

    // "前へ" drops the current curve and takes the listed one back.
    QTest::mouseClick(dialog->previousButton, Qt::LeftButton);
    EXPECT_TRUE(tool->sections().empty());
    EXPECT_EQ(tool->currentCurve(), 0);
    EXPECT_FALSE(b->isSelected());

    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
    EXPECT_FALSE(a->isSelected());
    NaLoftDlg::rememberedClosed() = false;
}
