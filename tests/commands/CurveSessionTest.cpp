// The curve and surface menu in the running application: its items follow the shown figure
// kinds, and a square polyline picked with the mouse becomes a curve of exactly its shape
// through the menu and its dialog, undone with Ctrl+Z.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "mesh/NaPolyLine.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"

namespace {

QPoint onView(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

std::wstring currentStepName(const CTalvixDoc& doc) {
    std::wstring name;
    if (doc.m_historyIndex >= 0)
        doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(name);
    return name;
}

// Once the selection wait of a command shows its dialog: clicks `at` in the view and confirms.
void selectDuringWait(Na3DViewManager* manager, Na3DView* view, QPoint at) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* tool = dynamic_cast<NaSelectionBeforeCommandHandler*>(manager->currentHandler());
        if (!manager->isWaitingForSelection() || !tool || !tool->figureDialog()->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        NaAppSession::settle();
        EXPECT_TRUE(NaAppSession::clickButton(tool->figureDialog(), QStringLiteral("OK")));
    });
    timer->start();
}

QMenu* openMenu(QWidget* parent, QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->menu() && NaAppSession::plainText(a->text()) == NaAppSession::plainText(text)) {
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            QMenu* sub = a->menu();
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000)) return nullptr;
            return sub;
        }
    (void)parent;
    return nullptr;
}

// The enabled state of every item of 曲線/曲面 and its two submenus "曲線" and "曲面", by the
// item's text (submenu items prefixed with the submenu's), read from the menus as they open.
std::map<QString, bool> curveMenuStates(NaAppSession& session) {
    std::map<QString, bool> states;
    CMainFrame* frame = session.frame();
    frame->raise();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    NaAppSession::settle();
    QMenuBar* bar = frame->menuBar();
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (NaAppSession::plainText(a->text()) == QStringLiteral("曲線/曲面")) top = a;
    if (!top) return states;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) return states;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu())
            states[NaAppSession::plainText(a->text())] = a->isEnabled();
    for (const QString& sub : {QStringLiteral("曲線"), QStringLiteral("曲面")}) {
        if (QMenu* m = openMenu(frame, menu, sub)) {
            for (QAction* a : m->actions())
                if (!a->isSeparator() && !a->menu())
                    states[sub + QLatin1Char('>') + NaAppSession::plainText(a->text())] =
                        a->isEnabled();
        }
    }
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    menu->close();
    NaAppSession::settle();
    return states;
}

}  // namespace

TEST(CurveSession, SquarePolylineBecomesACurveOfItsShapeThroughTheMenu) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const std::vector<Na3DPoint> corners = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    NaPolyLine square;
    for (size_t i = 0; i < 4; ++i)
        square.addSegment(Na3DSegment(corners[i], corners[(i + 1) % 4]), 0);
    auto* source = new Na3DViewPolyLine(square, doc.m_materials.front());
    doc.m_figures.push_back(source);
    auto* add = new NaAddCommand(&doc);
    add->addFigure(0);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;

    Na3DView* view = manager->getMainView();
    ASSERT_NE(view, nullptr);
    view->setTopView();
    const double mx[3] = {15, 15, 15}, mn[3] = {-15, -15, -15};
    manager->setViewBox(mx, mn);
    manager->redrawViews(0);
    NaAppSession::settle(200);

    // Only the polyline is shown: the conversion is the one curve item enabled.
    std::map<QString, bool> states = curveMenuStates(session);
    ASSERT_EQ(states.count(QStringLiteral("ポリライン/線分/円弧から曲線を作成...")), 1u);
    for (const auto& [text, enabled] : states) {
        if (text.startsWith(QStringLiteral("追加"))) continue;
        EXPECT_EQ(enabled, text == QStringLiteral("ポリライン/線分/円弧から曲線を作成..."))
            << text.toStdString();
    }
    EXPECT_EQ(states.size(), 23u);

    // Nothing is selected: the command waits, and the polyline is picked with a click on its
    // lower edge.
    selectDuringWait(manager, view, onView(view, Na3DPoint(0, -10, 0)));
    bool shown = false;
    NaAppSession::onNextDialog([&shown](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("曲線を作成"));
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("形を変えずに曲線を作成"))
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        shown = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("曲線/曲面"), QStringLiteral("ポリライン/線分/円弧から曲線を作成...")}));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"ポリラインから曲線の作成");
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* curveFigure = dynamic_cast<Na3DViewNurbsCurve*>(doc.m_figures[0]);
    ASSERT_NE(curveFigure, nullptr);
    const Na3DNurbsCurve& curve = *curveFigure->curve();
    EXPECT_TRUE(curve.isClosed());
    EXPECT_EQ(curve.getControlPointCount(), 12);
    double t0 = 0, t1 = 0, worst = 0;
    ASSERT_TRUE(curve.getParamRange(t0, t1));
    for (int k = 0; k <= 1000; ++k) {
        Na3DPoint p;
        ASSERT_TRUE(curve.getPoint(p, t0 + (t1 - t0) * k / 1000));
        // Distance to the square's outline.
        const double dx = std::fabs(std::fabs(p.x) - 10), dy = std::fabs(std::fabs(p.y) - 10);
        const double d = std::fabs(p.x) <= 10 + 1e-12 && std::fabs(p.y) <= 10 + 1e-12
                             ? std::min(dx, dy)
                             : std::hypot(std::max(0.0, std::fabs(p.x) - 10),
                                          std::max(0.0, std::fabs(p.y) - 10));
        worst = std::max({worst, d, std::fabs(p.z)});
    }
    EXPECT_LT(worst, 1e-9);

    // The views repainted after the change: the curve items are now enabled, the conversion not.
    manager->redrawViews(0);
    NaAppSession::settle(200);
    states = curveMenuStates(session);
    EXPECT_TRUE(states[QStringLiteral("曲線>ポリライン作成...")]);
    EXPECT_TRUE(states[QStringLiteral("折り目をつける")]);
    EXPECT_FALSE(states[QStringLiteral("曲面>三角形メッシュ作成")]);
    EXPECT_FALSE(states[QStringLiteral("ポリライン/線分/円弧から曲線を作成...")]);

    const QImage image = NaAppSession::grab(view);
    NaAppSession::saveArtifact(image, QStringLiteral("curve_from_square_polyline.png"));
    // The curve is drawn where the square's edge was.
    const QColor background = image.pixelColor(onView(view, Na3DPoint(5, 5, 0)));
    bool drawn = false;
    const QPoint edge = onView(view, Na3DPoint(0, -10, 0));
    for (int dy = -2; dy <= 2 && !drawn; ++dy)
        drawn = image.pixelColor(edge + QPoint(0, dy)) != background;
    EXPECT_TRUE(drawn);

    // Ctrl+Z brings the polyline back at its index.
    session.frame()->activateWindow();
    QTest::keyClick(session.frame(), Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle(100);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0], source);
}
