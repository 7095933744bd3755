#pragma once

#include <functional>

class Na3DViewManager;
class QWidget;

// What the copy tools' dialogs share around their tools.

// The OK of a copy dialog: runs `copy` and ends the tool when it made the copies. When it found
// nothing to copy onto, `refusal` is shown over `dialog` (nothing when null) and the tool stays;
// a run that ran out of memory took back what it had made and says so. True when the copies
// were made.
bool naRunCopy(QWidget* dialog, Na3DViewManager* manager, const std::function<bool()>& copy,
               const wchar_t* refusal);

// Ends the dialog of a copy tool from the tool's destructor. The dialog may be the sender of the
// call that ends the tool (its OK or Cancel), so it is hidden now and deleted once control returns
// to the event loop; until then it reaches neither the tool nor its callbacks. A dialog that keeps
// values for its next use stores them at once, so that a tool started again before the deletion
// starts from them.
template <class Dialog>
void naEndCopyDialog(Dialog* dialog) {
    if (!dialog) return;
    if constexpr (requires { dialog->storeRemembered(); }) dialog->storeRemembered();
    dialog->detachHandler();
    dialog->onOk = nullptr;
    dialog->onCancel = nullptr;
    dialog->hide();
    dialog->deleteLater();
}
