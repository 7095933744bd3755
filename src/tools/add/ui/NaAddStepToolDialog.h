#pragma once

#include <string>

#include "tools/add/ui/NaAddToolDialog.h"

class Na3DViewFigureBase;

// The dialog of a tool that adds one figure per step (point, segment, triangle): "閉じる" and
// Escape end the tool, "追加" adds the figure the fields describe.
//
// The undo history is locked while the dialog lives, so that Undo reaches only the figures this
// use of the tool adds; the view manager has switched it off for the tool, and the first figure
// added switches it on again.
class NaAddStepToolDialog : public NaAddToolDialog {
    Q_OBJECT

public:
    NaAddStepToolDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                        bool collapsed);

    // Appends the figure as one undo step named `undoName` and redraws the views.
    void appendFigure(Na3DViewFigureBase* figure, const std::wstring& undoName);
    // Unlocks the history (the tool ends).
    void releaseHistory();

    bool firstAddPending = true;

public slots:
    virtual void add() = 0;
    void accept() override { endTool(); }
    void reject() override { endTool(); }

protected:
    // "閉じる" and "追加" at the head of the upper row.
    void addStepButtons();
    // Focuses the field `id` to show which point comes next, without the focus handler taking it
    // as the user's choice (m_activating is set meanwhile).
    void activate(int id);

    bool m_activating = false;

private:
    bool m_locked = false;
};
