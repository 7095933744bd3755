#pragma once

#include <functional>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class QComboBox;
class QPushButton;
class QRadioButton;

// The panel of the control-point move tool ("制御点の移動"): plain point moves or moves with
// falloff ("大域変形") with the cylinder's radius, axis length and profiles, the move of the
// current selection in the current user coordinate system with Apply and "0", and "選択解除".
class NaMoveCPointParamDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMoveCPointParamDlg(Na3DViewManager* manager);
    ~NaMoveCPointParamDlg() override;

    void enableMoveEdits(bool on);
    // The selection's move (user system) in the fields.
    void showMove(const Na3DPoint& ucsMove);
    // False with a message when a field holds no number, or a cylinder size is below 1e-6.
    bool readFields();

    bool falloff() const { return m_mode == 1; }
    double radius() const { return m_radius; }
    double axisLength() const { return m_axisLength; }
    int radialProfile() const { return m_radial; }
    int axialProfile() const { return m_axial; }
    const Na3DPoint& typedMove() const { return m_typed; }

    Na3DViewInputEdit* moveEdit(int axis) const { return m_edits[axis]; }
    QRadioButton* modeButton(int mode) const { return m_modes[mode]; }

    std::function<void()> onApply;
    std::function<void()> onZero;
    std::function<void()> onDeselect;

private:
    Na3DViewInputEdit* m_edits[5];
    QRadioButton* m_modes[2];
    QComboBox* m_profiles[2];
    QPushButton* m_apply = nullptr;
    int m_mode = 0;
    double m_radius = 10, m_axisLength = 10;
    int m_radial = 0, m_axial = 0;
    Na3DPoint m_typed{0, 0, 0};
};
