#pragma once

#include <QPoint>
#include <QPointer>
#include <array>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
#include "tools/transform/NaObjectExRdDlg.h"

// The scale tool: a drag with either button changes the factors (a face of the figures' box
// follows the mouse, or with one factor for all axes, right and up enlarge); in the given-centre
// mode a click sets the scale centre. Its end files one step.
class NaObjectExRdHandler : public Na3DViewHandler {
public:
    explicit NaObjectExRdHandler(Na3DViewManager* manager);
    ~NaObjectExRdHandler() override;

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

    NaObjectExRdDlg* panel() const { return m_panel; }

private:
    void press(const QPoint& point, Na3DView* view);
    void release();

    Na3DViewManager* m_manager;
    QPointer<NaObjectExRdDlg> m_panel;
    bool m_dragging = false;
    QPoint m_press;
    std::array<double, 3> m_start{1, 1, 1};
};
