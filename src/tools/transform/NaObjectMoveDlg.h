#pragma once

#include <memory>
#include <vector>

#include "navigation/ui/NaToolDialog.h"
#include "tools/transform/NaObjectMoveState.h"

class NaDlgExpandButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

// The panel of the move/rotate tool ("図形の移動/回転"): total move, total rotation (degrees) and
// rotation centre in the current user coordinate system, Apply (which repeats the last step when
// pressed again without edits), the "0" buttons, the centre choice and the given-centre mode.
// Destroying the panel commits the use as one step.
class NaObjectMoveDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaObjectMoveDlg(Na3DViewManager* manager);
    ~NaObjectMoveDlg() override;

    void setFigures(const std::vector<int>& indices);
    // Reads the nine fields into the shown values (unparsable text keeps the previous value).
    void readFields();
    void writeFields();

    void apply();
    void zeroMove();
    void zeroRotation();
    void chooseCentre(int choice);
    void setGivenCentre(bool on);
    void resetCentre();
    void setPickedCentre(const Na3DPoint& ucs);
    // A left drag by (dx, dy) pixels since the press in `view`.
    void dragMove(int dx, int dy, class Na3DView* view);
    // A rotation (radians, user system) from a right drag.
    void dragRotation(const Na3DPoint& a);

    bool picking() const { return m_picking; }
    NaObjectMoveState& state() { return m_state; }

    Na3DViewInputEdit* moveEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* rotationEdit(int axis) const { return m_edits[3 + axis]; }
    Na3DViewInputEdit* centreEdit(int axis) const { return m_edits[6 + axis]; }

    Na3DPoint shownMove{0, 0, 0};
    Na3DPoint shownRotation{0, 0, 0};  // degrees
    Na3DPoint shownCentre{0, 0, 0};

    // Applies typed but unapplied values and registers the use (once); the destructor calls it
    // too, but the tool's end calls it first so that the step is filed while the tool ends.
    void commit();

private:
    void redraw();
    void setCentreReadOnly(bool readOnly);

    NaObjectMoveState m_state;
    Na3DViewInputEdit* m_edits[9];
    QRadioButton* m_choice[2];
    QCheckBox* m_given = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_initial = nullptr;
    QWidget* m_full = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    int m_centreChoice = 0;
    bool m_picking = false;
    bool m_committed = false;
};
