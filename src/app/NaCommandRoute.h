#pragma once

#include <array>
#include <functional>
#include <set>

#include "app/NaCommandTarget.h"

// Something that can hold a command back while it waits for the user's selection (the view
// manager's selection-before-command wait).
class NaSelectionWait {
public:
    virtual ~NaSelectionWait() = default;
    virtual bool isWaitingForSelection() const = 0;
    // Ends the wait as cancelled; the waiting command returns once its nested loop ends.
    virtual void cancelSelectionWait() = 0;
};

// The route every menu, toolbar and accelerator command takes. The main frame owns it; the view
// manager, the document, the main frame and the application register as its four stops, in that
// order of precedence. Nothing here needs a display.
class NaCommandRoute {
public:
    enum class Stop { ViewManager = 0, Document = 1, Frame = 2, Application = 3 };

    enum class Result {
        Executed,   // a target ran the command
        Reposted,   // a selection wait was cancelled and the command posted again
        Dropped,    // commands are locked (animation playback)
        Disabled,   // the command's update state says disabled
        Unhandled,  // no target has a handler
    };

    void setTarget(Stop stop, NaCommandTarget* target);
    NaCommandTarget* target(Stop stop) const;

    void setSelectionWait(NaSelectionWait* wait) { selectionWait_ = wait; }

    // How a command is posted again to run after the current event (the frame queues it).
    void setPoster(std::function<void(unsigned id)> poster) { poster_ = std::move(poster); }

    // Told after every executed command (the history bar listens).
    void setExecutedListener(std::function<void(unsigned id)> listener) {
        executed_ = std::move(listener);
    }

    // The state of a command's item: the frame's locks first; a command without a handler
    // anywhere is disabled whatever a rule says (an item that does nothing is never offered);
    // otherwise the first target with an update rule decides.
    NaCommandState queryState(unsigned id) const;

    // Whether some stop on the route has a handler for the command now. Handlers come and go as
    // the parts of the program register them, so this is asked each time.
    bool hasHandler(unsigned id) const { return handlerOf(id) != nullptr; }

    // Runs a command: a pending selection wait is cancelled and the command posted again;
    // locked or disabled commands do nothing; otherwise the first target with a handler runs it.
    Result dispatch(unsigned id);

    // Locks all commands while false (key-frame animation playback).
    void setCommandsEnabled(bool enabled) { commandsEnabled_ = enabled; }
    bool commandsEnabled() const { return commandsEnabled_; }

    // Disables one command whatever its own rule says (used by tools that must not be disturbed).
    void enableCommand(unsigned id, bool enabled);
    bool isCommandDisabled(unsigned id) const { return disabled_.count(id) != 0; }

    // In context-help mode every item is enabled so that it can be clicked for its help page.
    void setContextHelpMode(bool on) { contextHelp_ = on; }
    bool contextHelpMode() const { return contextHelp_; }

private:
    NaCommandTarget* handlerOf(unsigned id) const;

    std::array<NaCommandTarget*, 4> targets_{};
    NaSelectionWait* selectionWait_ = nullptr;
    std::function<void(unsigned)> poster_;
    std::function<void(unsigned)> executed_;
    bool commandsEnabled_ = true;
    bool contextHelp_ = false;
    std::set<unsigned> disabled_;
};
