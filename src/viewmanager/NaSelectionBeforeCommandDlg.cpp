/*
 * Builds one of two dialogs, chosen by the constructor's flag, and reports user actions through
 * callbacks that its owner fills in. Controls of the other variant stay null, and the option
 * getters then answer 0 or false. The boxes start from the shared NaSelectionOptions, which change
 * only when storeOptions() is called. OK starts disabled, and the owner enables it when the
 * selection is sufficient.
 */
#include "viewmanager/NaSelectionBeforeCommandDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "viewmanager/NaSelectionOptions.h"

NaSelectionBeforeCommandDlg::NaSelectionBeforeCommandDlg(bool partDialog) : m_part(partDialog) {
    auto* layout = new QVBoxLayout(this);
    messageEdit = new QPlainTextEdit(this);
    messageEdit->setReadOnly(true);
    layout->addWidget(messageEdit);
    if (!m_part) {
        rectangleRadio = new QRadioButton(QStringLiteral("枠/クリックで選択"), this);
        polygonRadio = new QRadioButton(QStringLiteral("多角形で選択"), this);
        sameGroupCheck = new QCheckBox(QStringLiteral("同じグループを選択"), this);
        layout->addWidget(rectangleRadio);
        layout->addWidget(polygonRadio);
        layout->addWidget(sameGroupCheck);
        const NaSelectionOptions& o = NaSelectionOptions::figure();
        (o.selectionMode == 1 ? polygonRadio : rectangleRadio)->setChecked(true);
        sameGroupCheck->setChecked(o.sameGroup != 0);
        // The callback is tested at click time because it is still empty while the constructor
        // runs. `clicked` comes from the user and not from setChecked(), and one change of mode
        // sends it once, where `toggled` would fire for both buttons. Clicking the button already
        // chosen sends it as well, so the receiver has to compare modes.
        auto modeClicked = [this] {
            if (onModeChanged) onModeChanged();
        };
        connect(rectangleRadio, &QRadioButton::clicked, this, modeClicked);
        connect(polygonRadio, &QRadioButton::clicked, this, modeClicked);
        switchButton = new QPushButton(QStringLiteral("部分選択に\n切り替え"), this);
    } else {
        onlySelectedCheck = new QCheckBox(QStringLiteral("選択されている図形のみ"), this);
        frontOnlyCheck = new QCheckBox(QStringLiteral("表側のみ"), this);
        layout->addWidget(onlySelectedCheck);
        layout->addWidget(frontOnlyCheck);
        const NaSelectionOptions& o = NaSelectionOptions::part();
        onlySelectedCheck->setChecked(o.onlySelectedFigures != 0);
        frontOnlyCheck->setChecked(o.frontOnly != 0);
        switchButton = new QPushButton(QStringLiteral("図形選択に\n切り替え"), this);
    }
    layout->addWidget(switchButton);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    okButton->setEnabled(false);
    connect(okButton, &QPushButton::clicked, this, &NaSelectionBeforeCommandDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &NaSelectionBeforeCommandDlg::reject);
    connect(switchButton, &QPushButton::clicked, this, [this] {
        if (onSwitch) onSwitch();
    });
}

void NaSelectionBeforeCommandDlg::setMessage(const std::wstring& text) {
    // Kept apart from the edit field, whose own text would come back with plain line feeds instead
    // of CR LF.
    m_message = text;
    messageEdit->setPlainText(QString::fromStdWString(text));
}

std::wstring NaSelectionBeforeCommandDlg::message() const {
    return m_message;
}

int NaSelectionBeforeCommandDlg::selectionMode() const {
    return polygonRadio && polygonRadio->isChecked() ? 1 : 0;
}
bool NaSelectionBeforeCommandDlg::sameGroup() const {
    return sameGroupCheck && sameGroupCheck->isChecked();
}
bool NaSelectionBeforeCommandDlg::onlySelectedFigures() const {
    return onlySelectedCheck && onlySelectedCheck->isChecked();
}
bool NaSelectionBeforeCommandDlg::frontOnly() const {
    return frontOnlyCheck && frontOnlyCheck->isChecked();
}

void NaSelectionBeforeCommandDlg::storeOptions() const {
    // Each variant writes just the options it shows; the getters for the missing controls would
    // store false over the other dialog's values.
    if (m_part) {
        NaSelectionOptions& o = NaSelectionOptions::part();
        o.onlySelectedFigures = onlySelectedFigures() ? 1 : 0;
        o.frontOnly = frontOnly() ? 1 : 0;
    } else {
        NaSelectionOptions& o = NaSelectionOptions::figure();
        o.selectionMode = selectionMode();
        o.sameGroup = sameGroup() ? 1 : 0;
    }
}

void NaSelectionBeforeCommandDlg::accept() {
    // Enter reaches OK only while OK is available.
    if (okButton->isEnabled() && onFinish) onFinish(0);
}

// The base class version is not called here or in accept(), since it would hide the dialog; the
// owner decides when that happens. QDialog also sends Escape here.
void NaSelectionBeforeCommandDlg::reject() {
    if (onFinish) onFinish(1);
}
