/*
 * Opens with the last accepted output selected and stores a new one only in accept, so cancelling
 * leaves it unchanged.
 */
#include "fileio/ui/NaHideLinesDlg.h"

int lastHideLinesOutput = 0;

NaHideLinesDlg::NaHideLinesDlg(QWidget* parent)
    : NaRadioChoiceDlg(QStringLiteral("陰線処理"),
                       {QStringLiteral("クリップボードにコピー"), QStringLiteral("ファイルに保存")},
                       lastHideLinesOutput, parent),
      m_output(checkedIndex()) {}

void NaHideLinesDlg::accept() {
    // Replaces the initial selection taken in the constructor.
    m_output = checkedIndex();
    lastHideLinesOutput = m_output;
    QDialog::accept();
}
