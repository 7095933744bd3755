#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

// The panel of the rotation axis tool ("回転軸を指定"): the axis in the current user coordinate
// system, typed, picked by two clicks, or taken from the 3D cursor's Z axis.
class NaRotateByMouseIndicateDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaRotateByMouseIndicateDlg(Na3DViewManager* manager);

    // Shows a world direction in the user system.
    void setDirection(const Na3DPoint& world);
    // The fields as a world direction; false when a field holds no number.
    bool getDirection(Na3DPoint& world) const;
    void takeCursorAxis();
    // OK: a usable axis ends the tool; a zero axis is refused and the panel stays.
    void ok();

    bool accepted = true;
    Na3DViewInputEdit* edit(int axis) const { return m_edits[axis]; }

private:
    Na3DViewInputEdit* m_edits[3];
};

// Whether a direction can serve as a rotation axis: finite and not the zero vector (its length
// does not matter).
bool naUsableRotationAxis(const Na3DPoint& axis);
