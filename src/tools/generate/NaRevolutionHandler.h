#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/NaToolArrow.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class NaArrowDrawObject;
class NaRevolutionDlg;

// The revolution tool (mode 65): the selected points, segments, polylines, NURBS curves and arcs
// turn about an axis given by two clicks in a view, typed, or taken from the 3D cursor. A white
// arrow shows the axis and a rubber-band line follows the mouse while it is half given. OK (or a
// double-click in a view) builds every source and files one step "回転押し出し"; the tool then
// ends. The sources stay selected and the new figures come unselected.
class NaRevolutionHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 65;

    NaRevolutionHandler(Na3DViewManager* manager, const std::vector<int>& sources);
    ~NaRevolutionHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    // The arrow from the axis point to its end, redrawn in every view.
    void updateAxisArrow();
    // Builds every source, files the step and ends the tool.
    void createRevolvedFigures();

    NaRevolutionDlg* dialog() const { return m_dialog; }
    NaArrowDrawObject* arrow() const { return m_arrow.get(); }

private:
    void axisFromCursor();

    Na3DViewManager* m_manager;
    std::vector<int> m_sources;
    NaToolArrow m_arrow;
    NaRevolutionDlg* m_dialog = nullptr;
    NaXorOverlay m_rubberLine;
};
