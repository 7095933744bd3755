#pragma once

#include "foundation/Na3DPoint.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;

// Tool mode 2: a left drag zooms continuously (downwards in, upwards out, the pressed point
// keeping its place on the screen, the scale within 0.01..100), a right drag pans. Both drags
// go on past the screen's edges. Nothing is recorded for undo.
class NaExRdWithDragHandler : public Na3DViewHandler {
public:
    explicit NaExRdWithDragHandler(Na3DViewManager* manager);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

private:
    void end();

    Na3DViewManager* m_manager;
    NaDragGesture m_gesture{m_manager};
    Na3DView* m_view = nullptr;
    double m_startScale = 1;
    double m_startBox[6] = {0, 0, 0, 0, 0, 0};
    Na3DPoint m_anchor{0, 0, 0};
};
