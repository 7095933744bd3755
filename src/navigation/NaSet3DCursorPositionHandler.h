#pragma once

#include <QPointer>

#include "navigation/ui/NaSet3DCursorPositionDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// Tool mode 43: a click with either button puts the 3D cursor on the picked point (its centre,
// bottom or top face there, optionally turned to the face's normal); typed centres apply when
// the tool ends. A double click acts as OK; Cancel restores the cursor. Nothing is recorded for
// undo.
class NaSet3DCursorPositionHandler : public Na3DViewHandler {
public:
    explicit NaSet3DCursorPositionHandler(Na3DViewManager* manager);
    ~NaSet3DCursorPositionHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSet3DCursorPositionDlg* dialog() const { return m_dialog; }

private:
    void pick(const QPoint& point, Na3DView* view);

    Na3DViewManager* m_manager;
    QPointer<NaSet3DCursorPositionDlg> m_dialog;
};
