// Line and mesh commands in the running application, driven through the menus and dialogs with
// the mouse: two segments split where they cross and then divided in three, and the hole of an
// open box filled.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/NaInputEdit.h"
#include "commands/ui/NaLineDivisionDlgs.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/MeshTestUtil.h"
#include "mesh/NaTPolyMesh.h"
#include "support/NaSessionSteps.h"

namespace {

using NaSessionSteps::addSelectedStep;
using NaSessionSteps::currentStepName;

}  // namespace

TEST(LineSession, CrossingSegmentsSplitThenDividedInThree) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* a =
        addSelectedStep(doc, new Na3DViewSegment(Na3DSegment({0, 0, 0}, {10, 0, 0}), nullptr));
    auto* b =
        addSelectedStep(doc, new Na3DViewSegment(Na3DSegment({4, -5, 0}, {4, 5, 0}), nullptr));
    doc.RedrawViews();
    const int start = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("図形編集"), QStringLiteral("線"), QStringLiteral("交差計算")}));
    EXPECT_EQ(currentStepName(doc), L"線の交差計算");
    ASSERT_EQ(doc.m_figures.size(), 4u);
    double length = 0;
    for (Na3DViewFigureBase* f : doc.m_figures) {
        auto* s = dynamic_cast<Na3DViewSegment*>(f);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->isSelected());
        const Na3DSegment& seg = s->segment();
        length += (seg.getPoint1() - seg.getPoint0()).length();
        // Every piece ends at the crossing (4, 0, 0).
        EXPECT_TRUE(seg.getPoint0() == Na3DPoint(4, 0, 0) || seg.getPoint1() == Na3DPoint(4, 0, 0));
    }
    EXPECT_NEAR(length, 20.0, 1e-12);

    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
    bool shown = false;
    NaAppSession::onNextDialog([&shown](QDialog* d) {
        auto* dlg = qobject_cast<NaDivideSegmentsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("選択された線分の分割"));
        EXPECT_EQ(dlg->countEdit()->text(), QStringLiteral("2"));
        // One step up with the arrow key, as the field allows.
        dlg->countEdit()->setFocus();
        QTest::keyClick(dlg->countEdit(), Qt::Key_Up);
        EXPECT_EQ(dlg->countEdit()->text(), QStringLiteral("3"));
        shown = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("図形編集"), QStringLiteral("線"), QStringLiteral("複数分割...")}));
    EXPECT_TRUE(shown);
    EXPECT_EQ(currentStepName(doc), L"線分の分割");
    ASSERT_EQ(doc.m_figures.size(), 12u);
    length = 0;
    for (Na3DViewFigureBase* f : doc.m_figures) {
        auto* s = dynamic_cast<Na3DViewSegment*>(f);
        ASSERT_NE(s, nullptr);
        length += (s->segment().getPoint1() - s->segment().getPoint0()).length();
    }
    EXPECT_NEAR(length, 20.0, 1e-12);

    // Undoing back to the start (the selection of all may be a step of its own in between)
    // brings the two segments back at their places.
    while (doc.GetHistoryPosition() > start) doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], a);
    EXPECT_EQ(doc.m_figures[1], b);
}

TEST(MeshSession, HoleOfAnOpenBoxFilled) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    // A box of side 4 without its first face (two triangles).
    mesh_test::Tris box = mesh_test::cubeTris(0, 0, 0, 4);
    box.erase(box.begin(), box.begin() + 2);
    Na3DViewTPolyMesh* open = addSelectedStep(doc, mesh_test::meshOf(box).release());
    ASSERT_FALSE(open->getSolid()->isClosed());
    doc.RedrawViews();

    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュの部分"),
                           QStringLiteral("穴をふさぐ")}));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"穴をふさぐ");
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], open);
    auto* fill = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(fill, nullptr);
    // The fill covers the missing face, and with the box it closes the surface.
    double area = 0;
    for (int i = 0; i < fill->getSolid()->getTriangleCount(); ++i) {
        Na3DTriangle t;
        fill->getSolid()->getTriangle(t, i);
        area += t.getNormal().length() / 2;
    }
    EXPECT_NEAR(area, 16.0, 1e-9);
    NaTPolyMesh whole;
    for (Na3DViewTPolyMesh* m : {open, fill})
        for (int i = 0; i < m->getSolid()->getTriangleCount(); ++i) {
            Na3DTriangle t;
            m->getSolid()->getTriangle(t, i);
            whole.addTriangle(t, 0);
        }
    whole.lock();
    EXPECT_TRUE(whole.isClosed());
    EXPECT_EQ(whole.checkConsistency(true), "");
}
