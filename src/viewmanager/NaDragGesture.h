#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

class Na3DView;
class Na3DViewManager;

// The press, drag and release of one mouse button over the views, as the selection tools and the
// viewpoint tools share it: which button is down, where it went down, the mouse capture on the
// pressing view, and a rubber band drawn in XOR over the picture (a rectangle from the press
// point, or the trail of a lasso) with the lasso's vertices.
//
// A second press while a drag runs is ignored. The band lives on one view's frame; the gesture
// removes it from that frame, whichever view the mouse is over. Destroying the gesture removes
// the band and gives up the capture of a running drag.
class NaDragGesture {
public:
    enum class Band { None, Rectangle, Lasso };

    struct Options {
        // A lasso keeps a new vertex only when the mouse moved more than this many pixels from
        // the last vertex along x or y (0: every move is a vertex). The band shows every move.
        int thinning = 0;
        // A lasso whose band must be drawn anew (after a repaint dropped it, or in another view)
        // is drawn with all its vertices in the view the mouse is over; otherwise it keeps
        // growing on the view that holds it and a new band starts at the last vertex.
        bool followView = false;
    };

    explicit NaDragGesture(Na3DViewManager* manager);
    NaDragGesture(Na3DViewManager* manager, Options options);
    ~NaDragGesture();
    NaDragGesture(const NaDragGesture&) = delete;
    NaDragGesture& operator=(const NaDragGesture&) = delete;

    // A press and release that differ by less than 2 pixels horizontally or vertically make a
    // click, however far apart they are in the other direction.
    static bool isClick(const QPoint& press, const QPoint& release);

    // Starts a drag of the left or the right button at `point` of `view` and captures the mouse
    // there. False (nothing changes) while a drag runs. A lasso starts with the press point as its
    // first vertex.
    bool press(const QPoint& point, Na3DView* view, bool left, Band band);
    // Follows the mouse while a drag runs: the rectangle is drawn again from the press point, the
    // lasso grows. Nothing happens without a drag or without a band.
    void move(const QPoint& point, Na3DView* view);
    // Ends the drag of that button (band removed, capture released); false when that button was
    // not dragging, which changes nothing.
    bool release(bool left);
    // Ends any drag at once (the capture was lost): band removed, capture released.
    void cancel();
    // A view was painted: a lasso band on it is taken off, as the picture under it changed.
    void viewPainted(Na3DView* view);

    void removeBand();
    bool isDragging() const { return m_left || m_right; }
    bool isLeftDrag() const { return m_left; }
    bool isRightDrag() const { return m_right; }
    const QPoint& pressPoint() const { return m_press; }
    // Writes the press point without starting a drag (a button that only records its press).
    void setPressPoint(const QPoint& p) { m_press = p; }
    bool hasBand() const { return m_band != 0; }
    Na3DView* bandView() const { return m_bandView; }
    const std::vector<int>& lassoX() const { return m_lassoX; }
    const std::vector<int>& lassoY() const { return m_lassoY; }
    void clearLasso();

private:
    Na3DViewManager* m_manager;
    Options m_options;
    Band m_kind = Band::None;
    bool m_left = false, m_right = false;
    QPoint m_press;
    uintptr_t m_band = 0;
    Na3DView* m_bandView = nullptr;
    std::vector<int> m_lassoX, m_lassoY;
};
