// The whole application with curves and surfaces in its document, driven through its menus and
// dialogs: "属性..." opens dialogs 302 and 303 and OK is one undo step, Delete removes selected
// break points, and the views show the figures (screenshot saved for a reader).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "NurbsFigureFixtures.h"
#include "app/NaInputEdit.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "view/Na3DView.h"

using namespace nurbsfig;

namespace {

// Appends figures as one undoable addition (as the add dialogs will) and shows them.
void addFigures(NaAppSession& s, std::initializer_list<Na3DViewFigureBase*> figures) {
    CTalvixDoc& doc = s.document();
    auto* add = new NaAddCommand(&doc);
    for (Na3DViewFigureBase* f : figures) {
        doc.m_figures.push_back(f);
        add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    }
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    NaAppSession::settle(100);
}

void selectOnly(NaAppSession& s, Na3DViewFigureBase* figure) {
    for (Na3DViewFigureBase* f : s.document().m_figures) f->setSelected(f == figure);
}

}  // namespace

TEST(NurbsAppSession, AttributesDialogsDeleteAndUndoThroughTheMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* curve = new Na3DViewNurbsCurve(waveCurve(3, clamped(7, 3)), doc.m_materials[0]);
    auto* surface = new Na3DViewNurbsSurface(gridSurface(clamped(5, 3), clamped(4, 3), 3, 3, 0, -5),
                                             doc.m_materials[0]);
    addFigures(session, {curve, surface});

    // 属性... on the curve: close it in dialog 302, OK.
    selectOnly(session, curve);
    bool sawCurveDialog = false;
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        sawCurveDialog = dlg->windowTitle() == QStringLiteral("曲線の属性");
        QTest::mouseClick(dlg->findChild<QCheckBox*>(QStringLiteral("1422")), Qt::LeftButton);
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    const int historyBefore = doc.GetHistoryPosition();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_TRUE(sawCurveDialog);
    EXPECT_TRUE(curve->curve()->isClosed());
    EXPECT_EQ(doc.GetHistoryPosition(), historyBefore + 1) << "OK is one undo step";
    // The item names the step it takes back.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の属性変更」")}));
    EXPECT_FALSE(curve->curve()->isClosed());
    EXPECT_EQ(curve->curve()->getControlPointCount(), 7);

    // 属性... on the surface: divisions 4 in dialog 303.
    selectOnly(session, surface);
    bool sawSurfaceDialog = false;
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        sawSurfaceDialog = dlg->windowTitle() == QStringLiteral("曲面の属性");
        auto* divisions = dlg->findChild<Na3DViewInputEdit*>(QStringLiteral("1464"));
        divisions->selectAll();
        QTest::keyClicks(divisions, QStringLiteral("4"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_TRUE(sawSurfaceDialog);
    EXPECT_EQ(surface->m_divisions, 4);
    EXPECT_EQ(surface->getTriangleCount(), 2 * (4 * 2) * (4 * 1));

    // Cancel changes nothing and records nothing.
    const int afterSurface = doc.GetHistoryPosition();
    NaAppSession::onNextDialog([](QDialog* dlg) {
        auto* divisions = dlg->findChild<Na3DViewInputEdit*>(QStringLiteral("1464"));
        divisions->selectAll();
        QTest::keyClicks(divisions, QStringLiteral("9"));
        NaAppSession::clickButton(dlg, QStringLiteral("ｷｬﾝｾﾙ"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_EQ(surface->m_divisions, 4);
    EXPECT_EQ(doc.GetHistoryPosition(), afterSurface);

    // Break point 2 of the curve part-selected, then Delete: one control point less; undo.
    selectOnly(session, nullptr);
    ASSERT_TRUE(curve->setBreakPointSelected(2, true));
    doc.RedrawViews();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("選択された図形の削除")}));
    EXPECT_EQ(curve->curve()->getControlPointCount(), 6);
    EXPECT_EQ(doc.m_figures.size(), 2u) << "the figure stays, only its break point goes";
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の削除」")}));
    EXPECT_EQ(curve->curve()->getControlPointCount(), 7);
    EXPECT_TRUE(curve->isBreakPointSelected(2));
}

TEST(NurbsAppSession, ViewsShowOpenAndClosedCurvesASurfaceAndATrimmedSurface) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* open = new Na3DViewNurbsCurve(waveCurve(3, clamped(6, 3)), doc.m_materials[0]);
    open->translate(Na3DPoint(-7, 4, 0));
    auto* closed = new Na3DViewNurbsCurve(circleCurve(8, 2.5, 5, 5), doc.m_materials[0]);
    auto* surface = new Na3DViewNurbsSurface(
        gridSurface(clamped(6, 3), clamped(5, 3), 3, 3, -8, -7), doc.m_materials[0]);
    auto* trimmed = new Na3DViewNurbsSurface(
        gridSurface(clamped(5, 3), clamped(5, 3), 3, 3, 2, -7, true), doc.m_materials[0]);
    addRectangleTrim(trimmed, 0, 0, 2, 2, false);
    addRectangleTrim(trimmed, 0.6, 0.6, 1.4, 1.4, true);
    trimmed->updateDisplayData();
    addFigures(session, {open, closed, surface, trimmed});

    // Shaded faces, not their wire frames, and the whole scene in the views.
    if (session.manager()->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }
    ASSERT_TRUE(session.clickMenu({QStringLiteral("表示"), QStringLiteral("フィット")}));
    Na3DView* view = session.manager()->getMainView();
    ASSERT_NE(view, nullptr);
    const QImage shot = NaAppSession::grab(view);
    NaAppSession::saveArtifact(shot, QStringLiteral("nurbs_app_views.png"));
    ASSERT_FALSE(shot.isNull());
    // The same view with the figures hidden: around every figure the two images differ.
    for (Na3DViewFigureBase* f : doc.m_figures) f->m_shown = false;
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    const QImage empty = NaAppSession::grab(view);
    auto showsNear = [&](const Na3DPoint& p) {
        double x, y;
        view->frame->worldToScreen(x, y, p);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
                if (shot.rect().contains(q) && shot.pixel(q) != empty.pixel(q)) return true;
            }
        return false;
    };
    Na3DPoint p;
    open->curve()->getPoint(p, 1.5);
    EXPECT_TRUE(showsNear(p));
    closed->curve()->getPoint(p, 6.5);
    EXPECT_TRUE(showsNear(p));
    surface->surface()->getPoint(p, 1.5, 1.0);
    EXPECT_TRUE(showsNear(p));
    trimmed->surface()->getPoint(p, 0.3, 1.0);
    EXPECT_TRUE(showsNear(p));
}
