/*
 * Routes the ways of ending a tool dialog into the virtual accept and reject, which call `close`
 * and leave the window itself open.
 */
#include "tools/generate/ui/NaGenerateToolDlg.h"

#include <QCloseEvent>
#include <QPushButton>

#include "app/NaDlgExpandButton.h"

NaGenerateToolDlg::NaGenerateToolDlg(const QString& title) {
    setWindowTitle(title);
}

void NaGenerateToolDlg::makeOkCancel(const QString& okText) {
    okButton = new QPushButton(okText, this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    // The slots are virtual, so a click reaches the override of a derived dialog.
    connect(okButton, &QPushButton::clicked, this, &NaGenerateToolDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &NaGenerateToolDlg::reject);
}

void NaGenerateToolDlg::showLowerPart(QWidget* lower, NaDlgExpandButton* button, bool collapsed) {
    lower->setVisible(!collapsed);
    button->setExpanded(!collapsed);
    button->setText(collapsed ? QStringLiteral(">>") : QStringLiteral("<<"));
    adjustSize();
}

void NaGenerateToolDlg::accept() {
    if (close) close();
}

void NaGenerateToolDlg::reject() {
    if (close) close();
}

// Ignoring the event keeps Qt from closing the window; reject then lets the owner end the tool.
void NaGenerateToolDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}
