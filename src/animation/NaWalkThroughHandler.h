#pragma once

#include <QPoint>
#include <QPointer>

#include "animation/ui/NaWalkThroughDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// The walk-through (tool mode 8, resumable): dragging in a view moves the main view's
// perspective camera forward and back, sideways, turns or tilts it, as the dialog
// "ウォークスルー" chooses. Every move starts again from the camera at the press, so a drag is
// undone by moving back to where it started. The positions recorded with the dialog become one
// camera path when the tool ends.
class NaWalkThroughHandler : public Na3DViewHandler {
public:
    explicit NaWalkThroughHandler(Na3DViewManager* manager);
    ~NaWalkThroughHandler() override;

    bool canAutoSave() override { return true; }
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override { onLButtonDown(point, view); }
    void onRButtonUp(const QPoint& point, Na3DView* view) override { onLButtonUp(point, view); }
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }
    bool enablesHistoryOnCommand() override { return false; }

    NaWalkThroughDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaWalkThroughDlg> m_dialog;
    bool m_dragging = false;
    QPoint m_start;
    double m_box[6] = {0, 0, 0, 0, 0, 0};
    double m_angles[3] = {0, 0, 0};
};
