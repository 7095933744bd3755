#pragma once

#include "figures/basic/NaHFieldProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "高さマップの属性": colour or material, "編集画面で面を描画", "滑らかに描画", "原点", "大きさ",
// "傾き（回転角度）" and the statistics of the selected height fields.
class NaHFieldPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaHFieldPropertyDlg(NaHFieldProperties& values, CTalvixDoc* document,
                        QWidget* parent = nullptr);
};
