#pragma once

#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

#include "tools/transform/NaMoveCPointParamDlg.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "viewmanager/NaDragGesture.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// The control-point move tool: markers on the control points of the tool's figures; a click
// selects (Shift adds), a left drag on empty space with nothing selected (or with Shift) spans a
// selection rectangle, a right drag a deselection rectangle; a left drag on a marker, or on empty
// space while points are selected, moves the selection (with falloff in "大域変形"). Each change
// of the selection files the previous move as one step.
class NaMoveCPointHandler : public Na3DViewHandler {
public:
    NaMoveCPointHandler(Na3DViewManager* manager, const std::vector<int>& figureIndices);
    ~NaMoveCPointHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void beforeUndo() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    NaMoveCPointSession& session() { return *m_session; }
    NaMoveCPointParamDlg* panel() const { return m_panel; }

private:
    void buttonUp(const QPoint& point, Na3DView* view, bool left);
    void showSelection();
    std::vector<int> pickRect(Na3DView* view, const QPoint& a, const QPoint& b);

    Na3DViewManager* m_manager;
    std::unique_ptr<NaMoveCPointSession> m_session;
    QPointer<NaMoveCPointParamDlg> m_panel;
    NaDragGesture m_gesture;
    bool m_rectSelecting = false;
    bool m_rectDeselecting = false;
    bool m_moving = false;
};
