/*
 * Moves numbers between edits and variables; a failed read shows a message, puts the focus back on
 * the edit and returns false.
 */
#include "tools/copy/NaCopyFields.h"

#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "viewmanager/NaFloatField.h"

namespace NaCopyFields {

bool readReal(Na3DViewInputEdit* edit, double& value, QWidget* parent) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, parent);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

bool readFloat(Na3DViewInputEdit* edit, float& value, QWidget* parent) {
    // Unchanged text returns before parsing, since the rounded digits on show could read back as a
    // slightly different float.
    if (NaFloatField::unchanged(edit, value)) return true;
    double v = 0;
    if (!readReal(edit, v, parent)) return false;
    value = static_cast<float>(v);
    return true;
}

bool readInt(Na3DViewInputEdit* edit, int& value, QWidget* parent) {
    bool ok = false;
    // "3.0" and "3000000000" both fail: one is not written as an integer, the other overflows int.
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        naMessage(QStringLiteral("整数を入力してください。"), QMessageBox::Warning, parent);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

void showReal(Na3DViewInputEdit* edit, double value) {
    edit->setText(QString::number(value, 'g', 8));
}

void showFloat(Na3DViewInputEdit* edit, float value) {
    NaFloatField::show(edit, value);
}

void showInt(Na3DViewInputEdit* edit, int value) {
    edit->setText(QString::number(value));
}

}  // namespace NaCopyFields
