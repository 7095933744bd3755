/*
 * Keeps track of one XOR shape on one view as a pair of view and frame handle. Each show call
 * clears the old shape, has the view or its frame add the new one and stores the result through
 * take. Handle 0 stands for nothing shown, and the two point-editing calls then return false
 * without reaching a frame.
 */
#include "view/NaXorOverlay.h"

#include "foundation/Na3DPoint.h"
#include "view/Na3DView.h"

void NaXorOverlay::clear() {
    if (m_handle && m_view) m_view->frame->removeXorPolyline(m_handle);
    m_handle = 0;
    m_view = nullptr;
}

void NaXorOverlay::viewPainted(Na3DView* view) {
    if (view == m_view) clear();
}

Na3DView* NaXorOverlay::view() const {
    return m_view;
}

void NaXorOverlay::take(Na3DView* view, uintptr_t handle) {
    m_handle = handle;
    m_view = view;
}

void NaXorOverlay::showPolyline(Na3DView* view, const std::vector<NaWindowPoint>& points) {
    // Must come before take, which overwrites the handle: the old shape could no longer be removed
    // after that.
    clear();
    take(view, view->frame->addXorPolyline(points));
}

void NaXorOverlay::showLine(Na3DView* view, const QPoint& from, const QPoint& to) {
    clear();
    take(view, view->addXorLine(from, to));
}

void NaXorOverlay::showLineFrom(Na3DView* view, const Na3DPoint& from, const QPoint& to) {
    clear();
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, from);
    // The casts cut toward zero, so a projected x of 12.9 becomes 12.
    take(view, view->addXorLine(QPoint(static_cast<int>(x), static_cast<int>(y)), to));
}

void NaXorOverlay::showRectangle(Na3DView* view, const QPoint& corner, const QPoint& opposite) {
    clear();
    take(view, view->addXorRectangle(corner, opposite));
}

bool NaXorOverlay::appendPoint(const NaWindowPoint& p) {
    return m_handle && m_view && m_view->frame->appendXorPolylinePoint(p, m_handle);
}

bool NaXorOverlay::moveLastPoint(const NaWindowPoint& p) {
    return m_handle && m_view && m_view->frame->moveLastXorPolylinePoint(p, m_handle);
}
