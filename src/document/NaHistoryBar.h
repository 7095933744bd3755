#pragma once

#include <string>

// The main frame's history bar as the undo history drives it: a drop-down list of command names
// (entry n = the state with n commands in effect) with undo and redo controls. The shell
// implements it; the document works without one.
class NaHistoryBar {
public:
    virtual ~NaHistoryBar() = default;
    // Appends a name as the newest entry and selects it.
    virtual void appendEntry(const std::wstring& name) = 0;
    virtual void selectPosition(int position) = 0;
    // Removes every entry after `position`.
    virtual void removeEntriesAfter(int position) = 0;
    virtual void removeOldestEntries(int count) = 0;
    virtual void enableUndoRedo(bool enabled) = 0;
};
