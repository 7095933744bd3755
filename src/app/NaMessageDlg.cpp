/*
 * Shows text in a modal, read-only box; `message` is copied into it at each exec(), so it must be
 * set before that call.
 */
#include "app/NaMessageDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NaMessageDlg::NaMessageDlg(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    box_ = new QPlainTextEdit(this);
    box_->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(box_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(420, 300);
}

int NaMessageDlg::exec() {
    // Set as plain text, so markup characters in the message appear literally.
    box_->setPlainText(message);
    return QDialog::exec();
}

QString NaMessageDlg::shownText() const {
    return box_->toPlainText();
}
