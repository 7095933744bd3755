/*
 * Gives the add dialogs their common frame and the fixed course of OK. A derived constructor fills
 * body() and then calls finishLayout, which stacks colour row, body and buttons and shows the
 * field values. From then on accept drives the hooks check, remember and build.
 */
#include "tools/add/ui/NaAddDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewmanager/Na3DViewManager.h"

NaAddDialog::NaAddDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                         ColourRow colourRow, bool rememberBox, QWidget* parent)
    : NaFieldDialog(document, manager, title, colourRow, parent) {
    if (rememberBox) {
        m_remember = new QCheckBox(QStringLiteral("設定の保存"), this);
        m_remember->setObjectName(QStringLiteral("1209"));
        m_remember->setChecked(true);
    }
}

bool NaAddDialog::rememberChecked() const {
    // Without the box m_remember is null and the answer is false, so accept skips remember for
    // such a dialog.
    return m_remember && m_remember->isChecked();
}

void NaAddDialog::finishLayout() {
    if (QBoxLayout* colourRow = makeColourRow()) outer()->addLayout(colourRow);
    outer()->addLayout(body());
    auto* buttons = new QHBoxLayout;
    if (m_remember) buttons->addWidget(m_remember);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer()->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &NaAddDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NaAddDialog::reject);
    showFields();
}

void NaAddDialog::accept() {
    if (!readFields()) return;
    std::wstring message = check();
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    // Runs before build, so the settings are kept even when the figure cannot be made.
    if (rememberChecked()) remember();
    if (!build(message)) {
        if (!message.empty()) showMessage(message);
        return;
    }
    QDialog::accept();
    if (manager()) manager()->redrawViews(0);
}
