/*
 * Appends a right-aligned OK and Cancel row to a dialog's layout and connects the buttons to the
 * dialog.
 */
#include "animation/ui/NaOkCancelRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

QPushButton* naAddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& cancelText) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // accept is virtual, so a dialog that overrides it gets its own checks run before closing.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}
