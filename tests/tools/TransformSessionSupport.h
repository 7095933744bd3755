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
#include "support/NaSessionSteps.h"

namespace transform_test {

using namespace mesh_test;

inline Na3DViewTPolyMesh* addMesh(CTalvixDoc& doc, std::unique_ptr<Na3DViewTPolyMesh> mesh) {
    return NaSessionSteps::addAsStep(doc, mesh.release());
}

using NaSessionSteps::onView;

inline Na3DPoint boxCentre(Na3DViewFigureBase* f) {
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    return Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
}

inline void dragOn(QWidget* w, Qt::MouseButton b, const QPoint& from, const QPoint& to,
                   int steps = 6) {
    NaAppSession::drag(w, b, from, to, steps);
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
    return NaSessionSteps::currentStepName(doc);
}

// A session with one grey cube of side 30 about the origin, seen from the front with faces drawn.
// Its face colour is read off the face's diagonal, where a selected mesh draws an edge.
struct CubeScene {
    explicit CubeScene(NaAppSession& session) : s(session) {
        CTalvixDoc& doc = s.document();
        Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
        cube = addMesh(doc, meshOf(cubeTris(-15, -15, -15, 30), grey));
        view = s.showFromFront(120);
        face = NaAppSession::grab(view).pixelColor(onView(view, Na3DPoint(-10, 0, -4)));
    }
    // Whether the cube's face colour shows at p (the colour read where the cube first was).
    bool drawn(const QImage& img, const Na3DPoint& p) const {
        const QColor c = img.pixelColor(onView(view, p));
        return std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) +
                   std::abs(c.blue() - face.blue()) <
               30;
    }
    QColor face;
    void undoByKeys() { s.undoByKeys(); }
    NaAppSession& s;
    Na3DViewTPolyMesh* cube = nullptr;
    Na3DView* view = nullptr;
};

}  // namespace transform_test
