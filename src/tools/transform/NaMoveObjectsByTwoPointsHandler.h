#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/NaToolArrow.h"
#include "tools/transform/NaMoveObjectsByTwoPointsDlg.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class NaArrowDrawObject;

// The two-point move: a click gives the base point, the next its target (each with the surface
// normal under it); an arrow shows the move. Nothing moves while the tool runs: its end moves the
// figures (turned face to face on request) and files one step "図形の移動（二点で指定）", unless
// the panel was cancelled or nothing would move.
class NaMoveObjectsByTwoPointsHandler : public Na3DViewHandler {
public:
    explicit NaMoveObjectsByTwoPointsHandler(Na3DViewManager* manager);
    ~NaMoveObjectsByTwoPointsHandler() override;

    void setFigures(const std::vector<int>& indices) { m_figures = indices; }

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool enablesHistoryOnCommand() override { return false; }

    NaMoveObjectsByTwoPointsDlg* panel() const { return m_panel; }
    const NaArrowDrawObject* arrow() const { return m_arrow.get(); }

    // Moves the figures between the panel's points and files the step; false when nothing moved.
    bool commit();

private:
    Na3DViewManager* m_manager;
    QPointer<NaMoveObjectsByTwoPointsDlg> m_panel;
    std::vector<int> m_figures;
    NaToolArrow m_arrow;
    NaXorOverlay m_band;
    bool m_committed = false;
};
