#pragma once

#include "fileio/ui/NaRadioChoiceDlg.h"

// Dialog 336 "ファイルの形式": binary or text STL. Every export builds a new one, so binary is
// chosen each time.
class NaOutputStlDlg : public NaRadioChoiceDlg {
    Q_OBJECT
public:
    explicit NaOutputStlDlg(QWidget* parent = nullptr);

    // 0: binary, 1: text (ASCII). Read after OK.
    int m_format = 0;

public slots:
    void accept() override;
};
