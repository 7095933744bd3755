#pragma once

#include "tools/transform/NaMoveCPointArrangeDlg.h"

// The panel of the control-point tool's arranging on a line ("制御点を直線上に整列"): the line
// through two points, fitted to the selection ("直線の自動決定"), parallel to a coordinate axis
// through the selection's mean and across its extent ("X", "Y", "Z"), typed, or picked with two
// clicks; OK moves every selected point to its foot on the line. The two points and the
// collapsed state carry over to the next use while the program runs.
class NaMoveCPointArrangeOnLineDlg : public NaMoveCPointArrangeDlg {
    Q_OBJECT
public:
    NaMoveCPointArrangeOnLineDlg(Na3DViewManager* manager, NaMoveCPointSession* session);
    ~NaMoveCPointArrangeOnLineDlg() override;

    // The automatic fit; the fields stay when no line can be fitted.
    void fitLine();
    void alongAxis(int axis);
    void showPreview() override;
    void arrange() override;
};
