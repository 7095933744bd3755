#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class QButtonGroup;
class QCheckBox;

// The dialog of the clicking tool ("三次元カーソルの位置を直接指定"): the cursor's centre in the
// current user coordinate system, whether the cursor turns to the picked face's normal, and
// which of its faces (centre, bottom, top) goes on the picked point. The check box and the base
// are remembered by the program.
class NaSet3DCursorPositionDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaSet3DCursorPositionDlg(Na3DViewManager* manager);
    ~NaSet3DCursorPositionDlg() override;

    // A picked point and its unit normal (world); the cursor is placed from them.
    void setReferencePoint(const Na3DPoint& point, const Na3DPoint& normal);
    void placeCursor();
    void restoreInitialState();

    void readFields();
    void writeFields();
    // 0 centre, 1 bottom face, 2 top face.
    int base() const;
    void setBase(int base);
    bool alignsToNormal() const;

    float center[3] = {0, 0, 0};
    bool notCancelled = true;

    Na3DViewInputEdit* centerEdit(int axis) const { return m_edits[axis]; }
    QCheckBox* normalCheck() const { return m_normal; }

private:
    Na3DPoint m_initialCenter;
    double m_initialAngles[3] = {0, 0, 0};
    Na3DPoint m_reference;
    double m_normalAngles[3] = {0, 0, 0};
    Na3DViewInputEdit* m_edits[3];
    QCheckBox* m_normal;
    QButtonGroup* m_base;
};
