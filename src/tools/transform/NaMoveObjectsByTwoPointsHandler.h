#pragma once

#include "tools/NaToolArrow.h"
#include "tools/transform/NaMoveObjectsByTwoPointsDlg.h"
#include "tools/transform/NaPanelToolHandlers.h"

class NaArrowDrawObject;

// The two-point move: a click gives the base point, the next its target (each with the surface
// normal under it); an arrow shows the move. Nothing moves while the tool runs: its end moves the
// figures (turned face to face on request) and files one step "図形の移動（二点で指定）", unless
// the panel was cancelled or nothing would move.
class NaMoveObjectsByTwoPointsHandler : public NaPanelPointsHandler<NaMoveObjectsByTwoPointsDlg> {
public:
    explicit NaMoveObjectsByTwoPointsHandler(Na3DViewManager* manager);
    ~NaMoveObjectsByTwoPointsHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    bool enablesHistoryOnCommand() override { return false; }

    const NaArrowDrawObject* arrow() const { return m_arrow.get(); }

    bool commit() override;

private:
    NaToolArrow m_arrow;
};
