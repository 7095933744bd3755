#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

// The dialog of the eye-and-direction tool ("視点位置を指定"): the eye point and the vector to the
// point looked at, in the current user coordinate system. Which of the two the next click sets
// follows the focus of the edits. OK refuses a zero vector.
class NaSetViewpointWithPosAndVDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaSetViewpointWithPosAndVDlg(Na3DViewManager* manager, const Na3DPoint& eye,
                                 const Na3DPoint& direction);

    float eye[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    bool accepted = true;
    bool nextClickSetsEye = true;

    void writeFields();
    void readFields();
    // Flips which point the next click sets; the focus goes to that point's X edit.
    void toggleInput();

    Na3DViewInputEdit* eyeEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* directionEdit(int axis) const { return m_edits[3 + axis]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Na3DViewInputEdit* m_edits[6];
};
