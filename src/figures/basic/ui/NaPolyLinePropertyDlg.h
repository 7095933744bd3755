#pragma once

#include "figures/basic/NaPolyLineProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "ポリラインの属性": colour or material, "頂点を描画", "レンダリング時の半径：" and the
// statistics of the selected polylines.
class NaPolyLinePropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaPolyLinePropertyDlg(NaPolyLineProperties& values, CTalvixDoc* document,
                          QWidget* parent = nullptr);
};
