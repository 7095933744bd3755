#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "view/NaOpenGLFrame.h"

class Na3DPoint;
class Na3DView;

// A rubber line, rectangle or polyline that a tool handler draws by XOR over one view while the
// mouse moves. Showing it again replaces what it showed, on whichever view; clearing takes it off
// its view. It is never cleared by itself: the handler clears it (or forgets it when its view
// redrew) before the view can go.
class NaXorOverlay {
public:
    NaXorOverlay() = default;
    NaXorOverlay(const NaXorOverlay&) = delete;
    NaXorOverlay& operator=(const NaXorOverlay&) = delete;

    // Takes what it shows off its view.
    void clear();
    // When `view` is its view and has redrawn without its XOR figures: nothing is left to take
    // off, so it only forgets.
    void forget(Na3DView* view);

    void showPolyline(Na3DView* view, const std::vector<NaWindowPoint>& points);
    void showLine(Na3DView* view, const QPoint& from, const QPoint& to);
    // A line from where `view` shows the world point `from` to the window point `to`.
    void showLineFrom(Na3DView* view, const Na3DPoint& from, const QPoint& to);
    void showRectangle(Na3DView* view, const QPoint& corner, const QPoint& opposite);

    // Adds a point to the polyline shown, or moves its last point; false when none is shown.
    bool appendPoint(const NaWindowPoint& p);
    bool moveLastPoint(const NaWindowPoint& p);

    Na3DView* view() const { return m_view; }
    bool shown() const { return m_handle != 0; }

private:
    void take(Na3DView* view, uintptr_t handle);

    Na3DView* m_view = nullptr;
    uintptr_t m_handle = 0;
};
