#pragma once

#include "navigation/ui/NaToolDialog.h"
#include "tools/deform/NaFFDInput.h"

class NaFFDHandler;
class QPushButton;

// The modeless panel 252 "枠変形" of the lattice tool: how far the selected lattice vertices
// moved ("移動量", in the current user coordinate system), "適用" to move them to a typed total
// (repeating the last step when nothing was edited), "0" to put them back where they stood at
// the last press on vertices or rectangle selection, "閉じる" (and Enter, Escape) to end the
// tool. The move fields and "適用" are enabled only while vertices are selected.
class NaFFDDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaFFDDlg(NaFFDHandler* handler, Na3DViewManager* manager);

    // A world displacement shown as the total (and the step of the next "適用").
    void showMoveVector(const Na3DPoint& world);
    void enableMoveInput(bool on);

    void onApply();
    void onZero();
    // The handler is going: the panel acts on nothing any more.
    void detach();

    Na3DViewInputEdit* moveEdit(int axis) const { return m_edits[axis]; }
    bool moveInputEnabled() const;

    NaFFDInput::MoveValues values;

private:
    bool readFields();
    void showFields();

    NaFFDHandler* m_handler;
    Na3DViewInputEdit* m_edits[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_apply = nullptr;
};
