/*
 * Gives the add tools mouse picking, a rubber band in window pixels and the delayed removal of
 * their dialog.
 */
#include "tools/add/NaAddToolHandler.h"

#include <QDialog>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddToolHandler::~NaAddToolHandler() {
    m_rubberBand.clear();
}

void NaAddToolHandler::drawOverlay(Na3DView* view) {
    // A repaint of the band's view wipes it: the frame forgets the line, the next move redraws.
    if (m_rubberBand.view() == view) m_rubberBand.clear();
}

bool NaAddToolHandler::pickPoint(const QPoint& point, Na3DView* view, Na3DPoint& out,
                                 Na3DPoint* normal) {
    // The coordinates are cast to unsigned below, where -1 would become a huge pixel position
    // instead of a miss.
    if (!view || point.x() < 0 || point.y() < 0) return false;
    Na3DPoint p, n;
    int figure = -1, element = -1;
    if (!view->Get3DPointByMouse(p, n, figure, element, static_cast<unsigned>(point.x()),
                                 static_cast<unsigned>(point.y())))
        return false;
    // The outputs are written only after a hit, so a caller's values survive a failed pick.
    out = p;
    if (normal) *normal = n;
    return true;
}

QPoint NaAddToolHandler::toWindow(Na3DView* view, const Na3DPoint& p) {
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void NaAddToolHandler::setRubberBand(Na3DView* view, const std::vector<QPoint>& points) {
    // The old band goes before the checks, so a call with no view or fewer than two points simply
    // removes it.
    m_rubberBand.clear();
    if (!view || points.size() < 2) return;
    std::vector<NaWindowPoint> window;
    for (const QPoint& p : points) window.push_back({p.x(), p.y()});
    m_rubberBand.showPolyline(view, window);
}

bool NaAddToolHandler::appendRubberBandPoint(const QPoint& point) {
    return m_rubberBand.appendPoint({point.x(), point.y()});
}

void NaAddToolHandler::retireDialog(QDialog* dialog) {
    if (!dialog) return;
    dialog->hide();
    dialog->deleteLater();
}
