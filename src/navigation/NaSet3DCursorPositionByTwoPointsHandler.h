#pragma once

#include <cstdint>

#include "navigation/ui/NaSet3DCursorPositionByTwoPointsDlg.h"
#include "navigation/NaDialogToolHandler.h"

// Tool mode 44: two left clicks give the 3D cursor's Z axis (a rubber line follows the mouse
// from the first point; a right click takes it back); the cursor's centre is their midpoint and
// its height their distance. The points in the dialog apply when the tool ends; Cancel restores
// the cursor. A double click acts as OK. Nothing is recorded for undo.
class NaSet3DCursorPositionByTwoPointsHandler
    : public NaDialogToolHandler<NaSet3DCursorPositionByTwoPointsDlg> {
public:
    explicit NaSet3DCursorPositionByTwoPointsHandler(Na3DViewManager* manager);
    ~NaSet3DCursorPositionByTwoPointsHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

    bool hasRubberLine() const { return m_line != 0; }

private:
    void removeLine();

    uintptr_t m_line = 0;
    Na3DView* m_lineView = nullptr;
};
