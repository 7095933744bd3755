#pragma once

#include <QDialog>

class QRadioButton;

// Dialog 336 "ファイルの形式": binary or text STL. Every export builds a new one, so binary is
// chosen each time.
class NaOutputStlDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaOutputStlDlg(QWidget* parent = nullptr);

    // 0: binary, 1: text (ASCII). Read after OK.
    int m_format = 0;

    QRadioButton* button(int index) const { return m_buttons[index]; }

public slots:
    void accept() override;

private:
    QRadioButton* m_buttons[2];
};
