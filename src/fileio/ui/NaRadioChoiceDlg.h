#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QRadioButton;

// A small modal dialog of one choice: a column of radio buttons beside the OK and ｷｬﾝｾﾙ buttons
// (the output-form dialogs of the exports).
class NaRadioChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // `initial` outside the choices checks the first one.
    NaRadioChoiceDlg(const QString& title, const QStringList& choices, int initial,
                     QWidget* parent = nullptr);

    // The index of the checked button.
    int checkedIndex() const;
    QRadioButton* button(int index) const { return m_buttons[index]; }

private:
    std::vector<QRadioButton*> m_buttons;
};
