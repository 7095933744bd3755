#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DView;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaCommandComposite;
class NaInverseKinematicsDlg;
class NaInverseKinematicsDrag;
class NaJointVDrawObject;
class NaUpdateJointDialogsCommand;

// The inverse-kinematics tool (mode 73, command 33209): a marker sits on the centre and on the
// moving end of every joint; dragging a marker solves the joints above it so that the marker
// follows the mouse, and the joints' member figures deform with them. Each drag is one step
// "インバースキネマティクス". In lock mode a click (or a rectangle) locks joints for the solver
// with the left button and frees them with the right, one step "IK時の関節ロック" each.
//
// The history is locked at the tool's start: undo inside the tool stops at its first step.
// Every solve of a drag starts the figures again from their state at the drag's start, while
// the joints go on from the previous solution.
class NaInverseKinematicsHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 73;

    explicit NaInverseKinematicsHandler(Na3DViewManager* manager);
    ~NaInverseKinematicsHandler() override;

    bool canAutoSave() override { return true; }
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return true; }

    // The solve of one mouse position during a drag: the figures go back to the drag's start
    // and follow the joints solved towards `target`.
    void solve(const Na3DPoint& target);
    // Rebuilds the markers (centre markers, and end markers unless in lock mode).
    void rebuildMarkers();

    NaInverseKinematicsDlg* dialog() const { return m_dialog; }
    const std::vector<std::unique_ptr<NaJointVDrawObject>>& markers() const { return m_markers; }
    bool lockMode() const;
    bool isDragging() const { return m_dragging; }

private:
    void startDrag(const QPoint& point, Na3DView* view);
    void finishButton(const QPoint& point, Na3DView* view, bool left);
    void endDrag();

    Na3DViewManager* m_manager;
    NaInverseKinematicsDlg* m_dialog = nullptr;
    QPoint m_mouseDownPoint;
    NaJointVDrawObject* m_pickedMarker = nullptr;
    Na3DPoint m_startPoint;
    std::vector<std::unique_ptr<NaJointVDrawObject>> m_markers;
    NaUpdateJointDialogsCommand* m_dragCommand = nullptr;
    std::unique_ptr<NaInverseKinematicsDrag> m_drag;
    NaDragGesture m_rubberBand;
    bool m_dragging = false;
    bool m_lockClickPending = false;
    bool m_unlockClickPending = false;
};
