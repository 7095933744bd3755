#pragma once

#include <QPointer>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaSet3DCursorOnDrawingPlaneDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// Tool mode 45: a left drag from a picked point spans the 3D cursor's footprint on the plane
// there (square with Shift, around the point with "中心から指定"), or turns the cursor in
// rotate mode; a right drag sets its height with the chosen face staying in place. The cursor
// follows every drag step; Cancel restores it. Nothing is recorded for undo.
class NaSet3DCursorOnDrawingPlaneHandler : public Na3DViewHandler {
public:
    explicit NaSet3DCursorOnDrawingPlaneHandler(Na3DViewManager* manager);
    ~NaSet3DCursorOnDrawingPlaneHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSet3DCursorOnDrawingPlaneDlg* dialog() const { return m_dialog; }

private:
    void sizeDrag(const QPoint& point, Na3DView* view);
    void rotateDrag(const QPoint& point, Na3DView* view);
    void heightDrag(const QPoint& point, Na3DView* view);
    void endDrags();

    Na3DViewManager* m_manager;
    QPointer<NaSet3DCursorOnDrawingPlaneDlg> m_dialog;
    bool m_leftDrag = false, m_rightDrag = false;
    Na3DPoint m_anchor{0, 0, 0};
    Na3DPoint m_anchorNormal{0, 0, 1};
    bool m_noFigure = false;
    QPoint m_press;
    Na3DPoint m_pressCenter{0, 0, 0};  // user system
    double m_pressHeight = 0;
    double m_pressAngles[3] = {0, 0, 0};  // radians, user system
};
