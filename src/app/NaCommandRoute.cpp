#include "app/NaCommandRoute.h"

void NaCommandRoute::setTarget(Stop stop, NaCommandTarget* target) {
    targets_[static_cast<std::size_t>(stop)] = target;
}

NaCommandTarget* NaCommandRoute::target(Stop stop) const {
    return targets_[static_cast<std::size_t>(stop)];
}

void NaCommandRoute::enableCommand(unsigned id, bool enabled) {
    if (enabled)
        disabled_.erase(id);
    else
        disabled_.insert(id);
}

NaCommandTarget* NaCommandRoute::handlerOf(unsigned id) const {
    for (NaCommandTarget* t : targets_)
        if (t && t->hasCommand(id)) return t;
    return nullptr;
}

NaCommandState NaCommandRoute::queryState(unsigned id) const {
    NaCommandState state;
    if (contextHelp_) return state;
    if (!commandsEnabled_ || disabled_.count(id)) {
        state.enabled = false;
        return state;
    }
    // A rule cannot make an item without a handler useful: such an item stays disabled until the
    // part that handles it registers.
    if (!handlerOf(id)) {
        state.enabled = false;
        return state;
    }
    // The first stop with an update rule decides; a handler without a rule leaves the item
    // enabled. An update rule earlier on the route than the handler still applies, as a view
    // manager rule does for a command the document handles.
    for (NaCommandTarget* t : targets_)
        if (t && t->updateCommand(id, state)) return state;
    return state;
}

NaCommandRoute::Result NaCommandRoute::dispatch(unsigned id) {
    if (selectionWait_ && selectionWait_->isWaitingForSelection()) {
        selectionWait_->cancelSelectionWait();
        if (poster_) poster_(id);
        return Result::Reposted;
    }
    if (!commandsEnabled_) return Result::Dropped;
    if (!queryState(id).enabled) return Result::Disabled;
    NaCommandTarget* t = handlerOf(id);
    if (!t) return Result::Unhandled;
    t->handleCommand(id);
    if (executed_) executed_(id);
    return Result::Executed;
}
