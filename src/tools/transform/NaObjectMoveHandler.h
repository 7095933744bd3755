#pragma once

#include <QPoint>
#include <QPointer>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
#include "tools/transform/NaObjectMoveDlg.h"

// The move/rotate tool: a left drag moves the figures (the rotation centre moves with them), a
// right drag turns them about the centre; in the given-centre mode a click sets the centre.
// Undo and redo are off while it runs; its end files one step.
class NaObjectMoveHandler : public Na3DViewHandler {
public:
    explicit NaObjectMoveHandler(Na3DViewManager* manager);
    ~NaObjectMoveHandler() override;

    void setFigures(const std::vector<int>& indices);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    NaObjectMoveDlg* panel() const { return m_panel; }
    bool dragging() const { return m_leftDrag || m_rightDrag; }

private:
    void press(const QPoint& point, Na3DView* view, bool left);
    void release(Na3DView* view);

    Na3DViewManager* m_manager;
    QPointer<NaObjectMoveDlg> m_panel;
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    QPoint m_press;
    double m_startAngles[3] = {0, 0, 0};
};
