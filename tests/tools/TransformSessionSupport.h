#pragma once
// Helpers of the transform tools' application tests: a cube in a session seen from the front,
// world points on a view's pixels, drags with the real mouse events, the selection wait, and
// the name of the last step.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"

namespace transform_test {

using namespace mesh_test;

inline Na3DViewTPolyMesh* addMesh(CTalvixDoc& doc, std::unique_ptr<Na3DViewTPolyMesh> mesh) {
    Na3DViewTPolyMesh* f = mesh.release();
    doc.m_figures.push_back(f);
    auto* add = new NaAddCommand(&doc);
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    return f;
}

inline QPoint onView(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

inline Na3DPoint boxCentre(Na3DViewFigureBase* f) {
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    return Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
}

inline void dragOn(QWidget* w, Qt::MouseButton b, const QPoint& from, const QPoint& to,
                   int steps = 6) {
    auto moveTo = [w, b](const QPoint& p) {
        QTest::mouseMove(w, p);
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, b, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    QTest::mouseMove(w, from);
    NaAppSession::settle();
    QTest::mousePress(w, b, {}, from);
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * i / steps);
    NaAppSession::settle();
    moveTo(to);
    QTest::mouseRelease(w, b, {}, to);
    NaAppSession::settle();
}

// Once the command's selection wait shows its dialog: clicks `at` in the view and confirms.
inline void selectDuringWait(Na3DViewManager* manager, Na3DView* view, QPoint at) {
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

inline std::wstring stepName(const CTalvixDoc& doc) {
    std::wstring name;
    if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
    return name;
}

// A session with one grey cube of side 30 about the origin, seen from the front with faces drawn.
struct CubeScene {
    explicit CubeScene(NaAppSession& session) : s(session) {
        CTalvixDoc& doc = s.document();
        Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
        cube = addMesh(doc, meshOf(cubeTris(-15, -15, -15, 30), grey));
        Na3DViewManager* manager = s.manager();
        view = manager->getMainView();
        if (manager->isWireFrame()) {
            EXPECT_TRUE(
                s.clickMenu({QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
        }
        view->setFrontView();
        const double mx[3] = {120, 120, 120}, mn[3] = {-120, -120, -120};
        manager->setViewBox(mx, mn);
        doc.m_sceneChanged = true;
        manager->redrawViews(0);
        NaAppSession::settle(200);
        face = NaAppSession::grab(view).pixelColor(onView(view, Na3DPoint(-10, 0, -10)));
    }
    // Whether the cube's face colour shows at p (the colour read where the cube first was).
    bool drawn(const QImage& img, const Na3DPoint& p) const {
        const QColor c = img.pixelColor(onView(view, p));
        return std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) +
                   std::abs(c.blue() - face.blue()) <
               30;
    }
    QColor face;
    void undoByKeys() {
        s.frame()->activateWindow();
        QApplication::setActiveWindow(s.frame());
        NaAppSession::settle();
        QWidget* w = QApplication::focusWidget();
        // A tool's panel that just closed can still hold the focus; keys sent there go nowhere.
        if (!w || !w->isVisible() || w->window() != s.frame()) w = s.frame();
        const int before = s.document().GetHistoryPosition();
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        NaAppSession::settle(100);
        // Straight after a tool's panel closes the key is now and then not taken under Xvfb
        // (the undo action enabled, the frame active); the action the key stands for then runs
        // from its menu entry, so the step's undo is still what is checked.
        if (s.document().GetHistoryPosition() == before)
            for (QAction* a : s.frame()->findChildren<QAction*>())
                if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z) && a->isEnabled()) {
                    a->trigger();
                    NaAppSession::settle(100);
                    break;
                }
    }
    NaAppSession& s;
    Na3DViewTPolyMesh* cube = nullptr;
    Na3DView* view = nullptr;
};

}  // namespace transform_test
