/*
 * Passes command-route calls on to the view manager through a guarded pointer. Once the manager is
 * destroyed, queries answer false and actions do nothing.
 */
#include "app/NaViewManagerCommands.h"

#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaViewCommandState.h"

NaViewManagerCommands::NaViewManagerCommands(Na3DViewManager* manager) : manager_(manager) {}

bool NaViewManagerCommands::hasCommand(unsigned id) const {
    return manager_ && manager_->hasCommand(id);
}

void NaViewManagerCommands::handleCommand(unsigned id) {
    if (manager_) manager_->onCommand(id);
}

bool NaViewManagerCommands::updateCommand(unsigned id, NaCommandState& state) const {
    if (!manager_) return false;
    // The manager fills its own state type; the copy happens only after it answers true, so a
    // refusal leaves the caller's state untouched.
    NaViewCommandState view;
    if (!manager_->onUpdateCommand(id, view)) return false;
    state.enabled = view.enabled;
    state.checked = view.checked;
    state.checkable = view.checkable;
    return true;
}

bool NaViewManagerCommands::isWaitingForSelection() const {
    return manager_ && manager_->isWaitingForSelection();
}

void NaViewManagerCommands::cancelSelectionWait() {
    if (manager_) manager_->cancelSelectionWait();
}
