/*
 * Turns mouse clicks and rectangles into one zoom step on the view they happen in. The press is
 * kept in the drag gesture, the release works out a factor and an aim point, and zoom() applies
 * both to the camera. Parallel and perspective cameras part ways inside zoom(), because the second
 * kind gets new view angles as well.
 */
#include "navigation/NaViewpointExRdHandler.h"

#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaViewpointExRdHandler::NaViewpointExRdHandler(Na3DViewManager* manager) : m_manager(manager) {}

void NaViewpointExRdHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
}

void NaViewpointExRdHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // A right press merely stores a point, so moves after it draw no band.
    if (m_gesture.isLeftDrag()) m_gesture.move(point, view);
}

void NaViewpointExRdHandler::onRButtonDown(const QPoint& point, Na3DView*) {
    // Only remembered: the zoom-out aims at the middle between this and the release.
    m_gesture.setPressPoint(point);
}

void NaViewpointExRdHandler::zoom(Na3DView* view, double factor, double x, double y, double aimX,
                                  double aimY) {
    NaOpenGLFrame* frame = view->frame;
    double s, sx, sy;
    // The shift read here is written back unchanged below; the factor affects the scale alone.
    frame->getScaleAndShift(s, sx, sy);
    // Stays false in parallel projection and when re-aiming fails; the view is then simply redrawn
    // at its new scale.
    bool aimed = false;
    double a1 = 0, a2 = 0;
    {
        NaCameraEdit edit(frame);
        NaViewCamera& camera = edit.camera();
        if (camera.perspective) {
            aimed = NaNavMath::reaimPerspective(camera, aimX, aimY, a1, a2);
        } else {
            NaNavMath::moveTarget(camera,
                                  NaNavMath::displacementToCentre(camera, x, y, view->clientWidth(),
                                                                  view->clientHeight()));
        }
    }
    frame->setScaleAndShift(s * factor, sx, sy);
    if (aimed) {
        double a0, b1, b2;
        // Re-aiming supplies the second and third angles, so the first is taken from the view and
        // b1, b2 are dropped.
        view->getViewAngles(a0, b1, b2);
        NaViewSteps::setAnglesAndRedraw(*m_manager, view, a0, a1, a2);
    } else {
        view->redraw();
    }
}

void NaViewpointExRdHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    if (!m_gesture.isLeftDrag()) return;
    const QPoint press = m_gesture.pressPoint();
    m_gesture.release(true);
    const NaNavMath::NaZoomFactor z = NaNavMath::zoomFactor(
        press.x(), press.y(), point.x(), point.y(), view->clientWidth(), view->clientHeight());
    const double mx = (press.x() + point.x()) / 2.0, my = (press.y() + point.y()) / 2.0;
    // A click centres on the release point in parallel projection; a rectangle from (100, 80) to
    // (300, 240) centres on (200, 160).
    if (z.click)
        zoom(view, z.factor, point.x(), point.y(), mx, my);
    else
        zoom(view, z.factor, mx, my, mx, my);
}

void NaViewpointExRdHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    const QPoint press = m_gesture.pressPoint();
    m_gesture.cancel();
    // The inverse of a 1.5 zoom-in: a scale of 3 becomes 2.
    zoom(view, 1 / 1.5, point.x(), point.y(), (press.x() + point.x()) / 2.0,
         (press.y() + point.y()) / 2.0);
}

void NaViewpointExRdHandler::onCaptureChanged(Na3DView*) {
    m_gesture.cancel();
}

void NaViewpointExRdHandler::getPrompt(std::wstring& text) {
    text = L"左：画面を拡大します。　右クリック：画面を縮小します。";
}

QCursor NaViewpointExRdHandler::getCursor() {
    return naNavigationCursor(138);
}
