#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

class NaRenderWnd;

// The image inside the render window: drawn at the window's zoom, centred while it is smaller
// than the view and scrollable when larger, with a red line on the row being rendered. It
// reports the image pixel under the mouse, pans with the middle button while a scroll bar
// shows, and in partial-render mode lets the user drag the rectangle to render.
class NaRenderView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit NaRenderView(NaRenderWnd* window);

    // Re-lays the view after a zoom or image change: scroll ranges from the image at the zoom,
    // scroll position 0, centring margins.
    void layoutView();
    // The zoom at which the image fits with a pixel to spare.
    double fittingZoom() const;
    // Takes a new copy of the rendered image for display.
    void refreshImage();

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool autoZoom() const { return m_autoZoom; }
    void setAutoZoom(bool on);

    // Image to client mapping (client = viewport coordinates).
    double imageOriginX() const { return m_originX; }
    double imageOriginY() const { return m_originY; }
    double scrollX() const;
    double scrollY() const;
    QPointF imageToClient(double x, double y) const;
    QPointF clientToImage(double x, double y) const;

    // The image rectangle of a drag from `a` to `b` (client points), cut to the image.
    QRect dragToImageRect(QPoint a, QPoint b) const;

    // The text of the readouts ("X:%d", "Y:%d", or empty outside the image).
    QString cursorXText() const { return m_cursorX; }
    QString cursorYText() const { return m_cursorY; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateOrigin();
    void updateScrollRanges();

    NaRenderWnd* m_window;
    QImage m_image;
    double m_zoom = 1.0;
    bool m_autoZoom = false;
    double m_originX = 0, m_originY = 0;
    bool m_panning = false;
    QPoint m_panStart;
    QPoint m_panStartScroll;
    bool m_dragging = false;
    QPoint m_dragStart, m_dragCorner{-1, -1};
    QString m_cursorX, m_cursorY;
};
