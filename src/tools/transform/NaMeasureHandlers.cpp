/*
 * Turns clicks in the views into points, shows what is measured from them in the tool's panel and
 * marks them in red through the view manager. A finished measurement keeps its markers until the
 * next one starts or the tool ends. The length and angle tools remember how far they are in
 * m_waitingForStart and m_state, and stretch a band to the mouse between clicks. A left click has
 * no effect on the measurement when the panel is gone or no point is picked.
 */
#include "tools/transform/NaMeasureHandlers.h"

#include "navigation/NaNavCursors.h"
#include "tools/transform/NaTransformToolSupport.h"
#include "tools/transform/NaTransformMath.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;

}  // namespace

NaMeasurePositionHandler::~NaMeasurePositionHandler() {
    naClosePanel(m_panel.data());
    // The markers are held by the manager, not by this handler, so without this they would outlast
    // the tool.
    m_manager->clearMarkers();
    m_manager->redrawViews(0);
}

void NaMeasurePositionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!m_panel || !naPick3DPoint(view, point, p)) return;
    m_panel->setPosition(p);
    m_manager->clearMarkers();
    m_manager->addMarkerPoint(p, kRed);
    m_manager->redrawMarkers();
}

void NaMeasurePositionHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    onLButtonDown(point, view);
}

void NaMeasurePositionHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：測定する位置を指定します。";
}


NaMeasureLengthHandler::~NaMeasureLengthHandler() {
    m_band.clear();
    m_manager->clearMarkers();
    naClosePanel(m_panel.data());
    m_manager->redrawViews(0);
}

void NaMeasureLengthHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // Taken off before the pick, so the band also goes when the pick fails; the next mouse move
    // draws it again.
    m_band.clear();
    Na3DPoint p;
    if (!m_panel || !naPick3DPoint(view, point, p)) return;
    if (m_waitingForStart) {
        m_manager->clearMarkers();
        m_panel->setStartPoint(p);
        m_manager->addMarkerPoint(p, kRed);
        m_manager->redrawMarkers();
        m_waitingForStart = false;
    } else {
        m_panel->setEndPoint(p);
        m_manager->addMarkerSegment(m_panel->startPoint(), p, kRed);
        m_manager->addMarkerPoint(p, kRed);
        m_manager->redrawMarkers();
        // The second click ends the pair: the band stops, while the markers stay until the next
        // start point clears them.
        m_waitingForStart = true;
    }
}

void NaMeasureLengthHandler::onRButtonDown(const QPoint&, Na3DView*) {
    m_band.clear();
    // With no start point pending there is nothing to drop, and the last measured length stays
    // marked.
    if (m_waitingForStart) return;
    m_manager->clearMarkers();
    m_waitingForStart = true;
    m_manager->redrawViews(0);
}

void NaMeasureLengthHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_waitingForStart || !m_panel) return;
    m_band.showLineFrom(view, m_panel->startPoint(), point);
}

void NaMeasureLengthHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：測定する長さを二点で指定します。右クリック：始点を解除します。";
}


NaMeasureAngleHandler::~NaMeasureAngleHandler() {
    m_band.clear();
    m_manager->clearMarkers();
    m_manager->redrawViews(0);
    naClosePanel(m_panel.data());
}

void NaMeasureAngleHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_band.clear();
    Na3DPoint p;
    if (!m_panel || !naPick3DPoint(view, point, p)) return;
    // m_state is both the number of points already in and the index of the next: 0 is the vertex,
    // 1 and 2 the ends of the two legs. Three clicks take it 0, 1, 2 and back to 0.
    m_points[m_state] = p;
    if (m_state == 0) {
        m_manager->clearMarkers();
    } else {
        // Both legs start at the vertex, so the third point is joined to the first, not to the
        // second.
        m_manager->addMarkerSegment(m_points[0], p, kRed);
        m_manager->redrawMarkers();
    }
    m_manager->addMarkerPoint(p, kRed);
    m_manager->redrawMarkers();
    if (m_state == 2) {
        m_panel->setAngle(NaTransformMath::angleAt(m_points[0], m_points[1], m_points[2]));
        m_state = 0;
    } else {
        ++m_state;
    }
}

void NaMeasureAngleHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_state == 1) {
        m_manager->clearMarkers();
        m_state = 0;
        m_band.clear();
    } else if (m_state == 2) {
        // Markers are cleared all at once, so the vertex, which is still valid, has to be added
        // again. The second point needs no reset, since the next click overwrites it.
        m_manager->clearMarkers();
        m_state = 1;
        m_manager->addMarkerPoint(m_points[0], kRed);
        m_manager->redrawViews(0);
    }
}

void NaMeasureAngleHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_state == 0) return;
    m_band.showLineFrom(view, m_points[0], point);
}

void NaMeasureAngleHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：測定する角度を三点で指定します。右クリック：前の点を解除します。";
}

