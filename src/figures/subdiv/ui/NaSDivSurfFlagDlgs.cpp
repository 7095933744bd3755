/*
 * Forwards button presses to two callbacks supplied by the owner and changes no figure itself.
 * Both callbacks may be empty, in which case the press does nothing.
 */
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

NaSDivSurfFlagDlg::NaSDivSurfFlagDlg(const QString& title, const QString& setText,
                                     const QString& clearText) {
    setWindowTitle(title);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    setButton = new QPushButton(setText, this);
    clearButton = new QPushButton(clearText, this);
    // QDialog makes its push buttons auto-default, which would let Enter press one of them and
    // change the flag unasked.
    setButton->setAutoDefault(false);
    clearButton->setAutoDefault(false);
    row->addWidget(setButton);
    row->addWidget(clearButton);
    layout->addLayout(row);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setAutoDefault(false);
    layout->addWidget(closeButton);
    setButton->setEnabled(false);
    clearButton->setEnabled(false);
    connect(setButton, &QPushButton::clicked, this, [this] {
        if (apply) apply(true);
    });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        if (apply) apply(false);
    });
    connect(closeButton, &QPushButton::clicked, this, &NaSDivSurfFlagDlg::accept);
}

// The base class is not called, so the dialog does not hide itself; ending the tool is left to the
// callback.
void NaSDivSurfFlagDlg::accept() {
    if (close) close();
}

void NaSDivSurfFlagDlg::reject() {
    if (close) close();
}
