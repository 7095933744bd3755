#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

// The dialog of the target-point tool ("注視点の設定"): the point the views look at, in the current
// user coordinate system, with Apply. OK applies and ends the tool; Cancel ends it putting the
// target back where the tool found it.
class NaSetViewpointPosDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaSetViewpointPosDlg(Na3DViewManager* manager, const Na3DPoint& targetUcs);

    float x = 0, y = 0, z = 0;
    bool accepted = true;

    void writeFields();
    void readFields();
    // The fields converted to world coordinates become the shared view centre.
    void applyTarget();
    // A picked point (world) shown in the fields, with a red marker in every view.
    void pickPoint(const Na3DPoint& world);

    Na3DViewInputEdit* coordinateEdit(int axis) const { return m_edits[axis]; }

private:
    Na3DViewInputEdit* m_edits[3];
};
