/*
 * Keeps the zoom, the scroll bars and the centring margins in step, and derives both directions of
 * the image-to-viewport mapping from them. Painting, the pixel readout and the drag rectangle go
 * through that mapping, so a change to one direction must be matched in the other. Image size and
 * render progress are read from the window's driver at each use, while the picture drawn is a copy
 * that refreshImage replaces. Mouse presses start either a pan or a rectangle drag, and a finished
 * drag is passed to the window as image pixels.
 */
#include "render/ui/NaRenderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "foundation/NaImageFile.h"
#include "render/ui/NaRenderWnd.h"

NaRenderView::NaRenderView(NaRenderWnd* window) : QAbstractScrollArea(window), m_window(window) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events would come only while a button is held, and the readout would
    // stand still.
    viewport()->setMouseTracking(true);
    // Qt no longer erases the background, so paintEvent has to fill the whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(10);
    verticalScrollBar()->setPageStep(10);
}

void NaRenderView::refreshImage() {
    // Only the picture is replaced here; after a change of image size layoutView must run as well.
    m_image = bmpToQImage(m_window->driver().image());
    viewport()->update();
}

void NaRenderView::setZoom(double zoom) {
    // Cleared so that the next resize does not replace the chosen zoom with the fitting one.
    m_autoZoom = false;
    m_zoom = zoom;
    layoutView();
}

// Switching off keeps the current zoom and scroll position.
void NaRenderView::setAutoZoom(bool on) {
    m_autoZoom = on;
    if (on) {
        m_zoom = fittingZoom();
        layoutView();
    }
}

double NaRenderView::fittingZoom() const {
    const int w = m_window->driver().imageWidth(), h = m_window->driver().imageHeight();
    // The client area without scroll bars: a fitted image needs none.
    const QSize client = maximumViewportSize();
    return fitZoomFor(client.width(), client.height(), w, h);
}

// In image pixels, not bar units: a bar at 30 with zoom 2 gives 15. A hidden bar counts as 0.
double NaRenderView::scrollX() const {
    return horizontalScrollBar()->isVisible() ? horizontalScrollBar()->value() / m_zoom : 0.0;
}

double NaRenderView::scrollY() const {
    return verticalScrollBar()->isVisible() ? verticalScrollBar()->value() / m_zoom : 0.0;
}

void NaRenderView::layoutView() {
    updateScrollRanges();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateOrigin();
    viewport()->update();
}

// Each bar takes room from the other direction and so can make the other one necessary. With a 100
// by 100 area, bars 15 thick and an image of 90 by 120, the height needs the vertical bar; that
// leaves a width of 85, so the horizontal bar is needed too, with range 0..5, and the vertical
// range is 0..35.
void NaRenderView::updateScrollRanges() {
    const int W = int(m_window->driver().imageWidth() * m_zoom);
    const int H = int(m_window->driver().imageHeight() * m_zoom);
    const QSize full = maximumViewportSize();
    const int vs = verticalScrollBar()->sizeHint().width();
    const int hs = horizontalScrollBar()->sizeHint().height();
    const bool needH = W > full.width() || (H > full.height() && W > full.width() - vs);
    const bool needV = H > full.height() || (W > full.width() && H > full.height() - hs);
    const int availW = full.width() - (needV ? vs : 0);
    const int availH = full.height() - (needH ? hs : 0);
    horizontalScrollBar()->setRange(0, needH ? std::max(0, W - availW) : 0);
    verticalScrollBar()->setRange(0, needV ? std::max(0, H - availH) : 0);
}

// A 100-pixel-wide image at zoom 2 in a viewport 400 wide gets a margin of 100; an image larger
// than the viewport gets 0 and is placed by the scroll position alone.
void NaRenderView::updateOrigin() {
    const QSize c = viewport()->size();
    m_originX =
        std::max(0.0, std::trunc((c.width() - m_window->driver().imageWidth() * m_zoom) * 0.5));
    m_originY =
        std::max(0.0, std::trunc((c.height() - m_window->driver().imageHeight() * m_zoom) * 0.5));
}

QPointF NaRenderView::imageToClient(double x, double y) const {
    return {m_originX + (x - scrollX()) * m_zoom, m_originY + (y - scrollY()) * m_zoom};
}

QPointF NaRenderView::clientToImage(double x, double y) const {
    return {(x - m_originX) / m_zoom + scrollX(), (y - m_originY) / m_zoom + scrollY()};
}

// The corners may come in any order. Both ends are rounded down and the far one is exclusive: a
// drag from 10.4 to 20.7 in image x covers pixels 10 to 19, and one that stays within a single
// pixel column has width 0.
QRect NaRenderView::dragToImageRect(QPoint a, QPoint b) const {
    const QPointF lo = clientToImage(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
    const QPointF hi = clientToImage(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    const int x0 = std::max(0, int(std::floor(lo.x())));
    const int y0 = std::max(0, int(std::floor(lo.y())));
    const int x1 = std::min(m_window->driver().imageWidth(), int(std::floor(hi.x())));
    const int y1 = std::min(m_window->driver().imageHeight(), int(std::floor(hi.y())));
    // A QRect made from two corners includes both, hence the subtraction of 1.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));  // x1, y1 exclusive
}

void NaRenderView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QSize c = viewport()->size();
    p.fillRect(QRect(QPoint(0, 0), c), palette().color(QPalette::Dark));
    const QPointF at = imageToClient(0, 0);
    const QRectF target(std::trunc(at.x()), std::trunc(at.y()),
                        std::trunc(m_image.width() * m_zoom),
                        std::trunc(m_image.height() * m_zoom));
    if (!m_image.isNull()) {
        // Smoothing applies only when shrinking; enlarged pixels keep their hard edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
        p.drawImage(target, m_image);
    }
    if (m_window->driver().isRendering()) {
        const NaRenderRect r = m_window->driver().renderRect();
        const double y =
            std::trunc((m_window->driver().currentRow() - scrollY()) * m_zoom + m_originY);
        // A row scrolled out of sight draws no line, and the line's ends are cut to the viewport
        // below.
        if (y >= 0 && y <= c.height()) {
            p.setPen(QPen(QColor(255, 0, 0), 1));
            const double xa = std::max(0.0, std::trunc(imageToClient(r.x0, 0).x()));
            const double xb = std::min(double(c.width()), std::trunc(imageToClient(r.x1, 0).x()));
            p.drawLine(QPointF(xa, y), QPointF(xb, y));
        }
    }
    // The corner stays at (-1, -1) from the press until the first move, so a plain click shows no
    // rectangle.
    if (m_dragging && m_dragCorner.x() != -1) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(QRect(m_dragStart, m_dragCorner).normalized());
    }
}

void NaRenderView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_autoZoom) {
        m_zoom = fittingZoom();
        layoutView();
    } else {
        // Positions beyond the new ranges are clamped by the bars.
        updateScrollRanges();
        // Follows the ranges but leaves the scroll position alone, unlike layoutView, so resizing
        // at a fixed zoom does not jump back to the top left.
        updateOrigin();
    }
}

// Everything is redrawn, since the picture, the red line and the margins are all computed from the
// bar values in paintEvent.
void NaRenderView::scrollContentsBy(int, int) {
    viewport()->update();
}

void NaRenderView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QPointF ip = clientToImage(pos.x(), pos.y());
    const int ix = int(std::floor(ip.x())), iy = int(std::floor(ip.y()));
    if (ix >= 0 && ix < m_window->driver().imageWidth() && iy >= 0 &&
        iy < m_window->driver().imageHeight()) {
        m_cursorX = QStringLiteral("X:%1").arg(ix);
        m_cursorY = QStringLiteral("Y:%1").arg(iy);
    } else {
        m_cursorX.clear();
        m_cursorY.clear();
    }
    m_window->showCursorPosition(m_cursorX, m_cursorY);
    if (m_panning) {
        // Measured from where the pan began rather than from the last event, so clamping at the
        // ends of the range leaves no drift. Moving the mouse 20 to the left raises the value by
        // 20.
        horizontalScrollBar()->setValue(m_panStartScroll.x() + (m_panStart.x() - pos.x()));
        verticalScrollBar()->setValue(m_panStartScroll.y() + (m_panStart.y() - pos.y()));
    } else if (m_dragging) {
        m_dragCorner = pos;
        viewport()->update();
    }
}

void NaRenderView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The partial-render mode decides which gesture can start, and each requires that the other is
    // not running.
    if (event->button() == Qt::LeftButton && !m_panning && m_window->partialRenderMode()) {
        m_dragStart = pos;
        m_dragCorner = QPoint(-1, -1);
        m_dragging = true;
    } else if (event->button() == Qt::MiddleButton && !m_dragging &&
               !m_window->partialRenderMode() &&
               (horizontalScrollBar()->isVisible() || verticalScrollBar()->isVisible())) {
        m_panning = true;
        m_panStart = pos;
        m_panStartScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
}

void NaRenderView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
    } else if (event->button() == Qt::LeftButton && m_dragging) {
        // Ended before the window is called, so repaints from then on no longer show the
        // rectangle.
        m_dragging = false;
        viewport()->update();
        const QRect r = dragToImageRect(m_dragStart, event->position().toPoint());
        m_window->startPartialRender(r);
    }
}
