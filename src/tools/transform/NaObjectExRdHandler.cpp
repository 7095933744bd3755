/*
 * Changes the scale factors while the mouse is dragged, or sets the scale centre with a click when
 * the panel is in picking mode. A press opens one change on the figures, moves rescale them
 * through the panel, and the release ends the drag.
 */
#include "tools/transform/NaObjectExRdHandler.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaObjectExRdDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaObjectExRdHandler::NaObjectExRdHandler(Na3DViewManager* manager) : NaPanelDragHandler(manager) {}

NaObjectExRdHandler::~NaObjectExRdHandler() {
    if (m_dragging) {
        m_dragging = false;
        m_manager->releaseMouseCapture();
    }
}

void NaObjectExRdHandler::press(const QPoint& point, Na3DView* view, bool) {
    // A second button mid-drag is ignored: the figures' change bracket is open once.
    if (!m_panel || m_dragging) return;
    if (!m_panel->readFields()) return;
    if (m_panel->picking()) {
        m_manager->clearMarkers();
        Na3DPoint p, normal;
        int figure = -1, element = -1;
        if (view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y())) {
            m_manager->addMarkerPoint(p, 255);
            m_panel->setCentre(p);
        }
        m_manager->redrawMarkers();
        return;
    }
    m_dragging = true;
    m_press = point;
    // Moves are measured from the press and added to these factors, so errors do not build up from
    // one move to the next.
    m_start = m_panel->state().appliedFactors();
    m_manager->captureMouse(view);
    m_manager->beginUpdate();
    m_panel->state().beginFiguresChange();
    m_manager->endUpdate();
}

void NaObjectExRdHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || !m_panel) return;
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    const int dx = point.x() - m_press.x(), dy = point.y() - m_press.y();
    Na3DPoint u(0, 0, 0);
    double worldPerPixel = 0;
    if (m_panel->sameFactor()) {
        double v[6];
        view->frame->getViewVolume(v);
        // World size of a pixel: the largest side of the view volume over the longer side of the
        // window, so 200 units over 1000 pixels give 0.2.
        const double e = std::max({v[0] - v[1], v[2] - v[3], v[4] - v[5]});
        const double p = std::max(view->clientWidth(), view->clientHeight());
        worldPerPixel = p > 0 ? e / p : 0;
    } else {
        Na3DPoint c = m_panel->state().centre();
        doc->PointUCSToWorld(c);
        view->getMoveByMouse(u, dx, dy, c);
        // The factors belong to the user axes, so the world move is turned into them before use.
        doc->VectorWorldToUCS(u);
    }
    // Screen y grows downwards, hence dx - dy: 30 right and 10 up make 30 + 10 = 40.
    const auto f =
        m_panel->state().dragFactors(m_start, u, m_panel->sameFactor(), dx - dy, worldPerPixel);
    m_panel->scaleTo(f);
}

void NaObjectExRdHandler::release(Na3DView*) {
    // A press that only picked a centre opened no change, so its release must end none.
    if (!m_dragging) return;
    m_dragging = false;
    endFiguresDrag();
}

void NaObjectExRdHandler::getPrompt(std::wstring& text) {
    if (m_panel && m_panel->picking())
        text = L"左クリック：拡大中心を指定します。";
    else
        text = L"ドラッグ：図形を拡大します。";
}

QCursor NaObjectExRdHandler::getCursor() {
    return naNavigationCursor(m_panel && m_panel->picking() ? 461 : 165);
}
