/*
 * Runs a modal prompt around one edit field. The public `value` is the only channel to the caller:
 * exec() copies it into the field before the event loop starts, and accept() copies the field
 * back.
 */
#include "app/NaInputStringDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"

NaInputStringDlg::NaInputStringDlg(const QString& title, const QString& prompt, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLineEdit(prompt, this);
    // Read-only and frameless, the line edit looks like a label, yet its text can still be
    // selected.
    prompt_->setReadOnly(true);
    prompt_->setFrame(false);
    edit_ = new Na3DViewInputEdit(this);
    edit_->setValueKind(NaInputEditLogic::Text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(prompt_);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
}

int NaInputStringDlg::exec() {
    edit_->setText(value);
    edit_->selectAll();
    return QDialog::exec();
}

void NaInputStringDlg::accept() {
    // Taken before the base call, which ends the modal loop.
    value = edit_->text();
    QDialog::accept();
}
