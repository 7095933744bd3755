#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/NaToolArrow.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class NaArrowDrawObject;
class NaLinearSweepDlg;

// The linear extrusion tool (mode 64): the selected points, segments, polylines, curves and arcs
// pushed along one vector, given by two clicks, by a drag from the sources' centre (drag mode),
// typed, or from the 3D cursor's Z axis; the section may turn and grow on the way. A white arrow
// shows the vector. OK builds and files one step "直線押し出し" and ends the tool.
class NaLinearSweepHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 64;

    NaLinearSweepHandler(Na3DViewManager* manager, const std::vector<int>& sources);
    ~NaLinearSweepHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    void updateArrow();
    // Builds every source, files the step and ends the tool.
    void apply();

    NaLinearSweepDlg* dialog() const { return m_dialog; }
    NaArrowDrawObject* arrow() const { return m_arrow.get(); }
    const Na3DPoint& sourceCentreUcs() const { return m_centre; }

private:
    void endDrag();
    void beginDrag(const QPoint& point, Na3DView* view, bool fromCentre);
    void axisFromCursor();

    Na3DViewManager* m_manager;
    std::vector<int> m_sources;
    Na3DPoint m_dragStartVector;
    Na3DPoint m_centre;
    NaToolArrow m_arrow;
    bool m_dragging = false;
    QPoint m_press;
    NaLinearSweepDlg* m_dialog = nullptr;
    NaXorOverlay m_rubberLine;
};
