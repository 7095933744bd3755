/*
 * Turns presses, moves and releases into one drag with a mouse capture and an XOR band. A press
 * opens the drag, moves draw or extend the band, and a release or a cancel ends it. The band
 * handle and the view it was drawn on are set and cleared together, so removal goes to the frame
 * that drew it. The press point and the lasso vertices outlive the drag, so a caller can still
 * read them after the release.
 */
#include "viewmanager/NaDragGesture.h"

#include <cstdlib>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaDragGesture::NaDragGesture(Na3DViewManager* manager) : NaDragGesture(manager, Options{}) {}

NaDragGesture::NaDragGesture(Na3DViewManager* manager, Options options)
    : m_manager(manager), m_options(options) {}

NaDragGesture::~NaDragGesture() {
    removeBand();
    if (isDragging()) m_manager->releaseMouseCapture();
}

bool NaDragGesture::isClick(const QPoint& press, const QPoint& release) {
    return std::abs(press.x() - release.x()) < 2 || std::abs(press.y() - release.y()) < 2;
}

void NaDragGesture::clearLasso() {
    m_lassoX.clear();
    m_lassoY.clear();
}

bool NaDragGesture::press(const QPoint& point, Na3DView* view, bool left, Band band) {
    if (isDragging()) return false;
    (left ? m_left : m_right) = true;
    m_kind = band;
    m_press = point;
    clearLasso();
    if (band == Band::Lasso) {
        m_lassoX.push_back(point.x());
        m_lassoY.push_back(point.y());
    }
    m_manager->captureMouse(view);
    return true;
}

void NaDragGesture::removeBand() {
    if (m_band && m_bandView) m_bandView->frame->removeXorPolyline(m_band);
    m_band = 0;
    m_bandView = nullptr;
}

void NaDragGesture::move(const QPoint& point, Na3DView* view) {
    if (!isDragging() || !view) return;
    // A lasso whose vertices were cleared during the drag is drawn as a rectangle, which also
    // keeps the back() calls below away from an empty list.
    if (m_kind == Band::Rectangle || (m_kind == Band::Lasso && m_lassoX.empty())) {
        removeBand();
        m_band = view->addXorRectangle(m_press, point);
        m_bandView = view;
        return;
    }
    if (m_kind != Band::Lasso) return;
    const NaWindowPoint p{point.x(), point.y()};
    if (m_band && (m_bandView == view || !m_options.followView)) {
        m_bandView->frame->appendXorPolylinePoint(p, m_band);
    } else {
        removeBand();
        std::vector<NaWindowPoint> points;
        if (m_options.followView) {
            for (size_t i = 0; i < m_lassoX.size(); ++i)
                points.push_back({m_lassoX[i], m_lassoY[i]});
        } else {
            points.push_back({m_lassoX.back(), m_lassoY.back()});
        }
        points.push_back(p);
        m_band = view->frame->addXorPolyline(points);
        m_bandView = view;
    }
    // With thinning 4 and a last vertex at (10, 10), a move to (14, 12) is dropped and one to (15,
    // 10) is kept.
    if (m_options.thinning <= 0 || std::abs(point.x() - m_lassoX.back()) > m_options.thinning ||
        std::abs(point.y() - m_lassoY.back()) > m_options.thinning) {
        m_lassoX.push_back(point.x());
        m_lassoY.push_back(point.y());
    }
}

bool NaDragGesture::release(bool left) {
    if (!(left ? m_left : m_right)) return false;
    m_manager->releaseMouseCapture();
    // Both flags can go, because press refuses a second button while one is dragging.
    m_left = m_right = false;
    removeBand();
    return true;
}

void NaDragGesture::cancel() {
    removeBand();
    if (isDragging()) m_manager->releaseMouseCapture();
    m_left = m_right = false;
}

// Only the band goes: the drag and its vertices stay, so the next move draws a new band.
void NaDragGesture::viewPainted(Na3DView* view) {
    if (m_kind != Band::Lasso || !m_band || view != m_bandView) return;
    removeBand();
}
