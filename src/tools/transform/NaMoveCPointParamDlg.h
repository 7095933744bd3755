#pragma once

#include <functional>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"
#include "tools/transform/NaTransformMath.h"

class NaDlgExpandButton;
class NaIconButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The panel of the control-point move tool ("制御点の移動"): plain point moves or moves with
// falloff ("大域変形") with the cylinder's radius, axis length and profiles and its sizing by a
// drag ("範囲の指定"); moving onto a picked point ("指定の点に移動"); the move of the current
// selection, or the position of its first point ("座標表示"), in the current user coordinate
// system with Apply and "0"; "選択解除"; the buttons that switch to scaling and to arranging on
// a plane or a line, and gathering. The falloff part collapses behind ">>". The animated form
// ("制御点の移動（アニメーション）") adds moving the selection along its move paths and deleting
// them, both enabled while a selected point has a path.
//
// The panel only asks its tool through the callbacks; what Apply, "0" and the display do with
// the fields is NaTransformMath::ControlPointTyping.
class NaMoveCPointParamDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMoveCPointParamDlg(Na3DViewManager* manager, bool animated = false);
    ~NaMoveCPointParamDlg() override;

    // X, Y, Z and "適用".
    void enableMoveEdits(bool on);
    // The selection's move and its first point's position (world) in the fields; a repeated
    // Apply then repeats this move.
    void showMove(const Na3DPoint& move, const Na3DPoint& position);
    // The buttons that need a selection (one point, or two for gathering, or a point with a move
    // path in the animated form); "0" goes off.
    void updateButtons(int selected);
    // The shown move differs from zero.
    bool hasMove() const { return m_typing.hasMove(); }
    // Reads every field; false with a message when one holds no number. A cylinder size below
    // 1e-6 is taken as 1e-6.
    bool readFields();

    bool falloff() const { return m_mode == 1; }
    double radius() const { return m_radius; }
    double axisLength() const { return m_axisLength; }
    int radialProfile() const { return m_radial; }
    int axialProfile() const { return m_axial; }
    bool rangeMode() const { return m_rangeMode; }
    void setRangeMode(bool on);
    bool targetMode() const { return m_targetMode; }
    bool showsCoordinates() const { return m_showCoordinates; }
    bool collapsed() const { return m_collapsed; }
    // The sizes a sizing drag gives, shown at once.
    void setFalloffSize(double axisLength, double radius);
    const NaTransformMath::ControlPointTyping& typing() const { return m_typing; }

    // The buttons' actions (also what the buttons run).
    void apply();
    void reset();
    void deselect();
    void setMode(int mode);
    void setShowCoordinates(bool on);
    void toggleCollapsed();

    Na3DViewInputEdit* moveEdit(int axis) const { return m_edits[axis]; }
    QRadioButton* modeButton(int mode) const { return m_modes[mode]; }

    // The tool behind the panel: the selection's whole move (world) to apply, the selection
    // to end, a sub-mode to switch to, gathering, and a prompt to refresh.
    std::function<void(const Na3DPoint& worldMove)> onApplyMove;
    std::function<void()> onDeselect;
    std::function<void(int)> onSubmode;
    std::function<void()> onGather;
    std::function<void()> onPromptChanged;
    // The animated form: whether a selected point has a move path, and the two path buttons.
    std::function<bool()> selectionHasPaths;
    std::function<void()> onMoveByPaths;
    std::function<void()> onDeletePaths;

    bool animated() const { return m_animated; }
    // The animated form's path buttons (2131, 1920); null in the plain form.
    QPushButton* moveByPathsButton() const { return m_pathButtons[0]; }
    QPushButton* deletePathsButton() const { return m_pathButtons[1]; }

private:
    void showFields();
    void enableFalloffControls();

    Na3DViewInputEdit* m_edits[5];
    QRadioButton* m_modes[2];
    QComboBox* m_profiles[2];
    QCheckBox* m_targetBox = nullptr;
    QCheckBox* m_coordinatesBox = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QGroupBox* m_moveBox = nullptr;
    QWidget* m_falloffPart = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_zero = nullptr;
    QPushButton* m_deselect = nullptr;
    NaIconButton* m_icons[4];                            // scale, plane, line, gather
    QPushButton* m_pathButtons[2] = {nullptr, nullptr};  // move by paths, delete paths
    NaDlgExpandButton* m_expand = nullptr;
    QWidget* m_falloffLabels[4];
    bool m_animated = false;
    int m_mode = 0;
    bool m_rangeMode = false;
    bool m_targetMode = false;
    bool m_showCoordinates = false;
    bool m_collapsed = true;
    double m_radius = 10, m_axisLength = 10;
    int m_radial = 0, m_axial = 0;
    NaTransformMath::ControlPointTyping m_typing;
};
