#pragma once

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// The default tool: a left drag in the main view turns that view, a right click in any view opens
// the view context menu. It changes nothing in the document and keeps the undo history on.
class NaNormalHandler : public Na3DViewHandler {
public:
    explicit NaNormalHandler(Na3DViewManager* manager);
    ~NaNormalHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    bool allowsHistory() override { return true; }

    bool isDragging() const { return m_dragging; }

    // The commands of the view context menu, in menu order; 0 is a separator.
    static const unsigned kContextMenu[14];

private:
    void endDrag(Na3DView* view);

    Na3DViewManager* m_manager;
    bool m_dragging = false;
    QPoint m_start{-1, -1};
    Na3DView* m_dragView = nullptr;
    double m_startAngles[3] = {0, 0, 0};
};
