#pragma once

#include <QPoint>
#include <cstdint>

#include "navigation/mini/NaMouseListener.h"

class NaCameraView;

// Tool 0 of a mini view: a left drag turns the camera (the first angle becomes 0), releasing
// the right button outside a drag opens the view's context menu.
class NaM3DNormalHandler : public NaCameraViewHandler {
public:
    explicit NaM3DNormalHandler(NaCameraView* view) : m_view(view) {}
    bool mousePressed(const NaMouseEvent& e) override;
    bool mouseReleased(const NaMouseEvent& e) override;
    bool mouseMoved(const NaMouseEvent& e) override;
    bool captureChanged() override;

private:
    NaCameraView* m_view;
    bool m_dragging = false;
    QPoint m_press{-1, -1};
    double m_start[3] = {0, 0, 0};
};

// Tool 1: a left click zooms in by 1.5, a left rectangle zooms to the rectangle, the right
// button zooms out by 1.5 (no bounds).
class NaM3DExpandHandler : public NaCameraViewHandler {
public:
    explicit NaM3DExpandHandler(NaCameraView* view) : m_view(view) {}
    ~NaM3DExpandHandler() override;
    bool mousePressed(const NaMouseEvent& e) override;
    bool mouseReleased(const NaMouseEvent& e) override;
    bool mouseMoved(const NaMouseEvent& e) override;
    bool captureChanged() override;
    QCursor getCursor() override;
    bool hasRubberBand() const { return m_band != 0; }

private:
    void removeBand();

    NaCameraView* m_view;
    bool m_dragging = false;
    QPoint m_press;
    uintptr_t m_band = 0;
};

// Tool 2: a vertical left drag zooms (at least 0.01), a right drag pans.
class NaM3DExpandWithDragHandler : public NaCameraViewHandler {
public:
    explicit NaM3DExpandWithDragHandler(NaCameraView* view) : m_view(view) {}
    bool mousePressed(const NaMouseEvent& e) override;
    bool mouseReleased(const NaMouseEvent& e) override;
    bool mouseMoved(const NaMouseEvent& e) override;
    bool captureChanged() override;
    QCursor getCursor() override;

private:
    NaCameraView* m_view;
    bool m_active = false, m_panning = false;
    QPoint m_press;
    double m_startScale = 1;
    double m_startBox[6] = {0, 0, 0, 0, 0, 0};
};

// Tool 3: a left drag pans, a right drag turns like a trackball.
class NaM3DMoveHandler : public NaCameraViewHandler {
public:
    explicit NaM3DMoveHandler(NaCameraView* view) : m_view(view) {}
    bool mousePressed(const NaMouseEvent& e) override;
    bool mouseReleased(const NaMouseEvent& e) override;
    bool mouseMoved(const NaMouseEvent& e) override;
    bool captureChanged() override;
    QCursor getCursor() override;

private:
    NaCameraView* m_view;
    bool m_panning = false, m_turning = false;
    QPoint m_press{-1, -1};
    QPoint m_last;
    double m_startBox[6] = {0, 0, 0, 0, 0, 0};
};
