#include "fileio/ui/NaOutputStlDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

NaOutputStlDlg::NaOutputStlDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ファイルの形式"));
    auto* layout = new QHBoxLayout(this);
    auto* choices = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    m_buttons[0] = new QRadioButton(QStringLiteral("バイナリ形式"), this);
    m_buttons[1] = new QRadioButton(QStringLiteral("テキスト(ASCII)形式"), this);
    for (int i = 0; i < 2; ++i) {
        group->addButton(m_buttons[i], i);
        choices->addWidget(m_buttons[i]);
    }
    m_buttons[0]->setChecked(true);
    layout->addLayout(choices);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NaOutputStlDlg::accept() {
    m_format = m_buttons[1]->isChecked() ? 1 : 0;
    QDialog::accept();
}
