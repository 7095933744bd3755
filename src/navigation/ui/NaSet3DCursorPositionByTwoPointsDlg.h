#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaCursorSnapshot.h"
#include "navigation/ui/NaToolDialog.h"

// The dialog of the two-point tool ("二点による三次元カーソルの位置指定"): the two points (current
// user coordinate system) between which the cursor's Z axis runs; the cursor's centre is their
// midpoint and its height their distance. OK refuses two equal points.
class NaSet3DCursorPositionByTwoPointsDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaSet3DCursorPositionByTwoPointsDlg(Na3DViewManager* manager);

    // The cursor from the two points shown; false (cursor unchanged) for equal points.
    bool applyPoints();
    // Flips which point the next click sets; the focus goes to that point's X edit.
    void togglePoint();
    void restoreInitialState();

    void readFields();
    void writeFields();

    float first[3] = {0, 0, 0};
    float second[3] = {0, 0, 0};
    bool notCancelled = true;
    bool awaitingFirst = true;

    Na3DViewInputEdit* firstEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* secondEdit(int axis) const { return m_edits[3 + axis]; }

private:
    NaCursorSnapshot m_initial;
    Na3DViewInputEdit* m_edits[6];
};
