#pragma once

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/transform/NaMoveCPointArrangeOnLineDlg.h"
#include "tools/transform/NaMoveCPointArrangeOnPlaneDlg.h"
#include "tools/transform/NaMoveCPointExpandDlg.h"
#include "tools/transform/NaMoveCPointParamDlg.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/NaDragGesture.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class NaMoveCPointParam;

// The control-point move tool, with markers on the control points of the tool's figures.
//
// Picking and moving (sub-mode 0, panel "制御点の移動"): a click selects (Shift adds), a left drag
// on empty space with nothing selected (or with Shift) spans a selection rectangle, a right drag
// a deselection rectangle; a left drag on a marker, or on empty space while points are
// selected, moves the selection (with falloff in "大域変形"). With "指定の点に移動" the drag ends
// by picking a point, onto which the anchor moves; with "範囲の指定" a drag sizes the falloff
// cylinder instead. Each change of the selection files the previous move as one step.
//
// Arranging on a plane (1) or a line (2): clicks in a view pick the defining points (right
// click takes the last back) with a rubber band to the mouse; the panel's OK arranges. Scaling
// (3): a drag scales about the centre, or, with "指定", a click picks the centre.
//
// The animated form (mode 74) works on members of joints: every move is also written into the
// moved points' move paths at the present animation time, the panel can move the selection
// along its paths or delete them, and a change of the animation time files the selection's move
// and empties the selection instead of ending the tool.
class NaMoveCPointHandler : public Na3DViewHandler {
public:
    NaMoveCPointHandler(Na3DViewManager* manager, const std::vector<int>& figureIndices,
                        bool animated = false);
    ~NaMoveCPointHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void beforeUndo() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    NaMoveCPointSession& session() { return *m_session; }
    NaMoveCPointParamDlg* panel() const { return m_panel; }
    NaMoveCPointArrangeOnPlaneDlg* planePanel() const { return m_planePanel; }
    NaMoveCPointArrangeOnLineDlg* linePanel() const { return m_linePanel; }
    NaMoveCPointExpandDlg* scalePanel() const { return m_scalePanel; }
    bool dragging() const { return m_gesture.isDragging(); }

    // Switches the sub-mode and shows its panel (leaving 0 needs a selection).
    void setSubmode(int n);

private:
    void buttonDown(const QPoint& point, Na3DView* view, bool left);
    void buttonUp(const QPoint& point, Na3DView* view, bool left);
    void pickDown(const QPoint& point, Na3DView* view);
    void arrangeDown(const QPoint& point, Na3DView* view, bool left);
    void arrangeBand(const QPoint& point, Na3DView* view);
    void scaleDown(const QPoint& point, Na3DView* view);
    void sizeFalloff(const QPoint& point, Na3DView* view, bool drawBands);
    void moveToPickedPoint(const QPoint& point, Na3DView* view);
    void endScaleDrag();
    // The selection's move and its first point's position in the panel, with its buttons.
    void showSelection();
    void applyTypedMove(const Na3DPoint& world);
    void gather();
    void moveByPaths();
    void deletePaths();
    // The selection ended outside the panel: zero fields, buttons of an empty selection.
    void showNoSelection();
    void deselect();
    std::unique_ptr<NaMoveCPointParam> falloff() const;
    std::vector<int> pickRect(Na3DView* view, const QPoint& a, const QPoint& b);
    void eraseOverlays();
    // The figures moved: the views are drawn again, and their draw lists built again when a
    // figure's element count changed.
    void redraw();
    void refreshPromptAndCursor();

    Na3DViewManager* m_manager;
    std::unique_ptr<NaMoveCPointSession> m_session;
    QPointer<NaMoveCPointParamDlg> m_panel;
    QPointer<NaMoveCPointArrangeOnPlaneDlg> m_planePanel;
    QPointer<NaMoveCPointArrangeOnLineDlg> m_linePanel;
    QPointer<NaMoveCPointExpandDlg> m_scalePanel;
    NaDragGesture m_gesture;
    bool m_rectSelecting = false;
    bool m_rectDeselecting = false;
    bool m_moving = false;
    bool m_sizing = false;
    bool m_moveToPoint = false;
    bool m_scaling = false;
    NaXorOverlay m_overlay[2];
};
