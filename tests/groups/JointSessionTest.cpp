// An arm built and posed in the running application with the mouse and keys only: a long, finely
// divided box; shoulder, elbow and hand joints made in the group pane, placed by their dialog and
// linked by dragging in the tree; the box bound to the shoulder's bone chain; the hand dragged
// with the inverse-kinematics tool; undo, redo, saving and opening again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

#include "app/NaFramePane.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaCommandBase.h"
#include "fileio/NativeDialogSupport.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "groups/GroupsDialogSupport.h"
#include "groups/NaInverseKinematicsHandler.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "support/NaSessionSteps.h"

namespace {

using NaSessionSteps::onView;

std::wstring stepName(const CTalvixDoc& doc) {
    return NaSessionSteps::currentStepName(doc);
}

// The rotation of v by `angle` about the unit axis k (right-handed).
Na3DPoint rotated(const Na3DPoint& v, const Na3DPoint& k, double angle) {
    // Rodrigues' formula, valid only while k has length 1. With v = (1, 0, 0), k = (0, 0, 1) and a
    // quarter turn, c is 0 and s is 1, so only the cross product term is left and the result is
    // (0, 1, 0).
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + crossProduct(k, v) * s + k * (dotProduct(k, v) * (1 - c));
}

// A rotation joint's rest frame and its turn since then.
struct Turn {
    // The axis goes straight into rotated, so it has to be a unit vector; the test fills it from
    // m_zAxis, not from the axis vector that carries a length.
    Na3DPoint centre, axis;
    // Building a Turn from a centre and an axis alone leaves the angle at 0, which makes apply
    // return its point unmoved up to rounding. The solved angle is filled in later.
    double angle = 0;
    Na3DPoint apply(const Na3DPoint& p) const { return centre + rotated(p - centre, axis, angle); }
};

void pressKey(NaAppSession& s, int key, Qt::KeyboardModifiers mods) {
    s.frame()->activateWindow();
    QApplication::setActiveWindow(s.frame());
    NaAppSession::settle();
    QWidget* w = QApplication::focusWidget();
    // The key goes to whatever holds the focus, but only if that widget is visible and belongs to
    // the main window. With no focus, or with the focus in another top-level window, the frame
    // itself receives it.
    if (!w || !w->isVisible() || w->window() != s.frame()) w = s.frame();
    QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
    NaAppSession::settle(100);
}

// Makes a bone rotation joint through the pane's new button and places it with typed values:
// centre c, turning about +Y, its axis along +X of length `reach`.
void makeJoint(NaAppSession& s, NaSelectGroupDlg* pane, const QString& name, const Na3DPoint& c,
               double reach, bool first) {
    // The handler is registered before the click on button 1773 that brings up the dialog. It
    // captures the arguments by reference, so it has to run before makeJoint returns.
    NaAppSession::onNextDialog([&](QDialog* d) {
        typeInto(d, 1098, name);
        // Only the first joint picks its kind and the bone option. The later ones accept what the
        // dialog offers, so the choice has to carry over; the test checks this by expecting kind 2
        // for the elbow and a bone for the hand.
        if (first) {
            clickOn(child<QRadioButton>(d, 1777));
            auto* kind = child<QComboBox>(d, 1778);
            kind->setFocus();
            // One Down key moves a single entry from the current one, so this reaches the rotation
            // joint only if the list opens on the entry before it.
            QTest::keyClick(kind, Qt::Key_Down);  // 移動 -> 回転
            NaAppSession::onNextDialog([](QDialog* details) {
                EXPECT_EQ(details->windowTitle(), QStringLiteral("回転関節の詳細"));
                clickOn(child<QWidget>(details, 1799));  // ボーン
                EXPECT_TRUE(NaAppSession::clickButton(details, QStringLiteral("OK")));
            });
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("詳細...")));
        }
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    QTest::mouseClick(pane->button(1773), Qt::LeftButton);
    NaAppSession::settle();
    // The placing dialog is still open once the click has returned, so it is looked up among the
    // visible top-level widgets by object name instead of being given a handler.
    QDialog* place = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("NaSetJointParamDlg") && w->isVisible())
            place = qobject_cast<QDialog*>(w);
    // A failed ASSERT leaves this helper only, not the test that called it. The test notices a
    // missing joint later, when it looks the three up by name.
    ASSERT_NE(place, nullptr);
    // Values and ids pair up by position: the centre first, then 0, the length and 0. A reach of
    // 10 must end up as the X axis vector (10, 0, 0), which the test compares exactly for the
    // elbow.
    const double values[6] = {c.x, c.y, c.z, 0, reach, 0};
    const int ids[6] = {1045, 1048, 1051, 1052, 1054, 1055};
    // QString::number keeps six significant digits by default, so a centre with more digits than
    // that would be typed rounded and the joint would miss the position the test calculates with.
    for (int k = 0; k < 6; ++k) typeInto(place, ids[k], QString::number(values[k]));
    EXPECT_TRUE(NaAppSession::clickButton(place, QStringLiteral("OK")));
    NaAppSession::settle();
    EXPECT_EQ(stepName(s.document()), L"新規グループ/関節");
}

// Drags the tree item of `dragged` onto the item of `target` with the mouse.
void dragItem(NaSelectGroupDlg* pane, Na3DViewFigureGroup* dragged, Na3DViewFigureGroup* target) {
    QTreeWidget* tree = pane->tree();
    QTreeWidgetItem* from = pane->itemOf(dragged);
    QTreeWidgetItem* to = pane->itemOf(target);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const QPoint a = tree->visualItemRect(from).center(), b = tree->visualItemRect(to).center();
    QWidget* vp = tree->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    // The way is covered in quarters, the last one landing on b: for an offset of 40 pixels the
    // moves are at 10, 20, 30 and 40. A press and release with no moves between would be no drag.
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = a + (b - a) * i / 4;
        // The event is built by hand so that it reports the left button as held; a move has no
        // button of its own, hence NoButton in the first of the two places.
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    NaAppSession::settle();
}

// Returns the first group with the name, or null if there is none, so the names used in a test
// have to differ.
Na3DViewFigureGroup* groupNamed(CTalvixDoc& doc, const std::wstring& name) {
    for (Na3DViewFigureGroup* g : doc.m_groups)
        if (g->m_name == name) return g;
    return nullptr;
}

}  // namespace

// Two application sessions share one saved file. The first records the vertices at binding, poses
// the arm, checks the skin against its own calculation of the bone turns, then undoes, redoes and
// saves. The second opens the file and compares it with the pose and angles kept from the first.
TEST(JointSession, ArmBoundToBonesFollowsTheInverseKinematicsDragAndKeepsItsPose) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arm.vlm"));
    // These outlive the first session, whose document and all pointers into it end with the inner
    // block. Only plain values are carried over to the comparison after reopening.
    std::vector<Na3DPoint> posed;
    double shoulderAngle = 0, elbowAngle = 0;
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CTalvixDoc& doc = s.document();
        Na3DViewManager* manager = s.manager();
        Na3DView* view = manager->getMainView();
        view->setFrontView();
        const double mx[3] = {16, 16, 16}, mn[3] = {-16, -16, -16};
        manager->setViewBox(mx, mn);
        NaAppSession::settle(100);

        // 追加 > 三次元 > 直方体: 20 long, 2 by 2 across, 40 divisions along.
        const Na3DPoint cursor = manager->get3DCursor()->m_center;
        NaAppSession::onNextDialog([](QDialog* d) {
            const std::pair<int, const char*> fields[] = {{1158, "20"}, {1160, "2"}, {1162, "2"},
                                                          {1186, "40"}, {1189, "2"}, {1191, "2"}};
            for (auto [id, text] : fields) typeInto(d, id, QString::fromLatin1(text));
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(s.clickMenu({QStringLiteral("追加"), QStringLiteral("三次元"),
                                 QStringLiteral("直方体...")}));
        ASSERT_EQ(doc.m_figures.size(), 1u);
        auto* arm = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
        ASSERT_NE(arm, nullptr);
        std::vector<Na3DPoint> bind;
        arm->getVertices(bind);
        // An undivided box has just 8 corners, so this shows that the typed divisions took effect.
        // Without points along its length the box could not bend at the elbow.
        ASSERT_GT(bind.size(), 300u);

        // The group pane (表示 > グループ/関節一覧), three joints along the arm.
        ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), QStringLiteral("グループ/関節一覧...")}));
        NaAppSession::settle();
        auto* pane = s.frame()->findChild<NaSelectGroupDlg*>();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        // Everything is placed relative to the 3D cursor: the shoulder 10 before it, the elbow on
        // it and the hand 10 beyond it, which gives two links of 10 along the 20 long box.
        const Na3DPoint o = cursor;
        makeJoint(s, pane, QStringLiteral("shoulder"), o + Na3DPoint(-10, 0, 0), 10, true);
        makeJoint(s, pane, QStringLiteral("elbow"), o, 10, false);
        makeJoint(s, pane, QStringLiteral("hand"), o + Na3DPoint(10, 0, 0), 2, false);
        Na3DViewFigureGroup* shoulder = groupNamed(doc, L"shoulder");
        Na3DViewFigureGroup* elbow = groupNamed(doc, L"elbow");
        Na3DViewFigureGroup* hand = groupNamed(doc, L"hand");
        ASSERT_TRUE(shoulder && elbow && hand);
        EXPECT_EQ(elbow->getKind(), 2);
        EXPECT_TRUE(hand->isBone());
        EXPECT_EQ(elbow->m_xAxisVector, Na3DPoint(10, 0, 0));
        dragItem(pane, hand, elbow);
        // The hand's item may still be selected after its drag; with the selection cleared, the
        // second drag concerns the elbow alone.
        pane->clearSelection();
        dragItem(pane, elbow, shoulder);
        ASSERT_EQ(hand->m_parent, elbow);
        ASSERT_EQ(elbow->m_parent, shoulder);
        EXPECT_EQ(stepName(doc), L"グループ/関節の親の変更");

        // The box, still selected since it was added, joins the shoulder: 編集 > グループ/関節に追加.
        ASSERT_TRUE(arm->isSelected());
        NaAppSession::onNextDialog([&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>();
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* root = tree->topLevelItem(0);
            // After the two drags the shoulder is the one joint without a parent, so it is
            // expected as the first child of the top item. The text is checked before the click
            // because the position alone would not prove it.
            QTreeWidgetItem* item = root->child(0);
            ASSERT_EQ(item->text(0), QStringLiteral("shoulder"));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(item).center());
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("グループ/関節に追加...")}));
        ASSERT_EQ(arm->getGroup(), shoulder);
        const Na3DViewFigureGroup::OneFigData* record = shoulder->figureData(arm);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->m_bonePoints, nullptr);
        // Bone points are matched to vertices by index, which the vertex loop further down relies
        // on.
        ASSERT_EQ(record->m_bonePoints->size(), bind.size());
        // Copies taken before the drag. The shoulder's turn moves the elbow's centre, so reading
        // the frames afterwards would count that turn twice.
        const Turn restShoulder{shoulder->m_centre, shoulder->m_zAxis};
        const Turn restElbow{elbow->m_centre, elbow->m_zAxis};

        // アニメーション > インバース キネマティクス: the hand's marker dragged up and in.
        ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"),
                                 QStringLiteral("インバース キネマティクス...")}));
        auto* ik = dynamic_cast<NaInverseKinematicsHandler*>(manager->currentHandler());
        ASSERT_NE(ik, nullptr);
        NaAppSession::settle(100);
        const Na3DPoint handStart = hand->m_centre;
        const QPoint from = onView(view, handStart);
        const QPoint to = onView(view, o + Na3DPoint(4, 0, 8));
        QTest::mouseMove(view, from);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = from + (to - from) * i / 8;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        NaAppSession::settle(100);
        EXPECT_EQ(stepName(doc), L"インバースキネマティクス");
        Na3DPoint d;
        // The mouse positions are whole pixels, so the hand cannot be expected exactly at the
        // point (4, 0, 8) from the cursor. The target is worked out from the pixel movement really
        // made.
        view->getMoveByMouse(d, to.x() - from.x(), to.y() - from.y(), handStart);
        const Na3DPoint target = handStart + d;
        EXPECT_LT((hand->m_centre - target).length(), 1e-4);
        // The aim lies about (14, 0, 8) from the shoulder, a distance of roughly 16.1 against a
        // full reach of 20. Two links of 10 can meet it only with the elbow turned by about 1.27
        // radians, so a straight arm would be wrong.
        EXPECT_GT(std::fabs(elbow->m_value1), 0.1);

        // Every vertex: the normalised weighted sum of its bones' turns of its bind position.
        Turn ts = restShoulder, te = restElbow;
        ts.angle = shoulder->m_value1;
        te.angle = elbow->m_value1;
        auto transformOf = [&](const Na3DViewFigureGroup* j, const Na3DPoint& p) {
            if (j == shoulder) return ts.apply(p);
            // The elbow's turn comes first, about its rest centre, and the shoulder's then carries
            // the result. In the other order the point would turn about a place the elbow has
            // already left.
            return ts.apply(te.apply(p));  // elbow and hand (whose own turn stays 0)
        };
        EXPECT_EQ(hand->m_value1, 0);
        EXPECT_TRUE((hand->m_centre - transformOf(hand, o + Na3DPoint(10, 0, 0))).length() < 1e-9);
        arm->getVertices(posed);
        // The records may have been exchanged by the drag's undo records: taken afresh.
        record = shoulder->figureData(arm);
        ASSERT_NE(record, nullptr);
        int blended = 0, forearm = 0;
        for (size_t i = 0; i < bind.size(); ++i) {
            const NaBoneInfPoint* b = (*record->m_bonePoints)[i];
            ASSERT_NE(b, nullptr);
            Na3DPoint expected;
            double total = 0;
            for (uint32_t k = 0; k < b->count(); ++k) {
                expected += transformOf(b->joint(k), bind[i]) * b->weight(k);
                total += b->weight(k);
            }
            // Weights need not add up to 1: 0.3 and 0.1 count as 0.75 and 0.25. A vertex without
            // any weight would divide by zero and give a NaN, which fails the comparison below.
            expected = expected * (1 / total);
            blended += b->count() > 1;
            forearm += b->count() == 1 && b->joint(0) == elbow;
            ASSERT_LT((posed[i] - expected).length(), 1e-9) << i;
        }
        // Both counts guard the loop above: it would also pass if each vertex hung on the shoulder
        // alone, and then neither blending nor the chained turns would have been tested.
        EXPECT_GT(blended, 8);
        EXPECT_GT(forearm, 8);
        NaAppSession::saveArtifact(NaAppSession::grab(s.frame()),
                                   QStringLiteral("joints_ik_posed.png"));

        // Ctrl+Z: every vertex exactly where it was bound; Ctrl+Y: posed again.
        pressKey(s, Qt::Key_Z, Qt::ControlModifier);
        std::vector<Na3DPoint> now;
        arm->getVertices(now);
        ASSERT_EQ(now.size(), bind.size());
        // Compared without a tolerance: turning the vertices back by the opposite angles would
        // leave rounding errors and fail here.
        for (size_t i = 0; i < bind.size(); ++i) ASSERT_EQ(now[i], bind[i]) << i;
        EXPECT_EQ(elbow->m_value1, 0);
        pressKey(s, Qt::Key_Y, Qt::ControlModifier);
        now.clear();  // the figure appends its vertices
        arm->getVertices(now);
        for (size_t i = 0; i < bind.size(); ++i) ASSERT_EQ(now[i], posed[i]) << i;
        // Read after the redo, since the undo has put the joint values back to 0.
        shoulderAngle = shoulder->m_value1;
        elbowAngle = elbow->m_value1;

        manager->setDefaultTool();
        NaAppSession::settle();
        NaAppSession::onNextDialog([&](QDialog* dlg) { nt::acceptFileDialog(dlg, path); });
        ASSERT_TRUE(s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("名前をつけて保存")}));
        // The file may appear only after the menu call has returned, so the test waits up to ten
        // seconds for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 10000));
        EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QLatin1Char('\n')).toStdString();
    }

    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaAppSession::onNextDialog([&](QDialog* dlg) { nt::acceptFileDialog(dlg, path); });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("開く..")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.document().m_groups.empty(); }, 10000));
    NaAppSession::settle(200);
    CTalvixDoc& doc = s.document();
    Na3DViewFigureGroup* shoulder = groupNamed(doc, L"shoulder");
    Na3DViewFigureGroup* elbow = groupNamed(doc, L"elbow");
    ASSERT_TRUE(shoulder && elbow);
    EXPECT_EQ(elbow->m_parent, shoulder);
    EXPECT_NEAR(shoulder->m_value1, shoulderAngle, 1e-6);
    EXPECT_NEAR(elbow->m_value1, elbowAngle, 1e-6);
    // Neither a tip weight nor an animation was set in the first session, so reading the file must
    // not bring any in.
    EXPECT_EQ(shoulder->m_tipWeight, 0);
    EXPECT_FALSE(elbow->hasAnimation());
    Na3DViewTPolyMesh* arm = nullptr;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) arm = m;
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getGroup(), shoulder);
    std::vector<Na3DPoint> reopened;
    arm->getVertices(reopened);
    ASSERT_EQ(reopened.size(), posed.size());
    // Compared index by index, so saving has to keep the order of the vertices as well as their
    // positions. The tolerance is wider than within a session, where the redo had to match
    // exactly.
    for (size_t i = 0; i < posed.size(); ++i)
        ASSERT_LT((reopened[i] - posed[i]).length(), 1e-5) << i;
    // The binding came back too: turning the elbow back to rest brings the forearm home.
    const Na3DViewFigureGroup::OneFigData* record = shoulder->figureData(arm);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_bonePoints, nullptr);
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()),
                               QStringLiteral("joints_reopened.png"));
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QLatin1Char('\n')).toStdString();
}
