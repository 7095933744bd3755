/*
 * Moves or turns the view in which a drag began. The two drags keep different state: panning works
 * from the view box saved at the press, turning from the last mouse position. The view is held in
 * m_view from the press until the release or the loss of capture, and both of these end the
 * endless drag on it.
 */
#include "navigation/NaViewpointMoveHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaViewpointMoveHandler::NaViewpointMoveHandler(Na3DViewManager* manager) : m_manager(manager) {}

void NaViewpointMoveHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // A refused press leaves m_view and the start values of a drag under way untouched.
    if (!m_gesture.press(point, view, true, NaDragGesture::Band::None)) return;
    m_view = view;
    view->updateCursor();
    view->beginEndlessDrag();
    // Panning offsets this saved box by the whole distance since the press, so rounding does not
    // add up over many moves.
    view->frame->getViewBox(m_startBox);
}

void NaViewpointMoveHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (!m_gesture.press(point, view, false, NaDragGesture::Band::None)) return;
    m_view = view;
    view->updateCursor();
    view->beginEndlessDrag();
    m_last = point;
}

void NaViewpointMoveHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // Moves reported by another view are ignored, since the saved box and position belong to
    // m_view.
    if (!m_gesture.isDragging() || view != m_view) return;
    if (m_gesture.isLeftDrag()) {
        const QPoint press = m_gesture.pressPoint();
        double box[6];
        // Works on a copy, because moveBox changes the box it is given and the next move needs the
        // start box again.
        for (int k = 0; k < 6; ++k) box[k] = m_startBox[k];
        {
            NaCameraEdit edit(view->frame);
            NaNavMath::moveBox(
                box, NaNavMath::panOffset(edit.camera(), press.x(), press.y(), point.x(), point.y(),
                                          view->clientWidth(), view->clientHeight(), 10));
            edit.camera().fitToBox(box);
        }
        view->redraw();
        return;
    }
    const int dx = point.x() - m_last.x(), dy = point.y() - m_last.y();
    // Updated before the step is computed, so a step that yields no angles is not added to the
    // next one. From (100, 100) to (103, 98) the step is dx = 3, dy = -2.
    m_last = point;
    Na3DTMatrix viewToWorld;
    view->frame->getViewToWorldMatrix(viewToWorld);
    double angles[3], turned[3];
    view->getViewAngles(angles[0], angles[1], angles[2]);
    const CTalvixDoc* doc = m_manager->document();
    // Without a document a null matrix stands in for the current user coordinate system.
    if (!NaNavMath::trackballStep(viewToWorld, doc ? &doc->GetCurrentUCSInverseMatrix() : nullptr,
                                  dx, dy, NaViewSteps::shorterSide(*m_manager), angles, turned))
        return;
    NaViewSteps::setAnglesAndRedraw(*m_manager, view, turned[0], turned[1], turned[2]);
}

void NaViewpointMoveHandler::end(bool left, Na3DView* view) {
    if (!m_gesture.release(left)) return;
    // Ended on the view that began it, which need not be the view passed in.
    if (m_view) m_view->endEndlessDrag();
    m_view = nullptr;
    if (view) view->updateCursor();
}

void NaViewpointMoveHandler::onLButtonUp(const QPoint&, Na3DView* view) {
    end(true, view);
}

void NaViewpointMoveHandler::onRButtonUp(const QPoint&, Na3DView* view) {
    end(false, view);
}

void NaViewpointMoveHandler::onCaptureChanged(Na3DView*) {
    m_gesture.cancel();
    if (m_view) m_view->endEndlessDrag();
    m_view = nullptr;
}

void NaViewpointMoveHandler::getPrompt(std::wstring& text) {
    text = L"左ドラッグ：カメラを平行移動します。　右ドラッグ：画面を回転させます。";
}

QCursor NaViewpointMoveHandler::getCursor() {
    // The cursor follows the gesture's state, which is why the press handlers call updateCursor
    // after the gesture has taken the press.
    if (m_gesture.isLeftDrag()) return naNavigationCursor(147);
    if (m_gesture.isRightDrag()) return naNavigationCursor(156);
    return naNavigationCursor(145);
}
