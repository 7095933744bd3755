#pragma once

#include <functional>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class Na3DViewInputEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// The modeless dialog of the extend lines tool ("線の延長"): the distance (or, for an arc end,
// the angle in degrees) of the grabbed end from where it was grabbed, "適用" and "閉じる".
class NaExtendLinesDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaExtendLinesDlg();
    ~NaExtendLinesDlg() override;

    // Shows v and makes it the total and the step of Apply.
    void setValue(double v);
    void enableInput(bool angle);
    // Mode 1: the end goes to the surface under the mouse at the release ("延長先の面を指定").
    bool planeMode() const;

    std::function<void(double)> apply;
    std::function<void()> modeChanged;

    QLabel* valueLabel;
    Na3DViewInputEdit* valueEdit;
    QPushButton* applyButton;
    QPushButton* closeButton;
    QRadioButton* dragRadio;
    QRadioButton* planeRadio;

private:
    double m_total = 0, m_step = 0;
};
