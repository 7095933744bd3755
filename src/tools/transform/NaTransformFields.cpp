/*
 * Provides shared pieces for transform panels: a checked read of a row of number edits, and the
 * widgets of a scaling panel. The panel has three factors in edits 0 to 2 and a scaling centre in
 * edits 3 to 5, so one array can be passed to naReadNumbers for either group or both. build only
 * creates, names and places the widgets; it connects no signals, so the dialog that calls it has
 * to supply the behaviour.
 */
#include "tools/transform/NaTransformFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "navigation/ui/NaToolDialog.h"

// Stops at the first bad field, reports it and puts the focus there. `out` is filled as it goes,
// so if the third field fails, out[0] and out[1] have already been overwritten; callers must not
// use `out` after false. A count of zero returns true and writes nothing.
bool naReadNumbers(Na3DViewInputEdit* const* edits, std::size_t count, double* out) {
    for (std::size_t k = 0; k < count; ++k) {
        bool ok = false;
        const double typed = edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(typed)) {
            naMessage(QStringLiteral("数値を入力して下さい。"));
            edits[k]->setFocus();
            return false;
        }
        // The text only decides whether the field holds a finite number; the value handed back is
        // the edit's own exactReal(), not the number parsed from the text.
        out[k] = edits[k]->exactReal();
    }
    return true;
}

// Installs the dialog's top-level layout, so it must be called once, on a dialog that has none
// yet. The widgets get the dialog or the group box as parent, and Qt deletes them with it; the
// pointers kept in the members are valid only as long as the dialog lives. The caption and object
// name of the centre button come from the caller, while the other ids are fixed here.
void NaScaleFields::build(QDialog* dialog, const QString& centreText, int centreId) {
    auto* outer = new QVBoxLayout(dialog);
    auto* factorGrid = new QGridLayout;
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int factorIds[3] = {1020, 1022, 1024};
    const int centreIds[3] = {1234, 1235, 1236};
    for (int k = 0; k < 3; ++k) {
        auto* l = NaToolDialog::makeLabel(dialog, 1670 + k, QString::fromUtf8(names[k]));
        edits[k] = NaToolDialog::makeEdit(dialog, factorIds[k], 3);
        NaToolDialog::colourAxis(l, edits[k], k);
        factorGrid->addWidget(l, k, 0);
        factorGrid->addWidget(edits[k], k, 1);
        factorGrid->addWidget(new QLabel(QStringLiteral("倍"), dialog), k, 2);
    }
    same = new QCheckBox(QStringLiteral("同じ拡大率"), dialog);
    same->setObjectName(QStringLiteral("1538"));
    one = new QPushButton(QStringLiteral("1"), dialog);
    one->setObjectName(QStringLiteral("1621"));
    apply = new QPushButton(QStringLiteral("適用"), dialog);
    apply->setObjectName(QStringLiteral("1078"));
    close = new QPushButton(QStringLiteral("閉じる"), dialog);
    close->setObjectName(QStringLiteral("2"));
    expand = new NaDlgExpandButton(dialog);
    expand->setObjectName(QStringLiteral("1061"));
    expand->setText(QStringLiteral(">>"));
    // Spans the three columns above it: label, edit and the unit text.
    factorGrid->addWidget(same, 3, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {one, apply, close}) {
        // Keeps Enter in a number field from pressing one of these buttons, as Qt would do with an
        // auto-default button in a dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(expand);
    auto* top = new QHBoxLayout;
    top->addLayout(factorGrid);
    top->addLayout(buttons);
    outer->addLayout(top);

    auto* box = new QGroupBox(QStringLiteral("拡大中心"), dialog);
    box->setObjectName(QStringLiteral("1065"));
    // Kept so that the whole centre group can be reached through one pointer.
    centrePart = box;
    auto* centreGrid = new QGridLayout(box);
    for (int k = 0; k < 3; ++k) {
        auto* l = NaToolDialog::makeLabel(box, 1673 + k, QString::fromUtf8(names[k]));
        // The centre's edits follow the factors in the array: k = 2 fills slot 5 with id 1236, and
        // its label gets 1675, continuing from the factor labels 1670 to 1672.
        edits[3 + k] = NaToolDialog::makeEdit(box, centreIds[k], 3);
        NaToolDialog::colourAxis(l, edits[3 + k], k);
        centreGrid->addWidget(l, k, 0);
        centreGrid->addWidget(edits[3 + k], k, 1);
        // The centre starts out as display only: its fields are read-only, the check box below is
        // off and the centre button is disabled. Code that switches to a given centre has to
        // change the fields and the button together.
        edits[3 + k]->setReadOnly(true);
    }
    given = new QCheckBox(QStringLiteral("指定"), box);
    given->setObjectName(QStringLiteral("1110"));
    centre = new QPushButton(centreText, box);
    centre->setObjectName(QString::number(centreId));
    centre->setAutoDefault(false);
    centre->setEnabled(false);
    centreGrid->addWidget(given, 3, 0);
    centreGrid->addWidget(centre, 3, 1);
    outer->addWidget(box);
}
