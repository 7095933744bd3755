#pragma once

class Na3DViewInputEdit;
class QWidget;

// The exchange of the copy dialogs' numeric edits, as the framework exchanges a field: the text is
// read strictly, and a text that is no number shows "数字を入力してください。" (a real field) or
// "整数を入力してください。" (an integer field) over `parent` and fails, the value untouched.
namespace NaCopyFields {

bool readReal(Na3DViewInputEdit* edit, double& value, QWidget* parent);
bool readFloat(Na3DViewInputEdit* edit, float& value, QWidget* parent);
bool readInt(Na3DViewInputEdit* edit, int& value, QWidget* parent);
// The text of a value as the real edits show it (eight significant digits); a value held in
// single precision with the seven a float holds, given back by readFloat while its text is
// unchanged (NaFloatField).
void showReal(Na3DViewInputEdit* edit, double value);
void showFloat(Na3DViewInputEdit* edit, float value);
void showInt(Na3DViewInputEdit* edit, int value);

}  // namespace NaCopyFields
