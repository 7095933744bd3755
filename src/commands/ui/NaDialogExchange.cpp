/*
 * Moves numbers between option dialogs and their edits. The readers parse, check the range where
 * one is given, and write the caller's variable only on success. On failure they show a message,
 * return to the field and give false, so a dialog can chain several reads and stop at the first
 * bad one. Real fields go through realOf(), which prefers the value originally shown to its
 * rounded text.
 */
#include "commands/ui/NaDialogExchange.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "app/NaMessageBox.h"
#include "viewmanager/NaFloatField.h"

namespace NaDialogExchange {

namespace {

// Selecting the whole text lets the next keystroke replace the refused entry.
void refuse(QLineEdit* edit, const QString& text) {
    naMessage(text, QMessageBox::Warning, edit ? edit->window() : nullptr);
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
}

// The number a real field holds: the value it was shown while its text is unchanged, else its
// text read as a finite number.
bool realOf(const QLineEdit* edit, double& value) {
    // The text holds fewer digits than the value may need: 16777215 shown with seven digits would
    // read back as 16777220. An untouched field therefore returns the kept float.
    float kept = 0;
    if (NaFloatField::unchanged(edit, kept)) {
        value = kept;
        return true;
    }
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseInt(const QString& text, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

}  // namespace

bool readInt(QLineEdit* edit, int& value) {
    if (parseInt(edit->text(), value)) return true;
    refuse(edit, QStringLiteral("整数を入力してください。"));
    return false;
}

bool readInt(QLineEdit* edit, int& value, int min, int max) {
    int v = 0;
    // Unreadable text and a number outside the range get the same message; with 1 to 10000, both
    // "abc" and 10001 end there.
    if (parseInt(edit->text(), v) && v >= min && v <= max) {
        value = v;
        return true;
    }
    refuse(edit, QStringLiteral("%1 から %2 までの整数を入力してください。").arg(min).arg(max));
    return false;
}

bool readReal(QLineEdit* edit, double& value) {
    if (realOf(edit, value)) return true;
    refuse(edit, QStringLiteral("数字を入力してください。"));
    return false;
}

bool readReal(QLineEdit* edit, double& value, double min, double max) {
    double v = 0;
    if (realOf(edit, v) && v >= min && v <= max) {
        value = v;
        return true;
    }
    refuse(edit, QStringLiteral("%1 から %2 までの数字を入力してください。").arg(min).arg(max));
    return false;
}

bool readFloat(QLineEdit* edit, float& value) {
    double v = 0.0;
    if (!readReal(edit, v)) return false;
    // A float widened to double and narrowed again is unchanged, so a kept value survives this
    // cast exactly.
    value = static_cast<float>(v);
    return true;
}

void writeInt(QLineEdit* edit, int value) {
    edit->setText(QString::number(value));
}

void writeReal(QLineEdit* edit, double value) {
    // With eight significant digits, 1234.56789 is written as 1234.5679.
    edit->setText(QString::number(value, 'g', 8));
}

void writeFloat(QLineEdit* edit, float value) {
    NaFloatField::show(edit, value);
}

bool acceptable(QDialog* dialog, const std::wstring& refusal) {
    if (refusal.empty()) return true;
    naMessage(QString::fromStdWString(refusal), QMessageBox::Warning, dialog);
    return false;
}

// The row is a child of the dialog, but the caller must still place it in a layout.
// QDialog::accept is virtual, so connecting to the base slot still runs the override of the actual
// dialog.
QDialogButtonBox* okCancel(QDialog* dialog, const QString& cancelText) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace NaDialogExchange
