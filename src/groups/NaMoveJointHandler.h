#pragma once

#include <QPoint>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaMoveJointDlg;
class NaUpdateJointDialogsCommand;

// The move-joint tool (mode 72), started for one joint from the group tree pane's menu: a drag
// in any view, a slider of its dialog or the reset button changes the joint's values, one step
// "関節の移動" per gesture. While a gesture runs its change is pending: each new position takes
// the previous one back and applies the new one from the state before the gesture.
//
// The history is locked at the start so that undo inside the tool stops at its first step. A
// gesture still pending when the tool ends (another tool started mid-drag) is filed then.
class NaMoveJointHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 72;

    NaMoveJointHandler(Na3DViewManager* manager, Na3DViewFigureGroup* joint);
    ~NaMoveJointHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override { onLButtonDown(point, view); }
    void onRButtonUp(const QPoint& point, Na3DView* view) override { onLButtonUp(point, view); }
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return true; }

    // Undo or redo changed the joint: the pending change is dropped (not taken back) and the
    // dialog shows the values again.
    void discardPending();
    void updateDialogValues();
    // Files the pending change.
    void commit();
    // The dialog's sliders moved / the reset button.
    void onSliderChanged();
    void reset();
    // The joint's chain of bones from its topmost bone, with every member figure.
    std::vector<Na3DViewFigureBase*> collectAffectedFigures() const;

    Na3DViewFigureGroup* joint() const { return m_joint; }
    NaMoveJointDlg* dialog() const { return m_dialog; }
    bool hasPending() const { return m_pending != nullptr; }

private:
    // Takes the pending change back and applies the new values as the new pending change.
    void replacePending(double value1, double value2);
    void endDrag();

    Na3DViewManager* m_manager;
    Na3DViewFigureGroup* m_joint;
    NaMoveJointDlg* m_dialog = nullptr;
    NaUpdateJointDialogsCommand* m_pending = nullptr;
    bool m_dragging = false;
    QPoint m_start;
    Na3DView* m_dragView = nullptr;
    double m_startValue1 = 0, m_startValue2 = 0;
};
