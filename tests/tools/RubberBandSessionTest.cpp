// Rubber bands of the tools that draw a line from a clicked point to the mouse, read off the front
// view's picture in the running application: the band follows the mouse, a repaint of the view
// takes it off instead of leaving it behind, and nothing of it stays once the tool has ended.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <functional>

#include "app/NaDlgExpandButton.h"
#include "support/NaFramePixels.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/TransformSessionSupport.h"
#include "tools/copy/NaFigureReproduceDlg.h"
#include "tools/copy/NaFigureReproduceHandler.h"
#include "tools/transform/NaMoveCPointArrangeOnLineDlg.h"
#include "tools/transform/NaMoveCPointHandler.h"
#include "tools/transform/NaMoveCPointParamDlg.h"
#include "tools/transform/NaRotateByMouseIndicateHandler.h"
#include "viewmanager/Na3DViewManager.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace rubber_band_session_test_file {

using namespace transform_test;

namespace {

// How many pixels of the straight run from `from` to `to` (along a row or a column, 10 pixels
// short of either end) show the pixel of `before` inverted, as the white XOR band drawn over it
// does; a pixel beside the run counts for it, as the band's end may be rounded either way.
int bandPixels(const NaBmp& shown, const NaBmp& before, QPoint from, QPoint to) {
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    const QPoint across(step.y(), step.x());
    const int length = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    int n = 0;
    for (int i = 10; i < length - 10; ++i) {
        const QPoint p = from + step * i;
        for (int d = -1; d <= 1; ++d) {
            const QPoint q = p + across * d;
            if (NaFramePixels::colorNear(NaFramePixels::pixelAt(shown, q.x(), q.y()),
                                         NaFramePixels::pixelAt(before, q.x(), q.y()) ^ 0x00FFFFFFu,
                                         2)) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// bandPixels on the view's picture once it is 0, as a band taken off leaves it, or after 20 s.
int bandLeft(Na3DView* view, const NaBmp& before, QPoint from, QPoint to) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int n = bandPixels(NaAppSession::shownPicture(view), before, from, to);
        if (n == 0 || waited.elapsed() > 20000) return n;
    }
}

void moveTo(Na3DView* view, const QPoint& p) {
    QTest::mouseMove(view, p);
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

struct BandTool {
    const char* name;
    // Starts the tool and clicks `start` in the view: the tool then draws its band from there.
    std::function<void(NaAppSession&, CubeScene&, const QPoint& start)> begin;
};

}  // namespace

TEST(RubberBandSession, BandFollowsTheMouseAndLeavesNothingBehind) {
    const BandTool tools[] = {
        {"control point moves, arranging on a line",
         [](NaAppSession& session, CubeScene& scene, const QPoint& start) {
             ASSERT_TRUE(
                 session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
             ASSERT_TRUE(session.clickMenu(
                 {QStringLiteral("図形編集"), QStringLiteral("制御点の移動...")}));
             NaAppSession::settle(100);
             auto* tool = dynamic_cast<NaMoveCPointHandler*>(session.manager()->currentHandler());
             ASSERT_NE(tool, nullptr);
             // The panel opens as it was last left: back to plain moves without a target.
             NaMoveCPointParamDlg* panel = tool->panel();
             if (!panel->modeButton(0)->isChecked()) tools_test::click(panel, 1316);
             if (panel->targetMode()) {
                 auto* box = panel->findChild<QCheckBox*>(QStringLiteral("1519"));
                 ASSERT_NE(box, nullptr);
                 QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
             }
             dragOn(scene.view, Qt::LeftButton, onView(scene.view, Na3DPoint(-32, 0, 32)),
                    onView(scene.view, Na3DPoint(32, 0, 8)));
             ASSERT_EQ(tool->session().selection().size(), 4u);
             tools_test::click(tool->panel(), 1730);
             NaAppSession::settle();
             ASSERT_TRUE(tool->linePanel()->isVisible());
             QTest::mouseClick(scene.view, Qt::LeftButton, {}, start);
             ASSERT_EQ(tool->linePanel()->pickedCount(), 1);
         }},
        {"rotation axis by two points",
         [](NaAppSession& session, CubeScene& scene, const QPoint& start) {
             ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"),
                                            QStringLiteral("マウスによる回転"),
                                            QStringLiteral("「指定の回転軸」の設定")}));
             ASSERT_NE(dynamic_cast<NaRotateByMouseIndicateHandler*>(
                           session.manager()->currentHandler()),
                       nullptr);
             QTest::mouseClick(scene.view, Qt::LeftButton, {}, start);
         }},
        {"reproduction, the move by two points",
         [](NaAppSession& session, CubeScene& scene, const QPoint& start) {
             scene.cube->setSelected(true);
             ASSERT_TRUE(session.clickMenu(
                 {QStringLiteral("図形編集"), QStringLiteral("複合複製...")}));
             auto* tool =
                 dynamic_cast<NaFigureReproduceHandler*>(session.manager()->currentHandler());
             ASSERT_NE(tool, nullptr);
             NaFigureReproduceDlg* dialog = tool->dialog();
             if (!dialog->expanded) QTest::mouseClick(dialog->expandButton(), Qt::LeftButton);
             QTest::mouseClick(dialog->pageButton(0), Qt::LeftButton);
             ASSERT_EQ(dialog->activePage, 0);
             QTest::mouseClick(scene.view, Qt::LeftButton, {}, start);
             ASSERT_EQ(tool->pointCount(), 1);
         }},
    };
    for (const BandTool& t : tools) {
        SCOPED_TRACE(t.name);
        NaAppSession session;
        ASSERT_TRUE(session.started());
        CubeScene scene(session);
        Na3DView* view = scene.view;
        // On the cube's face, away from the origin's axes and the cube's top edge.
        const QPoint start = onView(view, Na3DPoint(-8, 0, -4));
        t.begin(session, scene, start);
        if (HasFatalFailure()) return;
        const int length = view->clientWidth() / 4;
        ASSERT_GT(start.x() - length, 0);
        ASSERT_LT(start.y() + length, view->clientHeight());
        const NaBmp before = NaAppSession::shownPicture(view);

        // To the left: the band runs along the start's row and stays while the mouse rests.
        const QPoint left = start - QPoint(length, 0), down = start + QPoint(0, length);
        const int inner = length - 20;
        moveTo(view, left);
        EXPECT_EQ(bandPixels(NaAppSession::shownPicture(view), before, start, left), inner);

        // The view is drawn anew, then the mouse goes down: only the new band shows.
        session.manager()->redrawViews(0);
        NaAppSession::settle();
        moveTo(view, down);
        EXPECT_EQ(bandLeft(view, before, start, left), 0);
        EXPECT_EQ(bandPixels(NaAppSession::shownPicture(view), before, start, down), inner);

        session.manager()->endTool();
        EXPECT_EQ(bandLeft(view, before, start, left), 0);
        EXPECT_EQ(bandLeft(view, before, start, down), 0);
    }
}

}  // namespace rubber_band_session_test_file
