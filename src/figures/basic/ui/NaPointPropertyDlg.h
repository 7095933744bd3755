#pragma once

#include "figures/basic/NaPointProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "点の属性": colour or material, position (X, Y, Z in the current user coordinate system) and
// "レンダリング時の半径：" of the selected point figures.
class NaPointPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaPointPropertyDlg(NaPointProperties& values, CTalvixDoc* document, QWidget* parent = nullptr);
};
