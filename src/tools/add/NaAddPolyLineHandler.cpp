/*
 * Collects polyline corners from mouse events in the dialog's point list and turns that list into
 * one figure when the handler is destroyed. The mouse handlers change only the list and the
 * temporary drawing; the document is written in finish(). The dialog ends the tool through onEnd,
 * which calls the manager's endTool().
 */
#include "tools/add/NaAddPolyLineHandler.h"

#include "document/CTalvixDoc.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/ui/NaAddPolyLineDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddPolyLineHandler::NaAddPolyLineHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager), m_dialog(new NaAddPolyLineDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddPolyLineHandler::~NaAddPolyLineHandler() {
    finish();
}

void NaAddPolyLineHandler::finish() {
    m_manager.clearMarkers();
    m_rubberBand.clear();
    // The callback captures this, and the dialog outlives the handler until its deferred deletion,
    // so the link is cut here.
    m_dialog->onEnd = nullptr;
    if (m_dialog->accepted && m_dialog->fieldsShowAddedPoint) {
        if (naAddToolPolyline(*m_manager.document(), m_dialog->points, m_dialog->closed != 0,
                              m_dialog->renderRadius, m_dialog->material()))
            m_manager.redrawViews(0);
    }
    m_dialog->storeRemembered();
    retireDialog(m_dialog);
}

void NaAddPolyLineHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    m_dialog->addPoint(p);
    const auto& points = m_dialog->points;
    // A first point has nothing to join. After that the marker joins the last two points, so a
    // fourth click draws points[2] to points[3].
    if (points.size() >= 2) {
        setRubberBand(view, {toWindow(view, p), point});
        m_manager.addMarkerSegment(points[points.size() - 2], points.back(),
                                   m_dialog->markerColour());
        m_manager.redrawMarkers();
    }
}

void NaAddPolyLineHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddPolyLineHandler::onRButtonDown(const QPoint&, Na3DView*) {
    m_dialog->removeLastPoint();
    m_manager.redrawViews(0);
    m_rubberBand.clear();
}

void NaAddPolyLineHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_dialog->points.empty() || !view) return;
    setRubberBand(view, {toWindow(view, m_dialog->points.back()), point});
}
