// The move-joint tool and the joint placement tools in a real view manager with its views: mouse
// drags turn and slide joints, one step per gesture; placement by two points, by typed values or
// by a picked curve files the new joint in one step, and Cancel leaves nothing behind.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "document/NaCommandBase.h"
#include "document/NaMEGroupCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "groups/JointTestSupport.h"
#include "groups/NaGroupTreeActions.h"
#include "groups/NaMoveJointHandler.h"
#include "groups/NaSetJointParamHandler.h"
#include "groups/NaSetMovePathJointParamHandler.h"
#include "groups/ui/NaMoveJointDlg.h"
#include "groups/ui/NaSetJointParamDlg.h"
#include "groups/ui/NaSetMovePathJointParamDlg.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "viewmanager/VmViewFixture.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace joint_tools_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

class JointTools : public VmViewFixture {
protected:
    void TearDown() override {
        manager->installNormalHandler();
        releaseMembers(doc);
        VmViewFixture::TearDown();
    }

    NaMoveJointHandler* startMoving(Na3DViewFigureGroup* joint) {
        auto* h = new NaMoveJointHandler(manager, joint);
        manager->setHandler(h);
        manager->setMode(NaMoveJointHandler::kMode);
        return h;
    }

    // A new joint of `kindIndex` (0 translation ... 4 path) in its placement tool.
    Na3DViewFigureGroup* startPlacing(int kindIndex) {
        NaGroupTreeActions::NewGroupValues v;
        v.name = L"new";
        v.joint = true;
        v.kindIndex = kindIndex;
        Na3DViewFigureGroup* made = nullptr;
        NaMEGroupCommand* record = NaGroupTreeActions::makeGroup(doc, v, Na3DPoint(), made);
        if (kindIndex == 4) {
            manager->setHandler(new NaSetMovePathJointParamHandler(manager, made, record,
                                                                   L"新規グループ/関節", false));
            manager->setMode(NaSetMovePathJointParamHandler::kMode);
        } else {
            manager->setHandler(
                new NaSetJointParamHandler(manager, made, record, L"新規グループ/関節", false));
            manager->setMode(NaSetJointParamHandler::kMode);
        }
        return made;
    }

    std::wstring lastStep() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }

    QPoint centreOfView() const { return QPoint(main->width() / 2, main->height() / 2); }
};

TEST_F(JointTools, RotationDragTurnsByTheViewSizeOneStepPerGesture) {
    auto* joint = makeJoint(doc, L"elbow", {2});
    startMoving(joint);
    const QPoint c = centreOfView();
    const int w = main->width(), h = main->height();

    // Half the view's width to the right: half a turn.
    drag(Qt::LeftButton, {c, c + QPoint(w / 4, 0), c + QPoint(w / 2, 0)});
    EXPECT_NEAR(joint->m_value1, kPi, 1e-6);
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(lastStep(), L"関節の移動");
    // The full height upwards: a whole turn more.
    drag(Qt::LeftButton, {c, c - QPoint(0, h / 2), c - QPoint(0, h)});
    EXPECT_NEAR(joint->m_value1, 3 * kPi, 1e-5);
    EXPECT_EQ(doc.m_history.size(), 2u);

    // Out and back: one step that changes nothing; undo gives the start back.
    const double before = joint->m_value1;
    drag(Qt::LeftButton, {c, c + QPoint(40, 0), c + QPoint(80, 10), c});
    EXPECT_EQ(doc.m_history.size(), 3u);
    EXPECT_NEAR(joint->m_value1, before, 1e-6);
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_NEAR(joint->m_value1, kPi, 1e-6);
}

TEST_F(JointTools, LimitsHoldTheJointAndTheSlider) {
    auto* joint = makeJoint(doc, L"knee", {2});
    joint->setUseLimits(true);
    joint->setRange1(-kPi / 2, kPi / 2);
    NaMoveJointHandler* tool = startMoving(joint);
    const QPoint c = centreOfView();
    drag(Qt::LeftButton, {c, c + QPoint(main->width() / 2, 0), c + QPoint(main->width(), 0)});
    EXPECT_NEAR(joint->m_value1, kPi / 2, 1e-6);
    EXPECT_EQ(tool->dialog()->firstPosition(), 270);
    // The slider goes through the same limit.
    tool->dialog()->slider1->setValue(10);
    EXPECT_NEAR(joint->m_value1, -kPi / 2, 1e-6);
}

TEST_F(JointTools, ResetGoesToOneForScaleAndZeroOtherwise) {
    auto* scale = makeJoint(doc, L"s", {3});
    scale->setValues(2.5, 0);
    auto* slide = makeJoint(doc, L"t", {1});
    slide->setValues(4, 0);
    for (auto [joint, expected] : {std::pair{scale, 1.0}, std::pair{slide, 0.0}}) {
        NaMoveJointHandler* tool = startMoving(joint);
        QTest::mouseClick(tool->dialog()->resetButton, Qt::LeftButton);
        EXPECT_EQ(joint->m_value1, expected);
        EXPECT_EQ(lastStep(), L"関節の移動");
        manager->installNormalHandler();
    }
    EXPECT_EQ(doc.m_history.size(), 2u);
}

// Another tool starting in the middle of a drag files the change made so far; nothing stays
// applied outside the history.
TEST_F(JointTools, ToolEndingMidDragFilesTheChange) {
    auto* joint = makeJoint(doc, L"elbow", {2});
    startMoving(joint);
    const QPoint c = centreOfView();
    QTest::mousePress(main, Qt::LeftButton, {}, c);
    QMouseEvent move(QEvent::MouseMove, c + QPoint(main->width() / 4, 0),
                     main->mapToGlobal(c + QPoint(main->width() / 4, 0)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(main, &move);
    EXPECT_NEAR(joint->m_value1, kPi / 2, 1e-6);
    EXPECT_TRUE(doc.m_history.empty());
    manager->setDefaultTool();
    QTest::mouseRelease(main, Qt::LeftButton, {}, c);
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_NEAR(joint->m_value1, kPi / 2, 1e-6);
    doc.OnUndo();
    EXPECT_EQ(joint->m_value1, 0);
}

TEST_F(JointTools, PathOfNoLengthIgnoresDrags) {
    auto* joint = makeJoint(doc, L"rail", {5});
    joint->setPath(Na3DNurbsCurve({0, 0, 1, 1}, {Na3DHPoint(1, 1, 1, 1), Na3DHPoint(1, 1, 1, 1)}, 1,
                                  false));
    startMoving(joint);
    const QPoint c = centreOfView();
    drag(Qt::LeftButton, {c, c + QPoint(60, -30)});
    EXPECT_EQ(joint->m_value1, 0);
    EXPECT_FALSE(std::isnan(joint->m_centre.x));
    EXPECT_TRUE(doc.m_history.empty());
}

TEST_F(JointTools, TwoPointsPlaceATranslationJoint) {
    Na3DViewFigureGroup* joint = startPlacing(0);
    auto* tool = dynamic_cast<NaSetJointParamHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(joint->getJointFigure(), nullptr);
    tool->takePoint(Na3DPoint(0, 0, 0));
    tool->takePoint(Na3DPoint(2, 0, 0));
    EXPECT_EQ(joint->m_centre, Na3DPoint(0, 0, 0));
    EXPECT_EQ(joint->m_xAxisVector, Na3DPoint(2, 0, 0));
    EXPECT_TRUE(near3(joint->m_zAxisVector, Na3DPoint(0, 0, 2), 1e-12));
    // Nothing is filed while the tool runs.
    EXPECT_TRUE(doc.m_history.empty());
    tool->dialog()->accept();
    EXPECT_EQ(manager->currentHandler() == tool, false);
    EXPECT_TRUE(near3(joint->m_zAxisVector, Na3DPoint(0, 0, 1), 1e-6));
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(lastStep(), L"新規グループ/関節");
    doc.OnUndo();
    EXPECT_TRUE(doc.m_groups.empty());
    EXPECT_TRUE(doc.m_figures.empty());
    doc.OnRedo();
    ASSERT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_figures.size(), 1u);
}

TEST_F(JointTools, TwoPointsPlaceARotationJointAboutTheirMiddle) {
    Na3DViewFigureGroup* joint = startPlacing(1);
    auto* tool = dynamic_cast<NaSetJointParamHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    tool->takePoint(Na3DPoint(0, 0, 0));
    tool->takePoint(Na3DPoint(0, 0, 2));
    EXPECT_EQ(joint->m_centre, Na3DPoint(0, 0, 1));
    EXPECT_TRUE(near3(joint->m_zAxisVector, Na3DPoint(0, 0, 1), 1e-12));
    EXPECT_TRUE(near3(joint->m_xAxisVector, Na3DPoint(1, 0, 0), 1e-12));
    tool->dialog()->accept();
    EXPECT_EQ(doc.m_history.size(), 1u);
}

TEST_F(JointTools, CancelTakesTheNewJointBackWithoutAStep) {
    startPlacing(0);
    auto* tool = dynamic_cast<NaSetJointParamHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(doc.m_groups.size(), 1u);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    tool->takePoint(Na3DPoint(0, 0, 0));
    tool->takePoint(Na3DPoint(2, 0, 0));
    tool->dialog()->reject();
    EXPECT_TRUE(doc.m_groups.empty());
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
    EXPECT_FALSE(doc.CanUndo());
}

// A path joint takes a NURBS curve picked in the view; a rectangle that meets only other figures
// takes the pick back and OK with it.
TEST_F(JointTools, PathJointTakesAPickedCurveOnly) {
    VmQuad* other = addQuad(-30, 0, 0, 5, kFigPolyline);
    other->m_selected = true;
    auto* curve = new Na3DViewNurbsCurve(
        new Na3DNurbsCurve({0, 0, 1, 1}, {Na3DHPoint(20, 0, -20, 1), Na3DHPoint(20, 0, 20, 1)}, 1, false),
        doc.m_materials[0]);
    doc.m_figures.push_back(curve);
    doc.m_sceneChanged = true;
    Na3DViewFigureGroup* joint = startPlacing(4);
    auto* tool = dynamic_cast<NaSetMovePathJointParamHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(other->m_selected);  // the selection waits until the tool ends
    settle();
    NaSetMovePathJointParamDlg* dialog = tool->dialog();
    EXPECT_FALSE(dialog->okButton->isEnabled());

    click(Qt::LeftButton, at(Na3DPoint(-30, 0, 0)));
    settle();
    EXPECT_EQ(tool->pickedCurve(), -1);
    EXPECT_FALSE(dialog->okButton->isEnabled());
    click(Qt::LeftButton, at(Na3DPoint(20, 0, 10)));
    settle();
    EXPECT_EQ(tool->pickedCurve(), 1);
    EXPECT_TRUE(dialog->okButton->isEnabled());
    EXPECT_TRUE(curve->m_selected);
    // A rectangle around the polyline alone.
    const QPoint a = at(Na3DPoint(-40, 0, -10)), b = at(Na3DPoint(-20, 0, 10));
    drag(Qt::LeftButton, {a, (a + b) / 2, b});
    settle();
    EXPECT_EQ(tool->pickedCurve(), -1);
    EXPECT_FALSE(dialog->okButton->isEnabled());
    EXPECT_FALSE(curve->m_selected);

    click(Qt::LeftButton, at(Na3DPoint(20, 0, -10)));
    settle();
    ASSERT_TRUE(dialog->okButton->isEnabled());
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(lastStep(), L"新規グループ/関節");
    ASSERT_NE(joint->getPath(), nullptr);
    EXPECT_EQ(std::count(doc.m_figures.begin(), doc.m_figures.end(), curve), 0);
    EXPECT_TRUE(other->m_selected);  // the user's selection is back
    doc.OnUndo();
    EXPECT_EQ(std::count(doc.m_figures.begin(), doc.m_figures.end(), curve), 1);
    EXPECT_TRUE(doc.m_groups.empty());
}

// A figure that counts how often anyone asks its kind: a pass over the figure list asks each
// figure once.
class KindCountedFigure : public TestFigure {
public:
    explicit KindCountedFigure(long long& asked) : m_asked(asked) {}
    NaFigureType getType() override {
        ++m_asked;
        return TestFigure::getType();
    }

private:
    long long& m_asked;
};

// Making a joint and placing it with its tool counts the one figure it adds; the figures already
// drawn are not asked their kind again, however many there are.
TEST_F(JointTools, PlacingAJointAmidManyFiguresCountsOnlyItsOwnFigure) {
    long long asked = 0;
    for (int k = 0; k < 2000; ++k) doc.m_figures.push_back(new KindCountedFigure(asked));
    doc.RecountFigureTypes();
    asked = 0;
    Na3DViewFigureGroup* joint = startPlacing(0);
    auto* tool = dynamic_cast<NaSetJointParamHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    tool->takePoint(Na3DPoint(0, 0, 0));
    tool->takePoint(Na3DPoint(2, 0, 0));
    tool->dialog()->accept();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(doc.m_shownTotal, 2001);
    EXPECT_EQ(doc.m_shownPerType[kFigJoint], 1);
    ASSERT_EQ(doc.m_figures.size(), 2001u);
    EXPECT_EQ(doc.m_figures.back(), joint->getJointFigure());
}

}  // namespace

}  // namespace joint_tools_test_file
