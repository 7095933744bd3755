// The move tool dragged by mouse under every move constraint of 編集 > マウスによる移動, in the
// front, side, top and a perspective view: a constraint whose direction the view shows moves the
// cube as the constraint says (along its axis, within its plane, following the pointer where the
// pointer can be followed); an axis the view sees end-on moves nothing, and a plane it sees
// edge-on moves along the plane's line on the screen.
#include <gtest/gtest.h>

#include <QString>
#include <QToolBar>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "figures/NaAppSession.h"
#include "tools/TransformSessionSupport.h"
#include "tools/transform/NaObjectMoveHandler.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

using namespace transform_test;

namespace {

enum class Kind { Axis, Plane, Screen, Depth, Radial };

struct Constraint {
    const char* item;  // the menu item under 編集 > マウスによる移動
    int mode;
    Kind kind;
    Na3DPoint direction;  // axis, plane normal or radial direction; (0,0,0): from the view
};

// The cube's centre, away from the origin and from the pivot axis along Z.
const Na3DPoint kCentre(20, 10, 5);

Na3DPoint screenOf(Na3DView* v, const Na3DPoint& p) {
    double x, y;
    v->frame->worldToScreen(x, y, p);
    return Na3DPoint(x, y, 0);
}

Na3DPoint viewDirection(Na3DView* v, const Na3DPoint& at) {
    Na3DSegment ray;
    const Na3DPoint c = screenOf(v, at);
    v->frame->screenToRay(ray, c.x, c.y);
    return (ray.getPoint1() - ray.getPoint0()).normalized();
}

// The on-screen step of a unit step along d at `at`.
Na3DPoint screenStep(Na3DView* v, const Na3DPoint& at, const Na3DPoint& d) {
    return screenOf(v, at + d.normalized()) - screenOf(v, at);
}

}  // namespace

TEST(MoveConstraintDrag, EveryConstraintMovesInEveryViewThatShowsItsDirection) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    Na3DViewManager* manager = s.manager();
    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    Na3DViewTPolyMesh* cube = addMesh(
        doc, meshOf(cubeTris(kCentre.x - 5, kCentre.y - 5, kCentre.z - 5, 10), grey));
    Na3DView* view = s.showFromFront(60);
    cube->setSelected(true);
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    NaAppSession::settle(100);
    ASSERT_NE(dynamic_cast<NaObjectMoveHandler*>(manager->currentHandler()), nullptr);

    const Constraint constraints[] = {
        {"XY方向", 0, Kind::Plane, {0, 0, 1}},
        {"ZX方向", 1, Kind::Plane, {0, 1, 0}},
        {"YZ方向", 2, Kind::Plane, {1, 0, 0}},
        {"画面と平行", 3, Kind::Screen, {}},
        {"画面と垂直", 4, Kind::Depth, {}},
        {"X軸", 5, Kind::Axis, {1, 0, 0}},
        {"Y軸", 6, Kind::Axis, {0, 1, 0}},
        {"Z軸", 7, Kind::Axis, {0, 0, 1}},
        {"指定の方向", 8, Kind::Axis, {0, 0, 1}},
        {"軸を中心に移動", 9, Kind::Radial, {2, 1, 0}},
        {"点を中心に移動", 10, Kind::Radial, {20, 10, 5}},
        {"描画平面に平行", 11, Kind::Plane, {}},
        {"描画平面に垂直", 12, Kind::Axis, {}},
        {"三次元カーソルのX軸方向", 13, Kind::Axis, {1, 0, 0}},
        {"三次元カーソルのY軸方向", 14, Kind::Axis, {0, 1, 0}},
        {"三次元カーソルのZ軸方向", 15, Kind::Axis, {0, 0, 1}},
    };
    struct ViewSetUp {
        const char* name;
        int which;  // 0 front, 1 side, 2 top, 3 perspective
    };
    const ViewSetUp views[] = {{"front", 0}, {"side", 1}, {"top", 2}, {"perspective", 3}};
    const QPoint drags[] = {QPoint(60, -40), QPoint(-35, 25)};

    int moved = 0;
    for (const ViewSetUp& vs : views) {
        for (const Constraint& c : constraints) {
            // The view first, then the constraint (the view commands set a constraint of their
            // own, as the menu's 正面, 側面 and 平面 do).
            switch (vs.which) {
                case 0: view->setFrontView(); break;
                case 1: view->setSideView(); break;
                case 2: view->setTopView(); break;
                default:
                    view->setPerspective(true, 40);
                    view->setViewAngles(20, -25, -60);
                    break;
            }
            const double mx[3] = {60, 60, 60}, mn[3] = {-60, -60, -60};
            manager->setViewBox(mx, mn);
            manager->redrawViews(0);
            NaAppSession::settle(20);
            ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("マウスによる移動"),
                                     QString::fromUtf8(c.item)}))
                << c.item;
            ASSERT_EQ(view->moveMode, c.mode) << c.item;
            Na3DPoint dir = c.direction;
            if (c.mode == 11 || c.mode == 12) {
                Na3DPoint u, v;
                view->planeDrawObject->getAxes(u, v);
                dir = crossProduct(u, v);
            }
            for (const QPoint& drag : drags) {
                const Na3DPoint start = boxCentre(cube);
                const Na3DPoint startOnScreen = screenOf(view, start);
                const Na3DPoint look = viewDirection(view, start);
                if (c.kind == Kind::Radial)
                    dir = c.mode == 9 ? Na3DPoint(start.x, start.y, 0) : start;
                const QPoint from(view->width() / 2 - 20, view->height() / 2 + 10);
                dragOn(view, Qt::LeftButton, from, from + drag, 4);
                const Na3DPoint d = boxCentre(cube) - start;
                const Na3DPoint onScreen = screenOf(view, boxCentre(cube)) - startOnScreen;
                const std::string where = std::string(vs.name) + " / " + c.item + " / drag " +
                                          std::to_string(drag.x()) + "," +
                                          std::to_string(drag.y());
                const Na3DPoint mouse(drag.x(), drag.y(), 0);
                switch (c.kind) {
                    case Kind::Axis: {
                        Na3DPoint e = screenStep(view, start, dir);
                        if (e.length() < 1e-3) {
                            EXPECT_LT(d.length(), 1e-9) << where << ": edge-on";
                            break;
                        }
                        EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                        EXPECT_LT(crossProduct(d, dir.normalized()).length(), 1e-6 * d.length())
                            << where << ": off the axis";
                        // The centre follows the pointer's motion along the axis's screen line.
                        e.normalize();
                        EXPECT_NEAR(dotProduct(onScreen, e), dotProduct(mouse, e), 1.5) << where;
                        ++moved;
                        break;
                    }
                    case Kind::Plane: {
                        const Na3DPoint n = dir.normalized();
                        if (std::fabs(dotProduct(n, look)) < 1e-3) {
                            // Seen edge-on the plane shows only its line across the screen:
                            // the move stays in the plane, along that line.
                            EXPECT_LT(std::fabs(dotProduct(d, n)), 1e-6) << where;
                            break;
                        }
                        EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                        EXPECT_LT(std::fabs(dotProduct(d, n)), 1e-6 * d.length()) << where;
                        EXPECT_NEAR(onScreen.x, drag.x(), 1.5) << where;
                        EXPECT_NEAR(onScreen.y, drag.y(), 1.5) << where;
                        ++moved;
                        break;
                    }
                    case Kind::Screen: {
                        // Across the camera's axis (the ray through the middle of the view).
                        Na3DSegment axis;
                        view->frame->screenToRay(axis, view->clientWidth() / 2.0,
                                                 view->clientHeight() / 2.0);
                        const Na3DPoint forward =
                            (axis.getPoint1() - axis.getPoint0()).normalized();
                        EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                        EXPECT_LT(std::fabs(dotProduct(d, forward)), 1e-6 * d.length()) << where;
                        EXPECT_NEAR(onScreen.x, drag.x(), 1.5) << where;
                        EXPECT_NEAR(onScreen.y, drag.y(), 1.5) << where;
                        ++moved;
                        break;
                    }
                    case Kind::Depth:
                        EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                        EXPECT_LT(crossProduct(d, look).length(), 1e-6 * d.length()) << where;
                        ++moved;
                        break;
                    case Kind::Radial:
                        EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                        EXPECT_LT(crossProduct(d, dir.normalized()).length(), 1e-6 * d.length())
                            << where;
                        ++moved;
                        break;
                }
            }
        }
    }
    EXPECT_GT(moved, 80);
}

// Clicks the button of command `id` on the main window's tool bar `title` with the mouse.
bool clickBarButton(NaAppSession& s, const QString& title, unsigned id) {
    for (QToolBar* bar : s.frame()->findChildren<QToolBar*>()) {
        if (bar->windowTitle() != title) continue;
        for (QAction* a : bar->actions()) {
            if (a->data().toUInt() != id) continue;
            QWidget* button = bar->widgetForAction(a);
            if (!button || !button->isVisible() || !a->isEnabled()) return false;
            QTest::mouseClick(button, Qt::LeftButton);
            NaAppSession::settle();
            return true;
        }
    }
    return false;
}

// The four-view layout as the program starts it: an axis chosen on the bottom tool bars holds
// in the plan, front and side views as in the perspective one, and a plane holds in the
// perspective view while the fixed views keep the plane they look at. A move along an axis stays
// on the axis (and moves nothing in the view that looks along it); a move within a plane stays
// in the plane. A rotation about X, Y or Z keeps every point's coordinate along that axis in
// every view.
TEST(MoveConstraintDrag, EveryConstraintHoldsInEachViewOfTheFourViewLayout) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    Na3DViewManager* manager = s.manager();
    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    Na3DViewTPolyMesh* cube = addMesh(
        doc, meshOf(cubeTris(kCentre.x - 5, kCentre.y - 5, kCentre.z - 5, 10), grey));
    if (manager->getLayout() != 4) {
        ASSERT_TRUE(
            s.clickMenu({QStringLiteral("表示"), QStringLiteral("ー面図/四面図の切り替え")}));
    }
    NaAppSession::settle(200);
    ASSERT_EQ(manager->getLayout(), 4);
    cube->setSelected(true);
    doc.m_sceneChanged = true;
    manager->redrawViews(0);
    NaAppSession::settle(200);
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    NaAppSession::settle(100);
    ASSERT_NE(dynamic_cast<NaObjectMoveHandler*>(manager->currentHandler()), nullptr);

    const char* names[4] = {"plan", "perspective", "front", "side"};
    // The normal of the plane each view looks at; none for the perspective view.
    const Na3DPoint ownPlane[4] = {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const QString moveBar = QStringLiteral("マウスによる移動");
    struct Move {
        unsigned id;
        const char* name;
        bool axis;  // along `dir`, else within the plane of normal `dir`
        Na3DPoint dir;
    };
    const Move moves[] = {
        {32845, "X軸", true, {1, 0, 0}},   {32846, "Y軸", true, {0, 1, 0}},
        {32847, "Z軸", true, {0, 0, 1}},   {32840, "XY方向", false, {0, 0, 1}},
        {32841, "ZX方向", false, {0, 1, 0}}, {32842, "YZ方向", false, {1, 0, 0}},
    };
    for (const Move& m : moves) {
        ASSERT_TRUE(clickBarButton(s, moveBar, m.id)) << m.name;
        for (int v = 0; v < 4; ++v) {
            Na3DView* view = manager->getView(v);
            ASSERT_TRUE(view && view->isVisible()) << names[v];
            const std::string where = std::string(names[v]) + " / " + m.name;
            const Na3DPoint start = boxCentre(cube);
            // 100 pixels right and 30 up from the middle of the view.
            const QPoint from(view->width() / 2, view->height() / 2);
            dragOn(view, Qt::LeftButton, from, from + QPoint(100, -30), 4);
            const Na3DPoint d = boxCentre(cube) - start;
            if (m.axis) {
                if (screenStep(view, start, m.dir).length() < 1e-3) {
                    EXPECT_LT(d.length(), 1e-9) << where << ": seen end-on";
                    continue;
                }
                EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                EXPECT_LT(crossProduct(d, m.dir).length(), 1e-9) << where << ": off the axis";
            } else {
                const Na3DPoint n = ownPlane[v].length() > 0 ? ownPlane[v] : m.dir;
                EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
                EXPECT_LT(std::fabs(dotProduct(d, n)), 1e-9) << where << ": off the plane";
            }
        }
    }

    const QString rotateBar = QStringLiteral("マウスによる回転");
    struct Turn {
        unsigned id;
        const char* name;
        int axis;
    };
    const Turn turns[] = {{32919, "X軸まわり", 0}, {32920, "Y軸まわり", 1}, {32921, "Z軸まわり", 2}};
    const auto coordinate = [](const Na3DPoint& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; };
    for (const Turn& t : turns) {
        ASSERT_TRUE(clickBarButton(s, rotateBar, t.id)) << t.name;
        for (int v = 0; v < 4; ++v) {
            Na3DView* view = manager->getView(v);
            const std::string where = std::string(names[v]) + " / " + t.name;
            std::vector<Na3DPoint> before, after;
            cube->getVertices(before);
            const QPoint from(view->width() / 2, view->height() / 2);
            dragOn(view, Qt::RightButton, from, from + QPoint(40, -15), 4);
            cube->getVertices(after);
            ASSERT_EQ(before.size(), after.size());
            double turned = 0, along = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                turned = std::max(turned, (after[i] - before[i]).length());
                along = std::max(along, std::fabs(coordinate(after[i], t.axis) -
                                                  coordinate(before[i], t.axis)));
            }
            EXPECT_GT(turned, 1e-3) << where << ": nothing turned";
            EXPECT_LT(along, 1e-6) << where << ": not about the axis";
        }
    }
}

namespace {

// What a drag in one view should do: stay within the plane of normal `dir` with the cube
// following the pointer, or stay on the axis `dir` (and move nothing where the view sees the
// axis end-on).
struct DragRule {
    bool axis;
    Na3DPoint dir;
};

// A cube, selected, under the move tool, in the four-view layout a new user gets.
Na3DViewTPolyMesh* cubeUnderTheMoveTool(NaAppSession& s) {
    CTalvixDoc& doc = s.document();
    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    Na3DViewTPolyMesh* cube = addMesh(
        doc, meshOf(cubeTris(kCentre.x - 5, kCentre.y - 5, kCentre.z - 5, 10), grey));
    cube->setSelected(true);
    doc.m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(200);
    EXPECT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("移動/回転...")}));
    NaAppSession::settle(100);
    EXPECT_NE(dynamic_cast<NaObjectMoveHandler*>(s.manager()->currentHandler()), nullptr);
    return cube;
}

// Drags the cube 100 pixels right and 60 up from the middle of each view of the four-view
// layout (plan, perspective, front, side), checks the move against `rules` and drags it back.
void expectDragsFollow(NaAppSession& s, Na3DViewTPolyMesh* cube,
                       const std::array<DragRule, 4>& rules, const std::string& when) {
    const char* names[4] = {"plan", "perspective", "front", "side"};
    const QPoint drag(100, -60);
    for (int v = 0; v < 4; ++v) {
        Na3DView* view = s.manager()->getView(v);
        ASSERT_TRUE(view && view->isVisible()) << names[v];
        const std::string where = when + " / " + names[v];
        const DragRule& rule = rules[v];
        const Na3DPoint start = boxCentre(cube);
        const Na3DPoint startOnScreen = screenOf(view, start);
        const QPoint from(view->width() / 2, view->height() / 2);
        dragOn(view, Qt::LeftButton, from, from + drag, 4);
        const Na3DPoint d = boxCentre(cube) - start;
        const Na3DPoint onScreen = screenOf(view, boxCentre(cube)) - startOnScreen;
        const Na3DPoint n = rule.dir.normalized();
        if (rule.axis) {
            Na3DPoint e = screenStep(view, start, n);
            if (e.length() < 1e-3) {
                EXPECT_LT(d.length(), 1e-9) << where << ": seen end-on";
                continue;
            }
            EXPECT_GT(d.length(), 1e-3) << where << ": nothing moved";
            EXPECT_LT(crossProduct(d, n).length(), 1e-6 * d.length()) << where << ": off the axis";
            e.normalize();
            const Na3DPoint mouse(drag.x(), drag.y(), 0);
            EXPECT_NEAR(dotProduct(onScreen, e), dotProduct(mouse, e), 1.5) << where;
        } else {
            // Within the plane, and under the pointer: up and down as well as across.
            EXPECT_LT(std::fabs(dotProduct(d, n)), 1e-6 * std::max(1.0, d.length()))
                << where << ": off the plane";
            EXPECT_NEAR(onScreen.x, drag.x(), 1.5) << where;
            EXPECT_NEAR(onScreen.y, drag.y(), 1.5) << where;
        }
        dragOn(view, Qt::LeftButton, from + drag, from, 4);
    }
}

}  // namespace

// A new user's first drags in the four-view layout: each fixed view moves the cube in the plane
// it shows (plan X and Y, front X and Z, side Y and Z), the perspective view in the default XY
// plane. A plane chosen from the menu is the perspective view's while the fixed views keep
// theirs; an axis holds in every view. Both come back after a restart from the settings.
TEST(MoveConstraintDrag, FixedViewsMoveInTheirOwnPlaneFromAFreshStartAndAfterRestarts) {
    const Na3DPoint X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The plan, front and side views' own planes around the perspective view's rule.
    const auto planes = [&](const Na3DPoint& mainNormal) {
        return std::array<DragRule, 4>{
            DragRule{false, Z}, DragRule{false, mainNormal}, DragRule{false, Y}, DragRule{false, X}};
    };
    const auto axis = [](const Na3DPoint& a) {
        return std::array<DragRule, 4>{DragRule{true, a}, DragRule{true, a}, DragRule{true, a},
                                       DragRule{true, a}};
    };
    struct Step {
        const char* item;  // under 編集 > マウスによる移動; null: as the session started
        std::array<DragRule, 4> rules;
    };
    // Each session's steps; a session starts from what the previous one saved at its close.
    const std::vector<std::vector<Step>> sessions = {
        {{nullptr, planes(Z)}, {"ZX方向", planes(Y)}, {"Z軸", axis(Z)}, {"YZ方向", planes(X)}},
        {{nullptr, planes(X)}, {"X軸", axis(X)}},
        {{nullptr, axis(X)}, {"XY方向", planes(Z)}},
    };
    for (size_t k = 0; k < sessions.size(); ++k) {
        NaAppSession s(k > 0);
        ASSERT_TRUE(s.started());
        ASSERT_EQ(s.manager()->getLayout(), 4) << "session " << k;
        Na3DViewTPolyMesh* cube = cubeUnderTheMoveTool(s);
        for (const Step& step : sessions[k]) {
            const std::string when = "session " + std::to_string(k) + " / " +
                                     (step.item ? step.item : "as started");
            if (step.item) {
                ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("マウスによる移動"),
                                         QString::fromUtf8(step.item)}))
                    << when;
                // The menu leaves the tool running.
                ASSERT_NE(dynamic_cast<NaObjectMoveHandler*>(s.manager()->currentHandler()),
                          nullptr);
            }
            expectDragsFollow(s, cube, step.rules, when);
        }
    }
}
