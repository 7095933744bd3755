// The curve and surface menu in the running application: its items follow the shown figure
// kinds, and a square polyline picked with the mouse becomes a curve of exactly its shape
// through the menu and its dialog, undone with Ctrl+Z.
#include <gtest/gtest.h>

#include <QLineEdit>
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
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "mesh/NaPolyLine.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"
#include "support/NaSessionSteps.h"

namespace {

using NaSessionSteps::addAsStep;
using NaSessionSteps::currentStepName;

QPoint onView(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// Once the selection wait of a command shows its dialog: clicks `at` in the view and confirms.
// With `part` the wait asks for parts (break points, break lines) and the click picks one.
void selectDuringWait(Na3DViewManager* manager, Na3DView* view, QPoint at, bool part = false) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* tool = dynamic_cast<NaSelectionBeforeCommandHandler*>(manager->currentHandler());
        if (!manager->isWaitingForSelection() || !tool) return;
        QWidget* dialog = part ? static_cast<QWidget*>(tool->partDialog())
                               : static_cast<QWidget*>(tool->figureDialog());
        if (!dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        NaAppSession::settle();
        EXPECT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("OK")));
    });
    timer->start();
}

// Types `text` into the dialog's only number field (replacing what it holds).
void typeInto(QDialog* d, const QString& text, int field = 0) {
    const QList<QLineEdit*> edits = d->findChildren<QLineEdit*>();
    ASSERT_GT(edits.size(), field);
    QLineEdit* e = edits[field];
    e->setFocus();
    QTest::keyClick(e, Qt::Key_End);
    for (int n = static_cast<int>(e->text().size()); n > 0; --n) QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Ctrl+Z to the widget that has the focus in the frame. Straight after the selection tool's
// panel closes the key is now and then not taken under Xvfb; the user then takes 元に戻す from
// the edit menu.
void pressUndo(NaAppSession& session) {
    CTalvixDoc& doc = session.document();
    session.frame()->raise();
    session.frame()->activateWindow();
    QApplication::setActiveWindow(session.frame());
    NaAppSession::settle();
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->isVisible() || w->window() != session.frame()) w = session.frame();
    const int before = doc.GetHistoryPosition();
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle(100);
    if (doc.GetHistoryPosition() == before) {
        EXPECT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す")}));
    }
}

// A document holding `figure` as its one figure, added as a user step; the main view from the
// top over the square of half-size `half` about the origin.
Na3DView* sceneWith(NaAppSession& session, Na3DViewFigureBase* figure, double half) {
    addAsStep(session.document(), figure);
    Na3DViewManager* manager = session.manager();
    Na3DView* view = manager->getMainView();
    view->setTopView();
    const double mx[3] = {half, half, half}, mn[3] = {-half, -half, -half};
    manager->setViewBox(mx, mn);
    manager->redrawViews(0);
    NaAppSession::settle(200);
    return view;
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

// The corner of an L of degree 2 picked as a break point with the mouse while the rounding waits,
// r = 1 typed into its dialog: the corner becomes the quarter circle about (1, 1, 0), the legs
// stay straight; Ctrl+Z brings the corner back.
TEST(CurveSession, SelectedBreakPointRoundedFromTheMenu) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* figure = new Na3DViewNurbsCurve(
        new Na3DNurbsCurve({0, 0, 0, 1, 1, 2, 2, 2},
                           {{10, 0, 0, 1}, {5, 0, 0, 1}, {0, 0, 0, 1}, {0, 5, 0, 1}, {0, 10, 0, 1}},
                           2, false),
        doc.m_materials.front());
    Na3DView* view = sceneWith(session, figure, 12);

    selectDuringWait(session.manager(), view, onView(view, Na3DPoint(0, 0, 0)), true);
    bool shown = false;
    NaAppSession::onNextDialog([&shown](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("曲線/曲面の丸み付け"));
        typeInto(d, QStringLiteral("1"));
        shown = true;
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("曲線/曲面"), QStringLiteral("丸み付け(&R)...")}));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"曲線、曲面の丸み付け");
    ASSERT_EQ(doc.m_figures.size(), 1u);
    const Na3DNurbsCurve& c = *figure->curve();
    EXPECT_EQ(c.getControlPointCount(), 7);
    const std::vector<double> knots = {0, 0, 0, 2.0 / 3, 2.0 / 3, 4.0 / 3, 4.0 / 3, 2, 2, 2};
    ASSERT_EQ(c.getKnots().size(), knots.size());
    for (size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(c.getKnots()[i], knots[i], 1e-12);
    EXPECT_NEAR(c.getHControlPoints()[3][3], std::sqrt(0.5), 1e-12);
    double arc = 0, legs = 0;
    for (int k = 0; k <= 1000; ++k) {
        Na3DPoint p;
        const double t = 2.0 * k / 1000;
        ASSERT_TRUE(c.getPoint(p, t));
        if (t >= 2.0 / 3 && t <= 4.0 / 3)
            arc = std::max(arc, std::fabs((p - Na3DPoint(1, 1, 0)).length() - 1));
        else
            legs = std::max(legs, std::min(std::fabs(p.x), std::fabs(p.y)));
    }
    EXPECT_LT(arc, 1e-9);
    EXPECT_LT(legs, 1e-12);
    EXPECT_FALSE(figure->hasPartSelection());

    // The views show the arc: around its points the view differs from the view without it (the
    // legs lie on the axes of the grid).
    const double mx[3] = {2.5, 2.5, 2.5}, mn[3] = {-0.5, -0.5, -0.5};
    session.manager()->setViewBox(mx, mn);
    session.manager()->redrawViews(0);
    const QImage image = NaAppSession::grab(view);
    NaAppSession::saveArtifact(image, QStringLiteral("rounded_break_point.png"));
    figure->m_shown = false;
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    const QImage empty = NaAppSession::grab(view);
    figure->m_shown = true;
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    for (double a : {0.2, 0.5, 0.8}) {
        const Na3DPoint p(1 - std::cos(a * M_PI / 2), 1 - std::sin(a * M_PI / 2), 0);
        const QPoint at = onView(view, p);
        bool differs = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                differs = differs || image.pixel(at + QPoint(dx, dy)) != empty.pixel(at + QPoint(dx, dy));
        EXPECT_TRUE(differs) << a;
    }

    pressUndo(session);
    EXPECT_EQ(figure->curve()->getControlPointCount(), 5);
}

// The chamfer's dialog remembers what its field holds when it is cancelled, 0 included, and
// then refuses that 0 on OK until a distance is typed.
TEST(CurveSession, ChamferDialogKeepsACancelledValue) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* figure = new Na3DViewNurbsCurve(
        new Na3DNurbsCurve({0, 0, 1, 2, 2}, {{10, 0, 0, 1}, {0, 0, 0, 1}, {0, 10, 0, 1}}, 1, false),
        doc.m_materials.front());
    figure->setBreakPointSelected(1, true);
    sceneWith(session, figure, 12);

    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("曲線/曲面の面取り"));
        typeInto(d, QStringLiteral("0"));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("ｷｬﾝｾﾙ")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("曲線/曲面"), QStringLiteral("面取り(&M)...")}));
    EXPECT_EQ(figure->curve()->getControlPointCount(), 3);

    QString shownValue;
    NaAppSession::onNextDialog([&shownValue](QDialog* d) {
        shownValue = d->findChildren<QLineEdit*>().value(0)->text();
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        // Refused: the dialog stays; a distance is typed and confirmed.
        QTimer::singleShot(0, [d] {
            typeInto(d, QStringLiteral("2"));
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        });
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("曲線/曲面"), QStringLiteral("面取り(&M)...")}));
    EXPECT_EQ(shownValue, QStringLiteral("0"));
    EXPECT_EQ(session.messages,
              QStringList{QStringLiteral("距離は、0より大きな値を指定して下さい。")});
    EXPECT_EQ(currentStepName(doc), L"曲線、曲面の面取り");
    ASSERT_EQ(figure->curve()->getControlPointCount(), 4);
    Na3DPoint p;
    figure->curve()->getControlPoint(p, 1);
    EXPECT_LT((p - Na3DPoint(2, 0, 0)).length(), 1e-9);
}

// The edge of a flat patch picked as a break line while the extrusion waits; the extrusion's
// own dialog ("曲面の縁の押し出し") gives the inward distance: the edge grows a strip pulled
// towards its middle.
TEST(CurveSession, SurfaceEdgeExtrudedThroughItsDialog) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu) net.emplace_back(3.0 * iu, 3.0 * iv, 0, 1);
    const std::vector<double> k = {0, 0, 0, 0, 1, 1, 1, 1};
    auto* figure = new Na3DViewNurbsSurface(
        new Na3DNurbsSurface(k, k, 4, 4, net, 3, 3, false, false), doc.m_materials.front());
    Na3DView* view = sceneWith(session, figure, 12);

    // The u minimum edge runs along x = 0.
    selectDuringWait(session.manager(), view, onView(view, Na3DPoint(0, 4, 0)), true);
    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("曲面の縁の押し出し"));
        typeInto(d, QStringLiteral("1.5"), 0);
        typeInto(d, QStringLiteral("0"), 1);
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("曲線/曲面"), QStringLiteral("曲面"), QStringLiteral("縁の押し出し(&P)...")}));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"曲面の縁の押し出し");
    const Na3DNurbsSurface& s = *figure->surface();
    ASSERT_EQ(s.getControlPointCount(1), 7);
    Na3DPoint corner;
    s.getControlPoint(corner, 0, 0);
    EXPECT_LT((corner - Na3DPoint(0, 1.5, 0)).length(), 1e-6);
    s.getControlPoint(corner, 3, 0);
    EXPECT_LT((corner - Na3DPoint(0, 0, 0)).length(), 1e-9);
}

// The surface offset through its menu item and the shared offset dialog under its own title:
// a flat patch gets a copy the distance above it.
TEST(CurveSession, SurfaceOffsetThroughTheSharedDialog) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 3; ++iu) net.emplace_back(4.0 * iu - 4, 4.0 * iv - 4, 0, 1);
    const std::vector<double> k = {0, 0, 0, 1, 1, 1};
    auto* figure = new Na3DViewNurbsSurface(
        new Na3DNurbsSurface(k, k, 3, 3, net, 2, 2, false, false), doc.m_materials.front());
    Na3DView* view = sceneWith(session, figure, 8);

    selectDuringWait(session.manager(), view, onView(view, Na3DPoint(1, 1, 0)));
    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("曲面の制御点オフセット"));
        typeInto(d, QStringLiteral("0.5"));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("曲線/曲面"), QStringLiteral("曲面"),
                                   QStringLiteral("制御点のオフセット(&O)...")}));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
    EXPECT_EQ(currentStepName(doc), L"曲面の制御点オフセット");
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* copy = dynamic_cast<Na3DViewNurbsSurface*>(doc.m_figures[1]);
    ASSERT_NE(copy, nullptr);
    Na3DPoint p;
    copy->surface()->getPoint(p, 0.5, 0.5);
    EXPECT_LT((p - Na3DPoint(0, 0, 0.5)).length(), 1e-6);
    EXPECT_TRUE(figure->isSelected());
    EXPECT_FALSE(copy->isSelected());
}
