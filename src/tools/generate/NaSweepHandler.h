#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "tools/generate/NaSavedSelection.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class NaSweepDlg;

// The sweep tool (mode 57): the sections selected before the start are carried along paths
// (segments, polylines, NURBS curves, arcs) picked in the views with clicks or rectangles (left
// selects, Shift keeps the earlier picks, right deselects). OK makes every path x section
// combination and files one step "挿引"; the selection from before the tool comes back when it
// ends.
class NaSweepHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 57;

    NaSweepHandler(Na3DViewManager* manager, const std::vector<int>& sections);
    ~NaSweepHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::PointingHandCursor); }

    // OK is enabled exactly while a segment, polyline, curve or arc is selected.
    void updateOkButton();
    // Builds and files every combination; false (nothing changed) when no path is selected.
    bool createSweptFigures();

    NaSweepDlg* dialog() const { return m_dialog; }

private:
    void beginDrag(const QPoint& point, Na3DView* view);
    void endDrag(const QPoint& point, Na3DView* view, bool select);
    void onOk();

    Na3DViewManager* m_manager;
    NaXorOverlay m_rectangle;
    QPoint m_anchor;
    bool m_dragging = false;
    NaSavedSelection m_savedSelection;
    std::vector<int> m_sections;
    NaSweepDlg* m_dialog = nullptr;
};
