#pragma once

#include "tools/transform/NaObjectMoveDlg.h"
#include "tools/transform/NaPanelToolHandlers.h"

// The move/rotate tool: a left drag moves the figures (the rotation centre moves with them), a
// right drag turns them about the centre; in the given-centre mode a click sets the centre.
// Undo and redo are off while it runs; its end files one step.
class NaObjectMoveHandler : public NaPanelDragHandler<NaObjectMoveDlg> {
public:
    explicit NaObjectMoveHandler(Na3DViewManager* manager);
    ~NaObjectMoveHandler() override;

    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    bool dragging() const { return m_leftDrag || m_rightDrag; }

protected:
    void press(const QPoint& point, Na3DView* view, bool left) override;
    void release(Na3DView* view) override;

private:
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    double m_startAngles[3] = {0, 0, 0};
};
