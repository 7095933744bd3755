#pragma once

#include "navigation/NaCursorMath.h"
#include "navigation/ui/NaToolDialog.h"

class QCheckBox;

// The dialog of the cursor resize tool ("三次元カーソルの拡大/縮小"): the cursor's three sizes,
// Apply (which repeats its step when pressed again without edits), "0" back to the sizes at
// opening, and the cube mode ("立方体") in which all three follow the X size; the program
// remembers the cube mode. Drags stop the sizes at 0; typed sizes of 0 or less are refused.
class NaExRd3DCursorDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaExRd3DCursorDlg(Na3DViewManager* manager);
    ~NaExRd3DCursorDlg() override;

    // Sizes := initial + delta (each at least 0; all the X size in cube mode), given to the
    // cursor and shown; unless `keep` the Apply references follow.
    void setSizeDelta(double dx, double dy, double dz, bool keep);
    void getSizeDelta(double& dx, double& dy, double& dz) const;
    void apply();
    void cubeToggled();
    void reset();
    // Typed sizes of 0 or less are refused with a message (false).
    bool checkSizes();

    void readFields();
    void writeFields();
    bool isCube() const;

    float sizes[3] = {0, 0, 0};
    bool notCancelled = true;

    Na3DViewInputEdit* sizeEdit(int axis) const { return m_edits[axis]; }
    QCheckBox* cubeCheck() const { return m_cube; }

private:
    void ok();
    std::array<double, 3> shown() const { return {sizes[0], sizes[1], sizes[2]}; }

    std::array<double, 3> m_initial{};
    std::array<double, 3> m_current{};
    NaCursorMath::NaApplyRepeat<3> m_repeat;
    Na3DViewInputEdit* m_edits[3];
    QCheckBox* m_cube;
};
