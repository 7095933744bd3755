#pragma once

#include <QPointer>

#include "foundation/Na3DPoint.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
#include "navigation/ui/NaMove3DCursorDlg.h"

// Tool mode 41: a left drag moves the 3D cursor (following the view's move constraint), a right
// drag turns it (following the rotate constraint); the dialog shows and takes the values. The
// cursor is shown while the tool runs and its show command is disabled. Cancel puts the cursor
// back; any other end keeps it. Nothing is recorded for undo.
class NaMove3DCursorHandler : public Na3DViewHandler {
public:
    explicit NaMove3DCursorHandler(Na3DViewManager* manager);
    ~NaMove3DCursorHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaMove3DCursorDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaMove3DCursorDlg> m_dialog;
    bool m_moving = false, m_rotating = false;
    QPoint m_press;
    Na3DPoint m_startCenter{0, 0, 0};
    double m_startAngles[3] = {0, 0, 0};  // radians, user system
};
