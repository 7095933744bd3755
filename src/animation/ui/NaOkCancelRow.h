#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

// The row of OK (control 1, the default button) and Cancel (control 2) at the bottom right of
// the animation dialogs, wired to the dialog's accept and reject. Returns the OK button.
QPushButton* naAddOkCancelRow(QDialog* dialog, QBoxLayout* layout,
                              const QString& cancelText = QStringLiteral("キャンセル"));
