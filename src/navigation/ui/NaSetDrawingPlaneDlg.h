#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class NaDlgExpandButton;
class QButtonGroup;

// The dialog of the drawing-plane tool ("描画平面の基準点の移動"): whether the mouse drags the
// planes along their normal ("移動") or picks their new origin ("直接指定"), and in its full layout
// the origin in the current user coordinate system with Apply and "初期位置". The mode and the
// layout are remembered by the program.
class NaSetDrawingPlaneDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaSetDrawingPlaneDlg(Na3DViewManager* manager);
    ~NaSetDrawingPlaneDlg() override;

    // The origin in world coordinates, and setting it from world coordinates.
    Na3DPoint getPoint() const;
    void setPoint(const Na3DPoint& world);
    void readFields();
    void writeFields();
    // 0 drag, 1 pick.
    int mode() const { return m_mode; }
    void toggleCompact();

    double point[3] = {0, 0, 0};  // user system
    bool notCancelled = true;

    std::function<void()> onModeChanged;
    std::function<void()> onApply;
    std::function<void()> onInitialPosition;

    Na3DViewInputEdit* pointEdit(int axis) const { return m_edits[axis]; }

private:
    int m_mode = 0;
    bool m_compact = true;
    Na3DViewInputEdit* m_edits[3];
    QButtonGroup* m_modes;
    QWidget* m_full;
    NaDlgExpandButton* m_expand;
};
