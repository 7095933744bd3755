#pragma once

#include "figures/basic/NaTriangleProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

// "三角形の属性": colour or material, "第１点", "第２点", "第３点" (current user coordinate
// system) and the statistics of the selected triangle figures.
class NaTrianglePropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaTrianglePropertyDlg(NaTriangleProperties& values, CTalvixDoc* document,
                          QWidget* parent = nullptr);
};
