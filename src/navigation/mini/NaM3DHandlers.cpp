/*
 * Turns the mouse messages of a mini view into changes of its camera, scale and angles, one class
 * per mouse tool. A press stores the starting point and whatever state the drag needs, moves work
 * from that stored state, and a release ends the drag and gives the capture back. The trackball
 * turn alone works step by step from the previous point. Camera changes go through a NaCameraEdit
 * in a block of its own, which closes before the repaint. A lost capture only clears the drag
 * state and leaves the view as the last move set it.
 */
#include "navigation/mini/NaM3DHandlers.h"

#include <algorithm>
#include <cmath>

#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/mini/NaCameraView.h"
#include "view/NaOpenGLFrame.h"

// ---- turn ----

bool NaM3DNormalHandler::mousePressed(const NaMouseEvent& e) {
    // Other buttons start nothing here; the right one acts on its release.
    if (!e.isLeftButton()) return true;
    m_press = QPoint(e.getX(), e.getY());
    m_view->capture();
    m_dragging = true;
    m_view->getAngles(m_start[0], m_start[1], m_start[2]);
    m_start[0] = 0;
    return true;
}

bool NaM3DNormalHandler::mouseMoved(const NaMouseEvent& e) {
    if (!m_dragging) return true;
    const double w = m_view->clientWidth(), h = m_view->clientHeight();
    // Both sizes are divisors below.
    if (w <= 0 || h <= 0) return true;
    // Measured from the press, so rounding does not add up over the moves. A drag over the full
    // height is one whole turn: 100 pixels down in a window 400 high takes off 90 degrees, from
    // -45 to -135.
    const double second = NaNavMath::wrapByTurns(m_start[1] - (e.getY() - m_press.y()) / h * 360);
    const double third = NaNavMath::wrapByTurns(m_start[2] - (e.getX() - m_press.x()) / w * 360);
    m_view->setViewAngles(0, second, third);
    m_view->repaintNow();
    return true;
}

bool NaM3DNormalHandler::mouseReleased(const NaMouseEvent& e) {
    // The release of whichever button ends a running drag, so a right release during a left drag
    // opens no menu.
    if (m_dragging) {
        m_dragging = false;
        m_view->releaseCapture();
        return true;
    }
    if (e.isRightButton()) m_view->showContextMenu(QPoint(e.getX(), e.getY()));
    return true;
}

bool NaM3DNormalHandler::captureChanged() {
    m_dragging = false;
    return true;
}

// ---- zoom ----

NaM3DExpandHandler::~NaM3DExpandHandler() {
    // A tool replaced in mid-drag would otherwise leave its band in the frame, which must still
    // exist here.
    removeBand();
}

// Handle 0 means no band, so repeated calls do nothing.
void NaM3DExpandHandler::removeBand() {
    if (m_band) m_view->frame()->removeXorPolyline(m_band);
    m_band = 0;
}

bool NaM3DExpandHandler::mousePressed(const NaMouseEvent& e) {
    // Stored for the right button too, because the release uses the press point whichever button
    // it was.
    m_press = QPoint(e.getX(), e.getY());
    if (e.isLeftButton()) {
        m_dragging = true;
        m_view->capture();
    }
    return true;
}

bool NaM3DExpandHandler::mouseMoved(const NaMouseEvent& e) {
    if (!m_dragging) return true;
    removeBand();
    const int x = e.getX(), y = e.getY(), px = m_press.x(), py = m_press.y();
    m_band = m_view->frame()->addXorPolyline({{px, py}, {x, py}, {x, y}, {px, y}, {px, py}});
    return true;
}

bool NaM3DExpandHandler::mouseReleased(const NaMouseEvent& e) {
    removeBand();
    // The drag flag is already cleared if the capture was lost, and the left release then zooms
    // nothing. A right release needs no drag.
    if (e.isLeftButton() && !m_dragging) return true;
    NaOpenGLFrame* frame = m_view->frame();
    const double w = m_view->clientWidth(), h = m_view->clientHeight();
    const int x = e.getX(), y = e.getY(), px = m_press.x(), py = m_press.y();
    const NaNavMath::NaZoomFactor z = NaNavMath::zoomFactor(px, py, x, y, w, h);
    // Zooming out is the default: a scale of 3 becomes 2. The left button takes the factor of the
    // click or rectangle instead.
    double factor = 1 / 1.5;
    if (e.isLeftButton()) factor = z.factor;
    double s, sx, sy;
    frame->getScaleAndShift(s, sx, sy);
    bool aimed = false;
    double a1 = 0, a2 = 0;
    {
        NaCameraEdit edit(frame);
        NaViewCamera& camera = edit.camera();
        // A perspective camera is re-aimed at the point midway between press and release.
        // Otherwise the target moves so that the rectangle's middle, or the release point for a
        // click or right button, comes to the centre: corners (100,100) and (300,200) give
        // (200,150).
        if (camera.perspective) {
            aimed = NaNavMath::reaimPerspective(camera, (px + x) / 2.0, (py + y) / 2.0, a1, a2);
        } else {
            const bool rectangle = e.isLeftButton() && !z.click;
            const double tx = rectangle ? (px + x) / 2.0 : x, ty = rectangle ? (py + y) / 2.0 : y;
            NaNavMath::moveTarget(camera, NaNavMath::displacementToCentre(camera, tx, ty, w, h));
        }
    }
    frame->setScaleAndShift(s * factor, sx, sy);
    // Only the second and third angles come from the re-aiming; the first is kept. They are set
    // after the edit has closed.
    if (aimed) {
        double b0, b1, b2;
        m_view->getAngles(b0, b1, b2);
        m_view->setViewAngles(b0, a1, a2);
    }
    m_view->releaseCapture();
    m_dragging = false;
    m_view->repaintNow();
    return true;
}

bool NaM3DExpandHandler::captureChanged() {
    removeBand();
    m_dragging = false;
    return true;
}

QCursor NaM3DExpandHandler::getCursor() {
    return naNavigationCursor(138);
}

// ---- zoom and move ----

namespace {

// The pan of the mini tools: the camera aimed at the box it had at the press, moved by the drag.
void pan(NaCameraView* view, const double startBox[6], const QPoint& press, int x, int y) {
    double box[6];
    std::copy(startBox, startBox + 6, box);
    {
        NaCameraEdit edit(view->frame());
        NaNavMath::moveBox(box,
                           NaNavMath::panOffset(edit.camera(), press.x(), press.y(), x, y,
                                                view->clientWidth(), view->clientHeight(), 10));
        edit.camera().fitToBox(box);
    }
    view->repaintNow();
}

}  // namespace

// m_active marks a drag of either button and m_panning picks its kind, so a right press during a
// left zoom turns it into a pan.
bool NaM3DExpandWithDragHandler::mousePressed(const NaMouseEvent& e) {
    m_press = QPoint(e.getX(), e.getY());
    double sx, sy;
    if (e.isLeftButton()) {
        m_active = true;
        m_view->frame()->getScaleAndShift(m_startScale, sx, sy);
    } else if (e.isRightButton()) {
        m_active = true;
        m_panning = true;
        m_view->frame()->getViewBox(m_startBox);
    } else {
        return true;
    }
    m_view->capture();
    return true;
}

bool NaM3DExpandWithDragHandler::mouseMoved(const NaMouseEvent& e) {
    if (!m_active) return true;
    if (m_panning) {
        pan(m_view, m_startBox, m_press, e.getX(), e.getY());
        return true;
    }
    // Read for the shift alone; the new scale comes from the scale at the press and the vertical
    // distance since then.
    double s, sx, sy;
    m_view->frame()->getScaleAndShift(s, sx, sy);
    m_view->frame()->setScaleAndShift(
        NaNavMath::linearZoomScale(m_startScale, m_press.y(), e.getY(), m_view->clientHeight()), sx,
        sy);
    m_view->repaintNow();
    return true;
}

bool NaM3DExpandWithDragHandler::mouseReleased(const NaMouseEvent&) {
    if (!m_active) return true;
    m_view->releaseCapture();
    m_active = m_panning = false;
    return true;
}

bool NaM3DExpandWithDragHandler::captureChanged() {
    m_active = m_panning = false;
    return true;
}

QCursor NaM3DExpandWithDragHandler::getCursor() {
    return naNavigationCursor(138);
}

// ---- move and turn ----

bool NaM3DMoveHandler::mousePressed(const NaMouseEvent& e) {
    m_press = QPoint(e.getX(), e.getY());
    if (e.isLeftButton()) {
        // The flag is set before the cursor is refreshed, because getCursor chooses by it.
        m_panning = true;
        m_view->setCursorFromListener();
        m_view->capture();
        m_view->frame()->getViewBox(m_startBox);
    } else if (e.isRightButton()) {
        m_turning = true;
        m_view->setCursorFromListener();
        m_view->capture();
        m_last = m_press;
    }
    return true;
}

bool NaM3DMoveHandler::mouseMoved(const NaMouseEvent& e) {
    // With both buttons down, panning goes before turning, as in getCursor.
    if (m_panning) {
        pan(m_view, m_startBox, m_press, e.getX(), e.getY());
        return true;
    }
    if (!m_turning) return true;
    const int dx = e.getX() - m_last.x(), dy = e.getY() - m_last.y();
    // Moved on before the step is tried, so a refused step is dropped and not added to the next
    // one.
    m_last = QPoint(e.getX(), e.getY());
    Na3DTMatrix viewToWorld;
    // Read anew for each step, since the previous step has already turned the view.
    m_view->frame()->getViewToWorldMatrix(viewToWorld);
    double angles[3], turned[3];
    m_view->getAngles(angles[0], angles[1], angles[2]);
    const double side = std::min(m_view->clientWidth(), m_view->clientHeight());
    if (!NaNavMath::trackballStep(viewToWorld, nullptr, dx, dy, side, angles, turned)) return true;
    m_view->setViewAngles(turned[0], turned[1], turned[2]);
    m_view->repaintNow();
    return true;
}

bool NaM3DMoveHandler::mouseReleased(const NaMouseEvent& e) {
    // Each button clears its own flag, and the cursor is refreshed only after that.
    if (e.isLeftButton())
        m_panning = false;
    else if (e.isRightButton())
        m_turning = false;
    else
        return true;
    m_view->releaseCapture();
    m_view->setCursorFromListener();
    return true;
}

bool NaM3DMoveHandler::captureChanged() {
    m_panning = m_turning = false;
    return true;
}

QCursor NaM3DMoveHandler::getCursor() {
    if (m_panning) return naNavigationCursor(147);
    if (m_turning) return naNavigationCursor(156);
    return naNavigationCursor(145);
}
