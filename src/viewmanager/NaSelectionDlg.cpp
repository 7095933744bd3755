/*
 * Builds two mode radios and one check box, fills them from the process-wide figure options, and
 * reports clicks, Enter and Esc through two optional callbacks. The options are read once, at
 * construction, and written back only by storeOptions, so the owner has to call that before it
 * lets the dialog go.
 */
#include "viewmanager/NaSelectionDlg.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "viewmanager/NaSelectionOptions.h"

NaSelectionDlg::NaSelectionDlg() {
    setWindowTitle(QStringLiteral("図形の選択"));
    auto* layout = new QVBoxLayout(this);
    rectangleRadio = new QRadioButton(QStringLiteral("枠/クリックで選択"), this);
    polygonRadio = new QRadioButton(QStringLiteral("多角形で選択"), this);
    sameGroupCheck = new QCheckBox(QStringLiteral("同じグループ/関節を選択"), this);
    layout->addWidget(rectangleRadio);
    layout->addWidget(polygonRadio);
    layout->addWidget(sameGroupCheck);
    const NaSelectionOptions& o = NaSelectionOptions::figure();
    setSelectionMode(o.selectionMode);
    setSameGroup(o.sameGroup != 0);
    // clicked comes from the user and not from setChecked, so setSelectionMode does not call
    // onModeChanged.
    auto modeClicked = [this] {
        if (onModeChanged) onModeChanged();
    };
    connect(rectangleRadio, &QRadioButton::clicked, this, modeClicked);
    connect(polygonRadio, &QRadioButton::clicked, this, modeClicked);
}

int NaSelectionDlg::selectionMode() const {
    return polygonRadio->isChecked() ? 1 : 0;
}
bool NaSelectionDlg::sameGroup() const {
    return sameGroupCheck->isChecked();
}

// Any mode other than 1 checks the rectangle radio, so an unexpected number still leaves one radio
// checked.
void NaSelectionDlg::setSelectionMode(int mode) {
    (mode == 1 ? polygonRadio : rectangleRadio)->setChecked(true);
}

void NaSelectionDlg::setSameGroup(bool on) {
    sameGroupCheck->setChecked(on);
}

void NaSelectionDlg::storeOptions() const {
    NaSelectionOptions& o = NaSelectionOptions::figure();
    o.selectionMode = selectionMode();
    o.sameGroup = sameGroup() ? 1 : 0;
}

// The dialog never closes itself: Enter and Esc end the tool, whose end destroys the dialog.
void NaSelectionDlg::accept() {
    if (onFinish) onFinish();
}

void NaSelectionDlg::reject() {
    if (onFinish) onFinish();
}
