// The control-point move tool's pending record on a real mesh in a real document: a selection
// change files the move as one step, a move back to the start files nothing, undo in the tool
// first files the pending move, ending the tool files it, and the history stays locked at the
// tool's start.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaVertexMarker.h"
#include "figures/mesh/MeshTestUtil.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "tools/transform/NaMoveCPointHandler.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"

using namespace mesh_test;

namespace {

struct Scene {
    Scene() {
        mesh = meshOf(gridTris(4, 1, 1.0)).release();  // points along x at 0..4, y 0 and 1
        doc.m_figures.push_back(mesh);
        auto* add = new NaAddCommand(&doc);
        add->addFigure(0);
        doc.AddCommand(add);
        doc.m_modified = false;
        mesh->setSelected(true);
        mesh->getVertices(start);
    }
    Na3DPoint point(int i) {
        std::vector<Na3DPoint> v;
        mesh->getVertices(v);
        return v[static_cast<size_t>(i)];
    }
    std::wstring stepName() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }
    CTalvixDoc doc;
    Na3DViewTPolyMesh* mesh = nullptr;
    std::vector<Na3DPoint> start;
};

}  // namespace

TEST(MoveCPointSession, EachSelectionChangeFilesTheMoveAsOneStep) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    {
        NaMoveCPointSession tool(&s.doc, {0});
        ASSERT_EQ(tool.markers().size(), s.start.size());
        EXPECT_FALSE(s.doc.CanUndo()) << "the step from before the tool is out of reach";
        tool.click({0}, false);
        tool.beginDrag();
        tool.dragTo(Na3DPoint(0, 0, 1), nullptr, true);
        tool.dragTo(Na3DPoint(0, 0, 2), nullptr, true);  // absolute: not 3
        tool.endDrag();
        EXPECT_EQ(s.point(0).z, 2);
        EXPECT_EQ(s.doc.GetHistoryPosition(), base) << "pending until the selection changes";
        tool.click({1}, false);
        EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
        EXPECT_EQ(s.stepName(), L"制御点の移動");
        EXPECT_TRUE(s.doc.CanUndo());
        // A move of the new selection, filed when the tool ends.
        tool.applyMove(Na3DPoint(0, 0, -1), nullptr);
    }
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 2);
    EXPECT_EQ(s.point(1).z, -1);
    s.doc.OnUndo();
    s.doc.OnUndo();
    EXPECT_EQ(s.point(0), s.start[0]);
    EXPECT_EQ(s.point(1), s.start[1]);
    EXPECT_TRUE(s.doc.CanUndo()) << "the lock ends with the tool";
}

TEST(MoveCPointSession, AMoveBackToTheStartFilesNothingAndLeavesNoResidue) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    {
        NaMoveCPointSession tool(&s.doc, {0});
        tool.click({2}, false);
        tool.beginDrag();
        tool.dragTo(Na3DPoint(3, 0, 0), nullptr, true);
        tool.dragTo(Na3DPoint(1e-6, 0, 0), nullptr, true);  // within rounding of the start
        tool.endDrag();
        tool.clearSelection();
        EXPECT_EQ(s.point(2), s.start[2]) << "the sub-tolerance rest is taken back";
        EXPECT_FALSE(tool.hasPendingMove());
    }
    EXPECT_EQ(s.doc.GetHistoryPosition(), base);
    EXPECT_FALSE(s.doc.m_modified);
}

TEST(MoveCPointSession, UndoInsideTheToolFilesThePendingMoveFirst) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    NaMoveCPointSession tool(&s.doc, {0});
    tool.click({0}, false);
    tool.applyMove(Na3DPoint(0, 0, 1), nullptr);
    tool.click({3}, false);  // files the first move; the history is on from here
    tool.applyMove(Na3DPoint(0, 0, 5), nullptr);
    tool.beforeUndo();
    EXPECT_EQ(tool.currentMove(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 2);
    s.doc.OnUndo();
    EXPECT_EQ(s.point(3), s.start[3]) << "the undo takes back exactly the pending move";
    EXPECT_EQ(s.point(0).z, 1);
    s.doc.OnUndo();
    EXPECT_EQ(s.point(0), s.start[0]);
    EXPECT_FALSE(s.doc.CanUndo());
}

TEST(MoveCPointSession, ShiftAddsAndRectanglesSelectAndDeselect) {
    Scene s;
    NaMoveCPointSession tool(&s.doc, {0});
    tool.click({1}, false);
    tool.click({4}, true);
    EXPECT_EQ(tool.selection(), (std::vector<int>{1, 4}));
    tool.click({4}, true);  // Shift never removes
    EXPECT_EQ(tool.selection(), (std::vector<int>{1, 4}));
    tool.selectRect({3, 0});
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 1, 3, 4}));
    tool.deselectRect({1, 3});
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 4}));
    EXPECT_EQ(tool.anchor(), 0);
    // With falloff the whole grid follows in part: a point one unit away gets the spline share.
    tool.click({0}, false);  // a selected point: the selection stays
    EXPECT_EQ(tool.selection(), (std::vector<int>{0, 4}));
    tool.clearSelection();
    tool.click({0}, false);
    NaMoveCPointParam falloff(2, 2, 0, 3);
    tool.applyMove(Na3DPoint(0, 0, 1), &falloff);
    EXPECT_NEAR(s.point(0).z, 1, 1e-12);
    const Na3DPoint p1 = s.point(1);
    EXPECT_GT(p1.z, 0);
    EXPECT_LT(p1.z, 1);
    EXPECT_EQ(s.point(4).z, 0) << "outside the cylinder";
}

namespace {

std::vector<int> allMarkers(const NaMoveCPointSession& tool) {
    std::vector<int> all;
    for (size_t i = 0; i < tool.markers().size(); ++i) all.push_back(static_cast<int>(i));
    return all;
}

}  // namespace

// Arranging moves every selected point onto the line or plane as one step of the tool, filed
// while the history is off (it stays off outside picking); points that are in place file nothing.
TEST(MoveCPointSession, ArrangingOnALineOrPlaneIsOneStepThatUndoes) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    {
        NaMoveCPointSession tool(&s.doc, {0});
        tool.selectRect(allMarkers(tool));
        ASSERT_TRUE(tool.setSubmode(2));
        EXPECT_FALSE(s.doc.CanUndo());
        EXPECT_FALSE(tool.arrangeOnLine(Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1 + 1e-8)));
        EXPECT_EQ(s.doc.GetHistoryPosition(), base) << "two equal points define no line";
        ASSERT_TRUE(tool.arrangeOnLine(Na3DPoint(0, 0.5, 3), Na3DPoint(4, 0.5, 3)));
        EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
        EXPECT_EQ(s.stepName(), L"制御点の移動");
        for (size_t i = 0; i < s.start.size(); ++i) {
            const Na3DPoint p = s.point(static_cast<int>(i));
            EXPECT_EQ(p, Na3DPoint(s.start[i].x, 0.5, 3)) << i;
        }
        EXPECT_FALSE(s.doc.CanUndo()) << "the history waits for the return to picking";
        ASSERT_TRUE(tool.setSubmode(0));
        EXPECT_TRUE(s.doc.CanUndo());
        // The points now lie on the plane z = 3: arranging them on it again files nothing.
        ASSERT_TRUE(tool.setSubmode(1));
        s.doc.m_modified = false;
        EXPECT_FALSE(
            tool.arrangeOnPlane(Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(2, 2, 0)));
        ASSERT_TRUE(
            tool.arrangeOnPlane(Na3DPoint(0, 0, 3), Na3DPoint(1, 0, 3), Na3DPoint(0, 7, 3)));
        EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
        EXPECT_FALSE(s.doc.m_modified);
        // A tilted plane through the line x = 0, z = 3: z becomes 3 + x.
        ASSERT_TRUE(
            tool.arrangeOnPlane(Na3DPoint(0, 0, 3), Na3DPoint(0, 1, 3), Na3DPoint(1, 0, 4)));
        EXPECT_EQ(s.doc.GetHistoryPosition(), base + 2);
        for (size_t i = 0; i < s.start.size(); ++i) {
            const Na3DPoint p = s.point(static_cast<int>(i));
            EXPECT_NEAR(p.z - p.x, 3, 1e-12) << i;
        }
        tool.setSubmode(0);
    }
    s.doc.OnUndo();
    s.doc.OnUndo();
    for (size_t i = 0; i < s.start.size(); ++i)
        EXPECT_EQ(s.point(static_cast<int>(i)), s.start[i]) << i;
}

// The scaling of one visit is one pending record, always computed from where the points stood
// when the visit began; filing it makes one step, dropping it puts the points back.
TEST(MoveCPointSession, ScalingIsRecomputedFromTheStartAndFiledOrDropped) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    NaMoveCPointSession tool(&s.doc, {0});
    tool.selectRect(allMarkers(tool));
    ASSERT_TRUE(tool.setSubmode(3));
    const Na3DPoint centre(2, 0, 0);
    tool.scaleSelection({2, 1, 1}, centre);
    tool.scaleSelection({3, 1, 0}, centre);  // not compounded; a flat axis stays put
    for (size_t i = 0; i < s.start.size(); ++i) {
        const Na3DPoint p = s.point(static_cast<int>(i));
        EXPECT_DOUBLE_EQ(p.x, 2 + (s.start[i].x - 2) * 3) << i;
        EXPECT_EQ(p.y, s.start[i].y);
    }
    tool.dropPendingCommand();
    for (size_t i = 0; i < s.start.size(); ++i) EXPECT_EQ(s.point(static_cast<int>(i)), s.start[i]);
    // A factor 0 flattens onto the centre plane (kept at NaEpsilon, so not beyond recovery).
    tool.scaleSelection({0, 1, 1}, centre);
    EXPECT_NEAR(s.point(0).x, 2 + (s.start[0].x - 2) * 5e-05, 1e-12);
    tool.commitCommand();
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
    tool.setSubmode(0);
    s.doc.OnUndo();
    for (size_t i = 0; i < s.start.size(); ++i) EXPECT_EQ(s.point(static_cast<int>(i)), s.start[i]);
}

// Gathering points of two figures files both moves as one step and empties the selection.
TEST(MoveCPointSession, GatheringPointsOfTwoFiguresIsOneStep) {
    Scene s;
    auto* other = meshOf(gridTris(1, 1, 2.0, 6)).release();  // z = 6
    s.doc.m_figures.push_back(other);
    other->setSelected(true);
    const int base = s.doc.GetHistoryPosition();
    NaMoveCPointSession tool(&s.doc, {0, 1});
    int first = -1, second = -1;
    for (size_t i = 0; i < tool.markers().size(); ++i) {
        const Na3DPoint p = tool.markers()[i]->getPosition();
        if (p == Na3DPoint(0, 0, 0)) first = static_cast<int>(i);
        if (p == Na3DPoint(2, 2, 6)) second = static_cast<int>(i);
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    tool.selectRect({first, second});
    tool.gather();
    EXPECT_TRUE(tool.selection().empty());
    EXPECT_EQ(tool.markers()[first]->getPosition(), Na3DPoint(1, 1, 3));
    EXPECT_EQ(tool.markers()[second]->getPosition(), Na3DPoint(1, 1, 3));
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
    EXPECT_TRUE(s.doc.CanUndo());
    s.doc.OnUndo();
    EXPECT_EQ(tool.markers()[first]->getPosition(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(tool.markers()[second]->getPosition(), Na3DPoint(2, 2, 6));
}

// Leaving picking needs a selection; it files the selection's move and keeps the points
// selected for the new sub-mode.
TEST(MoveCPointSession, LeavingPickingFilesTheMoveAndKeepsTheSelection) {
    Scene s;
    const int base = s.doc.GetHistoryPosition();
    NaMoveCPointSession tool(&s.doc, {0});
    EXPECT_FALSE(tool.setSubmode(1));
    EXPECT_EQ(tool.submode(), 0);
    tool.click({2}, false);
    tool.applyMove(Na3DPoint(0, 0, 4), nullptr);
    ASSERT_TRUE(tool.setSubmode(3));
    EXPECT_EQ(s.doc.GetHistoryPosition(), base + 1);
    EXPECT_EQ(tool.selection(), std::vector<int>{2});
    EXPECT_EQ(tool.currentMove(), Na3DPoint(0, 0, 0));
    EXPECT_FALSE(s.doc.CanUndo()) << "off outside picking";
    EXPECT_TRUE(tool.setSubmode(0));
    EXPECT_TRUE(s.doc.CanUndo());
    // A typed move of zero puts the points back with nothing pending.
    tool.applyMove(Na3DPoint(0, 0, 1), nullptr);
    tool.applyMove(Na3DPoint(0, 0, 0), nullptr);
    EXPECT_FALSE(tool.hasPendingCommand());
    EXPECT_EQ(s.point(2).z, 4);
}

// Every way of ending the tool files the pending move as one step: the command again, the
// panel's close button, Escape in the panel, a change of the animation time, another tool, and
// ending while a scaling is in hand.
TEST(MoveCPointTool, EveryWayOfEndingTheToolFilesThePendingMove) {
    struct Route {
        const char* name;
        bool scale;
        std::function<void(tools_test::ToolFixture&, NaMoveCPointHandler*)> end;
    };
    const Route routes[] = {
        {"command again", false,
         [](tools_test::ToolFixture& f, NaMoveCPointHandler*) { f.manager.startTool(27); }},
        {"close button", false,
         [](tools_test::ToolFixture&, NaMoveCPointHandler* h) {
             auto* close = h->panel()->findChild<QPushButton*>(QStringLiteral("2"));
             ASSERT_NE(close, nullptr);
             QTest::mouseClick(close, Qt::LeftButton);
         }},
        {"escape", false,
         [](tools_test::ToolFixture&, NaMoveCPointHandler* h) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(h->panel(), &key);
         }},
        {"animation time", false,
         [](tools_test::ToolFixture& f, NaMoveCPointHandler*) {
             f.manager.notifyAnimationTimeChanging();
         }},
        {"another tool", false,
         [](tools_test::ToolFixture& f, NaMoveCPointHandler*) { f.manager.startTool(59); }},
        {"command while scaling", true,
         [](tools_test::ToolFixture& f, NaMoveCPointHandler*) { f.manager.startTool(27); }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        tools_test::ToolFixture f;
        auto* mesh = meshOf(gridTris(2, 1, 1.0)).release();
        f.doc.m_figures.push_back(mesh);
        mesh->setSelected(true);
        std::vector<Na3DPoint> start;
        mesh->getVertices(start);
        const int base = f.doc.GetHistoryPosition();
        NaToolStartArgs args;
        args.positions = {0};
        ASSERT_TRUE(f.manager.startTool(27, args));
        auto* tool = f.handler<NaMoveCPointHandler>();
        ASSERT_NE(tool, nullptr);
        tool->session().selectRect({0, 1});
        tool->session().applyMove(Na3DPoint(0, 0, 2), nullptr);
        if (r.scale) {
            tool->setSubmode(3);
            ASSERT_TRUE(tool->scalePanel()->isVisible());
            EXPECT_FALSE(tool->panel()->isVisible());
            tool->scalePanel()->applyScale({3, 3, 1}, false);
        }
        r.end(f, tool);
        QApplication::processEvents();
        EXPECT_NE(f.manager.getMode(), 27);
        EXPECT_EQ(f.doc.GetHistoryPosition(), base + (r.scale ? 2 : 1));
        EXPECT_EQ(f.lastStepName(), L"制御点の移動");
        std::vector<Na3DPoint> now;
        mesh->getVertices(now);
        EXPECT_EQ(now[0].z, 2);
        while (f.doc.CanUndo()) f.doc.OnUndo();
        now.clear();
        mesh->getVertices(now);
        EXPECT_EQ(now[0], start[0]);
    }
}

// OK of an arrange panel whose points define no line or plane is refused with the panel's
// message; the panel stays and nothing moves. A field without a number is refused as well.
TEST(MoveCPointTool, ArrangingWithoutALineOrPlaneIsRefused) {
    tools_test::ToolFixture f;
    auto* mesh = meshOf(gridTris(2, 2, 1.0)).release();
    f.doc.m_figures.push_back(mesh);
    mesh->setSelected(true);
    std::vector<Na3DPoint> start;
    mesh->getVertices(start);
    NaToolStartArgs args;
    args.positions = {0};
    ASSERT_TRUE(f.manager.startTool(27, args));
    auto* tool = f.handler<NaMoveCPointHandler>();
    ASSERT_NE(tool, nullptr);
    tool->session().selectRect(allMarkers(tool->session()));
    const int base = f.doc.GetHistoryPosition();
    struct Case {
        int submode;
        std::vector<std::pair<int, QString>> fields;
        QString message;
    };
    const Case cases[] = {
        {2,
         {{1045, "1"}, {1048, "2"}, {1051, "3"}, {1052, "1"}, {1054, "2"}, {1055, "3"}},
         QStringLiteral("投影する直線を指定して下さい。")},
        {2, {{1045, "x"}}, QStringLiteral("数値を入力して下さい。")},
        {1,
         {{1045, "0"},
          {1048, "0"},
          {1051, "0"},
          {1052, "1"},
          {1054, "1"},
          {1055, "1"},
          {1028, "2"},
          {1029, "2"},
          {1041, "2"}},
         QStringLiteral("投影する平面を指定して下さい。")},
    };
    for (const Case& c : cases) {
        tool->setSubmode(c.submode);
        QWidget* panel = c.submode == 1 ? static_cast<QWidget*>(tool->planePanel())
                                        : static_cast<QWidget*>(tool->linePanel());
        ASSERT_TRUE(panel->isVisible());
        for (const auto& [id, text] : c.fields) tools_test::type(panel, id, text);
        tools_test::MessageCatcher messages;
        tools_test::click(panel, 1);
        EXPECT_EQ(messages.texts, QStringList{c.message});
        EXPECT_EQ(tool->session().submode(), c.submode) << "the panel stays";
        EXPECT_TRUE(panel->isVisible());
        tools_test::click(panel, 2);  // Cancel returns to picking
        EXPECT_EQ(tool->session().submode(), 0);
    }
    EXPECT_EQ(f.doc.GetHistoryPosition(), base);
    std::vector<Na3DPoint> now;
    mesh->getVertices(now);
    EXPECT_EQ(now, start);
}
