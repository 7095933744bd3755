#pragma once

#include "tools/transform/NaMoveCPointArrangeDlg.h"

// The panel of the control-point tool's arranging on a plane ("制御点を平面上に整列"): the plane
// through three points, fitted to the selection ("平面の自動決定"), across a coordinate axis at
// the selection's largest, smallest or mean coordinate ("最大", "最小", "平均"), typed, or picked
// with three clicks; OK moves every selected point to its projection on the plane. Each use
// starts from three zero points; the collapsed state carries over while the program runs.
class NaMoveCPointArrangeOnPlaneDlg : public NaMoveCPointArrangeDlg {
    Q_OBJECT
public:
    NaMoveCPointArrangeOnPlaneDlg(Na3DViewManager* manager, NaMoveCPointSession* session);
    ~NaMoveCPointArrangeOnPlaneDlg() override;

    // The automatic fit; the fields stay when no plane can be fitted.
    void fitPlane();
    // Across axis 0, 1 or 2 at the selection's largest (0), smallest (1) or mean (2)
    // coordinate.
    void acrossAxis(int axis, int which);
    void showPreview() override;
    void arrange() override;
};
