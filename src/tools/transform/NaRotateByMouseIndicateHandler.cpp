/*
 * Lets the user set the main view's rotation axis with two clicks or through the panel, storing it
 * only when the tool is destroyed. m_firstNext tells whether the next click is a start point;
 * while it is false, m_start is valid and the rubber band follows the mouse from it. Each
 * completed pair writes its direction to the panel, and the destructor reads the axis from there,
 * so the clicks themselves never touch the view's axis.
 */
#include "tools/transform/NaRotateByMouseIndicateHandler.h"

#include "navigation/NaNavCursors.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

}  // namespace

// The panel opens with the axis now in use, drawn as a marker from the world origin. Without a
// main view its fields keep their initial zeros and no marker is added.
NaRotateByMouseIndicateHandler::NaRotateByMouseIndicateHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    m_panel = new NaRotateByMouseIndicateDlg(manager);
    if (Na3DView* main = manager->getMainView()) {
        m_panel->setDirection(main->rotateAxis);
        m_manager->addMarkerSegment(Na3DPoint(0, 0, 0), main->rotateAxis, kWhite);
    }
    m_panel->placeAndShow();
    m_manager->redrawMarkers();
}

NaRotateByMouseIndicateHandler::~NaRotateByMouseIndicateHandler() {
    m_manager->clearMarkers();
    m_band.clear();
    if (m_panel) {
        // The fields are read whichever way the tool ends, so an axis typed without pressing OK is
        // stored too, as long as the panel was not cancelled. The axis is stored with the length
        // it was given: (0, 0, 5) is not scaled to a unit vector.
        Na3DPoint axis;
        // A zero axis would leave the "回転（指定）" constraint nothing to turn about: the axis
        // in place stays.
        if (m_panel->accepted && m_panel->getDirection(axis) && naUsableRotationAxis(axis))
            if (Na3DView* main = m_manager->getMainView()) main->rotateAxis = axis;
        m_panel->onOk = m_panel->onCancel = nullptr;
        m_panel->hide();
        // The panel's own ok() can lead here through endTool, so deletion waits for the event
        // loop; an immediate delete would destroy an object whose method is still running.
        m_panel->deleteLater();
    }
    m_manager->clearMarkers();
    m_manager->redrawViews(0);
}

void NaRotateByMouseIndicateHandler::drawOverlay(Na3DView* view) {
    m_band.viewPainted(view);
}

void NaRotateByMouseIndicateHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    // A click that finds no 3D point returns before the toggle, so the tool goes on waiting for
    // the same point.
    if (!m_panel || !view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y()))
        return;
    if (m_firstNext) {
        m_start = p;
    } else {
        m_band.clear();
        // The direction runs from the first point to the second: (1,2,0) and then (1,2,3) give
        // (0,0,3). Two clicks on the same spot give a zero vector, which the panel shows but which
        // is never stored.
        m_panel->setDirection(p - m_start);
        m_manager->clearMarkers();
        m_manager->addMarkerSegment(m_start, p, kWhite);
        m_manager->redrawMarkers();
    }
    // After a second point this makes the next click a new start, so the axis can be picked again;
    // the last marker stays until that pair is complete.
    m_firstNext = !m_firstNext;
}

void NaRotateByMouseIndicateHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    if (m_panel) m_panel->ok();
}

// Drops only a pending start point. The direction on the panel and the marker of an earlier pair
// remain.
void NaRotateByMouseIndicateHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_firstNext) return;
    m_firstNext = true;
    m_band.clear();
}

void NaRotateByMouseIndicateHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    if (m_panel) m_panel->ok();
}

void NaRotateByMouseIndicateHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // With no start point pending, m_start may be left over from an earlier pair, so no band is
    // drawn.
    if (m_firstNext) return;
    m_band.showLineFrom(view, m_start, point);
}

void NaRotateByMouseIndicateHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：回転の中心軸を二点で指定します。右クリック：始点を解除します。";
}

QCursor NaRotateByMouseIndicateHandler::getCursor() {
    return naNavigationCursor(461);
}
