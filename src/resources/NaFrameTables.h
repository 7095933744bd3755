#pragma once

#include <span>

// The main frame's toolbars, accelerators and tool panes as data.

// One toolbar of the main frame. `buttons` lists command ids in order; 0 is a separator.
struct NaToolBarSpec {
    unsigned resourceId;   // button resource (0: none, the buttons are added at run time)
    unsigned controlId;    // control identifier, also the key of its saved state
    unsigned titleString;  // string-table entry of its title
    unsigned toggleCommand;
    std::span<const unsigned> buttons;
};

// A keyboard accelerator: a key sequence in Qt's portable text form and its command.
struct NaAccelerator {
    const char* keys;
    unsigned id;
};

// One of the nine tool panes: caption string, icon resource.
struct NaToolPaneSpec {
    unsigned titleString;
    unsigned icon;
};

namespace NaFrameTables {

// Toolbars in creation order: main, utility, add figure, 3D cursor, 3D point, move by mouse,
// rotate by mouse, history bar.
std::span<const NaToolBarSpec> toolBars();
const NaToolBarSpec* toolBarByControlId(unsigned controlId);

std::span<const NaAccelerator> accelerators();

// Tool panes by index 0..8.
std::span<const NaToolPaneSpec> toolPanes();

inline constexpr unsigned MainToolBarId = 118;
inline constexpr unsigned HistoryBarId = 127;
inline constexpr int HistoryBarMaxButtons = 10;
inline constexpr int ToolPaneCount = 9;

}  // namespace NaFrameTables
