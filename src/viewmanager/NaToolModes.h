#pragma once

#include <span>

// The tool modes: the number that names the current tool of the view manager. 0 is the default
// tool; 6, 7, 12, 13 and 84 name no tool.
struct NaToolModeInfo {
    int mode;
    const char* handlerClass;  // the handler made current in this mode
    unsigned startCommand;     // the command that starts it (0: started by other means)
    bool resumable;            // re-created when a later one-off tool ends
    bool toggles;              // a second start of its command ends it
};

namespace NaToolModes {

inline constexpr int kMaxMode = 85;
inline constexpr int kDefault = 0;
inline constexpr int kSelection = 4;
inline constexpr int kPartSelection = 46;
inline constexpr int kSelectionBeforeCommand = 85;

// Every mode that names a tool, in ascending order.
std::span<const NaToolModeInfo> table();
// The row of a mode, or null for a number that names no tool.
const NaToolModeInfo* find(int mode);
// Whether the mode is one of the resumable set; false for any number outside the table.
bool isResumable(int mode);
// The mode that a start command starts, or -1.
int modeOfStartCommand(unsigned command);

}  // namespace NaToolModes
