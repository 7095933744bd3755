#pragma once

// The data exchange of the option dialogs: reading numbers from their edits the way every dialog
// of the program does (a field that does not parse shows the framework's message, takes the
// focus and keeps the dialog open), writing numbers in the edits' display formats, and the
// OK/Cancel button row.

#include <QString>
#include <string>

class QDialog;
class QDialogButtonBox;
class QLineEdit;

namespace NaDialogExchange {

// An integer field. False after "整数を入力してください。" when the text is not an integer.
bool readInt(QLineEdit* edit, int& value);
// An integer field with a range. False after "%1 から %2 までの整数を入力してください。" when the
// text is not an integer in [min, max].
bool readInt(QLineEdit* edit, int& value, int min, int max);
// A real field. False after "数字を入力してください。" when the text is not a number. A field
// written by writeFloat whose text the user left as it was gives back the value written, bit for
// bit (NaFloatField).
bool readReal(QLineEdit* edit, double& value);
bool readFloat(QLineEdit* edit, float& value);
// A real field with a range. False after "%1 から %2 までの数字を入力してください。" when the text
// is not a number in [min, max]; the typed text stays.
bool readReal(QLineEdit* edit, double& value, double min, double max);

// True when `refusal` is empty; otherwise shows it as a warning over `dialog` (which stays open)
// and returns false.
bool acceptable(QDialog* dialog, const std::wstring& refusal);

// The display texts: integers plainly, reals with eight significant digits, values held in
// single precision with the seven a float holds (NaFloatField, which keeps the value).
void writeInt(QLineEdit* edit, int value);
void writeReal(QLineEdit* edit, double value);
void writeFloat(QLineEdit* edit, float value);

// "OK" (default) and the cancel button with the given text, wired to accept and reject.
QDialogButtonBox* okCancel(QDialog* dialog, const QString& cancelText = QStringLiteral("ｷｬﾝｾﾙ"));

}  // namespace NaDialogExchange
