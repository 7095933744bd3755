// View layouts, the splitter between the views and the manager's own painting.
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
// Ratio slots: vertical divider of layout 3 and of layout 4, horizontal of layout 2 and of 4.
constexpr int kVertical3 = 0, kVertical4 = 1, kHorizontal2 = 2, kHorizontal4 = 3;
}  // namespace

// Turns the stored ratios into pixels and keeps 2 pixels free on each side of a divider. With
// width 800 and ratio 0.5, x is 400: the left pane covers 0 to 397, the right one starts at 402,
// and the 4 pixels between belong to the manager, which paints them and gets their mouse events.
QRect Na3DViewManager::getPaneRect(int pane) const {
    const int w = width(), h = height();
    // Rectangles are (left, top, right, bottom) with exclusive right and bottom.
    auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
    switch (m_layout) {
        case 2: {
            const int y = static_cast<int>(m_splitRatios[kHorizontal2] * h);
            return pane == 2 ? r(0, y + 2, w, h) : r(0, 0, w, y - 2);
        }
        case 3: {
            const int x = static_cast<int>(m_splitRatios[kVertical3] * w);
            return pane == 1 ? r(x + 2, 0, w, h) : r(0, 0, x - 2, h);
        }
        case 4: {
            const int x = static_cast<int>(m_splitRatios[kVertical4] * w);
            const int y = static_cast<int>(m_splitRatios[kHorizontal4] * h);
            switch (pane) {
                case 1:
                    return r(x + 2, 0, w, y - 2);
                case 2:
                    return r(0, y + 2, x - 2, h);
                case 3:
                    return r(x + 2, y + 2, w, h);
                default:
                    return r(0, 0, x - 2, y - 2);
            }
        }
        default:
            // Layout 1 has no divider, so its pane fills the widget whatever number is passed.
            return r(0, 0, w, h);
    }
}

void Na3DViewManager::arrangeViews() {
    if (m_views.empty()) return;
    // A view that holds a tool's capture loses it when the views are rearranged.
    if (Na3DView* lost = m_captureView) {
        // The view was copied to a local first, so the notice below still has its target if the
        // release resets m_captureView.
        releaseMouseCapture();
        forwardCaptureChanged(lost);
    }
    // All views are hidden first, so those the layout does not use stay hidden.
    for (Na3DView* v : m_views) v->hide();
    std::vector<int> shown;
    switch (m_layout) {
        case 1:
            shown = {1};
            // View 1 is the one shown alone. In layout 2 the lower pane is view 2, not 1, which
            // matches the pane number getPaneRect tests.
            break;
        case 2:
            shown = {0, 2};
            break;
        case 3:
            shown = {0, 1};
            break;
        default:
            shown = {0, 1, 2, 3};
            break;
    }
    // Pane numbers serve directly as indices into m_views, so layout 4 needs four views. All
    // positions are set before the first view is shown, so none appears at its old place.
    for (int i : shown) m_views[i]->setGeometry(getPaneRect(i));
    for (int i : shown) {
        m_views[i]->show();
        m_views[i]->update();
    }
}

void Na3DViewManager::setLayout(int layout) {
    // Only the four layouts place views; anything else (a damaged setting) is refused.
    if (layout < 1 || layout > 4) return;
    if (layout != m_layout) {
        for (Na3DView* v : m_views) v->hide();
        m_layout = layout;
    }
    // The focus goes back to view 1 even when the layout stays the same.
    if (!m_views.empty()) m_focusedView = m_views[1];
    arrangeViews();
    update();
}

void Na3DViewManager::onToggleLayout() {
    // Layouts 2 and 3 also go to 1, so the way back from there leads to 4.
    setLayout(m_layout == 1 ? 4 : 1);
    if (!m_toggledOnce && !m_views.empty()) {
        // Every view shown for the first time in its new place handles one size change.
        m_toggledOnce = true;
        std::vector<Na3DView*> shown;
        if (m_layout == 4)
            shown = m_views;
        else
            shown = {getMainView()};
        for (Na3DView* v : shown) {
            const QRect g = v->geometry();
            // Qt sends no resize event for an unchanged size, so the width is made one pixel
            // smaller and then restored.
            v->resize(g.width() - 1, g.height());
            v->resize(g.width(), g.height());
        }
    }
}

// Returns 0 for no divider, 1 for the vertical one, 2 for the horizontal one and 3 for their
// crossing. The values work as bits: paintEvent tests 1 and 2 separately, and 3 draws both bands.
int Na3DViewManager::hitTestSplitter(const QPoint& p) const {
    const int w = width(), h = height();
    bool vertical = false, horizontal = false;
    if (m_layout == 3 || m_layout == 4) {
        const int x = static_cast<int>(m_splitRatios[m_layout == 3 ? kVertical3 : kVertical4] * w);
        // One pixel of tolerance: with the divider at 400, the positions 399 to 401 hit, all
        // inside the gap between the panes.
        vertical = std::abs(x - p.x()) <= 1;
    }
    if (m_layout == 2 || m_layout == 4) {
        const int y =
            static_cast<int>(m_splitRatios[m_layout == 2 ? kHorizontal2 : kHorizontal4] * h);
        horizontal = std::abs(y - p.y()) <= 1;
    }
    // The crossing has to be tested before the single dividers, or it would be reported as the
    // vertical one.
    if (m_layout == 4 && vertical && horizontal) return 3;
    if (vertical) return 1;
    if (horizontal) return 2;
    return 0;
}

QPoint Na3DViewManager::clampSplitterPoint(const QPoint& p) const {
    // Keeps room for the panes on both sides: x = 4 leaves the left pane 2 pixels, x = width() - 3
    // leaves the right pane 1. In a very narrow widget the upper limit wins, as it is applied
    // last.
    const int x = std::min(std::max(p.x(), 4), width() - 3);
    const int y = std::min(std::max(p.y(), 4), height() - 3);
    return QPoint(x, y);
}

// Ratios are stored instead of pixels, so a divider keeps its relative place when the widget is
// resized: 200 of 800 gives 0.25. A side of length 0 gives 0.5 and avoids a division by zero.
void Na3DViewManager::storeSplitRatio(const QPoint& p, int divider) {
    const float fx = width() > 0 ? static_cast<float>(p.x()) / width() : 0.5f;
    const float fy = height() > 0 ? static_cast<float>(p.y()) / height() : 0.5f;
    // Layout 4 has its own slots, so moving a divider there leaves the ratios of layouts 2 and 3
    // alone.
    if (divider == 1) m_splitRatios[m_layout == 3 ? kVertical3 : kVertical4] = fx;
    if (divider == 2) m_splitRatios[m_layout == 2 ? kHorizontal2 : kHorizontal4] = fy;
    if (divider == 3) {
        m_splitRatios[kVertical4] = fx;
        m_splitRatios[kHorizontal4] = fy;
    }
}

void Na3DViewManager::centreSplitRatio(int divider) {
    // Divider 0 matches none of the three tests, so a double click beside the dividers changes no
    // ratio.
    if (divider == 1) m_splitRatios[m_layout == 3 ? kVertical3 : kVertical4] = 0.5f;
    if (divider == 2) m_splitRatios[m_layout == 2 ? kHorizontal2 : kHorizontal4] = 0.5f;
    if (divider == 3) m_splitRatios[kVertical4] = m_splitRatios[kHorizontal4] = 0.5f;
}

// The tracker is shown live by moving the dividers' band; the views follow on release.
void Na3DViewManager::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    // This value is the drag state: 0 means no drag, and the other handlers decide by it until the
    // release clears it.
    m_splitterDrag = hitTestSplitter(p);
    if (m_splitterDrag != 0) {
        m_trackerPoint = p;
        update();
    }
}

void Na3DViewManager::mouseMoveEvent(QMouseEvent* e) {
    // Qt sends moves without a pressed button only while mouse tracking is on.
    if (m_splitterDrag == 0) {
        // The sizing cursor over the dividers.
        switch (hitTestSplitter(e->position().toPoint())) {
            case 1:
                setCursor(Qt::SizeHorCursor);
                break;
            case 2:
                setCursor(Qt::SizeVerCursor);
                break;
            case 3:
                setCursor(Qt::SizeAllCursor);
                break;
            default:
                unsetCursor();
                break;
        }
        return;
    }
    // During a drag only the tracker point moves; the ratios stay as they are until the release.
    m_trackerPoint = clampSplitterPoint(e->position().toPoint());
    update();
}

void Na3DViewManager::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_splitterDrag == 0) return;
    const QPoint p = clampSplitterPoint(e->position().toPoint());
    // The ratio has to be stored before arrangeViews runs, which computes the panes from it.
    storeSplitRatio(p, m_splitterDrag);
    m_splitterDrag = 0;
    arrangeViews();
    update();
}

void Na3DViewManager::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    centreSplitRatio(hitTestSplitter(e->position().toPoint()));
    // In Qt the second press arrives as this event, so no new drag starts, and the release that
    // follows finds 0 and does nothing.
    m_splitterDrag = 0;
    arrangeViews();
    update();
}

void Na3DViewManager::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resize events can come before the views exist.
    if (!m_views.empty()) arrangeViews();
}

void Na3DViewManager::paintEvent(QPaintEvent*) {
    if (m_views.empty()) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (m_splitterDrag != 0) {
        const QColor band(128, 128, 128);
        if (m_splitterDrag & 1) painter.fillRect(m_trackerPoint.x() - 2, 0, 4, height(), band);
        if (m_splitterDrag & 2) painter.fillRect(0, m_trackerPoint.y() - 2, width(), 4, band);
    }
    if (m_focusedView && m_focusedView->isVisible()) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        const QRect g = m_focusedView->geometry();
        // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's size, so
        // this frame lies just outside the view and the next one a pixel further out. Both fall
        // into the gap and are not covered by the view.
        painter.drawRect(g.adjusted(-1, -1, 0, 0));
        painter.drawRect(g.adjusted(-2, -2, 1, 1));
    }
}
