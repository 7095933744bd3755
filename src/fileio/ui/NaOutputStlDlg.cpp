/*
 * Asks for one of two forms and, on OK, stores the checked row before the base class closes the
 * dialog.
 */
#include "fileio/ui/NaOutputStlDlg.h"

NaOutputStlDlg::NaOutputStlDlg(QWidget* parent)
    : NaRadioChoiceDlg(QStringLiteral("ファイルの形式"),
                       {QStringLiteral("バイナリ形式"), QStringLiteral("テキスト(ASCII)形式")}, 0,
                       parent) {}

void NaOutputStlDlg::accept() {
    m_format = checkedIndex();
    QDialog::accept();
}
