#pragma once

// Helpers of the generating tools' sessions: figures placed as the add commands place them, a
// view looking down on the XY plane with a unit grid to click on, and the world point under a
// view pixel.

#include <QApplication>
#include <QTest>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaAddCommand.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "support/NaSessionSteps.h"

namespace generate_test {

// Appends the figure as one undoable step, as the add commands do.
template <typename F>
F* addFigure(CTalvixDoc& doc, F* figure) {
    NaSessionSteps::addAsStep(doc, figure);
    doc.RedrawViews();
    return figure;
}

// The plan view (view 0) looking down on the box, with clicks on the drawing plane snapped to
// a grid of `spacing`.
inline Na3DView* planView(Na3DViewManager* manager, double minX, double maxX, double minY,
                          double maxY, double spacing) {
    Na3DView* view = manager->getView(0);
    view->setViewAnglesNow(0, -90, -90);
    manager->fitViewsToBox(maxX, minX, maxY, minY, 1, -1);
    view->drawingPlanePointMode = 1;
    view->planeDrawObject->setGridSpacing(spacing);
    manager->redrawViews(0);
    QApplication::processEvents();
    return view;
}

// The widget position of a world point in the view.
inline QPoint widgetPoint(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    const double scale = view->width() / static_cast<double>(view->clientWidth());
    return QPoint(static_cast<int>(std::lround(x * scale)),
                  static_cast<int>(std::lround(y * scale)));
}

inline double signedVolume(const NaTPolyMesh& mesh) {
    double v = 0;
    for (int i = 0; i < mesh.getTriangleCount(); ++i) {
        Na3DTriangle t;
        mesh.getTriangle(t, i);
        v += dotProduct(t.getPoint0(), crossProduct(t.getPoint1(), t.getPoint2())) / 6.0;
    }
    return v;
}

inline std::wstring lastStepName(const CTalvixDoc& doc) {
    return NaSessionSteps::currentStepName(doc);
}

}  // namespace generate_test
