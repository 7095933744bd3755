// The move/rotate and scale tools in the running application: a click selects a mesh, the
// 図形編集 menu starts the tool, a drag in the front view moves the mesh by what the view makes of
// the drag, ending the tool files one step and Ctrl+Z brings the mesh and its pixels back.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaInputStringDlg.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/mesh/MeshTestUtil.h"
#include "document/NaVertexMarker.h"
#include "tools/transform/NaMeasureHandlers.h"
#include "tools/transform/NaMoveCPointHandler.h"
#include "tools/transform/NaMoveObjectsByTwoPointsHandler.h"
#include "view/NaArrowDrawObject.h"
#include "tools/transform/NaObjectExRdHandler.h"
#include "tools/transform/NaObjectMoveHandler.h"
#include "tools/transform/NaRotObjectsBy3PointsHandler.h"
#include "tools/transform/NaRotateByMouseIndicateHandler.h"
#include "tools/TransformSessionSupport.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace transform_session_test_file {

using namespace mesh_test;

using namespace transform_test;

// The expected move is not a fixed number: it is what the view itself makes of the same 120
// pixels, so the test holds at whatever zoom the scene has. The drag, one press of 適用 and the end
// of the tool then have to add up to a single history step that a single undo takes back.
TEST(TransformSession, DragInTheFrontViewMovesTheSelectedMeshAsOneStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;

    // Both the picture and the centre are taken before the tool starts; the later checks of the
    // move and of the undo compare against these two.
    const QImage before = NaAppSession::grab(view);
    const Na3DPoint startCentre = boxCentre(scene.cube);

    // Nothing is selected: the command waits for the selection, which a click makes.
    selectDuringWait(manager, view, onView(view, Na3DPoint(-8, 0, -8)));
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    // The timer from selectDuringWait fires from the event loop, so events have to run here before
    // the cube can be clicked, the wait confirmed and the tool entered.
    NaAppSession::settle(100);
    ASSERT_TRUE(scene.cube->isSelected());
    // Read after the selection wait, so that the count below covers what the tool files and
    // nothing the selection may have done.
    const int steps = doc.GetHistoryPosition();
    // 11 is the mode the manager reports while this tool runs; the same number tells further down
    // that the tool has ended.
    ASSERT_EQ(manager->getMode(), 11);
    auto* tool = dynamic_cast<NaObjectMoveHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaObjectMoveDlg* panel = tool->panel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("図形の移動/回転"));

    // What the view makes of a drag of 120 pixels to the right, for the figure centre.
    Na3DPoint expected(0, 0, 0);
    // The figure centre is the reference point of the conversion from pixels to model units, so it
    // has to be the centre from before the drag.
    view->getMoveByMouse(expected, 120, 0, startCentre);
    // The cube spans -15 to 15 in x. A move of more than 31 puts its new left side beyond 16,
    // which leaves a gap to the old right side at 15 and makes the pixel checks of the old and new
    // place unambiguous.
    ASSERT_GT(expected.x, 31) << "the drag must take the cube clear of its old place";
    // The press lands on empty space, well outside the cube's -15 to 15: the tool moves the
    // selected figures wherever the drag begins.
    const QPoint from = onView(view, Na3DPoint(-60, 0, -60));
    dragOn(view, Qt::LeftButton, from, from + QPoint(120, 0));

    const Na3DPoint moved = boxCentre(scene.cube);
    EXPECT_NEAR(moved.x - startCentre.x, expected.x, 1e-9);
    EXPECT_NEAR(moved.y - startCentre.y, expected.y, 1e-9);
    EXPECT_NEAR(moved.z - startCentre.z, expected.z, 1e-9);
    // The panel shows the move with eight significant digits and holds it whole.
    EXPECT_EQ(panel->moveEdit(0)->text(), QString::asprintf("%-.8g", expected.x + 5e-14));
    // exactReal gives the value behind the shown text. Reading the text back would lose what lies
    // past the eighth digit.
    EXPECT_NEAR(panel->moveEdit(0)->exactReal(), expected.x, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), steps) << "nothing is filed while the tool runs";

    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(after, QStringLiteral("transform_move_drag.png"));
    // The old probe is the point where CubeScene read the face colour. The new probe is the same
    // spot of the face carried along by the move, so both stay off the diagonal on which a
    // selected mesh draws an edge.
    const Na3DPoint oldInside(-10, 0, -4), newInside = expected + oldInside;
    EXPECT_TRUE(scene.drawn(before, oldInside));
    EXPECT_FALSE(scene.drawn(after, oldInside)) << "the old place is empty";
    EXPECT_TRUE(scene.drawn(after, newInside)) << "the cube shows at its new place";

    // 適用 moves by the fields once more: by the whole move, not by its eight shown digits.
    auto* apply = panel->findChild<QPushButton*>(QStringLiteral("1078"));
    // The button is looked up by its object name, so a null here means the panel has no child of
    // that name.
    ASSERT_NE(apply, nullptr);
    apply->click();
    NaAppSession::settle();
    const Na3DPoint twice = boxCentre(scene.cube);
    // With fields that were not retyped, 適用 adds the same step again, giving twice the move. The
    // tolerance tells the whole value from the shown one: for a move between 31 and 100, eight
    // digits leave six decimals, an error of up to 5e-7, which is 500 times the 1e-9 allowed here.
    EXPECT_NEAR(twice.x - startCentre.x, 2 * expected.x, 1e-9);
    EXPECT_NEAR(twice.z - startCentre.z, 2 * expected.z, 1e-9);

    // The command again ends the tool: one step.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    EXPECT_NE(manager->getMode(), 11);
    // The drag and the press of 適用 changed the mesh separately, yet the history grows by one.
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"図形の移動／回転");

    // One Ctrl+Z has to take back the drag and the applied move together, so the centre returns to
    // the start and not to the place after the drag.
    scene.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    const Na3DPoint back = boxCentre(scene.cube);
    EXPECT_NEAR(back.x, startCentre.x, 1e-9);
    EXPECT_NEAR(back.z, startCentre.z, 1e-9);
    const QImage undone = NaAppSession::grab(view);
    NaAppSession::saveArtifact(undone, QStringLiteral("transform_move_undone.png"));
    EXPECT_TRUE(scene.drawn(undone, oldInside));
    EXPECT_FALSE(scene.drawn(undone, newInside));
}

// The second 適用 leaves the typed factor unchanged, so the step less one is added again: 2 + (2 -
// 1) = 3, not 2 * 2 = 4. The cube of side 30 therefore ends 90 wide in x, measured from its
// original size.
TEST(TransformSession, ScalePanelAppliesTypedFactorsAndRepeats) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    // The cube is selected directly, so the command finds a selection and the tool can be fetched
    // right after the menu click, without a selection wait.
    scene.cube->setSelected(true);
    const int steps = doc.GetHistoryPosition();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("拡大/縮小...")}));
    auto* tool = dynamic_cast<NaObjectExRdHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaObjectExRdDlg* panel = tool->panel();
    // Factor 2 in X, typed and applied, then Apply again: 3.
    panel->factorEdit(0)->selectAll();
    // The field's old text was selected first, so the typed 2 replaces it instead of being added
    // to its digits.
    QTest::keyClicks(panel->factorEdit(0), QStringLiteral("2"));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("適用")));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("適用")));
    NaAppSession::settle();
    double mx, my, mz, nx, ny, nz;
    // getBoundingBox gives the three maxima first and then the three minima, which is why the
    // widths below are mx - nx and mz - nz.
    scene.cube->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_NEAR(mx - nx, 90, 1e-6);
    // Z kept its factor of 1, so its width stays 30 while x grows.
    EXPECT_NEAR(mz - nz, 30, 1e-6);
    // The panel writes the accumulated factor back into the field: it reads 3 although 2 was
    // typed.
    EXPECT_EQ(panel->factorEdit(0)->text(), QStringLiteral("3"));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("閉じる")));
    NaAppSession::settle();
    EXPECT_EQ(manager->getMode() == 17, false);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"図形の拡大／縮小");
    NaAppSession::saveArtifact(NaAppSession::grab(scene.view),
                               QStringLiteral("transform_scale.png"));
    // Both presses of 適用 belong to one step, so a single undo goes from 90 straight back to 30 and
    // does not stop at 60.
    scene.undoByKeys();
    scene.cube->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_NEAR(mx - nx, 30, 1e-6);
}

// The path is rectangle, then drag, then end of the tool. The same left button serves for the
// first two: pressed in empty space it draws a selection rectangle, pressed on a selected control
// point it drags the selection.
TEST(TransformSession, ControlPointsSelectedByARectangleAreDraggedAndUndone) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
    ASSERT_TRUE(scene.cube->isSelected());
    std::vector<Na3DPoint> start;
    // The vertices are kept in the order getVertices gives them. The later checks pair old and new
    // by index, so they rely on that order staying the same through the drag and the undo.
    scene.cube->getVertices(start);
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("制御点の移動...")}));
    ASSERT_EQ(manager->getMode(), 27);
    auto* tool = dynamic_cast<NaMoveCPointHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    const int steps = doc.GetHistoryPosition();

    // A rectangle from empty space around the top right edge seen from the front: its front
    // and back corners.
    const QPoint a = onView(view, Na3DPoint(0, 0, 32));
    // Seen from the front, the rectangle covers x and z from 0 to 32. Of the cube's corners, those
    // at x = 15, z = 15 fall inside; the others have an x or z of -15. The start at z = 32 lies
    // above the top face at 15, so the press meets no figure.
    const QPoint b = onView(view, Na3DPoint(32, 0, 0));
    dragOn(view, Qt::LeftButton, a, b);
    const auto selection = tool->session().selection();
    // The corners at y = -15 and y = 15 lie behind each other in this view; a rectangle takes
    // both, not just the one in front.
    ASSERT_EQ(selection.size(), 2u);
    for (int n : selection) {
        const Na3DPoint p = tool->session().markers()[n]->getPosition();
        // Exact comparison is possible because the cube is built from whole numbers and nothing
        // has moved yet.
        EXPECT_EQ(p.x, 15);
        EXPECT_EQ(p.z, 15);
    }
    NaAppSession::saveArtifact(NaAppSession::grab(view), QStringLiteral("cpoint_selected.png"));

    // A drag from the selected corner, 60 pixels to the right.
    Na3DPoint expected(0, 0, 0);
    // The conversion uses the tool's own anchor as its reference and is made before the drag,
    // while the anchor is still at its starting place.
    view->getMoveByMouse(expected, 60, 0, tool->session().anchorPosition());
    const QPoint corner = onView(view, Na3DPoint(15, 0, 15));
    dragOn(view, Qt::LeftButton, corner, corner + QPoint(60, 0));
    std::vector<Na3DPoint> moved;
    scene.cube->getVertices(moved);
    int movedCount = 0;
    for (size_t i = 0; i < moved.size(); ++i) {
        const Na3DPoint d = moved[i] - start[i];
        // A vertex outside the selection must keep its coordinates bit for bit, so the test for
        // "not moved" is an exact zero and needs no tolerance.
        if (d == Na3DPoint(0, 0, 0)) continue;
        ++movedCount;
        EXPECT_NEAR(d.x, expected.x, 1e-9);
        EXPECT_NEAR(d.z, expected.z, 1e-9);
    }
    // Two and not more: getVertices lists a corner once even though several triangles share it,
    // and no unselected corner was carried along.
    EXPECT_EQ(movedCount, 2);
    const QImage dragged = NaAppSession::grab(view);
    NaAppSession::saveArtifact(dragged, QStringLiteral("cpoint_dragged.png"));
    // The stretched top face now covers a point right of the old box.
    const Na3DPoint beyond(15 + expected.x / 2, 0, 14);
    EXPECT_TRUE(scene.drawn(dragged, beyond));

    // Ending the tool files the move as one step; Ctrl+Z takes it back.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("制御点の移動...")}));
    EXPECT_NE(manager->getMode(), 27);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"制御点の移動");
    scene.undoByKeys();
    std::vector<Na3DPoint> back;
    scene.cube->getVertices(back);
    // Undo has to give back the very coordinates, hence no tolerance: subtracting the move again
    // could leave a rounding error.
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], start[i]) << i;
    const QImage undone = NaAppSession::grab(view);
    NaAppSession::saveArtifact(undone, QStringLiteral("cpoint_undone.png"));
    EXPECT_FALSE(scene.drawn(undone, beyond));
}

// Both measuring tools run in one session, and the history position read at the start is compared
// once at the end, so it covers the picks, the copy to the clipboard and the change of tool.
TEST(TransformSession, MeasuringPositionAndLengthCopiesNamedLines) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;
    const int steps = session.document().GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("位置の測定...")}));
    ASSERT_EQ(manager->getMode(), 59);
    auto* position = dynamic_cast<NaMeasurePositionHandler*>(manager->currentHandler());
    ASSERT_NE(position, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(-8, 0, -8)));
    NaAppSession::settle();
    const Na3DPoint p = position->panel()->position();
    // The click is rounded to a whole pixel, so x and z are known only roughly. The depth is not
    // affected by this, because the picked point lies on a flat face; it is checked to 1e-6 below.
    EXPECT_NEAR(p.x, -8, 1.5);
    EXPECT_NEAR(p.z, -8, 1.5);
    EXPECT_NEAR(std::abs(p.y), 15, 1e-6) << "on the cube's face";
    // The answer to the name dialog has to be set up before the button is clicked, since the
    // dialog opens as a result of that click.
    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("名前の入力"));
        auto* ask = qobject_cast<NaInputStringDlg*>(d);
        // An ASSERT inside the lambda leaves the lambda and not the test. The dialog then gets no
        // OK from here, and the clipboard check below fails as well.
        ASSERT_NE(ask, nullptr);
        QLineEdit* edit = ask->edit();
        EXPECT_EQ(edit->text(), QStringLiteral("点1"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("P1"));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(
        NaAppSession::clickButton(position->panel(), QStringLiteral("クリップボードに\nコピー")));
    NaAppSession::settle();
    const QString expectedLine =
        QString::fromStdWString(NaTransformMath::positionClipboardText(L"P1", p));
    // The expected line is formatted from the position the panel holds, so the clipboard has to
    // agree with the panel and not with the rounded place of the click.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expectedLine);
    EXPECT_TRUE(expectedLine.startsWith(QStringLiteral("P1,")));

    // The length between two picked points, within the XY plane and in space.
    ASSERT_TRUE(NaAppSession::clickButton(position->panel(), QStringLiteral("閉じる")));
    NaAppSession::settle();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("長さの測定...")}));
    auto* length = dynamic_cast<NaMeasureLengthHandler*>(manager->currentHandler());
    ASSERT_NE(length, nullptr);
    // The two clicks are 20 apart in x and in z, on the same face, so the length is near 28.3.
    // Each click may be off by a pixel's rounding, which is why the differences are allowed 3,
    // twice the 1.5 of a single position.
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(-10, 0, -10)));
    NaAppSession::settle();
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(10, 0, 10)));
    NaAppSession::settle();
    const NaTransformMath::Lengths& l = length->panel()->lengths();
    EXPECT_NEAR(l.dx, 20, 3);
    EXPECT_NEAR(l.dz, 20, 3);
    // The length is checked against the panel's own components, which takes the pixel rounding out
    // and allows a tolerance of 1e-9.
    EXPECT_NEAR(l.length, std::sqrt(l.dx * l.dx + l.dy * l.dy + l.dz * l.dz), 1e-9);
    EXPECT_EQ(length->panel()->lengthEdit()->text(), QString::asprintf("%-.8g", l.length + 5e-14));
    EXPECT_NEAR(length->panel()->lengthEdit()->exactReal(), l.length, 1e-9);
    EXPECT_EQ(session.document().GetHistoryPosition(), steps) << "measuring changes nothing";
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("measure_length.png"));
}

TEST(TransformSession, CoordinateRangeOfAPointAndACube) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    auto* point = new Na3DViewPoint(Na3DPoint(1, 2, 3), nullptr);
    // The point goes straight into the document's figure list, not through a command as the cube
    // does, and is selected there so that it is the first thing measured.
    doc.m_figures.push_back(point);
    point->setSelected(true);
    struct Expect {
        double min[3], max[3];
        double tolerance;
    };
    auto check = [&session](const Expect& e) {
        // Shows that the dialog really came. All the value checks sit in the callback, so without
        // this flag the test would pass if the command opened nothing.
        bool seen = false;
        NaAppSession::onNextDialog([&](QDialog* d) {
            auto* range = qobject_cast<NaMeasureCoordRangeDlg*>(d);
            ASSERT_NE(range, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("座標範囲の測定"));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(range->minEdit(k)->text().toDouble(), e.min[k], e.tolerance) << k;
                EXPECT_NEAR(range->maxEdit(k)->text().toDouble(), e.max[k], e.tolerance) << k;
                // The width is the difference of two ends that may each be off by the tolerance in
                // opposite directions, so it is allowed twice as much.
                EXPECT_NEAR(range->widthEdit(k)->text().toDouble(), e.max[k] - e.min[k],
                            2 * e.tolerance);
            }
            seen = true;
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("閉じる")));
        });
        // The command is started only after the callback is registered. The callback closes the
        // dialog itself, and seen is read when the menu click has returned.
        ASSERT_TRUE(
            session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("座標範囲の測定...")}));
        EXPECT_TRUE(seen);
    };
    // The point's draw object pads its box by NaEpsilon so that it can be fitted and picked.
    check({{1, 2, 3}, {1, 2, 3}, 5e-05 + 1e-9});
    // The point stays selected along with the cube. At (1, 2, 3) it lies inside the cube, so the
    // common range is the cube's own, -15 to 15 on each axis.
    scene.cube->setSelected(true);
    check({{-15, -15, -15}, {15, 15, 15}, 5e-05 + 1e-9});
}

TEST(TransformSession, RotationAxisRefusesAZeroVectorAndStoresATypedOne) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewManager* manager = session.manager();
    Na3DView* main = manager->getMainView();
    // A copy of the axis, against which the refused zero vector is checked.
    const Na3DPoint before = main->rotateAxis;
    const QStringList path = {QStringLiteral("編集"), QStringLiteral("マウスによる回転"),
                              QStringLiteral("「指定の回転軸」の設定")};
    ASSERT_TRUE(session.clickMenu(path));
    ASSERT_EQ(manager->getMode(), 56);
    auto* tool = dynamic_cast<NaRotateByMouseIndicateHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaRotateByMouseIndicateDlg* panel = tool->panel();
    auto type = [panel](const Na3DPoint& v) {
        const double c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            panel->edit(k)->selectAll();
            // QString::number writes six significant digits, which is enough for the zeros and
            // ones typed in this test.
            QTest::keyClicks(panel->edit(k), QString::number(c[k]));
        }
    };
    type(Na3DPoint(0, 0, 0));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle();
    // The session collects the messages that the application shows. One entry means that the zero
    // vector was reported once, and nothing was reported earlier.
    ASSERT_EQ(session.messages.size(), 1);
    EXPECT_EQ(session.messages.back(),
              QStringLiteral("回転軸には、長さが０より大きいベクトルを指定して下さい。"));
    EXPECT_EQ(manager->getMode(), 56) << "the panel stays for a usable axis";
    // The refusal comes before anything is stored: the view still has its old axis, not a zero one
    // that would leave a rotation without a direction.
    EXPECT_EQ(main->rotateAxis, before);
    type(Na3DPoint(1, 0, 0));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle();
    EXPECT_NE(manager->getMode(), 56);
    // A vector of length 1 along x comes through unchanged, so it can be compared exactly.
    EXPECT_EQ(main->rotateAxis, Na3DPoint(1, 0, 0));
}

TEST(TransformSession, EndingTheMoveToolMidDragClosesTheChangeAndFilesOneStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;
    scene.cube->setSelected(true);
    // Mid-drag the mesh's box waits for the end of the change: read the vertices.
    auto firstX = [&scene] {
        // One vertex is enough, since the tool shifts the whole mesh alike. It has to be the same
        // vertex each time, so this too relies on getVertices keeping its order.
        std::vector<Na3DPoint> v;
        scene.cube->getVertices(v);
        return v.front().x;
    };
    const double start = firstX();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    auto* tool = dynamic_cast<NaObjectMoveHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    const int steps = doc.GetHistoryPosition();
    const QPoint from = onView(view, Na3DPoint(-60, 0, -60));
    QTest::mouseMove(view, from);
    NaAppSession::settle();
    // Pressed and deliberately not released: the rest of the test runs inside this drag.
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(40, 0));
    // A move event built by hand, so that it is certain to say that the left button is held. The
    // button that changed is NoButton, as a move changes none, and the held buttons are given
    // separately.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(40, 0),
                     view->mapToGlobal(from + QPoint(40, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    NaAppSession::settle();
    // The other button mid-drag is ignored: the drag goes on.
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, from + QPoint(40, 0));
    // The right button's press neither ended nor cancelled the drag, so there is still an open
    // change when the command arrives.
    EXPECT_TRUE(tool->dragging());
    const double moved = firstX();
    EXPECT_GT(moved, start);
    // The command ends the tool while the button is still down.
    manager->routeCommand(32819);
    NaAppSession::settle();
    EXPECT_NE(manager->getMode(), 11);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    // The releases arrive when the tool is already gone. They must not move the mesh or bring the
    // drag back, and they leave no button held.
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(40, 0));
    QTest::mouseRelease(view, Qt::RightButton, {}, from + QPoint(40, 0));
    NaAppSession::settle();
    // Ending the tool keeps what the drag had reached; it does not return the mesh to its start.
    EXPECT_NEAR(firstX(), moved, 1e-9);
    doc.OnUndo();
    EXPECT_NEAR(firstX(), start, 1e-9);
}

// Two clicks on the cube's front face give the base point and its target; an arrow shows the
// move, nothing moves until OK, which files one step that Ctrl+Z takes back. A target equal to
// the base is refused first and the panel stays.
TEST(TransformSession, TwoPointMoveClickedInTheFrontViewIsOneStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DView* view = scene.view;
    const QStringList path = {QStringLiteral("図形編集"), QStringLiteral("移動（二点で指定）...")};
    const Na3DPoint startCentre = boxCentre(scene.cube);

    selectDuringWait(manager, view, onView(view, Na3DPoint(-8, 0, -8)));
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 15);
    ASSERT_TRUE(scene.cube->isSelected());
    const int steps = doc.GetHistoryPosition();
    auto* tool = dynamic_cast<NaMoveObjectsByTwoPointsHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaMoveObjectsByTwoPointsDlg* panel = tool->panel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("選択された図形の移動（二点で指定）"));

    // The same point twice: OK refuses it.
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(-10, 0, -10)));
    NaAppSession::settle();
    ASSERT_FALSE(panel->baseNext) << "the click on the cube gave the base point";
    // Kept as a copy, because the base is picked again below at the same pixel and has to come out
    // the same.
    const Na3DPoint base = panel->getBasePoint();
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle();
    ASSERT_EQ(session.messages.size(), 1);
    EXPECT_EQ(session.messages.back(),
              QStringLiteral("第１点と第２点には違う点を指定して下さい。"));
    EXPECT_EQ(manager->getMode(), 15);

    // A right click lets the base be given again; then the target.
    QTest::mouseClick(view, Qt::RightButton, {}, onView(view, Na3DPoint(0, 0, 0)));
    NaAppSession::settle();
    EXPECT_TRUE(panel->baseNext);
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(-10, 0, -10)));
    // The pointer passes between the two points before the second click, as a user's would.
    QTest::mouseMove(view, onView(view, Na3DPoint(5, 0, 5)));
    QTest::mouseClick(view, Qt::LeftButton, {}, onView(view, Na3DPoint(10, 0, 10)));
    NaAppSession::settle(100);
    const Na3DPoint target = panel->getTargetPoint();
    const Na3DPoint d = target - panel->getBasePoint();
    EXPECT_NEAR(panel->getBasePoint().x, base.x, 1e-9);
    // The clicks are 20 apart in x and z. The bound of 15 leaves room for pixel rounding; the
    // exact move is then taken from the panel's own points, so the later checks can be strict.
    EXPECT_GT(d.x, 15);
    EXPECT_GT(d.z, 15);
    EXPECT_NEAR(d.y, 0, 1e-9) << "both points lie on the front face";
    EXPECT_EQ(tool->arrow()->m_segment.getPoint1(), target);
    EXPECT_EQ(boxCentre(scene.cube), startCentre) << "nothing moves before the tool ends";
    NaAppSession::saveArtifact(NaAppSession::grab(view), QStringLiteral("two_point_arrow.png"));

    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 15);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"図形の移動（二点で指定）");
    const Na3DPoint moved = boxCentre(scene.cube);
    EXPECT_NEAR(moved.x - startCentre.x, d.x, 1e-9);
    EXPECT_NEAR(moved.y - startCentre.y, d.y, 1e-9);
    EXPECT_NEAR(moved.z - startCentre.z, d.z, 1e-9);
    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(after, QStringLiteral("two_point_moved.png"));
    // With d near (20, 0, 20) the probe is near (24, 0, 24). That is outside the old cube, which
    // ends at 15, and inside the new one, which spans about 5 to 35, so the cube's colour there
    // proves the move on screen.
    EXPECT_TRUE(scene.drawn(after, Na3DPoint(14, 0, 14) + d * 0.5));

    scene.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    EXPECT_EQ(boxCentre(scene.cube), startCentre);

    // Ending the tool by its command before any click changes nothing and files nothing.
    ASSERT_TRUE(session.clickMenu(path));
    // No selectDuringWait this time: the cube is still selected after the undo, so the tool starts
    // at once.
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 15);
    // Read while the tool is running, to show that leaving it without a point does not change the
    // document's modified flag.
    const bool modified = doc.m_modified;
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 15);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    EXPECT_EQ(doc.m_modified, modified);
    EXPECT_EQ(boxCentre(scene.cube), startCentre);
}

// With "法線方向を合わせる。" the figure turns about the base point so that the picked base normal
// becomes the opposite of the target normal, then travels to the target; ending the tool by its
// command applies it, and undo takes back both the turn and the move.
TEST(TransformSession, TwoPointMoveLaysTheBaseNormalOntoTheTargetSurface) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const QStringList path = {QStringLiteral("図形編集"), QStringLiteral("移動（二点で指定）...")};
    const Na3DPoint c0 = boxCentre(scene.cube);
    selectDuringWait(manager, scene.view, onView(scene.view, Na3DPoint(-8, 0, -8)));
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 15);
    const int steps = doc.GetHistoryPosition();
    auto* tool = dynamic_cast<NaMoveObjectsByTwoPointsHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaMoveObjectsByTwoPointsDlg* panel = tool->panel();
    // b lies on the cube's face at y = -15, whose outward normal is the (0, -1, 0) given below. t
    // is a place outside the cube.
    const Na3DPoint b(-10, -15, -10), t(40, 0, 5);
    panel->setBasePoint(b);
    panel->setTargetPoint(t);
    panel->baseNormal = Na3DPoint(0, -1, 0);
    panel->targetNormal = Na3DPoint(1, 0, 0);
    // The normals are written into the panel directly, so the flags that mark them as picked have
    // to be set by hand too.
    panel->baseNormalPicked = panel->targetNormalPicked = true;
    QTest::mouseClick(panel->alignBox(), Qt::LeftButton);
    ASSERT_TRUE(panel->alignNormals());
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    // (0, -1, 0) onto (-1, 0, 0): a quarter turn about Z, (x, y) -> (y, -x), about the base.
    const Na3DPoint r = c0 - b;
    const Na3DPoint expected = t + Na3DPoint(r.y, -r.x, r.z);
    const Na3DPoint moved = boxCentre(scene.cube);
    EXPECT_NEAR(moved.x, expected.x, 1e-9);
    EXPECT_NEAR(moved.y, expected.y, 1e-9);
    EXPECT_NEAR(moved.z, expected.z, 1e-9);
    doc.OnUndo();
    const Na3DPoint back = boxCentre(scene.cube);
    EXPECT_NEAR(back.x, c0.x, 1e-9);
    EXPECT_NEAR(back.y, c0.y, 1e-9);
    EXPECT_NEAR(back.z, c0.z, 1e-9);
}

// Typed values: a zero axis and a zero angle are refused with their messages and the panel
// stays; a quarter turn about Z through a typed centre turns the cube once, as one step.
TEST(TransformSession, ThreePointRotationRefusesNoTurnAndFilesOneStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const QStringList path = {QStringLiteral("図形編集"),
                              QStringLiteral("回転（三点で指定）(3)...")};
    const Na3DPoint c0 = boxCentre(scene.cube);
    selectDuringWait(manager, scene.view, onView(scene.view, Na3DPoint(-8, 0, -8)));
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 16);
    const int steps = doc.GetHistoryPosition();
    auto* tool = dynamic_cast<NaRotObjectsBy3PointsHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaRotObjectsBy3PointsDlg* panel = tool->panel();
    ASSERT_TRUE(panel && panel->isVisible());
    auto type = [](Na3DViewInputEdit* e, double v) {
        e->selectAll();
        QTest::keyClicks(e, QString::number(v));
    };
    const Na3DPoint centre(20, 0, 0);
    // Only x is typed; y and z of the centre keep the zeros the panel starts with.
    type(panel->centreEdit(0), centre.x);
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle();
    // At this first OK the axis and the angle are both still zero, and one message comes, the one
    // about the axis. The angle is complained about only when the axis is usable.
    ASSERT_EQ(session.messages.size(), 1);
    EXPECT_EQ(session.messages.back(),
              QStringLiteral("回転軸には、長さが０より大きいベクトルを指定して下さい。"));
    type(panel->axisEdit(2), 1);
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle();
    ASSERT_EQ(session.messages.size(), 2);
    EXPECT_EQ(session.messages.back(),
              QStringLiteral("回転角度には、０でない値を指定して下さい。"));
    EXPECT_EQ(manager->getMode(), 16);
    // Neither refusal has turned the cube.
    EXPECT_EQ(boxCentre(scene.cube), c0);

    type(panel->angleEdit(), 90);
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 16);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"図形の回転（三点で指定）");
    // A quarter turn about +Z through (20, 0, 0): (x, y) -> (20 - y, x - 20).
    const Na3DPoint turned = boxCentre(scene.cube);
    // With the cube's centre at the origin this is 20 - (0 - 0) = 20 in x and 0 - 20 = -20 in y. A
    // turn the other way would give +20 in y, so the sign of the angle is checked as well.
    EXPECT_NEAR(turned.x, centre.x - (c0.y - centre.y), 1e-9);
    EXPECT_NEAR(turned.y, c0.x - centre.x, 1e-9);
    EXPECT_NEAR(turned.z, c0.z, 1e-9);
    scene.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    const Na3DPoint back = boxCentre(scene.cube);
    EXPECT_NEAR(back.x, c0.x, 1e-9);
    EXPECT_NEAR(back.y, c0.y, 1e-9);

    // Ending by the command before any point was given files nothing.
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 16);
    ASSERT_TRUE(session.clickMenu(path));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 16);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
}

// An axis typed a hundredth of a millimetre long (two points of a part drawn in metres) turns
// the cube as a long one does.
TEST(TransformSession, ThreePointRotationTurnsAboutAShortAxis) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const Na3DPoint c0 = boxCentre(scene.cube);
    selectDuringWait(manager, scene.view, onView(scene.view, Na3DPoint(-8, 0, -8)));
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("図形編集"), QStringLiteral("回転（三点で指定）(3)...")}));
    // Waits for the mode itself and not for a fixed time; on failure the mode reached is printed.
    ASSERT_TRUE(NaAppSession::settleUntil([&] { return manager->getMode() == 16; }))
        << manager->getMode();
    const int steps = doc.GetHistoryPosition();
    auto* tool = dynamic_cast<NaRotObjectsBy3PointsHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaRotObjectsBy3PointsDlg* panel = tool->panel();
    ASSERT_TRUE(panel && panel->isVisible());
    // Takes text and not a number: QString::number would turn 0.00001 into "1e-05", and the field
    // should receive the plain decimal.
    auto type = [](Na3DViewInputEdit* e, const QString& text) {
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    const Na3DPoint centre(20, 0, 0);
    type(panel->centreEdit(0), QStringLiteral("20"));
    type(panel->axisEdit(2), QStringLiteral("0.00001"));
    type(panel->angleEdit(), QStringLiteral("90"));
    ASSERT_TRUE(NaAppSession::clickButton(panel, QStringLiteral("OK")));
    // The filed step is the sign that the turn was applied. If OK had refused the axis, the
    // position would not change and the wait would end in a failure that prints the difference.
    EXPECT_TRUE(NaAppSession::settleUntil([&] { return doc.GetHistoryPosition() == steps + 1; }))
        << doc.GetHistoryPosition() - steps;
    // An axis taken for zero would have left the message about a vector longer than 0 here.
    EXPECT_TRUE(session.messages.empty());
    // A quarter turn about +Z through (20, 0, 0): (x, y) -> (20 - y, x - 20).
    const Na3DPoint turned = boxCentre(scene.cube);
    // The same centre as with an axis of length 1, (20, -20, 0), to the same 1e-9: the axis gives
    // the direction, and its length must not enter the angle or the accuracy.
    EXPECT_NEAR(turned.x, centre.x - (c0.y - centre.y), 1e-9);
    EXPECT_NEAR(turned.y, c0.x - centre.x, 1e-9);
    EXPECT_NEAR(turned.z, c0.z, 1e-9);
}

}  // namespace transform_session_test_file
