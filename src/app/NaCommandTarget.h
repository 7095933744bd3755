#pragma once

#include <QString>

// What an update rule says about a command's menu item or toolbar button.
struct NaCommandState {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;  // the rule sets a check mark (the item shows one when `checked`)
    QString text;            // replaces the item's text when not empty
};

// A stop on the command route (view manager, document, main frame, application). Each target
// answers for the commands it owns: whether it has a handler, how the item shows, and running it.
class NaCommandTarget {
public:
    virtual ~NaCommandTarget() = default;

    // True when this target has a handler for the command.
    virtual bool hasCommand(unsigned id) const = 0;

    // Runs the command; only called when hasCommand(id) is true.
    virtual void handleCommand(unsigned id) = 0;

    // Fills `state` and returns true when this target has an update rule for the command. A
    // command with a handler but no rule is enabled and unmarked.
    virtual bool updateCommand(unsigned id, NaCommandState& state) const {
        (void)id;
        (void)state;
        return false;
    }
};
