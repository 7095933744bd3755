#pragma once

#include "tools/add/ui/NaFieldDialog.h"

class QCheckBox;
class QPushButton;

// What the two animation setting dialogs share: the closing rows "アニメーションの繰り返し" and
// "動画の保存" with "詳細...", which opens the output settings of the recorded frames.
class NaMovieSetupDlg : public NaFieldDialog {
    Q_OBJECT
public:
    QPushButton* detailsButton() const { return m_details; }

protected:
    using NaFieldDialog::NaFieldDialog;

    // Adds the repeat box (1422) and the save box (1423) with "詳細..." (1424) to the body, then
    // the body and the OK/Cancel row to the dialog. Returns the save box.
    QCheckBox* addMovieRows(int& repeat, int& saveMovie);
    virtual void onDetails() = 0;

    QPushButton* m_details = nullptr;
};
