#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through naMessageBox, so that tests can read the
// message and give the answer instead of a user.
struct NaMessageRequest {
    QString text;
    QString title;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

using NaMessageBoxHook = std::function<QMessageBox::StandardButton(const NaMessageRequest&)>;

// Shows the message modally and returns the button pressed.
QMessageBox::StandardButton naMessageBox(const NaMessageRequest& request,
                                         QWidget* parent = nullptr);

// Shorthand for an OK box with a text.
void naMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::Warning,
               QWidget* parent = nullptr);

// Replaces the box with `hook` (tests); an empty hook restores the real box. Returns the old hook.
NaMessageBoxHook naSetMessageBoxHook(NaMessageBoxHook hook);
