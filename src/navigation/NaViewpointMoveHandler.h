#pragma once

#include <QPoint>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;

// Tool mode 5: a left drag pans the camera, a right drag turns the main view like a trackball
// (a drag across the shorter side of the views' area turns by half a turn). Both go on past the
// screen's edges. Nothing is recorded for undo.
class NaViewpointMoveHandler : public Na3DViewHandler {
public:
    explicit NaViewpointMoveHandler(Na3DViewManager* manager);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    bool isPanning() const { return m_gesture.isLeftDrag(); }
    bool isRotating() const { return m_gesture.isRightDrag(); }

private:
    void end(bool left, Na3DView* view);

    Na3DViewManager* m_manager;
    NaDragGesture m_gesture{m_manager};
    Na3DView* m_view = nullptr;
    QPoint m_last;
    double m_startBox[6] = {0, 0, 0, 0, 0, 0};
};
