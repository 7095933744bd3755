#pragma once

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "view/NaOpenGLFrame.h"

class Na3DPoint;
class Na3DView;

// A rubber line, rectangle or polyline that a tool handler draws by XOR over one view while the
// mouse moves. The view's frame keeps it on every picture it shows until it is taken off: showing
// it again replaces what it showed, on whichever view; clearing takes it off its view, and so does
// the overlay's end, so that a tool that ends leaves no band behind.
class NaXorOverlay {
public:
    NaXorOverlay() = default;
    ~NaXorOverlay() { clear(); }
    NaXorOverlay(const NaXorOverlay&) = delete;
    NaXorOverlay& operator=(const NaXorOverlay&) = delete;

    // Takes what it shows off its view.
    void clear();
    // `view` was painted anew (the tool's drawOverlay): when it is its view, the band is taken
    // off, as the new picture may have moved what it pointed at; the next mouse move draws it
    // again.
    void viewPainted(Na3DView* view);

    void showPolyline(Na3DView* view, const std::vector<NaWindowPoint>& points);
    void showLine(Na3DView* view, const QPoint& from, const QPoint& to);
    // A line from where `view` shows the world point `from` to the window point `to`.
    void showLineFrom(Na3DView* view, const Na3DPoint& from, const QPoint& to);
    void showRectangle(Na3DView* view, const QPoint& corner, const QPoint& opposite);

    // Adds a point to the polyline shown, or moves its last point; false when none is shown.
    bool appendPoint(const NaWindowPoint& p);
    bool moveLastPoint(const NaWindowPoint& p);

    Na3DView* view() const;
    bool shown() const { return m_handle != 0; }

private:
    void take(Na3DView* view, uintptr_t handle);

    // Guarded: a view that went first has taken its frame, and the band with it.
    QPointer<Na3DView> m_view;
    uintptr_t m_handle = 0;
};
