#pragma once

#include <functional>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The modeless dialog of the loft tool ("ロフト"): the number of curves chosen, the closed-surface
// check (remembered for the rest of the run, stored at every OK), "完了", "前へ", "次へ" and
// "ｷｬﾝｾﾙ". The tool owns it and keeps the buttons' states.
class NaLoftDlg : public NaGenerateToolDlg {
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

    QLineEdit* countEdit;
    QCheckBox* closedCheck;
    QPushButton* previousButton;
    QPushButton* nextButton;

public slots:
    void accept() override;

private:
    int m_count = 0;
};
