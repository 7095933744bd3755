#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The modeless dialog of the loft tool ("ロフト"): the number of curves chosen, the closed-surface
// check (remembered for the rest of the run, stored at every OK), "完了", "前へ", "次へ" and
// "ｷｬﾝｾﾙ". The tool owns it and keeps the buttons' states.
class NaLoftDlg : public QDialog {
    Q_OBJECT
public:
    NaLoftDlg();

    static bool& rememberedClosed();
    bool isClosed() const;
    void setCount(int count);
    int count() const { return m_count; }

    std::function<void()> finish;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void()> close;

    QLineEdit* countEdit;
    QCheckBox* closedCheck;
    QPushButton* okButton;
    QPushButton* previousButton;
    QPushButton* nextButton;
    QPushButton* cancelButton;

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int m_count = 0;
};
