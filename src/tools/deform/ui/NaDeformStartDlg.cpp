#include "tools/deform/ui/NaDeformStartDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

NaDeformStartDlg::NaDeformStartDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                   const QString& title, QWidget* parent)
    : NaFieldDialog(document, manager, title, ColourRow::None, parent) {}

void NaDeformStartDlg::finishLayout(const QList<QPushButton*>& extra) {
    outer()->addLayout(body());
    auto* row = new QHBoxLayout;
    for (QPushButton* b : extra) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    outer()->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &NaDeformStartDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaDeformStartDlg::reject);
    showFields();
}

void NaDeformStartDlg::showAndAccept() {
    showFields();
    accept();
}

void NaDeformStartDlg::accept() {
    if (!readFields()) return;
    const std::wstring message = check();
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    remember();
    QDialog::accept();
}
