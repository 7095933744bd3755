#pragma once

#include <QPoint>
#include <QPointer>
#include <vector>

#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaDeformToolInfo.h"
#include "tools/deform/NaGlobalCPointMoves.h"
#include "tools/deform/ui/NaDeformToolDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewFigureBase;
class Na3DViewManager;

// The common handler of the seven global deformations (twist, bend, taper, wring, shear, crush,
// pinch). It moves the collected control points of the tool's figures to the deformation of
// their starting positions whenever a parameter changes: a left drag sets the amount, a right
// drag the range, the panel types them. The use ends as one history step named after the tool
// (none when nothing changed). Undo and redo are off while it runs.
//
// A drag is relative: the amount (range) follows the mouse from its value at the press, and
// both drag-start values take the panel's value at the release. A press while a drag runs is
// ignored, so the figures' change bracket is opened once per drag and closed once, also when
// the mouse capture is lost.
//
// The animated form (modes 76 to 82) works on members of joints and also writes the moves into
// the points' move paths at the present animation time; undoing its step restores both.
class NaGlobalCPointMoveHandler : public Na3DViewHandler {
public:
    NaGlobalCPointMoveHandler(Na3DViewManager* manager, const NaDeformToolInfo& info,
                              bool animated = false);
    // Commits the use: the panel goes, the recorded moves become one step.
    ~NaGlobalCPointMoveHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // Maps one world point in place by the tool's deformation.
    virtual void deformPoint(Na3DPoint& p) = 0;

    // The amount and the range, as the panel's buttons set them: both the present and the
    // drag-start values, then one application from the starting positions.
    void setParameters(double amount, double range);

    void undoRecordedMoves();
    void applyDeformation();
    void beginFigureChange();
    void endFigureChange();

    const NaDeformToolInfo& info() const { return m_info; }
    bool animated() const { return m_moves.animated(); }
    NaDeformToolDlg* dialog() const { return m_dialog; }
    double amount() const { return m_parameters.amount; }
    double range() const { return m_parameters.range; }
    const NaDeformFrame& frame() const { return m_frame; }
    NaGlobalCPointMoves& moves() { return m_moves; }
    bool dragging() const { return m_leftDragging || m_rightDragging; }

    // The value a drag from `start` to `point` adds, in units of the smaller side of a view of
    // `width` by `height` pixels: right and up increase it. 0 for a view without area.
    static double dragDelta(const QPoint& start, const QPoint& point, int width, int height);

protected:
    // Frame builders of the subclasses: collect the control points, then build the frame from
    // their positions. False when no frame can be built (no points, or unusable directions).
    bool buildAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                        const Na3DPoint& direction);
    bool buildFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& centreAxis,
                    const Na3DPoint& reference);

    NaDeformFrame m_frame;
    NaDeformParameters m_parameters;

private:
    void press(const QPoint& point, Na3DView* view, bool left);
    void release(bool left);
    void endDrag();
    void refreshProfile();

    const NaDeformToolInfo& m_info;
    Na3DViewManager* m_manager;
    NaGlobalCPointMoves m_moves;
    QPoint m_dragStart;
    bool m_leftDragging = false;
    bool m_rightDragging = false;
    double m_amountAtDragStart = 0;
    double m_rangeAtDragStart = 1;
    QPointer<NaDeformToolDlg> m_dialog;
};
