// A mesh bound to a rotation joint in the running application: a cylinder added from the 追加
// menu, put into the joint with 編集 > グループ/関節に追加, the joint given a curve with a bump.
// Every frame the key-frame window shows (a slider drag, a jump to a frame, playback) places
// each of the cylinder's points where the joint's turn about its axis takes its rest position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <vector>

#include "KeyFrameWindowSupport.h"
#include "animation/NaKeyFrameTiming.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "groups/ui/NaAddToGroupDlg.h"
#include "nurbs/Na2DNurbsCurve.h"

namespace {

// The joint turns about Z through (30, 0, 0); the cylinder stands at the origin.
const Na3DPoint kCentre(30, 0, 0);

// The value of the joint's curve at animation time t.
double curveValue(const Na3DViewFigureGroup& j, float t) {
    double a = 0, b = 0;
    EXPECT_TRUE(j.animationValuesAt(t, a, b)) << t;
    return a;
}

// Where a rest point is at joint value a.
Na3DPoint turned(const Na3DPoint& p, double a) {
    const Na3DPoint d = p - kCentre;
    return kCentre + Na3DPoint(d.x * std::cos(a) - d.y * std::sin(a),
                               d.x * std::sin(a) + d.y * std::cos(a), d.z);
}

// The largest distance of the mesh's points from their rest positions turned by a; infinity
// for a point that is not finite.
double poseError(Na3DViewTPolyMesh* mesh, const std::vector<Na3DPoint>& rest, double a) {
    std::vector<Na3DPoint> now;
    mesh->getVertices(now);
    if (now.size() != rest.size()) return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        const Na3DPoint e = turned(rest[i], a);
        if (!std::isfinite(now[i].x) || !std::isfinite(now[i].y) || !std::isfinite(now[i].z))
            return INFINITY;
        worst = std::max(worst, (now[i] - e).length());
    }
    return worst;
}

struct BoundCylinder {
    BoundCylinder(NaAppSession& s, bool bone, const Na3DPoint& xAxis) {
        CTalvixDoc& doc = s.document();
        NaAppSession::onNextDialog(
            [](QDialog* d) { NaAppSession::clickButton(d, QStringLiteral("OK")); });
        EXPECT_TRUE(s.clickMenu({QStringLiteral("追加"), QStringLiteral("三次元"),
                                 QStringLiteral("円柱...")}));
        NaAppSession::settle(100);
        EXPECT_FALSE(doc.m_figures.empty());
        if (doc.m_figures.empty()) return;
        mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures.back());
        if (!mesh) return;
        joint = new Na3DViewFigureGroup(L"回転", 2);
        joint->setCentre(kCentre);
        joint->setBoneJoint(bone);
        joint->setXAxis(xAxis);
        joint->updateJointMatrices();
        doc.m_groups.push_back(joint);
        doc.m_groupsChanged = true;
        // The cylinder (still selected after its addition) into the joint, by the menu.
        mesh->setSelected(true);
        NaAppSession::onNextDialog([](QDialog* d) {
            auto* add = qobject_cast<NaAddToGroupDlg*>(d);
            ASSERT_NE(add, nullptr);
            QTreeWidgetItem* root = add->tree()->topLevelItem(0);
            ASSERT_TRUE(root && root->childCount() == 1);
            add->tree()->setCurrentItem(root->child(0));
            NaAppSession::clickButton(add, QStringLiteral("OK"));
        });
        EXPECT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("グループ/関節に追加...")}));
        NaAppSession::settle(100);
        EXPECT_TRUE(joint->hasMember(mesh));
        // A curve that rises to 40 degrees at the middle and comes back to 30 at the end.
        auto* c1 = new Na2DNurbsCurve();
        auto* c2 = new Na2DNurbsCurve();
        joint->makeConstantAnimationCurves(*c1, *c2);
        delete c2;
        for (const auto& [t, v] : {std::pair{0.55, 0.698}, std::pair{1.0, 0.5236}}) {
            double u = 0;
            EXPECT_TRUE(Na3DViewFigureGroup::findAnimationCurveParameter(*c1, u, t));
            Na3DViewFigureGroup::setAnimationKey(*c1, u, v);
        }
        joint->setAnimationData(c1, 1, 0, nullptr, 1, 0);
        mesh->getVertices(rest);
    }
    Na3DViewTPolyMesh* mesh = nullptr;
    Na3DViewFigureGroup* joint = nullptr;
    std::vector<Na3DPoint> rest;
};

// Drags the slider's thumb from frame `from` to frame `to` with the mouse.
void dragSlider(QSlider* slider, int from, int to) {
    const auto xOf = [slider](int frame) {
        const double f = double(frame - slider->minimum()) / (slider->maximum() - slider->minimum());
        return int(std::lround(6 + f * (slider->width() - 12)));
    };
    const int y = slider->height() / 2;
    slider->setValue(from);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xOf(from), y));
    const int steps = 12;
    for (int k = 1; k <= steps; ++k)
        QTest::mouseMove(slider, QPoint(xOf(from) + (xOf(to) - xOf(from)) * k / steps, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xOf(to), y));
    NaAppSession::settle(100);
}

}  // namespace

class BoundMemberPose : public ::testing::TestWithParam<bool> {};

// A plain joint and a bone joint (whose lone bone binds no point), the joint's X axis along Y.
TEST_P(BoundMemberPose, ACylinderOnARotationJointTurnsExactlyAtEveryFrame) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    BoundCylinder scene(s, GetParam(), Na3DPoint(0, 20, 0));
    ASSERT_TRUE(scene.mesh && scene.joint && !scene.rest.empty());
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openKeyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    w->setFrameCount(100, true);
    const auto expectPosed = [&](const char* how) {
        const float t = doc.m_animationTime;
        const double a = curveValue(*scene.joint, t);
        EXPECT_NEAR(scene.joint->m_value1, a, 1e-9) << how << " at " << t;
        EXPECT_LT(poseError(scene.mesh, scene.rest, a), 1e-6) << how << " at time " << t;
        double mx, my, mz, nx, ny, nz;
        scene.mesh->getBoundingBox(mx, my, mz, nx, ny, nz);
        EXPECT_TRUE(std::isfinite(mx) && std::isfinite(nx) && mx > nx) << how;
        // The box follows the posed points (fitting and culling read it).
        std::vector<Na3DPoint> now;
        scene.mesh->getVertices(now);
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Na3DPoint& p : now) {
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
        const double box[6] = {mx, my, mz, nx, ny, nz};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box[k], hi[k], 1e-6) << how << " axis " << k;
            EXPECT_NEAR(box[3 + k], lo[k], 1e-6) << how << " axis " << k;
        }
    };

    // A jump to frame 56, then the drag of the report: 56 to 80, and back to 1.
    w->goToFrame(56);
    NaAppSession::settle(50);
    expectPosed("jump to 56");
    // A value typed for the frame (no key): the joint leaves its curve until the next frame.
    w->selectGroup(scene.joint, true, true);
    NaAppSession::settle(50);
    Na3DViewInputEdit* value = w->field(1889);
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("36.87"));
    QTest::keyClick(value, Qt::Key_Return);
    NaAppSession::settle(50);
    EXPECT_NEAR(scene.joint->m_value1, 36.87 / 57.29577951308232, 1e-6);
    EXPECT_LT(poseError(scene.mesh, scene.rest, scene.joint->m_value1), 1e-6) << "typed value";
    dragSlider(w->slider(), 56, 80);
    EXPECT_EQ(w->currentFrame(), 80);
    expectPosed("drag 56 to 80");
    dragSlider(w->slider(), 80, 1);
    EXPECT_EQ(w->currentFrame(), 1);
    expectPosed("drag back to 1");
    // Undo and redo of the drags.
    doc.OnUndo();
    NaAppSession::settle(100);
    expectPosed("undo");
    doc.OnRedo();
    NaAppSession::settle(100);
    expectPosed("redo");

    // Every frame of playback, checked as it is shown.
    w->setInterval(0.01f);
    int checked = 0;
    int lastFrame = -1;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w->currentFrame() == lastFrame) return;
        lastFrame = w->currentFrame();
        const float t = NaKeyFrameTiming::timeOfFrame(lastFrame, 100);
        const double a = curveValue(*scene.joint, t);
        if (poseError(scene.mesh, scene.rest, a) < 1e-6) ++checked;
        else ADD_FAILURE() << "frame " << lastFrame;
    });
    probe.start();
    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 60000));
    probe.stop();
    EXPECT_GT(checked, 50);
    expectPosed("after playback");
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), QStringLiteral("bound_cylinder.png"));
}

INSTANTIATE_TEST_SUITE_P(PlainAndBone, BoundMemberPose, ::testing::Bool());

// Saved and opened again: the bound cylinder read back from the file still turns rigidly at
// every frame of a slider drag.
TEST(BoundMemberPoseReopened, TheCylinderReadBackTurnsAtEveryFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bound.vlm"));
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        BoundCylinder scene(s, false, Na3DPoint(0, 20, 0));
        ASSERT_TRUE(scene.mesh && scene.joint);
        NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, path); });
        ASSERT_TRUE(s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("名前をつけて保存")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 10000));
    }
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, path); });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("開く..")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.document().m_groups.empty(); }, 10000));
    NaAppSession::settle(200);
    CTalvixDoc& doc = s.document();
    Na3DViewTPolyMesh* mesh = nullptr;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) mesh = m;
    ASSERT_NE(mesh, nullptr);
    Na3DViewFigureGroup* joint = doc.m_groups.back();
    ASSERT_TRUE(joint->hasMember(mesh));
    NaFullAnimationDlg* w = openKeyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    w->setFrameCount(100, true);
    w->goToFrame(1);
    NaAppSession::settle(50);
    std::vector<Na3DPoint> rest;
    mesh->getVertices(rest);
    const double restValue = joint->m_value1;
    for (auto [from, to] : {std::pair{1, 56}, std::pair{56, 80}, std::pair{80, 1}}) {
        dragSlider(w->slider(), from, to);
        EXPECT_NEAR(w->currentFrame(), to, 1);  // the thumb lands within a pixel
        const double a = curveValue(*joint, doc.m_animationTime);
        EXPECT_NEAR(joint->m_value1, a, 1e-6) << to;
        EXPECT_LT(poseError(mesh, rest, a - restValue), 1e-4) << "frame " << to;
    }
}

// A key of the joint's curve dragged in the window's graph with the mouse, then Ctrl+Z and
// Ctrl+Y: after each, the window's 値 field shows the joint's value as the views draw it.
TEST(BoundMemberPoseEdit, TheValueFieldFollowsTheUndoAndRedoOfAControlPointDrag) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    BoundCylinder scene(s, false, Na3DPoint(0, 20, 0));
    ASSERT_TRUE(scene.mesh && scene.joint);
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openKeyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    if (!w->isExpanded()) w->setExpanded(true, true);
    w->setFrameCount(100, true);
    w->goToFrame(56);
    w->selectGroup(scene.joint, true, true);
    NaAppSession::settle(100);
    Na3DViewInputEdit* value = w->field(1889);
    ASSERT_TRUE(value->isVisible());
    constexpr double kDeg = 57.29577951308232;
    const auto shown = [&] { return value->text().toDouble(); };
    const double before = scene.joint->m_value1;
    EXPECT_NEAR(shown(), before * kDeg, 1e-4);

    // The control-point mode, then the key nearest the document's time dragged 30 pixels down.
    QTest::mouseClick(w->button(1858), Qt::LeftButton);
    NaAppSession::settle();
    ASSERT_EQ(w->editMode(), 1);
    QWidget* graph = w->graph();
    const Na2DNurbsCurve* curve = scene.joint->m_animationCurve1;
    ASSERT_NE(curve, nullptr);
    const NaGraphMapping m = w->graph()->mapping(scene.joint->m_rangeTop1,
                                                 scene.joint->m_rangeBottom1);
    QPoint key;
    double nearest = INFINITY;
    for (int k = 0; k < curve->getControlPointCount(); ++k) {
        Na2DPoint q;
        if (!curve->getControlPoint(q, unsigned(k))) continue;
        if (std::fabs(q.x - doc.m_animationTime) >= nearest) continue;
        nearest = std::fabs(q.x - doc.m_animationTime);
        float x, y;
        m.valueToPixel(float(q.x), float(q.y), x, y);
        key = QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    ASSERT_LT(nearest, 0.1);
    const int steps = doc.GetHistoryPosition();
    QTest::mousePress(graph, Qt::LeftButton, {}, key);
    for (int k = 1; k <= 6; ++k) QTest::mouseMove(graph, key + QPoint(0, 5 * k));
    QTest::mouseRelease(graph, Qt::LeftButton, {}, key + QPoint(0, 30));
    NaAppSession::settle(100);
    ASSERT_EQ(doc.GetHistoryPosition(), steps + 1);
    const double dragged = scene.joint->m_value1;
    ASSERT_GT(std::fabs(dragged - before), 1e-3);
    EXPECT_NEAR(shown(), dragged * kDeg, 1e-4) << "after the drag";

    s.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    EXPECT_NEAR(scene.joint->m_value1, before, 1e-9);
    EXPECT_NEAR(shown(), before * kDeg, 1e-4) << "after Ctrl+Z";

    s.frame()->activateWindow();
    QApplication::setActiveWindow(s.frame());
    NaAppSession::settle();
    QTest::keyClick(s.frame(), Qt::Key_Y, Qt::ControlModifier);
    NaAppSession::settle(100);
    if (doc.GetHistoryPosition() == steps) {
        // The key went to a field that keeps it; the redo entry does what the key stands for.
        ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("やり直す")}));
    }
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_NEAR(scene.joint->m_value1, dragged, 1e-9);
    EXPECT_NEAR(shown(), dragged * kDeg, 1e-4) << "after Ctrl+Y";
}
