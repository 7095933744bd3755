// Polyline and vertex commands in the running application, driven through the menus and their
// dialogs with the mouse and keys: a square offset in its plane and filled with a mesh, and
// nearby vertices snapped together with the count reported.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "commands/ui/NaHarmonizeVPositionsDlg.h"
#include "commands/ui/NaMakeFaceInPLineDlg.h"
#include "commands/ui/NaPolyLine2DOffsetDlg.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "app/NaInputEdit.h"
#include "support/NaSessionSteps.h"

namespace {

using NaSessionSteps::addSelectedStep;
using NaSessionSteps::currentStepName;

// Replaces what an edit holds by `text`, typed.
void retype(QLineEdit* edit, const QString& text) {
    // The old text is selected first so that one Delete clears all of it; without that the typed
    // characters would be mixed into what the edit already held.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

// Figures are checked by their place in m_figures: the source at 0, the offset at 1, the mesh at
// 2. The source stays selected after the offset is made, so the second command works on it without
// a new selection.
TEST(PolyLineSession, SquareOffsetInItsPlaneAndFilledWithAMesh) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    NaPolyLine square;
    const Na3DPoint corners[4] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
    // The modulo closes the outline: at i = 3 the segment runs from (0, 10, 5) back to (0, 0, 5).
    for (int i = 0; i < 4; ++i) square.addSegment(Na3DSegment(corners[i], corners[(i + 1) % 4]), 0);
    Na3DViewPolyLine* source = addSelectedStep(doc, new Na3DViewPolyLine(square, nullptr));
    doc.RedrawViews();

    bool offsetShown = false;
    // The handler has to be in place before the menu click that brings up the dialog. A failed
    // ASSERT inside it leaves only the lambda, so the flag, set after the cast is checked, tells
    // the test body whether the right dialog came.
    NaAppSession::onNextDialog([&offsetShown](QDialog* d) {
        auto* dlg = qobject_cast<NaPolyLine2DOffsetDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ポリラインの二次元オフセット"));
        retype(dlg->distanceEdit(), QStringLiteral("1"));
        offsetShown = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("ポリライン"),
                                   QStringLiteral("二次元オフセット...")}));
    EXPECT_TRUE(offsetShown);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"ポリラインの二次元オフセット");
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* offset = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[1]);
    ASSERT_NE(offset, nullptr);
    // One unit off every side in the square's own plane: 12 x 12 outside or 8 x 8 inside.
    double box[6] = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
    // Entries 0 to 2 collect the largest x, y and z, entries 3 to 5 the smallest. The start values
    // lie beyond any coordinate here, so the first point replaces them all.
    for (int i = 0; i < offset->polyline().getPointCount(); ++i) {
        const Na3DPoint& p = *offset->polyline().getPointTag(i);
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], c[a]);
            box[a + 3] = std::min(box[a + 3], c[a]);
        }
    }
    // An outward offset runs from -1 to 11 in x, giving 12; an inward one from 1 to 9, giving 8.
    // The y extent must then equal the same side.
    const double side = box[0] - box[3];
    EXPECT_TRUE(std::fabs(side - 12) < 1e-9 || std::fabs(side - 8) < 1e-9) << side;
    EXPECT_NEAR(box[1] - box[4], side, 1e-9);
    // The largest and the smallest z are both 5, so no point left the plane.
    EXPECT_NEAR(box[2], 5.0, 1e-12);
    EXPECT_NEAR(box[5], 5.0, 1e-12);

    // The source is still the one selected: fill it, the plane chosen by the dialog's default.
    ASSERT_TRUE(source->isSelected());
    ASSERT_FALSE(offset->isSelected());
    bool fillShown = false;
    NaAppSession::onNextDialog([&fillShown](QDialog* d) {
        auto* dlg = qobject_cast<NaMakeFaceInPLineDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ポリライン内部に三角形メッシュ作成"));
        fillShown = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("ポリライン"),
                                   QStringLiteral("内部に三角形メッシュ作成")}));
    EXPECT_TRUE(fillShown);
    ASSERT_EQ(doc.m_figures.size(), 3u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[2]);
    ASSERT_NE(mesh, nullptr);
    double area = 0;
    for (int i = 0; i < mesh->getSolid()->getTriangleCount(); ++i) {
        Na3DTriangle t;
        mesh->getSolid()->getTriangle(t, i);
        // Half the normal's length is taken as the triangle's area, which needs the cross product
        // unnormalised: two halves of the square have normals of length 100 and add 50 each. A
        // total of 100 also shows that the source was filled, as the offset would give 144 or 64.
        area += t.getNormal().length() / 2;
    }
    EXPECT_NEAR(area, 100.0, 1e-9);
    // Grabbed before the undos, while all three figures are still in the document.
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("polyline_offset_and_fill.png"));

    // Undo takes the mesh and then the offset away, one step each.
    doc.OnUndo();
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    // Compares pointers: the figure left must be the very object added at the start, not an equal
    // copy.
    EXPECT_EQ(doc.m_figures[0], source);
}

TEST(PolyLineSession, NearbyVerticesSnapAndTheCountIsReported) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* first =
        addSelectedStep(doc, new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), nullptr));
    // Its start is 0.005 from the first segment's end, within the 0.01 typed below. Every other
    // pair of vertices is at least 1 apart, so just one vertex can move.
    auto* second =
        addSelectedStep(doc, new Na3DViewSegment(Na3DSegment({1.005, 0, 0}, {2, 1, 0}), nullptr));
    doc.RedrawViews();
    // Read after both segments are added, so that the later + 1 counts the command alone.
    const int before = doc.GetHistoryPosition();

    NaAppSession::onNextDialog([](QDialog* d) {
        auto* dlg = qobject_cast<NaHarmonizeVPositionsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("頂点の位置を合わせる"));
        retype(dlg->distanceEdit(), QStringLiteral("0.01"));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("図形編集"), QStringLiteral("頂点の位置を合わせる(E)...")}));
    // Comparing the whole list also rules out a second message. The count is of vertices moved, 1,
    // not of the two that now meet.
    EXPECT_EQ(session.messages, QStringList{QStringLiteral("動いた頂点の数：1")});
    EXPECT_EQ(currentStepName(doc), L"頂点の位置を合わせる");
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
    // The later vertex went onto the earlier one; the earlier stayed.
    EXPECT_EQ(first->segment().getPoint1().x, 1.0);
    // Exact equality is meant: the vertex takes over the other's coordinate, where meeting halfway
    // would put both at 1.0025.
    EXPECT_EQ(second->segment().getPoint0().x, 1.0);
    EXPECT_EQ(second->segment().getPoint1().x, 2.0);
}
