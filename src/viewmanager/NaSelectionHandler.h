#pragma once

#include <cstdint>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class NaSelectionDlg;

// The figure selection tool: the left button selects, the right deselects, Shift keeps the
// previous selection; a click, a rectangle or a polygon chooses the figures. Each release that
// changes the selection registers one undo step.
class NaSelectionHandler : public Na3DViewHandler {
public:
    explicit NaSelectionHandler(Na3DViewManager* manager);
    ~NaSelectionHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSelectionDlg* dialog() const { return m_dialog; }
    size_t polygonVertexCount() const { return m_polygonX.size(); }
    bool hasRubberBand() const { return m_rubberBand != 0; }

private:
    void press(const QPoint& point, Na3DView* view, bool left);
    void release(const QPoint& point, Na3DView* view, bool left);
    void removeRubberBand();
    void modeChanged();

    Na3DViewManager* m_manager;
    NaSelectionDlg* m_dialog;
    uintptr_t m_rubberBand = 0;
    Na3DView* m_rubberView = nullptr;
    QPoint m_press;
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    std::vector<int> m_polygonX, m_polygonY;
    int m_selectionMode = 0;
};
