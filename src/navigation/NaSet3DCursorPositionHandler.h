#pragma once

#include "navigation/ui/NaSet3DCursorPositionDlg.h"
#include "navigation/NaDialogToolHandler.h"

// Tool mode 43: a click with either button puts the 3D cursor on the picked point (its centre,
// bottom or top face there, optionally turned to the face's normal); typed centres apply when
// the tool ends. A double click acts as OK; Cancel restores the cursor. Nothing is recorded for
// undo.
class NaSet3DCursorPositionHandler : public NaDialogToolHandler<NaSet3DCursorPositionDlg> {
public:
    explicit NaSet3DCursorPositionHandler(Na3DViewManager* manager);
    ~NaSet3DCursorPositionHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

private:
    void pick(const QPoint& point, Na3DView* view);
};
