// The control-point tool's sub-modes in the running application, driven through the 図形編集 menu,
// the tool's panels and the front view with the mouse: arranging the selected corners of a cube
// on a line and on a plane picked with three clicks, scaling them, moving one onto a picked
// point, and sizing the falloff cylinder with a drag. Each arrangement or scaling is one step
// that Ctrl+Z takes back after the tool ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/NaVertexMarker.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/TransformSessionSupport.h"
#include "tools/transform/NaMoveCPointHandler.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace move_c_point_app_test_file {

using namespace transform_test;

namespace {

// Clicks a check box of a panel on its indicator (its middle may lie beyond its text).
void tick(QWidget* panel, int id) {
    auto* box = panel->findChild<QCheckBox*>(QString::number(id));
    ASSERT_NE(box, nullptr) << id;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The cube selected as a whole and the control-point tool started from the menu, in picking
// with plain point moves.
NaMoveCPointHandler* startTool(NaAppSession& session, CubeScene& scene) {
    EXPECT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
    EXPECT_TRUE(scene.cube->isSelected());
    EXPECT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("制御点の移動...")}));
    NaAppSession::settle(100);
    auto* tool = dynamic_cast<NaMoveCPointHandler*>(session.manager()->currentHandler());
    if (!tool) return nullptr;
    // The panel opens as it was last left: back to plain moves without a target.
    NaMoveCPointParamDlg* panel = tool->panel();
    if (!panel->modeButton(0)->isChecked()) tools_test::click(panel, 1316);
    if (panel->targetMode()) tick(panel, 1519);
    return tool;
}

// A selection rectangle over the cube's top edge as seen from the front: the four top corners.
void selectTopCorners(CubeScene& scene, NaMoveCPointHandler* tool) {
    dragOn(scene.view, Qt::LeftButton, onView(scene.view, Na3DPoint(-32, 0, 32)),
           onView(scene.view, Na3DPoint(32, 0, 8)));
    ASSERT_EQ(tool->session().selection().size(), 4u);
    for (int n : tool->session().selection())
        ASSERT_EQ(tool->session().markers()[n]->getPosition().z, 15);
}

std::vector<Na3DPoint> verticesOf(Na3DViewFigureBase* f) {
    std::vector<Na3DPoint> v;
    f->getVertices(v);
    return v;
}

// Ends the tool from its menu entry and undoes the last step with Ctrl+Z: the cube is back.
void endAndUndo(NaAppSession& session, CubeScene& scene, const std::vector<Na3DPoint>& start) {
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("制御点の移動...")}));
    EXPECT_NE(session.manager()->getMode(), 27);
    scene.undoByKeys();
    const std::vector<Na3DPoint> back = verticesOf(scene.cube);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], start[i]) << i;
}

}  // namespace

TEST(MoveCPointApp, TopCornersArrangedOnALineAlongX) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    NaMoveCPointHandler* tool = startTool(session, scene);
    ASSERT_NE(tool, nullptr);
    const int steps = doc.GetHistoryPosition();
    selectTopCorners(scene, tool);

    // The line panel replaces the tool's panel and offers the fitted line at once.
    tools_test::click(tool->panel(), 1730);
    NaAppSession::settle();
    NaMoveCPointArrangeOnLineDlg* line = tool->linePanel();
    ASSERT_TRUE(line->isVisible());
    EXPECT_FALSE(tool->panel()->isVisible());
    EXPECT_EQ(session.manager()->markerCount(), 1u) << "the fitted line is shown";
    EXPECT_EQ(session.manager()->getMode(), 27);

    // "X": the line along x through the corners' mean, across their extent.
    tools_test::click(line, 1023);
    const double want[6] = {-15, 0, 15, 15, 0, 15};
    const int ids[6] = {1045, 1048, 1051, 1052, 1054, 1055};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(tools_test::textOf(line, ids[k]).toDouble(), want[k]) << ids[k];
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("cpoint_line_preview.png"));
    tools_test::click(line, 1);
    NaAppSession::settle();

    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(tool->panel()->isVisible());
    EXPECT_EQ(session.manager()->markerCount(), 0u);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"制御点の移動");
    for (int n : tool->session().selection()) {
        const Na3DPoint p = tool->session().markers()[n]->getPosition();
        EXPECT_EQ(std::abs(p.x), 15);
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.z, 15);
    }
    endAndUndo(session, scene, start);
}

TEST(MoveCPointApp, CubeFlattenedOntoAPlanePickedWithThreeClicks) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DView* view = scene.view;
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    NaMoveCPointHandler* tool = startTool(session, scene);
    ASSERT_NE(tool, nullptr);
    const int steps = doc.GetHistoryPosition();
    dragOn(view, Qt::LeftButton, onView(view, Na3DPoint(-32, 0, 32)),
           onView(view, Na3DPoint(32, 0, -32)));
    ASSERT_EQ(tool->session().selection().size(), 8u);

    tools_test::click(tool->panel(), 1729);
    NaAppSession::settle();
    NaMoveCPointArrangeOnPlaneDlg* plane = tool->planePanel();
    ASSERT_TRUE(plane->isVisible());
    EXPECT_EQ(doc.GetHistoryPosition(), steps) << "selecting filed nothing";

    // Three clicks on the front face; a right click takes the second back before it is given
    // again.
    const Na3DPoint picks[3] = {{-8, 0, -8}, {8, 0, -8}, {-8, 0, 8}};
    auto clickAt = [view](const Na3DPoint& p, Qt::MouseButton b) {
        QTest::mouseMove(view, onView(view, p));
        QTest::mouseClick(view, b, {}, onView(view, p));
        NaAppSession::settle();
    };
    clickAt(picks[0], Qt::LeftButton);
    clickAt(picks[1], Qt::LeftButton);
    EXPECT_EQ(plane->pickedCount(), 2);
    clickAt(picks[1], Qt::RightButton);
    EXPECT_EQ(plane->pickedCount(), 1);
    clickAt(picks[1], Qt::LeftButton);
    clickAt(picks[2], Qt::LeftButton);
    EXPECT_EQ(plane->pickedCount(), 0) << "the third point completes the plane";
    EXPECT_EQ(session.manager()->markerCount(), 1u) << "the plane is shown";
    Na3DPoint p[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = plane->point(k);
        EXPECT_NEAR(p[k].x, picks[k].x, 1.5);
        EXPECT_NEAR(p[k].z, picks[k].z, 1.5);
        EXPECT_NEAR(p[k].y, -15, 1e-6) << "on the cube's front face";
    }
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("cpoint_plane_preview.png"));
    tools_test::click(plane, 1);
    NaAppSession::settle();

    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    Na3DPoint n = crossProduct(p[1] - p[0], p[2] - p[0]);
    n.normalize();
    for (const Na3DPoint& v : verticesOf(scene.cube)) EXPECT_NEAR(dotProduct(v - p[0], n), 0, 1e-9);
    EXPECT_TRUE(tool->panel()->isVisible());
    endAndUndo(session, scene, start);
}

TEST(MoveCPointApp, TopCornersScaledByADragAndByTypedFactors) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DView* view = scene.view;
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    NaMoveCPointHandler* tool = startTool(session, scene);
    ASSERT_NE(tool, nullptr);
    const int steps = doc.GetHistoryPosition();
    const QImage before = NaAppSession::grab(view);
    selectTopCorners(scene, tool);

    tools_test::click(tool->panel(), 1762);
    NaAppSession::settle();
    NaMoveCPointExpandDlg* scale = tool->scalePanel();
    ASSERT_TRUE(scale->isVisible());
    EXPECT_EQ(tools_test::textOf(scale, 1020), QStringLiteral("1"));
    EXPECT_EQ(scale->getCentre(), Na3DPoint(0, 0, 15)) << "the corners' centre";

    // A drag of 45 pixels to the right: half the corners' width (30) adds 1 to the X factor.
    Na3DPoint d(0, 0, 0);
    view->getMoveByMouse(d, 45, 0, scale->getCentre());
    const double fx = 1 + 2 * d.x / 30;
    ASSERT_GT(fx, 1.5);
    const QPoint from = onView(view, Na3DPoint(-40, 0, -40));
    dragOn(view, Qt::LeftButton, from, from + QPoint(45, 0));
    EXPECT_NEAR(scale->factors()[0], fx, 1e-9);
    EXPECT_EQ(scale->factors()[2], 1) << "the corners are flat in z";
    EXPECT_NEAR(
        tool->session().markers()[tool->session().selection().front()]->getPosition().x,
        std::copysign(
            15 * fx,
            tool->session().markers()[tool->session().selection().front()]->getPosition().x),
        1e-9);

    // "1", then X = 2 typed and applied.
    tools_test::click(scale, 1621);
    tools_test::type(scale, 1020, QStringLiteral("2"));
    tools_test::click(scale, 1078);
    NaAppSession::settle();
    for (int n : tool->session().selection())
        EXPECT_NEAR(std::abs(tool->session().markers()[n]->getPosition().x), 30, 1e-9);
    const QImage scaled = NaAppSession::grab(view);
    NaAppSession::saveArtifact(scaled, QStringLiteral("cpoint_scaled.png"));
    // Inside the widened top, beside the old cube: the background there gave way to the face.
    const QPoint wider = onView(view, Na3DPoint(24, 0, 13));
    auto differs = [&before, wider](const QImage& img) {
        const QColor a = img.pixelColor(wider), b = before.pixelColor(wider);
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) >
               60;
    };
    EXPECT_TRUE(differs(scaled));
    EXPECT_EQ(doc.GetHistoryPosition(), steps) << "pending until the panel closes";

    tools_test::click(scale, 2);
    NaAppSession::settle();
    EXPECT_FALSE(scale->isVisible());
    EXPECT_TRUE(tool->panel()->isVisible());
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"制御点の移動");
    endAndUndo(session, scene, start);
    EXPECT_FALSE(differs(NaAppSession::grab(view)));
}

TEST(MoveCPointApp, CornerMovedOntoAPickedPointAndFalloffSizedByADrag) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    NaMoveCPointHandler* tool = startTool(session, scene);
    ASSERT_NE(tool, nullptr);
    NaMoveCPointParamDlg* panel = tool->panel();
    const int steps = doc.GetHistoryPosition();
    NaAppSession::settle(100);
    const int builds = manager->sceneBuildCount();

    // "指定の点に移動": a drag from the front top right corner ends on the front face's middle,
    // where the corner lands exactly.
    tick(panel, 1519);
    ASSERT_TRUE(panel->targetMode());
    const QPoint target = onView(view, Na3DPoint(0, 0, 0));
    Na3DPoint expected, normal;
    int figure = -1, element = -1;
    ASSERT_TRUE(view->Get3DPointByMouse(expected, normal, figure, element, target.x(), target.y()));
    dragOn(view, Qt::LeftButton, onView(view, Na3DPoint(15, 0, 15)), target);
    ASSERT_EQ(tool->session().selection().size(), 1u);
    const Na3DPoint landed = tool->session().anchorPosition();
    EXPECT_NEAR(landed.x, expected.x, 1e-9);
    EXPECT_NEAR(landed.y, expected.y, 1e-9);
    EXPECT_NEAR(landed.z, expected.z, 1e-9);
    EXPECT_NEAR(panel->moveEdit(0)->text().toDouble(), expected.x - 15, 1e-9);
    EXPECT_EQ(manager->sceneBuildCount(), builds) << "moving points rebuilds no draw list";
    tick(panel, 1519);
    NaAppSession::saveArtifact(NaAppSession::grab(view), QStringLiteral("cpoint_to_point.png"));

    // "大域変形" files the move; "範囲の指定" and a drag size the cylinder from the view's extent.
    tools_test::click(panel, 1317);
    EXPECT_TRUE(tool->session().selection().empty());
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    tick(panel, 1332);
    ASSERT_TRUE(panel->rangeMode());
    std::wstring prompt;
    tool->getPrompt(prompt);
    EXPECT_EQ(prompt, L"ドラッグ：影響を受ける領域の大きさを指定します。");
    const QPoint a = onView(view, Na3DPoint(-60, 0, -60));
    dragOn(view, Qt::LeftButton, a, a + QPoint(120, 80));
    double w = 0, h = 0;
    view->frame->getViewSize(w, h);
    EXPECT_NEAR(panel->axisLength(), 120.0 / view->clientWidth() * w, 1e-9);
    EXPECT_NEAR(panel->radius(), 80.0 / view->clientHeight() * h * 0.5, 1e-9);
    EXPECT_FALSE(panel->rangeMode());
    EXPECT_TRUE(tool->session().selection().empty()) << "sizing selects nothing";
    tools_test::click(panel, 1316);
    endAndUndo(session, scene, start);
}

// A click selects a corner; X = 5 applied three times moves it by 5, 10 and 15 in one step,
// "0" puts it back; a Shift click adds the opposite corner and gathering puts both on their
// middle as one step.
TEST(MoveCPointApp, TypedMovesRepeatAndGatheringIsOneStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DView* view = scene.view;
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    NaMoveCPointHandler* tool = startTool(session, scene);
    ASSERT_NE(tool, nullptr);
    NaMoveCPointParamDlg* panel = tool->panel();
    const int steps = doc.GetHistoryPosition();
    const QPoint corner = onView(view, Na3DPoint(15, 0, 15));
    QTest::mouseMove(view, corner);
    QTest::mouseClick(view, Qt::LeftButton, {}, corner);
    NaAppSession::settle();
    ASSERT_EQ(tool->session().selection().size(), 1u);
    const Na3DPoint picked = tool->session().anchorPosition();
    EXPECT_EQ(picked, Na3DPoint(15, -15, 15)) << "the nearer of the two corners behind the click";

    tools_test::type(panel, 1170, QStringLiteral("5"));
    for (double want : {5.0, 10.0, 15.0}) {
        tools_test::click(panel, 1333);
        EXPECT_EQ(tool->session().anchorPosition(), picked + Na3DPoint(want, 0, 0));
        EXPECT_EQ(tools_test::textOf(panel, 1170).toDouble(), want);
    }
    tools_test::click(panel, 1621);
    EXPECT_EQ(tool->session().anchorPosition(), picked);
    EXPECT_FALSE(panel->findChild<QAbstractButton*>(QStringLiteral("1621"))->isEnabled());

    // "座標表示": the fields show where the corner is; a typed X is where it goes, and Apply
    // again moves it on by the same step.
    tick(panel, 1488);
    ASSERT_TRUE(panel->showsCoordinates());
    EXPECT_EQ(panel->findChild<QGroupBox*>(QStringLiteral("1487"))->title(),
              QStringLiteral("座標"));
    EXPECT_EQ(tools_test::textOf(panel, 1172).toDouble(), 15);
    tools_test::type(panel, 1170, QStringLiteral("20"));
    tools_test::click(panel, 1333);
    EXPECT_EQ(tool->session().anchorPosition(), Na3DPoint(20, -15, 15));
    tools_test::click(panel, 1333);
    EXPECT_EQ(tool->session().anchorPosition(), Na3DPoint(25, -15, 15));
    EXPECT_EQ(tools_test::textOf(panel, 1170).toDouble(), 25);
    tools_test::click(panel, 1621);
    EXPECT_EQ(tool->session().anchorPosition(), picked);
    tick(panel, 1488);

    // Shift adds the lower left corner; gathering needs two points.
    auto* gather = panel->findChild<QAbstractButton*>(QStringLiteral("1731"));
    ASSERT_NE(gather, nullptr);
    EXPECT_FALSE(gather->isEnabled());
    const QPoint other = onView(view, Na3DPoint(-15, 0, -15));
    QTest::mouseMove(view, other);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, other);
    NaAppSession::settle();
    ASSERT_EQ(tool->session().selection().size(), 2u);
    EXPECT_EQ(doc.GetHistoryPosition(), steps) << "a move back to the start files nothing";
    ASSERT_TRUE(gather->isEnabled());
    tools_test::click(panel, 1731);
    NaAppSession::settle();
    EXPECT_TRUE(tool->session().selection().empty());
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    int atMiddle = 0;
    for (const Na3DPoint& v : verticesOf(scene.cube))
        if (v == Na3DPoint(0, -15, 0)) ++atMiddle;
    EXPECT_EQ(atMiddle, 2);
    endAndUndo(session, scene, start);
}

TEST(MoveCPointApp, LengthPanelKeepsItsCollapsedStateForTheNextUse) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    auto openPanel = [&session]() -> QWidget* {
        EXPECT_TRUE(
            session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("長さの測定...")}));
        NaAppSession::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QStringLiteral("260")) return w;
        return nullptr;
    };
    QWidget* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    auto* plane = panel->findChild<QLineEdit*>(QStringLiteral("1361"));
    ASSERT_NE(plane, nullptr);
    const bool wasShown = plane->isVisible();
    tools_test::click(panel, 1061);
    EXPECT_NE(plane->isVisible(), wasShown);
    tools_test::click(panel, 2);
    NaAppSession::settle();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QLineEdit*>(QStringLiteral("1361"))->isVisible(), wasShown);
    tools_test::click(panel, 1061);
    tools_test::click(panel, 2);
}

}  // namespace move_c_point_app_test_file
