// The revolution tool in the running application, driven with the mouse and keys only: a closed
// rectangle picked with a click, the axis clicked on the grid, the divisions typed, OK; one
// closed mesh of the inscribed-polygon volume filed as one step, taken back by Ctrl+Z.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "tools/generate/NaRevolutionHandler.h"
#include "tools/generate/ui/NaRevolutionDlg.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace revolution_session_test_file {

using namespace generate_test;

namespace {

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Runs `act` on the selection-before-command dialog once the command opens it.
void whenSelectionIsAsked(std::function<void(NaSelectionBeforeCommandDlg*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<NaSelectionBeforeCommandDlg*>(w); d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(d);
                return;
            }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the command did not ask for a selection";
        }
    });
    timer->start();
}

}  // namespace

TEST(RevolutionSession, RectangleRevolvedAboutClickedAxis) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();

    NaPolyLine rectangle;
    rectangle.setPoints({{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}});
    auto* source = addFigure(doc, new Na3DViewPolyLine(rectangle, doc.m_materials[0]));
    Na3DView* view = planView(manager, -2, 3, -2, 3, 1.0);
    NaAppSession::settle(200);

    // Nothing is selected: the command first asks for its figures, and a click on the
    // rectangle's lower edge picks it before OK confirms.
    bool waited = false;
    whenSelectionIsAsked([&](NaSelectionBeforeCommandDlg* ask) {
        waited = true;
        QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {0.5, 1, 0}));
        NaAppSession::settle();
        QTest::mouseClick(ask->okButton, Qt::LeftButton);
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("回転押し出し...")}));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(source->isSelected());
    // The selection is a step of its own; the tool adds exactly one more.
    const int stepsBefore = doc.GetHistoryPosition();
    auto* tool = dynamic_cast<NaRevolutionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(manager->getMode(), 65);
    NaRevolutionDlg* dialog = tool->dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->endFacesCheck->isEnabled()) << "a closed polyline may get end faces";

    // Two clicks on grid points set the axis; the arrow follows it.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {0, 0, 0}));
    EXPECT_EQ(dialog->twoClickState(), 1);
    QTest::mouseMove(view, widgetPoint(view, {0.6, 0.3, 0}));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 0, 0}));
    EXPECT_EQ(dialog->twoClickState(), 0);
    ASSERT_NE(tool->arrow(), nullptr);
    EXPECT_EQ(tool->arrow()->m_segment.getPoint0(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(tool->arrow()->m_segment.getPoint1(), Na3DPoint(1, 0, 0));
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("revolution_axis.png"));

    typeInto(dialog->divisionsEdit, QStringLiteral("64"));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle(200);

    EXPECT_EQ(manager->getMode(), 0) << "OK ends the tool";
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* made = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isSelected());
    EXPECT_TRUE(source->isSelected()) << "the source stays selected";
    EXPECT_EQ(made->getMaterial(), source->getMaterial());
    const NaTPolyMesh& mesh = *made->getSolid();
    EXPECT_EQ(mesh.checkConsistency(true), "");
    EXPECT_EQ(mesh.getTriangleCount(), 4 * 64 * 2) << "a full turn has no end faces";
    const int n = 64;
    const double expected = 3 * NaPi * n * std::sin(2 * NaPi / n) / (2 * NaPi);
    EXPECT_NEAR(std::fabs(signedVolume(mesh)), expected, expected * 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"回転押し出し");
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("revolution_result.png"));

    // Ctrl+Z in the main window takes the mesh back.
    session.frame()->activateWindow();
    QTest::keyClick(session.frame(), Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle(100);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
}

TEST(RevolutionSession, ZeroAxisIsRefusedAndCancelLeavesNoStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* seg =
        addFigure(doc, new Na3DViewSegment(Na3DSegment({0, 1, 0}, {1, 1, 0}), doc.m_materials[0]));
    seg->setSelected(true);
    NaRevolutionValues::remembered().direction[0] = 0;
    NaRevolutionValues::remembered().direction[1] = 0;
    NaRevolutionValues::remembered().direction[2] = 0;
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("回転押し出し...")}));
    auto* tool = dynamic_cast<NaRevolutionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaRevolutionDlg* dialog = tool->dialog();
    EXPECT_FALSE(dialog->endFacesCheck->isEnabled()) << "no closed polyline among the sources";

    // No direction yet: the message, and the tool stays.
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.last(),
              QStringLiteral("回転軸方向には、長さが0より大きいベクトルを指定して下さい。"));
    EXPECT_EQ(manager->currentHandler(), tool);

    // Two clicks on the same grid point give no direction either.
    Na3DView* view = planView(manager, -2, 3, -2, 3, 1.0);
    NaAppSession::settle(100);
    const int shown = session.messages.size();
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    EXPECT_EQ(dialog->twoClickState(), 0);
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    EXPECT_EQ(session.messages.size(), shown + 1);
    EXPECT_EQ(doc.m_figures.size(), 1u);

    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
    EXPECT_EQ(doc.m_figures.size(), 1u);
}

TEST(RevolutionSession, RememberedValuesAndTheCursorAxis) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* point = addFigure(doc, new Na3DViewPoint(Na3DPoint(2, 0, 0), doc.m_materials[0]));
    point->setSelected(true);

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("回転押し出し...")}));
    auto* tool = dynamic_cast<NaRevolutionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaRevolutionDlg* dialog = tool->dialog();
    dialog->setCollapsed(false);
    // The 3D cursor's Z extent becomes the axis: the default cursor stands at the origin, 20 high.
    QTest::mouseClick(dialog->cursorButton, Qt::LeftButton);
    EXPECT_EQ(tool->arrow()->m_segment.getPoint0(), Na3DPoint(0, 0, -10));
    EXPECT_EQ(tool->arrow()->m_segment.getPoint1(), Na3DPoint(0, 0, 10));
    typeInto(dialog->angleEdit, QStringLiteral("180"));
    typeInto(dialog->divisionsEdit, QStringLiteral("6"));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* arc = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[1]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->polyline().getSegmentCount(), 6);
    EXPECT_FALSE(arc->polyline().isClosed());

    // The next use starts from what OK stored, expanded as it was left.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("回転押し出し...")}));
    tool = dynamic_cast<NaRevolutionHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->dialog()->isCollapsed());
    EXPECT_EQ(tool->dialog()->angleEdit->text(), QStringLiteral("180"));
    EXPECT_EQ(tool->dialog()->divisionsEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(tool->dialog()->directionEdits[2]->text(), QStringLiteral("20"));
    // The command again ends the tool.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("回転押し出し...")}));
    EXPECT_EQ(manager->getMode(), 0);
}

}  // namespace revolution_session_test_file
