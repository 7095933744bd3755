#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

// The panel of the three-point rotation ("図形の回転（三点で指定）"): the centre, the axis and the
// angle in degrees, in the current user coordinate system, clicked or typed.
class NaRotObjectsBy3PointsDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaRotObjectsBy3PointsDlg(Na3DViewManager* manager);

    // Store only; showFields shows them.
    void setCentre(const Na3DPoint& world);
    void setAxis(const Na3DPoint& world);
    Na3DPoint getCentre() const;
    Na3DPoint getAxis() const;
    void showFields();
    // Reads the seven fields; false (values kept) when one holds no number.
    bool readFields();
    // OK: refuses a zero axis or a zero angle with a message and stays open.
    void ok();

    double angle = 0;  // degrees
    bool accepted = true;

    Na3DViewInputEdit* centreEdit(int k) const { return m_edits[k]; }
    Na3DViewInputEdit* axisEdit(int k) const { return m_edits[3 + k]; }
    Na3DViewInputEdit* angleEdit() const { return m_edits[6]; }

private:
    Na3DViewInputEdit* m_edits[7];
    Na3DPoint m_centre{0, 0, 0};  // user system
    Na3DPoint m_axis{0, 0, 0};    // user system
};
