#pragma once

// A shown 300 x 300 view looking down Z at a box, for tests that pick figures through a real
// view's per-figure pick, and the eye ray through the window position of a world point.

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <memory>

#include "figures/NaFigureKinds.h"
#include "foundation/Na3DSegment.h"
#include "view/Na3DView.h"
#include "view/ViewTestHost.h"

struct NaFigurePickView {
    // `box` as the frame takes it: max x, min x, max y, min y, max z, min z.
    explicit NaFigurePickView(const double (&box)[6]) {
        registerFigureKinds();
        view = std::make_unique<Na3DView>(&host);
        host.view = view.get();
        view->resize(300, 300);
        view->show();
        QElapsedTimer t;
        t.start();
        while (!(view->isValid() && view->isCreated() && view->windowHandle() &&
                 view->windowHandle()->isExposed()) &&
               t.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        view->frame->setAutoFit(false);
        view->setViewAnglesNow(0, -90, -90);
        view->frame->fitToBox(box);
    }
    ~NaFigurePickView() {
        host.view = nullptr;
        view.reset();
    }
    // The ray under the window position of a world point, shifted by (dx, dy) pixels.
    Na3DSegment rayAt(const Na3DPoint& p, double dx = 0, double dy = 0) const {
        double x, y;
        view->frame->worldToScreen(x, y, p);
        Na3DSegment ray;
        view->frame->screenToRay(ray, x + dx, y + dy);
        return ray;
    }

    TestViewHost host;
    std::unique_ptr<Na3DView> view;
};
