/*
 * Builds the button pair that metaball dialogs share; the clicks reach the virtual accept and
 * reject, so a dialog's own accept still makes its checks.
 */
#include "figures/metaball/ui/NaMetaDialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void naAddMetaOkCancel(QDialog* dialog, QBoxLayout* row) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
}
