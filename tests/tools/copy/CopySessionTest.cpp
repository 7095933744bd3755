// The copy tools in the running application, driven through the 図形編集 menu: the repeated copy
// with values given by clicks on the grid of the plan view and typed counts, the copy along a
// polyline picked in the view, the copy onto the vertices of a picked triangle; each one step
// that 元に戻す takes back, pixels included. Refused counts and missing targets say so and
// change nothing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/MeshTestUtil.h"
#include "tools/copy/NaCopyToVertexHandler.h"
#include "tools/copy/NaFigureReproduceHandler.h"
#include "tools/copy/NaFigureReproduceSheet.h"
#include "tools/copy/NaPathCopyHandler.h"
#include "tools/generate/GenerateSessionSupport.h"
#include "view/NaArrowDrawObject.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace copy_session_test_file {

using namespace generate_test;

namespace {

const QStringList kReproduce = {QStringLiteral("図形編集"), QStringLiteral("複合複製...")};
const QStringList kAlongPath = {QStringLiteral("図形編集"), QStringLiteral("経路に沿った複製...")};
const QStringList kOnVertices = {QStringLiteral("図形編集"), QStringLiteral("頂点の位置に複製...")};

// A grey cube centred at `centre`, added as one step.
Na3DViewTPolyMesh* addCube(CTalvixDoc& doc, const Na3DPoint& centre, double side = 2) {
    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    const double h = side / 2;
    auto mesh = mesh_test::meshOf(
        mesh_test::cubeTris(centre.x - h, centre.y - h, centre.z - h, side), grey);
    return addFigure(doc, mesh.release());
}

// A radio button clicked on its circle, where a user clicks it.
void clickRadio(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// 元に戻す of the step `name` through the 編集 menu.
bool undoStep(NaAppSession& session, const std::wstring& name) {
    const bool clicked = session.clickMenu(
        {QStringLiteral("編集"), QStringLiteral("元に戻す「%1」").arg(QString::fromStdWString(name))});
    NaAppSession::settle(100);
    return clicked;
}

Na3DPoint centreOf(Na3DViewFigureBase* f) {
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    return Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
}

void click(Na3DView* view, const Na3DPoint& p, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = {}) {
    const QPoint at = widgetPoint(view, p);
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, button, mods, at);
    NaAppSession::settle(20);
}

void typeInto(Na3DViewInputEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

bool sameColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           30;
}

}  // namespace

TEST(CopySession, RepeatedCopyByClickedMoveIsOneStepThatUndoTakesBack) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cube = addCube(doc, Na3DPoint(0, 4, 0), 4);
    Na3DView* view = planView(manager, -5, 40, -10, 20, 1.0);
    NaAppSession::settle(200);
    cube->setSelected(true);
    const QImage before = NaAppSession::grab(view);
    // A point of the cube's top away from the axes drawn at the origin and off the diagonal,
    // where a selected mesh draws an edge.
    const QColor face = before.pixelColor(widgetPoint(view, {1, 4.4, 2}));
    const int steps = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu(kReproduce));
    ASSERT_EQ(manager->getMode(), 30);
    auto* tool = dynamic_cast<NaFigureReproduceHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaFigureReproduceDlg* dialog = tool->dialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("図形の複製"));
    // The centres start at the figures' centre.
    EXPECT_EQ(dialog->sheet()->rotatePage->centreEdit(0)->text(), QStringLiteral("0"));
    if (!dialog->expanded) QTest::mouseClick(dialog->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->sheet()->isVisible());
    QTest::mouseClick(dialog->pageButton(0), Qt::LeftButton);
    ASSERT_EQ(dialog->activePage, 0);
    EXPECT_EQ(manager->lastStatusText(),
              L"左クリック：二点で図形の移動量を指定します。右クリック：始点を解除します。");

    // Two clicks on the grid beside the cube: ten units along X per copy.
    click(view, {3, -5, 0});
    EXPECT_EQ(tool->pointCount(), 1);
    click(view, {13, -5, 0});
    EXPECT_EQ(tool->pointCount(), 0);
    NaFigureReproduceMovePage* move = dialog->sheet()->movePage;
    EXPECT_EQ(move->edit(0)->text(), QStringLiteral("10"));
    EXPECT_EQ(move->edit(1)->text(), QStringLiteral("0"));
    EXPECT_TRUE(tool->arrow(0)->m_segment.getPoint0() == Na3DPoint(3, -5, 0));

    typeInto(dialog->countEdit(), QStringLiteral("3"));
    ASSERT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("複製実行")));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 30) << "the copy ends the tool";
    ASSERT_EQ(doc.m_figures.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        const Na3DPoint c = centreOf(doc.m_figures[i]);
        EXPECT_NEAR(c.x, 10.0 * i, 1e-9);
        EXPECT_NEAR(c.y, 4, 1e-9);
        EXPECT_NEAR(c.z, 0, 1e-9);
        EXPECT_TRUE(doc.m_figures[i]->isSelected());
    }
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(lastStepName(doc), L"図形の複製");

    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("copy_repeated.png"));
    for (int i = 1; i <= 3; ++i) {
        const QPoint at = widgetPoint(view, {10.0 * i + 1, 4.4, 2});
        EXPECT_FALSE(sameColour(before.pixelColor(at), face)) << i << ": empty before";
        EXPECT_TRUE(sameColour(after.pixelColor(at), face)) << i << ": a copy shows like the cube";
    }

    ASSERT_TRUE(undoStep(session, L"図形の複製"));
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    const QImage undone = NaAppSession::grab(view);
    const QPoint second = widgetPoint(view, {21, 4.4, 2});
    EXPECT_TRUE(sameColour(undone.pixelColor(second), before.pixelColor(second)));
}

TEST(CopySession, ReferencePointsOfTheRotateMirrorAndScalePages) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cube = addCube(doc, Na3DPoint(0, 0, 0));
    Na3DView* view = planView(manager, -10, 30, -10, 20, 1.0);
    NaAppSession::settle(200);
    cube->setSelected(true);
    ASSERT_TRUE(session.clickMenu(kReproduce));
    auto* tool = dynamic_cast<NaFigureReproduceHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaFigureReproduceDlg* dialog = tool->dialog();
    if (!dialog->expanded) QTest::mouseClick(dialog->expandButton(), Qt::LeftButton);
    NaFigureReproduceSheet* sheet = dialog->sheet();

    // Rotate page: centre, a point on the first leg, one on the second.
    QTest::mouseClick(dialog->pageButton(1), Qt::LeftButton);
    ASSERT_EQ(dialog->activePage, 1);
    click(view, {20, 10, 0});
    click(view, {20, 10, 0});  // on the first point: ignored
    EXPECT_EQ(tool->pointCount(), 1);
    click(view, {25, 10, 0});
    click(view, {20, 15, 0});
    EXPECT_EQ(sheet->rotatePage->centreEdit(0)->text(), QStringLiteral("20"));
    EXPECT_EQ(sheet->rotatePage->centreEdit(1)->text(), QStringLiteral("10"));
    EXPECT_EQ(sheet->rotatePage->angleEdit(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(sheet->rotatePage->angleEdit(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(sheet->rotatePage->angleEdit(2)->text(), QStringLiteral("90"));
    // Opposite legs give half a turn; a right click after two points keeps the first.
    click(view, {20, 10, 0});
    click(view, {25, 10, 0});
    click(view, {0, 0, 0}, Qt::RightButton);
    EXPECT_EQ(tool->pointCount(), 1);
    click(view, {25, 10, 0});
    click(view, {15, 10, 0});
    EXPECT_EQ(sheet->rotatePage->angleEdit(2)->text(), QStringLiteral("180"));

    // Mirror page: the midpoint and the unit direction.
    QTest::mouseClick(dialog->pageButton(3), Qt::LeftButton);
    click(view, {0, -5, 0});
    click(view, {4, -5, 0});
    EXPECT_EQ(sheet->reversePage->centreEdit(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(sheet->reversePage->centreEdit(1)->text(), QStringLiteral("-5"));
    EXPECT_EQ(sheet->reversePage->directionEdit(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->reversePage->directionEdit(1)->text(), QStringLiteral("0"));
    EXPECT_TRUE(tool->arrow(3)->m_doubleHeaded && tool->arrow(3)->m_midCross);

    // Scale page: a drag along X by half the box's width adds one to the X factor.
    QTest::mouseClick(dialog->pageButton(2), Qt::LeftButton);
    EXPECT_EQ(manager->lastStatusText(), L"左ドラッグ：図形の拡大量を指定します。");
    const QPoint from = widgetPoint(view, {10, 10, 0});
    const QPoint to = from + QPoint(40, 0);
    Na3DPoint d(0, 0, 0);
    view->getMoveByMouse(d, to.x() - from.x(), 0, Na3DPoint(0, 0, 0));
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    NaAppSession::settle();
    const float expected = static_cast<float>(2 * d.x / 2 + 1);
    EXPECT_NEAR(sheet->expandPage->factors[0], expected, 1e-6);
    EXPECT_GT(expected, 1.5f);
    EXPECT_FLOAT_EQ(sheet->expandPage->factors[1], 1.0f);
    EXPECT_FLOAT_EQ(sheet->expandPage->factors[2], 1.0f) << "a flat drag leaves Z";

    // The page and the expanded state come back with the next use; Cancel changes nothing.
    const int steps = doc.GetHistoryPosition();
    ASSERT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("ｷｬﾝｾﾙ")));
    NaAppSession::settle();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    ASSERT_TRUE(session.clickMenu(kReproduce));
    tool = dynamic_cast<NaFigureReproduceHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->dialog()->expanded);
    EXPECT_EQ(tool->dialog()->activePage, 2);
    EXPECT_TRUE(tool->dialog()->pageButton(2)->isChecked());
    // Back to the first use's state for whoever runs next in this process.
    QTest::mouseClick(tool->dialog()->pageButton(0), Qt::LeftButton);
    QTest::mouseClick(tool->dialog()->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(session.clickMenu(kReproduce));
    EXPECT_NE(manager->getMode(), 30);
}

TEST(CopySession, RefusedCountsLeaveTheDialogOpenAndTheDocumentAlone) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cube = addCube(doc, Na3DPoint(0, 0, 0));
    cube->setSelected(true);
    const int steps = doc.GetHistoryPosition();
    ASSERT_TRUE(session.clickMenu(kReproduce));
    auto* tool = dynamic_cast<NaFigureReproduceHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaFigureReproduceDlg* dialog = tool->dialog();
    // Typed and confirmed with Enter in the edit, before the edit could settle its text.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("100000")}) {
        session.messages.clear();
        typeInto(dialog->countEdit(), typed);
        QTest::keyClick(dialog->countEdit(), Qt::Key_Return);
        NaAppSession::settle();
        ASSERT_EQ(session.messages.size(), 1) << typed.toStdString();
        EXPECT_EQ(session.messages[0],
                  typed == QStringLiteral("0")
                      ? QStringLiteral("複製回数は、0より大きな値を指定してください。")
                      : QStringLiteral("複製回数は、10000以下の値を指定してください。"));
        EXPECT_EQ(manager->getMode(), 30) << "the dialog stays";
    }
    session.messages.clear();
    typeInto(dialog->countEdit(), QStringLiteral("x"));
    QTest::keyClick(dialog->countEdit(), Qt::Key_Return);
    NaAppSession::settle();
    EXPECT_EQ(session.messages, QStringList{QStringLiteral("整数を入力してください。")});
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    ASSERT_TRUE(session.clickMenu(kReproduce));
    EXPECT_NE(manager->getMode(), 30);
}

TEST(CopySession, CopyAlongAPolylinePickedInTheView) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cube = addCube(doc, Na3DPoint(5, 0, 0));
    NaPolyLine shape;
    ASSERT_TRUE(shape.setPoints({{5, 0, 0}, {15, 0, 0}, {15, 10, 0}}));
    auto* path = addFigure(doc, new Na3DViewPolyLine(shape, doc.m_materials[0]));
    Na3DView* view = planView(manager, -5, 25, -8, 15, 1.0);
    NaAppSession::settle(200);
    cube->setSelected(true);
    const int steps = doc.GetHistoryPosition();
    const QImage before = NaAppSession::grab(view);

    ASSERT_TRUE(session.clickMenu(kAlongPath));
    ASSERT_EQ(manager->getMode(), 31);
    auto* tool = dynamic_cast<NaPathCopyHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaPathCopyDlg* dialog = tool->dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("経路に沿った複製"));
    EXPECT_FALSE(cube->isSelected()) << "the sources are set aside";
    EXPECT_FALSE(dialog->okButton()->isEnabled());

    // OK without a path (as Enter would if the button were enabled): the message, nothing made.
    session.messages.clear();
    dialog->accept();
    NaAppSession::settle();
    EXPECT_EQ(session.messages,
              QStringList{QStringLiteral("複製する経路となる線分、ポリラインを指定して下さい。")});
    EXPECT_EQ(manager->getMode(), 31);
    EXPECT_EQ(doc.m_figures.size(), 2u);

    // A click on the cube selects nothing (not a path); one on the polyline selects it; a right
    // click deselects it again.
    click(view, {5.5, 0.5, 1});
    EXPECT_FALSE(cube->isSelected());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    click(view, {15, 5, 0});
    EXPECT_TRUE(path->isSelected());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    click(view, {15, 5, 0}, Qt::RightButton);
    EXPECT_FALSE(path->isSelected());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    click(view, {15, 5, 0});
    ASSERT_TRUE(path->isSelected());

    typeInto(dialog->countEdit(), QStringLiteral("4"));
    ASSERT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("OK")));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 31);
    ASSERT_EQ(doc.m_figures.size(), 6u);
    const Na3DPoint expected[4] = {{10, 0, 0}, {15, 0, 0}, {15, 5, 0}, {15, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        Na3DViewFigureBase* copy = doc.m_figures[2 + i];
        const Na3DPoint c = centreOf(copy);
        EXPECT_NEAR(c.x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(c.y, expected[i].y, 1e-9) << i;
        EXPECT_TRUE(copy->isSelected()) << i;
    }
    // The selection of the start comes back: the cube again, not the path.
    EXPECT_TRUE(cube->isSelected());
    EXPECT_FALSE(path->isSelected());
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(lastStepName(doc), L"経路に沿った複製");
    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("copy_along_path.png"));
    const QPoint corner = widgetPoint(view, {15, 5, 1});
    EXPECT_NE(before.pixelColor(corner), after.pixelColor(corner));

    ASSERT_TRUE(undoStep(session, L"経路に沿った複製"));
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_TRUE(sameColour(NaAppSession::grab(view).pixelColor(corner), before.pixelColor(corner)));
    // The next use shows the count of the last OK.
    cube->setSelected(true);
    ASSERT_TRUE(session.clickMenu(kAlongPath));
    tool = dynamic_cast<NaPathCopyHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog()->countEdit()->text(), QStringLiteral("4"));
    ASSERT_TRUE(NaAppSession::clickButton(tool->dialog(), QStringLiteral("ｷｬﾝｾﾙ")));
    NaAppSession::settle();
    EXPECT_TRUE(cube->isSelected()) << "cancel gives the selection back";
}

TEST(CopySession, CopiesHangBelowTheVerticesOfAPickedTriangle) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cube = addCube(doc, Na3DPoint(-4, -4, 0));
    auto* triangle = addFigure(
        doc, new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}),
                                  doc.m_materials[0]));
    Na3DView* view = planView(manager, -8, 14, -8, 14, 1.0);
    NaAppSession::settle(200);
    cube->setSelected(true);
    const int steps = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu(kOnVertices));
    ASSERT_EQ(manager->getMode(), 32);
    auto* tool = dynamic_cast<NaCopyToVertexHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaCopyToVertexDlg* dialog = tool->dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("頂点の位置に複製"));
    EXPECT_FALSE(dialog->okButton()->isEnabled());

    // A rectangle around the triangle's inside selects it.
    const QPoint a = widgetPoint(view, {2, 2, 0}), b = widgetPoint(view, {3, 3, 0});
    QTest::mousePress(view, Qt::LeftButton, {}, a);
    QTest::mouseMove(view, b);
    QTest::mouseRelease(view, Qt::LeftButton, {}, b);
    NaAppSession::settle();
    ASSERT_TRUE(triangle->isSelected());
    EXPECT_TRUE(dialog->okButton()->isEnabled());

    clickRadio(dialog->baseButton(2));  // "上"
    ASSERT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("OK")));
    NaAppSession::settle(100);
    EXPECT_NE(manager->getMode(), 32);
    ASSERT_EQ(doc.m_figures.size(), 5u);
    const Na3DPoint vertices[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (int i = 0; i < 3; ++i) {
        const Na3DPoint c = centreOf(doc.m_figures[2 + i]);
        EXPECT_NEAR(c.x, vertices[i].x, 1e-9) << i;
        EXPECT_NEAR(c.y, vertices[i].y, 1e-9) << i;
        EXPECT_NEAR(c.z, -1, 1e-9) << i << ": the top of the copy on the vertex";
    }
    EXPECT_EQ(lastStepName(doc), L"頂点の位置に複製");
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("copy_to_vertices.png"));
    ASSERT_TRUE(undoStep(session, L"頂点の位置に複製"));
    EXPECT_EQ(doc.m_figures.size(), 2u);

    // The base is remembered; with nothing selected that has a vertex, OK says so.
    ASSERT_TRUE(session.clickMenu(kOnVertices));
    tool = dynamic_cast<NaCopyToVertexHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->dialog()->baseButton(2)->isChecked());
    session.messages.clear();
    tool->dialog()->accept();
    NaAppSession::settle();
    EXPECT_EQ(session.messages, QStringList{QStringLiteral("複製先の図形を選択して下さい。")});
    EXPECT_EQ(doc.m_figures.size(), 2u);
    clickRadio(tool->dialog()->baseButton(0));
    tool->dialog()->reject();
    NaAppSession::settle();
    EXPECT_NE(manager->getMode(), 32);
}

}  // namespace copy_session_test_file
