#pragma once

class QLineEdit;

// A value held in single precision, shown in an edit and read back from it. It shows with the
// seven significant digits a float holds (naReadableFloat): 92.903238f reads "92.90324". Seven
// digits do not name every float (1.00000012f reads "1", which is 1.0f), so while the edit keeps
// the text it was shown, the field gives back the very value it was shown: a dialog never changes
// a value the user did not edit.
namespace NaFloatField {

// Shows `value` in `edit` and keeps it with the text shown.
void show(QLineEdit* edit, float value);

// True, with the value `show` was given, while the edit's text is still the text shown; false
// once the text differs (the caller then reads the text).
bool unchanged(const QLineEdit* edit, float& value);

}  // namespace NaFloatField
