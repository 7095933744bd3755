// The subdivision surface in the running application, driven through its menus, dialogs and
// views as a user drives it.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/subdiv/NaDivideSDivSurfFaceHandler.h"
#include "figures/subdiv/NaSDivSurfEdgeDrawObject.h"
#include "figures/subdiv/NaSetupSDivSurfCreaseHandler.h"
#include "figures/subdiv/NaSetupSDivSurfCuspHandler.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "view/Na3DView.h"
#include "viewmanager/NaViewCommandState.h"
#include "support/NaSessionSteps.h"

using namespace sdivfig;

namespace {

// Adds a surface to the document as one undo step and shows it.
Na3DViewSDivSurf* addSurface(NaAppSession& s, Na3DViewSDivSurf* f, bool selected) {
    // The step is recorded first and the selection set afterwards, on the figure that addAsStep
    // returns. The redraw and the settling come before the return, so that callers can turn to the
    // view at once.
    NaSessionSteps::addAsStep(s.document(), f)->setSelected(selected);
    s.manager()->redrawViews(0);
    NaAppSession::settle(100);
    return f;
}

// Gives the pixel at which a world point appears in the view, for use in mouse events. The
// fractions are cut off, so a click can land up to a pixel beside the exact projection, and the
// tools under test have to pick with some tolerance.
QPoint screenOf(Na3DView* v, const Na3DPoint& p) {
    double x, y;
    v->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// Looks through the items directly under one top menu, not through submenus, and returns null when
// nothing matches. The item text goes through plainText on both sides, but top is compared as
// given and must already be in that plain form.
QAction* menuAction(NaAppSession& s, const QString& top, const QString& item) {
    for (QAction* t : s.frame()->menuBar()->actions())
        if (NaAppSession::plainText(t->text()) == top && t->menu())
            for (QAction* a : t->menu()->actions())
                if (NaAppSession::plainText(a->text()) == NaAppSession::plainText(item)) return a;
    return nullptr;
}

}  // namespace

// One figure goes through two edits, and each is undone through a menu item that carries the name
// of its step, so a changed step name makes the menu click fail here.
TEST(SDivSurfSession, SubdivideUndoAndProperties) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewSDivSurf* f = addSurface(session, figureOf(cube(10), 2), true);
    const QImage before = NaAppSession::grab(session.manager()->getMainView());
    NaAppSession::saveArtifact(before, QStringLiteral("subdiv_session_cube.png"));

    ASSERT_TRUE(session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("細分割")}));
    // Subdividing works on the control mesh itself: each of the 6 quads becomes 4. The undo brings
    // the 6 back in the same figure object, so f is used throughout.
    EXPECT_EQ(f->getFaceCount(), 24);
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「細分割」")}));
    EXPECT_EQ(f->getFaceCount(), 6);

    // "属性..." opens dialog 402: the statistics of the cube; one step up raises the level.
    QString stats;
    // Set up before the menu click, since the dialog is handled while that click is still running.
    // The text is read before the arrow is pressed, so it describes level 2, and OK then applies
    // level 3.
    session.onNextDialog([&stats](QDialog* dlg) {
        for (QPlainTextEdit* e : dlg->findChildren<QPlainTextEdit*>()) stats = e->toPlainText();
        auto buttons = dlg->findChildren<QToolButton*>();
        for (QToolButton* b : buttons)
            if (b->arrowType() == Qt::UpArrow) QTest::mouseClick(b, Qt::LeftButton);
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    // QPlainTextEdit returns its text with plain \n line ends, so the expected text is converted
    // before the comparison. The last number is 6 * 4 * 4 = 96.
    EXPECT_EQ(stats, QStringLiteral("頂点数:8\r\n面数：6\r\n分割後の面数：96\r\n")
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(f->level(), 3);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の属性変更」")}));
    EXPECT_EQ(f->level(), 2);
    // The display mesh has to follow the level back, so its grid is checked as well as the stored
    // number.
    EXPECT_EQ(f->displayMesh()->gridSize(), 3);
}

TEST(SDivSurfSession, MergeNeedsTwoSurfaces) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    addSurface(session, figureOf(cube(10), 1), true);
    // Taken after the surface was added, because adding it is a step of its own. The refused
    // command must leave this position as it is.
    const int position = session.document().GetHistoryPosition();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("一つにまとめる")}));
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.back(),
              QStringLiteral("この操作は、細分割曲面を二つ以上選択してから行ってください。"));
    EXPECT_EQ(session.document().GetHistoryPosition(), position);
}

// The crease tool from its menu item: checked while it runs; a click on an edge selects it and
// the dialog's button creases it as one undo step.
TEST(SDivSurfSession, CreaseAndCuspTools) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewSDivSurf* f = addSurface(session, figureOf(cube(10), 2), true);
    Na3DViewManager* m = session.manager();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("折り目の設定...")}));
    EXPECT_EQ(m->getMode(), 68);
    auto* crease = dynamic_cast<NaSetupSDivSurfCreaseHandler*>(m->currentHandler());
    ASSERT_NE(crease, nullptr);
    QAction* item =
        menuAction(session, QStringLiteral("細分割曲面"), QStringLiteral("折り目の設定..."));
    ASSERT_NE(item, nullptr);
    NaViewCommandState st;
    // The check mark is read from the manager's command state; for the menu action itself the test
    // asks only that it exists.
    ASSERT_TRUE(m->onUpdateCommand(33592, st));
    EXPECT_TRUE(st.checked);

    Na3DView* v = m->getMainView();
    // The middle of the edge from (-10,-10,10) to (10,-10,10).
    const QPoint at = screenOf(v, {0, -10, 10});
    QTest::mousePress(v, Qt::LeftButton, {}, at);
    QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    NaAppSession::settle();
    int selected = 0;
    for (const auto& e : crease->edges()) selected += e->m_selected;
    // The number of edges taken by the click is left open, and the crease count below is worked
    // out from whatever was selected.
    EXPECT_GE(selected, 1);
    ASSERT_TRUE(crease->dialog()->setButton->isEnabled());
    QTest::mouseClick(crease->dialog()->setButton, Qt::LeftButton);
    NaAppSession::settle();
    std::vector<std::vector<unsigned char>> flags;
    f->controlMesh()->getFaceCreaseFlags(flags);
    int creased = 0;
    for (const auto& face : flags)
        for (unsigned char c : face) creased += c;
    // Crease flags are stored per face, and on the closed cube two faces share each edge, so a
    // creased edge counts twice: one selected edge gives 2.
    EXPECT_EQ(creased, 2 * selected);
    // With the selected edges all creased there is nothing left to set, only to clear.
    EXPECT_FALSE(crease->dialog()->setButton->isEnabled());
    EXPECT_TRUE(crease->dialog()->clearButton->isEnabled());
    QImage shot = NaAppSession::grab(v);
    NaAppSession::saveArtifact(shot, QStringLiteral("subdiv_session_crease_tool.png"));

    // The menu item again ends the tool; the step stays in the history.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("折り目の設定...")}));
    EXPECT_EQ(m->getMode(), 0);
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("編集"), QStringLiteral("元に戻す「細分割曲面の折り目設定」")}));
    // The same vector is used again, so the flags read before the undo are dropped first.
    flags.clear();
    f->controlMesh()->getFaceCreaseFlags(flags);
    creased = 0;
    for (const auto& face : flags)
        for (unsigned char c : face) creased += c;
    EXPECT_EQ(creased, 0);

    // The cusp tool: a drag around the corner (10, 10, 10) selects its marker.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("尖点の設定...")}));
    EXPECT_EQ(m->getMode(), 69);
    auto* cusp = dynamic_cast<NaSetupSDivSurfCuspHandler*>(m->currentHandler());
    ASSERT_NE(cusp, nullptr);
    // One marker for each control vertex of the cube.
    EXPECT_EQ(cusp->markers().size(), 8u);
    const QPoint corner = screenOf(v, {10, 10, 10});
    // The drag runs from 6 pixels above and left of the corner to 6 pixels below and right of it,
    // so the marker lies in the middle of a box 12 pixels wide.
    QTest::mousePress(v, Qt::LeftButton, {}, corner - QPoint(6, 6));
    QTest::mouseMove(v, corner + QPoint(6, 6));
    QTest::mouseRelease(v, Qt::LeftButton, {}, corner + QPoint(6, 6));
    NaAppSession::settle();
    ASSERT_FALSE(cusp->selection().empty());
    QTest::mouseClick(cusp->dialog()->setButton, Qt::LeftButton);
    NaAppSession::settle();
    // Vertex 6 is the corner (s, s, s) in the point list of cube().
    EXPECT_TRUE(f->controlMesh()->isCusp(6));
    // The button that ends the tool is found as the last push button among the dialog's children.
    // A button placed after it in that order would be pressed instead, here and in the border-edge
    // test below.
    QTest::mouseClick(cusp->dialog()->findChildren<QPushButton*>().back(), Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(m->getMode(), 0);
}

// The face-divide tool: two opposite corners of a face become the ends of a new edge.
TEST(SDivSurfSession, DivideFaceTool) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewSDivSurf* f = addSurface(session, figureOf(cube(10), 1), true);
    Na3DViewManager* m = session.manager();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("辺の追加/削除...")}));
    EXPECT_EQ(m->getMode(), 67);
    auto* tool = dynamic_cast<NaDivideSDivSurfFaceHandler*>(m->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->markers().size(), 8u);
    Na3DView* v = m->getMainView();
    // Top face corners (10,-10,10) and (-10,10,10): opposite corners of face 1.
    QTest::mouseClick(v, Qt::LeftButton, {}, screenOf(v, {10, -10, 10}));
    NaAppSession::settle();
    // The first click only remembers a vertex; the face is not divided until the second click
    // names the other end.
    EXPECT_TRUE(tool->vertexPending());
    QTest::mouseClick(v, Qt::LeftButton, {}, screenOf(v, {-10, 10, 10}));
    NaAppSession::settle();
    EXPECT_FALSE(tool->vertexPending());
    // The new edge turns one quad into two triangles: 6 - 1 + 2 = 7.
    EXPECT_EQ(f->getFaceCount(), 7);
    EXPECT_TRUE(valid(f));
    std::wstring name;
    CTalvixDoc& doc = session.document();
    // The entry at m_historyIndex is the step done last, here the division.
    doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(name);
    EXPECT_EQ(name, L"面の分割");
    // The right button on the new edge deletes it again.
    QTest::mouseClick(v, Qt::RightButton, {}, screenOf(v, {0, 0, 10}));
    NaAppSession::settle();
    // The click was at (0, 0, 10), the middle of the diagonal between the two corners. Without
    // that edge the triangles are one face again.
    EXPECT_EQ(f->getFaceCount(), 6);
    // A double click at a point outside the cube, which reaches only to 10, ends the tool.
    QTest::mouseDClick(v, Qt::LeftButton, {}, screenOf(v, {30, 30, 30}));
    NaAppSession::settle();
    EXPECT_EQ(m->getMode(), 0);
}

// Delete with some faces part-selected removes those faces only; with every face selected the
// figure goes whole.
TEST(SDivSurfSession, DeleteSelectedFaces) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    // Added unselected, so that the deletion finds just the part selection of faces 0 and 1.
    Na3DViewSDivSurf* f = addSurface(session, figureOf(cube(10), 1), false);
    f->setFaceSelected(0, true);
    f->setFaceSelected(1, true);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("選択された図形の削除")}));
    EXPECT_EQ(f->getFaceCount(), 4);
    // The cube now has a hole, and the open mesh that remains must still pass the validation.
    EXPECT_TRUE(valid(f));
    EXPECT_FALSE(f->hasPartSelection());
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の削除」")}));
    EXPECT_EQ(f->getFaceCount(), 6);
    // All six are selected anew, so the test does not depend on whether the undo restored the
    // earlier part selection.
    for (int i = 0; i < 6; ++i) f->setFaceSelected(i, true);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("選択された図形の削除")}));
    EXPECT_TRUE(session.document().m_figures.empty());
}

// A border edge keeps no crease: after "折り目をつける" on it the buttons show the true flags
// (the set button stays enabled, the clear button stays disabled).
TEST(SDivSurfSession, CreaseButtonsFollowTheTrueFlags) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    // A single quad: its four edges each belong to one face, so they are all border edges, unlike
    // those of the cube.
    Cage quad{{{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {{0, 1, 2, 3}}};
    Na3DViewSDivSurf* f = addSurface(session, figureOf(quad, 1), true);
    Na3DViewManager* m = session.manager();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("折り目の設定...")}));
    auto* crease = dynamic_cast<NaSetupSDivSurfCreaseHandler*>(m->currentHandler());
    ASSERT_NE(crease, nullptr);
    Na3DView* v = m->getMainView();
    // The middle of the edge from (-10, -10, 0) to (10, -10, 0).
    const QPoint at = screenOf(v, {0, -10, 0});
    QTest::mousePress(v, Qt::LeftButton, {}, at);
    QTest::mouseRelease(v, Qt::LeftButton, {}, at);
    NaAppSession::settle();
    // An enabled button shows that the click did select the edge; without this the zero flags
    // below would prove nothing.
    ASSERT_TRUE(crease->dialog()->setButton->isEnabled());
    QTest::mouseClick(crease->dialog()->setButton, Qt::LeftButton);
    NaAppSession::settle();
    std::vector<std::vector<unsigned char>> flags;
    f->controlMesh()->getFaceCreaseFlags(flags);
    // The quad is the only face, so flags[0] holds all the flags there are.
    for (unsigned char c : flags[0]) EXPECT_EQ(c, 0);
    EXPECT_TRUE(crease->dialog()->setButton->isEnabled());
    EXPECT_FALSE(crease->dialog()->clearButton->isEnabled());
    QTest::mouseClick(crease->dialog()->findChildren<QPushButton*>().back(), Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(m->getMode(), 0);
}
