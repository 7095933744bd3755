#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

// The panel of the two-point move ("選択された図形の移動（二点で指定）"): the base point and either
// its target or the move, in the current user coordinate system, and whether the figures turn so
// that the surface at the base point lies face to face on the surface at the target.
class NaMoveObjectsByTwoPointsDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMoveObjectsByTwoPointsDlg(Na3DViewManager* manager);
    ~NaMoveObjectsByTwoPointsDlg() override;

    // World points: the base (the target follows it) and the target.
    void setBasePoint(const Na3DPoint& world);
    void setTargetPoint(const Na3DPoint& world);
    Na3DPoint getBasePoint() const;
    Na3DPoint getTargetPoint() const;
    void showPoints();
    void switchPointInput() { baseNext = !baseNext; }
    // 0 shows the target, 1 the move.
    void setDisplayChoice(int choice);
    int displayChoice() const { return m_display; }
    bool alignNormals() const;
    // OK: refuses a target equal to the base (or a zero move) with a message and stays open.
    void ok();

    Na3DPoint baseNormal{0, 0, 1};
    Na3DPoint targetNormal{0, 0, 1};
    // Whether each normal came from a pick (a typed point only has the default normal).
    bool baseNormalPicked = false;
    bool targetNormalPicked = false;
    bool baseNext = true;
    bool accepted = true;

    Na3DViewInputEdit* baseEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* secondEdit(int axis) const { return m_edits[3 + axis]; }
    QCheckBox* alignBox() const { return m_align; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readFields(double out[6]) const;

    Na3DViewInputEdit* m_edits[6];
    double m_shown[6] = {0, 0, 0, 0, 0, 0};
    Na3DPoint m_base{0, 0, 0};    // user system
    Na3DPoint m_target{0, 0, 0};  // user system
    int m_display = 0;
    QGroupBox* m_secondGroup = nullptr;
    QRadioButton* m_radios[2];
    QCheckBox* m_align = nullptr;
};
