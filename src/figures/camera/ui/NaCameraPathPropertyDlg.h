#pragma once

#include <string>

#include "figures/basic/ui/NaPropertyDialog.h"

class Na3DViewInputEdit;

// "カメラ経路の属性": the path's name (refused when empty) and, under "その他：", its key count and
// length, read-only.
class NaCameraPathPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaCameraPathPropertyDlg(const std::wstring& name, const std::wstring& information,
                            QWidget* parent = nullptr);

    std::wstring name;
    std::wstring information;

    Na3DViewInputEdit* nameEdit() const { return m_nameEdit; }

private:
    Na3DViewInputEdit* m_nameEdit;
};
