#pragma once

#include "fileio/ui/NaRadioChoiceDlg.h"

// The choice of the hidden-line command last made since the program started: 0 copies the
// drawing to the clipboard, 1 saves it to a file. Not kept between runs.
extern int lastHideLinesOutput;

// Dialog 363 "陰線処理": where the hidden-line drawing goes. It opens with the last choice made
// (the clipboard the first time); OK stores the choice back.
class NaHideLinesDlg : public NaRadioChoiceDlg {
    Q_OBJECT
public:
    explicit NaHideLinesDlg(QWidget* parent = nullptr);

    // 0: clipboard, 1: file. Read after OK.
    int m_output = 0;

public slots:
    void accept() override;
};
