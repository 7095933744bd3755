// The animated control-point tool in the running application, driven through the アニメーション
// menu, the tool's panel, the front view and the key-frame window's slider with mouse and key
// events only: the top corners of a cube bound to an animated translation joint are dragged up at
// a middle time; moving the time to 0 files the move, keeps the tool, and shows the cube as the
// joint alone places it; back at the middle time the corners stand where they were dragged.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "document/NaVertexMarker.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/KeyFrameSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/TransformSessionSupport.h"
#include "tools/transform/NaMoveCPointHandler.h"

using namespace transform_test;

namespace {

std::vector<Na3DPoint> verticesOf(Na3DViewFigureBase* f) {
    std::vector<Na3DPoint> v;
    f->getVertices(v);
    return v;
}

// Every vertex is its start moved by `shift`, the top ones (z = 15 at the start) raised by `lift`.
void expectCube(Na3DViewFigureBase* cube, const std::vector<Na3DPoint>& start,
                const Na3DPoint& shift, double lift, const char* what) {
    const std::vector<Na3DPoint> now = verticesOf(cube);
    ASSERT_EQ(now.size(), start.size());
    for (size_t i = 0; i < now.size(); ++i) {
        const Na3DPoint want = start[i] + shift + Na3DPoint(0, 0, start[i].z > 0 ? lift : 0);
        EXPECT_NEAR(now[i].x, want.x, 1e-5) << what << " " << i;
        EXPECT_NEAR(now[i].y, want.y, 1e-9) << what << " " << i;
        EXPECT_NEAR(now[i].z, want.z, 1e-9) << what << " " << i;
    }
}

}  // namespace

TEST(AnimatedToolsApp, CornersDraggedAtAMiddleTimeFollowTheirPathsThroughTheKeyFrameWindow) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CubeScene scene(session);
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const std::vector<Na3DPoint> start = verticesOf(scene.cube);
    // A translation joint along X that carries the cube 20 units over the animation.
    Na3DViewFigureGroup* joint = tools_test::addAnimatedJoint(session, 1, {scene.cube}, 0, 20);

    // The key-frame window's slider, paged to about a third of the animation.
    NaFullAnimationDlg* window = openKeyFrameWindow(session);
    ASSERT_NE(window, nullptr);
    tools_test::pageUpTo(window, doc, 0.3f);
    const double t = doc.m_animationTime;
    ASSERT_GT(t, 0.25);
    ASSERT_LT(t, 0.8);
    const Na3DPoint shift(20 * t, 0, 0);
    expectCube(scene.cube, start, shift, 0, "the joint alone");
    Na3DView* view = scene.view;

    // Everything selected, then the animated tool from its menu.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("アニメーション"), QStringLiteral("制御点の移動（アニメーション）...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 74);
    auto* tool = dynamic_cast<NaMoveCPointHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaMoveCPointParamDlg* panel = tool->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("制御点の移動（アニメーション）"));
    if (!panel->modeButton(0)->isChecked()) tools_test::click(panel, 1316);
    if (panel->targetMode()) {
        auto* box = panel->findChild<QAbstractButton*>(QStringLiteral("1519"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    const int beforeTool = doc.GetHistoryPosition();

    // A rectangle over the top edge selects the four top corners; a drag lifts them.
    dragOn(view, Qt::LeftButton, onView(view, shift + Na3DPoint(-32, 0, 32)),
           onView(view, shift + Na3DPoint(32, 0, 8)));
    ASSERT_EQ(tool->session().selection().size(), 4u);
    EXPECT_FALSE(panel->moveByPathsButton()->isEnabled()) << "no paths yet";
    const QPoint corner = onView(view, shift + Na3DPoint(15, 0, 15));
    dragOn(view, Qt::LeftButton, corner, corner + QPoint(0, -40));
    const double lift = tool->session().anchorPosition().z - 15;
    ASSERT_GT(lift, 3);
    expectCube(scene.cube, start, shift, lift, "dragged");
    const QImage dragged = NaAppSession::grab(view);
    NaAppSession::saveArtifact(dragged, QStringLiteral("cpoint_animated_dragged.png"));
    EXPECT_TRUE(scene.drawn(dragged, shift + Na3DPoint(0, 0, 15 + lift / 2)));

    // Home: the time 0. The move is filed first, the tool stays, the cube is where the joint
    // alone puts it at 0.
    slideByKey(window, Qt::Key_Home);
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);
    EXPECT_EQ(manager->getMode(), 74);
    EXPECT_EQ(manager->currentHandler(), tool);
    EXPECT_TRUE(tool->session().selection().empty());
    ASSERT_GE(doc.GetHistoryPosition(), beforeTool + 2);
    std::wstring name;
    doc.m_history[static_cast<size_t>(beforeTool)]->getName(name);
    EXPECT_EQ(name, L"制御点の移動(アニメーション)");
    EXPECT_TRUE(joint->hasMovePaths());
    expectCube(scene.cube, start, Na3DPoint(0, 0, 0), 0, "played back to 0");
    const QImage atZero = NaAppSession::grab(view);
    NaAppSession::saveArtifact(atZero, QStringLiteral("cpoint_animated_time0.png"));
    EXPECT_FALSE(scene.drawn(atZero, Na3DPoint(0, 0, 15 + lift / 2)));
    EXPECT_TRUE(scene.drawn(atZero, Na3DPoint(0, 0, 10)));

    // Back to the middle time: the corners are lifted again, and a click on one of them enables
    // the path buttons.
    tools_test::pageUpTo(window, doc, static_cast<float>(t));
    ASSERT_FLOAT_EQ(doc.m_animationTime, static_cast<float>(t));
    expectCube(scene.cube, start, shift, lift, "back in the middle");
    const QImage again = NaAppSession::grab(view);
    NaAppSession::saveArtifact(again, QStringLiteral("cpoint_animated_again.png"));
    EXPECT_TRUE(scene.drawn(again, shift + Na3DPoint(0, 0, 15 + lift / 2)));
    const QPoint lifted = onView(view, shift + Na3DPoint(15, 0, 15 + lift));
    QTest::mouseMove(view, lifted);
    QTest::mouseClick(view, Qt::LeftButton, {}, lifted);
    NaAppSession::settle();
    ASSERT_EQ(tool->session().selection().size(), 1u);
    EXPECT_TRUE(panel->moveByPathsButton()->isEnabled());
    EXPECT_TRUE(panel->deletePathsButton()->isEnabled());

    // Its path deleted with the button: one step, the corner stays; Ctrl+Z in the tool brings the
    // path back.
    auto paths = [&] {
        const Na3DViewFigureGroup::OneFigData* d = joint->figureData(scene.cube);
        int n = 0;
        if (d && d->m_movePaths)
            for (const Na3DNurbsCurve* c : *d->m_movePaths) n += c != nullptr;
        return n;
    };
    EXPECT_EQ(paths(), 4);
    const int beforeDelete = doc.GetHistoryPosition();
    QTest::mouseClick(panel->deletePathsButton(), Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(doc.GetHistoryPosition(), beforeDelete + 1);
    EXPECT_EQ(stepName(doc), L"制御点の移動経路の削除");
    EXPECT_EQ(paths(), 3);
    EXPECT_FALSE(panel->deletePathsButton()->isEnabled());
    expectCube(scene.cube, start, shift, lift, "after the delete");
    session.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), beforeDelete);
    EXPECT_EQ(paths(), 4);

    // The tool ends from its menu; Ctrl+Z back to before it takes the move and its paths away.
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("アニメーション"), QStringLiteral("制御点の移動（アニメーション）...")}));
    EXPECT_EQ(manager->getMode(), 0);
    for (int k = 0; k < 10 && doc.GetHistoryPosition() > beforeTool; ++k) session.undoByKeys();
    ASSERT_EQ(doc.GetHistoryPosition(), beforeTool);
    EXPECT_FALSE(joint->hasMovePaths());
    expectCube(scene.cube, start, shift, 0, "undone");
    EXPECT_FALSE(scene.drawn(NaAppSession::grab(view), shift + Na3DPoint(0, 0, 15 + lift / 2)));
}
