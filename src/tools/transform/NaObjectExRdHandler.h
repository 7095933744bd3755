#pragma once

#include <array>

#include "tools/transform/NaObjectExRdDlg.h"
#include "tools/transform/NaPanelToolHandlers.h"

// The scale tool: a drag with either button changes the factors (a face of the figures' box
// follows the mouse, or with one factor for all axes, right and up enlarge); in the given-centre
// mode a click sets the scale centre. Its end files one step.
class NaObjectExRdHandler : public NaPanelDragHandler<NaObjectExRdDlg> {
public:
    explicit NaObjectExRdHandler(Na3DViewManager* manager);
    ~NaObjectExRdHandler() override;

    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

protected:
    // Either button starts the same drag.
    void press(const QPoint& point, Na3DView* view, bool left) override;
    void release(Na3DView* view) override;

private:
    bool m_dragging = false;
    std::array<double, 3> m_start{1, 1, 1};
};
