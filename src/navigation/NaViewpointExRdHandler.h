#pragma once

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;

// Tool mode 1: a left click zooms in by 1.5 about the clicked point, a left rectangle zooms to
// the rectangle, a right click zooms out by 1.5. In parallel projection the point (or the
// rectangle's centre) comes to the middle of the view; in perspective the eye stays and turns
// towards it. Nothing is recorded for undo.
class NaViewpointExRdHandler : public Na3DViewHandler {
public:
    explicit NaViewpointExRdHandler(Na3DViewManager* manager);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    bool hasRubberBand() const { return m_gesture.hasBand(); }

private:
    // Zooms `view` by `factor` about window point (x, y) (parallel) or towards the point `aim`
    // (perspective), and repaints.
    void zoom(Na3DView* view, double factor, double x, double y, double aimX, double aimY);

    Na3DViewManager* m_manager;
    NaDragGesture m_gesture{m_manager};
};
