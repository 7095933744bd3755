#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QRadioButton;
class Na3DViewInputEdit;

// Dialog 196 "曲線で補間": how many segments each interpolated chain gets, as a count
// ("分割数を指定", 1 to 10000) or from a length of the vertex polygon ("パラメータで分割", above
// zero and not too short beside `figureSize`, the size of the figures it is for). Kept for the
// next opening while the program runs.
class NaBSInterpolationDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaBSInterpolationDlg(QWidget* parent = nullptr, double figureSize = 0);

    NaInterpolationOptions options() const { return m_options; }
    static NaInterpolationOptions& remembered();

    QRadioButton* modeButton(int mode) const { return m_modes[mode]; }
    Na3DViewInputEdit* countEdit() const { return m_count; }
    Na3DViewInputEdit* lengthEdit() const { return m_length; }

public slots:
    void accept() override;

private:
    void enableByMode();

    NaInterpolationOptions m_options;
    QRadioButton* m_modes[2];
    Na3DViewInputEdit* m_count;
    Na3DViewInputEdit* m_length;
};
