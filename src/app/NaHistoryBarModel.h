#pragma once

#include <vector>

// The buttons of the history bar: the most recently executed commands, newest first, each at
// most once, at most `capacity` of them.
class NaHistoryBarModel {
public:
    explicit NaHistoryBarModel(int capacity = 10) : capacity_(capacity) {}

    // Commands that never get a button: exit, repeat-last, the undo list, undo, redo, help, the
    // recent files and the framework's internal command.
    static bool isExcluded(unsigned id);

    // Puts the command at the front (moving it there when already present) and drops the oldest
    // beyond the capacity. Excluded commands are ignored. Returns whether the buttons changed.
    bool record(unsigned id);

    const std::vector<unsigned>& commands() const { return commands_; }
    // The leftmost button's command, or 0 when the bar is empty.
    unsigned first() const { return commands_.empty() ? 0 : commands_.front(); }

private:
    int capacity_;
    std::vector<unsigned> commands_;
};
