#pragma once

#include <QPointer>
#include <memory>

#include "foundation/Na3DTriangle.h"
#include "navigation/ui/NaSetDrawingPlaneDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class Na3DViewMaterial;
class NaArrowDrawObject;

// Tool mode 25: moves the origin of every view's drawing plane, by dragging (following the
// view's move constraint), by picking a point, or by typing it; each view keeps its plane's
// axes, and an arrow runs from the origin at the tool's start to the current one. Ending the
// tool without Cancel records one undo step "描画平面の設定" (also when nothing moved); Cancel
// puts the origin back and records nothing.
class NaSetDrawingPlaneHandler : public Na3DViewHandler {
public:
    explicit NaSetDrawingPlaneHandler(Na3DViewManager* manager);
    ~NaSetDrawingPlaneHandler() override;

    // Moves the origin of every view's drawing plane to p (world).
    void setOrigin(const Na3DPoint& p);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSetDrawingPlaneDlg* dialog() const { return m_dialog; }
    const NaArrowDrawObject& arrow() const { return *m_arrow; }

private:
    void press(const QPoint& point, Na3DView* view);
    void endDrag();

    Na3DViewManager* m_manager;
    QPointer<NaSetDrawingPlaneDlg> m_dialog;
    Na3DTriangle m_startPlane;
    bool m_dragging = false;
    QPoint m_press;
    Na3DPoint m_pressOrigin{0, 0, 0};
    std::unique_ptr<Na3DViewMaterial> m_material;
    std::unique_ptr<NaArrowDrawObject> m_arrow;
};
