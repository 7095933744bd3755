/*
 * Resizes the 3D cursor by mouse drags that pass through the dialog. While a drag runs, each move
 * reads the dialog's current size changes, adds the step since the previous move and writes the
 * sum back, so typed and dragged values share one state. Both buttons run the same drag code. The
 * constructor disables command 32905 and opens the dialog, and the destructor reverses both.
 */
#include "navigation/NaExRd3DCursorHandler.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "navigation/ui/NaExRd3DCursorDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaExRd3DCursorHandler::NaExRd3DCursorHandler(Na3DViewManager* manager) : m_manager(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    m_dialog = new NaExRd3DCursorDlg(manager);
    m_dialog->placeAndShow();
}

NaExRd3DCursorHandler::~NaExRd3DCursorHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    if (m_dragging) m_manager->releaseMouseCapture();
    if (m_dialog) {
        // A change of zero brings back the sizes at opening. This happens on a cancel only; a tool
        // that ends in the middle of a drag keeps the sizes reached.
        if (!m_dragging && !m_dialog->notCancelled) m_dialog->setSizeDelta(0, 0, 0, false);
        // deleteLater leaves the dialog alive until the event loop runs, so the callbacks are
        // dropped first and cannot fire after this handler is gone.
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->redrawViews(0);
}

void NaExRd3DCursorHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_last = point;
    m_dragging = true;
    m_manager->captureMouse(view);
}

void NaExRd3DCursorHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    onLButtonDown(point, view);
}

void NaExRd3DCursorHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || !m_dialog) return;
    const int dx = point.x() - m_last.x(), dy = point.y() - m_last.y();
    double d[3];
    m_dialog->getSizeDelta(d[0], d[1], d[2]);
    if (m_dialog->isCube()) {
        double v[6];
        view->frame->getViewVolume(v);
        const double extent = std::max({v[0] - v[1], v[2] - v[3], v[4] - v[5]});
        const double longer = std::max(view->clientWidth(), view->clientHeight());
        // Right and up enlarge, left and down shrink. With a largest extent of 200, a longer
        // client side of 800, dx = 30 and dy = -10, s = 40 * 200 / 800 * 0.5 = 5 for all three
        // sizes.
        const double s = longer > 0 ? (dx - dy) * extent / longer * 0.5 : 0.0;
        m_dialog->setSizeDelta(d[0] + s, d[1] + s, d[2] + s, false);
    } else if (const Na3DCursorDObject* cursor = m_manager->get3DCursor()) {
        Na3DPoint drag(0, 0, 0);
        view->getMoveByMouse(drag, dx, dy, cursor->m_center);
        // The drag comes in world axes, while the size changes are counted along the user system's
        // axes.
        if (const CTalvixDoc* doc = m_manager->document()) doc->VectorWorldToUCS(drag);
        m_dialog->setSizeDelta(d[0] + drag.x, d[1] + drag.y, d[2] + drag.z, false);
    }
    // The changes read from the dialog already contain this step, so the next one must be measured
    // from here or it would count twice.
    m_last = point;
}

void NaExRd3DCursorHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (!m_dragging) return;
    // Cleared before the release, so a capture change it may trigger finds no drag left to end.
    m_dragging = false;
    m_manager->releaseMouseCapture();
}

void NaExRd3DCursorHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    onLButtonUp(point, view);
}

void NaExRd3DCursorHandler::onCaptureChanged(Na3DView*) {
    if (m_dragging) m_manager->releaseMouseCapture();
    m_dragging = false;
}

void NaExRd3DCursorHandler::getPrompt(std::wstring& text) {
    text = L"ドラッグ：三次元カーソルを拡大・縮小させます。";
}

QCursor NaExRd3DCursorHandler::getCursor() {
    return naNavigationCursor(165);
}
