#pragma once

#include <QPointer>
#include <cstdint>

#include "navigation/ui/NaSet3DCursorPositionByTwoPointsDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// Tool mode 44: two left clicks give the 3D cursor's Z axis (a rubber line follows the mouse
// from the first point; a right click takes it back); the cursor's centre is their midpoint and
// its height their distance. The points in the dialog apply when the tool ends; Cancel restores
// the cursor. A double click acts as OK. Nothing is recorded for undo.
class NaSet3DCursorPositionByTwoPointsHandler : public Na3DViewHandler {
public:
    explicit NaSet3DCursorPositionByTwoPointsHandler(Na3DViewManager* manager);
    ~NaSet3DCursorPositionByTwoPointsHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSet3DCursorPositionByTwoPointsDlg* dialog() const { return m_dialog; }
    bool hasRubberLine() const { return m_line != 0; }

private:
    void removeLine();

    Na3DViewManager* m_manager;
    QPointer<NaSet3DCursorPositionByTwoPointsDlg> m_dialog;
    uintptr_t m_line = 0;
    Na3DView* m_lineView = nullptr;
};
