#pragma once

#include <memory>

#include "foundation/Na3DPoint.h"
#include "tools/transform/NaPanelToolHandlers.h"
#include "tools/transform/NaRotObjectsBy3PointsDlg.h"

class Na3DViewMaterial;
class NaArrowDrawObject;

// The three-point rotation: clicks give the centre, a point on the first arm and one on the
// second; the figures turn about the arms' normal by the angle between them. Nothing turns while
// the tool runs: its end turns the figures and files one step "図形の回転（三点で指定）", unless
// the panel was cancelled or the rotation is none.
class NaRotObjectsBy3PointsHandler : public NaPanelPointsHandler<NaRotObjectsBy3PointsDlg> {
public:
    explicit NaRotObjectsBy3PointsHandler(Na3DViewManager* manager);
    ~NaRotObjectsBy3PointsHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

    int clickState() const { return m_state; }
    bool commit() override;

private:
    int m_state = 0;
    Na3DPoint m_p[3];
    std::unique_ptr<Na3DViewMaterial> m_arrowMaterial;
    std::unique_ptr<NaArrowDrawObject> m_arrows[2];
};
