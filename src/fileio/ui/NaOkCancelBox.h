#pragma once

class QDialog;
class QDialogButtonBox;

// The "OK" and "キャンセル" button box of the file option dialogs, tied to the dialog's accept
// and reject; the caller places it.
QDialogButtonBox* naOkCancelBox(QDialog* dialog);
