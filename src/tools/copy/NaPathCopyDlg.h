#pragma once

#include "navigation/ui/NaToolDialog.h"
#include "tools/copy/NaCopyMath.h"

class NaPathCopyHandler;
class QCheckBox;
class QLabel;
class QPushButton;

// The dialog of the copy along a path ("経路に沿った複製"): the copy count, "中心を合わせる"
// (copies also at the start, placed by their centre: "+1" shows beside the count), the twist at
// the end of the path in degrees and the scale there. OK copies along the selected segments and
// polylines and ends the tool; without one it says so and stays. The values of the last OK that
// read are remembered until the program ends.
class NaPathCopyDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaPathCopyDlg(Na3DViewManager* manager, NaPathCopyHandler* handler);

    void OnMatchCentre();
    void OnOK();
    void OnCancel();
    void detachHandler() { m_handler = nullptr; }

    NaCopyMath::PathCopyValues values;

    Na3DViewInputEdit* countEdit() const { return m_count; }
    Na3DViewInputEdit* twistEdit() const { return m_twist; }
    Na3DViewInputEdit* scaleEdit() const { return m_scale; }
    QCheckBox* matchCentreBox() const { return m_match; }
    QLabel* plusOne() const { return m_plusOne; }
    QPushButton* okButton() const { return m_ok; }

    // What the next dialog starts from.
    static NaCopyMath::PathCopyValues remembered();

private:
    bool takeFields();
    void showFields();

    NaPathCopyHandler* m_handler;
    Na3DViewInputEdit* m_count;
    Na3DViewInputEdit* m_twist;
    Na3DViewInputEdit* m_scale;
    QCheckBox* m_match;
    QLabel* m_plusOne;
    QPushButton* m_ok;
};
