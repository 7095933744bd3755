#pragma once

#include <cstdint>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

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
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSelectionDlg* dialog() const { return m_dialog; }
    size_t polygonVertexCount() const { return m_gesture.lassoX().size(); }
    bool hasRubberBand() const { return m_gesture.hasBand(); }

private:
    void press(const QPoint& point, Na3DView* view, bool left);
    void release(const QPoint& point, Na3DView* view, bool left);
    void modeChanged();

    Na3DViewManager* m_manager;
    NaSelectionDlg* m_dialog;
    // A lasso keeps a vertex every 4 pixels and stays on the view it started in.
    NaDragGesture m_gesture{m_manager, {3, false}};
    int m_selectionMode = 0;
};
