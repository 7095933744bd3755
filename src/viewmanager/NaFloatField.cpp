#include "viewmanager/NaFloatField.h"

#include <QLineEdit>
#include <QVariant>

#include "foundation/NaReadableNumber.h"

namespace {
// Kept on the edit itself, so that any edit of any dialog can hold its value.
constexpr char kValue[] = "naShownFloat";
constexpr char kText[] = "naShownFloatText";
}  // namespace

namespace NaFloatField {

void show(QLineEdit* edit, float value) {
    if (!edit) return;
    const QString text = QString::fromStdString(naReadableFloat(value));
    edit->setProperty(kValue, QVariant::fromValue(value));
    edit->setProperty(kText, text);
    edit->setText(text);
}

bool unchanged(const QLineEdit* edit, float& value) {
    if (!edit) return false;
    const QVariant kept = edit->property(kValue);
    const QVariant text = edit->property(kText);
    if (!kept.isValid() || !text.isValid() || edit->text() != text.toString()) return false;
    value = kept.value<float>();
    return true;
}

}  // namespace NaFloatField
