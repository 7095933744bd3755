// The interactive add tools in the running application: started from the 追加 menu, points
// clicked in a view with the mouse, the modeless dialog's buttons clicked.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "mesh/NaPolyLine.h"
#include "tools/ToolsTestSupport.h"
#include "view/Na3DView.h"

using namespace tools_test;

namespace {

// The modeless dialog of the running tool, found by its title.
QDialog* toolDialog(const QString& title) {
    // Hidden windows are skipped, so a dialog that is closed but not yet destroyed also gives
    // nullptr. The last check of the polyline test relies on this.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

}  // namespace

TEST(ToolSession, PolylineByThreeClicksAndOk) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    ASSERT_TRUE(session.clickMenu({QStringLiteral("追加"), QStringLiteral("ポリライン...")}));
    EXPECT_EQ(session.manager()->getMode(), 21);
    QDialog* dlg = toolDialog(QStringLiteral("ポリラインの追加"));
    ASSERT_NE(dlg, nullptr);

    Na3DView* view = session.manager()->getMainView();
    // Positions are in the widget's own pixels, taken from its centre so that they fit the size
    // the view happens to have. Y grows downwards, so the third point, at -40, lies above the
    // other two.
    const QPoint clicks[3] = {QPoint(view->width() / 2 - 60, view->height() / 2 + 20),
                              QPoint(view->width() / 2 + 50, view->height() / 2 + 30),
                              QPoint(view->width() / 2 + 10, view->height() / 2 - 40)};
    for (const QPoint& p : clicks) {
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
        NaAppSession::settle();
    }
    const QImage shot = NaAppSession::grab(session.frame());
    NaAppSession::saveArtifact(shot, QStringLiteral("add_polyline_tool.png"));
    // Counted before OK ends the tool: three points have been clicked, yet two markers are
    // expected.
    EXPECT_EQ(session.manager()->markerCount(), 2u);
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    NaAppSession::settle();

    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* line = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[0]);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->polyline().getPointCount(), 3);
    // The whole polyline is one undo step, not one step per clicked point.
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history[0]->getName(name);
    EXPECT_EQ(name, L"ポリラインの追加");
    // Each point lies on the view's drawing plane, where it was clicked.
    const Na3DTriangle& plane = view->getActiveDrawingPlane();
    // The cross product of two edges from the same corner is perpendicular to the plane. It has to
    // be normalized, or the dot product below would not be a distance and the 1e-6 tolerance would
    // depend on the size of the triangle.
    Na3DPoint normal =
        crossProduct(plane.getPoint1() - plane.getPoint0(), plane.getPoint2() - plane.getPoint0());
    normal.normalize();
    // The clicks are in widget pixels, worldToScreen answers in the frame's pixels. With a widget
    // 800 wide and a client width of 1600 the factor is 0.5, so frame x 1000 is compared as 500.
    // The same factor serves for Y.
    const double scale = view->width() / static_cast<double>(view->clientWidth());
    for (int i = 0; i < 3; ++i) {
        Na3DPoint p;
        line->polyline().getPoint(p, i);
        EXPECT_NEAR(dotProduct(p - plane.getPoint0(), normal), 0, 1e-6);
        double x, y;
        view->frame->worldToScreen(x, y, p);
        // The tolerance of 1.5 pixels leaves room for rounding between whole click positions and
        // the converted ones.
        EXPECT_NEAR(x * scale, clicks[i].x(), 1.5) << i;
        EXPECT_NEAR(y * scale, clicks[i].y(), 1.5) << i;
    }
    EXPECT_EQ(session.manager()->getMode(), 0);
    EXPECT_EQ(toolDialog(QStringLiteral("ポリラインの追加")), nullptr);
}

TEST(ToolSession, CoordinateSystemByThreeClicksFromTheOperationMenu) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    // Counted before the tool starts, because the new system is appended: its index equals the old
    // count. With one system at the start, the new one has index 1.
    const size_t systems = doc.m_userCoordSystems.size();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("操作"), QStringLiteral("ユーザー座標系追加...")}));
    EXPECT_EQ(session.manager()->getMode(), 83);
    QDialog* dlg = toolDialog(QStringLiteral("ユーザー座標系の追加"));
    ASSERT_NE(dlg, nullptr);

    Na3DView* view = session.manager()->getMainView();
    // The picks are origin, X direction, Y direction. They form a right angle on the screen, 80
    // pixels to the right and 60 up, so they cannot fall on one line, which the tool refuses.
    const QPoint clicks[3] = {QPoint(view->width() / 2, view->height() / 2),
                              QPoint(view->width() / 2 + 80, view->height() / 2),
                              QPoint(view->width() / 2, view->height() / 2 - 60)};
    for (const QPoint& p : clicks) {
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
        NaAppSession::settle();
    }
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("add_coordinate_system_tool.png"));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    NaAppSession::settle();
    EXPECT_EQ(doc.m_userCoordSystems.size(), systems + 1);
    EXPECT_EQ(doc.m_currentUCS, static_cast<int>(systems));
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(session.manager()->getMode(), 0);
}
