#pragma once

#include <QPointer>

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
#include "navigation/ui/NaExRd3DCursorDlg.h"

// Tool mode 42: dragging with either button changes the 3D cursor's sizes (each size by the
// drag along its axis, or all three together in cube mode); the dialog shows and takes them.
// Sizes stop at 0. Cancel restores the sizes at opening. Nothing is recorded for undo.
class NaExRd3DCursorHandler : public Na3DViewHandler {
public:
    explicit NaExRd3DCursorHandler(Na3DViewManager* manager);
    ~NaExRd3DCursorHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaExRd3DCursorDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaExRd3DCursorDlg> m_dialog;
    bool m_dragging = false;
    QPoint m_last;
};
