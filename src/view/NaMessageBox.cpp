/*
 * Shows a message request as a modal box, or hands it to the installed hook, whose answer is
 * returned instead. One static hook serves all callers.
 */
#include "view/NaMessageBox.h"

#include <QApplication>

namespace {
NaMessageBoxHook& hook() {
    static NaMessageBoxHook h;
    return h;
}
}  // namespace

QMessageBox::StandardButton naMessageBox(const NaMessageRequest& request, QWidget* parent) {
    if (hook()) return hook()(request);
    QMessageBox box(request.icon,
                    request.title.isEmpty() ? QApplication::applicationName() : request.title,
                    request.text, request.buttons, parent);
    // With NoButton the choice of default is left to QMessageBox.
    if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void naMessage(const QString& text, QMessageBox::Icon icon, QWidget* parent) {
    NaMessageRequest r;
    r.text = text;
    r.icon = icon;
    naMessageBox(r, parent);
}

NaMessageBoxHook naSetMessageBoxHook(NaMessageBoxHook h) {
    // The old hook is moved out before the slot is overwritten, so a caller can put it back later.
    NaMessageBoxHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}
