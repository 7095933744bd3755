/*
 * Shows the preview flag and the memo for editing and hands them back through two getters. The
 * getters read the widgets at the time of the call, so they return the edits even after Cancel,
 * and the caller has to look at the dialog's result before using them.
 */
#include "fileio/ui/NaSaveOptionDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "fileio/ui/NaOkCancelBox.h"

NaSaveOptionDlg::NaSaveOptionDlg(bool savePreview, const std::wstring& memo, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("NaSaveOptionDlg"));
    setWindowTitle(QStringLiteral("保存の設定"));
    auto* layout = new QVBoxLayout(this);
    preview_ = new QCheckBox(QStringLiteral("プレビュー画像を保存する"), this);
    preview_->setChecked(savePreview);
    memo_ = new QTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    // Pasted formatting is dropped, matching memo(), which returns plain text only.
    memo_->setAcceptRichText(false);
    memo_->setPlainText(QString::fromStdWString(memo));
    layout->addWidget(preview_);
    layout->addWidget(new QLabel(QStringLiteral("メモ："), this));
    layout->addWidget(memo_, 1);
    layout->addWidget(naOkCancelBox(this));
    resize(360, 260);
}

bool NaSaveOptionDlg::savePreview() const {
    return preview_->isChecked();
}

std::wstring NaSaveOptionDlg::memo() const {
    return memo_->toPlainText().toStdWString();
}
