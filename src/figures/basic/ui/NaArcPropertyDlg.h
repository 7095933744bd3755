#pragma once

#include "figures/basic/NaArcProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "円弧の属性": colour or material, "中心", "開始方向" and "法線" (current user coordinate
// system), "半径：", "角度：" (degrees) and "レンダリング時の半径：" of the selected arcs. Leaving
// a start-direction, normal or radius field recomputes the related fields at once.
class NaArcPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaArcPropertyDlg(NaArcProperties& values, CTalvixDoc* document, QWidget* parent = nullptr);

private:
    NaArcProperties& m_values;
};
