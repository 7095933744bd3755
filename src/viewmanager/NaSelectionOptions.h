#pragma once

// Process-wide options of the selection dialogs, kept for the life of the process only. The
// figure selection tool and the figure dialog of the selection before a command share the first
// pair; the part dialog of the selection before a command has its own.
struct NaSelectionOptions {
    int selectionMode = 0;  // 0 rectangle or click, 1 polygon
    int sameGroup = 0;

    static NaSelectionOptions& figure();

    int onlySelectedFigures = 0;
    int frontOnly = 0;
    static NaSelectionOptions& part();
};
