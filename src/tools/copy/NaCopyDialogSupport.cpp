/*
 * Runs a copy dialog's OK action: success ends the tool, while a refusal or lack of memory leaves
 * it running.
 */
#include "tools/copy/NaCopyDialogSupport.h"

#include <new>

#include "app/NaMessageBox.h"
#include "tools/add/NaAddFigureCommit.h"
#include "viewmanager/Na3DViewManager.h"

bool naRunCopy(QWidget* dialog, Na3DViewManager* manager, const std::function<bool()>& copy,
               const wchar_t* refusal) {
    bool made = false;
    try {
        made = copy();
    } catch (const std::bad_alloc&) {
        naMessage(QString::fromStdWString(naOutOfMemoryMessage()), QMessageBox::Warning, dialog);
        return false;
    }
    if (made) {
        // Ending the tool can hide the dialog and queue its deletion, so `dialog` is not used
        // afterwards.
        if (manager) manager->endTool();
        return true;
    }
    if (refusal) naMessage(QString::fromWCharArray(refusal), QMessageBox::Warning, dialog);
    return false;
}
