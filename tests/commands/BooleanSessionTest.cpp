// The Boolean command in the running application, driven through its menus, the selection wait
// and its dialog with the mouse and keys: the union of two overlapping cubes, its undo and redo,
// and the merge of the pieces into one closed mesh.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "commands/ui/NaBooleanOpDlg.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"
#include "support/NaSessionSteps.h"

using namespace mesh_test;

namespace {

using NaSessionSteps::addAsStep;
using NaSessionSteps::currentStepName;

// The unique_ptr gives up the mesh here, so the caller doesn't delete it; the tests keep the
// returned pointer to recognise the same figure after undo.
Na3DViewTPolyMesh* addMesh(CTalvixDoc& doc, std::unique_ptr<Na3DViewTPolyMesh> mesh) {
    return addAsStep(doc, mesh.release());
}

// The result holds only for the camera as it stands at the call, so the view must be set up first.
// Fractions of a pixel are cut off, so test points belong well inside a face, not on an edge.
QPoint onView(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// Once the selection wait of a command shows its dialog: clicks `first`, shift-clicks `second`
// in the view and confirms with OK.
void selectDuringWait(Na3DViewManager* manager, Na3DView* view, QPoint first, QPoint second) {
    // On the heap because this function returns before the dialog exists. For the same reason the
    // callback takes its pointers and points by value.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* tool = dynamic_cast<NaSelectionBeforeCommandHandler*>(manager->currentHandler());
        // Each tick looks again and returns until the manager is waiting, its handler is the
        // selection one and the dialog is on screen. Clicking earlier would reach the view outside
        // the wait.
        if (!manager->isWaitingForSelection() || !tool || !tool->figureDialog()->isVisible())
            return;
        // Stopped before the first click, so that a tick arriving while the clicks are handled
        // can't start the sequence again. The timer is still inside its own timeout signal, hence
        // deleteLater() instead of delete.
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(view, Qt::LeftButton, {}, first);
        NaAppSession::settle();
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, second);
        NaAppSession::settle();
        EXPECT_TRUE(NaAppSession::clickButton(tool->figureDialog(), QStringLiteral("OK")));
    });
    timer->start();
}

}  // namespace

TEST(BooleanSession, UnionOfTwoCubesThroughTheMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    // The first cube spans -20 to 10 on each axis and the second -10 to 20, so they share the cube
    // from -10 to 10.
    Na3DViewTPolyMesh* a = addMesh(doc, meshOf(cubeTris(-20, -20, -20, 30), grey));
    Na3DViewTPolyMesh* b = addMesh(doc, meshOf(cubeTris(-10, -10, -10, 30), grey));

    Na3DView* view = manager->getMainView();
    ASSERT_NE(view, nullptr);
    // The pixel checks below look at points inside faces, which need filled faces. The menu item
    // is a toggle, so it is clicked only when wireframe is on.
    if (manager->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }
    view->setTopView();
    // The box reaches 15 beyond the cubes' extreme coordinates of -20 and 20, which keeps the
    // corner pixel used as background colour free of them.
    const double mx[3] = {35, 35, 35}, mn[3] = {-35, -35, -35};
    manager->setViewBox(mx, mn);
    doc.m_sceneChanged = true;
    manager->redrawViews(0);
    NaAppSession::settle(200);
    const QImage before = NaAppSession::grab(view);

    // Nothing is selected: the command waits for the selection, which is made by clicks.
    const QPoint onA = onView(view, Na3DPoint(-15, -15, 10));
    // Seen from above, each point lies on the top face of one cube and outside the other: x = -15
    // is left of the second cube, which starts at -10, and x = 15 is right of the first, which
    // ends at 10. Each click can therefore hit only the cube meant.
    const QPoint onB = onView(view, Na3DPoint(15, 15, 20));
    // Both the clicks and the dialog answer have to be armed before the menu click, because the
    // command does its waiting and shows its dialog while that click is being handled.
    selectDuringWait(manager, view, onA, onB);
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* dlg = qobject_cast<NaBooleanOpDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("三角形メッシュのブーリアン演算"));
        EXPECT_FALSE(dlg->noteEdit()->isVisible());
        EXPECT_TRUE(dlg->choiceButton(1)->isEnabled());
        // Aimed at the round indicator near the left edge: a radio button wider than its label
        // doesn't react to a click in the empty part, where its centre may fall.
        QTest::mouseClick(dlg->choiceButton(1), Qt::LeftButton, {},
                          QPoint(6, dlg->choiceButton(1)->height() / 2));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュ"),
                                   QStringLiteral("ブーリアン演算...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();

    // The cubes are replaced by their outer pieces, which together enclose the union exactly.
    ASSERT_GE(doc.m_figures.size(), 2u);
    EXPECT_EQ(currentStepName(doc), L"三角形メッシュの和演算");
    std::vector<Na3DViewTPolyMesh*> pieces;
    double volume = 0;
    // Neither input may stay in the list. The volumes are summed before comparing, since a single
    // piece need not be closed and only all of them together bound the union.
    for (Na3DViewFigureBase* f : doc.m_figures) {
        EXPECT_NE(f, a);
        EXPECT_NE(f, b);
        auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f);
        ASSERT_NE(m, nullptr);
        pieces.push_back(m);
        volume += volumeOf(*m->getSolid());
    }
    // Two cubes of 30 x 30 x 30 = 27000 less the shared 20 x 20 x 20 = 8000 give 46000. The
    // relative tolerance allows an error of about 0.000046.
    const double exact = 2 * 27000.0 - 8000.0;
    EXPECT_NEAR(volume, exact, 1e-9 * exact);
    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(after, QStringLiteral("boolean_union.png"));
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("boolean_union_window.png"));
    const QColor background = after.pixelColor(2, 2);
    // A pixel counts as drawn when its three channel differences from the background add up to
    // more than 30: 10 + 10 + 10 is still background, 11 + 10 + 10 is not. Both images are read
    // through the current camera, so the view must not move between the two grabs.
    auto drawn = [&](const QImage& img, const Na3DPoint& p) {
        const QColor c = img.pixelColor(onView(view, p));
        return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue()) >
               30;
    };
    EXPECT_TRUE(drawn(before, {-15, -15, 10}));
    EXPECT_TRUE(drawn(after, {-15, -15, 10})) << "the outer piece of the first cube";
    EXPECT_TRUE(drawn(after, {15, 15, 20})) << "the outer piece of the second cube";

    // One Ctrl+Z brings both cubes back where they were and takes every piece away; the redo
    // gives the pieces again.
    const size_t pieceCount = doc.m_figures.size();
    // Without a window manager the frame gets the keyboard back only when made active.
    session.frame()->activateWindow();
    QApplication::setActiveWindow(session.frame());
    NaAppSession::settle();
    // Looked up anew for each key, since undo and redo may move the focus. With no focus widget,
    // or one in another window, the key goes to the frame itself.
    auto keys = [&session] {
        QWidget* w = QApplication::focusWidget();
        return w && w->window() == session.frame() ? w : static_cast<QWidget*>(session.frame());
    };
    QTest::keyClick(keys(), Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    // Comparing pointers shows that undo returns the very same objects in their old order, not
    // copies.
    EXPECT_EQ(doc.m_figures[0], a);
    EXPECT_EQ(doc.m_figures[1], b);
    QTest::keyClick(keys(), Qt::Key_Y, Qt::ControlModifier);
    NaAppSession::settle();
    ASSERT_EQ(doc.m_figures.size(), pieceCount);

    // The pieces merged are one closed mesh that passes the mesh validator.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
    // Runs on the pieces selected just above, so no selection script is armed for it.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュ作成")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(currentStepName(doc), L"三角形メッシュの作成");
    auto* merged = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->getSolid()->isClosed());
    EXPECT_EQ(merged->getSolid()->checkConsistency(true), "");
    // Being closed doesn't prove that the shape is right; the volume must still be 46000 after the
    // merge.
    EXPECT_NEAR(volumeOf(*merged->getSolid()), exact, 1e-9 * exact);
}

// One open mesh in the selection is enough to leave intersection as the sole choice, and Cancel
// must leave both history and figures as they were.
TEST(BooleanSession, OpenMeshGetsTheRestrictedDialog) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Tris open = cubeTris(-10, -10, -10, 20);
    // Dropping two triangles leaves a hole in the cube, which makes the mesh open.
    open.erase(open.begin(), open.begin() + 2);
    // Both meshes are selected beforehand, so the command goes to its dialog without clicks in the
    // view.
    addMesh(doc, meshOf(open))->setSelected(true);
    addMesh(doc, meshOf(cubeTris(0, 0, 0, 20)))->setSelected(true);
    doc.RedrawViews();
    // Taken after the meshes are added, so that only a step made by the command itself would
    // change it.
    const int start = doc.GetHistoryPosition();
    // Without this flag the test would pass even if the dialog never came up, as the expectations
    // in the handler would simply not run.
    bool checked = false;
    NaAppSession::onNextDialog([&checked](QDialog* d) {
        auto* dlg = qobject_cast<NaBooleanOpDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->choiceButton(0)->isChecked());
        EXPECT_FALSE(dlg->choiceButton(1)->isEnabled());
        EXPECT_FALSE(dlg->choiceButton(2)->isEnabled());
        EXPECT_TRUE(dlg->noteEdit()->isVisible());
        EXPECT_EQ(dlg->noteEdit()->toPlainText(),
                  QStringLiteral(
                      "閉じていない三角形メッシュが選択されたため、交差計算のみが実行できます。"));
        checked = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("ｷｬﾝｾﾙ")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュ"),
                                   QStringLiteral("ブーリアン演算...")}));
    EXPECT_TRUE(checked);
    EXPECT_EQ(doc.GetHistoryPosition(), start);
    EXPECT_EQ(doc.m_figures.size(), 2u);
}
