#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class NaCopyToVertexHandler;
class QPushButton;
class QRadioButton;

// The dialog of the copy onto vertices ("頂点の位置に複製"): the base of the copied figures that
// goes onto each vertex ("下", "中心", "上" of their box) and the direction their Z axis turns to,
// in the current user coordinate system ("三次元カーソルのＺ軸" takes the 3D cursor's). OK copies
// onto the vertices of the selected figures and ends the tool; without one it says so and stays.
// Closing the dialog cancels. The base and the direction are remembered until the program ends.
class NaCopyToVertexDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaCopyToVertexDlg(Na3DViewManager* manager, NaCopyToVertexHandler* handler);
    ~NaCopyToVertexDlg() override;

    void OnCursorZAxis();
    void OnOK();
    void OnCancel();
    void detachHandler() { m_handler = nullptr; }
    void storeRemembered();

    float direction[3] = {0, 0, 1};
    int base = 0;  // 0 "下", 1 "中心", 2 "上"

    Na3DViewInputEdit* directionEdit(int axis) const { return m_edits[axis]; }
    QRadioButton* baseButton(int index) const { return m_base[index]; }
    QPushButton* okButton() const { return m_ok; }

private:
    bool takeFields();
    void showFields();

    NaCopyToVertexHandler* m_handler;
    Na3DViewInputEdit* m_edits[3];
    QRadioButton* m_base[3];
    QPushButton* m_ok;
};
