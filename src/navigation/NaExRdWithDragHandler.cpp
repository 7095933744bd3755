/*
 * Zooms with a left drag and pans with a right drag, computing the view afresh on each move from
 * the state stored at the press. A press records the view box, and for a zoom also the scale and
 * the anchor of the pressed point. Both releases and a loss of capture lead to end(), which closes
 * the endless drag that the press opened.
 */
#include "navigation/NaExRdWithDragHandler.h"

#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaNavigationMath.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaExRdWithDragHandler::NaExRdWithDragHandler(Na3DViewManager* manager) : m_manager(manager) {}

void NaExRdWithDragHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // A refused press returns before anything is stored, so the start values of a running drag
    // stay intact.
    if (!m_gesture.press(point, view, true, NaDragGesture::Band::None)) return;
    m_view = view;
    double sx, sy;
    view->frame->getScaleAndShift(m_startScale, sx, sy);
    view->frame->getViewBox(m_startBox);
    m_anchor = NaNavMath::zoomAnchor(*view->frame->getCamera(), point.x(), point.y(),
                                     view->clientWidth(), view->clientHeight(), m_startScale);
    view->beginEndlessDrag();
}

void NaExRdWithDragHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (!m_gesture.press(point, view, false, NaDragGesture::Band::None)) return;
    m_view = view;
    view->frame->getViewBox(m_startBox);
    view->beginEndlessDrag();
}

void NaExRdWithDragHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // The stored box and scale belong to the view of the press, so moves reported by another view
    // are ignored.
    if (!m_gesture.isDragging() || view != m_view) return;
    const QPoint press = m_gesture.pressPoint();
    const double w = view->clientWidth(), h = view->clientHeight();
    double box[6];
    // Works on a copy of the start box: rounding errors do not add up over many moves.
    for (int k = 0; k < 6; ++k) box[k] = m_startBox[k];
    if (m_gesture.isRightDrag()) {
        NaCameraEdit edit(view->frame);
        NaNavMath::moveBox(box, NaNavMath::panOffset(edit.camera(), press.x(), press.y(), point.x(),
                                                     point.y(), w, h, 20));
        edit.camera().fitToBox(box);
    } else {
        const double e = NaNavMath::dragZoomScale(m_startScale, press.y(), point.y(), h);
        // t equals 1/m_startScale - 1/e, the share of the anchor by which the box must shift to
        // hold the pressed point in place. From scale 1 to 2 it is 0.5; with no change of scale it
        // is 0.
        const double t = (e - m_startScale) / (e * m_startScale);
        NaNavMath::moveBox(box, m_anchor * t);
        view->frame->fitToBox(box);
        // The shift is 0 because the moved box already carries the whole offset.
        view->frame->setScaleAndShift(e, 0, 0);
    }
    view->redraw();
}

void NaExRdWithDragHandler::end() {
    if (!m_gesture.isDragging()) return;
    // The gesture ends first, so a capture change caused by endEndlessDrag returns at the check
    // above instead of ending the drag twice.
    m_gesture.cancel();
    if (m_view) m_view->endEndlessDrag();
    m_view = nullptr;
}

void NaExRdWithDragHandler::onLButtonUp(const QPoint&, Na3DView*) {
    end();
}
void NaExRdWithDragHandler::onRButtonUp(const QPoint&, Na3DView*) {
    end();
}
void NaExRdWithDragHandler::onCaptureChanged(Na3DView*) {
    end();
}

void NaExRdWithDragHandler::getPrompt(std::wstring& text) {
    text = L"左ドラッグ：画面を拡大・縮小します。　右ドラッグ：視点を平行移動します。";
}

QCursor NaExRdWithDragHandler::getCursor() {
    return naNavigationCursor(138);
}
