#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/transform/NaRotObjectsBy3PointsDlg.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class Na3DViewMaterial;
class NaArrowDrawObject;

// The three-point rotation: clicks give the centre, a point on the first arm and one on the
// second; the figures turn about the arms' normal by the angle between them. Nothing turns while
// the tool runs: its end turns the figures and files one step "図形の回転（三点で指定）", unless
// the panel was cancelled or the rotation is none.
class NaRotObjectsBy3PointsHandler : public Na3DViewHandler {
public:
    explicit NaRotObjectsBy3PointsHandler(Na3DViewManager* manager);
    ~NaRotObjectsBy3PointsHandler() override;

    void setFigures(const std::vector<int>& indices) { m_figures = indices; }

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    NaRotObjectsBy3PointsDlg* panel() const { return m_panel; }
    int clickState() const { return m_state; }
    bool commit();

private:
    Na3DViewManager* m_manager;
    QPointer<NaRotObjectsBy3PointsDlg> m_panel;
    std::vector<int> m_figures;
    int m_state = 0;
    Na3DPoint m_p[3];
    std::unique_ptr<Na3DViewMaterial> m_arrowMaterial;
    std::unique_ptr<NaArrowDrawObject> m_arrows[2];
    NaXorOverlay m_band;
    bool m_committed = false;
};
