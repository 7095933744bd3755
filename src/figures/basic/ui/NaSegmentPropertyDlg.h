#pragma once

#include "figures/basic/NaSegmentProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "線分の属性": colour or material, "始点" and "終点" (current user coordinate system),
// "レンダリング時の半径：" and the statistics of the selected segment figures.
class NaSegmentPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaSegmentPropertyDlg(NaSegmentProperties& values, CTalvixDoc* document,
                         QWidget* parent = nullptr);
};
